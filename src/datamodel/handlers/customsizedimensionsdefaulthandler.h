// CustomSizeDimensionsDefaultHandler: renews the default custom size when
// the units of custom sizes change.
#pragma once

#include "platform/exports.h"
#include "utilities/utilitiesdll/idatasource.h"
#include "utilities/utilitiesdll/iobserver.h"

#include <cstdint>

class ApplicationFeatureServicesBase;
class ICapabilitiesIntegrator;
class ValueId;

/// When the job's media-col / vdrv-media-size-units is specified and
/// changes, the page-size dictionary's default custom size is made again
/// for those units (Letter for inches, A4 otherwise) and its width, length
/// and units become the default custom-size features, in the default
/// settings and, once known, in the current settings. Without application
/// services it does nothing. One thread at a time; exceptions pass out.
class QDENGINE_API CustomSizeDimensionsDefaultHandler final : public IObserver, public DataSource
{
public:
    /// `poApp` is kept, not owned.
    explicit CustomSizeDimensionsDefaultHandler(ApplicationFeatureServicesBase* poApp);

    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override;
    void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& oInterfaces) override;
    void UpdateCurrentSettings(FeatureServices& oServices) override;
    void ProcessNotification(const INotification& oNotification, std::uint32_t uiPriority) override;

private:
    ValueId GetMediaSizeUnits();
    void UpdateCustomSizeDefaults(const ValueId& oUnits);

    FeatureServices* m_poFeatureServices = nullptr;
    SourceDataIntegratorInterfaces* m_poSourceDataIntegratorInterfaces = nullptr;
    ICapabilitiesIntegrator* m_poCapabilitiesIntegrator = nullptr;
    ApplicationFeatureServicesBase* m_poApplicationFeatureServices;
};
