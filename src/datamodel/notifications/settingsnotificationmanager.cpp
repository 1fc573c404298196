// SettingsNotificationManager: sending, recording, deferring and
// re-addressing the change notifications of one settings store.
#include "datamodel/notifications/settingsnotificationmanager.h"

#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/notifications/eventwithfeaturenotification.h"
#include "datamodel/notifications/featurechangenotification.h"
#include "datamodel/notifications/istatusfeaturehook.h"
#include "datamodel/notifications/notificationbundle.h"
#include "datamodel/notifications/observerpriority.h"
#include "datamodel/notifications/statusfeaturenotifier.h"
#include "datamodel/observermanager/featurechangeobservermanager.h"
#include "utilities/debuggingandexceptions/executioncontextlifetime.h"

#include <set>

using namespace DataModelIds;

namespace
{

/// The execution context of the deferral flush.
constexpr std::int32_t s_iContextProcessNotification = 31640;
/// "vdrv-settings-send-deferred-notifications": the deferral trigger.
constexpr auto s_eDeferralTriggerFeature = FEAT_VDRV_SETTINGS_SEND_DEFERRED_NOTIFICATIONS;

/// True for a path that is not a list of collections.
class IsNotLovOfLoaSettingIdWithContext final : public SettingIdWithContextOperator
{
public:
    bool OperateOnPath(SharedSettingIdWithContextPtr& poPath) override
    {
        return !poPath->IsListOfValuesOfListOfAttributes();
    }
};

/// The index of the list item just below `oList` in `oPath`; false when the
/// path does not lie under an item of that list.
bool ItemIndexBelow(const SettingIdWithContext& oPath, const SettingIdWithContext& oList,
                    std::uint32_t& uiIndex)
{
    const AttributeId* poNext = nullptr;
    if (!oPath.StartsWith(oList, poNext) || poNext == nullptr ||
        poNext->GetAttributeIdEnum() != AttributeId::ATTRIBUTE_ID_LIST_ITEM)
        return false;
    uiIndex = static_cast<const ListOfValuesItemId*>(poNext)->GetItemIndex();
    return true;
}

/// Removes the records under deleted items, revoking their staged
/// notifications when asked.
class SettingsNotificationRemover final : public SettingIdWithContextOperator
{
public:
    SettingsNotificationRemover(const SettingsNotificationManager& oManager,
                                FeatureChangeEnum eChange, const SettingIdWithContext& oList,
                                const std::set<std::uint32_t>& oDeleted, bool fRevoke)
        : m_oManager(oManager),
          m_eChange(eChange),
          m_oList(oList),
          m_oDeleted(oDeleted),
          m_fRevoke(fRevoke)
    {
    }
    bool OperateOnPath(SharedSettingIdWithContextPtr& poPath) override
    {
        std::uint32_t uiIndex = 0;
        if (!ItemIndexBelow(*poPath, m_oList, uiIndex) || m_oDeleted.count(uiIndex) == 0)
            return false;
        if (m_fRevoke)
            m_oManager.RevokeStagedNotification(poPath, m_eChange);
        return true;
    }

private:
    const SettingsNotificationManager& m_oManager;
    FeatureChangeEnum m_eChange;
    const SettingIdWithContext& m_oList;
    const std::set<std::uint32_t>& m_oDeleted;
    bool m_fRevoke;
};

/// Moves the records under moved items to their new index: the staged
/// notification is revoked and the record takes a new path object, so that
/// notifications that share the old object keep the old index.
class SettingsNotificationReorderer final : public SettingIdWithContextOperator
{
public:
    SettingsNotificationReorderer(const SettingsNotificationManager& oManager,
                                  FeatureChangeEnum eChange, const SettingIdWithContext& oList,
                                  const std::map<std::uint32_t, std::uint32_t>& oIndexMap)
        : m_oManager(oManager), m_eChange(eChange), m_oList(oList), m_oIndexMap(oIndexMap)
    {
    }
    bool OperateOnPath(SharedSettingIdWithContextPtr& poPath) override
    {
        std::uint32_t uiIndex = 0;
        if (!ItemIndexBelow(*poPath, m_oList, uiIndex))
            return false;
        auto it = m_oIndexMap.find(uiIndex);
        if (it == m_oIndexMap.end())
            return false;
        m_oManager.RevokeStagedNotification(poPath, m_eChange);
        std::unique_ptr<SettingIdWithContext> poMoved = poPath->Clone();
        poMoved->ChangeListOfValuesItemIdAt(m_oList.GetNumberOfElements(),
                                            ListOfValuesItemId(it->second));
        poPath = SharedSettingIdWithContextPtr(poMoved.release());
        return true;
    }

private:
    const SettingsNotificationManager& m_oManager;
    FeatureChangeEnum m_eChange;
    const SettingIdWithContext& m_oList;
    const std::map<std::uint32_t, std::uint32_t>& m_oIndexMap;
};

/// Sends one notification for each path it is shown.
class NotificationSender final : public SettingIdWithContextOperator
{
public:
    NotificationSender(FeatureChangeObserverManager& oManager, const SettingsInstanceId& oInstance,
                       const FeatureChangeId& oChange)
        : m_oManager(oManager), m_oInstance(oInstance), m_oChange(oChange)
    {
    }
    void VisitPath(const SharedSettingIdWithContextPtr& poPath) const override
    {
        FeatureChangeObserverManager::SendFeatureChangeNotification(m_oManager, m_oInstance, poPath,
                                                                    m_oChange);
    }

private:
    FeatureChangeObserverManager& m_oManager;
    const SettingsInstanceId& m_oInstance;
    const FeatureChangeId& m_oChange;
};

/// Sends one notification for each path it is shown, as the record's object
/// when the records hold the path, and records the other paths that a staged
/// notification kept.
class RecordingSender final : public SettingIdWithContextOperator
{
public:
    RecordingSender(FeatureChangeObserverManager& oManager, const SettingsInstanceId& oInstance,
                    const FeatureChangeId& oChange, SetOfSettingIds& oRecords)
        : m_oManager(oManager), m_oInstance(oInstance), m_oChange(oChange), m_oRecords(oRecords)
    {
    }
    void VisitPath(const SharedSettingIdWithContextPtr& poPath) const override
    {
        if (const SharedSettingIdWithContextPtr* poRecord = m_oRecords.Find(*poPath))
        {
            FeatureChangeObserverManager::SendFeatureChangeNotification(m_oManager, m_oInstance,
                                                                        *poRecord, m_oChange);
            return;
        }
        // The working set holds the path once; more references are the
        // notifications that the send staged.
        FeatureChangeObserverManager::SendFeatureChangeNotification(m_oManager, m_oInstance, poPath,
                                                                    m_oChange);
        if (poPath.GetReferenceCount() > 1)
            m_oRecords.InsertSetting(poPath);
    }

private:
    FeatureChangeObserverManager& m_oManager;
    const SettingsInstanceId& m_oInstance;
    const FeatureChangeId& m_oChange;
    SetOfSettingIds& m_oRecords;
};

bool KindsMatch(FeatureChangeEnum eFirst, const FeatureChangeId& oSecond)
{
    return FeatureChangeId(eFirst).IsEqualWithWildcards(oSecond);
}

}  // namespace

