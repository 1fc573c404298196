/*
 * Owns the parts of one data model (current settings, default sets, capabilities, transactions,
 * constraint engine, handlers) and connects them. Many parts are made on first request, and making
 * one requests the parts it needs, so a single getter can bring several others to life. A model is
 * filled once, either from data sources, which first integrate into capabilities and defaults and
 * then update the current settings, or from saved state. While stores change in bulk,
 * notifications are held and then sent together. Imports and exports go through translators made
 * for the call over the stores of this model. The parts point at each other, so the destructor
 * takes them down in a fixed order.
 */
#include "datamodel/datamodeldll/datamodelmanager.h"

#include "constraintengine/constraintenginemkii.h"
#include "constraintengine/featureinfo.h"
#include "constraintengine/stateinfomanagermkii.h"
#include "constraintengine/xmlconstraintparser.h"
#include "constraintengine/xmlliteconstraintparser.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/capabilities/capabilitiesmanager.h"
#include "datamodel/datamodeldll/applicationfeatureservicesbase.h"
#include "datamodel/datamodeldll/constraintenginemkiihost.h"
#include "datamodel/featureref/listoffeaturesref.h"
#include "datamodel/handlers/mediasizerangeconditionhandler.h"
#include "datamodel/handlers/mediasizetypeconditionhandler.h"
#include "datamodel/handlers/traymediatypehandler.h"
#include "datamodel/notifications/eventid.h"
#include "datamodel/notifications/eventnotification.h"
#include "datamodel/notifications/featurechangeid.h"
#include "datamodel/notifications/observerpriority.h"
#include "datamodel/notifications/supportedfeaturenotificationmanager.h"
#include "datamodel/settings/defaultsettings.h"
#include "datamodel/settings/masssetscope.h"
#include "datamodel/settings/settings.h"
#include "datamodel/settings/settingscontext.h"
#include "datamodel/transactions/transactionmanager.h"
#include "datamodel/transactions/transactionref.h"
#include "datamodel/translators/attributebyteslisttranslator.h"
#include "datamodel/translators/attributefilter.h"
#include "datamodel/translators/attributefilters.h"
#include "datamodel/translators/settingsimporter.h"
#include "datamodel/translators/settingsvalidator.h"
#include "datamodel/translators/vcaptranslator.h"
#include "datamodel/translators/vpiftranslator.h"
#include "utilities/attributebytes/attributebytes.h"
#include "utilities/attributebytes/attributebytesfeatureid.h"
#include "utilities/attributebytes/attributebytesintegervalue.h"
#include "utilities/attributebytes/attributebytesnamespaces.h"
#include "utilities/attributebytes/attributebytesrawlist.h"
#include "utilities/attributebytes/persistentattributes.h"
#include "utilities/debuggingandexceptions/executioncontextlifetime.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/registry/registrykey.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/productstringloader.h"

#include <algorithm>
#include <array>
#include <exception>

namespace
{

/// The name spaces of saved model state, in the order they are written.
constexpr std::array<std::int32_t, 7> kaiStateNameSpaces = {
    DataModelIds::SETTINGS_CAPABILITIES,
    DataModelIds::SETTINGS_CURRENT,
    DEFAULT_SETTINGS_STANDARD,
    DEFAULT_SETTINGS_OVERRIDDEN,
    DEFAULT_SETTINGS_SUPPLEMENTAL,
    DEFAULT_SETTINGS_PRINTER,
    0,
};

}  // namespace

// Makes only the members held by value; the larger parts wait for their getters. `oStrings` and
// `poAppServices` are kept as pointers and used later, so both must outlive the model.
// `poAppServices` may be null. With `fDeferEngine` set, population leaves the constraint engine
// uninitialised until `FinishDeferredPopulation`.
DataModelManager::DataModelManager(DataModelIds::DataModelModeEnum eMode,
                                   const CVString& sDataFilesRootPath,
                                   ProductStringLoader& oStrings,
                                   ApplicationFeatureServicesBase* poAppServices,
                                   bool fCapabilitiesFlag, bool fDeferEngine)
    : m_oFeatureChanges(CVString(u"DataModelFeatureChangeObserverManager"), true),
      m_oEvents(CVString(u"DataModelEventObserverManager"), true),
      m_oUpgradeServices(m_oEvents),
      m_oMediaWeightHandler(oStrings),
      m_oDefaultModelHandler(oStrings.GetProductDataPointer()),
      m_oLanFaxPasscodeHandler(oStrings.GetProductDataPointer()),
      m_oHandlerController(oStrings, poAppServices),
      m_oJobTypeHandler(oStrings.GetProductDataPointer()),
      m_oPerfectBindingHandler(poAppServices),
      m_oJobTicketCapabilitiesHandler(oStrings.GetProductDataPointer()),
      m_eMode(eMode),
      m_fCapabilitiesFlag(fCapabilitiesFlag),
      m_sDataFilesRootPath(sDataFilesRootPath),
      m_poStrings(&oStrings),
      m_poAppServices(poAppServices),
      m_fDeferEngine(fDeferEngine)
{
}

// The order of the steps matters, since several parts hold plain pointers to others. A new lazy
// member belongs before the parts it points to, and any pointer to it held by a part that lives
// longer has to be cleared.
DataModelManager::~DataModelManager()
{
    // The application services live on after the model, so they are made to drop its interfaces
    // before anything behind those interfaces goes.
    if (m_poAppServices != nullptr)
        m_poAppServices->SetDataModelInterfaces(nullptr, nullptr, nullptr, nullptr);
    // The debugger may be registered as an observer, so it goes while the observer managers, which
    // are members held by value, still exist.
    m_poFeatureChangeDebugger.reset();
    // The engine and its host read the settings and the capabilities and
    // are registered with the observer managers: they go before all else.
    if (m_poCapabilities != nullptr)
        m_poCapabilities->SetStateInfoManager(nullptr);
    m_poEngine.reset();
    // The lazy members go in reverse order of declaration; the current
    // settings hang below the transaction manager's root, so they go first.
    m_poCurrent.reset();
    m_poDefaults.reset();
    m_poStatusFeatures.reset();
    // `PopulateFromSourceData` gave the capabilities a plain pointer to the status manager just
    // freed; it is cleared before the capabilities are taken down.
    if (m_poCapabilities != nullptr)
        m_poCapabilities->SetStatusFeatureManager(nullptr);
    // The current settings, the defaults and the status manager were all built with this object,
    // so it can go only after them.
    m_poCapabilities.reset();
    m_poXmlConstraintServices.reset();
    m_poCbrServices.reset();
    m_poSupportedFeatures.reset();
    m_poRequiredFeatureHandler.reset();
    m_poNamedPaperServices.reset();
    m_poSpecialPagesServices.reset();
    m_poStoredJobs.reset();
    // Freed after the capabilities manager, which was given a plain pointer to this handler in
    // `GetMediaHandler`.
    m_poMediaHandler.reset();
    m_poTransactions.reset();
}

// Makes a model and fills it from a saved state in place of data sources. No engine is initialised
// and no source is asked for anything on this path. If the import throws, the half-made model is
// freed and the exception goes to the caller. The caller owns the result and must keep `oStrings`
// and `poAppServices` alive as long as it.
std::unique_ptr<DataModelManager> DataModelManager::CreateReadOnlyDataModelFromStateData(
    const ByteBuffer& oState, DataModelIds::DataModelModeEnum eMode, const CVString& sRootPath,
    ProductStringLoader& oStrings, ApplicationFeatureServicesBase* poAppServices,
    SourceOfTranslatorDataEnum eSource, FeaturesParticipatingInFormatEnum eChannel,
    IncludeOrExcludeContextsEnum eContexts, IncludeOrExcludeFeaturesEnum eFeatures)
{
    auto poModel =
        std::make_unique<DataModelManager>(eMode, sRootPath, oStrings, poAppServices, false, false);
    poModel->PopulateFromStateData(oState, eSource, IMPORT_LIST_OF_VALUES_REPLACE, eChannel,
                                   eContexts, eFeatures);
    return poModel;
}

// ---- Lazy members -------------------------------------------------------

CapabilitiesManager& DataModelManager::GetCapabilitiesManagerRef()
{
    // Nearly every other part is built on this one. The manager is given the model itself, so its
    // constructor runs while `m_poCapabilities` is still null.
    if (m_poCapabilities == nullptr)
        m_poCapabilities = std::make_unique<CapabilitiesManager>(
            *this, m_eMode, m_fCapabilitiesFlag, m_oFeatureChanges, m_oEvents);
    return *m_poCapabilities;
}

ICapabilitiesIntegrator& DataModelManager::GetCapabilitiesIntegrator()
{
    return GetCapabilitiesManagerRef();
}

// The policies are the capabilities manager seen through another base, as is the integrator above.
// The first request for either one therefore builds the manager.
const FeaturePolicies& DataModelManager::GetFeaturePolicies()
{
    return GetCapabilitiesManagerRef();
}

DefaultSettings& DataModelManager::GetDefaultSettingsRef()
{
    // The model is passed three times, once for each interface the default settings take from it.
    // The capabilities manager is made first, as an argument, if it does not exist.
    if (m_poDefaults == nullptr)
        m_poDefaults = std::make_unique<DefaultSettings>(
            this, this, this, &GetCapabilitiesManagerRef(), &m_oFeatureChanges, &m_oEvents);
    return *m_poDefaults;
}

