/*
 * Keeps setting paths in a hash set of shared handles and offers ways to combine, filter and walk
 * them. Queries pass the address of a plain path, which the hash and equality functors accept
 * beside handles. Combining either shares handles, clones the paths, or moves those that the
 * source alone holds, judged by their reference count. Because the hash is computed from a path's
 * contents, a path must leave the set before its contents change.
 */
#include "datamodel/attributes/setofsettingids.h"

#include <algorithm>

// An empty set answers without hashing the path (the sets of an import are
// asked for every element and are mostly empty).
bool SetOfSettingIds::Contains(const SettingIdWithContext& oPath) const
{
    return !m_oPaths.empty() && m_oPaths.find(&oPath) != m_oPaths.end();
}

// The result points at the handle inside the set; it survives a rehash but not the removal of that
// element.
const SharedSettingIdWithContextPtr* SetOfSettingIds::Find(const SettingIdWithContext& oPath) const
{
    auto it = m_oPaths.find(&oPath);
    return it == m_oPaths.end() ? nullptr : &*it;
}

void SetOfSettingIds::InsertSetting(const SettingIdWithContext& oPath)
{
    // Checking first avoids making a clone that the set would then discard.
    if (!Contains(oPath))
        m_oPaths.insert(SharedSettingIdWithContextPtr(oPath.Clone().release()));
}

void SetOfSettingIds::InsertSetting(const SharedSettingIdWithContextPtr& poPath)
{
    m_oPaths.insert(poPath);
}

void SetOfSettingIds::InsertSettings(const SetOfSettingIds& oOther)
{
    // The standard library forbids inserting a range of a container into that same container,
    // hence the test.
    if (&oOther != this)
        m_oPaths.insert(oOther.m_oPaths.begin(), oOther.m_oPaths.end());
}

void SetOfSettingIds::InsertCopyOfSettings(const SetOfSettingIds& oOther)
{
    if (&oOther == this)
        return;
    for (const SharedSettingIdWithContextPtr& poPath : oOther.m_oPaths)
        InsertSetting(*poPath);
}

void SetOfSettingIds::TakeSettings(SetOfSettingIds& oOther)
{
    if (&oOther == this)
        return;
    // The same insertions, in the same order, as `InsertCopyOfSettings`.
    for (const SharedSettingIdWithContextPtr& poPath : oOther.m_oPaths)
    {
        if (Contains(*poPath))
            continue;
        // A count of 1 means that only the source's entry holds the path. Inserting the handle
        // raises it to 2, and the final clear brings it back to 1.
        if (poPath.GetReferenceCount() == 1)
            m_oPaths.insert(poPath);
        else
            m_oPaths.insert(SharedSettingIdWithContextPtr(poPath->Clone().release()));
    }
    oOther.m_oPaths.clear();
}

void SetOfSettingIds::TakeSettingsInAnyOrder(SetOfSettingIds& oOther)
{
    if (&oOther == this)
        return;
    // One element held elsewhere is enough to fall back to TakeSettings, which clones it. The swap
    // also brings the source's bucket layout, so the order may differ from a copy's.
    if (m_oPaths.empty() && std::all_of(oOther.m_oPaths.begin(), oOther.m_oPaths.end(),
                                        [](const SharedSettingIdWithContextPtr& po)
                                        { return po.GetReferenceCount() == 1; }))
    {
        m_oPaths.swap(oOther.m_oPaths);
        return;
    }
    TakeSettings(oOther);
}

void SetOfSettingIds::InsertSettingsAndSyncSource(SetOfSettingIds& oOther)
{
    if (&oOther == this)
        return;
    // Replacements are collected first, since erasing from the other set inside the loop would
    // invalidate its iterator.
    std::vector<SharedSettingIdWithContextPtr> vpoShared;
    for (const SharedSettingIdWithContextPtr& poPath : oOther.m_oPaths)
    {
        // When an equal path is present, the returned iterator points at this set's own element,
        // which is the one to hand back.
        const auto [it, fInserted] = m_oPaths.insert(poPath);
        if (!fInserted)
            vpoShared.push_back(*it);
    }
    // The other set's equal elements become this set's objects.
    for (const SharedSettingIdWithContextPtr& poOurs : vpoShared)
    {
        // The erase must come first: an insert beside an equal element would leave the old object
        // in place.
        oOther.m_oPaths.erase(poOurs);
        oOther.m_oPaths.insert(poOurs);
    }
}