SettingsNotificationManager::SettingsNotificationManager(
    const SettingsInstanceId& oInstance, FeatureChangeObserverManager* poFeatureChangeManager,
    EventObserverManager* poEventManager)
    : m_oInstance(oInstance),
      m_poFeatureChangeManager(poFeatureChangeManager),
      m_poEventManager(poEventManager)
{
}

SettingsNotificationManager::SettingsNotificationManager(const SettingsNotificationManager& oOther)
    : IObserver(oOther),
      m_oInstance(oOther.m_oInstance),
      m_poFeatureChangeManager(oOther.m_poFeatureChangeManager),
      m_poEventManager(oOther.m_poEventManager),
      m_poStatusFeatureHook(oOther.m_poStatusFeatureHook)
{
    // The copy's records are its own path objects: the original's staged
    // notifications share only the original's records. The copy registers
    // itself for the deferral trigger on its own first deferral, since the
    // original's registration names the original.
    for (const auto& oEntry : oOther.m_oNotifiedRecords)
        m_oNotifiedRecords[oEntry.first].InsertCopyOfSettings(oEntry.second);
}

SettingsNotificationManager::~SettingsNotificationManager() = default;

bool SettingsNotificationManager::IsGateOpen() const
{
    return m_poFeatureChangeManager != nullptr && m_poFeatureChangeManager->HasObservers() &&
           (m_iDisableDepth == 0 || m_fSendWhileDisabled);
}