IDefaultSettings& DataModelManager::GetAdvancedDefaultSettingsInterface()
{
    return GetDefaultSettingsRef();
}

// The context ties the settings to the model's observer managers, capabilities, policies and
// upgrade services by pointer, so the settings cannot outlive the model.
Settings& DataModelManager::GetCurrentSettingsRef()
{
    if (m_poCurrent == nullptr)
    {
        const FeaturePolicies& oPolicies = GetFeaturePolicies();
        m_poCurrent = std::make_unique<Settings>(
            SettingsContext(DataModelIds::SETTINGS_CURRENT, &m_oFeatureChanges, &m_oEvents, this,
                            &GetCapabilitiesManagerRef(), this, &oPolicies, &m_oUpgradeServices,
                            true, IOECONTEXT_EXCLUSIVE, DEFAULT_SETTINGS_ACTIVE));
        // The settings and the transaction manager can be made in either order, and whichever
        // comes second links the root attribute to the root transactor. Both getters need this
        // step: without it, changes made after the other order of creation would not reach the
        // transaction manager.
        if (m_poTransactions != nullptr)
            m_poCurrent->GetRootAttribute().ProcessParentTransactorChange(
                &m_poTransactions->GetRootTransactor());
    }
    return *m_poCurrent;
}

TransactionManager& DataModelManager::GetTransactionManager()
{
    if (m_poTransactions == nullptr)
    {
        // Passing the policies makes the capabilities manager if needed, but not the current
        // settings; those are linked below only when they already exist.
        m_poTransactions =
            std::make_unique<TransactionManager>(this, &m_oFeatureChanges, &GetFeaturePolicies());
        // Every attribute of the current settings reaches the transaction
        // manager through the root attribute.
        if (m_poCurrent != nullptr)
            m_poCurrent->GetRootAttribute().ProcessParentTransactorChange(
                &m_poTransactions->GetRootTransactor());
    }
    return *m_poTransactions;
}

MediaHandler& DataModelManager::GetMediaHandler()
{
    if (m_poMediaHandler == nullptr)
    {
        // The services are reset before the handler is built on them, and only this once, since
        // the handler is kept afterwards.
        if (m_poAppServices != nullptr)
            m_poAppServices->Reset();
        m_poMediaHandler =
            std::make_unique<MediaHandler>(*m_poStrings, *this, m_oFeatureChanges, m_poAppServices);
        // A plain pointer; the destructor therefore frees the capabilities manager before the
        // handler.
        GetCapabilitiesManagerRef().SetMediaHandler(m_poMediaHandler.get());
    }
    return *m_poMediaHandler;
}

MediaSizeRangeConditionHandler* DataModelManager::GetMediaSizeRangeConditionHandler()
{
    return m_oHandlerController.GetMediaSizeRangeConditionHandler();
}

MediaSizeTypeConditionHandler* DataModelManager::GetMediaSizeTypeConditionHandler()
{
    return m_oHandlerController.GetMediaSizeTypeConditionHandler();
}

TrayMediaTypeHandler* DataModelManager::GetTrayMediaTypeHandler()
{
    return m_oHandlerController.GetTrayMediaTypeHandler();
}

PrintWith& DataModelManager::GetStoredJobsSource()
{
    if (m_poStoredJobs == nullptr)
        m_poStoredJobs = std::make_unique<PrintWith>();
    return *m_poStoredJobs;
}

SpecialPagesServices& DataModelManager::GetSpecialPagesServices()
{
    // The execution context is opened inside the test, so it marks the one call that builds the
    // services and not the later ones.
    if (m_poSpecialPagesServices == nullptr)
    {
        QD_OPEN_EXECUTION_CONTEXT(ECIE_INIT_SPECIAL_PAGES_SERVICES);
        m_poSpecialPagesServices =
            std::make_unique<SpecialPagesServices>(GetFeatureRefComponents());
    }
    return *m_poSpecialPagesServices;
}

NamedPaperServices& DataModelManager::GetNamedPaperServices()
{
    // The first call does more than its name says: each of the two translators takes the default
    // sets, the current settings and the special-pages services, and all of these are made if they
    // do not exist.
    if (m_poNamedPaperServices == nullptr)
    {
        // The stock lists come from capabilities documents.
        m_poNamedPaperServices = std::make_unique<NamedPaperServices>(
            GetFeatureRefComponents(), GetVcapTranslator(EVCAP_PRINTER_STOCKS),
            GetVcapTranslator(EVCAP_USER_STOCKS));
    }
    return *m_poNamedPaperServices;
}

// Building these services also creates the constraint engine when there is none, but does not
// initialise it.
CbrServices& DataModelManager::GetCbrServices()
{
    if (m_poCbrServices == nullptr)
    {
        // The services judge settings through the constraints integrator.
        GetConstraintsIntegrator();
        m_poCbrServices = std::make_unique<CbrServices>(
            m_oCbrDataSource, GetConstraintsIntegrator(), m_oEvents, *this, GetFeaturePolicies(),
            *this, m_oUpgradeServices, *m_poStrings);
    }
    return *m_poCbrServices;
}

std::unique_ptr<SpecialPagesServices>
DataModelManager::GetTemporarySpecialPagesServicesForSpecificSettings(
    const SettingsInstanceId& oInstance)
{
    QD_OPEN_EXECUTION_CONTEXT(ECIE_INIT_TEMPORARY_SPECIAL_PAGES_SERVICES);
    // A copy, so the choice of settings below affects only the services made here and not the ones
    // the model keeps.
    FeatureRefComponents oComponents = GetFeatureRefComponents();
    const DataModelIds::SettingsEnum e = oInstance.GetSettingsEnum();
    // The default instance means the active set. An instance not named in this chain, such as the
    // capabilities, keeps the settings that came with the components.
    if (e == DataModelIds::SETTINGS_CURRENT)
        oComponents.poSettings = &GetCurrentSettingsRef();
    else if (e == DataModelIds::SETTINGS_DEFAULT)
        oComponents.poSettings = &GetDefaultSettingsRef().GetSettings(DEFAULT_SETTINGS_ACTIVE);
    else if (e == DataModelIds::SETTINGS_SUPPLEMENTAL_DEFAULT)
        oComponents.poSettings =
            &GetDefaultSettingsRef().GetSettings(DEFAULT_SETTINGS_SUPPLEMENTAL);
    else if (e == DataModelIds::SETTINGS_PRINTER_DEFAULT)
        oComponents.poSettings = &GetDefaultSettingsRef().GetSettings(DEFAULT_SETTINGS_PRINTER);
    return std::make_unique<SpecialPagesServices>(oComponents);
}

std::unique_ptr<SpecialPagesServices>
DataModelManager::GetTemporarySpecialPagesServicesForDefaultSettings(
    const SettingsInstanceId& oInstance)
{
    // Takes the same instances as the general form, the current settings included.
    return GetTemporarySpecialPagesServicesForSpecificSettings(oInstance);
}

// Makes the manager together with the capabilities, defaults and current settings it works on, but
// does not switch it on. `PopulateFromSourceData` enables it once the current settings have been
// filled from the defaults.
StatusFeatureManager& DataModelManager::GetStatusFeatureManager()
{
    if (m_poStatusFeatures == nullptr)
        m_poStatusFeatures = std::make_unique<StatusFeatureManager>(
            GetFeaturePolicies(), GetCapabilitiesManagerRef(), GetDefaultSettingsRef(),
            GetCurrentSettingsRef());
    return *m_poStatusFeatures;
}

// Making the manager announces nothing. `PopulateFromSourceData` sends and enables the
// notifications, first for the defaults and later for the current settings.
SupportedFeatureNotificationManager& DataModelManager::GetSupportedFeatureNotificationManager()
{
    if (m_poSupportedFeatures == nullptr)
        m_poSupportedFeatures =
            std::make_unique<SupportedFeatureNotificationManager>(this, &GetFeaturePolicies());
    return *m_poSupportedFeatures;
}

// Enforcement does not start here but with `StartEnforcingRequiredFeatures` during population.
// Making the handler also makes the current settings.
RequiredFeatureHandler& DataModelManager::GetRequiredFeatureHandler()
{
    if (m_poRequiredFeatureHandler == nullptr)
        m_poRequiredFeatureHandler = std::make_unique<RequiredFeatureHandler>(
            *this, GetCapabilitiesManagerRef(), GetCurrentSettingsRef());
    return *m_poRequiredFeatureHandler;
}

XmlConstraintServices& DataModelManager::GetXmlConstraintServices()
{
    if (m_poXmlConstraintServices == nullptr)
    {
        // Filled in a local object and moved into the member last. If making the engine throws,
        // the member stays null and the next call tries again.
        auto po = std::make_unique<XmlConstraintServices>();
        po->poConstraints = &GetConstraintsIntegrator();
        m_poXmlConstraintServices = std::move(po);
    }
    // The condition handlers exist once the population has asked the handler
    // controller for its sources; a file read before that finds them null (its
    // media and tray conditions are skipped), so a null one is taken again.
    XmlConstraintServices& o = *m_poXmlConstraintServices;
    if (o.poMediaSizeRange == nullptr)
        o.poMediaSizeRange = GetMediaSizeRangeConditionHandler();
    if (o.poMediaSizeType == nullptr)
        o.poMediaSizeType = GetMediaSizeTypeConditionHandler();
    if (o.poTrayMediaType == nullptr)
        o.poTrayMediaType = GetTrayMediaTypeHandler();
    return o;
}

