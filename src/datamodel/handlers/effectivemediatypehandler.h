// EffectiveMediaTypeHandler: keeps the media type of each effective
// media collection in step with the context's own, and derives extra
// media types from the other members of a media collection.
#pragma once

#include "platform/exports.h"
#include "utilities/utilitiesdll/idatasource.h"
#include "utilities/utilitiesdll/iobserver.h"

#include <cstdint>

class FeatureIdWithContext;
class ICapabilitiesIntegrator;

/// The supported values and the default of a media collection's media-type
/// are copied to its effective twin (which never offers stationery2); a
/// media collection that offers media-order-count (with a user-definable
/// media type), media-pre-printed or media-recycled offers the ordered
/// stock, pre-printed, letterhead or recycled types. One thread at a time;
/// exceptions of the capabilities and the defaults pass out.
class QDENGINE_API EffectiveMediaTypeHandler final : public IObserver, public DataSource
{
public:
    EffectiveMediaTypeHandler() = default;

    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& oInterfaces) override;
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override;
    void UpdateCurrentSettings(FeatureServices& oServices) override;
    void ProcessNotification(const INotification& oNotification, std::uint32_t uiPriority) override;

private:
    FeatureServices* m_poFeatureServices = nullptr;
    SourceDataIntegratorInterfaces* m_poSourceDataIntegratorInterfaces = nullptr;
    ICapabilitiesIntegrator* m_poCapabilitiesIntegrator = nullptr;
};
