/*
 * Collects notifications about imported settings and hands them to upgrade handlers once the
 * import is complete. Handlers register per store and setting path, or for the closing event
 * alone, which goes through the shared event manager. While settings are imported, each one is
 * first tested against the registrations and staged only if one of them could match, so a handler
 * has to register before the settings it wants are added. The final notify step sends the staged
 * notifications, then the event, and only then lets go of the imported version attributes, so that
 * handlers can still read them in both rounds.
 */
#include "datamodel/datamodeldll/upgradeservices.h"

#include "datamodel/attributes/capabilityidwithcontext.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/settingidwithcontext.h"
#include "datamodel/notifications/eventid.h"
#include "datamodel/notifications/eventnotification.h"
#include "datamodel/notifications/eventobserversubject.h"
#include "datamodel/notifications/featurechangeid.h"
#include "datamodel/notifications/featurechangenotification.h"
#include "datamodel/notifications/featurechangeobserversubject.h"
#include "datamodel/observermanager/observermanager.h"
#include "utilities/debuggingandexceptions/executioncontextlifetime.h"
#include "utilities/utilitiesdll/iobserver.h"

#include <optional>

// The event manager is held by address and not owned, so it must outlive these services.
TranslatorUpgradeServices::TranslatorUpgradeServices(EventObserverManager& oEvents)
    : m_poEvents(&oEvents),
      m_oAttributes(KIND_OF_DRIVER_DATA_ANY),
      m_oUpgradeObservers(CVString(u"FeatureChangeObserverManagerForUpgrades"), true)
{
}

TranslatorUpgradeServices::~TranslatorUpgradeServices() = default;

bool TranslatorUpgradeServices::HasUpgradeObservers() const
{
    // Covers setting registrations only. An observer added through RegisterForUpgradeEvent is held
    // by the event manager and does not count here.
    return m_oUpgradeObservers.HasObservers();
}

bool TranslatorUpgradeServices::TakesUpgradeObservers(const SettingsInstanceId& oInstance)
{
    const DataModelIds::SettingsEnum e = oInstance.GetSettingsEnum();
    // Register and unregister share this test, so a store refused by one is refused by the other
    // as well. Both then return without telling the caller.
    return e == DataModelIds::SETTINGS_CURRENT || e == DataModelIds::SETTINGS_DEFAULT ||
           e == DataModelIds::SETTINGS_CBRS;
}

void TranslatorUpgradeServices::RegisterUpgradeObserver(IObserver& oObserver,
                                                        const SettingsInstanceId& oInstance,
                                                        const SettingIdWithContext& oSetting,
                                                        std::uint32_t uPriority)
{
    if (!TakesUpgradeObservers(oInstance))
        return;
    // The path is cloned because the registration needs one it can share and keep, while oSetting
    // belongs to the caller. The change id has to be the one AddUpgradeNotification stages, or the
    // registration would not match.
    m_oUpgradeObservers.RegisterFeatureChangeObserver(
        oObserver, oInstance, SharedSettingIdWithContextPtr(oSetting.Clone().release()),
        FeatureChangeId(DataModelIds::FEAT_CHANGE_FEATURE_IMPORTED), uPriority);
}

void TranslatorUpgradeServices::UnregisterUpgradeObserver(IObserver& oObserver,
                                                          const SettingsInstanceId& oInstance,
                                                          const SettingIdWithContext& oSetting,
                                                          std::uint32_t uPriority)
{
    if (!TakesUpgradeObservers(oInstance))
        return;
    // Builds the same key as the registration did, from observer, store, path, change id and
    // priority, so callers should pass the values they registered with.
    m_oUpgradeObservers.UnregisterFeatureChangeObserver(
        oObserver, oInstance, SharedSettingIdWithContextPtr(oSetting.Clone().release()),
        FeatureChangeId(DataModelIds::FEAT_CHANGE_FEATURE_IMPORTED), uPriority);
}

