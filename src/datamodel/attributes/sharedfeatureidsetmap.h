// SharedFeatureIdSetMap: the settings store's cache of the features that a
// list-of-features setting holds, per setting path.
#pragma once

#include "datamodel/attributes/settingidwithcontext.h"
#include "datamodel/attributes/sharedfeatureidset.h"
#include "platform/exports.h"

#include <cstdint>
#include <functional>
#include <map>

class CVString;
class ListOfValues;

/// A map from a setting path to its feature set. Unbounded after
/// construction; in bounded mode it holds at most a capacity of entries and,
/// when a new entry overflows it, removes the entries of lowest rank
/// (recently and often used entries rank high, old and idle ones low).
/// Belongs to the thread of its settings store; nothing throws on its own
/// account.
class QDENGINE_API SharedFeatureIdSetMap
{
public:
    /// Builds a set on a cache miss.
    using SetBuilder = std::function<SharedFeatureIdSet()>;

    /// The name is for the caller's diagnostics and not kept.
    explicit SharedFeatureIdSetMap(const CVString& sName);
    SharedFeatureIdSetMap(const SharedFeatureIdSetMap&) = delete;
    SharedFeatureIdSetMap& operator=(const SharedFeatureIdSetMap&) = delete;
    ~SharedFeatureIdSetMap();

    /// The cached set of the path, or an empty one.
    SharedFeatureIdSet FindFeatureIdSet(const SettingIdWithContext& oPath);
    /// The cached set, or on a miss the features that `oList` holds, cached.
    SharedFeatureIdSet GetFeatureIdSet(const SettingIdWithContext& oPath,
                                       const ListOfValues& oList);
    /// The cached set, or on a miss the set that `fnBuild` makes from a list, cached.
    SharedFeatureIdSet GetFeatureIdSetBuiltFromList(const SettingIdWithContext& oPath,
                                                    const SetBuilder& fnBuild);
    /// The same for a set built from values.
    SharedFeatureIdSet GetFeatureIdSetBuiltFromValues(const SettingIdWithContext& oPath,
                                                      const SetBuilder& fnBuild);
    /// Whether the path had an entry.
    bool RemoveFeatureIdSet(const SettingIdWithContext& oPath);
    /// Removes the entries of `oPrefix` and of every path below it (those
    /// that start with it); how many went.
    std::size_t RemoveFeatureIdSetsUnder(const SettingIdWithContext& oPrefix);
    /// Removes the entry and builds it anew from `oList`.
    SharedFeatureIdSet ReplaceFeatureIdSet(const SettingIdWithContext& oPath,
                                           const ListOfValues& oList);

    // The bounded mode.
    /// Bounded with `uCapacity` entries, removing `uEvictionCount` entries a
    /// time (all but the new one when it equals the capacity); a capacity of
    /// 0 caches nothing.
    void SetBounded(bool fBounded, std::uint32_t uCapacity, std::uint32_t uEvictionCount);
    /// The weights of the rank: use count, age and idle time.
    void SetWeights(std::int32_t iUseWeight, std::int32_t iAgeWeight, std::int32_t iIdleWeight);
    std::size_t GetNumberOfEntries() const { return m_oEntries.size(); }
    /// Calls `fnVisit` with each path and its set, in path order; a visit
    /// counts as no use.
    void ForEachFeatureIdSet(const std::function<void(const SettingIdWithContext&,
                                                      const SharedFeatureIdSet&)>& fnVisit) const;

    /// The features that `oList` holds (its option values holding features).
    static SharedFeatureIdSet BuildSetFromList(const ListOfValues& oList);

private:
    struct Entry
    {
        SharedFeatureIdSet oSet;
        std::uint32_t uInsertionTick;
        std::uint32_t uLastUseTick;
        std::uint32_t uUseCount;
    };
    /// Orders paths by `LessThan`; finds them by plain reference too.
    struct PathLess
    {
        using is_transparent = void;
        static const SettingIdWithContext& Get(const SharedSettingIdWithContextPtr& po)
        {
            return *po;
        }
        static const SettingIdWithContext& Get(const SettingIdWithContext& o) { return o; }
        template <typename A, typename B>
        bool operator()(const A& oFirst, const B& oSecond) const
        {
            return Get(oFirst).LessThan(Get(oSecond));
        }
    };
    using Map = std::map<SharedSettingIdWithContextPtr, Entry, PathLess>;

    SharedFeatureIdSet GetOrBuild(const SettingIdWithContext& oPath, const SetBuilder& fnBuild);
    void Insert(const SettingIdWithContext& oPath, const SharedFeatureIdSet& oSet);
    /// Whether a hit or a refresh counts as use.
    bool CountsUse() const { return m_fBounded || m_uEvictionCount == m_uCapacity; }
    void Evict(Map::iterator itNew);

    Map m_oEntries;
    bool m_fBounded = false;
    std::uint32_t m_uCapacity = 0;
    std::uint32_t m_uEvictionCount = 0;
    std::int32_t m_iUseWeight = 4;
    std::int32_t m_iAgeWeight = -1;
    std::int32_t m_iIdleWeight = -3;
    std::uint32_t m_uCurrentTick = 0;  ///< counts new entries
};
