// UpdateScaleValueHandler: keeps the automatic scale percentage in step with
// the application's page size and the effective output size.
#pragma once

#include "platform/exports.h"
#include "utilities/utilitiesdll/idatasource.h"
#include "utilities/utilitiesdll/iobserver.h"

#include <cstdint>

class ApplicationFeatureServicesBase;
class ICapabilitiesIntegrator;
class PageSizeDictionary;

/// Under `auto-scale`, a change of the scaling mode, the application size or
/// the effective size sets vdrv-scaling-fit-to to the smaller of the width
/// and length ratios (effective over application, in per cent, rounded),
/// unless either size is mixed or unspecified. Nothing is done before the
/// current settings were handed over, nor without application services. One
/// thread at a time; exceptions of the references and the services pass out.
class QDENGINE_API UpdateScaleValueHandler final : public IObserver, public DataSource
{
public:
    /// `poApp` is kept, not owned.
    explicit UpdateScaleValueHandler(ApplicationFeatureServicesBase* poApp);

    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override;
    void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& oInterfaces) override;
    void UpdateCurrentSettings(FeatureServices& oServices) override;
    void ProcessNotification(const INotification& oNotification, std::uint32_t uiPriority) override;

    /// The scale from the application size to the effective size: 100 when
    /// the effective size is mixed or unspecified or the application size is
    /// mixed.
    int CalculateAutoScale();

    // Shared with the media handler.
    /// The smaller of the width and length ratios of the job's effective size
    /// over its application size, in per cent, rounded; 100 when the
    /// effective size is mixed or unspecified, the application size mixed,
    /// or (with `fUnspecifiedApplicationUnscaled`) unspecified.
    static int CalculateAutoScale(FeatureServices& oServices, const PageSizeDictionary& oDictionary,
                                  bool fUnspecifiedApplicationUnscaled);

private:
    /// Under `auto-scale`, with neither size mixed nor unspecified, writes
    /// the scale into vdrv-scaling-fit-to unless it holds it already.
    static void UpdateScaleToValue(FeatureServices& oServices,
                                   const PageSizeDictionary& oDictionary);

    FeatureServices* m_poFeatureServices = nullptr;
    SourceDataIntegratorInterfaces* m_poSourceDataIntegratorInterfaces = nullptr;
    ICapabilitiesIntegrator* m_poCapabilitiesIntegrator = nullptr;
    ApplicationFeatureServicesBase* m_poApplicationFeatureServices;
};
