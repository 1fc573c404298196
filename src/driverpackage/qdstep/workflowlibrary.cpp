// The workflow library: builds the data model of one printer from the
// plug-in's data sources, reads the DEVMODE under work into it, lets the
// constraint engine resolve it and writes both parts of the DEVMODE back.
// One source, built as qdstepa, qdstepb and qdstepc (QD_WORKFLOW_TYPE 1, 2,
// 3); the fault builds of the tests change one export each (QD_WORKFLOW_FAULT).
#include "datamodel/attributes/datamodelids.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/datamodeldll/datamodelmanager.h"
#include "datamodel/featureref/booleanfeatureref.h"
#include "datamodel/featureref/bytesfeatureref.h"
#include "datamodel/featureref/integerfeatureref.h"
#include "datamodel/featureref/optioncapability.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/featureref/publiccompanions.h"
#include "datamodel/featureref/rangecapability.h"
#include "datamodel/featureref/stringcapability.h"
#include "datamodel/notifications/eventid.h"
#include "datamodel/notifications/eventnotification.h"
#include "datamodel/settings/featureservicesenums.h"
#include "driverpackage/qdstep/workflowcontract.h"
#include "environment/devicesettingsmanager.h"
#include "environment/printer.h"
#include "environment/productdata.h"
#include "platform/core/eventcounters.h"
#include "platform/core/lasterror.h"
#include "platform/printsystem/documentproperties.h"
#include "utilities/attributebytes/attributebytesnamespaces.h"
#include "utilities/attributebytes/attributebytesrawlist.h"
#include "utilities/attributebytes/persistentattributes.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/utilitiesdll/idatasource.h"
#include "utilities/utilitiesdll/privatedevmodeblock.h"
#include "utilities/utilitiesdll/productstringloader.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#ifndef QD_WORKFLOW_TYPE
#error "QD_WORKFLOW_TYPE names the library (1, 2 or 3)"
#endif

// The fault builds: 1 without "GetWorkflowObject", 2 with another interface
// version, 3 a release that throws a member of the family, 4 a release that
// throws an exception whose class lives in this library.
#ifndef QD_WORKFLOW_FAULT
#define QD_WORKFLOW_FAULT 0
#endif

namespace
{

using namespace DataModelIds;

// The passcode features whose string capabilities answer the passcode rules:
// kinds 2 to 4 the secure-print passcode ("job-password"), 5 to 7 the
// saved-job passcode ("job-originating-user-password").
constexpr auto kSecurePrintPasscode = FEAT_JOB_PASSWORD;
constexpr auto kSavedJobPasscode = FEAT_JOB_ORIGINATING_USER_PASSWORD;

/// Where the printer's device settings live in its driver data, and the
/// channel they go through both ways (the one of the DEVMODE, so that a
/// setting a DEVMODE carries can be a printer setting too).
constexpr const char16_t* kPrinterSettingsValue = u"VPrinterProperties";
constexpr FeaturesParticipatingInFormatEnum kPrinterSettingsChannel = FPE_DEVMODE_FEATURES;

/// The fault build 4 throws this class: its type information and destructor
/// live in this library only.
class WorkflowLibraryFault final : public std::exception
{
public:
    const char* what() const noexcept override { return "workflow library fault"; }
};

class WorkflowLibrary final : public IWorkflowLibraryObject
{
public:
    WorkflowLibrary() = default;
    WorkflowLibrary(const WorkflowLibrary&) = delete;
    WorkflowLibrary& operator=(const WorkflowLibrary&) = delete;
    ~WorkflowLibrary() override
    {
        // The model goes before the strings and the product data it uses.
        m_poModel.reset();
    }

