// EffectiveCapabilitiesHandler: gives the effective media collection of
// every context its capabilities.
#pragma once

#include "platform/exports.h"
#include "utilities/utilitiesdll/idatasource.h"
#include "utilities/utilitiesdll/iobserver.h"

#include <cstdint>

class FeatureIdWithContext;
class ICapabilitiesIntegrator;

/// Whenever the supported features of a context's media collection, size
/// option or media type change, the context gets vdrv-effective-col, which
/// gets media-col, which gets the size members (media-size,
/// vdrv-media-size-option, vdrv-media-size-units) and media-type that the
/// context's own media collection supports, and its media-size gets both
/// dimensions. Only adds; effective and application collections are left
/// alone, so the handler's own additions do not bring it back. One thread
/// at a time; exceptions of the capabilities pass out.
class QDENGINE_API EffectiveCapabilitiesHandler final : public IObserver, public DataSource
{
public:
    EffectiveCapabilitiesHandler() = default;

    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& oInterfaces) override;
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override;
    void UpdateCurrentSettings(FeatureServices& oServices) override;
    void ProcessNotification(const INotification& oNotification, std::uint32_t uiPriority) override;

private:
    void UpdateEffectiveCollection(const FeatureIdWithContext& oContext,
                                   const FeatureIdWithContext& oMediaCol);

    FeatureServices* m_poFeatureServices = nullptr;
    SourceDataIntegratorInterfaces* m_poSourceDataIntegratorInterfaces = nullptr;
    ICapabilitiesIntegrator* m_poCapabilitiesIntegrator = nullptr;
};
