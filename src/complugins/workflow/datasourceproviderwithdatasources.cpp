// The plug-in's data sources and the step that has the workflow library build
// the data model from them.
#include "complugins/workflow/datasourceproviderwithdatasources.h"

#include "complugins/devcaps/msdevicecapabilities.h"
#include "complugins/lanfax/lanfaxverticalfeature.h"
#include "complugins/layout/layoutfeaturemanager.h"
#include "complugins/msdevmode/msdevmodebase.h"
#include "complugins/msdevmode/msdevmodevaluemapper.h"
#include "complugins/savedsettings/savedsettingsmgr.h"
#include "complugins/userpreferences/jobpasscodeattributes.h"
#include "complugins/userpreferences/userpreferenceverticalfeature.h"
#include "complugins/vdevmode/vdevmode.h"
#include "complugins/verticalfeatures/advsecureprintverticalfeature.h"
#include "complugins/verticalfeatures/cacverticalfeature.h"
#include "complugins/verticalfeatures/finishingverticalfeature.h"
#include "complugins/verticalfeatures/jobaccountingverticalfeature.h"
#include "complugins/verticalfeatures/ldapprintverticalfeature.h"
#include "complugins/verticalfeatures/printwarningverticalfeature.h"
#include "complugins/watermark/watermarkverticalfeature.h"
#include "complugins/workflow/workflowobject.h"
#include "deviceinterface/deviceinterface.h"
#include "environment/operatingsystem.h"
#include "environment/printer.h"
#include "environment/productdata.h"
#include "environment/user.h"
#include "platform/core/eventcounters.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/registry/registrykey.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/commonconfigurationdatamanager.h"
#include "utilities/utilitiesdll/idatasource.h"
#include "utilities/utilitiesdll/privatedevmodeblock.h"
#include "utilities/utilitiesdll/utilitiesdllperthreadstorage.h"
#include "utilities/utilitiesdll/velkorutilities.h"

#include <utility>
#include <vector>

namespace
{

/// The library's access to the VDevmode under work: entry 1 and the
/// write-back of the block.
class VDevmodeWorkflowAccess final : public IWorkflowDevmode
{
public:
    explicit VDevmodeWorkflowAccess(VDevmode& oDevmode) : m_oDevmode(oDevmode) {}

    const ByteBuffer* GetPersistedAttributes() override
    {
        return m_oDevmode.GetAttributeBytes(PrivateDevmodeBlock::kPersistedAttributes);
    }
    /// A merged DEVMODE never carries a passcode: the features are removed
    /// from the library's state before it is kept.
    bool SetPersistedAttributes(const ByteBuffer& oState) override
    {
        ByteBuffer oKept = oState;
        JobPasscodeAttributes::RemoveFromPersistentState(oKept);
        return m_oDevmode.SetAttributeBytes(PrivateDevmodeBlock::kPersistedAttributes, oKept);
    }
    bool WriteBack() override { return m_oDevmode.EncodePropertyBag(); }

private:
    VDevmode& m_oDevmode;
};

using Id = DataSourceProviderWithDataSources::DataSourceIdEnum;

/// The order of the data sources, with whether each is made when missing.
constexpr std::pair<Id, bool> kOrder[] = {
    {Id::DS_DEVICE_INTERFACE, false},   {Id::DS_DEVICE_CAPABILITIES, true},
    {Id::DS_MS_FEATURE_MANAGER, false}, {Id::DS_LAYOUT, true},
    {Id::DS_JOB_ACCOUNTING, true},      {Id::DS_SECURE_PRINT, true},
    {Id::DS_USER_PREFERENCE, false},    {Id::DS_DIRECTORY_PRINTING, true},
    {Id::DS_FINISHING, true},           {Id::DS_SAVED_SETTINGS, false},
    {Id::DS_WATERMARK, true},           {Id::DS_LAN_FAX, true},
};

}  // namespace