    // Property sheets, worked by a script; the events pass.
    LONG DocumentPropertySheets(void* pvSheetInfo, std::intptr_t lParam) override
    {
        return RunSheet(pvSheetInfo, reinterpret_cast<WorkflowSheetScript*>(lParam));
    }
    LONG DevicePropertySheets(void* pvSheetInfo, std::intptr_t lParam) override
    {
        return RunSheet(pvSheetInfo, reinterpret_cast<WorkflowSheetScript*>(lParam));
    }
    /// The events pass. The start of a job and the end of a document are
    /// counted with what the library took for them (platform::GetEventCount),
    /// so that a host sees it.
    HRESULT DocumentEvent(const WorkflowDocumentEvent& oEvent,
                          ApplicationFeatureServicesBase*) override
    {
        if (oEvent.iEscape == platform::DOCUMENTEVENT_STARTDOCPOST)
            platform::CountEvent(WorkflowJobStartEventName(
                oEvent.iFaxKind, oEvent.fInteractive, oEvent.hdc != nullptr,
                oEvent.poJobDevmode != nullptr && !oEvent.poJobDevmode->empty()));
        else if (oEvent.iEscape == platform::DOCUMENTEVENT_ENDDOC ||
                 oEvent.iEscape == platform::DOCUMENTEVENT_ENDDOCPOST)
            platform::CountEvent(WorkflowDocumentEndEventName(oEvent.iEscape, oEvent.hdc != nullptr,
                                                              oEvent.cbIn, oEvent.cbOut));
        return S_OK;
    }
    int GetDocumentEventState(bool, bool) override { return 0; }
    /// The printer event's DEVMODE is the one under work: the data model
    /// goes into both of its parts, as after a load.
    void PrinterEventDevmodeWritten(DEVMODEW* poDevmode) override
    {
        if (poDevmode == nullptr)
            QD_THROW(ExceptionInvalidArgumentNullPointer);
        UpdatePublicAndPrivateDevmode();
    }

    bool BindToPrinter(HANDLE hPrinter) override
    {
        if (hPrinter == nullptr || hPrinter == INVALID_HANDLE_VALUE)
            return false;
        if (m_hPrinter == hPrinter && m_poProduct)
            return true;
        // The object serves one printer: a bound object given a new handle
        // of it (a later event's, a later session's) keeps what it built and
        // reaches the printer's data through the new handle.
        if (m_poProduct)
        {
            m_hPrinter = hPrinter;
            return true;
        }
        m_poModel.reset();
        m_poStrings.reset();
        m_poProduct = std::make_unique<ProductData>();
        try
        {
            // The product data of the printer's model (the model id of its
            // printer data), so that the plug-in reads the model's product
            // info ("LANFAX" among them). A printer without product data
            // still binds: the model then speaks the vocabulary's own texts.
            m_poProduct->Initialize(hPrinter, CVString(), ProductData::PrinterModelId, CVString());
        }
        catch (const VelkorException&)
        {
        }
        m_poStrings = std::make_unique<ProductStringLoader>(*m_poProduct);
        m_hPrinter = hPrinter;
        return true;
    }
    int GetWorkflowType() override { return QD_WORKFLOW_TYPE; }
    ProductStringLoader* GetProductStringLoader() override { return m_poStrings.get(); }
    ProductData* GetProductData() override { return m_poProduct.get(); }
    void SetDataSourcesReady(bool fReady) override { m_fDataSourcesReady = fReady; }
    void CompatibilityPacksUpdated(DWORD, DWORD) override
    {
        // What was built from the old packs is stale: the plug-in's cached
        // data-model information of the printer goes, so the next data model
        // is built from the new packs. The plug-in has read its product data
        // again already; the current data model stays until the next build,
        // because its caller may still hold its services.
        if (m_poProvider != nullptr && m_hPrinter != nullptr)
        {
            m_poProvider->DeleteDataModelInfoNuggets(m_hPrinter);
            m_poProvider->DeleteDataModelState(m_hPrinter);
        }
    }

    void SetSettingsApiMode(int iMode) override { m_iSettingsApiMode = iMode; }
    void SetSettingsApiCapabilities(DWORD dwCapabilities, DWORD) override
    {
        m_dwSettingsApiCapabilities = dwCapabilities;
    }

    int GetPasscodeLimit(HANDLE, int iKind, bool& fFound) override
    {
        fFound = false;
        const bool fMinimum = iKind == 2 || iKind == 5;
        const bool fMaximum = iKind == 3 || iKind == 6;
        if (!fMinimum && !fMaximum)
            return 0;
        std::unique_ptr<const StringCapability> poCapability = GetPasscodeCapability(iKind);
        if (!poCapability)
            return 0;
        fFound = true;
        return fMinimum ? poCapability->GetMinCharacters() : poCapability->GetMaxCharacters();
    }
    void GetPasscodeCharacters(CVString& sCharacters, HANDLE, int iKind, bool& fFound) override
    {
        fFound = false;
        if (iKind != 4 && iKind != 7)
            return;
        std::unique_ptr<const StringCapability> poCapability = GetPasscodeCapability(iKind);
        if (!poCapability)
            return;
        sCharacters = poCapability->GetSupportedCharacters();
        fFound = !sCharacters.IsEmpty();
    }

