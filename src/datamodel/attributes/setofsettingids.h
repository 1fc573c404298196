// SetOfSettingIds: a hash set of setting paths, as the settings notifications
// gather changed settings.
#pragma once

#include "datamodel/attributes/settingidwithcontext.h"
#include "datamodel/pools/coredllmemory.h"
#include "platform/exports.h"

#include <cstddef>
#include <cstdint>
#include <unordered_set>
#include <vector>

/// Shared paths hashed by their checksum; two paths are one element when
/// neither is `LessThan` the other. Elements are shared with the callers that
/// inserted them (`InsertSetting` of a plain path inserts a clone). Objects
/// come from the "SetOfSettingIds" pool; a set belongs to one thread.
class QDENGINE_API SetOfSettingIds final
{
    QD_CORE_DLL_POOLED_CLASS(SetOfSettingIds, SetOfSettingIds)

public:
    SetOfSettingIds() = default;
    /// Shares the other's elements.
    SetOfSettingIds(const SetOfSettingIds& oOther) = default;
    SetOfSettingIds& operator=(const SetOfSettingIds& oOther) = default;
    ~SetOfSettingIds() = default;

    bool IsEmpty() const { return m_oPaths.empty(); }
    std::size_t GetSize() const { return m_oPaths.size(); }
    bool Contains(const SettingIdWithContext& oPath) const;
    /// The element equal to `oPath`; null when there is none.
    const SharedSettingIdWithContextPtr* Find(const SettingIdWithContext& oPath) const;

    /// Inserts a clone of `oPath`; nothing when an equal path is present.
    void InsertSetting(const SettingIdWithContext& oPath);
    /// Inserts `poPath` itself; nothing when an equal path is present.
    void InsertSetting(const SharedSettingIdWithContextPtr& poPath);
    /// Shares the other's elements.
    void InsertSettings(const SetOfSettingIds& oOther);
    /// Inserts clones of the other's elements.
    void InsertCopyOfSettings(const SetOfSettingIds& oOther);
    /// `InsertCopyOfSettings` of a set that its owner gives up: an element
    /// that only `oOther` holds moves over instead of being cloned (no one
    /// else can tell the difference); `oOther` is empty afterwards.
    void TakeSettings(SetOfSettingIds& oOther);
    /// `TakeSettings` for a caller to whom the order of the elements does not
    /// matter: into an empty set, elements that only `oOther` holds are
    /// handed over whole, without filing each again.
    void TakeSettingsInAnyOrder(SetOfSettingIds& oOther);
    /// Shares the other's elements; for each already present here, the other
    /// set's element is replaced by this set's, so both share one object.
    void InsertSettingsAndSyncSource(SetOfSettingIds& oOther);

    /// Whether an equal path was removed.
    bool RemoveSetting(const SettingIdWithContext& oPath);
    /// Removes every element that `oOther` holds too.
    void RemoveSettingsIfInThisSet(const SetOfSettingIds& oOther);
    void RemoveEachThatContainsWildcards();
    /// Removes the elements that nothing outside the set holds.
    void RemoveUnsharedIds();
    /// Completes every path's parent lists with item ids (re-filing the
    /// changed ones); whether nothing changed.
    bool EnsureParentListOfValuesHaveItemIds();
    /// Whether every path's parent lists have item ids already.
    bool HaveParentListOfValuesItemIds() const;

    /// Appends the elements to `vpoPaths`.
    void PopulateVector(std::vector<SharedSettingIdWithContextPtr>& vpoPaths) const;
    /// Shows every element to the operator's `VisitPath`.
    void ForEach(const SettingIdWithContextOperator& oOperator) const;
    /// Removes each element for which the operator's `OperateOnPath` answers true.
    void ForEachConditionallyRemove(SettingIdWithContextOperator& oOperator);
    /// Moves each element for which `OperateOnPath` answers true into
    /// `oOther`; nothing when `oOther` is this set.
    void ForEach(SettingIdWithContextOperator& oOperator, SetOfSettingIds& oOther);

private:
    // Look-ups take a plain path: a key of their own would cost a shared
    // block from the thread's pool on every query. Paths hash by every
    // level's value, mixed: the path's checksum folds the levels into one
    // number in which the items of a long list collide by the thousand.
    struct PathHash
    {
        using is_transparent = void;
        static std::size_t Hash(const SettingIdWithContext& o)
        {
            std::uint64_t ui = 0x9E3779B97F4A7C15ULL;
            for (const std::uint32_t uiLevel : o.GetSettingIdWithContextVectorChecksum())
            {
                ui ^= uiLevel;
                ui *= 0xBF58476D1CE4E5B9ULL;
                ui ^= ui >> 31;
            }
            return static_cast<std::size_t>(ui);
        }
        std::size_t operator()(const SharedSettingIdWithContextPtr& po) const { return Hash(*po); }
        std::size_t operator()(const SettingIdWithContext* po) const { return Hash(*po); }
    };
    struct PathEqual
    {
        using is_transparent = void;
        static bool Same(const SettingIdWithContext& o1, const SettingIdWithContext& o2)
        {
            return !o1.LessThan(o2) && !o2.LessThan(o1);
        }
        bool operator()(const SharedSettingIdWithContextPtr& po1,
                        const SharedSettingIdWithContextPtr& po2) const
        {
            return Same(*po1, *po2);
        }
        bool operator()(const SettingIdWithContext* po1,
                        const SharedSettingIdWithContextPtr& po2) const
        {
            return Same(*po1, *po2);
        }
        bool operator()(const SharedSettingIdWithContextPtr& po1,
                        const SettingIdWithContext* po2) const
        {
            return Same(*po1, *po2);
        }
    };
    using Set = std::unordered_set<SharedSettingIdWithContextPtr, PathHash, PathEqual>;

    Set m_oPaths;
};
