// AppMediaTypeHandler: who set the job's effective media type last, the
// previous media type, and the guard that keeps an envelope job on
// envelopes when the driver changes the media type of a non-envelope size.
#pragma once

#include "platform/exports.h"
#include "utilities/utilitiesdll/idatasource.h"
#include "utilities/utilitiesdll/iobserver.h"

#include <cstdint>

class ApplicationFeatureServicesBase;
class ICapabilitiesIntegrator;

/// Introduces `vdrv-media-type-state` (required; default `set-by-driver`)
/// and `vdrv-prev_media-type` (default the default effective media type,
/// offering the effective media types). When the driver changed the
/// effective media type away from a previous `envelope` while the page size
/// is not an envelope size, `envelope` is put back and marked as set by the
/// user. Changes before the model handed over its feature services, and
/// every change without application services, are left alone. One thread at
/// a time.
class QDENGINE_API AppMediaTypeHandler final : public IObserver, public DataSource
{
public:
    /// `poApp` may be null.
    explicit AppMediaTypeHandler(ApplicationFeatureServicesBase* poApp)
        : m_poApplicationFeatureServices(poApp)
    {
    }

    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& oInterfaces) override;
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override;
    void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& oInterfaces) override;
    void UpdateCurrentSettings(FeatureServices& oServices) override;
    void ProcessNotification(const INotification& oNotification, std::uint32_t uiPriority) override;

private:
    FeatureServices* m_poFeatureServices = nullptr;
    SourceDataIntegratorInterfaces* m_poSourceDataIntegratorInterfaces = nullptr;
    ICapabilitiesIntegrator* m_poCapabilitiesIntegrator = nullptr;
    ApplicationFeatureServicesBase* m_poApplicationFeatureServices;
};