// Reads the set named by `m_eDefaultSet`. `FinishIntegration` turns that to the active set, so a
// caller during integration gets the set the member started with.
std::unique_ptr<ListOfFeaturesRef> DataModelManager::GetDefaultSettings()
{
    return GetFeaturesFromSettings(GetDefaultSettingsRef().GetSettings(m_eDefaultSet));
}

std::unique_ptr<ListOfFeaturesRef> DataModelManager::GetSupplementalDefaultSettings()
{
    return GetFeaturesFromSettings(
        GetDefaultSettingsRef().GetSettings(DEFAULT_SETTINGS_SUPPLEMENTAL));
}

void DataModelManager::ProcessEvent(const EventNotification& oEvent)
{
    // The qualified name reaches the base class; a plain call would be this function calling
    // itself.
    DataModelFeatureServices::ProcessEvent(oEvent);
}

// ---- Constraint engine slots --------------------------------------------

IConstraintsIntegratorMkII& DataModelManager::GetConstraintsIntegrator()
{
    // Creates the engine without initialising it. Creation still matters for what follows:
    // `InitializeConstraintEngine` does nothing for a model whose engine was never asked for, so
    // whoever brings constraints has to come through here before that step.
    if (m_poEngine == nullptr)
    {
        // The engine owns its host; the host is given a non-owning pointer
        // back to the engine when the engine is initialised.
        SharedPtr<ConstraintEngineMkIIHost> poHost(
            new ConstraintEngineMkIIHost(*this, m_oFeatureChanges));
        m_poEngine =
            std::make_unique<ConstraintEngineMkII>(poHost.StaticCast<IConstraintEngineMkIIHost>());
        // Capability objects read the interpreted states through the
        // capabilities manager.
        GetCapabilitiesManagerRef().SetStateInfoManager(m_poEngine->GetStateInfoManager().Get());
    }
    return *m_poEngine;
}

// Unlike `GetConstraintsIntegrator`, this never makes the engine. The result is null until the
// engine exists.
const IStateInfoManager* DataModelManager::GetStateInfoManagerPtr() const
{
    return m_poEngine != nullptr ? m_poEngine->GetStateInfoManager().Get() : nullptr;
}

// Makes every feature info of the engine's host forget its previous value. It is called after a
// validation of the current settings, in `ImportVsdfDocument` and `HandleDefaultAllEvent`, before
// the held notifications go out.
void DataModelManager::ClearPrevious()
{
    if (m_poEngine == nullptr)
        return;
    // An entry of the map may hold an empty pointer; such entries are skipped.
    for (const auto& oEntry : m_poEngine->GetHost().GetFeatureInfos())
        if (oEntry.second.Get())
            oEntry.second->ClearPreviousValue();
}

void DataModelManager::AddOptionConstrAlias(const FeatureIdWithContext& oFrom,
                                            const ValueId& oFromValue,
                                            const FeatureIdWithContext& oTo,
                                            const ValueId& oToValue)
{
    // Called only for its effect: it makes sure `m_poEngine` is not null for the next line.
    GetConstraintsIntegrator();
    m_poEngine->GetStateInfoManager()->AddOptionConstrAlias(oFrom, oFromValue, oTo, oToValue);
}

void DataModelManager::InitializeConstraintEngine()
{
    QD_OPEN_EXECUTION_CONTEXT(ECIE_DATAMODEL_INITIALIZE_CONSTRAINT_ENGINE);
    // No engine means that nothing has asked for constraints, and none is made here for their
    // sake.
    if (m_poEngine == nullptr)
        return;
    // The engine is passed in because the host receives its own pointer back to the engine only
    // from `Initialize`, which comes second.
    m_poEngine->GetHost().FillFeatureOrder(*m_poEngine);
    m_poEngine->Initialize();
}

// ---- Documents -----------------------------------------------------------

void DataModelManager::ImportVsdfDocument(const ByteBuffer& oDocument, bool fValidate,
                                          const std::vector<CVString>& vsRequested,
                                          const ValueId& oOperation,
                                          SourceOfTranslatorDataEnum eSource,
                                          ImportListOfValuesActionEnum eAction)
{
    // Used only in the failure messages below: the names joined by single blanks, so "a" and "b"
    // give "a b", and an empty request gives "<None>".
    CVString sRequested;
    for (const CVString& s : vsRequested)
        sRequested += sRequested.IsEmpty() ? s : CVString(u" ") + s;
    if (sRequested.IsEmpty())
        sRequested = u"<None>";
    QD_OPEN_EXECUTION_CONTEXT(ECIE_IMPORT_VSDF, u"DataModelManager::ImportVsdfDocument");
    // The whole import is one undoable change; the transaction is closed on
    // every way out, so that a failing validation cannot leave it open.
    struct ClosingTransaction
    {
        std::unique_ptr<TransactionRef> po;
        ~ClosingTransaction()
        {
            // Reached without `Close` only while an exception leaves: the
            // import's changes stay one undo step, and that exception is
            // the one the caller sees.
            try
            {
                po->Close(true);
            }
            catch (...)
            {
            }
        }
    } oTransaction{GetOpenTransactionRef()};
    // A failed import is reported and then goes no further. The steps after it still run, so
    // whatever was imported up to the failure is validated and announced, and the caller gets no
    // sign of the failure.
    try
    {
        // The translator lives only inside this block, so it is gone before validation and the
        // notifications start.
        OwnedVcapTranslator poTranslator =
            CreateVcapTranslator(EVCAP_VSDF, vsRequested, oOperation, DEFAULT_SETTINGS_ACTIVE,
                                 EVCAP_DO_NOT_FULLY_POPULATE_ON_IMPORT);
        poTranslator->ImportFromBuffer(oDocument, eSource, eAction);
    }
    catch (const std::exception& o)
    {
        VelkorException::DisplayExceptionMessage(
            false, false, &o, CVString(u"datamodelmanager"), __LINE__,
            CVString(u"DataModelManager::ImportVsdfDocument"), nullptr, nullptr, CVString(),
            CVString::Format(u"Importing VSDF for Operation: %s, Requested Attributes: %s\r\n",
                             oOperation.GetDumpDisplayString(false), sRequested));
    }
    catch (...)
    {
        // Reached for exceptions not derived from `std::exception`. There is no exception object
        // to pass on, hence the null.
        VelkorException::DisplayExceptionMessage(
            false, false, nullptr, CVString(u"datamodelmanager"), __LINE__,
            CVString(u"DataModelManager::ImportVsdfDocument"), nullptr, nullptr, CVString(),
            CVString::Format(u"Importing VSDF for Operation: %s, Requested Attributes: %s\r\n",
                             oOperation.GetDumpDisplayString(false), sRequested));
    }
    // Validated before the observers are told, so they hear of settings that already agree with
    // the capabilities.
    if (fValidate)
    {
        ExecuteCapabilitiesValidationOnCurrentSettings(3);
        ClearPrevious();
    }
    NotifyObservers();
    // A second pass: the observers just notified, the constraint engine among them, may have
    // changed settings again. The extra notification announces what this pass corrects.
    if (fValidate)
    {
        QD_OPEN_EXECUTION_CONTEXT(
            ECIE_CURRENT_SETTINGS_CAPABILITIES_VALIDATION_AFTER_CONSTRAINT_ENGINE);
        ExecuteCapabilitiesValidationOnCurrentSettings(3);
        NotifyObservers();
    }
    // Closed by hand on the normal way out, so that an exception from `Close` reaches the caller;
    // the destructor above would swallow it.
    oTransaction.po->Close(true);
}

namespace
{

// The deleter handed to `OwnedVcapTranslator`. It stands in this file because the translator's
// full definition is included here.
void DeleteVcapTranslator(VcapTranslator* po)
{
    delete po;
}

}  // namespace

// The one place where document translators are made; the import and export functions below differ
// only in what they pass. `eSet` selects the default set to work on, while the supplemental and
// printer sets and the current settings are passed in any case. The stores handed over are the
// model's own, so an import changes the model directly.
OwnedVcapTranslator DataModelManager::CreateVcapTranslator(
    VcapContentsOfInterestEnum eContents, const std::vector<CVString>& vsRequestedAttributes,
    const ValueId& oOperation, DefaultSettingsEnum eSet, VcapFullyPopulateOnImportEnum ePopulate)
{
    DefaultSettings& oDefaults = GetDefaultSettingsRef();
    return OwnedVcapTranslator(
        new VcapTranslator(
            eContents, vsRequestedAttributes, oOperation, ePopulate, &m_oUpgradeServices,
            &GetSpecialPagesServices(), *this, GetFeaturePolicies(),
            GetCapabilitiesManagerRef().GetCapabilitiesStore(), oDefaults.GetSettings(eSet),
            oDefaults.GetSettings(DEFAULT_SETTINGS_SUPPLEMENTAL),
            oDefaults.GetSettings(DEFAULT_SETTINGS_PRINTER), GetCurrentSettingsRef()),
        &DeleteVcapTranslator);
}

// The general-purpose translator: no requested attributes, no particular operation, the standard
// default set, full population on import.
OwnedVcapTranslator DataModelManager::GetVcapTranslator(VcapContentsOfInterestEnum eContents)
{
    return CreateVcapTranslator(eContents, {}, ValueId(DataModelIds::VAL_UNSPECIFIED),
                                DEFAULT_SETTINGS_STANDARD, EVCAP_FULLY_POPULATE_ON_IMPORT);
}