void SettingsNotificationManager::AddChangedSetting(const SettingIdWithContext& oPath,
                                                    const FeatureChangeId& oChange)
{
    if (!IsGateOpen())
        return;
    if (m_iDisableDepth != 0 && !oPath.IsListOfValuesOfListOfAttributes())
        return;
    // A store's single writes report each value; most of them reach no
    // registration, and their paths would be cloned, recorded and sent for
    // nothing.
    if (IsUnheardTopLevelFeature(oPath, oChange))
        return;
    // The steps of `SendWork` for one path, without a work set: one clone,
    // and no set or vector made per report.
    SharedSettingIdWithContextPtr poPath(oPath.Clone().release());
    poPath->EnsureParentListOfValuesHaveItemIds();
    const FeatureChangeEnum eChange = oChange.GetFeatureChangeEnum();
    if (m_iDeferDepth > 0)
    {
        m_oDeferredRecords[eChange].InsertSetting(poPath);
        return;
    }
    SetOfSettingIds& oRecords = m_oNotifiedRecords[eChange];
    PruneBeforeSend(eChange, oRecords);
    if (const SharedSettingIdWithContextPtr* poRecord = oRecords.Find(*poPath))
        poPath = *poRecord;  // the notification shares the record's object
    else
        oRecords.InsertSetting(poPath);
    auto itDeferred = m_oDeferredRecords.find(eChange);
    if (itDeferred != m_oDeferredRecords.end())
        itDeferred->second.RemoveSetting(*poPath);
    if (m_poStatusFeatureHook != nullptr && eChange == FEAT_CHANGE_VALUE_CHANGED &&
        StatusFeatureNotifier::IsStatusFeaturePath(*poPath))
    {
        SetOfSettingIds oOne;
        oOne.InsertSetting(poPath);
        m_poStatusFeatureHook->NotifySupportedFeaturesByParentList(m_oInstance, oOne);
    }
    FeatureChangeObserverManager::SendFeatureChangeNotification(*m_poFeatureChangeManager,
                                                                m_oInstance, poPath, oChange);
}

void SettingsNotificationManager::ReportSettingChange(const SetOfSettingIds& oPaths,
                                                      const FeatureChangeId& oChange)
{
    if (!oPaths.IsEmpty())
        SendChanges(oPaths, oChange, false);
}

void SettingsNotificationManager::ReportReleasedSettingChange(SetOfSettingIds& oPaths,
                                                              const FeatureChangeId& oChange)
{
    if (oPaths.IsEmpty() || !IsGateOpen())
        return;
    SetOfSettingIds oWork;
    if (SendsInAnyOrder())
        oWork.TakeSettingsInAnyOrder(oPaths);
    else
        oWork.TakeSettings(oPaths);
    SendWork(oWork, oChange, false);
}

