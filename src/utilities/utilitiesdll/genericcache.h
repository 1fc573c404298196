// GenericCache: a small keyed cache with usage statistics and an optional
// limit, enforced by evicting the entries of lowest weighted rating.
#pragma once

#include "utilities/utilitiesdll/cvstring.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

/// Usage statistics of one entry, in the cache's clock (which counts the
/// insertions of new keys).
struct CacheEntryStatsType
{
    std::uint32_t uiCreated;   ///< the clock when the entry was added
    std::uint32_t uiLastUsed;  ///< the clock at the last hit or replacement
    std::uint32_t uiHits;      ///< hits and replacements
};

/// A keyed cache. Created unlimited; a limited cache that a new key takes
/// beyond its maximum evicts its trim count of entries, those of lowest rating
/// first, where
///     rating = idle × weight of idle + age × weight of age + hits × weight of hits
/// in signed 32-bit arithmetic, with age = clock − created and idle = clock −
/// last used (by default 4 × hits − age − 3 × idle); equal ratings go in key
/// order. A cache limited to a maximum of 0 is disabled: every lookup misses
/// and every addition is ignored. Not synchronised (see ThreadSafeGenericCache).
/// Throws only what copying keys and values throws.
template <class Key, class Value, class Map = std::map<Key, std::pair<Value, CacheEntryStatsType>>>
class GenericCache
{
public:
    /// The name is for the caller's records; it is not stored.
    explicit GenericCache(const CVString& /*sName*/ = CVString()) {}

    /// Copies the entry's value into `oValue` on a hit; a miss leaves it.
    bool CheckCache(const Key& oKey, Value& oValue)
    {
        const Value* poValue = CheckCache(oKey);
        if (poValue == nullptr)
            return false;
        oValue = *poValue;
        return true;
    }
    /// The entry's value on a hit, valid until the entry is replaced or
    /// evicted; null on a miss.
    const Value* CheckCache(const Key& oKey)
    {
        if (IsDisabled())
            return nullptr;
        const auto it = m_oMap.find(oKey);
        if (it == m_oMap.end())
            return nullptr;
        UpdateStatisticsForHit(it->second.second);
        return &it->second.first;
    }
    /// Adds the entry, or replaces the value of an entry with that key (which
    /// counts as a hit and does not move the clock).
    void AddCacheEntry(const Key& oKey, const Value& oValue)
    {
        if (IsDisabled())
            return;
        const auto [it, bInserted] =
            m_oMap.try_emplace(oKey, oValue, CacheEntryStatsType{m_uiClock, m_uiClock, 0});
        if (!bInserted)
        {
            it->second.first = oValue;
            UpdateStatisticsForHit(it->second.second);
            return;
        }
        if (m_bLimited && m_oMap.size() > m_uiMaximumEntries)
            Trim(m_uiTrimCount, it);
        ++m_uiClock;
    }

    // Settings, for callers that want a bounded cache.
    void SetLimit(bool bLimited, std::uint32_t uiMaximumEntries, std::uint32_t uiTrimCount)
    {
        m_bLimited = bLimited;
        m_uiMaximumEntries = uiMaximumEntries;
        m_uiTrimCount = uiTrimCount;
    }
    void SetWeights(std::int32_t iHits, std::int32_t iAge, std::int32_t iIdle)
    {
        m_iWeightOfHits = iHits;
        m_iWeightOfAge = iAge;
        m_iWeightOfIdleTime = iIdle;
    }
    /// Takes the other cache's limit and weights (not its entries or clock).
    template <class OtherCache>
    void CopySettingsFrom(const OtherCache& oOther)
    {
        SetLimit(oOther.IsLimited(), oOther.GetMaximumEntries(), oOther.GetTrimCount());
        SetWeights(oOther.GetWeightOfHits(), oOther.GetWeightOfAge(), oOther.GetWeightOfIdleTime());
    }

    // Inspection.
    bool IsDisabled() const { return m_bLimited && m_uiMaximumEntries == 0; }
    bool IsLimited() const { return m_bLimited; }
    std::uint32_t GetMaximumEntries() const { return m_uiMaximumEntries; }
    std::uint32_t GetTrimCount() const { return m_uiTrimCount; }
    std::int32_t GetWeightOfHits() const { return m_iWeightOfHits; }
    std::int32_t GetWeightOfAge() const { return m_iWeightOfAge; }
    std::int32_t GetWeightOfIdleTime() const { return m_iWeightOfIdleTime; }
    std::uint32_t GetClock() const { return m_uiClock; }
    std::size_t GetNumberOfEntries() const { return m_oMap.size(); }
    /// The entry's statistics, or null; changes nothing.
    const CacheEntryStatsType* GetEntryStatistics(const Key& oKey) const
    {
        const auto it = m_oMap.find(oKey);
        return it == m_oMap.end() ? nullptr : &it->second.second;
    }

private:
    void UpdateStatisticsForHit(CacheEntryStatsType& oStats) const
    {
        if (m_bLimited || m_uiMaximumEntries == m_uiTrimCount)
        {
            oStats.uiLastUsed = m_uiClock;
            ++oStats.uiHits;
        }
    }

    std::int32_t GetRating(const CacheEntryStatsType& oStats) const
    {
        // Unsigned arithmetic wraps exactly as 32-bit signed arithmetic does.
        const std::uint32_t uiAge = m_uiClock - oStats.uiCreated;
        const std::uint32_t uiIdle = m_uiClock - oStats.uiLastUsed;
        const std::uint32_t uiRating = uiIdle * static_cast<std::uint32_t>(m_iWeightOfIdleTime) +
                                       uiAge * static_cast<std::uint32_t>(m_iWeightOfAge) +
                                       oStats.uiHits * static_cast<std::uint32_t>(m_iWeightOfHits);
        return static_cast<std::int32_t>(uiRating);
    }

    /// Evicts `uiCount` entries other than `itSpare`, lowest rating first.
    void Trim(std::uint32_t uiCount, typename Map::iterator itSpare)
    {
        if (uiCount == 0)
            return;
        if (m_uiMaximumEntries == m_uiTrimCount)
        {
            for (auto it = m_oMap.begin(); it != m_oMap.end();)
                it = it == itSpare ? std::next(it) : m_oMap.erase(it);
            return;
        }
        std::vector<std::pair<std::int32_t, typename Map::iterator>> vRated;
        vRated.reserve(m_oMap.size());
        for (auto it = m_oMap.begin(); it != m_oMap.end(); ++it)
            vRated.emplace_back(GetRating(it->second.second), it);
        std::stable_sort(vRated.begin(), vRated.end(),
                         [](const auto& o1, const auto& o2) { return o1.first < o2.first; });
        std::uint32_t uiEvicted = 0;
        for (const auto& oRated : vRated)
        {
            if (uiEvicted == uiCount)
                break;
            if (oRated.second == itSpare)
                continue;
            m_oMap.erase(oRated.second);
            ++uiEvicted;
        }
    }

    bool m_bLimited = false;
    std::uint32_t m_uiMaximumEntries = 0;
    std::uint32_t m_uiTrimCount = 0;  ///< entries to evict when the maximum is exceeded
    std::int32_t m_iWeightOfHits = 4;
    std::int32_t m_iWeightOfAge = -1;
    std::int32_t m_iWeightOfIdleTime = -3;
    std::uint32_t m_uiClock = 0;  ///< insertions of new keys
    Map m_oMap;
};
