// PerfectBindingHandler: the user-interface trim size of a perfect binder and
// the printer's finished-size lengths, kept in step.
#pragma once

#include "platform/exports.h"
#include "utilities/utilitiesdll/idatasource.h"
#include "utilities/utilitiesdll/iobserver.h"

#include <cstdint>

class ApplicationFeatureServicesBase;
class ICapabilitiesIntegrator;

/// When the printer supports the finished size, the user-interface trim
/// features are made supported (sizes, custom lengths, their units); a
/// change of the trim size or the trim control is written into the finished
/// size's lengths, and a change of those lengths is reflected in the trim
/// size while no trim control is set. One thread at a time.
class QDENGINE_API PerfectBindingHandler final : public DataSource, public IObserver
{
public:
    /// `poApp` may be null: named trim sizes then leave the lengths alone.
    explicit PerfectBindingHandler(ApplicationFeatureServicesBase* poApp);

    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& oInterfaces) override;
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override;
    void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& oInterfaces) override;
    void UpdateCurrentSettings(FeatureServices& oServices) override;
    void ProcessNotification(const INotification& oNotification, std::uint32_t uiPriority) override;

    void AddPerfectTrimSizeUIFeatureSupport();
    /// From the user-interface trim size to the finished-size lengths.
    void UpdateTrimSIzeCPSSFeatures();
    /// From the finished-size lengths to the user-interface trim size.
    void UpdateTrimSizeUIFeatures();

private:
    SourceDataIntegratorInterfaces* m_poSourceDataIntegratorInterfaces = nullptr;
    DataModelObserverInterfaces* m_poDataModelObserverInterfaces = nullptr;
    FeatureServices* m_poFeatureServices = nullptr;
    ICapabilitiesIntegrator* m_poCapabilitiesIntegrator = nullptr;
    ApplicationFeatureServicesBase* m_poApplicationFeatureServices;
};
