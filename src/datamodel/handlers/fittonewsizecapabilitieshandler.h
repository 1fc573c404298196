// FitToNewSizeCapabilitiesHandler: the job-level choice to print scaled on
// another page size, where the product supports page layout and booklets.
#pragma once

#include "platform/exports.h"
#include "utilities/utilitiesdll/idatasource.h"
#include "utilities/utilitiesdll/iobserver.h"
#include "utilities/utilitiesdll/sharedptr.h"

#include <cstdint>
#include <vector>

class ConstraintMkIIDefinition;
class ICapabilitiesIntegrator;

/// With vdrv-page-layout, vdrv-booklet and vdrv-page-layout-outlines all
/// supported, vdrv-fit-to-new-size becomes a supported job feature with the
/// default `unspecified`, offering the job's page sizes (its capabilities
/// linked to the job's size option), with eight constraints that tie it to
/// the job type, the anchor point, the scaling mode, the honouring of the
/// output size and the effective page size; a chosen fit size and the
/// effective page size then follow each other. Otherwise it does nothing.
/// One thread at a time; exceptions pass out.
class QDENGINE_API FitToNewSizeCapabilitiesHandler final : public IObserver, public DataSource
{
public:
    FitToNewSizeCapabilitiesHandler() = default;

    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& oInterfaces) override;
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override;
    void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& oInterfaces) override;
    void UpdateCurrentSettings(FeatureServices& oServices) override;
    void ProcessNotification(const INotification& oNotification, std::uint32_t uiPriority) override;

    bool IsFitToNewSizeSupported() const { return m_fFitToNewSizeSupported; }
    /// The eight constraint definitions, in the order they are added.
    static std::vector<SharedPtr<ConstraintMkIIDefinition>> MakeConstraintDefinitions();

private:
    FeatureServices* m_poFeatureServices = nullptr;
    SourceDataIntegratorInterfaces* m_poSourceDataIntegratorInterfaces = nullptr;
    ICapabilitiesIntegrator* m_poCapabilitiesIntegrator = nullptr;
    bool m_fFitToNewSizeSupported = false;
};
