// SettingsNotificationManager: turns the changed setting paths that a
// settings store reports into feature-change notifications, and keeps track
// of what may still be staged so that deleted settings and moved list items
// are followed.
#pragma once

#include "datamodel/attributes/listofvaluesitemid.h"
#include "datamodel/attributes/setofsettingids.h"
#include "datamodel/attributes/settingidwithcontext.h"
#include "datamodel/attributes/settingsinstanceid.h"
#include "datamodel/notifications/featurechangeid.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/iobserver.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

class EventObserverManager;
class FeatureChangeObserverManager;
class IStatusFeatureHook;

/// The base of every settings store's context. It sends the changes of its
/// instance through the data model's feature-change manager, where they are
/// staged for the observers, and records per change kind the paths whose
/// notifications may still be staged (the records share the path objects of
/// those notifications; a record nothing else refers to is "unshared" and is
/// pruned).
///
/// Gate: changes go out only while the feature-change manager has observers
/// and either no disabling is open or the send-while-disabled flag is set;
/// while disabled only lists of collections are sent. Deferral: while a
/// deferral is open changes are held in the deferred records; when the last
/// deferral closes a value change of feature 764 is sent, which this manager
/// observes at priority 26020 and answers by sending what it held. Deleting
/// or moving list items revokes the staged changes under those items and
/// sends them again under the new indexes, and tells event observers at once.
///
/// Copies (the settings store copies its context) keep the instance, the
/// managers, the notified records and the hook; they start with no disabling,
/// no deferral, nothing deferred and not yet registered for the deferral
/// trigger, so that a copy's own deferrals are delivered. Used by one thread;
/// exceptions of the paths, managers and observers pass through.
class QDENGINE_API SettingsNotificationManager : public IObserver
{
public:
    using RecordMap = std::map<DataModelIds::FeatureChangeEnum, SetOfSettingIds>;
    using ItemIdPair = std::pair<ListOfValuesItemId, ListOfValuesItemId>;

    /// `poFeatureChangeManager` and `poEventManager` are not owned; either
    /// may be null (then nothing is sent there).
    SettingsNotificationManager(const SettingsInstanceId& oInstance,
                                FeatureChangeObserverManager* poFeatureChangeManager,
                                EventObserverManager* poEventManager);
    SettingsNotificationManager(const SettingsNotificationManager& oOther);
    SettingsNotificationManager& operator=(const SettingsNotificationManager&) = delete;
    ~SettingsNotificationManager() override;

    // Reports of the settings store.
    /// Sends one change of the path (its parent lists get item ids) when the
    /// gate allows it; while disabled only for a list of collections.
    void AddChangedSetting(const SettingIdWithContext& oPath, const FeatureChangeId& oChange);
    /// Sends the changes of a non-empty set when the gate is open.
    void ReportSettingChange(const SetOfSettingIds& oPaths, const FeatureChangeId& oChange);
    /// `ReportSettingChange` of a set that the caller gives up: the paths
    /// that only it holds become the notifications' own instead of being
    /// copied. `oPaths` is empty afterwards when anything was sent.
    void ReportReleasedSettingChange(SetOfSettingIds& oPaths, const FeatureChangeId& oChange);
    /// Whether a report of `oChange` about feature paths, made now, could do
    /// anything: false only when the gate is closed, or when no deferral is
    /// open, no deferred change of that kind waits and no registration of
    /// the feature-change manager can match this store and that kind. A
    /// report of value changes always may (the status features hear it).
    /// Callers skip building the paths of a report that cannot.
    bool CouldReportReachAnObserver(const FeatureChangeId& oChange) const;

