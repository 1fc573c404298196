// ProcessPageSizeChangeHandler: keeps the two names of a media collection's
// page size, its media-size collection and its page-size option, in step.
#pragma once

#include "platform/exports.h"
#include "utilities/utilitiesdll/idatasource.h"
#include "utilities/utilitiesdll/iobserver.h"

#include <cstdint>
#include <set>

class ApplicationFeatureServicesBase;
class FeatureIdWithContext;
class ICapabilitiesIntegrator;

/// In every media collection of the current settings: a changed option gives
/// `media-size` the option's width and length; changed dimensions choose the
/// page size that fits them (the present option first, then exact
/// dimensions, then the best match for the collection's media type). A
/// standard size that the job's option does not offer becomes a transient
/// size with a generated form number and joins the offered values. Nothing
/// is done before the current settings were handed over. One thread at a
/// time; exceptions of the references and of the services pass out.
class QDENGINE_API ProcessPageSizeChangeHandler final : public IObserver, public DataSource
{
public:
    /// `poApp` is kept, not owned; the handler needs it to serve a change.
    explicit ProcessPageSizeChangeHandler(ApplicationFeatureServicesBase* poApp);

    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override;
    void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& oInterfaces) override;
    void UpdateCurrentSettings(FeatureServices& oServices) override;
    void ProcessNotification(const INotification& oNotification, std::uint32_t uiPriority) override;

private:
    void ProcessPageSizeChange(const FeatureIdWithContext& oChanged,
                               const FeatureIdWithContext& oSizePath,
                               const FeatureIdWithContext& oOptionPath);

    FeatureServices* m_poFeatureServices = nullptr;
    SourceDataIntegratorInterfaces* m_poSourceDataIntegratorInterfaces = nullptr;
    ICapabilitiesIntegrator* m_poCapabilitiesIntegrator = nullptr;
    ApplicationFeatureServicesBase* m_poApplicationFeatureServices;
};