void DataModelManager::ExportVcapFile(const CVString& sPath, VcapContentsOfInterestEnum eContents,
                                      DefaultSettingsEnum eSet)
{
    // The translator is a temporary that lives until the end of this statement, which covers the
    // whole export.
    CreateVcapTranslator(eContents, {}, ValueId(DataModelIds::VAL_UNSPECIFIED), eSet,
                         EVCAP_FULLY_POPULATE_ON_IMPORT)
        ->ExportFile(sPath, AttributeTranslatorForXml::E_RAW_XML_OUTPUT, true);
}

void DataModelManager::ImportVcapFile(const CVString& sPath, VcapContentsOfInterestEnum eContents,
                                      ImportListOfValuesActionEnum eAction,
                                      DefaultSettingsEnum eSet,
                                      VcapFullyPopulateOnImportEnum ePopulate)
{
    // The document is treated as possibly coming from an older version, since a file can be older
    // than the program that reads it.
    CreateVcapTranslator(eContents, {}, ValueId(DataModelIds::VAL_UNSPECIFIED), eSet, ePopulate)
        ->ImportFile(sPath, E_EXTERNAL_DATA_MAY_BE_OLD_VERSION, eAction);
}

void DataModelManager::ExportVcapXmlToRegistryKey(RegistryKey& oKey, const CVString& sValueName,
                                                  VcapContentsOfInterestEnum eContents,
                                                  DefaultSettingsEnum eSet)
{
    // The document is completed in memory first. If the export throws, the registry value keeps
    // what it had.
    ByteBuffer oDocument;
    CreateVcapTranslator(eContents, {}, ValueId(DataModelIds::VAL_UNSPECIFIED), eSet,
                         EVCAP_FULLY_POPULATE_ON_IMPORT)
        ->ExportToBuffer(oDocument, AttributeTranslatorForXml::E_RAW_XML_OUTPUT, false);
    oKey.SetBytesValue(sValueName, oDocument);
}

void DataModelManager::ImportVcapXmlFromRegistryKey(const RegistryKey& oKey,
                                                    const CVString& sValueName,
                                                    VcapContentsOfInterestEnum eContents,
                                                    ImportListOfValuesActionEnum eAction,
                                                    DefaultSettingsEnum eSet,
                                                    VcapFullyPopulateOnImportEnum ePopulate)
{
    ByteBuffer oDocument;
    // A missing value is not an error: the model stays as it is and the caller is not told.
    if (!oKey.GetValue(sValueName, oDocument))
        return;
    CreateVcapTranslator(eContents, {}, ValueId(DataModelIds::VAL_UNSPECIFIED), eSet, ePopulate)
        ->ImportFromBuffer(oDocument, E_EXTERNAL_DATA_MAY_BE_OLD_VERSION, eAction);
}

void DataModelManager::ImportCBRs(const ByteBuffer& oDocument)
{
    // The first import makes the services, and with them the constraint engine if it does not
    // exist.
    GetCbrServices().ImportCbrXmlData(oDocument);
}

bool DataModelManager::ImportXmlConstraints(const CVString& sPath)
{
    // The services are fetched anew for each import, so a file read after population gets the
    // media and tray handlers that were still null for an earlier one.
    return ImportXmlConstraintsFromFile(GetXmlConstraintServices(), CVString(sPath));
}

bool DataModelManager::ImportXmlConstraints(const ByteBuffer& oDocument)
{
    return ImportXmlConstraintsFromBuffer(GetXmlConstraintServices(), oDocument);
}

// ---- Feature-change debugger --------------------------------------------

void DataModelManager::RegisterFeatureChangeDebugger(const SettingsInstanceId& oInstance,
                                                     const SettingIdWithContext& oSetting)
{
    // Without a debugger there is nothing to register, and the call does nothing.
    if (m_poFeatureChangeDebugger == nullptr)
        return;
    const DataModelIds::SettingsEnum e = oInstance.GetSettingsEnum();
    const FeatureChangeId oAny(DataModelIds::FEAT_CHANGE_ANY);
    // `SETTINGS_ANY` registers twice, once for the current and once for the default settings. An
    // instance outside these three, such as the capabilities, registers nothing.
    if (e == DataModelIds::SETTINGS_CURRENT || e == DataModelIds::SETTINGS_ANY)
        RegisterObserver(*m_poFeatureChangeDebugger, DataModelIds::SETTINGS_CURRENT, oSetting, oAny,
                         DataModelIds::OBSERVER_PRIORITY_FEATURE_SYNC);
    if (e == DataModelIds::SETTINGS_DEFAULT || e == DataModelIds::SETTINGS_ANY)
        RegisterObserver(*m_poFeatureChangeDebugger, DataModelIds::SETTINGS_DEFAULT, oSetting, oAny,
                         DataModelIds::OBSERVER_PRIORITY_FEATURE_SYNC);
}

// The mirror of the registration: instance, setting, change and priority have to match what was
// registered. After registering with `SETTINGS_ANY`, removing with `SETTINGS_CURRENT` leaves the
// registration for the defaults in place.
void DataModelManager::UnregisterFeatureChangeDebugger(const SettingsInstanceId& oInstance,
                                                       const SettingIdWithContext& oSetting)
{
    if (m_poFeatureChangeDebugger == nullptr)
        return;
    const DataModelIds::SettingsEnum e = oInstance.GetSettingsEnum();
    const FeatureChangeId oAny(DataModelIds::FEAT_CHANGE_ANY);
    if (e == DataModelIds::SETTINGS_CURRENT || e == DataModelIds::SETTINGS_ANY)
        UnregisterObserver(*m_poFeatureChangeDebugger, DataModelIds::SETTINGS_CURRENT, oSetting,
                           oAny, DataModelIds::OBSERVER_PRIORITY_FEATURE_SYNC);
    if (e == DataModelIds::SETTINGS_DEFAULT || e == DataModelIds::SETTINGS_ANY)
        UnregisterObserver(*m_poFeatureChangeDebugger, DataModelIds::SETTINGS_DEFAULT, oSetting,
                           oAny, DataModelIds::OBSERVER_PRIORITY_FEATURE_SYNC);
}

// ---- Population ---------------------------------------------------------

void DataModelManager::RefusePopulationTwice() const
{
    // Both ways of filling a model come through here first. A model takes its data once; a second
    // attempt throws before it has changed anything.
    if (m_fPopulated)
        QD_THROW(ExceptionInvalidArgument);
}

// Extends the list with the sources that sources bring along, level by level. If A and B are
// given, A offers C and C offers D, the additions start as [C], the nested call makes them [C, D],
// and the list ends as A, B, C, D. Duplicates are kept, so a source offered twice takes part
// twice. The recursion ends when a level offers nothing, so sources must not offer each other in a
// circle.
void DataModelManager::AllowDataSourcesToProvideAdditionalDataSourceObjects(
    std::vector<DataSource*>& vpoSources)
{
    std::vector<DataSource*> vpoAdditions;
    // The loops over the sources walk a copy of the list, so a change to the list while a source
    // runs cannot upset the iteration.
    for (DataSource* po : std::vector<DataSource*>(vpoSources))
    {
        std::vector<DataSource*> vpoOwn;
        po->ProvideAdditionalDataSourceObjects(vpoOwn);
        vpoAdditions.insert(vpoAdditions.end(), vpoOwn.begin(), vpoOwn.end());
    }
    if (vpoAdditions.empty())
        return;
    // Asks only the new sources, since those already in the list have just had their turn.
    AllowDataSourcesToProvideAdditionalDataSourceObjects(vpoAdditions);
    vpoSources.insert(vpoSources.end(), vpoAdditions.begin(), vpoAdditions.end());
}

// Comes before any source integrates, so a source hears of changes made by sources that stand
// before it in the list as well as after it.
void DataModelManager::AllowDataSourcesToRegisterForIntegrateSourceDataChanges(
    std::vector<DataSource*>& vpoSources)
{
    for (DataSource* po : std::vector<DataSource*>(vpoSources))
    {
        QD_OPEN_EXECUTION_CONTEXT(ECIE_REGISTER_FOR_INTEGRATE_SOURCE_DATA);
        po->RegisterForIntegrateSourceDataChanges(*this);
    }
}

// Gives each source the model's integration interfaces to keep for later upgrades. Population has
// no later step that takes them back, unlike the registrations around it.
void DataModelManager::
    AllowDataSourcesToSaveSourceDataIntegratorInterfacesReferenceForUpgradeHandling(
        std::vector<DataSource*>& vpoSources)
{
    for (DataSource* po : std::vector<DataSource*>(vpoSources))
    {
        QD_OPEN_EXECUTION_CONTEXT(ECIE_REGISTER_FOR_INTEGRATE_SOURCE_DATA);
        po->SaveSourceDataIntegratorInterfacesReferenceForUpgradeHandling(*this);
    }
}

// Runs in list order: a later source works on stores that the earlier ones have already changed,
// so the order of the list is part of the result.
void DataModelManager::IntegrateSourceDataFromDataSources(std::vector<DataSource*>& vpoSources)
{
    QD_OPEN_EXECUTION_CONTEXT(ECIE_INTEGRATE_SOURCE_DATA_FROM_DATA_SOURCES);
    for (DataSource* po : std::vector<DataSource*>(vpoSources))
    {
        QD_OPEN_EXECUTION_CONTEXT(ECIE_INTEGRATE_SOURCE_DATA);
        po->IntegrateSourceData(*this);
    }
}