bool SettingsNotificationManager::CouldReportReachAnObserver(const FeatureChangeId& oChange) const
{
    if (!IsGateOpen())
        return false;
    const FeatureChangeEnum eChange = oChange.GetFeatureChangeEnum();
    if (eChange == FEAT_CHANGE_VALUE_CHANGED || m_iDeferDepth > 0)
        return true;
    // A send of the kind also takes its paths out of the deferred records.
    const auto itDeferred = m_oDeferredRecords.find(eChange);
    if (itDeferred != m_oDeferredRecords.end() && !itDeferred->second.IsEmpty())
        return true;
    return m_poFeatureChangeManager->CouldAnyRegistrationMatch(m_oInstance, oChange);
}

bool SettingsNotificationManager::MayLeaveOutUnheardPaths(const FeatureChangeId& oChange) const
{
    const FeatureChangeEnum eChange = oChange.GetFeatureChangeEnum();
    if (!SendsInAnyOrder())
        return false;
    const auto itDeferred = m_oDeferredRecords.find(eChange);
    return itDeferred == m_oDeferredRecords.end() || itDeferred->second.IsEmpty();
}

bool SettingsNotificationManager::CouldPathBeHeard(const FeatureChangeId& oChange,
                                                   std::uint32_t uiFirstElement,
                                                   std::uint32_t uiLastElement) const
{
    if (!IsGateOpen())
        return false;
    if (m_poFeatureChangeManager->CouldAnyRegistrationMatchPath(m_oInstance, oChange,
                                                                uiFirstElement, uiLastElement))
        return true;
    // The status-feature hook reads every value change of a status feature,
    // which is a path's last element. A number that only looks like one (a
    // list item's) counts as heard too.
    return m_poStatusFeatureHook != nullptr &&
           oChange.GetFeatureChangeEnum() == FEAT_CHANGE_VALUE_CHANGED &&
           FeatureId::DoesFeatureIdExist(static_cast<tagFeatureEnum>(uiLastElement)) &&
           FeatureId(static_cast<tagFeatureEnum>(uiLastElement)).GetStatusFlagEnum() == E_IS_STATUS;
}

bool SettingsNotificationManager::IsUnheardTopLevelFeature(const SettingIdWithContext& oPath,
                                                           const FeatureChangeId& oChange) const
{
    // The element itself is asked for a wildcard: the path's own answer
    // would compute its checksum, which a path nobody hears never needs.
    if (oPath.GetSettingIdWithContextKind() != AttributeId::ATTRIBUTE_ID_FEATURE ||
        oPath.GetNumberOfElements() != 1 || oPath.GetElement(0).ContainsWildcard() ||
        !MayLeaveOutUnheardPaths(oChange))
        return false;
    const std::uint32_t uiFeature = oPath.GetElement(0).GetValueForChecksum();
    return !CouldPathBeHeard(oChange, uiFeature, uiFeature);
}

SettingsNotificationManager::AudienceMark SettingsNotificationManager::GetAudienceMark() const
{
    AudienceMark oMark;
    if (m_poFeatureChangeManager != nullptr)
        oMark.uiFilings = m_poFeatureChangeManager->GetSubjectFilingCount();
    oMark.fGateOpen = IsGateOpen();
    return oMark;
}

bool SettingsNotificationManager::IsAudienceUnchanged(const FeatureChangeId& oChange,
                                                      const AudienceMark& oMark) const
{
    if (!MayLeaveOutUnheardPaths(oChange))
        return false;
    if (!IsGateOpen())
        return true;
    return oMark.fGateOpen && m_poFeatureChangeManager->GetSubjectFilingCount() == oMark.uiFilings;
}

void SettingsNotificationManager::SendChanges(const SetOfSettingIds& oPaths,
                                              const FeatureChangeId& oChange, bool fHaveItemIds)
{
    if (!IsGateOpen())
        return;
    SetOfSettingIds oWork;
    oWork.InsertCopyOfSettings(oPaths);
    SendWork(oWork, oChange, fHaveItemIds);
}

