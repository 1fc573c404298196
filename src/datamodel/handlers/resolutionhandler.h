// ResolutionHandler: keeps printer-resolution and its option feature
// vdrv-printer-resolution-option in step, in the capabilities and in the
// default and current settings.
#pragma once

#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/resolution.h"
#include "datamodel/attributes/settingsinstanceid.h"
#include "datamodel/attributes/valueid.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/idatasource.h"
#include "utilities/utilitiesdll/iobserver.h"

#include <cstdint>
#include <map>
#include <vector>

class ICapabilitiesIntegrator;
class ListOfFeaturesRef;
class SettingsInstanceId;

/// Each resolution that the capabilities or the settings name gets one
/// option value ("C x F x U", shown as "C x F"), made once and kept for the
/// handler's life. The option feature is supported when the resolution
/// feature is, required when it is, and allows the values of the supported
/// resolutions; a change of either feature in the default or current
/// settings sets the other. One thread at a time.
class QDENGINE_API ResolutionHandler final : public DataSource, public IObserver
{
public:
    ResolutionHandler();

    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& oInterfaces) override;
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override;
    void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& oInterfaces) override;
    void UpdateCurrentSettings(FeatureServices& oServices) override;
    void UnregisterForCurrentSettingsChanges(DataModelObserverInterfaces& oInterfaces) override;
    void ProcessNotification(const INotification& oNotification, std::uint32_t uiPriority) override;

private:
    struct ResolutionLess
    {
        bool operator()(const Resolution& a, const Resolution& b) const;
    };

    void SyncSupportedOptionFeature();
    void SyncRequiredOptionFeature();
    void SyncOptionCapabilityFromResolutions();
    void SyncResolutionCapabilityFromOptions();
    void SyncChangedSettings();
    void SyncResolutionAndOption(DataModelIds::SettingsEnum eSettings, ListOfFeaturesRef& oFeatures,
                                 std::vector<FeatureIdWithContext>& voChanged, bool fRegistered);
    ValueId GetOptionValueForResolution(const Resolution& oResolution);
    ValueId CreateOptionValueForResolution(const Resolution& oResolution);
    void Register(std::size_t uRow, bool fRegister);
    ICapabilitiesIntegrator& Capabilities();

    FeatureIdWithContext m_oResolutionPath;
    FeatureIdWithContext m_oOptionPath;
    FeatureIdWithContext m_oJobPath;
    SourceDataIntegratorInterfaces* m_poSourceDataIntegratorInterfaces = nullptr;
    DataModelObserverInterfaces* m_poDataModelObserverInterfaces = nullptr;
    FeatureServices* m_poFeatureServices = nullptr;
    bool m_fSupportedFeaturesChanged = false;
    bool m_fRequiredFeaturesChanged = false;
    bool m_fResolutionCapabilityChanged = false;
    bool m_fOptionCapabilityChanged = false;
    std::map<Resolution, ValueId, ResolutionLess> m_mapResolutionToOption;
    std::map<std::int32_t, Resolution> m_mapOptionToResolution;
    std::vector<FeatureIdWithContext> m_voChangedDefaults;
    std::vector<FeatureIdWithContext> m_voChangedCurrent;
    bool m_fRegisteredForIntegration = false;
    bool m_fRegisteredForCurrentSettings = false;
};
