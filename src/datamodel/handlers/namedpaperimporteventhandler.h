// NamedPaperImportEventHandler: after named papers are imported into the
// printer's or the user's paper database, each paper gets the driver's own
// derived features: its effective page size and media type, its weight
// option and its coating summaries.
#pragma once

#include "platform/exports.h"
#include "utilities/utilitiesdll/idatasource.h"
#include "utilities/utilitiesdll/iobserver.h"

#include <cstdint>

class ApplicationFeatureServicesBase;
class FeatureIdWithContext;
class ICapabilitiesIntegrator;

/// Serves `EVENT_PRINTER_PAPER_IMPORT` (the job-level `media-col-database`)
/// and `EVENT_USER_PAPER_IMPORT` (`vdrv-user-paper-col` / `media-col-database`)
/// at `OBSERVER_PRIORITY_EVENT_DEFAULT`. A `media-recycled` of `none` becomes
/// `unspecified`. Events before the model handed over its feature services
/// are ignored; without application services no paper gets a page size.
/// One thread at a time.
class QDENGINE_API NamedPaperImportEventHandler final : public IObserver, public DataSource
{
public:
    explicit NamedPaperImportEventHandler(ApplicationFeatureServicesBase* poApp);

    void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& oInterfaces) override;
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override;
    void UpdateCurrentSettings(FeatureServices& oServices) override;
    void ProcessNotification(const INotification& oNotification, std::uint32_t uiPriority) override;

    /// How a paper's effective media type is derived.
    enum class MediaTypeRule
    {
        /// Pre-printed, then recycled paper name the type; else the paper's
        /// own type. A `media-recycled` of `none` becomes `unspecified`.
        PaperKindFirst,
        /// The paper's own type when it has one; else pre-printed, then
        /// recycled paper; else `unspecified`.
        OwnTypeFirst,
    };
    /// Fills every paper of the database (a list of `media-col` entries) with
    /// its effective page size (the best match of its size and type, without
    /// application services or a width `unspecified`), effective media type,
    /// weight option (a value made at run time from the weight) and coating
    /// summaries, in index order.
    static void FillDerivedFeatures(FeatureServices& oServices, ICapabilitiesIntegrator& oCaps,
                                    ApplicationFeatureServicesBase* poApp,
                                    const FeatureIdWithContext& oDatabase, MediaTypeRule eRule);

private:
    FeatureServices* m_poFeatureServices = nullptr;
    SourceDataIntegratorInterfaces* m_poSourceDataIntegratorInterfaces = nullptr;
    ICapabilitiesIntegrator* m_poCapabilitiesIntegrator = nullptr;
    ApplicationFeatureServicesBase* m_poApplicationFeatureServices;
};