DataSourceProviderWithDataSources::DataSourceProviderWithDataSources()
{
    SetDataSourceMaker(DS_WATERMARK, [] { return std::make_unique<WatermarkVerticalFeature>(); });
    SetDataSourceMaker(DS_LAN_FAX, [] { return std::make_unique<LanFaxVerticalFeature>(); });
    SetDataSourceMaker(DS_LAYOUT, [] { return std::make_unique<LayoutFeatureManager>(); });
    SetDataSourceMaker(DS_DEVICE_CAPABILITIES,
                       [] { return std::make_unique<MSDeviceCapabilities>(); });
    SetDataSourceMaker(DS_FINISHING, [] { return std::make_unique<FinishingVerticalFeature>(); });
    SetDataSourceMaker(DS_SECURE_PRINT,
                       [] { return std::make_unique<AdvSecurePrintVerticalFeature>(); });
    SetDataSourceMaker(DS_JOB_ACCOUNTING,
                       [] { return std::make_unique<JobAccountingVerticalFeature>(); });
    SetDataSourceMaker(DS_DIRECTORY_PRINTING,
                       []
                       {
                           // A new feature knows no user until a login says who.
                           auto poFeature = std::make_unique<LDAPPrintVerticalFeature>();
                           poFeature->ResetLoginState(1);
                           return poFeature;
                       });
}

LayoutFeatureManager* DataSourceProviderWithDataSources::GetLayoutFeatureManager()
{
    return dynamic_cast<LayoutFeatureManager*>(GetOrMake(DS_LAYOUT));
}

MSDeviceCapabilities* DataSourceProviderWithDataSources::GetMSDeviceCapabilities()
{
    return dynamic_cast<MSDeviceCapabilities*>(GetOrMake(DS_DEVICE_CAPABILITIES));
}

JobAccountingVerticalFeature* DataSourceProviderWithDataSources::GetJobAccountingVerticalFeature()
{
    return dynamic_cast<JobAccountingVerticalFeature*>(GetOrMake(DS_JOB_ACCOUNTING));
}

AdvSecurePrintVerticalFeature* DataSourceProviderWithDataSources::GetAdvSecurePrintVerticalFeature()
{
    return dynamic_cast<AdvSecurePrintVerticalFeature*>(GetOrMake(DS_SECURE_PRINT));
}

LDAPPrintVerticalFeature* DataSourceProviderWithDataSources::GetLDAPPrintVerticalFeature()
{
    return dynamic_cast<LDAPPrintVerticalFeature*>(GetOrMake(DS_DIRECTORY_PRINTING));
}

FinishingVerticalFeature* DataSourceProviderWithDataSources::GetFinishingVerticalFeature()
{
    return dynamic_cast<FinishingVerticalFeature*>(GetOrMake(DS_FINISHING));
}

CACVerticalFeature* DataSourceProviderWithDataSources::GetCACVerticalFeature()
{
    if (!m_poSmartCard)
        m_poSmartCard = std::make_unique<CACVerticalFeature>();
    return m_poSmartCard.get();
}

PrintWarningVerticalFeature* DataSourceProviderWithDataSources::GetPrintWarningVerticalFeature()
{
    // Its choice is kept under "AdobeReaderWarning", value "SettingsPreference".
    if (!m_poPrintWarning)
        m_poPrintWarning = std::make_unique<PrintWarningVerticalFeature>();
    return m_poPrintWarning.get();
}

DataSourceProviderWithDataSources::~DataSourceProviderWithDataSources()
{
    // The feature manager may reach the VDevmode: it goes first.
    m_poFeatureManager.reset();
    m_poDevmodeAccess = nullptr;
    m_poDevmodeAccessOwned.reset();
    m_poVDevmode.reset();
    // The device interface holds the product data kept for it.
    m_aoPlaces.at(DS_DEVICE_INTERFACE).poSource.reset();
}

VDevmode& DataSourceProviderWithDataSources::GetVDevmode()
{
    if (!m_poVDevmode)
    {
        m_poVDevmode = std::make_unique<VDevmode>();
        m_poDevmodeAccessOwned = std::make_unique<VDevmodeWorkflowAccess>(*m_poVDevmode);
        m_poDevmodeAccess = m_poDevmodeAccessOwned.get();
    }
    return *m_poVDevmode;
}

void DataSourceProviderWithDataSources::SetMsFeatureManagerObject(
    std::unique_ptr<IWorkflowFeatureManager> poFeatureManager)
{
    m_poFeatureManager = std::move(poFeatureManager);
}

