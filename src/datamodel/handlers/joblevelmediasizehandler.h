// JobLevelMediaSizeHandler: keeps the job's three page sizes (the
// application's, the job's and the effective output size) consistent.
#pragma once

#include "platform/exports.h"
#include "utilities/utilitiesdll/idatasource.h"
#include "utilities/utilitiesdll/iobserver.h"

#include <cstdint>

class FeatureIdWithContext;
class ICapabilitiesIntegrator;

/// A new application size becomes the effective size unless the last output
/// size is honoured (and is remembered as the last application size); a
/// changed job or effective size is carried to the others, with the
/// honouring switch and the scaling mode deciding; after saved settings
/// were imported, the effective size is restored from the application size
/// when the output size is not honoured. Nothing is done before the current
/// settings were handed over. One thread at a time; exceptions of the
/// references pass out.
class QDENGINE_API JobLevelMediaSizeHandler final : public IObserver, public DataSource
{
public:
    JobLevelMediaSizeHandler() = default;

    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& oInterfaces) override;
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override;
    void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& oInterfaces) override;
    void UpdateCurrentSettings(FeatureServices& oServices) override;
    void ProcessNotification(const INotification& oNotification, std::uint32_t uiPriority) override;

private:
    void ProcessApplicationSizeChange(const FeatureIdWithContext& oChanged);
    void RestoreOutputSizeAfterImport();

    FeatureServices* m_poFeatureServices = nullptr;
    SourceDataIntegratorInterfaces* m_poSourceDataIntegratorInterfaces = nullptr;
    ICapabilitiesIntegrator* m_poCapabilitiesIntegrator = nullptr;
};
