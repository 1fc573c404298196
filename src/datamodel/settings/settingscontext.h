// SettingsContext: what a settings store knows about itself (its instance,
// the collaborators that make values and filters) and its notification
// state; and the two scope objects that hold a store's notifications back.
#pragma once

#include "datamodel/attributes/settingsinstanceid.h"
#include "datamodel/notifications/istatusfeaturehook.h"
#include "datamodel/notifications/settingsnotificationmanager.h"
#include "datamodel/settings/featureservicesenums.h"
#include "datamodel/settings/idefaultsettings.h"
#include "platform/exports.h"

#include <cstdint>
#include <memory>

class AttributeValue;
class EventObserverManager;
class FeatureChangeObserverManager;
class FeaturePolicies;
class IAttributeFilterCreator;
class IDefaultValuesProvider;
class IListOfFeaturesNotifier;
class ListOfValuesItemId;
class SettingId;
class SettingIdWithContext;
class SupportedFeatureNotificationManager;
class UpgradeServices;

/// The context every `Settings` store carries by value. Built by the owner of
/// a store and copied into it; the copy starts with no open deferral or
/// disabling. None of the collaborators is owned; each may be null where the
/// table of stores says so. Belongs to the thread of its store.
class QDENGINE_API SettingsContext : public SettingsNotificationManager, public IStatusFeatureHook
{
public:
    /// `poFeatureChanges` may be null: the store then reports nothing and a
    /// deferral registers nothing.
    SettingsContext(DataModelIds::SettingsEnum eInstance,
                    FeatureChangeObserverManager* poFeatureChanges, EventObserverManager* poEvents,
                    IAttributeFilterCreator* poFilterCreator,
                    IListOfFeaturesNotifier* poListOfFeaturesNotifier,
                    IDefaultValuesProvider* poDefaultValuesProvider,
                    const FeaturePolicies* poFeaturePolicies, UpgradeServices* poUpgradeServices,
                    bool fStoreFlag, IncludeOrExcludeContextsEnum eContextFilter,
                    DefaultSettingsEnum eDefaultSet);
    /// Copies everything but the open scopes and the deferred changes; a
    /// context that was its own status-feature hook makes the copy its own.
    SettingsContext(const SettingsContext& oOther);
    SettingsContext& operator=(const SettingsContext&) = delete;
    ~SettingsContext() override;

    /// An owned initial value for `oSetting` at `oPath`, which is being
    /// created: the defaults provider's value for a feature path when there
    /// is one (an unspecified list is refused when `fOnlyIfUsable`), else a
    /// new value of the setting's kind (a list when the setting is a list
    /// named without `poItem`), made unspecified unless it is a list.
    std::unique_ptr<AttributeValue> CreateInitialAttributeValue(const SettingIdWithContext& oPath,
                                                                const SettingId& oSetting,
                                                                const ListOfValuesItemId* poItem,
                                                                bool fOnlyIfUsable) const;

    /// The status-feature hook (installed with `SetStatusFeatureHook(this)`
    /// on the store that holds the status features): the status features
    /// among `oChanged` are grouped by their parent collection
    /// (`NotifySupportedFeaturesByParentList`) and each one is reported to
    /// the list-of-features notifier as added to its parent's supported
    /// features, so that the capabilities report the parent's supported
    /// features changed. The notifier is told that no supported-feature
    /// notification follows: the changes themselves are being sent.
    void NotifySupportedFeaturesByParentList(const SettingsInstanceId& oInstance,
                                             const SetOfSettingIds& oChanged) override;

    // The gate of the store's reports.
    /// At least one observer is registered with the feature-change manager.
    bool HasFeatureChangeObservers() const;
    /// A `DisableSettingsNotifications` scope is open.
    bool IsNotificationDisabled() const;
    /// Lists of collections are reported while disabled.
    bool ReportsCollectionItemsWhileDisabled() const;
    /// A `DeferSettingsNotifications` scope is open.
    bool IsDeferring() const;

