// RequiredFeatureHandler: keeps the required members of every collection of
// the current settings specified.
#pragma once

#include "platform/exports.h"
#include "utilities/utilitiesdll/iobserver.h"

#include <cstdint>

class CapabilitiesManager;
class DataModelObserverInterfaces;
class ListOfAttributes;
class SettingIdWithContext;
class Settings;

/// Once enforcing, whenever a collection of the current settings is created
/// or becomes specified, marks every member that the capabilities require
/// specified, down through required member collections. Not a data source.
/// One thread at a time.
class QDENGINE_API RequiredFeatureHandler final : public IObserver
{
public:
    RequiredFeatureHandler(DataModelObserverInterfaces& oObservers,
                           CapabilitiesManager& oCapabilities, Settings& oCurrentSettings);

    /// Registers for the creation of every setting of the current settings;
    /// called once, during population.
    void StartEnforcingRequiredFeatures();
    bool IsEnforcingRequiredFeatures() const { return m_fEnforcingRequiredFeatures; }

    void ProcessNotification(const INotification& oNotification, std::uint32_t uiPriority) override;

    /// Marks the required members of the collection at `oSettingsPath`
    /// specified (when `fEnforce`), taking the required features from the
    /// capabilities of `oCapabilitiesPath`. A member that `poImported` holds
    /// specified is left to the import, unless it is a plain list imported
    /// empty. Without `fEnforce` nothing changes.
    static void RequiredFeaturesSettingsValidation(Settings& oSettings,
                                                   CapabilitiesManager& oCapabilities,
                                                   const SettingIdWithContext& oSettingsPath,
                                                   const SettingIdWithContext& oCapabilitiesPath,
                                                   bool fEnforce,
                                                   const ListOfAttributes* poImported);

private:
    DataModelObserverInterfaces* m_poDataModelObserverInterfaces;
    CapabilitiesManager* m_poCapabilitiesManager;
    Settings* m_poCurrentSettings;
    bool m_fEnforcingRequiredFeatures = false;
};