void DataSourceProviderWithDataSources::SetDataSourceMaker(DataSourceIdEnum eId,
                                                           DataSourceMaker fnMaker)
{
    m_aoPlaces.at(eId).fnMaker = std::move(fnMaker);
}

void DataSourceProviderWithDataSources::SetDataSource(DataSourceIdEnum eId,
                                                      std::unique_ptr<DataSource> poSource)
{
    m_aoPlaces.at(eId).poSource = std::move(poSource);
}

DataSource* DataSourceProviderWithDataSources::GetDataSource(DataSourceIdEnum eId) const
{
    return m_aoPlaces.at(eId).poSource.get();
}

SavedSettingsMgr* DataSourceProviderWithDataSources::CreateSavedSettingsMgr(
    const CVString& sApplication, HANDLE hPrinter, int iWorkflowType,
    bool fCreatedForPropertySheets)
{
    m_aoPlaces.at(DS_SAVED_SETTINGS).poSource.reset();
    auto poManager = std::make_unique<SavedSettingsMgr>(sApplication, hPrinter, iWorkflowType,
                                                        fCreatedForPropertySheets);
    SavedSettingsMgr* poResult = poManager.get();
    m_aoPlaces.at(DS_SAVED_SETTINGS).poSource = std::move(poManager);
    return poResult;
}

UserPreferenceVerticalFeature*
DataSourceProviderWithDataSources::CreateUserPreferenceVerticalFeature(
    std::int32_t iControllerFamily)
{
    m_aoPlaces.at(DS_USER_PREFERENCE).poSource.reset();
    auto poFeature = std::make_unique<UserPreferenceVerticalFeature>(iControllerFamily);
    UserPreferenceVerticalFeature* poResult = poFeature.get();
    m_aoPlaces.at(DS_USER_PREFERENCE).poSource = std::move(poFeature);
    return poResult;
}

UserPreferenceVerticalFeature* DataSourceProviderWithDataSources::GetUserPreferenceVerticalFeature()
    const
{
    return dynamic_cast<UserPreferenceVerticalFeature*>(GetDataSource(DS_USER_PREFERENCE));
}

DeviceInterface* DataSourceProviderWithDataSources::CreateDeviceInterface(HANDLE hPrinter,
                                                                          ProductData* poProduct)
{
    m_aoPlaces.at(DS_DEVICE_INTERFACE).poSource.reset();
    // The interface keeps product data of its own, which outlive every new
    // binding of the workflow object: those of the printer's model, else a
    // copy of the workflow's.
    m_poDeviceProduct = std::make_unique<ProductData>();
    bool bModel = false;
    try
    {
        bModel = m_poDeviceProduct->Initialize(hPrinter, CVString(), ProductData::PrinterModelId,
                                               CVString());
    }
    catch (const VelkorException&)
    {
        bModel = false;
    }
    if (!bModel && poProduct != nullptr)
        m_poDeviceProduct->CopyFromAnother(*poProduct, false, false);
    m_hDevicePrinter = hPrinter;
    Printer oPrinter;
    CVString sPrinterName;
    CVString sPort;
    CVString sAddress;
    CVString sPortKind;
    oPrinter.GetPrinterName(hPrinter, sPrinterName);
    if (!oPrinter.GetPrinterPort(hPrinter, sPort))
        sPort.Empty();
    const bool bNetwork = !sPort.IsEmpty() &&
                          oPrinter.GetPrinterIPOrHostFromPort(hPrinter, sAddress, sPortKind) &&
                          !sAddress.IsEmpty();
    auto poInterface = std::make_unique<DeviceInterface>(
        sPrinterName, sPort, hPrinter,
        bNetwork ? DeviceInterface::BIDI_FULL : DeviceInterface::BIDI_NONE, 1,
        m_poDeviceProduct.get(), nullptr, CVString(u"public"), CVString(u"public"), false);
    DeviceInterface* poResult = poInterface.get();
    m_aoPlaces.at(DS_DEVICE_INTERFACE).poSource = std::move(poInterface);
    return poResult;
}