// Ends what `AllowDataSourcesToRegisterForIntegrateSourceDataChanges` began. It has to get the
// same list, or a source would stay registered.
void DataModelManager::AllowDataSourcesToUnregisterForIntegrateSourceDataChanges(
    std::vector<DataSource*>& vpoSources)
{
    for (DataSource* po : std::vector<DataSource*>(vpoSources))
    {
        QD_OPEN_EXECUTION_CONTEXT(ECIE_UNREGISTER_FOR_INTEGRATE_SOURCE_DATA);
        po->UnregisterForIntegrateSourceDataChanges(*this);
    }
}

// The counterpart for the second phase, in which sources work on the current settings and no
// longer on capabilities and defaults.
void DataModelManager::AllowDataSourcesToRegisterForUpdateCurrentSettingsChanges(
    std::vector<DataSource*>& vpoSources)
{
    for (DataSource* po : std::vector<DataSource*>(vpoSources))
    {
        QD_OPEN_EXECUTION_CONTEXT(ECIE_REGISTER_FOR_UPDATE_CURRENT_SETTINGS);
        po->RegisterForCurrentSettingsChanges(*this);
    }
}

void DataModelManager::AllowDataSourcesToSaveFeatureServicesReferenceForUpgradeHandling(
    std::vector<DataSource*>& vpoSources)
{
    for (DataSource* po : std::vector<DataSource*>(vpoSources))
    {
        QD_OPEN_EXECUTION_CONTEXT(ECIE_REGISTER_FOR_INTEGRATE_SOURCE_DATA);
        po->SaveFeatureServicesReferenceForUpgradeHandling(*this);
    }
}

// Also in list order, so where two sources set the same feature, the later one acts on the earlier
// one's result.
void DataModelManager::UpdateCurrentSettingsByDataSources(std::vector<DataSource*>& vpoSources)
{
    QD_OPEN_EXECUTION_CONTEXT(ECIE_UPDATE_CURRENT_SETTINGS_BY_DATA_SOURCES);
    for (DataSource* po : std::vector<DataSource*>(vpoSources))
    {
        QD_OPEN_EXECUTION_CONTEXT(ECIE_UPDATE_CURRENT_SETTINGS);
        po->UpdateCurrentSettings(*this);
    }
}

void DataModelManager::AllowDataSourcesToUnregisterForUpdateCurrentSettingsChanges(
    std::vector<DataSource*>& vpoSources)
{
    for (DataSource* po : std::vector<DataSource*>(vpoSources))
    {
        QD_OPEN_EXECUTION_CONTEXT(ECIE_UNREGISTER_FOR_UPDATE_CURRENT_SETTINGS);
        po->UnregisterForCurrentSettingsChanges(*this);
    }
}

// The common end of both ways of population. The member and the capabilities manager are switched
// to the active set together, so that both go on reading the same defaults.
void DataModelManager::FinishIntegration()
{
    GetDefaultSettingsRef().SetPostProcessingEnabled(true);
    m_eDefaultSet = DEFAULT_SETTINGS_ACTIVE;
    GetCapabilitiesManagerRef().SetCurrentDefaultSet(m_eDefaultSet);
}

// Fills the model in two phases: the sources integrate capabilities and defaults, then the current
// settings are copied from the active defaults and updated by the sources. `vpoSources` is
// extended in place, so after the call the caller's list also holds the model's own sources and
// those the sources brought along. The sources stay the property of whoever made them.
void DataModelManager::PopulateFromSourceData(std::vector<DataSource*>& vpoSources,
                                              bool fAddOwnDataSources)
{
    RefusePopulationTwice();
    // Set before the work starts, so a population that fails halfway also counts and cannot be
    // tried again on this model.
    m_fPopulated = true;
    QD_OPEN_EXECUTION_CONTEXT(ECIE_DM_POPULATE_FROM_SOURCE_DATA);
    // A hold that outlasts this method. Starting from depth 0 it makes 1; the hold around the
    // current settings below raises that to 2 and back to 1, and `FinishDeferredPopulation`
    // removes the last one.
    if (m_fDeferEngine)
        m_oFeatureChanges.DisableObserverNotification();
    if (fAddOwnDataSources)
    {
        // The model's own sources come after the caller's and so integrate after them. Two of them
        // are lazy parts that are made here.
        for (DataSource* po : std::initializer_list<DataSource*>{
                 &m_oJobTypeHandler, &m_oDefaultModelHandler, &m_oLanFaxPasscodeHandler,
                 &m_oFinisherProfileHandler, &m_oPerfectBindingHandler,
                 &m_oBypassMediaTypeImageShiftHandler, &GetStoredJobsSource(), &GetMediaHandler(),
                 &m_oMediaWeightHandler, &m_oSpecialPagesDataSource, &m_oJobTicketDataSource,
                 &m_oCbrDataSource, &m_oResolutionHandler, &m_oImageOverlayHandler,
                 &m_oHandlerController, &m_oJobTicketCapabilitiesHandler})
            vpoSources.push_back(po);
    }
    // These two take part even when the model's own sources are left out. Only the sources found
    // by the next step come after them.
    vpoSources.push_back(&m_oFeatureContextTracker);
    vpoSources.push_back(&m_oUpgradeImportedDataHandler);
    AllowDataSourcesToProvideAdditionalDataSourceObjects(vpoSources);

    {
        QD_OPEN_EXECUTION_CONTEXT(ECIE_DM_INTEGRATE_SOURCE_DATA_BLOCK);
        AllowDataSourcesToRegisterForIntegrateSourceDataChanges(vpoSources);
        AllowDataSourcesToSaveSourceDataIntegratorInterfacesReferenceForUpgradeHandling(vpoSources);
        // Holds the notifications while the sources integrate, so observers see the finished
        // result of the phase and not each single step.
        MassSetScope oMassSet(*this);
        IntegrateSourceDataFromDataSources(vpoSources);
        {
            QD_OPEN_EXECUTION_CONTEXT(
                ECIE_ENABLE_SUPPORTED_FEATURE_NOTIFICATIONS_FOR_DEFAULT_SETTINGS);
            // The features supported so far are announced first, and only then is the sending of
            // later changes switched on. Both happen inside the mass set.
            SupportedFeatureNotificationManager& oSupported =
                GetSupportedFeatureNotificationManager();
            oSupported.NotifySupportedFeatures(DataModelIds::SETTINGS_DEFAULT);
            oSupported.EnableSupportedFeatureNotifications(DataModelIds::SETTINGS_DEFAULT);
        }
        {
            QD_OPEN_EXECUTION_CONTEXT(ECIE_SEND_NOTIFICATIONS_AFTER_INTEGRATE_SOURCE_DATA);
            // The held notifications go out before the switch to the active set, so the observers
            // they reach still find the default set used during integration.
            oMassSet.End();
            FinishIntegration();
        }
        // Only after the mass set has ended, because the sources are meant to receive the
        // notifications it releases.
        AllowDataSourcesToUnregisterForIntegrateSourceDataChanges(vpoSources);
    }

    // Called only to have the services made before the sources turn to the current settings.
    GetSpecialPagesServices();

    QD_OPEN_EXECUTION_CONTEXT(ECIE_DM_UPDATE_CURRENT_SETTINGS_BLOCK);
    AllowDataSourcesToRegisterForUpdateCurrentSettingsChanges(vpoSources);
    AllowDataSourcesToSaveFeatureServicesReferenceForUpgradeHandling(vpoSources);
    // In a deferred population this step is left to `FinishDeferredPopulation`. Otherwise the
    // engine is ready before the first value reaches the current settings.
    if (!m_fDeferEngine)
        InitializeConstraintEngine();
    GetRequiredFeatureHandler().StartEnforcingRequiredFeatures();
    Settings& oCurrent = GetCurrentSettingsRef();
    // Announces the job, the root of the current settings, before the settings are filled and
    // before the hold below begins; in a deferred population the earlier hold already applies.
    // `release` hands the clone to the shared pointer, which then owns it.
    FeatureChangeObserverManager::SendFeatureChangeNotification(
        m_oFeatureChanges, DataModelIds::SETTINGS_CURRENT,
        SharedSettingIdWithContextPtr(
            FeatureIdWithContext(FeatureId(DataModelIds::FEAT_JOB)).Clone().release()),
        FeatureChangeId(DataModelIds::FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED));
    // From here until the matching enable below, copying the defaults and the updates by the
    // sources raise no notifications of their own.
    m_oFeatureChanges.DisableObserverNotification();
    {
        QD_OPEN_EXECUTION_CONTEXT(ECIE_INIT_CURRENT_SETTINGS_FROM_DEFAULTS);
        // Assigns through the reference, so the contents change while the object stays at its
        // address. Parts that already hold a reference to it, such as the required-feature
        // handler, stay valid.
        oCurrent = GetDefaultSettingsRef().GetSettings(DEFAULT_SETTINGS_ACTIVE);
    }
    StatusFeatureManager& oStatus = GetStatusFeatureManager();
    // Enabled only after the defaults have been copied in. The pointer given to the capabilities
    // next is a plain one that the destructor clears.
    oStatus.Enable();
    GetCapabilitiesManagerRef().SetStatusFeatureManager(&oStatus);
    // The current settings hold the status features from here on: their
    // changes reach the supported features of the collections holding them.
    oCurrent.GetSettingsContext().SetStatusFeatureHook(&oCurrent.GetSettingsContext());
    // Comes after the status hook is set, so the changes the sources make to status features
    // already go through it.
    UpdateCurrentSettingsByDataSources(vpoSources);
    {
        QD_OPEN_EXECUTION_CONTEXT(ECIE_ENABLE_ALL_SUPPORTED_FEATURE_NOTIFICATION_INFRASTRUCTURE);
        SupportedFeatureNotificationManager& oSupported = GetSupportedFeatureNotificationManager();
        // The same order as for the defaults above: announce first, then follow changes. It could
        // not come earlier, because the current settings had no contents until now.
        oSupported.NotifySupportedFeatures(DataModelIds::SETTINGS_CURRENT);
        oSupported.EnableSupportedFeatureNotifications(DataModelIds::SETTINGS_CURRENT);
        // The active defaults and the current settings both get the manager, so changes in either
        // collection reach it.
        GetDefaultSettingsRef()
            .GetSettings(DEFAULT_SETTINGS_ACTIVE)
            .GetSettingsContext()
            .SetSupportedFeatureNotificationManager(&oSupported);
        oCurrent.GetSettingsContext().SetSupportedFeatureNotificationManager(&oSupported);
    }
    {
        QD_OPEN_EXECUTION_CONTEXT(ECIE_SEND_NOTIFICATIONS_AFTER_UPDATE_CURRENT_SETTINGS);
        // Ends the hold taken before the defaults were copied. In a deferred population one hold
        // remains and the notifications keep waiting.
        m_oFeatureChanges.EnableObserverNotification();
    }
    {
        QD_OPEN_EXECUTION_CONTEXT(ECIE_UPDATE_DATAMODEL_WITH_BIDI_STATUS_DURING_DATAMODEL_INIT);
        // Lets the listeners bring device status into the model; the call after it passes on the
        // feature changes this caused, before the validations below.
        ProcessEvent(EventNotification(
            EventId(DataModelIds::EVENT_UPDATE_DATAMODEL_WITH_BIDI_STATUS_DURING_DATAMODEL_INIT)));
        NotifyObservers();
    }
    {
        QD_OPEN_EXECUTION_CONTEXT(ECIE_ACTIVE_DEFAULTS_CAPABILITIES_VALIDATION);
        // The defaults are validated before the current settings. In a deferred population all
        // three passes return at once, because `ExecuteCapabilitiesValidationOnSettings` checks
        // the flag.
        ExecuteCapabilitiesValidationOnSettings(
            GetDefaultSettingsRef().GetSettings(DEFAULT_SETTINGS_ACTIVE), 1, 2);
    }
    {
        QD_OPEN_EXECUTION_CONTEXT(ECIE_SUPPLEMENTAL_DEFAULTS_CAPABILITIES_VALIDATION);
        ExecuteCapabilitiesValidationOnSettings(
            GetDefaultSettingsRef().GetSettings(DEFAULT_SETTINGS_SUPPLEMENTAL), 2, 1);
    }
    {
        QD_OPEN_EXECUTION_CONTEXT(ECIE_CURRENT_SETTINGS_CAPABILITIES_VALIDATION);
        ExecuteCapabilitiesValidationOnSettings(oCurrent, 1, 2);
    }
    {
        QD_OPEN_EXECUTION_CONTEXT(ECIE_EVENT_CURRENT_SETTINGS_INITIALIZED);
        // Sent while the sources are still registered for the current settings, so they hear of
        // changes that listeners make in answer to it.
        ProcessEvent(
            EventNotification(EventId(DataModelIds::EVENT_CURRENT_SETTINGS_FULLY_INITIALIZED)));
    }
    AllowDataSourcesToUnregisterForUpdateCurrentSettingsChanges(vpoSources);
    // Registered only now, so a default-all event raised during population does not start
    // `HandleDefaultAllEvent` on half-filled settings.
    RegisterObserver(*this, EventId(DataModelIds::EVENT_DRIVER_DEFAULT_ALL),
                     DataModelIds::OBSERVER_PRIORITY_EVENT_DEFAULT);
    {
        QD_OPEN_EXECUTION_CONTEXT(ECIE_EVENT_CAN_UPDATE_CURRENT_SETTINGS_AFTER_DM_INIT);
        // The last step: the sources are unregistered and the default-all handler is in place
        // before listeners may start changing settings.
        ProcessEvent(EventNotification(
            EventId(DataModelIds::EVENT_CAN_UPDATE_CURRENT_SETTINGS_AFTER_DATA_MODEL_INIT)));
    }
}

