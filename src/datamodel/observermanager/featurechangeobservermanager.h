// FeatureChangeObserverManager: the bundling manager of settings changes,
// with registrations whose instance and kind wildcards are expanded into
// exact registrations.
#pragma once

#include "datamodel/attributes/settingidwithcontext.h"
#include "datamodel/attributes/settingsinstanceid.h"
#include "datamodel/notifications/featurechangeid.h"
#include "datamodel/observermanager/observermanagerwithnotificationbundling.h"

#include <cstddef>
#include <map>
#include <utility>
#include <vector>

class FeatureChangeObserverSubject;

/// The settings-change manager. A registration for a concrete path with the
/// instance 23001 or the kind 22001 or 22013 becomes one exact registration
/// per instance (23002 to 23008) and kind (22002 to 22014 without 22013 for
/// 22001; 22002 to 22012 for 22013), so that sends find them by checksum;
/// paths with wildcards stay wildcard registrations. Unregistering with the
/// same arguments removes the same set. Used by one thread.
class QDENGINE_API FeatureChangeObserverManager final
    : public ObserverManagerWithNotificationBundling
{
public:
    FeatureChangeObserverManager(const CVString& sName, bool fUseHashLookup);
    ~FeatureChangeObserverManager() override;

    /// The base's behaviour.
    void AddNotification(const Notification& oNotification,
                         const IObserverSubject& oSubject) override;

    /// Registers `oObserver` at `uiPriority` for the expansion of (instance,
    /// path, kind).
    void RegisterFeatureChangeObserver(IObserver& oObserver, const SettingsInstanceId& oInstance,
                                       const SharedSettingIdWithContextPtr& poSetting,
                                       const FeatureChangeId& oChange, std::uint32_t uiPriority);
    void UnregisterFeatureChangeObserver(IObserver& oObserver, const SettingsInstanceId& oInstance,
                                         const SharedSettingIdWithContextPtr& poSetting,
                                         const FeatureChangeId& oChange, std::uint32_t uiPriority);

    /// Whether a notification of `oChange` about a path of `oInstance`, sent
    /// now, could match any registration: false only when no filed subject
    /// has an instance and a kind that match them (wildcards of either
    /// included), whatever the path. A subject of another type counts as a
    /// match. The answer follows every registration and unregistration.
    bool CouldAnyRegistrationMatch(const SettingsInstanceId& oInstance,
                                   const FeatureChangeId& oChange) const;

    /// Sends one `FeatureChangeNotification` (instance, path, kind) under its
    /// own subject.
    static void SendFeatureChangeNotification(FeatureChangeObserverManager& oManager,
                                              const SettingsInstanceId& oInstance,
                                              const SharedSettingIdWithContextPtr& poSetting,
                                              const FeatureChangeId& oChange);
    /// The same for each path, in vector order.
    static void SendFeatureChangeNotifications(
        FeatureChangeObserverManager& oManager, const SettingsInstanceId& oInstance,
        const std::vector<SharedSettingIdWithContextPtr>& vpoSettings,
        const FeatureChangeId& oChange);

protected:
    void OnSubjectFiled(const IObserverSubject& oSubject) override;
    void OnSubjectErased(const IObserverSubject& oSubject) override;

private:
    /// The filed subjects counted by (instance, kind); a handful of pairs.
    std::map<std::pair<DataModelIds::SettingsEnum, DataModelIds::FeatureChangeEnum>, std::size_t>
        m_oFiledKinds;
    /// The filed subjects that are not settings-change subjects.
    std::size_t m_uOtherSubjects = 0;
};

/// Applies one registration operation of a held manager to a subject.
class QDENGINE_API BaseFeatureChangeRegistrationOperator
{
public:
    explicit BaseFeatureChangeRegistrationOperator(ObserverManager& oManager)
        : m_poManager(&oManager)
    {
    }
    virtual ~BaseFeatureChangeRegistrationOperator() = default;
    virtual void Apply(const SharedObserverRefPtr& poObserver,
                       const FeatureChangeObserverSubject& oSubject) const = 0;

protected:
    ObserverManager* m_poManager;
};

class QDENGINE_API FeatureChangeRegisterOperator final
    : public BaseFeatureChangeRegistrationOperator
{
public:
    using BaseFeatureChangeRegistrationOperator::BaseFeatureChangeRegistrationOperator;
    void Apply(const SharedObserverRefPtr& poObserver,
               const FeatureChangeObserverSubject& oSubject) const override;
};

class QDENGINE_API FeatureChangeUnregisterOperator final
    : public BaseFeatureChangeRegistrationOperator
{
public:
    using BaseFeatureChangeRegistrationOperator::BaseFeatureChangeRegistrationOperator;
    void Apply(const SharedObserverRefPtr& poObserver,
               const FeatureChangeObserverSubject& oSubject) const override;
};