void TranslatorUpgradeServices::RegisterForUpgradeEvent(IObserver& oObserver,
                                                        std::uint32_t uPriority)
{
    // This goes to the event manager and not to m_oUpgradeObservers, so there is no store or path
    // to filter on.
    m_poEvents->RegisterObserver(
        oObserver.GetObserverRef(uPriority),
        EventObserverSubject(
            EventId(DataModelIds::EVENT_EXTERNAL_DATA_IMPORTED_AND_READY_FOR_UPGRADE)));
}

void TranslatorUpgradeServices::UnregisterForUpgradeEvent(IObserver& oObserver,
                                                          std::uint32_t uPriority)
{
    m_poEvents->UnregisterObserver(
        oObserver.GetObserverRef(uPriority),
        EventObserverSubject(
            EventId(DataModelIds::EVENT_EXTERNAL_DATA_IMPORTED_AND_READY_FOR_UPGRADE)));
}

DriverVersionAttributes& TranslatorUpgradeServices::EnsureImportedDriverVersionAttributes(
    KindOfDriverDataEnum eKind)
{
    // eKind counts only when an object is made here. If attributes are already held, they are
    // returned as they are, even when they were made with another kind.
    if (m_poImported.Get() == nullptr)
        m_poImported.Reset(new DriverVersionAttributes(eKind));
    return *m_poImported;
}

void TranslatorUpgradeServices::SetImportedDriverVersionAttributes(
    const DriverVersionAttributes& oAttributes)
{
    // Assigning in place keeps earlier callers of GetImportedDriverVersionAttributes on the same
    // object, so they see the new values. Replacing the object would leave them with the old ones.
    if (m_poImported.Get() == nullptr)
        m_poImported.Reset(new DriverVersionAttributes(oAttributes));
    else
        *m_poImported = oAttributes;
}

// Narrows the question in steps: first store and change, then the two ends of the feature path. It
// may answer true for a setting that nobody hears in the end, but false has to be certain, because
// AddUpgradeNotification drops the setting on it. Whenever the path cannot be judged, it falls
// back to the store-and-change answer.
bool TranslatorUpgradeServices::CouldBeHeard(const SettingsInstanceId& oInstance,
                                             const FeatureChangeId& oChange,
                                             const SettingIdWithContext& oSetting) const
{
    // With no registration for the store and change, no path is looked at.
    if (!m_oUpgradeObservers.CouldAnyRegistrationMatch(oInstance, oChange))
        return false;
    // A capability's notification is heard at the feature path its subject
    // holds in its place; the registrations are asked about that path. The
    // holder of that path is made only when the path is (an empty holder
    // takes a count block too, and every imported element comes here).
    std::optional<SharedPtr<FeatureIdWithContext, SettingIdWithContextCompare>> oopoFeaturePath;
    const SettingIdWithContext* poAsked = &oSetting;
    if (oSetting.GetSettingIdWithContextKind() == AttributeId::ATTRIBUTE_ID_CAPABILITY)
    {
        const auto* poCapability = dynamic_cast<const CapabilityIdWithContext*>(&oSetting);
        if (poCapability == nullptr)
            return m_oUpgradeObservers.CouldAnyRegistrationMatch(oInstance, oChange);
        // Only the feature path's ends are asked: they are read without
        // making the path (two capabilities of every restriction come here).
        const AttributeId* poFirst = nullptr;
        FeatureId oMediaCol;
        FeatureId oLast;
        // If the ends cannot be read this way, control goes on below and the whole feature path is
        // made instead.
        if (poCapability->GetFeaturePathEnds(poFirst, oMediaCol, oLast))
        {
            // A wildcard end can stand for many values, so its checksum cannot be used to rule
            // registrations out.
            if (poFirst->ContainsWildcard() || oLast.ContainsWildcard())
                return m_oUpgradeObservers.CouldAnyRegistrationMatch(oInstance, oChange);
            return m_oUpgradeObservers.CouldAnyRegistrationMatchPath(
                oInstance, oChange, poFirst->GetValueForChecksum(), oLast.GetValueForChecksum());
        }
        // The holder is declared outside this block because poAsked points at the path it holds. A
        // holder local to the block would be gone before the elements are read below.
        poAsked = oopoFeaturePath.emplace(poCapability->GetFeatureIdWithContext()).Get();
    }
    const std::size_t uElements = poAsked->GetNumberOfElements();
    // The zero test has to come before the element reads: with no elements, uElements - 1 would
    // wrap round to the largest size_t.
    if (poAsked->GetSettingIdWithContextKind() != AttributeId::ATTRIBUTE_ID_FEATURE ||
        uElements == 0 || poAsked->GetElement(0).ContainsWildcard() ||
        poAsked->GetElement(uElements - 1).ContainsWildcard())
        return m_oUpgradeObservers.CouldAnyRegistrationMatch(oInstance, oChange);
    // With three elements, 0 and 2 are asked about and 1 is not looked at. With a single element,
    // both ends are element 0.
    return m_oUpgradeObservers.CouldAnyRegistrationMatchPath(
        oInstance, oChange, poAsked->GetElement(0).GetValueForChecksum(),
        poAsked->GetElement(uElements - 1).GetValueForChecksum());
}