void DataModelManager::FinishDeferredPopulation()
{
    // Does nothing for a model that did not defer, has not been populated or was finished before,
    // so a caller may call it without checking.
    if (!m_fDeferEngine || !m_fPopulated || m_fDeferredFinished)
        return;
    // Both flags change before the work, so a call from an observer notified below returns at
    // once. Clearing `m_fDeferEngine` also lets validations run again.
    m_fDeferredFinished = true;
    m_fDeferEngine = false;
    InitializeConstraintEngine();
    // Removes the hold `PopulateFromSourceData` left behind. The depth is tested because a model
    // filled from saved state never took that hold.
    if (m_oFeatureChanges.GetNotificationDisableDepth() > 0)
        m_oFeatureChanges.EnableObserverNotification();
    NotifyObservers();
}

void DataModelManager::PopulateFromStateData(const ByteBuffer& oState,
                                             SourceOfTranslatorDataEnum eSource,
                                             ImportListOfValuesActionEnum eAction,
                                             FeaturesParticipatingInFormatEnum eChannel,
                                             IncludeOrExcludeContextsEnum eContexts,
                                             IncludeOrExcludeFeaturesEnum eFeatures)
{
    RefusePopulationTwice();
    QD_OPEN_EXECUTION_CONTEXT(ECIE_DM_POPULATE_FROM_STATE_DATA);
    // The state is read and checked whole inside this call before any store changes, so a
    // malformed state is refused with the model untouched.
    ImportDataModelState(oState, eSource, eAction, eChannel, eContexts, eFeatures);
    // Set after the import, unlike in `PopulateFromSourceData`: when the import throws, the model
    // still counts as unfilled and another state may be tried.
    m_fPopulated = true;
    FinishIntegration();
    // Takes off one hold at most, and none when the depth is 0.
    if (m_oFeatureChanges.GetNotificationDisableDepth() > 0)
        m_oFeatureChanges.EnableObserverNotification();
}

void DataModelManager::ExecuteCapabilitiesValidationOnSettings(Settings& oSettings,
                                                               std::int32_t iMode,
                                                               std::int32_t iEnforceRequired)
{
    // While the engine is deferred, validation is skipped altogether, and callers need no test of
    // their own.
    if (m_fDeferEngine)
        return;
    // Collects the corrections the validator makes, so the observers are told once, after the
    // whole collection has been judged.
    MassSetScope oMassSet(*this);
    SettingsValidator oValidator(
        GetCapabilitiesManagerRef(),
        std::make_unique<SettingsValidationAttributeFilter>(
            GetFeaturePolicies(), IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE, 3),
        oSettings);
    oValidator.ValidateSettings(iMode, iEnforceRequired);
    QD_OPEN_EXECUTION_CONTEXT(ECIE_SEND_NOTIFICATIONS_AFTER_CAPABILITIES_VALIDATION);
    oMassSet.End();
}

// ---- Translators and filters --------------------------------------------

std::unique_ptr<AttributeFilter> DataModelManager::CreateAttributeFilter(
    FeaturesParticipatingInFormatEnum eChannel, IncludeOrExcludeContextsEnum eContexts,
    IncludeOrExcludeFeaturesEnum eFeatures)
{
    // The result may be null. The translator factories below pass that on by returning null
    // themselves, so their callers have to test for it.
    return CreateChannelAttributeFilter(GetFeaturePolicies(), m_eMode, eChannel, eContexts,
                                        eFeatures);
}

std::unique_ptr<AttributeBytesListTranslator> DataModelManager::CreateAttributeBytesListTranslator(
    std::unique_ptr<AttributeFilter> poFilter, Settings& oSettings)
{
    // No filter means no translator: the settings are never handed over unfiltered.
    if (poFilter == nullptr)
        return nullptr;
    return std::make_unique<AttributeBytesListTranslator>(std::move(poFilter), oSettings);
}

std::unique_ptr<VpifTranslator> DataModelManager::GetVpifTranslator(
    std::unique_ptr<AttributeFilter> poFilter)
{
    if (poFilter == nullptr)
        return nullptr;
    // Works on the current settings only. The argument list makes the capabilities manager, the
    // special-pages services and the current settings if they do not exist yet.
    return std::make_unique<VpifTranslator>(&GetCapabilitiesIntegrator(), this,
                                            GetFeaturePolicies(), &m_oUpgradeServices,
                                            &GetSpecialPagesServices(), m_sDataFilesRootPath,
                                            std::move(poFilter), GetCurrentSettingsRef());
}

std::unique_ptr<VpifTranslator> DataModelManager::GetVpifTranslator(
    FeaturesParticipatingInFormatEnum eChannel)
{
    return GetVpifTranslator(
        CreateAttributeFilter(eChannel, IOECONTEXT_EXCLUSIVE, IOEFE_INCLUSIVE));
}

