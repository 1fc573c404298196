// CoatingCapabilitiesHandler: offers which sides are coated and the
// coating wherever a media collection supports a coating.
#pragma once

#include "platform/exports.h"
#include "utilities/utilitiesdll/idatasource.h"
#include "utilities/utilitiesdll/iobserver.h"

#include <cstdint>

class FeatureIdWithContext;
class ICapabilitiesIntegrator;

/// A media collection that supports media-front-coating gets
/// vdrv-media-sides-coated (uncoated, one-sided; two-sided as well with
/// media-back-coating) and vdrv-media-coating with the values of the front
/// coating, both beside the coatings in the media collection. Only adds; effective and
/// application collections are left alone. One thread at a time;
/// exceptions of the capabilities pass out.
class QDENGINE_API CoatingCapabilitiesHandler final : public IObserver, public DataSource
{
public:
    CoatingCapabilitiesHandler() = default;

    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& oInterfaces) override;
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override;
    void UpdateCurrentSettings(FeatureServices& oServices) override;
    void ProcessNotification(const INotification& oNotification, std::uint32_t uiPriority) override;

private:
    void AddCoatingSupport(const FeatureIdWithContext& oContext);

    FeatureServices* m_poFeatureServices = nullptr;
    SourceDataIntegratorInterfaces* m_poSourceDataIntegratorInterfaces = nullptr;
    ICapabilitiesIntegrator* m_poCapabilitiesIntegrator = nullptr;
};
