/*
 * Caches feature sets by setting path and, when bounded, evicts entries by a weighted rank. The
 * getters that take a list or a builder end in GetOrBuild, which answers from the map or builds a
 * set and passes it to Insert. Insert stamps new entries with a tick that advances once per new
 * entry, and calls Evict when the capacity is exceeded. Hits update the use data that Evict later
 * ranks, so time is measured in insertions, not on a clock.
 */
#include "datamodel/attributes/sharedfeatureidsetmap.h"

#include "datamodel/attributes/attribute.h"
#include "datamodel/attributes/listofvalues.h"
#include "datamodel/attributes/optionvalue.h"

#include <algorithm>
#include <vector>

SharedFeatureIdSetMap::SharedFeatureIdSetMap(const CVString& /*sName*/) {}

SharedFeatureIdSetMap::~SharedFeatureIdSetMap()
{
    m_oEntries.clear();
}

void SharedFeatureIdSetMap::SetBounded(bool fBounded, std::uint32_t uCapacity,
                                       std::uint32_t uEvictionCount)
{
    // This just stores the limits; entries already present are left alone until a new entry is
    // inserted.
    m_fBounded = fBounded;
    m_uCapacity = uCapacity;
    m_uEvictionCount = uEvictionCount;
}

void SharedFeatureIdSetMap::SetWeights(std::int32_t iUseWeight, std::int32_t iAgeWeight,
                                       std::int32_t iIdleWeight)
{
    m_iUseWeight = iUseWeight;
    m_iAgeWeight = iAgeWeight;
    m_iIdleWeight = iIdleWeight;
}

SharedFeatureIdSet SharedFeatureIdSetMap::BuildSetFromList(const ListOfValues& oList)
{
    SharedFeatureIdSet oSet;
    for (std::uint32_t i = 0; i < oList.GetNumberOfAttributes(); ++i)
    {
        const AttributeValue* poValue = oList.FindAttributeByIndex(i)->GetAttributeValuePtr();
        // The type must be checked before the static_cast below, which does no check of its own.
        if (poValue == nullptr || poValue->GetAttributeValueType() != AVTE_OPTION)
            continue;
        const auto* poOption = static_cast<const OptionValue*>(poValue);
        // Options holding other kinds of id are skipped, because the set's comparator casts each
        // element to FeatureId unchecked.
        if (poOption->GetValue().GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_FEATURE)
            oSet.InsertFeatureId(poOption->GetValueAsSharedPtr());
    }
    return oSet;
}

void SharedFeatureIdSetMap::ForEachFeatureIdSet(
    const std::function<void(const SettingIdWithContext&, const SharedFeatureIdSet&)>& fnVisit)
    const
{
    for (const auto& [poPath, oEntry] : m_oEntries)
        fnVisit(*poPath, oEntry.oSet);
}

SharedFeatureIdSet SharedFeatureIdSetMap::FindFeatureIdSet(const SettingIdWithContext& oPath)
{
    // Entries stored before the capacity was set to 0 may still be in the map, but are not
    // returned.
    if (m_fBounded && m_uCapacity == 0)
        return SharedFeatureIdSet();
    const auto it = m_oEntries.find(oPath);
    if (it == m_oEntries.end())
        return SharedFeatureIdSet();
    // The capacity and the eviction count both start at 0 and are thus equal, so hits are also
    // counted in the default unbounded mode.
    if (CountsUse())
    {
        it->second.uLastUseTick = m_uCurrentTick;
        ++it->second.uUseCount;
    }
    // The returned handle shares the cached set, so inserting into it or removing from it changes
    // the cache entry as well.
    return it->second.oSet;
}

SharedFeatureIdSet SharedFeatureIdSetMap::GetOrBuild(const SettingIdWithContext& oPath,
                                                     const SetBuilder& fnBuild)
{
    if (!(m_fBounded && m_uCapacity == 0))
    {
        const auto it = m_oEntries.find(oPath);
        if (it != m_oEntries.end())
        {
            if (CountsUse())
            {
                it->second.uLastUseTick = m_uCurrentTick;
                ++it->second.uUseCount;
            }
            return it->second.oSet;
        }
    }
    // No iterator is held across the builder call, so the builder may change the map itself;
    // Insert looks the path up again.
    const SharedFeatureIdSet oSet = fnBuild();
    Insert(oPath, oSet);
    return oSet;
}

SharedFeatureIdSet SharedFeatureIdSetMap::GetFeatureIdSet(const SettingIdWithContext& oPath,
                                                          const ListOfValues& oList)
{
    return GetOrBuild(oPath, [&oList]() { return BuildSetFromList(oList); });
}

SharedFeatureIdSet SharedFeatureIdSetMap::GetFeatureIdSetBuiltFromList(
    const SettingIdWithContext& oPath, const SetBuilder& fnBuild)
{
    return GetOrBuild(oPath, fnBuild);
}

SharedFeatureIdSet SharedFeatureIdSetMap::GetFeatureIdSetBuiltFromValues(
    const SettingIdWithContext& oPath, const SetBuilder& fnBuild)
{
    return GetOrBuild(oPath, fnBuild);
}