std::unique_ptr<AttributeBytesListTranslator> DataModelManager::CreateAttributeBytesListTranslator(
    Settings& oSettings, FeaturesParticipatingInFormatEnum eChannel,
    IncludeOrExcludeContextsEnum eContexts, IncludeOrExcludeFeaturesEnum eFeatures)
{
    return CreateAttributeBytesListTranslator(CreateAttributeFilter(eChannel, eContexts, eFeatures),
                                              oSettings);
}

// Finds the store for a settings number, making it if needed. `eSet` counts only for
// `SETTINGS_DEFAULT`; the supplemental and printer numbers name their set themselves and ignore
// it.
Settings& DataModelManager::GetStore(DataModelIds::SettingsEnum eSettings, DefaultSettingsEnum eSet)
{
    switch (eSettings)
    {
        case DataModelIds::SETTINGS_CURRENT:
            return GetCurrentSettingsRef();
        case DataModelIds::SETTINGS_DEFAULT:
            return GetDefaultSettingsRef().GetSettings(eSet);
        case DataModelIds::SETTINGS_CAPABILITIES:
            return GetCapabilitiesManagerRef().GetCapabilitiesStore();
        case DataModelIds::SETTINGS_SUPPLEMENTAL_DEFAULT:
            return GetDefaultSettingsRef().GetSettings(DEFAULT_SETTINGS_SUPPLEMENTAL);
        case DataModelIds::SETTINGS_PRINTER_DEFAULT:
            return GetDefaultSettingsRef().GetSettings(DEFAULT_SETTINGS_PRINTER);
        default:
            // Numbers that name no single store, such as `SETTINGS_ANY`, end here with an
            // exception.
            QD_THROW(ExceptionIndexOutOfBounds);
    }
}

std::unique_ptr<AttributeBytesListTranslator> DataModelManager::CreateAttributeBytesListTranslator(
    DataModelIds::SettingsEnum eSettings, DefaultSettingsEnum eSet,
    FeaturesParticipatingInFormatEnum eChannel, IncludeOrExcludeContextsEnum eContexts,
    IncludeOrExcludeFeaturesEnum eFeatures)
{
    // An unknown settings number throws from `GetStore`, while a missing filter gives null, so the
    // two failures reach the caller in different ways.
    return CreateAttributeBytesListTranslator(GetStore(eSettings, eSet), eChannel, eContexts,
                                              eFeatures);
}

std::unique_ptr<AttributeBytesListTranslator>
DataModelManager::GetAttributeBytesListTranslatorForCapabilities(
    FeaturesParticipatingInFormatEnum eChannel)
{
    return CreateAttributeBytesListTranslator(GetCapabilitiesManagerRef().GetCapabilitiesStore(),
                                              eChannel, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);
}

std::unique_ptr<AttributeBytesListTranslator>
DataModelManager::GetAttributeBytesListTranslatorForActiveDefaults(
    FeaturesParticipatingInFormatEnum eChannel)
{
    return GetAttributeBytesListTranslatorForDefaults(eChannel);
}

// ---- Saved state --------------------------------------------------------

AttributeBytesRawList DataModelManager::ExportAttributeBytesRawList(
    DataModelIds::SettingsEnum eSettings, DefaultSettingsEnum eSet,
    FeaturesParticipatingInFormatEnum eChannel, IncludeOrExcludeContextsEnum eContexts,
    IncludeOrExcludeFeaturesEnum eFeatures)
{
    std::unique_ptr<AttributeBytesListTranslator> po =
        CreateAttributeBytesListTranslator(eSettings, eSet, eChannel, eContexts, eFeatures);
    auto* poTranslator = dynamic_cast<AttributeBytesListTranslator*>(po.get());
    // Without a translator the result is an empty list, which the caller cannot tell from a store
    // with nothing to export.
    if (poTranslator == nullptr)
        return AttributeBytesRawList();
    return poTranslator->ExportSettings();
}

void DataModelManager::ImportAttributeBytesList(
    const AttributeBytesList& oList, SourceOfTranslatorDataEnum eSource,
    ImportListOfValuesActionEnum eAction, DataModelIds::SettingsEnum eSettings,
    DefaultSettingsEnum eSet, FeaturesParticipatingInFormatEnum eChannel,
    IncludeOrExcludeContextsEnum eContexts, IncludeOrExcludeFeaturesEnum eFeatures)
{
    // `false` says that nobody has read the list through yet, so it takes the `ImportSettings`
    // path.
    ImportAttributeBytesList(oList, false, eSource, eAction, eSettings, eSet, eChannel, eContexts,
                             eFeatures);
}

void DataModelManager::ImportAttributeBytesList(
    const AttributeBytesList& oList, bool fChecked, SourceOfTranslatorDataEnum eSource,
    ImportListOfValuesActionEnum eAction, DataModelIds::SettingsEnum eSettings,
    DefaultSettingsEnum eSet, FeaturesParticipatingInFormatEnum eChannel,
    IncludeOrExcludeContextsEnum eContexts, IncludeOrExcludeFeaturesEnum eFeatures)
{
    std::unique_ptr<AttributeBytesListTranslator> po =
        CreateAttributeBytesListTranslator(eSettings, eSet, eChannel, eContexts, eFeatures);
    auto* poTranslator = dynamic_cast<AttributeBytesListTranslator*>(po.get());
    if (poTranslator == nullptr)
        return;
    // `fChecked` is a promise by the caller that `CheckWholeList` has passed for this very list.
    // `ImportDataModelState` gives it after checking all the lists.
    if (fChecked)
        poTranslator->ImportCheckedSettings(oList, eSource, eAction);
    else
        poTranslator->ImportSettings(oList, eSource, eAction);
}

void DataModelManager::ExportDataModelState(ByteBuffer& oOut,
                                            FeaturesParticipatingInFormatEnum eChannel,
                                            IncludeOrExcludeContextsEnum eContexts,
                                            IncludeOrExcludeFeaturesEnum eFeatures)
{
    // Each store's items are written once, straight into the state, name
    // space by name space in ascending number (the order of the indexed
    // list that carries them); the selector of the active defaults is name
    // space 0.
    struct NameSpace
    {
        // The number the name space carries in the state; the other two fields are the arguments
        // for the translator that writes it.
        std::int32_t iNumber;
        DataModelIds::SettingsEnum eSettings;
        DefaultSettingsEnum eSet;
    };
    // For the default sets the number of the set doubles as the number of the name space, and the
    // import casts it back to the set. This table and `kaiStateNameSpaces` must list the same
    // numbers: one missing there would be written but never read.
    std::array<NameSpace, 7> aoNameSpaces{{
        {DataModelIds::SETTINGS_CAPABILITIES, DataModelIds::SETTINGS_CAPABILITIES,
         DEFAULT_SETTINGS_ACTIVE},
        {DataModelIds::SETTINGS_CURRENT, DataModelIds::SETTINGS_CURRENT, DEFAULT_SETTINGS_ACTIVE},
        {DEFAULT_SETTINGS_STANDARD, DataModelIds::SETTINGS_DEFAULT, DEFAULT_SETTINGS_STANDARD},
        {DEFAULT_SETTINGS_OVERRIDDEN, DataModelIds::SETTINGS_DEFAULT, DEFAULT_SETTINGS_OVERRIDDEN},
        {DEFAULT_SETTINGS_SUPPLEMENTAL, DataModelIds::SETTINGS_DEFAULT,
         DEFAULT_SETTINGS_SUPPLEMENTAL},
        {DEFAULT_SETTINGS_PRINTER, DataModelIds::SETTINGS_DEFAULT, DEFAULT_SETTINGS_PRINTER},
        {0, DataModelIds::SETTINGS_DEFAULT, DEFAULT_SETTINGS_ACTIVE},
    }};
    // Sorted at run time, so the table above can stay in an order that suits the reader and does
    // not depend on the values of the enumerators.
    std::sort(aoNameSpaces.begin(), aoNameSpaces.end(),
              [](const NameSpace& a, const NameSpace& b) { return a.iNumber < b.iNumber; });
    // Written aside and swapped in, so that a failure leaves `oOut` as it
    // was; an empty `oOut` lends its room.
    ByteBuffer oState;
    // A buffer with contents is left alone until the final swap. An empty one has nothing to lose,
    // so its storage is taken over for the writing.
    if (oOut.empty())
        oState.swap(oOut);
    AttributeBytesNameSpaces::AppendNameSpacesStateHead(oState);
    {
        // The appender writes into `oState`; its block ends before the buffer is swapped away.
        AttributeBytesRawListAppender oAppender(oState);
        for (const NameSpace& o : aoNameSpaces)
        {
            // The list is opened and closed even when no translator can be made. The name space is
            // then present but empty, which the import tells apart from one that is missing.
            const AttributeBytesRawListAppender::NestedListMark oMark =
                oAppender.BeginNestedList(AttributeBytesNameSpacesId(o.iNumber), 0, true);
            // The selector is a single item: feature 0 with the number of the active set as its
            // integer value. With the overridden set active, that value is
            // `DEFAULT_SETTINGS_OVERRIDDEN`.
            if (o.iNumber == 0)
                oAppender.Add(
                    AttributeBytesFeatureId(0),
                    AttributeBytesIntegerValue(GetDefaultSettingsRef().GetActiveDefaultSettings()));
            else if (const std::unique_ptr<AttributeBytesListTranslator> po =
                         CreateAttributeBytesListTranslator(o.eSettings, o.eSet, eChannel,
                                                            eContexts, eFeatures))
                po->ExportSettings(oAppender);
            oAppender.EndNestedList(oMark);
        }
        oAppender.Commit();
    }
    // Reached only when everything was written; the former contents of `oOut` go away with
    // `oState`.
    oOut.swap(oState);
}