    /// What the audience of a report depended on when its paths were built.
    struct AudienceMark
    {
        std::uint64_t uiFilings = 0;  ///< the feature-change manager's subject filings
        bool fGateOpen = false;
    };
    /// Whether a report of `oChange` built now may leave out the feature
    /// paths that `CouldPathBeHeard` rejects: a send runs no observer and
    /// holds nothing back (`SendsInAnyOrder`, so the order of the paths is
    /// seen by nobody either), no deferred change of the kind waits (a send
    /// takes its paths out of the deferred records). Such a path, sent, is
    /// staged for nobody and recorded nowhere (a status feature's value change
    /// is heard by the status-feature hook, when set: `CouldPathBeHeard`). The caller takes
    /// `GetAudienceMark` with the answer and, before the send, builds the paths left out after all
    /// unless `IsAudienceUnchanged` holds.
    bool MayLeaveOutUnheardPaths(const FeatureChangeId& oChange) const;
    /// Whether a feature path of this store whose first and last elements
    /// have the checksum values `uiFirstElement` and `uiLastElement` could
    /// reach a registration of `oChange`, sent now: false while the gate is
    /// closed; true for a value change of a status feature while the
    /// status-feature hook is set.
    bool CouldPathBeHeard(const FeatureChangeId& oChange, std::uint32_t uiFirstElement,
                          std::uint32_t uiLastElement) const;
    /// Whether a change of a top-level feature (a path of one feature, no
    /// wildcard) may go unsent (or be left out of a report, under
    /// `GetAudienceMark`): `MayLeaveOutUnheardPaths` holds and
    /// `CouldPathBeHeard` rejects the feature, so that a send would be
    /// staged for nobody and its record shared by nothing.
    bool IsUnheardTopLevelFeature(const SettingIdWithContext& oPath,
                                  const FeatureChangeId& oChange) const;
    AudienceMark GetAudienceMark() const;
    /// Whether the paths that a report of `oChange` left out under `oMark`
    /// would still reach nobody, sent now: the report may still leave paths
    /// out, and the gate is closed or was open then and no subject was filed
    /// since (subjects that went can only narrow the answers).
    bool IsAudienceUnchanged(const FeatureChangeId& oChange, const AudienceMark& oMark) const;
    /// Forgets the records of the paths (in every set whose kind matches
    /// `oChange` with wildcards) and revokes their staged notifications.
    void RevokeNotificationsForSettings(const SetOfSettingIds& oPaths,
                                        const FeatureChangeId& oChange);
    /// Items `voDeleted` of the list at `oList` (which held `uiOldCount`
    /// items) were deleted: tells event observers (current settings only),
    /// revokes the changes under deleted items and re-addresses those under
    /// the items that moved up.
    void ProcessDeletedListItems(const SettingIdWithContext& oList,
                                 const std::vector<ListOfValuesItemId>& voDeleted,
                                 std::uint32_t uiOldCount);
    /// All `uiCount` items of the list were deleted.
    void RevokeNotificationsForDeletedListItems(const SettingIdWithContext& oList,
                                                std::uint32_t uiCount);
    /// Items of the list moved (old index, new index): tells event observers
    /// and re-addresses the changes under the moved items.
    void ProcessReorderedListItems(const SettingIdWithContext& oList,
                                   const std::vector<ItemIdPair>& voMoves);
    /// The names the settings store uses for the two above.
    void HandleDeletedListItems(const SettingIdWithContext& oList,
                                const std::vector<ListOfValuesItemId>& voDeleted,
                                std::uint32_t uiOldCount)
    {
        ProcessDeletedListItems(oList, voDeleted, uiOldCount);
    }
    void HandleMovedListItems(const SettingIdWithContext& oList,
                              const std::vector<ItemIdPair>& voMoves)
    {
        ProcessReorderedListItems(oList, voMoves);
    }

    // Queries.
    /// The deferred records of the kind hold the path (with item ids).
    bool IsSettingChangeDeferred(const SettingIdWithContext& oPath,
                                 const FeatureChangeId& oChange) const;
    bool HasDeferredChanges() const;
    /// A notification of the kind for the path may still be staged: it is
    /// recorded and the record is shared with a notification.
    bool IsChangeStaged(const SettingIdWithContext& oPath, const FeatureChangeId& oChange) const;
    /// The gate of `ReportSettingChange` (see the class).
    bool IsGateOpen() const;

    // The deferral and disabling scopes of the settings store act through these.
    /// One more deferral level; the first ever registers this manager for the
    /// deferral trigger (when it has a feature-change manager).
    void BeginDeferral();
    /// One level less; closing the last, with deferred records, sends the
    /// trigger. Nothing at depth 0.
    void EndDeferral();
    /// One more disabling level; clears the send-while-disabled flag.
    void BeginDisable();
    /// One level less (not below 0); at 0 the flag is set again.
    void EndDisable();

    /// Receives the deferral trigger (a bundle holding a value change) and,
    /// while no deferral is open, sends every deferred set.
    void ProcessNotification(const INotification& oNotification, std::uint32_t uiPriority) override;