bool SetOfSettingIds::RemoveSetting(const SettingIdWithContext& oPath)
{
    if (m_oPaths.empty())
        return false;
    const auto it = m_oPaths.find(&oPath);
    if (it == m_oPaths.end())
        return false;
    m_oPaths.erase(it);
    return true;
}

void SetOfSettingIds::RemoveSettingsIfInThisSet(const SetOfSettingIds& oOther)
{
    // Erasing a set's elements while walking that same set would break the loop, so this case is a
    // plain clear.
    if (&oOther == this)
    {
        m_oPaths.clear();
        return;
    }
    for (const SharedSettingIdWithContextPtr& poPath : oOther.m_oPaths)
        m_oPaths.erase(poPath);
}

void SetOfSettingIds::RemoveEachThatContainsWildcards()
{
    for (auto it = m_oPaths.begin(); it != m_oPaths.end();)
        it = (*it)->ContainsWildcards() ? m_oPaths.erase(it) : std::next(it);
}

void SetOfSettingIds::RemoveUnsharedIds()
{
    // The set's own handle counts as one, so a path needs a count of at least 2 to stay.
    for (auto it = m_oPaths.begin(); it != m_oPaths.end();)
        it = it->GetReferenceCount() < 2 ? m_oPaths.erase(it) : std::next(it);
}

bool SetOfSettingIds::EnsureParentListOfValuesHaveItemIds()
{
    // A changed path has a new checksum: the paths leave the set before any
    // changes and are filed again afterwards.
    // The nodes themselves leave and come back, in the order a copy and a
    // clear would give, without being freed and made again.
    std::vector<Set::node_type> voNodes;
    voNodes.reserve(m_oPaths.size());
    while (!m_oPaths.empty())
        voNodes.push_back(m_oPaths.extract(m_oPaths.begin()));
    bool fNothingChanged = true;
    for (Set::node_type& oNode : voNodes)
    {
        if (!oNode.value()->EnsureParentListOfValuesHaveItemIds())
            fNothingChanged = false;
        // If a completed path now equals one already filed, this insert is refused and the node is
        // dropped, so the set can shrink.
        m_oPaths.insert(std::move(oNode));
    }
    return fNothingChanged;
}

bool SetOfSettingIds::HaveParentListOfValuesItemIds() const
{
    return std::all_of(m_oPaths.begin(), m_oPaths.end(),
                       [](const SharedSettingIdWithContextPtr& po)
                       { return po->HasParentListOfValuesItemIds(); });
}

void SetOfSettingIds::PopulateVector(std::vector<SharedSettingIdWithContextPtr>& vpoPaths) const
{
    vpoPaths.insert(vpoPaths.end(), m_oPaths.begin(), m_oPaths.end());
}

void SetOfSettingIds::ForEach(const SettingIdWithContextOperator& oOperator) const
{
    for (const SharedSettingIdWithContextPtr& poPath : m_oPaths)
        oOperator.VisitPath(poPath);
}

void SetOfSettingIds::ForEachConditionallyRemove(SettingIdWithContextOperator& oOperator)
{
    for (auto it = m_oPaths.begin(); it != m_oPaths.end();)
    {
        // The operator gets a local handle because set elements are const. It must not insert into
        // this set, as a rehash would invalidate the iterator.
        SharedSettingIdWithContextPtr poPath = *it;
        it = oOperator.OperateOnPath(poPath) ? m_oPaths.erase(it) : std::next(it);
    }
}

void SetOfSettingIds::ForEach(SettingIdWithContextOperator& oOperator, SetOfSettingIds& oOther)
{
    if (&oOther == this)
        return;
    for (auto it = m_oPaths.begin(); it != m_oPaths.end();)
    {
        SharedSettingIdWithContextPtr poPath = *it;
        if (!oOperator.OperateOnPath(poPath))
        {
            ++it;
            continue;
        }
        it = m_oPaths.erase(it);
        // The local handle keeps the path alive across the erase. If the other set has an equal
        // path, it keeps its own object and this one is simply removed.
        oOther.m_oPaths.insert(poPath);
    }
}