void DataModelManager::ImportDataModelState(const ByteBuffer& oState,
                                            SourceOfTranslatorDataEnum eSource,
                                            ImportListOfValuesActionEnum eAction,
                                            FeaturesParticipatingInFormatEnum eChannel,
                                            IncludeOrExcludeContextsEnum eContexts,
                                            IncludeOrExcludeFeaturesEnum eFeatures)
{
    // The state may come from a user-writable place: every name space is
    // read and checked whole before any store changes.
    const AttributeBytesNameSpaces oNameSpaces(oState, nullptr);
    // One place for each entry of `kaiStateNameSpaces`, at the same position. A null means that
    // the state lacks that name space.
    std::array<std::unique_ptr<AttributeBytesRawList>, kaiStateNameSpaces.size()> apoLists;
    for (std::size_t u = 0; u < kaiStateNameSpaces.size(); ++u)
    {
        const AttributeBytesNameSpacesId oId(kaiStateNameSpaces[u]);
        // A name space that is absent is no error; its store is not touched later.
        if (!oNameSpaces.Exists(oId))
            continue;
        apoLists[u] = std::make_unique<AttributeBytesRawList>();
        oNameSpaces.GetNameSpaceAttributes(oId, *apoLists[u]);
        AttributeBytesListTranslator::CheckWholeList(*apoLists[u]);
    }
    // -1 stands for "no selector found". The number is applied at the very end, after the stores
    // have been filled.
    std::int32_t iSelector = -1;
    // `back` is the selector's list only because 0 stands last in `kaiStateNameSpaces`; the loop
    // over the stores below relies on the same position.
    if (const auto& poSelector = apoLists.back())
    {
        const std::unique_ptr<AttributeBytesListIterator> poIt(poSelector->GetIterator());
        while (poSelector->IsValid(*poIt))
        {
            const AttributeBytes oItem = poSelector->GetNextAttributeBytes(*poIt);
            const auto* poId =
                dynamic_cast<const AttributeBytesFeatureId*>(&oItem.GetAttributeBytesId());
            const auto* poValue =
                dynamic_cast<const AttributeBytesIntegerValue*>(&oItem.GetAttributeBytesValue());
            // Items with another number or a value that is not an integer are passed over. If
            // several items fit, the last one counts.
            if (poId != nullptr && poId->GetFeatureId() == 0 && poValue != nullptr)
                iSelector = poValue->GetValue();
        }
    }

    // Stops one short of the end: of the seven entries the first six are stores and the last is
    // the selector. The capabilities come first, then the current settings, then the default sets.
    for (std::size_t u = 0; u + 1 < kaiStateNameSpaces.size(); ++u)
    {
        if (apoLists[u] == nullptr)
            continue;
        // Each list was read whole above.
        const std::int32_t i = kaiStateNameSpaces[u];
        // The capabilities are imported as data of the current version whatever `eSource` says;
        // the other stores follow the caller's argument.
        if (i == DataModelIds::SETTINGS_CAPABILITIES)
            ImportAttributeBytesList(*apoLists[u], true, E_INTERNAL_DATA_CURRENT_VERSION, eAction,
                                     DataModelIds::SETTINGS_CAPABILITIES, DEFAULT_SETTINGS_ACTIVE,
                                     eChannel, eContexts, eFeatures);
        else if (i == DataModelIds::SETTINGS_CURRENT)
            ImportAttributeBytesList(*apoLists[u], true, eSource, eAction,
                                     DataModelIds::SETTINGS_CURRENT, DEFAULT_SETTINGS_ACTIVE,
                                     eChannel, eContexts, eFeatures);
        else
            ImportAttributeBytesList(
                *apoLists[u], true, eSource, eAction, DataModelIds::SETTINGS_DEFAULT,
                static_cast<DefaultSettingsEnum>(i), eChannel, eContexts, eFeatures);
    }
    // Only the sets that can be active are taken; any other number leaves
    // the selector as it is.
    if (iSelector == DEFAULT_SETTINGS_STANDARD || iSelector == DEFAULT_SETTINGS_OVERRIDDEN)
        GetDefaultSettingsRef().SetActiveDefaultSettings(
            static_cast<DefaultSettingsEnum>(iSelector));
}

void DataModelManager::ExportDataModelState(RegistryKey& oKey, const CVString& sValueName,
                                            FeaturesParticipatingInFormatEnum eChannel,
                                            IncludeOrExcludeContextsEnum eContexts,
                                            IncludeOrExcludeFeaturesEnum eFeatures)
{
    ByteBuffer oState;
    // The state is complete before the key is touched, so a failing export leaves the stored value
    // as it was.
    ExportDataModelState(oState, eChannel, eContexts, eFeatures);
    oKey.SetBytesValue(sValueName, oState);
}

void DataModelManager::ImportDataModelState(const RegistryKey& oKey, const CVString& sValueName,
                                            ImportListOfValuesActionEnum eAction,
                                            FeaturesParticipatingInFormatEnum eChannel,
                                            IncludeOrExcludeContextsEnum eContexts,
                                            IncludeOrExcludeFeaturesEnum eFeatures)
{
    ByteBuffer oState;
    // With no stored value the model stays unchanged. A stored one is imported as data that may
    // come from an older version.
    if (!oKey.GetValue(sValueName, oState))
        return;
    ImportDataModelState(oState, E_EXTERNAL_DATA_MAY_BE_OLD_VERSION, eAction, eChannel, eContexts,
                         eFeatures);
}

PersistentAttributes DataModelManager::ExportDataModelPersistentAttributes(
    FeaturesParticipatingInFormatEnum eChannel, IncludeOrExcludeContextsEnum eContexts,
    IncludeOrExcludeFeaturesEnum eFeatures)
{
    // Goes through the byte form, so the persistent attributes hold exactly what a saved state
    // would hold.
    ByteBuffer oState;
    ExportDataModelState(oState, eChannel, eContexts, eFeatures);
    return PersistentAttributes(AttributeBytesNameSpaces(oState, nullptr));
}

void DataModelManager::ImportDataModelPersistentAttributes(
    const PersistentAttributes& oAttributes, SourceOfTranslatorDataEnum eSource,
    ImportListOfValuesActionEnum eAction, FeaturesParticipatingInFormatEnum eChannel,
    IncludeOrExcludeContextsEnum eContexts, IncludeOrExcludeFeaturesEnum eFeatures)
{
    ByteBuffer oState;
    // Turned back into bytes, so the import makes the same checks here as for a state read from
    // elsewhere.
    oAttributes.GetAttributeBytesNameSpaces().GetAttributeBytesNameSpacesState(oState);
    ImportDataModelState(oState, eSource, eAction, eChannel, eContexts, eFeatures);
}

// ---- The default-all event ----------------------------------------------

void DataModelManager::ProcessNotification(const INotification& oNotification,
                                           std::uint32_t /*uiPriority*/)
{
    // A notification of another kind gives null here, and an event with another number is dropped
    // as well; only the default-all event goes on.
    const auto* po = dynamic_cast<const EventNotification*>(&oNotification);
    if (po == nullptr || po->GetEventId().GetEventEnum() != DataModelIds::EVENT_DRIVER_DEFAULT_ALL)
        return;
    HandleDefaultAllEvent();
}

void DataModelManager::HandleDefaultAllEvent()
{
    QD_OPEN_EXECUTION_CONTEXT(ECIE_EVENT_DRIVER_DEFAULT_ALL);
    // Holds the notifications over the import, the first validation and the completion event, so
    // observers do not see settings that are only partly reset.
    MassSetScope oMassSet(*this);
    {
        QD_OPEN_EXECUTION_CONTEXT(ECIE_IMPORT_ACTIVE_DEFAULT_SETTINGS);
        // Only features that pass the driver-defaults filter are taken from the active defaults;
        // the others keep their current values. The importer owns the filter and is gone before
        // validation starts.
        SettingsImporter oImporter(CreateAttributeFilter(FPE_DRIVER_DEFAULTS_FEATURES,
                                                         IOECONTEXT_EXCLUSIVE, IOEFE_INCLUSIVE),
                                   GetCurrentSettingsRef());
        oImporter.ImportSettings(GetDefaultSettingsRef().GetSettings(DEFAULT_SETTINGS_ACTIVE));
    }
    ExecuteCapabilitiesValidationOnCurrentSettings(2);
    ClearPrevious();
    // Sent before the mass set ends, so changes the listeners make in answer go out together with
    // those of the reset.
    ProcessEvent(EventNotification(EventId(DataModelIds::EVENT_DRIVER_DEFAULT_ALL_COMPLETED)));
    {
        QD_OPEN_EXECUTION_CONTEXT(ECIE_SEND_NOTIFICATIONS_AFTER_DEFAULT_ALL_EVENT);
        oMassSet.End();
    }
    {
        QD_OPEN_EXECUTION_CONTEXT(
            ECIE_CURRENT_SETTINGS_CAPABILITIES_VALIDATION_AFTER_CONSTRAINT_ENGINE);
        // The observers reached by the end of the mass set may have changed settings, so the
        // result is validated once more.
        ExecuteCapabilitiesValidationOnCurrentSettings(3);
    }
    // Comes last, so the output size is matched after the reset and both validations have settled
    // the other settings.
    GetMediaHandler().ResetOutputSizeToMatchApplicationSize();
}