DeviceInterface* DataSourceProviderWithDataSources::GetDeviceInterface() const
{
    return dynamic_cast<DeviceInterface*>(GetDataSource(DS_DEVICE_INTERFACE));
}

SavedSettingsMgr* DataSourceProviderWithDataSources::GetSavedSettingsMgr() const
{
    return dynamic_cast<SavedSettingsMgr*>(GetDataSource(DS_SAVED_SETTINGS));
}

bool DataSourceProviderWithDataSources::ApplyCommonConfiguration()
{
    SavedSettingsMgr* poManager = GetSavedSettingsMgr();
    return poManager != nullptr && poManager->ApplyEnforcedSettings(true, false);
}

DataSource* DataSourceProviderWithDataSources::GetOrMake(DataSourceIdEnum eId)
{
    Place& oPlace = m_aoPlaces.at(eId);
    if (!oPlace.poSource && oPlace.fnMaker)
        oPlace.poSource = oPlace.fnMaker();
    return oPlace.poSource.get();
}

void DataSourceProviderWithDataSources::GetDataSources(WorkflowDataSourceList& vDataSources)
{
    for (const auto& [eId, fMakeWhenMissing] : kOrder)
    {
        DataSource* poSource = nullptr;
        if (eId == DS_MS_FEATURE_MANAGER)
            poSource = m_poFeatureManager ? &m_poFeatureManager->GetDataSourcePart() : nullptr;
        else
            poSource = fMakeWhenMissing ? GetOrMake(eId) : GetDataSource(eId);
        if (poSource != nullptr)
            vDataSources.emplace_back(eId, poSource);
    }
}

void DataSourceProviderWithDataSources::ReleaseDataSources()
{
    m_poFeatureManager.reset();
    m_poDevmodeAccess = nullptr;
    m_poDevmodeAccessOwned.reset();
    m_poVDevmode.reset();
    for (int i = 0; i < kPlaces; ++i)
        if (i != DS_WATERMARK && i != DS_LAN_FAX)
            m_aoPlaces[i].poSource.reset();
    m_poDeviceProduct.reset();
    m_hDevicePrinter = nullptr;
}

bool DataSourceProviderWithDataSources::AskAdvancedPrinting() const
{
    auto* poMapper = dynamic_cast<MsDevmodeValueMapper*>(m_poFeatureManager.get());
    if (poMapper == nullptr)
        return false;
    try
    {
        MsDevmodeBase& rStrategy = poMapper->GetStrategy();
        return rStrategy.IsMsFeatureAvailable(MsFeatureKey::kAdvancedPrinting) &&
               rStrategy.GetMsFeatureValue(MsFeatureKey::kAdvancedPrinting, false) == 1;
    }
    catch (const VelkorException&)
    {
        return false;
    }
}

bool DataSourceProviderWithDataSources::InitializeDataSources(
    WorkflowObject& oWorkflow, HANDLE hPrinter, ApplicationFeatureServicesBase* poServices,
    bool fAdvancedPrinting, bool fDataSourcesReady)
{
    oWorkflow.SetApplicationFeatureServicesBase(poServices);
    oWorkflow.BindToPrinter(hPrinter);
    // The library object (which an unbound workflow object throws for).
    IWorkflowLibraryObject* poLibrary = oWorkflow.GetWorkflowPtr();
    PrepareDataSources(hPrinter, poServices, fAdvancedPrinting, poLibrary->GetProductData(),
                       poLibrary);
    if (fDataSourcesReady)
        oWorkflow.SetDataSourcesReady();
    return true;
}

