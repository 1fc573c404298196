// HandlerController: the data source that creates the data model's further
// feature handlers, once per data model, and hands them to every population.
#pragma once

#include "platform/exports.h"
#include "utilities/utilitiesdll/idatasource.h"
#include "utilities/utilitiesdll/iobserver.h"
#include "utilities/utilitiesdll/sharedptr.h"

#include <cstdint>
#include <vector>

class ApplicationFeatureServicesBase;
class AppMediaTypeHandler;
class ClearMediaNameIfMediaColAttributeChangedHandler;
class CoatingCapabilitiesHandler;
class CustomMediaTypesHandler;
class CustomMediaTypesSourceHandler;
class CustomSizeDimensionsDefaultHandler;
class CustomSizeEventHandler;
class EffectiveCapabilitiesHandler;
class EffectiveColRequiredFeatureCapabilitiesHandler;
class EffectiveMediaTypeHandler;
class FeatureCloningHandler;
class FitToNewSizeCapabilitiesHandler;
class InstallableOptionsCapabilityHandler;
class JobLevelMediaSizeHandler;
class JobNotificationHandler;
class MediaCoatingChangedSettingsHandler;
class MediaNameCapabilitiesHandler;
class MediaNameChangedSettingsHandler;
class MediaSizeRangeConditionHandler;
class MediaSizeTypeConditionHandler;
class NamedPaperImportEventHandler;
class ProcessPageSizeChangeHandler;
class ProductStringLoader;
class TonerSaverHandler;
class TrayMediaTypeHandler;
class UpdateScaleValueHandler;
class UserDefinableFeaturesChangedHandler;
class VpifImportedMediaColHandler;

/// Holds no handler until its first `ProvideAdditionalDataSourceObjects`,
/// which creates all 27 in their fixed creation order (the order of their
/// observer ids, and so of their delivery at equal priority); every call
/// appends the same 27 objects in that order. The handlers live as long as
/// the controller. It registers no observer itself. One thread at a time.
class QDENGINE_API HandlerController final : public IObserver, public DataSource
{
public:
    /// Keeps both; creates no handler. `poApp` may be null: the handlers
    /// that take it then work without application services, and the toner
    /// saver handler gets no product data.
    HandlerController(ProductStringLoader& oStrings, ApplicationFeatureServicesBase* poApp);
    HandlerController(const HandlerController&) = delete;
    HandlerController& operator=(const HandlerController&) = delete;
    /// Releases the handlers from the last member to the first.
    ~HandlerController() override;

    /// Creates the handlers on the first call, then appends all 27.
    void ProvideAdditionalDataSourceObjects(std::vector<DataSource*>& vpoDataSources) override;
    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& oInterfaces) override;
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override;
    void UpdateCurrentSettings(FeatureServices& oServices) override;
    void ProcessNotification(const INotification& oNotification, std::uint32_t uiPriority) override;

    /// Null until the handlers were created.
    MediaSizeRangeConditionHandler* GetMediaSizeRangeConditionHandler() const
    {
        return m_poMediaSizeRangeConditionHandler.Get();
    }
    MediaSizeTypeConditionHandler* GetMediaSizeTypeConditionHandler() const
    {
        return m_poMediaSizeTypeConditionHandler.Get();
    }
    TrayMediaTypeHandler* GetTrayMediaTypeHandler() const { return m_poTrayMediaTypeHandler.Get(); }

private:
    void CreateHandlers();

    // In member order; destroyed from the last to the first.
    SharedPtr<EffectiveCapabilitiesHandler> m_poEffectiveCapabilitiesHandler;
    SharedPtr<CoatingCapabilitiesHandler> m_poCoatingCapabilitiesHandler;
    SharedPtr<EffectiveMediaTypeHandler> m_poEffectiveMediaTypeHandler;
    SharedPtr<CustomMediaTypesSourceHandler> m_poCustomMediaTypesSourceHandler;
    SharedPtr<MediaNameCapabilitiesHandler> m_poMediaNameCapabilitiesHandler;
    SharedPtr<FeatureCloningHandler> m_poFeatureCloningHandler;
    SharedPtr<UserDefinableFeaturesChangedHandler> m_poUserDefinableFeaturesChangedHandler;
    SharedPtr<EffectiveColRequiredFeatureCapabilitiesHandler>
        m_poEffectiveColRequiredFeatureCapabilitiesHandler;
    SharedPtr<VpifImportedMediaColHandler> m_poVpifImportedMediaColHandler;
    SharedPtr<JobLevelMediaSizeHandler> m_poJobLevelMediaSizeHandler;
    SharedPtr<ClearMediaNameIfMediaColAttributeChangedHandler>
        m_poClearMediaNameIfMediaColAttributeChangedHandler;
    SharedPtr<MediaSizeRangeConditionHandler> m_poMediaSizeRangeConditionHandler;
    SharedPtr<MediaSizeTypeConditionHandler> m_poMediaSizeTypeConditionHandler;
    SharedPtr<TrayMediaTypeHandler> m_poTrayMediaTypeHandler;
    SharedPtr<InstallableOptionsCapabilityHandler> m_poInstallableOptionsCapabilityHandler;
    SharedPtr<MediaCoatingChangedSettingsHandler> m_poMediaCoatingChangedSettingsHandler;
    SharedPtr<MediaNameChangedSettingsHandler> m_poMediaNameChangedSettingsHandler;
    SharedPtr<CustomSizeDimensionsDefaultHandler> m_poCustomSizeDimensionsDefaultHandler;
    SharedPtr<UpdateScaleValueHandler> m_poUpdateScaleValueHandler;
    SharedPtr<ProcessPageSizeChangeHandler> m_poProcessPageSizeChangeHandler;
    SharedPtr<NamedPaperImportEventHandler> m_poNamedPaperImportEventHandler;
    SharedPtr<CustomSizeEventHandler> m_poCustomSizeEventHandler;
    SharedPtr<JobNotificationHandler> m_poJobNotificationHandler;
    SharedPtr<FitToNewSizeCapabilitiesHandler> m_poFitToNewSizeCapabilitiesHandler;
    SharedPtr<TonerSaverHandler> m_poTonerSaverHandler;
    SharedPtr<AppMediaTypeHandler> m_poAppMediaTypeHandler;
    SharedPtr<CustomMediaTypesHandler> m_poCustomMediaTypesHandler;

    ProductStringLoader* m_poStrings;
    ApplicationFeatureServicesBase* m_poApp;
    bool m_fCreated = false;
};
