// MediaCoatingChangedSettingsHandler: keeps the four coating features of a
// media collection consistent.
#pragma once

#include "platform/exports.h"
#include "utilities/utilitiesdll/idatasource.h"
#include "utilities/utilitiesdll/iobserver.h"

#include <cstdint>

class ICapabilitiesIntegrator;

/// vdrv-media-sides-coated and vdrv-media-coating (what the user chooses)
/// and media-front-coating and media-back-coating (what the device takes):
/// a change of the sides or the coating sets the front and back; a change
/// of the front or back sets the sides and the coating. A product whose
/// media types have no glossy cardstock does not watch the front coating.
/// Nothing is done before the current settings were handed over. One
/// thread at a time; exceptions pass out.
class QDENGINE_API MediaCoatingChangedSettingsHandler final : public IObserver, public DataSource
{
public:
    MediaCoatingChangedSettingsHandler() = default;

    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override;
    void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& oInterfaces) override;
    void UpdateCurrentSettings(FeatureServices& oServices) override;
    void ProcessNotification(const INotification& oNotification, std::uint32_t uiPriority) override;

private:
    FeatureServices* m_poFeatureServices = nullptr;
    SourceDataIntegratorInterfaces* m_poSourceDataIntegratorInterfaces = nullptr;
    ICapabilitiesIntegrator* m_poCapabilitiesIntegrator = nullptr;
};