    bool CanInstantiateDataModel(DWORD, DWORD) override { return m_poStrings != nullptr; }
    void InstantiateDataModel(DWORD dwFirst, DWORD) override
    {
        if (!m_poStrings)
            QD_THROW(ExceptionWorkflowObjectNotInitialized);
        const DataModelModeEnum eMode =
            dwFirst == DM_MODE_DEVICE || dwFirst == DM_MODE_DOC_AND_DEVICE
                ? static_cast<DataModelModeEnum>(dwFirst)
                : DM_MODE_DOCUMENT;
        m_poModel.reset();
        m_poModel = std::make_unique<DataModelManager>(eMode, CVString(), *m_poStrings,
                                                       m_poServices, false, false);
    }

    void LoadSettingsInitializeDataModelAndWriteDevmode(IWorkflowFeatureManager* poFeatureManager,
                                                        int iMode, int, bool, bool) override
    {
        if (poFeatureManager != nullptr)
            m_poFeatureManager = poFeatureManager;
        BuildAndLoadDataModel(iMode == 3 ? DM_MODE_DOC_AND_DEVICE : DM_MODE_DOCUMENT);
        UpdatePublicAndPrivateDevmode();
    }

    void UpdatePublicAndPrivateDevmode() override
    {
        platform::PassHop("WorkflowLibrary::UpdatePublicAndPrivateDevmode");
        if (!m_poModel || !m_poModel->IsPopulated())
            QD_THROW(ExceptionWorkflowObjectNotInitialized);
        if (m_poFeatureManager != nullptr)
            m_poFeatureManager->SetCurrentMsSettingsFromDataModel(m_poModel->GetFeatureServices(),
                                                                  0, true);
        IWorkflowDevmode* poDevmode = CurrentDevmode();
        if (poDevmode == nullptr)
            return;
        AttributeBytesNameSpaces oNameSpaces;
        oNameSpaces.SetNameSpaceAttributes(
            PersistentAttributes::GetDataModelDocPropNameSpaceId(),
            m_poModel->ExportAttributeBytesRawList(SETTINGS_CURRENT, DEFAULT_SETTINGS_ACTIVE,
                                                   FPE_DEVMODE_FEATURES, IOECONTEXT_INCLUSIVE,
                                                   IOEFE_INCLUSIVE));
        // The device-capabilities name space of entry 1 is carried over as
        // it stands.
        if (std::unique_ptr<PersistentAttributes> poOld = ReadPersistedAttributes(*poDevmode))
        {
            AttributeBytesRawList oCaps;
            poOld->GetAttributeBytesListForNameSpace(
                PersistentAttributes::GetMsDeviceCapabilitiesNameSpaceId(), oCaps);
            if (!oCaps.IsEmpty())
                oNameSpaces.SetNameSpaceAttributes(
                    PersistentAttributes::GetMsDeviceCapabilitiesNameSpaceId(), oCaps);
        }
        const ByteBuffer oState = PersistentAttributes(oNameSpaces).GetPersistentAttributesState();
        if (oState.size() <= PrivateDevmodeBlock::kMaxPersistentState)
            poDevmode->SetPersistedAttributes(oState);
        poDevmode->WriteBack();
    }
    /// The data model's current settings become the printer's settings: its
    /// device settings in the printer's device settings store, which the
    /// plug-in's readers of installed options, address and language read,
    /// and its printer-properties settings (the DEVMODE's channel) as a
    /// persistent-attributes state of name space 2 alone in the printer's
    /// driver data, which every data model of the device settings reads
    /// when it is built.
    /// A write the print system refuses throws, its code the last error.
    void UpdateRegistry() override
    {
        if (!m_poModel || !m_poModel->IsPopulated() || m_hPrinter == nullptr)
            QD_THROW(ExceptionWorkflowObjectNotInitialized);
        Printer oPrinter(m_hPrinter);
        DeviceSettingsManager oDeviceSettings(oPrinter);
        if (!oDeviceSettings.SaveUpdatedDeviceSettingsFromDataModel(
                m_poModel->ExportAttributeBytesRawList(SETTINGS_CURRENT, DEFAULT_SETTINGS_ACTIVE,
                                                       FPE_DEVICE_FEATURES, IOECONTEXT_INCLUSIVE,
                                                       IOEFE_INCLUSIVE)))
        {
            const DWORD dwError = platform::GetLastError();
            QD_THROW(ExceptionPrinterFailure, u"writing the printer's device settings failed (%u)",
                     static_cast<unsigned>(dwError));
        }
        AttributeBytesNameSpaces oNameSpaces;
        oNameSpaces.SetNameSpaceAttributes(
            PersistentAttributes::GetDataModelDevicePropNameSpaceId(),
            m_poModel->ExportAttributeBytesRawList(SETTINGS_CURRENT, DEFAULT_SETTINGS_ACTIVE,
                                                   kPrinterSettingsChannel, IOECONTEXT_INCLUSIVE,
                                                   IOEFE_INCLUSIVE));
        const ByteBuffer oState = PersistentAttributes(oNameSpaces).GetPersistentAttributesState();
        const DWORD dwError = Printer::SetPrinterDataExMandatoryWrapper(
            m_hPrinter, Printer::s_pszPrinterDriverData, kPrinterSettingsValue, REG_BINARY,
            oState.data(), static_cast<DWORD>(oState.size()));
        if (dwError != ERROR_SUCCESS)
        {
            platform::SetLastError(dwError);
            QD_THROW(ExceptionPrinterFailure, u"writing the printer's settings failed (%u)",
                     static_cast<unsigned>(dwError));
        }
    }
    void LoadCommonlyUsedFeaturesFromXmlConfigFile(int) override
    {
        if (!m_poModel || !m_poModel->IsPopulated())
            QD_THROW(ExceptionWorkflowObjectNotInitialized);
        if (m_poProvider != nullptr)
            m_poProvider->ApplyCommonConfiguration();
    }