bool TranslatorUpgradeServices::CouldImportedSettingBeHeard(
    const SettingsInstanceId& oInstance, const SettingIdWithContext& oSetting) const
{
    // Asks with the same change id as AddUpgradeNotification, so both reach the same answer while
    // the registrations stay the same.
    return CouldBeHeard(oInstance, FeatureChangeId(DataModelIds::FEAT_CHANGE_FEATURE_IMPORTED),
                        oSetting);
}

void TranslatorUpgradeServices::AddUpgradeNotification(const SettingsInstanceId& oInstance,
                                                       const SettingIdWithContext& oSetting)
{
    // An import reports every path it wrote; for a settings instance and kind
    // that no upgrade observer registered for, the notification would reach
    // nobody, and its copy of the path is not made.
    const FeatureChangeId oImported(DataModelIds::FEAT_CHANGE_FEATURE_IMPORTED);
    // Decided at the time of adding: an observer that registers later does not get a setting that
    // was dropped here.
    if (!CouldBeHeard(oInstance, oImported, oSetting))
        return;
    QD_OPEN_EXECUTION_CONTEXT(ECIE_IMPORTED_FEATURES_ELIGIBLE_FOR_UPGRADE);
    // The notification is delivered later, when the caller's oSetting may be gone, so it carries
    // its own clone of the path.
    const FeatureChangeNotification oNotification(
        oInstance, SharedSettingIdWithContextPtr(oSetting.Clone().release()), oImported);
    m_oUpgradeObservers.AddNotification(oNotification, oNotification.GetObserverSubject());
}

void TranslatorUpgradeServices::NotifyUpgradeObservers()
{
    QD_OPEN_EXECUTION_CONTEXT(ECIE_UPGRADE_OBSERVERS_NOTIFIED_ABOUT_IMPORTED_FEATURES);
    // Setting notifications are sent before the event, so the event marks the end of the round.
    m_oUpgradeObservers.NotifyObservers();
    EventObserverManager::SendEventNotification(
        *m_poEvents, EventNotification(EventId(
                         DataModelIds::EVENT_EXTERNAL_DATA_IMPORTED_AND_READY_FOR_UPGRADE)));
    // Gives up only this object's share: a caller that still holds the pointer keeps the
    // attributes alive. The next import then starts with none held, so
    // EnsureImportedDriverVersionAttributes makes new ones of the kind it is given.
    if (m_poImported.Get() != nullptr)
        m_poImported = SharedPtr<DriverVersionAttributes>();
}