void DataSourceProviderWithDataSources::PrepareDataSources(
    HANDLE hPrinter, ApplicationFeatureServicesBase* poServices, bool fAdvancedPrinting,
    ProductData* poProductData, IWorkflowLibraryObject* poLibrary)
{
    for (const auto& [eId, fMakeWhenMissing] : kOrder)
        if (fMakeWhenMissing)
            GetOrMake(eId);
    // The vertical features work on the bound printer, its product data and
    // the library object (its passcode rules, the data model their dialogs'
    // help comes from).
    if (AdvSecurePrintVerticalFeature* poSecure = GetAdvSecurePrintVerticalFeature())
    {
        poSecure->SetPrinter(hPrinter);
        poSecure->SetProductData(poProductData);
        poSecure->SetWorkflowLibrary(poLibrary);
    }
    CACVerticalFeature* poSmartCard = GetCACVerticalFeature();
    poSmartCard->SetPrinter(hPrinter);
    poSmartCard->SetProductData(poProductData);
    PrintWarningVerticalFeature* poWarning = GetPrintWarningVerticalFeature();
    poWarning->SetPrinter(hPrinter);
    poWarning->SetProductData(poProductData);
    if (JobAccountingVerticalFeature* poAccounting = GetJobAccountingVerticalFeature())
    {
        poAccounting->SetPrinter(hPrinter);
        poAccounting->SetProductData(poProductData);
        poAccounting->SetWorkflowLibrary(poLibrary);
    }
    if (FinishingVerticalFeature* poFinishing = GetFinishingVerticalFeature())
        poFinishing->SetPrinter(hPrinter);
    if (LDAPPrintVerticalFeature* poDirectory = GetLDAPPrintVerticalFeature())
    {
        poDirectory->SetPrinter(hPrinter);
        poDirectory->SetProductData(poProductData);
        poDirectory->SetWorkflowLibrary(poLibrary);
    }
    // The user preferences take part in every data model of a bound printer.
    UserPreferenceVerticalFeature* poPreferences = GetUserPreferenceVerticalFeature();
    if (poPreferences == nullptr)
        poPreferences = CreateUserPreferenceVerticalFeature(
            poProductData != nullptr ? poProductData->GetControllerFamily(true)
                                     : UserPreferenceVerticalFeature::kUnspecifiedFamily);
    poPreferences->SetPrinter(hPrinter);
    // What the printer reports reaches the data model through the device
    // interface of the bound printer.
    if (Printer::IsValidHandle(hPrinter))
    {
        DeviceInterface* poDevice = GetDeviceInterface();
        if (poDevice == nullptr || m_hDevicePrinter != hPrinter)
            CreateDeviceInterface(hPrinter, poProductData);
    }
    if (auto* poWatermark = dynamic_cast<WatermarkVerticalFeature*>(GetDataSource(DS_WATERMARK));
        poWatermark != nullptr && Printer::IsValidHandle(hPrinter))
        poWatermark->Initialize(hPrinter, fAdvancedPrinting, false, poProductData);
    if (auto* poFax = dynamic_cast<LanFaxVerticalFeature*>(GetDataSource(DS_LAN_FAX));
        poFax != nullptr && Printer::IsValidHandle(hPrinter))
        poFax->InitializeForPrinter(hPrinter, poProductData, fAdvancedPrinting, false);
    if (LayoutFeatureManager* poLayout = GetLayoutFeatureManager())
    {
        poLayout->SetApplicationFeatureServices(poServices);
        if (Printer::IsValidHandle(hPrinter))
            poLayout->Initialize(hPrinter, fAdvancedPrinting, poProductData);
    }
}

void DataSourceProviderWithDataSources::InitializeDeviceCapabilities(HANDLE hPrinter,
                                                                     DWORD dwCapabilities,
                                                                     DWORD dwType,
                                                                     ProductData* poProduct)
{
    MSDeviceCapabilities* poCaps = GetMSDeviceCapabilities();
    if (poCaps == nullptr || !Printer::IsValidHandle(hPrinter))
        return;
    if (poProduct != nullptr)
        poCaps->InitializeWithProductData(hPrinter, nullptr, false, false, dwCapabilities, dwType,
                                          false, *poProduct);
    else
        poCaps->Initialize(hPrinter, nullptr, false, false, dwCapabilities, dwType, false);
}