    void SetSavedSettingsMgr(SavedSettingsMgr* poManager) override
    {
        m_poSavedSettings = poManager;
    }
    void SetPrinterEventFlag(int iFlag) override { m_iPrinterEventFlag = iFlag; }
    void SetMsFeatureManager(IWorkflowFeatureManager* poFeatureManager) override
    {
        m_poFeatureManager = poFeatureManager;
    }
    void SetDevmodeAddress(IWorkflowDevmode* const* ppoDevmode) override
    {
        m_ppoDevmode = ppoDevmode;
    }
    void SetDataSourceProvider(IDataSourceProvider* poProvider) override
    {
        m_poProvider = poProvider;
    }
    void SetApplicationFeatureServices(ApplicationFeatureServicesBase* poServices) override
    {
        m_poServices = poServices;
    }
    void SetUserPrivileges(BYTE bPrivileges) override { m_bUserPrivileges = bPrivileges; }

    int GetDataModelBuildCount() override { return m_iBuilds; }

private:
    /// A fresh data model of the mode populated from the provider's data
    /// sources, the DEVMODE's settings loaded into it and its settings
    /// announced as initialised.
    void BuildAndLoadDataModel(DWORD dwMode)
    {
        if (!m_poModel || m_poModel->IsPopulated())
            InstantiateDataModel(dwMode, 0);
        std::vector<DataSource*> vpoSources;
        if (m_poProvider != nullptr)
        {
            WorkflowDataSourceList vSources;
            m_poProvider->GetDataSources(vSources);
            for (const auto& [iId, poSource] : vSources)
                if (poSource != nullptr)
                    vpoSources.push_back(poSource);
        }
        m_poModel->PopulateFromSourceData(vpoSources, true);
        ++m_iBuilds;

        FeatureServices& oFeatures = m_poModel->GetFeatureServices();
        oFeatures.BeginMassSet();
        // The printer's stored device settings first, so that the DEVMODE
        // under work has the last word on what both hold.
        if (dwMode != DM_MODE_DOCUMENT)
            ImportPrinterSettings();
        ImportDocumentProperties();
        if (m_poFeatureManager != nullptr)
            m_poFeatureManager->SetCurrentMsPublicAndPrivateDmSettingsInDataModel(oFeatures, 0);
        oFeatures.EndMassSet();
        m_poModel->ProcessEvent(EventNotification(EventId(EVENT_DRIVER_UI_INITIALIZE)));
        m_poModel->ProcessEvent(
            EventNotification(EventId(EVENT_CURRENT_SETTINGS_FULLY_INITIALIZED)));
        oFeatures.NotifyObservers();
    }

