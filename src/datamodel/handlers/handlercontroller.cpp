/*
 * Creates 27 feature handlers on the first ProvideAdditionalDataSourceObjects call and appends
 * them to the population's list of data sources. Creation waits for that call; the constructor
 * only stores the string loader and the application services that some handlers are given.
 * m_fCreated makes later calls append the same objects again, while the SharedPtr members keep
 * them alive behind the raw pointers in the list. The other overrides are empty, as the handlers
 * take part in population as list entries in their own right.
 */
#include "datamodel/handlers/handlercontroller.h"

#include "datamodel/datamodeldll/applicationfeatureservicesbase.h"
#include "datamodel/handlers/featurehandlers.h"

// Both pointers are first used in CreateHandlers, so the objects behind them must still exist at
// the first provide call.
HandlerController::HandlerController(ProductStringLoader& oStrings,
                                     ApplicationFeatureServicesBase* poApp)
    : m_poStrings(&oStrings), m_poApp(poApp)
{
}

HandlerController::~HandlerController() = default;

// Does not check m_fCreated itself; a second run would put new handlers into the members while
// earlier source lists still point at the old ones. The caller makes the check.
void HandlerController::CreateHandlers()
{
    ApplicationFeatureServicesBase* const poApp = m_poApp;
    // Without application services there is no product data to hand on.
    ProductData* const poProductData = poApp != nullptr ? poApp->GetProductData() : nullptr;
    // Creation order: it fixes the observer ids.
    m_poEffectiveCapabilitiesHandler.Reset(new EffectiveCapabilitiesHandler());
    m_poCoatingCapabilitiesHandler.Reset(new CoatingCapabilitiesHandler());
    m_poEffectiveMediaTypeHandler.Reset(new EffectiveMediaTypeHandler());
    m_poCustomMediaTypesSourceHandler.Reset(new CustomMediaTypesSourceHandler());
    // Fifth to be created, but its member is declared last among the handlers, so it is the first
    // one released. Release is therefore not the exact reverse of creation.
    m_poCustomMediaTypesHandler.Reset(new CustomMediaTypesHandler());
    m_poMediaNameCapabilitiesHandler.Reset(new MediaNameCapabilitiesHandler());
    m_poFeatureCloningHandler.Reset(new FeatureCloningHandler());
    m_poUserDefinableFeaturesChangedHandler.Reset(new UserDefinableFeaturesChangedHandler());
    m_poEffectiveColRequiredFeatureCapabilitiesHandler.Reset(
        new EffectiveColRequiredFeatureCapabilitiesHandler(poApp));
    m_poVpifImportedMediaColHandler.Reset(new VpifImportedMediaColHandler());
    m_poJobLevelMediaSizeHandler.Reset(new JobLevelMediaSizeHandler());
    m_poClearMediaNameIfMediaColAttributeChangedHandler.Reset(
        new ClearMediaNameIfMediaColAttributeChangedHandler());
    m_poMediaSizeRangeConditionHandler.Reset(new MediaSizeRangeConditionHandler(poApp));
    m_poMediaSizeTypeConditionHandler.Reset(new MediaSizeTypeConditionHandler(poApp));
    m_poTrayMediaTypeHandler.Reset(new TrayMediaTypeHandler(poApp));
    m_poInstallableOptionsCapabilityHandler.Reset(new InstallableOptionsCapabilityHandler());
    m_poMediaCoatingChangedSettingsHandler.Reset(new MediaCoatingChangedSettingsHandler());
    m_poMediaNameChangedSettingsHandler.Reset(new MediaNameChangedSettingsHandler());
    m_poCustomSizeDimensionsDefaultHandler.Reset(new CustomSizeDimensionsDefaultHandler(poApp));
    m_poUpdateScaleValueHandler.Reset(new UpdateScaleValueHandler(poApp));
    m_poProcessPageSizeChangeHandler.Reset(new ProcessPageSizeChangeHandler(poApp));
    m_poNamedPaperImportEventHandler.Reset(new NamedPaperImportEventHandler(poApp));
    m_poCustomSizeEventHandler.Reset(new CustomSizeEventHandler(*m_poStrings, poApp));
    m_poJobNotificationHandler.Reset(new JobNotificationHandler());
    m_poFitToNewSizeCapabilitiesHandler.Reset(new FitToNewSizeCapabilitiesHandler());
    m_poAppMediaTypeHandler.Reset(new AppMediaTypeHandler(poApp));
    m_poTonerSaverHandler.Reset(new TonerSaverHandler(poProductData));
    // Set last, so that an exception from a constructor leaves it false and the next provide call
    // creates the whole set anew.
    m_fCreated = true;
}

void HandlerController::ProvideAdditionalDataSourceObjects(std::vector<DataSource*>& vpo)
{
    if (!m_fCreated)
        CreateHandlers();
    // The sequence repeats that of CreateHandlers and has to change together with it. The list
    // type is written out because the elements are pointers to different classes, from which no
    // common type would be deduced. Entries already in vpo stay.
    for (DataSource* po : std::initializer_list<DataSource*>{
             m_poEffectiveCapabilitiesHandler.Get(),
             m_poCoatingCapabilitiesHandler.Get(),
             m_poEffectiveMediaTypeHandler.Get(),
             m_poCustomMediaTypesSourceHandler.Get(),
             m_poCustomMediaTypesHandler.Get(),
             m_poMediaNameCapabilitiesHandler.Get(),
             m_poFeatureCloningHandler.Get(),
             m_poUserDefinableFeaturesChangedHandler.Get(),
             m_poEffectiveColRequiredFeatureCapabilitiesHandler.Get(),
             m_poVpifImportedMediaColHandler.Get(),
             m_poJobLevelMediaSizeHandler.Get(),
             m_poClearMediaNameIfMediaColAttributeChangedHandler.Get(),
             m_poMediaSizeRangeConditionHandler.Get(),
             m_poMediaSizeTypeConditionHandler.Get(),
             m_poTrayMediaTypeHandler.Get(),
             m_poInstallableOptionsCapabilityHandler.Get(),
             m_poMediaCoatingChangedSettingsHandler.Get(),
             m_poMediaNameChangedSettingsHandler.Get(),
             m_poCustomSizeDimensionsDefaultHandler.Get(),
             m_poUpdateScaleValueHandler.Get(),
             m_poProcessPageSizeChangeHandler.Get(),
             m_poNamedPaperImportEventHandler.Get(),
             m_poCustomSizeEventHandler.Get(),
             m_poJobNotificationHandler.Get(),
             m_poFitToNewSizeCapabilitiesHandler.Get(),
             m_poAppMediaTypeHandler.Get(),
             m_poTonerSaverHandler.Get(),
         })
        vpo.push_back(po);
}

void HandlerController::RegisterForIntegrateSourceDataChanges(
    DataModelObserverInterfaces& /*oInterfaces*/)
{
}

void HandlerController::IntegrateSourceData(SourceDataIntegratorInterfaces& /*oInterfaces*/) {}

void HandlerController::UpdateCurrentSettings(FeatureServices& /*oServices*/) {}

void HandlerController::ProcessNotification(const INotification& /*oNotification*/,
                                            std::uint32_t /*uiPriority*/)
{
}