bool SharedFeatureIdSetMap::RemoveFeatureIdSet(const SettingIdWithContext& oPath)
{
    const auto it = m_oEntries.find(oPath);
    if (it == m_oEntries.end())
        return false;
    m_oEntries.erase(it);
    return true;
}

// The map's order does not keep a subtree's paths together, so every entry
// is looked at; the map holds one entry per list-of-features setting.
std::size_t SharedFeatureIdSetMap::RemoveFeatureIdSetsUnder(const SettingIdWithContext& oPrefix)
{
    std::size_t cRemoved = 0;
    for (auto it = m_oEntries.begin(); it != m_oEntries.end();)
    {
        if (it->first->StartsWith(oPrefix))
        {
            // Erasing invalidates the current iterator, so the loop goes on from the one that
            // erase returns.
            it = m_oEntries.erase(it);
            ++cRemoved;
        }
        else
            ++it;
    }
    return cRemoved;
}

SharedFeatureIdSet SharedFeatureIdSetMap::ReplaceFeatureIdSet(const SettingIdWithContext& oPath,
                                                              const ListOfValues& oList)
{
    // Without the removal the lookup would hit and return the old set. The rebuilt entry also
    // starts with fresh ticks and no uses.
    RemoveFeatureIdSet(oPath);
    return GetFeatureIdSet(oPath, oList);
}

void SharedFeatureIdSetMap::Insert(const SettingIdWithContext& oPath,
                                   const SharedFeatureIdSet& oSet)
{
    if (m_fBounded && m_uCapacity == 0)
        return;
    const auto itFound = m_oEntries.find(oPath);
    if (itFound != m_oEntries.end())
    {
        // An entry can be here after the miss in GetOrBuild if the builder stored the same path.
        // Its insertion tick stays, and as the map does not grow, nothing is evicted.
        itFound->second.oSet = oSet;
        if (CountsUse())
        {
            itFound->second.uLastUseTick = m_uCurrentTick;
            ++itFound->second.uUseCount;
        }
        return;
    }
    // The key is a clone, so the entry does not depend on the lifetime of the caller's path.
    const auto [itNew, fInserted] =
        m_oEntries.emplace(SharedSettingIdWithContextPtr(oPath.Clone().release()),
                           Entry{oSet, m_uCurrentTick, m_uCurrentTick, 0});
    static_cast<void>(fInserted);
    if (m_fBounded && m_oEntries.size() > m_uCapacity)
        Evict(itNew);
    ++m_uCurrentTick;
}

void SharedFeatureIdSetMap::Evict(Map::iterator itNew)
{
    // With a capacity of 3 and a count of 3, the fourth entry clears the other three, and no
    // ranking is needed.
    if (m_uEvictionCount >= m_uCapacity)
    {
        // Everything but the new entry goes.
        for (auto it = m_oEntries.begin(); it != m_oEntries.end();)
            it = it == itNew ? std::next(it) : m_oEntries.erase(it);
        return;
    }
    struct Ranked
    {
        std::int64_t llRank;
        Map::iterator it;
    };
    std::vector<Ranked> voRanked;
    voRanked.reserve(m_oEntries.size());
    for (auto it = m_oEntries.begin(); it != m_oEntries.end(); ++it)
    {
        // The new entry has no idle time, age or uses, so its rank would be 0 and could fall below
        // that of well-used entries; it must outlive its own insertion.
        if (it == itNew)
            continue;
        const Entry& oEntry = it->second;
        // The subtraction is done unsigned before widening, so it stays right when the tick wraps:
        // 2 minus 4294967295 gives 3.
        const std::int64_t llIdle = static_cast<std::int64_t>(m_uCurrentTick - oEntry.uLastUseTick);
        const std::int64_t llAge =
            static_cast<std::int64_t>(m_uCurrentTick - oEntry.uInsertionTick);
        // With the default weights at tick 10, an entry inserted at 2, last used at 7 and used 5
        // times ranks -9 - 8 + 20 = 3. One inserted at 2 and never used ranks -24 - 8 = -32 and
        // goes first.
        voRanked.push_back({llIdle * m_iIdleWeight + llAge * m_iAgeWeight +
                                static_cast<std::int64_t>(oEntry.uUseCount) * m_iUseWeight,
                            it});
    }
    // The limit keeps the middle iterator of partial_sort within the vector.
    const std::size_t nEvict = std::min<std::size_t>(m_uEvictionCount, voRanked.size());
    std::partial_sort(voRanked.begin(), voRanked.begin() + static_cast<std::ptrdiff_t>(nEvict),
                      voRanked.end(),
                      [](const Ranked& o1, const Ranked& o2) { return o1.llRank < o2.llRank; });
    // Erasing from a std::map leaves iterators to other elements valid, so the collected ones can
    // be used in turn.
    for (std::size_t i = 0; i < nEvict; ++i)
        m_oEntries.erase(voRanked[i].it);
}