    /// The sheet's data model built from the DEVMODE under work, the edits
    /// applied and resolved, then OK (the DEVMODE written) or Cancel. A sheet
    /// without a script is shown and left as it is.
    LONG RunSheet(void* pvSheetInfo, WorkflowSheetScript* poScript)
    {
        if (pvSheetInfo == nullptr)
            return -1;
        if (poScript == nullptr)
            return 0;
        BuildAndLoadDataModel(DM_MODE_DOCUMENT);
        FeatureServices& oFeatures = m_poModel->GetFeatureServices();
        // The settings the public DEVMODE carries, as loaded: what the edits
        // change of one half of a pair reaches the other, as on the settings
        // API's Apply.
        PublicCompanions oCompanions;
        oCompanions.Record(oFeatures);
        poScript->cRefused = 0;
        poScript->szFirstRefused[0] = 0;
        for (std::size_t u = 0; u < poScript->cEdits; ++u)
            if (const std::string sWhy = ApplyEdit(oFeatures, poScript->ppszEdits[u]);
                !sWhy.empty() && poScript->cRefused++ == 0)
            {
                const std::string sFirst =
                    std::string(poScript->ppszEdits[u] != nullptr ? poScript->ppszEdits[u] : "") +
                    ": " + sWhy;
                const std::size_t cb = std::min(sFirst.size(), sizeof poScript->szFirstRefused - 1);
                std::memcpy(poScript->szFirstRefused, sFirst.data(), cb);
                poScript->szFirstRefused[cb] = 0;
            }
        // The constraints resolve the edits as the merge of a DEVMODE does.
        oFeatures.NotifyObservers();
        if (!poScript->fOk)
        {
            m_poModel->ProcessEvent(EventNotification(EventId(EVENT_DRIVER_UI_MAIN_CANCEL)));
            return 0;
        }
        m_poModel->ProcessEvent(EventNotification(EventId(EVENT_DRIVER_UI_MAIN_OK)));
        oCompanions.KeepInStep(oFeatures);
        UpdatePublicAndPrivateDevmode();
        if (m_poFeatureManager != nullptr)
            m_poFeatureManager->SetResultValue(0);
        return 1;
    }

    /// One "keyword=value" edit of a top-level setting; why it was refused
    /// (the setting or the value unknown, out of range or of another kind),
    /// empty when it was made.
    static std::string ApplyEdit(FeatureServices& oFeatures, const char* pszEdit)
    {
        if (pszEdit == nullptr)
            return "no edit";
        const std::string sEdit(pszEdit);
        const std::size_t uEquals = sEdit.find('=');
        if (uEquals == std::string::npos || uEquals == 0)
            return "not KEY=VALUE";
        const CVString sKeyword = CVString::FromUtf8(sEdit.substr(0, uEquals));
        const std::string sValue = sEdit.substr(uEquals + 1);
        try
        {
            if (!FeatureId::DoesFeatureIdExist(sKeyword))
                return "no such setting";
            const FeatureId oFeature(sKeyword);
            const FeatureIdWithContext oPath(oFeature);
            switch (oFeature.GetSyntax())
            {
                case AVTE_OPTION:
                {
                    const CVString sOption = CVString::FromUtf8(sValue);
                    if (!ValueId::DoesValueIdExist(oFeature, sOption))
                        return "no such value";
                    // A value the printer does not offer is refused, as the
                    // settings API refuses it.
                    const ValueId oValue(oFeature, sOption);
                    std::unique_ptr<OptionFeatureRef> poOption = oFeatures.GetOptionFeature(oPath);
                    std::unique_ptr<const OptionCapability> poCapability =
                        poOption->GetOptionCapabilities();
                    if (!poCapability || !poCapability->ValueIsSupported(oValue))
                        return "not supported by the printer";
                    poOption->SetValue(oValue);
                    return std::string();
                }
                case AVTE_INTEGER:
                {
                    std::size_t uUsed = 0;
                    const int i = std::stoi(sValue, &uUsed);
                    if (uUsed != sValue.size())
                        return "not a whole number";
                    // Outside the feature's range is refused, as the
                    // settings API refuses it.
                    std::unique_ptr<IntegerFeatureRef> poInteger =
                        oFeatures.GetIntegerFeature(oPath);
                    if (std::unique_ptr<const RangeCapability> poRange =
                            poInteger->GetRangeCapabilities())
                    {
                        int iMinimum = 0;
                        int iMaximum = 0;
                        poRange->GetRangeValues(iMinimum, iMaximum);
                        if (i < iMinimum || i > iMaximum)
                            return "out of range: the range is " + std::to_string(iMinimum) +
                                   " to " + std::to_string(iMaximum);
                    }
                    poInteger->SetValue(i);
                    return std::string();
                }
                case AVTE_BOOLEAN:
                    if (sValue != "true" && sValue != "false")
                        return "not true or false";
                    oFeatures.GetBooleanFeature(oPath)->SetValue(sValue == "true");
                    return std::string();
                default:
                    return "a setting of a kind the sheet does not change";
            }
        }
        catch (const std::invalid_argument&)
        {
            return "not a whole number";
        }
        catch (const std::out_of_range&)
        {
            return "out of range";
        }
        catch (const std::exception&)
        {
            return "the setting could not be changed";
        }
    }

