// ImageOverlayHandler: the printer's image overlays chosen by name. The
// names of the default overlay database are offered; a chosen name fills the
// context's overlay collection and resets its tray and media type; a tray or
// media type chosen afterwards clears the overlay again.
#pragma once

#include "platform/exports.h"
#include "utilities/utilitiesdll/idatasource.h"
#include "utilities/utilitiesdll/iobserver.h"

#include <cstdint>

class FeatureIdWithContext;
class ValueId;

/// The context of a tray or media-type change is the collection that holds
/// the changed `media-col` (or `vdrv-effective-col`): its
/// `vdrv-ui-image-overlay-name` and `image-overlay` are the ones cleared. One
/// thread at a time.
class QDENGINE_API ImageOverlayHandler final : public DataSource, public IObserver
{
public:
    ImageOverlayHandler() = default;

    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& oInterfaces) override;
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override;
    void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& oInterfaces) override;
    void UpdateCurrentSettings(FeatureServices& oServices) override;
    void ProcessNotification(const INotification& oNotification, std::uint32_t uiPriority) override;

private:
    void FillOverlayNames();
    void ApplyOverlayName(const FeatureIdWithContext& oContext);
    void FillOverlayCollection(const FeatureIdWithContext& oContext, const ValueId& oName);
    void MirrorOverlayName(const FeatureIdWithContext& oOverlay);
    void ClearOverlayForMediaChoice(const FeatureIdWithContext& oContext);

    SourceDataIntegratorInterfaces* m_poSourceDataIntegratorInterfaces = nullptr;
    FeatureServices* m_poFeatureServices = nullptr;
    bool m_fOverlayNamesFilled = false;
};