void SettingsNotificationManager::SendWork(SetOfSettingIds& oWork, const FeatureChangeId& oChange,
                                           bool fHaveItemIds)
{
    const FeatureChangeEnum eChange = oChange.GetFeatureChangeEnum();
    if (m_iDisableDepth > 0)
    {
        IsNotLovOfLoaSettingIdWithContext oNotListOfCollections;
        oWork.ForEachConditionallyRemove(oNotListOfCollections);
    }
    const bool fAnyOrder = SendsInAnyOrder();
    // Re-filing the paths (which changes the set's order) is needed only
    // when a path gains item ids, or when the order is seen.
    if (!fHaveItemIds && !(fAnyOrder && oWork.HaveParentListOfValuesItemIds()))
        oWork.EnsureParentListOfValuesHaveItemIds();
    if (oWork.IsEmpty())
        return;
    if (m_iDeferDepth > 0)
    {
        m_oDeferredRecords[eChange].InsertSettings(oWork);
        return;
    }
    SetOfSettingIds& oRecords = m_oNotifiedRecords[eChange];
    PruneBeforeSend(eChange, oRecords);
    if (fAnyOrder)
    {
        SendAndRecordKept(oWork, oChange, oRecords);
        return;
    }
    oRecords.InsertSettingsAndSyncSource(oWork);
    auto itDeferred = m_oDeferredRecords.find(eChange);
    if (itDeferred != m_oDeferredRecords.end())
        itDeferred->second.RemoveSettingsIfInThisSet(oWork);
    if (m_poStatusFeatureHook != nullptr && eChange == FEAT_CHANGE_VALUE_CHANGED &&
        StatusFeatureNotifier::HoldsStatusFeaturePath(oWork))
        m_poStatusFeatureHook->NotifySupportedFeaturesByParentList(m_oInstance, oWork);
    SendNotificationsFor(oWork, oChange);
}

bool SettingsNotificationManager::SendsInAnyOrder() const
{
    return m_iDeferDepth == 0 && m_poFeatureChangeManager != nullptr &&
           !m_poFeatureChangeManager->HasHadImmediateRegistrations();
}

void SettingsNotificationManager::SendAndRecordKept(const SetOfSettingIds& oWork,
                                                    const FeatureChangeId& oChange,
                                                    SetOfSettingIds& oRecords)
{
    const FeatureChangeEnum eChange = oChange.GetFeatureChangeEnum();
    auto itDeferred = m_oDeferredRecords.find(eChange);
    if (itDeferred != m_oDeferredRecords.end())
        itDeferred->second.RemoveSettingsIfInThisSet(oWork);
    if (m_poStatusFeatureHook != nullptr && eChange == FEAT_CHANGE_VALUE_CHANGED &&
        StatusFeatureNotifier::HoldsStatusFeaturePath(oWork))
        m_poStatusFeatureHook->NotifySupportedFeaturesByParentList(m_oInstance, oWork);
    // A path already recorded is sent as the record's object, as
    // `InsertSettingsAndSyncSource` would have made it. Any other path is
    // recorded only when the send kept it (a staged notification shares
    // it): a record nothing shares stands for nothing, and would only be
    // pruned again.
    oWork.ForEach(RecordingSender(*m_poFeatureChangeManager, m_oInstance, oChange, oRecords));
}

void SettingsNotificationManager::SendNotificationsFor(const SetOfSettingIds& oPaths,
                                                       const FeatureChangeId& oChange) const
{
    if (m_poFeatureChangeManager == nullptr)
        return;
    // In the set's order, straight from the set: it is the caller's own
    // working set, which nothing the observers do can reach.
    oPaths.ForEach(NotificationSender(*m_poFeatureChangeManager, m_oInstance, oChange));
}

