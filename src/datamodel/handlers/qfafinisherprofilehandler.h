// QFAFinisherProfileHandler: the finishing templates a finisher reports,
// offered as the user's finishing profiles.
#pragma once

#include "platform/exports.h"
#include "utilities/utilitiesdll/idatasource.h"
#include "utilities/utilitiesdll/iobserver.h"

#include <cstdint>

class ICapabilitiesIntegrator;

/// When `finishings-col` / `finishing-template` becomes supported, makes
/// `vdrv-installable-finishing-profiles` a supported, user-definable job
/// feature; when the supported templates change while the printer is
/// connected, rebuilds the profiles of the current settings from them, one
/// item per template in the printer's order. One thread at a time.
class QDENGINE_API QFAFinisherProfileHandler final : public DataSource, public IObserver
{
public:
    QFAFinisherProfileHandler() = default;

    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& oInterfaces) override;
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override;
    void UpdateCurrentSettings(FeatureServices& oServices) override;
    void ProcessNotification(const INotification& oNotification, std::uint32_t uiPriority) override;

private:
    void MakeProfilesSupported();
    void RebuildProfiles();

    SourceDataIntegratorInterfaces* m_poSourceDataIntegratorInterfaces = nullptr;
    DataModelObserverInterfaces* m_poDataModelObserverInterfaces = nullptr;
    FeatureServices* m_poFeatureServices = nullptr;
    ICapabilitiesIntegrator* m_poCapabilitiesIntegrator = nullptr;
};