    // Accessors.
    DataModelIds::SettingsEnum GetSettingsInstance() const { return m_eInstance; }
    bool GetCreationSwitch() const { return m_fCreationSwitch; }
    UpgradeServices* GetUpgradeServices() const { return m_poUpgradeServices; }
    IAttributeFilterCreator* GetAttributeFilterCreator() const { return m_poFilterCreator; }
    IListOfFeaturesNotifier* GetListOfFeaturesNotifier() const
    {
        return m_poListOfFeaturesNotifier;
    }
    const FeaturePolicies* GetFeaturePolicies() const { return m_poFeaturePolicies; }
    EventObserverManager* GetEventObserverManagerPtr() const { return m_poEvents; }
    DefaultSettingsEnum GetDefaultSet() const { return m_eDefaultSet; }
    bool IsInactive() const { return m_fInactive; }
    void SetInactive(bool f) { m_fInactive = f; }
    bool IsNeverActivated() const { return m_fNeverActivated; }
    void SetNeverActivated(bool f) { m_fNeverActivated = f; }
    bool GetStoreFlag() const { return m_fStoreFlag; }
    IncludeOrExcludeContextsEnum GetContextFilter() const { return m_eContextFilter; }
    SupportedFeatureNotificationManager* GetSupportedFeatureNotificationManager() const
    {
        return m_poSupportedFeatures;
    }
    void SetSupportedFeatureNotificationManager(SupportedFeatureNotificationManager* po)
    {
        m_poSupportedFeatures = po;
    }

private:
    DataModelIds::SettingsEnum m_eInstance;
    bool m_fCreationSwitch = true;  ///< writes may add attributes and list items
    UpgradeServices* m_poUpgradeServices;
    IAttributeFilterCreator* m_poFilterCreator;
    IListOfFeaturesNotifier* m_poListOfFeaturesNotifier;
    IDefaultValuesProvider* m_poDefaultValuesProvider;
    const FeaturePolicies* m_poFeaturePolicies;
    FeatureChangeObserverManager* m_poFeatureChanges;
    EventObserverManager* m_poEvents;
    bool m_fInactive = false;
    bool m_fNeverActivated = false;
    bool m_fStoreFlag;
    IncludeOrExcludeContextsEnum m_eContextFilter;
    DefaultSettingsEnum m_eDefaultSet;
    SupportedFeatureNotificationManager* m_poSupportedFeatures = nullptr;
};

/// Holds back the value changes of a store while it lives; when the
/// outermost deferral of the manager ends and something was deferred, one
/// FEAT_CHANGE_VALUE_CHANGED on "vdrv-settings-send-deferred-notifications"
/// (764) makes the manager deliver what it held. Not copied.
class QDENGINE_API DeferSettingsNotifications
{
public:
    explicit DeferSettingsNotifications(SettingsNotificationManager& oManager);
    DeferSettingsNotifications(const DeferSettingsNotifications&) = delete;
    DeferSettingsNotifications& operator=(const DeferSettingsNotifications&) = delete;
    ~DeferSettingsNotifications();

private:
    SettingsNotificationManager* m_poManager;
    std::int32_t m_iLevels = 1;  ///< levels still to release
};

/// Suppresses the reports of a store while it lives (lists of collections
/// excepted while the manager's flag says so). Not copied.
class QDENGINE_API DisableSettingsNotifications
{
public:
    explicit DisableSettingsNotifications(SettingsNotificationManager& oManager);
    DisableSettingsNotifications(const DisableSettingsNotifications&) = delete;
    DisableSettingsNotifications& operator=(const DisableSettingsNotifications&) = delete;
    ~DisableSettingsNotifications();

private:
    SettingsNotificationManager* m_poManager;
    std::int32_t m_iLevels = 1;  ///< levels still to release
};
