// MediaNameChangedSettingsHandler: keeps the ways of choosing a paper (by
// name or by its media collection) consistent.
#pragma once

#include "platform/exports.h"
#include "utilities/utilitiesdll/idatasource.h"
#include "utilities/utilitiesdll/iobserver.h"

#include <cstdint>

class ICapabilitiesIntegrator;

/// In each collection whose vdrv-use-media-by-name is supported and
/// specified: choosing `media` switches to choosing by name (the user's and
/// the effective media collections not specified); changing the media
/// collection switches back; the media name follows the media or the media
/// key, and a changed name is copied to the one in use. Where choosing by
/// name is not supported, the key and the name follow each other. Nothing
/// is done before the current settings were handed over. One thread at a
/// time; exceptions pass out.
class QDENGINE_API MediaNameChangedSettingsHandler final : public IObserver, public DataSource
{
public:
    MediaNameChangedSettingsHandler() = default;

    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& oInterfaces) override;
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override;
    void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& oInterfaces) override;
    void UpdateCurrentSettings(FeatureServices& oServices) override;
    void ProcessNotification(const INotification& oNotification, std::uint32_t uiPriority) override;

private:
    FeatureServices* m_poFeatureServices = nullptr;
    SourceDataIntegratorInterfaces* m_poSourceDataIntegratorInterfaces = nullptr;
    ICapabilitiesIntegrator* m_poCapabilitiesIntegrator = nullptr;
    bool m_fMediaSupported = false;
};
