// ListValueIndexWalk: the attributes of a list in index order, one step at a
// time, for walks that go by index while the list may change under them.
#pragma once

#include "datamodel/attributes/listvalue.h"
#include "datamodel/attributes/listvalueiterator.h"

#include <cstdint>
#include <memory>
#include <utility>

/// Answers `FindAttributeByIndex(u)` for u = 0, 1, 2, ... in turn. Finding
/// an attribute by its index counts from the first bucket, so a walk of n
/// attributes by index costs n * n / 2 steps; this one follows the list's
/// iterator, which visits the attributes in index order at no cost per step,
/// as long as the list keeps the size it had when the walk began and the
/// iterator stays valid. After that, each attribute is found by its index.
/// `TList` is `ListValue` or `const ListValue`.
template <typename TList>
class ListValueIndexWalk
{
public:
    using AttributePtr = decltype(std::declval<TList&>().FindAttributeByIndex(0u));

    explicit ListValueIndexWalk(TList& oList)
        : m_oList(oList), m_poIt(oList.GetIterator()), m_uStartCount(oList.GetNumberOfAttributes())
    {
    }

    /// The attribute at index `u`. Requires: the walk's calls ask 0, 1, 2, ...
    /// in turn, each index once.
    AttributePtr At(std::uint32_t u)
    {
        if (!FollowsIterator())
            return m_oList.FindAttributeByIndex(u);
        AttributePtr po = m_oList.GetAttribute(*m_poIt);
        m_oList.Increment(*m_poIt);
        return po;
    }

    /// Passes index `u` by, in the place of `At(u)`, without finding its attribute.
    void Skip(std::uint32_t /*u*/)
    {
        if (FollowsIterator())
            m_oList.Increment(*m_poIt);
    }

private:
    /// Whether the iterator still stands at the next index; once not, never again.
    bool FollowsIterator()
    {
        if (m_poIt != nullptr &&
            (m_uStartCount != m_oList.GetNumberOfAttributes() || !m_oList.IsValid(*m_poIt)))
            m_poIt.reset();
        return m_poIt != nullptr;
    }

    TList& m_oList;
    std::unique_ptr<ListValueIterator> m_poIt;
    std::uint32_t m_uStartCount;
};