void SettingsNotificationManager::RevokeStagedNotification(
    const SharedSettingIdWithContextPtr& poPath, const FeatureChangeId& oChange) const
{
    if (m_poFeatureChangeManager == nullptr)
        return;
    const FeatureChangeNotification oNotification(
        m_oInstance, SharedSettingIdWithContextPtr(poPath->Clone().release()), oChange);
    m_poFeatureChangeManager->RevokeNotification(oNotification);
}

void SettingsNotificationManager::RevokeNotificationsForSettings(const SetOfSettingIds& oPaths,
                                                                 const FeatureChangeId& oChange)
{
    PruneAll();
    for (RecordMap* poRecords : {&m_oNotifiedRecords, &m_oDeferredRecords})
        for (auto& oEntry : *poRecords)
            if (!oEntry.second.IsEmpty() && KindsMatch(oEntry.first, oChange))
                oEntry.second.RemoveSettingsIfInThisSet(oPaths);
    std::vector<SharedSettingIdWithContextPtr> vpoPaths;
    oPaths.PopulateVector(vpoPaths);
    for (const SharedSettingIdWithContextPtr& poPath : vpoPaths)
        RevokeStagedNotification(poPath, oChange);
}

void SettingsNotificationManager::PruneBeforeSend(FeatureChangeEnum eChange,
                                                  SetOfSettingIds& oRecords)
{
    // A record becomes unshared only when what shared it lets it go: the
    // staging area's deliveries, revocations and dropped observers (counted),
    // or an observer of priority 0 or one that kept a path for a while (not
    // counted; the doubling bound catches those).
    const std::uint64_t uiReleases = m_poFeatureChangeManager->GetStagingArea().GetReleaseCount();
    auto [it, fNew] = m_oPruneMarks.try_emplace(eChange);
    PruneMark& oMark = it->second;
    if (!fNew && oMark.uiReleases == uiReleases && oRecords.GetSize() < 2 * oMark.uSize + 16)
        return;
    oRecords.RemoveUnsharedIds();
    oMark.uiReleases = uiReleases;
    oMark.uSize = oRecords.GetSize();
}

bool SettingsNotificationManager::PruneAll()
{
    bool fAny = false;
    for (auto& oEntry : m_oNotifiedRecords)
    {
        oEntry.second.RemoveUnsharedIds();
        fAny = fAny || !oEntry.second.IsEmpty();
    }
    return fAny || HasDeferredChanges();
}

bool SettingsNotificationManager::IsSettingChangeDeferred(const SettingIdWithContext& oPath,
                                                          const FeatureChangeId& oChange) const
{
    auto it = m_oDeferredRecords.find(oChange.GetFeatureChangeEnum());
    if (it == m_oDeferredRecords.end())
        return false;
    std::unique_ptr<SettingIdWithContext> poPath = oPath.Clone();
    poPath->EnsureParentListOfValuesHaveItemIds();
    return it->second.Contains(*poPath);
}

bool SettingsNotificationManager::HasDeferredChanges() const
{
    for (const auto& oEntry : m_oDeferredRecords)
        if (!oEntry.second.IsEmpty())
            return true;
    return false;
}

bool SettingsNotificationManager::IsChangeStaged(const SettingIdWithContext& oPath,
                                                 const FeatureChangeId& oChange) const
{
    auto it = m_oNotifiedRecords.find(oChange.GetFeatureChangeEnum());
    if (it == m_oNotifiedRecords.end())
        return false;
    std::unique_ptr<SettingIdWithContext> poPath = oPath.Clone();
    poPath->EnsureParentListOfValuesHaveItemIds();
    // The set holds at most one record equal to the path.
    const SharedSettingIdWithContextPtr* poRecord = it->second.Find(*poPath);
    return poRecord != nullptr && poRecord->GetReferenceCount() > 1;
}

const SettingIdWithContext& SettingsNotificationManager::GetDeferralTriggerPath()
{
    return FeatureIdWithContext::GetConstantFeatureIdWithContext(s_eDeferralTriggerFeature);
}

