// EffectiveColRequiredFeatureCapabilitiesHandler: a size option or media type required in a
// context's media collection is required in its effective collection too.
#pragma once

#include "platform/exports.h"
#include "utilities/utilitiesdll/idatasource.h"
#include "utilities/utilitiesdll/iobserver.h"

#include <cstdint>

class ApplicationFeatureServicesBase;
class FeatureIdWithContext;
class ICapabilitiesIntegrator;

/// The effective media collection of the context gets media-type, or the
/// size option and media-size, in its required features; a required size
/// also gives the supplemental defaults of the collection and of its
/// effective collection a paper size: Letter (Ledger for a wrap cover), or
/// A4 (A3) where the user's country does not use the English sizes. Without
/// application services the sizes are left out. Never removes. One thread
/// at a time; exceptions pass out.
class QDENGINE_API EffectiveColRequiredFeatureCapabilitiesHandler final : public IObserver,
                                                                          public DataSource
{
public:
    /// `poApp` is kept, not owned; may be null.
    explicit EffectiveColRequiredFeatureCapabilitiesHandler(ApplicationFeatureServicesBase* poApp);

    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& oInterfaces) override;
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override;
    void UpdateCurrentSettings(FeatureServices& oServices) override;
    void ProcessNotification(const INotification& oNotification, std::uint32_t uiPriority) override;

private:
    void SetDefaultSize(const FeatureIdWithContext& oRequired,
                        const FeatureIdWithContext& oContext);

    FeatureServices* m_poFeatureServices = nullptr;
    SourceDataIntegratorInterfaces* m_poSourceDataIntegratorInterfaces = nullptr;
    ICapabilitiesIntegrator* m_poCapabilitiesIntegrator = nullptr;
    ApplicationFeatureServicesBase* m_poApplicationFeatureServices;
};
