// VpifImportedMediaColHandler: while a Vpif job ticket is imported, a media
// name wins over a media collection of the same context.
#pragma once

#include "platform/exports.h"
#include "utilities/utilitiesdll/idatasource.h"
#include "utilities/utilitiesdll/iobserver.h"

#include <cstdint>

class ICapabilitiesIntegrator;

/// Between `EVENT_PRE_IMPORT_VPIF` and `EVENT_POST_IMPORT_VPIF` watches
/// `media` in every context; each `media` the import specifies switches its
/// context's `vdrv-use-media-by-name` on and leaves its `media-col`
/// unspecified. Outside an import it watches nothing but the two events.
/// One thread at a time.
class QDENGINE_API VpifImportedMediaColHandler final : public IObserver, public DataSource
{
public:
    VpifImportedMediaColHandler() = default;

    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& oInterfaces) override;
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override;
    void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& oInterfaces) override;
    void UpdateCurrentSettings(FeatureServices& oServices) override;
    void ProcessNotification(const INotification& oNotification, std::uint32_t uiPriority) override;

private:
    FeatureServices* m_poFeatureServices = nullptr;
    SourceDataIntegratorInterfaces* m_poSourceDataIntegratorInterfaces = nullptr;
    ICapabilitiesIntegrator* m_poCapabilitiesIntegrator = nullptr;
    DataModelObserverInterfaces* m_poDataModelObserverInterfaces = nullptr;
};