void SettingsNotificationManager::BeginDeferral()
{
    ++m_iDeferDepth;
    if (m_fDeferralTriggerRegistered)
        return;
    m_fDeferralTriggerRegistered = true;
    if (m_poFeatureChangeManager != nullptr)
        m_poFeatureChangeManager->RegisterFeatureChangeObserver(
            *this, m_oInstance,
            SharedSettingIdWithContextPtr(GetDeferralTriggerPath().Clone().release()),
            FEAT_CHANGE_VALUE_CHANGED, OBSERVER_PRIORITY_SEND_DEFERRED_NOTIFICATIONS);
}

void SettingsNotificationManager::EndDeferral()
{
    if (m_iDeferDepth <= 0)
        return;
    if (--m_iDeferDepth == 0 && HasDeferredChanges() && m_poFeatureChangeManager != nullptr)
        FeatureChangeObserverManager::SendFeatureChangeNotification(
            *m_poFeatureChangeManager, m_oInstance,
            SharedSettingIdWithContextPtr(GetDeferralTriggerPath().Clone().release()),
            FEAT_CHANGE_VALUE_CHANGED);
}

void SettingsNotificationManager::BeginDisable()
{
    ++m_iDisableDepth;
    m_fSendWhileDisabled = false;
}

void SettingsNotificationManager::EndDisable()
{
    if (m_iDisableDepth > 0)
        --m_iDisableDepth;
    if (m_iDisableDepth == 0)
        m_fSendWhileDisabled = true;
}

void SettingsNotificationManager::ProcessNotification(const INotification& oNotification,
                                                      std::uint32_t /*uiPriority*/)
{
    const NotificationBundle* poBundle = oNotification.AsBundle();
    if (poBundle == nullptr)
        return;
    for (const SharedNotificationPtr& poElement : poBundle->GetNotifications())
    {
        const FeatureChangeNotification* poChange = poElement->AsFeatureChange();
        if (poChange == nullptr ||
            poChange->GetFeatureChangeId().GetFeatureChangeEnum() != FEAT_CHANGE_VALUE_CHANGED ||
            m_iDeferDepth != 0)
            continue;
        QD_OPEN_EXECUTION_CONTEXT(s_iContextProcessNotification);
        // Each set leaves the deferred records before it is sent, so that an
        // observer deferring again meanwhile starts from an empty record.
        RecordMap oDeferred;
        oDeferred.swap(m_oDeferredRecords);
        for (auto& oEntry : oDeferred)
            if (!oEntry.second.IsEmpty())
                SendChanges(oEntry.second, oEntry.first, true);
        return;
    }
}

void SettingsNotificationManager::ProcessDeletedListItems(
    const SettingIdWithContext& oList, const std::vector<ListOfValuesItemId>& voDeleted,
    std::uint32_t uiOldCount)
{
    if (voDeleted.empty())
        return;
    const bool fFeaturePath =
        oList.GetSettingIdWithContextKind() == AttributeId::ATTRIBUTE_ID_FEATURE;
    if (m_poEventManager != nullptr && m_oInstance == SETTINGS_CURRENT && fFeaturePath)
    {
        const EventWithFeatureNotification oEvent(
            EVENT_SETTINGS_LIST_ITEMS_DELETED, FeatureIdWithContext(oList),
            const_cast<std::vector<ListOfValuesItemId>*>(&voDeleted));
        EventObserverManager::SendEventNotification(*m_poEventManager, oEvent);
    }
    if (!IsGateOpen() || !PruneAll())
        return;

    std::set<std::uint32_t> oDeleted;
    for (const ListOfValuesItemId& oItem : voDeleted)
        oDeleted.insert(oItem.GetItemIndex());
    std::map<std::uint32_t, std::uint32_t> oIndexMap;
    std::uint32_t uiDeletedBefore = 0;
    for (std::uint32_t ui = 0; ui < uiOldCount; ++ui)
    {
        if (oDeleted.count(ui) != 0)
            ++uiDeletedBefore;
        else if (uiDeletedBefore > 0)
            oIndexMap[ui] = ui - uiDeletedBefore;
    }

    std::unique_ptr<SettingIdWithContext> poList = oList.Clone();
    poList->EnsureParentListOfValuesHaveItemIds();
    RemoveUnderDeletedItems(m_oNotifiedRecords, *poList, oDeleted, true);
    RemoveUnderDeletedItems(m_oDeferredRecords, *poList, oDeleted, false);
    RekeyMovedItems(m_oNotifiedRecords, *poList, oIndexMap);
    RekeyMovedItems(m_oDeferredRecords, *poList, oIndexMap);
}

