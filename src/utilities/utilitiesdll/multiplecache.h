// MultipleCache: a cache of caches, keyed first by an outer key.
#pragma once

#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/utilitiesdll/genericcache.h"

#include <cstdint>
#include <map>

/// An outer map from OuterKey to inner `GenericCache`s of Key and Value. Its
/// settings are those of `GenericCache`; a new inner cache takes the outer
/// one's limit and weights and starts with clock 0. The outer clock never
/// moves. Disabled like `GenericCache`. Not synchronised.
template <class OuterKey, class Key, class Value,
          class Map = std::map<OuterKey, GenericCache<Key, Value>>>
class MultipleCache
{
public:
    using InnerCache = GenericCache<Key, Value>;

    /// The name is for the caller's records; it is not stored.
    explicit MultipleCache(const CVString& /*sName*/ = CVString()) {}

    bool CheckCache(const OuterKey& oOuterKey, const Key& oKey, Value& oValue)
    {
        InnerCache* poInner = FindInner(oOuterKey);
        return poInner != nullptr && poInner->CheckCache(oKey, oValue);
    }
    const Value* CheckCache(const OuterKey& oOuterKey, const Key& oKey)
    {
        InnerCache* poInner = FindInner(oOuterKey);
        return poInner == nullptr ? nullptr : poInner->CheckCache(oKey);
    }
    void AddCacheEntry(const OuterKey& oOuterKey, const Key& oKey, const Value& oValue)
    {
        if (m_oSettings.IsDisabled())
            return;
        auto it = m_oMap.find(oOuterKey);
        if (it == m_oMap.end())
        {
            it = m_oMap.try_emplace(oOuterKey).first;
            it->second.CopySettingsFrom(m_oSettings);
        }
        it->second.AddCacheEntry(oKey, oValue);
    }

    // Settings, copied into inner caches made from now on.
    void SetLimit(bool bLimited, std::uint32_t uiMaximumEntries, std::uint32_t uiTrimCount)
    {
        m_oSettings.SetLimit(bLimited, uiMaximumEntries, uiTrimCount);
    }
    void SetWeights(std::int32_t iHits, std::int32_t iAge, std::int32_t iIdle)
    {
        m_oSettings.SetWeights(iHits, iAge, iIdle);
    }

    // Inspection.
    bool IsDisabled() const { return m_oSettings.IsDisabled(); }
    std::size_t GetNumberOfInnerCaches() const { return m_oMap.size(); }
    const InnerCache* GetInnerCache(const OuterKey& oOuterKey) const
    {
        const auto it = m_oMap.find(oOuterKey);
        return it == m_oMap.end() ? nullptr : &it->second;
    }

private:
    InnerCache* FindInner(const OuterKey& oOuterKey)
    {
        if (m_oSettings.IsDisabled())
            return nullptr;
        const auto it = m_oMap.find(oOuterKey);
        return it == m_oMap.end() ? nullptr : &it->second;
    }

    /// Holds the limit and the weights; never holds entries.
    InnerCache m_oSettings;
    Map m_oMap;
};