void DataSourceProviderWithDataSources::RefreshDataSourcesAndUpdateDevmode(
    WorkflowObject& oWorkflow, HANDLE hPrinter, int iMode, DWORD dwCapabilities,
    ApplicationFeatureServicesBase* poServices, bool fDataSourcesReady)
{
    if (!oWorkflow.BindToPrinter(hPrinter))
        return;
    // The saved settings take part in the data model, with the common
    // configuration they enforce, also where no session made them.
    if (GetSavedSettingsMgr() == nullptr)
    {
        CVString sApplication;
        GetVDevmode().GetAttributeString(PrivateDevmodeBlock::kApplicationName, sApplication);
        try
        {
            oWorkflow.SetSavedSettingsMgr(
                CreateSavedSettingsMgr(sApplication, hPrinter, oWorkflow.GetWorkFlowType(), false));
        }
        catch (const ExceptionUserFailure&)
        {
            // The data model is built without saved settings.
        }
    }
    InitializeDeviceCapabilities(hPrinter, dwCapabilities,
                                 static_cast<DWORD>(oWorkflow.GetWorkFlowType()),
                                 oWorkflow.GetProductDataObj());
    if (poServices != nullptr)
        m_poServices = poServices;
    InitializeDataSources(oWorkflow, hPrinter, m_poServices, AskAdvancedPrinting(),
                          fDataSourcesReady);
    m_iLastRefreshMode = iMode;
    oWorkflow.LoadSettingsInitializeDataModelAndWriteDevmode(m_poFeatureManager.get(), iMode, false,
                                                             false);
}

bool DataSourceProviderWithDataSources::PrepDataSourcesInstantiateDataModelAndUpdateDevmode(
    WorkflowObject& oWorkflow, HANDLE hPrinter, int iMode, DWORD dwCapabilities,
    ApplicationFeatureServicesBase* poServices, bool fWriteBack)
{
    platform::PassHop(
        "DataSourceProviderWithDataSources::PrepDataSourcesInstantiateDataModelAndUpdateDevmode");
    // The data sources ask for the printer's name and paper list again and
    // again: they are read once for the whole step.
    const PrinterFactsScope oFacts;
    try
    {
        CommonConfigurationDataManager oCommon;
        Printer oPrinter;
        CVString sPrinterName;
        CVString sModel;
        oPrinter.GetPrinterName(hPrinter, sPrinterName);
        oPrinter.GetPrintDriverName(hPrinter, sModel);
        const int iType = oWorkflow.GetWorkFlowType();
        if (iType == 3)
        {
            RegistryKey oUser(HKEY_CURRENT_USER, false);
            std::unique_ptr<RegistryKey> poKey;
            int iError = 0;
            if (RegistryKey::OpenRegistryKey(
                    poKey, oUser,
                    User::GetUserBasePathFromRegistry(true) +
                        VelkorUtilities::ConvertPrinterNameToRegistryKey(sPrinterName, hPrinter),
                    0x20019, iError))
                sModel = poKey->GetStringValue(CVString(u"LastChosenModel"), CVString());
        }
        std::vector<ConfigDataStruct> voSettings;
        m_sLastModel.Empty();
        if (iType != 2)
        {
            m_sLastModel = sModel;
            oCommon.GetCommonConfigurationSettings(voSettings, sModel, sPrinterName, true);
        }
        if (!voSettings.empty() || iType == 2)
            RefreshDataSourcesAndUpdateDevmode(oWorkflow, hPrinter, 3, dwCapabilities, poServices,
                                               true);
        else
            RefreshDataSourcesAndUpdateDevmode(oWorkflow, hPrinter, iMode, dwCapabilities,
                                               poServices, false);
        if (fWriteBack)
            oWorkflow.UpdatePublicAndPrivateDevmodeWithDataModelData();
        return true;
    }
    catch (const VelkorException& e)
    {
        bool fShow = !OperatingSystem::IsThreadWithLowPermissions();
        if (fShow && OperatingSystem::IsCitrixCpsvcProcess())
            fShow = e.GetExceptionMesage().MakeLower().Find(u"access is denied") < 0;
        if (fShow)
            VelkorException::DisplayExceptionMessage(
                false, false, &e, CVString(u"datasourceproviderwithdatasources"), __LINE__,
                CVString(u"DataSourceProviderWithDataSources::"
                         u"PrepDataSourcesInstantiateDataModelAndUpdateDevmode"),
                &UtilitiesDllPerThreadStorage::GetExecutionContextStack(), nullptr, CVString(),
                CVString(
                    u"Exception thrown while instantiating a DataModel and updating devmode."));
        return false;
    }
}