void SettingsNotificationManager::RevokeNotificationsForDeletedListItems(
    const SettingIdWithContext& oList, std::uint32_t uiCount)
{
    if (!IsGateOpen())
        return;
    std::vector<ListOfValuesItemId> voDeleted;
    voDeleted.reserve(uiCount);
    for (std::uint32_t ui = 0; ui < uiCount; ++ui)
        voDeleted.emplace_back(ui);
    ProcessDeletedListItems(oList, voDeleted, uiCount);
}

void SettingsNotificationManager::ProcessReorderedListItems(const SettingIdWithContext& oList,
                                                            const std::vector<ItemIdPair>& voMoves)
{
    if (m_poEventManager != nullptr &&
        oList.GetSettingIdWithContextKind() == AttributeId::ATTRIBUTE_ID_FEATURE)
    {
        const EventWithFeatureNotification oEvent(EVENT_SETTINGS_LIST_ITEMS_REORDERED,
                                                  FeatureIdWithContext(oList),
                                                  const_cast<std::vector<ItemIdPair>*>(&voMoves));
        EventObserverManager::SendEventNotification(*m_poEventManager, oEvent);
    }
    if (!IsGateOpen() || voMoves.empty() || !PruneAll())
        return;
    std::map<std::uint32_t, std::uint32_t> oIndexMap;
    for (const ItemIdPair& oMove : voMoves)
        oIndexMap[oMove.first.GetItemIndex()] = oMove.second.GetItemIndex();
    std::unique_ptr<SettingIdWithContext> poList = oList.Clone();
    poList->EnsureParentListOfValuesHaveItemIds();
    RekeyMovedItems(m_oNotifiedRecords, *poList, oIndexMap);
    RekeyMovedItems(m_oDeferredRecords, *poList, oIndexMap);
}

void SettingsNotificationManager::RemoveUnderDeletedItems(RecordMap& oRecords,
                                                          const SettingIdWithContext& oList,
                                                          const std::set<std::uint32_t>& oDeleted,
                                                          bool fRevoke)
{
    for (auto& oEntry : oRecords)
    {
        if (oEntry.second.IsEmpty())
            continue;
        SettingsNotificationRemover oRemover(*this, oEntry.first, oList, oDeleted, fRevoke);
        oEntry.second.ForEachConditionallyRemove(oRemover);
    }
}

void SettingsNotificationManager::RekeyMovedItems(
    RecordMap& oRecords, const SettingIdWithContext& oList,
    const std::map<std::uint32_t, std::uint32_t>& oIndexMap)
{
    for (auto& oEntry : oRecords)
    {
        if (oEntry.second.IsEmpty())
            continue;
        SettingsNotificationReorderer oReorderer(*this, oEntry.first, oList, oIndexMap);
        SetOfSettingIds oMoved;
        oEntry.second.ForEach(oReorderer, oMoved);
        oEntry.second.InsertSettings(oMoved);
        // A held-back change is sent under its new index at once too, while
        // a deferral is open as well: the staged change of its old index was
        // revoked, and its record stays held back for the flush.
        if (!oMoved.IsEmpty())
            SendNotificationsFor(oMoved, oEntry.first);
    }
}
