// StatusFeatureManager: the capabilities manager's view of the status
// features that the printer reports, held by the data model.
#pragma once

#include "datamodel/attributes/listofvaluessettingsreference.h"
#include "datamodel/capabilities/istatusfeaturemanager.h"
#include "platform/exports.h"

class CapabilitiesManager;
class DefaultSettings;
class FeaturePolicies;
class Settings;

/// Disabled when built; population enables it and moves it from the
/// standard and overridden default sets to the current settings. It has
/// observed no status values yet, so its range and option queries answer
/// "none observed".
class QDENGINE_API StatusFeatureManager final : public IStatusFeatureManager
{
public:
    StatusFeatureManager(const FeaturePolicies& oPolicies, CapabilitiesManager& oCapabilities,
                         DefaultSettings& oDefaults, Settings& oCurrent);

    bool IsEnabled() const { return m_fEnabled; }
    void Enable() { m_fEnabled = true; }

    const Settings& GetStatusSettings() const override { return *m_poCurrent; }
    bool GetObservedRange(const SettingIdWithContext& oPath, int& iMin, int& iMax) const override;
    ListOfValuesSettingsReference GetObservedOptions(const SettingIdWithContext& oPath,
                                                     bool* pfFound) const override;

    const FeaturePolicies& GetFeaturePolicies() const { return *m_poPolicies; }
    CapabilitiesManager& GetCapabilitiesManager() const { return *m_poCapabilities; }
    DefaultSettings& GetDefaultSettings() const { return *m_poDefaults; }

private:
    bool m_fEnabled = false;
    const FeaturePolicies* m_poPolicies;
    CapabilitiesManager* m_poCapabilities;
    DefaultSettings* m_poDefaults;
    Settings* m_poCurrent;
};
