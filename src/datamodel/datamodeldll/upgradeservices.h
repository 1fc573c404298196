// UpgradeServices and TranslatorUpgradeServices: how importing translators
// mark the settings that came from older data, and how the handlers that
// upgrade old values learn of them once an import is complete.
#pragma once

#include "datamodel/attributes/settingsinstanceid.h"
#include "datamodel/observermanager/featurechangeobservermanager.h"
#include "datamodel/settings/driverversionattributes.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/sharedptr.h"

#include <cstdint>

class EventObserverManager;
class IObserver;
class SettingIdWithContext;

/// The upgrade services as the feature services and the handlers see them.
class QDENGINE_API UpgradeServices
{
public:
    UpgradeServices(const UpgradeServices&) = delete;
    UpgradeServices& operator=(const UpgradeServices&) = delete;
    virtual ~UpgradeServices() = default;

    /// Whether any handler waits for imported settings.
    virtual bool HasUpgradeObservers() const = 0;
    /// The model's own driver-version attributes.
    virtual DriverVersionAttributes& GetDriverVersionAttributes() = 0;
    virtual const DriverVersionAttributes& GetDriverVersionAttributes() const = 0;
    /// The attributes of the data being imported; empty while no import is pending.
    virtual SharedPtr<DriverVersionAttributes> GetImportedDriverVersionAttributes() = 0;
    virtual SharedPtr<DriverVersionAttributes> GetImportedDriverVersionAttributes() const = 0;
    /// Only the current, default and context-based-restrictions stores take
    /// upgrade observers; any other instance is passed over.
    virtual void RegisterUpgradeObserver(IObserver& oObserver, const SettingsInstanceId& oInstance,
                                         const SettingIdWithContext& oSetting,
                                         std::uint32_t uPriority) = 0;
    virtual void UnregisterUpgradeObserver(IObserver& oObserver,
                                           const SettingsInstanceId& oInstance,
                                           const SettingIdWithContext& oSetting,
                                           std::uint32_t uPriority) = 0;
    /// For event 21022, raised when an import is ready for upgrade.
    virtual void RegisterForUpgradeEvent(IObserver& oObserver, std::uint32_t uPriority) = 0;
    virtual void UnregisterForUpgradeEvent(IObserver& oObserver, std::uint32_t uPriority) = 0;
    /// Does nothing.
    virtual void Reserved() {}

protected:
    UpgradeServices() = default;
};

/// The data model's upgrade services. Feature-imported notifications (22006)
/// are staged by `AddUpgradeNotification` and delivered, followed by event
/// 21022, by `NotifyUpgradeObservers`, which then drops the imported
/// attributes. Lives as long as its data model; used on its thread.
class QDENGINE_API TranslatorUpgradeServices final : public UpgradeServices
{
public:
    explicit TranslatorUpgradeServices(EventObserverManager& oEvents);
    ~TranslatorUpgradeServices() override;

    bool HasUpgradeObservers() const override;
    DriverVersionAttributes& GetDriverVersionAttributes() override { return m_oAttributes; }
    const DriverVersionAttributes& GetDriverVersionAttributes() const override
    {
        return m_oAttributes;
    }
    SharedPtr<DriverVersionAttributes> GetImportedDriverVersionAttributes() override
    {
        return m_poImported;
    }
    SharedPtr<DriverVersionAttributes> GetImportedDriverVersionAttributes() const override
    {
        return m_poImported;
    }
    void RegisterUpgradeObserver(IObserver& oObserver, const SettingsInstanceId& oInstance,
                                 const SettingIdWithContext& oSetting,
                                 std::uint32_t uPriority) override;
    void UnregisterUpgradeObserver(IObserver& oObserver, const SettingsInstanceId& oInstance,
                                   const SettingIdWithContext& oSetting,
                                   std::uint32_t uPriority) override;
    void RegisterForUpgradeEvent(IObserver& oObserver, std::uint32_t uPriority) override;
    void UnregisterForUpgradeEvent(IObserver& oObserver, std::uint32_t uPriority) override;

    /// The imported attributes, made of `eKind` when none are held.
    DriverVersionAttributes& EnsureImportedDriverVersionAttributes(KindOfDriverDataEnum eKind);
    /// Stores a copy, or assigns to the held attributes (same object).
    void SetImportedDriverVersionAttributes(const DriverVersionAttributes& oAttributes);
    /// Whether a feature-imported notification of `oSetting` in `oInstance`
    /// could reach an upgrade observer registered now (false: it would reach
    /// none, and `AddUpgradeNotification` would stage nothing for it).
    bool CouldImportedSettingBeHeard(const SettingsInstanceId& oInstance,
                                     const SettingIdWithContext& oSetting) const;
    /// Stages a feature-imported notification of `oSetting` in `oInstance`.
    void AddUpgradeNotification(const SettingsInstanceId& oInstance,
                                const SettingIdWithContext& oSetting);
    /// Delivers what is staged, raises event 21022 and drops the imported attributes.
    void NotifyUpgradeObservers();

private:
    static bool TakesUpgradeObservers(const SettingsInstanceId& oInstance);
    /// Whether a notification of `oChange` about `oSetting` in `oInstance`
    /// could reach a registered upgrade observer (false: it would reach none).
    bool CouldBeHeard(const SettingsInstanceId& oInstance, const FeatureChangeId& oChange,
                      const SettingIdWithContext& oSetting) const;

    EventObserverManager* m_poEvents;
    DriverVersionAttributes m_oAttributes;
    SharedPtr<DriverVersionAttributes> m_poImported;
    FeatureChangeObserverManager m_oUpgradeObservers;
};