    IWorkflowDevmode* CurrentDevmode() const
    {
        return m_ppoDevmode != nullptr ? *m_ppoDevmode : nullptr;
    }

    /// Entry 1 decoded, or null when it is absent or damaged (no settings).
    static std::unique_ptr<PersistentAttributes> ReadPersistedAttributes(IWorkflowDevmode& oDevmode)
    {
        const ByteBuffer* poState = oDevmode.GetPersistedAttributes();
        if (poState == nullptr || poState->empty())
            return nullptr;
        try
        {
            return std::make_unique<PersistentAttributes>(*poState, false, nullptr);
        }
        catch (const VelkorException&)
        {
            return nullptr;
        }
    }

    /// Entry 1's document properties into the current settings, through the
    /// DEVMODE channel's filter.
    void ImportDocumentProperties()
    {
        IWorkflowDevmode* poDevmode = CurrentDevmode();
        if (poDevmode == nullptr)
            return;
        std::unique_ptr<PersistentAttributes> poState = ReadPersistedAttributes(*poDevmode);
        if (!poState)
            return;
        AttributeBytesRawList oList;
        try
        {
            poState->GetAttributeBytesListForNameSpace(
                PersistentAttributes::GetDataModelDocPropNameSpaceId(), oList);
        }
        catch (const VelkorException&)
        {
            return;
        }
        m_poModel->ImportAttributeBytesList(oList, SOURCE_OF_TRANSLATOR_DATA_SETTINGS,
                                            IMPORT_LIST_OF_VALUES_REPLACE, SETTINGS_CURRENT,
                                            DEFAULT_SETTINGS_ACTIVE, FPE_DEVMODE_FEATURES,
                                            IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);
    }

    /// The device settings of the printer's device settings store into the
    /// current settings, through the device settings' channel.
    void ImportDeviceSettings()
    {
        AttributeBytesRawList oList;
        try
        {
            Printer oPrinter(m_hPrinter);
            const DeviceSettingsManager oDeviceSettings(oPrinter);
            if (!oDeviceSettings.GetDeviceSettingsRawListForDataModel(oList))
                return;
        }
        catch (const VelkorException&)
        {
            return;
        }
        if (oList.IsEmpty())
            return;
        m_poModel->ImportAttributeBytesList(oList, SOURCE_OF_TRANSLATOR_DATA_SETTINGS,
                                            IMPORT_LIST_OF_VALUES_REPLACE, SETTINGS_CURRENT,
                                            DEFAULT_SETTINGS_ACTIVE, FPE_DEVICE_FEATURES,
                                            IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);
    }

