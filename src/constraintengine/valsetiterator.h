// ValSetIterator: a walk over the values of one ValSet in ascending enum order.
#pragma once

#include "constraintengine/valset.h"

/// Does not own the set, which must outlive it and stay unchanged meanwhile.
class QDENGINE_API ValSetIterator
{
public:
    explicit ValSetIterator(const ValSet::ValueIdSet& oValues)
        : m_poValues(&oValues), m_itPosition(oValues.begin())
    {
    }

    /// The value at the position, then moves on; ExceptionIteratorOutOfBounds
    /// (empty message) when none is left.
    const ValueId& GetItemThenIncrement();
    bool HasMoreItems() const { return m_itPosition != m_poValues->end(); }

private:
    const ValSet::ValueIdSet* m_poValues;
    ValSet::ValueIdSet::const_iterator m_itPosition;
};