    // Accessors.
    const SettingsInstanceId& GetSettingsInstanceId() const { return m_oInstance; }
    FeatureChangeObserverManager* GetFeatureChangeObserverManager() const
    {
        return m_poFeatureChangeManager;
    }
    EventObserverManager* GetEventObserverManager() const { return m_poEventManager; }
    std::int32_t GetDisableDepth() const { return m_iDisableDepth; }
    std::int32_t GetDeferDepth() const { return m_iDeferDepth; }
    bool GetSendWhileDisabled() const { return m_fSendWhileDisabled; }
    void SetSendWhileDisabled(bool f) { m_fSendWhileDisabled = f; }
    bool IsDeferralTriggerRegistered() const { return m_fDeferralTriggerRegistered; }
    const RecordMap& GetNotifiedRecords() const { return m_oNotifiedRecords; }
    /// Not owned; null removes it.
    void SetStatusFeatureHook(IStatusFeatureHook* po) { m_poStatusFeatureHook = po; }
    IStatusFeatureHook* GetStatusFeatureHook() const { return m_poStatusFeatureHook; }

    /// The path of the deferral trigger: feature 764.
    static const SettingIdWithContext& GetDeferralTriggerPath();
    /// Revokes the staged notifications of the kind for one path.
    void RevokeStagedNotification(const SharedSettingIdWithContextPtr& poPath,
                                  const FeatureChangeId& oChange) const;
    /// Sends one notification of the kind for each path, in set order; the
    /// set must not change while the observers hear them.
    void SendNotificationsFor(const SetOfSettingIds& oPaths, const FeatureChangeId& oChange) const;

private:
    /// Sends a set of changes; `fHaveItemIds` when the paths already name the
    /// items of their parent lists.
    void SendChanges(const SetOfSettingIds& oPaths, const FeatureChangeId& oChange,
                     bool fHaveItemIds);
    /// The rest of `SendChanges` on a set of paths of this manager's own
    /// (clones nothing else holds), which it may change; the gate is open.
    void SendWork(SetOfSettingIds& oWork, const FeatureChangeId& oChange, bool fHaveItemIds);
    /// Whether a send now runs no observer (the feature-change manager stages
    /// every delivery) and holds nothing back, so that the order of its
    /// paths is not seen.
    bool SendsInAnyOrder() const;
    /// The rest of `SendWork` when `SendsInAnyOrder`: records only the paths
    /// that a staged notification shares.
    void SendAndRecordKept(const SetOfSettingIds& oWork, const FeatureChangeId& oChange,
                           SetOfSettingIds& oRecords);
    /// Prunes every notified record set; whether any record or deferred record remains.
    bool PruneAll();
    /// Prunes the record set of one kind before a send, when staged
    /// notifications were let go since its last pruning or when it has
    /// doubled since (a burst of reports that stay staged costs no scan per
    /// report).
    void PruneBeforeSend(DataModelIds::FeatureChangeEnum eChange, SetOfSettingIds& oRecords);
    /// Removes the records under the deleted item indexes of the list.
    void RemoveUnderDeletedItems(RecordMap& oRecords, const SettingIdWithContext& oList,
                                 const std::set<std::uint32_t>& oDeleted, bool fRevoke);
    /// Moves the records under moved items to their new index and sends them
    /// again under it.
    void RekeyMovedItems(RecordMap& oRecords, const SettingIdWithContext& oList,
                         const std::map<std::uint32_t, std::uint32_t>& oIndexMap);

    SettingsInstanceId m_oInstance;
    FeatureChangeObserverManager* m_poFeatureChangeManager;
    EventObserverManager* m_poEventManager;
    std::int32_t m_iDisableDepth = 0;
    bool m_fSendWhileDisabled = true;
    RecordMap m_oNotifiedRecords;
    /// Per kind: the staging area's release count and the set's size at its
    /// last pruning.
    struct PruneMark
    {
        std::uint64_t uiReleases = 0;
        std::size_t uSize = 0;
    };
    std::map<DataModelIds::FeatureChangeEnum, PruneMark> m_oPruneMarks;
    bool m_fDeferralTriggerRegistered = false;
    std::int32_t m_iDeferDepth = 0;
    RecordMap m_oDeferredRecords;
    IStatusFeatureHook* m_poStatusFeatureHook = nullptr;
};
