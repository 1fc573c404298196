// ContextSetIterator: a walk over the contexts of one ContextSet in stored order.
#pragma once

#include "constraintengine/contextset.h"

/// Does not own the set, which must outlive it and stay unchanged meanwhile.
class QDENGINE_API ContextSetIterator
{
public:
    explicit ContextSetIterator(const ContextSet& oSet) : m_poSet(&oSet) {}

    /// The context at the position, then moves on; ExceptionIteratorOutOfBounds
    /// (empty message) when none is left.
    const FeatureIdWithContext& GetItemThenIncrement();
    bool HasMoreItems() const { return m_uPosition < m_poSet->GetContexts().size(); }

private:
    const ContextSet* m_poSet;
    std::size_t m_uPosition = 0;
};