    /// The printer's device settings (its device settings store) and its
    /// stored printer-properties settings (name space 2) into the current
    /// settings; nothing of either when it is missing, empty or damaged.
    void ImportPrinterSettings()
    {
        ImportDeviceSettings();
        DWORD dwType = 0;
        DWORD cbNeeded = 0;
        DWORD dw = Printer::GetPrinterDataExMandatoryWrapper(
            m_hPrinter, Printer::s_pszPrinterDriverData, kPrinterSettingsValue, &dwType, nullptr, 0,
            &cbNeeded);
        if ((dw != ERROR_SUCCESS && dw != ERROR_MORE_DATA) || cbNeeded == 0)
            return;
        ByteBuffer oState(cbNeeded, 0);
        dw = Printer::GetPrinterDataExMandatoryWrapper(m_hPrinter, Printer::s_pszPrinterDriverData,
                                                       kPrinterSettingsValue, &dwType,
                                                       oState.data(), cbNeeded, &cbNeeded);
        if (dw != ERROR_SUCCESS || dwType != REG_BINARY)
            return;
        oState.resize(cbNeeded);
        AttributeBytesRawList oList;
        try
        {
            PersistentAttributes oStored(oState, false, nullptr);
            oStored.GetAttributeBytesListForNameSpace(
                PersistentAttributes::GetDataModelDevicePropNameSpaceId(), oList);
        }
        catch (const VelkorException&)
        {
            return;
        }
        if (oList.IsEmpty())
            return;
        m_poModel->ImportAttributeBytesList(oList, SOURCE_OF_TRANSLATOR_DATA_SETTINGS,
                                            IMPORT_LIST_OF_VALUES_REPLACE, SETTINGS_CURRENT,
                                            DEFAULT_SETTINGS_ACTIVE, kPrinterSettingsChannel,
                                            IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);
    }

    std::unique_ptr<const StringCapability> GetPasscodeCapability(int iKind)
    {
        if (!m_poModel || !m_poModel->IsPopulated())
            return nullptr;
        const FeatureIdWithContext oPath(
            FeatureId(iKind <= 4 ? kSecurePrintPasscode : kSavedJobPasscode));
        FeatureServices& oFeatures = m_poModel->GetFeatureServices();
        if (!oFeatures.IsFeatureSupported(oPath, true))
            return nullptr;
        std::unique_ptr<BytesFeatureRef> poFeature = oFeatures.GetBytesFeature(oPath);
        return poFeature ? poFeature->GetStringCapabilities() : nullptr;
    }

    HANDLE m_hPrinter = nullptr;
    std::unique_ptr<ProductData> m_poProduct;
    std::unique_ptr<ProductStringLoader> m_poStrings;
    std::unique_ptr<DataModelManager> m_poModel;
    // The members the plug-in writes; none is owned here.
    SavedSettingsMgr* m_poSavedSettings = nullptr;
    int m_iPrinterEventFlag = 0;
    IWorkflowFeatureManager* m_poFeatureManager = nullptr;
    IWorkflowDevmode* const* m_ppoDevmode = nullptr;
    IDataSourceProvider* m_poProvider = nullptr;
    ApplicationFeatureServicesBase* m_poServices = nullptr;
    BYTE m_bUserPrivileges = 0;

    bool m_fDataSourcesReady = false;
    int m_iSettingsApiMode = 0;
    DWORD m_dwSettingsApiCapabilities = 0;
    int m_iBuilds = 0;
};

}  // namespace

extern "C"
{
#if QD_WORKFLOW_FAULT != 1
    QD_EXPORT IWorkflowLibraryObject* GetWorkflowObject(DWORD)
    {
        try
        {
            return new WorkflowLibrary();
        }
        catch (...)
        {
            return nullptr;
        }
    }
#endif

    QD_EXPORT void ReleaseWorkflowObject(IWorkflowLibraryObject* poObject)
    {
        delete poObject;
#if QD_WORKFLOW_FAULT == 3
        QD_THROW(ExceptionInvalidArgument, u"release");
#elif QD_WORKFLOW_FAULT == 4
        throw WorkflowLibraryFault();
#endif
    }

    QD_EXPORT std::uint32_t GetWorkflowInterfaceVersion()
    {
        return QD_WORKFLOW_FAULT == 2 ? kWorkflowInterfaceVersion + 1 : kWorkflowInterfaceVersion;
    }

}  // extern "C"
