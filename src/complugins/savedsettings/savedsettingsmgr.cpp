// The saved settings: where each kind is stored, the one stored form, the
// precedence of the stored sets and of the enforced entries, the named
// settings and the data model's events that save and restore them.
#include "complugins/savedsettings/savedsettingsmgr.h"

#include "complugins/userpreferences/jobpasscodeattributes.h"
#include "constraintengine/condition.h"
#include "constraintengine/conditionoptions.h"
#include "constraintengine/constrainablefeature.h"
#include "constraintengine/constraintmkiidefinition.h"
#include "constraintengine/constraintmkiioptions.h"
#include "constraintengine/disablecondition.h"
#include "constraintengine/featureinfo.h"
#include "constraintengine/iconstraintsintegratormkii.h"
#include "constraintengine/valset.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/featureref/booleanfeatureref.h"
#include "datamodel/featureref/listoffeaturesref.h"
#include "datamodel/featureref/listofvaluesref.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/featureref/stringfeatureref.h"
#include "datamodel/notifications/eventid.h"
#include "datamodel/notifications/eventnotification.h"
#include "datamodel/notifications/eventwithfeaturenotification.h"
#include "datamodel/notifications/featurechangeid.h"
#include "datamodel/notifications/featurechangenotification.h"
#include "datamodel/notifications/notificationbundle.h"
#include "datamodel/notifications/observerpriority.h"
#include "datamodel/settings/datamodelfeatureservices.h"
#include "datamodel/settings/datamodelobserverinterfaces.h"
#include "datamodel/settings/idefaultsettings.h"
#include "datamodel/transactions/transactionref.h"
#include "datamodel/translators/attributebyteslisttranslator.h"
#include "environment/driverloadedcontext.h"
#include "environment/operatingsystem.h"
#include "environment/printdriver.h"
#include "environment/printer.h"
#include "environment/productdata.h"
#include "environment/user.h"
#include "utilities/attributebytes/attributebytesindexedlist.h"
#include "utilities/attributebytes/attributebytesnamespaces.h"
#include "utilities/attributebytes/attributebytesnamespacesid.h"
#include "utilities/attributebytes/attributebytesrawlist.h"
#include "utilities/attributebytes/persistentattributes.h"
#include "utilities/debuggingandexceptions/logger.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/registry/datacache.h"
#include "utilities/utilitiesdll/commonconfigurationdatamanager.h"
#include "utilities/utilitiesdll/configfilemanager.h"
#include "utilities/utilitiesdll/hash32.h"
#include "utilities/utilitiesdll/textresourceloader.h"
#include "utilities/utilitiesdll/velkorutilities.h"

#include <algorithm>
#include <cstring>
#include <utility>

using namespace DataModelIds;

namespace
{

template <typename E>
constexpr E As(int i)
{
    return static_cast<E>(i);
}

constexpr auto kFeatJobType = FEAT_VDRV_JOB_TYPE;
constexpr auto kFeatSavedSettings = FEAT_VDRV_SAVED_SETTINGS;
constexpr auto kFeatApplicationName = FEAT_VDRV_APPLICATION_NAME;
constexpr auto kFeatAppSavedSettingsAllowed = FEAT_VDRV_APPLICATION_SAVED_SETTINGS_ALLOWED;
constexpr auto kFeatSharedSavedSettings = FEAT_VDRV_SHARED_SAVED_SETTINGS;
constexpr auto kFeatPermissions = FEAT_VDRV_SAVED_SETTINGS_PERMISSIONS;
constexpr auto kFeatSettingsMode = FEAT_VDRV_SETTINGS_MODE;
constexpr auto kFeatConfigureSavedSettings = FEAT_VDRV_DEVICE_CONFIGURE_SAVED_SETTINGS;

constexpr auto kValDefaultSettings = VAL_DRV_SAVED_SETTINGS_DEFAULT_SETTINGS;
constexpr auto kValAppSettings = VAL_DRV_SAVED_SETTINGS_APP_SETTINGS;
constexpr auto kValPermissionsFull = VAL_DRV_SAVED_SETTINGS_PERMISSIONS_FULL;
constexpr auto kValPermissionsNone = VAL_DRV_SAVED_SETTINGS_PERMISSIONS_NONE;

constexpr std::int32_t kInstallComplete = 32;
constexpr std::int32_t kEcoPreset = 1817;
constexpr std::int32_t kPresets[] = {kEcoPreset, 4649, 1337, 4650, 3632, 4651, 4652, 4653};
const char16_t* const kMarker = u"Think Fennick";
const char16_t* const kNotFound = u"Not Found";

FeatureIdWithContext Path(tagFeatureEnum e)
{
    return FeatureIdWithContext(FeatureId(e));
}

/// The saved-settings features are members of the job (the empty path).
FeatureIdWithContext JobPath(tagFeatureEnum e)
{
    return Path(e);
}

FeatureIdWithContext EntryPath(const ConfigurationEntry& o)
{
    return o.fPathForm ? o.oPath : Path(As<tagFeatureEnum>(o.iFeature));
}

bool IsAppContext(std::int32_t iContext)
{
    return iContext == Application::AppDefaultsContext ||
           iContext == Application::ExplorerAppDefaultsContext;
}

bool UserDefaultsStored(std::int32_t iStored)
{
    return iStored == SavedSettingsMgr::STORED_USER || iStored == SavedSettingsMgr::STORED_BOTH;
}

/// The stored set that becomes the data model's defaults in an
/// application's context: the user defaults, else the administrator's.
SavedSettingsMgr::WinnerEnum StoredDefaultsWinner(std::int32_t iContext, std::int32_t iMode,
                                                  std::int32_t iStored)
{
    if (!IsAppContext(iContext) || iMode == 2)
        return SavedSettingsMgr::WIN_FACTORY;
    if (UserDefaultsStored(iStored))
        return SavedSettingsMgr::WIN_USER;
    if (iStored == SavedSettingsMgr::STORED_ADMIN)
        return SavedSettingsMgr::WIN_ADMIN;
    return SavedSettingsMgr::WIN_FACTORY;
}

/// The bytes of a printer-data value; false when it is missing or unreadable.
bool ReadPrinterData(HANDLE hPrinter, const char16_t* pszKey, const CVString& sName,
                     ByteBuffer& oOut)
{
    DWORD dwType = 0;
    DWORD cbNeeded = 0;
    const char16_t* pszName = sName.GetString();
    DWORD dw = Printer::GetPrinterDataExMandatoryWrapper(hPrinter, pszKey, pszName, &dwType,
                                                         nullptr, 0, &cbNeeded);
    if (dw != ERROR_SUCCESS && dw != ERROR_MORE_DATA)
        return false;
    oOut.assign(cbNeeded, 0);
    if (cbNeeded == 0)
        return true;
    dw = Printer::GetPrinterDataExMandatoryWrapper(hPrinter, pszKey, pszName, &dwType, oOut.data(),
                                                   cbNeeded, &cbNeeded);
    if (dw != ERROR_SUCCESS)
    {
        oOut.clear();
        return false;
    }
    oOut.resize(cbNeeded);
    return true;
}

DWORD WritePrinterData(HANDLE hPrinter, const char16_t* pszKey, const CVString& sName,
                       const ByteBuffer& oBytes)
{
    return Printer::SetPrinterDataExMandatoryWrapper(hPrinter, pszKey, sName.GetString(),
                                                     REG_BINARY, oBytes.data(),
                                                     static_cast<DWORD>(oBytes.size()));
}

}  // namespace

// ---------------------------------------------------------------------------
// The precedence rules

bool SavedSettingsMgr::EnforcedDefaultApplies(std::int32_t iContext, std::int32_t iScope,
                                              std::int32_t iDefaultsState, bool fCreatedForSheets,
                                              std::int32_t iStoredDefaults)
{
    if (iContext == Application::AdminDefaultsContext)
        return true;
    if (iContext == Application::UserDefaultsContext)
        return iDefaultsState == DEFAULT_SETTINGS_STANDARD;
    if (!IsAppContext(iContext))
        return false;
    if (iScope == ENFORCEMENT_ENFORCED_SETTING)
        return iDefaultsState == DEFAULT_SETTINGS_OVERRIDDEN || !fCreatedForSheets;
    if (iScope == ENFORCEMENT_ENFORCED_DEFAULT)
        return true;
    return iScope == ENFORCEMENT_DEFAULT && !UserDefaultsStored(iStoredDefaults);
}

bool SavedSettingsMgr::EnforcedSettingApplies(std::int32_t iContext, std::int32_t iScope,
                                              std::int32_t iStoredDefaults, bool fSheetsInitialised,
                                              bool fCallerFlag)
{
    if (iContext == Application::AdminDefaultsContext)
        return true;
    const bool fNoUserDefaults = !UserDefaultsStored(iStoredDefaults);
    if (iContext == Application::UserDefaultsContext)
        return iScope == ENFORCEMENT_ENFORCED_DEFAULT || iScope == ENFORCEMENT_ENFORCED_SETTING ||
               (iScope == ENFORCEMENT_DEFAULT && fNoUserDefaults);
    if (!IsAppContext(iContext))
        return false;
    const bool fHeldBack = fSheetsInitialised && !fCallerFlag;
    if (iScope == ENFORCEMENT_ENFORCED_SETTING)
        return true;
    if (iScope == ENFORCEMENT_ENFORCED_DEFAULT)
        return !fHeldBack;
    return iScope == ENFORCEMENT_DEFAULT && fNoUserDefaults && !fHeldBack;
}

SavedSettingsMgr::Precedence SavedSettingsMgr::Decide(const PrecedenceInputs& o)
{
    Precedence oResult;
    const bool fInstalled = o.iInstallationState == kInstallComplete;
    // An unfinished installation edits the administrator's defaults and
    // reads no stored set; workflow mode 2 reads none either.
    const std::int32_t iContext = fInstalled ? o.iContext : Application::AdminDefaultsContext;
    const std::int32_t iStored =
        fInstalled && o.iWorkflowMode != 2 ? o.iStoredDefaults : STORED_NONE;
    // Nothing of the saved settings acts in mode 2 before the installation
    // is complete.
    const bool fActive = fInstalled || o.iWorkflowMode != 2;
    if (!fActive)
        return oResult;
    oResult.eDefaults = StoredDefaultsWinner(iContext, o.iWorkflowMode, iStored);
    const std::int32_t iState =
        oResult.eDefaults == WIN_FACTORY ? DEFAULT_SETTINGS_STANDARD : DEFAULT_SETTINGS_OVERRIDDEN;
    const bool fEntry = o.iKind == 1;
    if (fEntry &&
        EnforcedDefaultApplies(iContext, o.iScope, iState, o.fCreatedForPropertySheets, iStored))
        oResult.eDefaults = WIN_ENFORCED;

    // The current settings.
    if (IsAppContext(iContext))
    {
        if (!fInstalled)
            return oResult;
        // Application defaults are loaded outside the property sheets only.
        if (o.fApplicationDefaultsStored && !o.fCreatedForPropertySheets)
            oResult.eCurrent = WIN_APPLICATION;
        // The sheets were initialised when the object was made for them; the
        // caller's flag is set on this road.
        if (fEntry &&
            EnforcedSettingApplies(iContext, o.iScope, iStored, o.fCreatedForPropertySheets, true))
            oResult.eCurrent = WIN_ENFORCED;
        return oResult;
    }
    // Contexts 0 and 1 apply the enforced settings once the current settings
    // are complete (not in mode 2), or, before the installation is complete,
    // in mode 1 when the data model may first update them.
    const bool fApplied = o.iWorkflowMode != 2 || (!fInstalled && o.iWorkflowMode == 1);
    if (fEntry && fApplied &&
        EnforcedSettingApplies(iContext, o.iScope, iStored, o.fSheetsInitialised, o.fCallerFlag))
        oResult.eCurrent = WIN_ENFORCED;
    return oResult;
}

const char16_t* SavedSettingsMgr::GetSettingsModeKeyword(std::int32_t iContext)
{
    switch (iContext)
    {
        case Application::AdminDefaultsContext:
            return u"admin-defaults-context";
        case Application::UserDefaultsContext:
            return u"user-defaults-context";
        case Application::AppDefaultsContext:
            return u"app-defaults-context";
        case Application::ExplorerAppDefaultsContext:
            return u"explorer-app-defaults-context";
        default:
            return u"";
    }
}

bool SavedSettingsMgr::IsStoredFormValid(const ByteBuffer& oBuffer)
{
    if (oBuffer.empty())
        return false;
    try
    {
        PersistentAttributes oState(oBuffer, false, nullptr);
        const AttributeBytesNameSpaces oNameSpaces = oState.GetAttributeBytesNameSpaces();
        return oNameSpaces.GetNumberOfNameSpaces() == 1 &&
               oNameSpaces.Exists(PersistentAttributes::GetDataModelDocPropNameSpaceId());
    }
    catch (const VelkorException&)
    {
        return false;
    }
}

// ---------------------------------------------------------------------------
// Construction

SavedSettingsMgr::SavedSettingsMgr(const CVString& sApplication, HANDLE hPrinter,
                                   std::int32_t iWorkflowMode, bool fCreatedForPropertySheets)
    : m_sApplication(sApplication),
      m_iWorkflowMode(iWorkflowMode),
      m_oNamedSettingsKey(nullptr, false),
      m_oApplicationDefaultsKey(nullptr, false),
      m_hPrinter(hPrinter),
      m_fCreatedForPropertySheets(fCreatedForPropertySheets),
      m_fMayWriteCurrentUser(OperatingSystem::IsOkToWriteToHkcu())
{
    m_iInstallationState = PrintDriver::GetInstallationStateFromHandle(hPrinter);
    Printer oPrinter;
    oPrinter.GetPrinterName(hPrinter, m_sPrinterName);
    oPrinter.GetPrintDriverName(hPrinter, m_sDriverName);
    if (m_iInstallationState != kInstallComplete)
    {
        m_iExplorerContext = Application::AdminDefaultsContext;
        return;
    }
    try
    {
        ProductData oProduct;
        oProduct.Initialize(hPrinter, CVString(), ProductData::PrinterModelId, CVString());
        oProduct.GetInfo(ProductData::InfoProductUniqueId, m_sProductKey);
        m_iExplorerContext =
            Application::GetDriverDefaultsContext(sApplication, fCreatedForPropertySheets);
        if (!oPrinter.IsRemotePrinterConnection(hPrinter))
        {
            const DWORD dwOne = 1;
            m_fNamedSettingsSupported =
                Printer::SetPrinterDataExMandatoryWrapper(
                    hPrinter, Printer::s_pszPrinterDriverData, u"NamedSettingsSupported", REG_DWORD,
                    reinterpret_cast<const BYTE*>(&dwOne), sizeof(dwOne)) == ERROR_SUCCESS;
        }
        RegistryKey oUser(HKEY_CURRENT_USER, false);
        const REGSAM sam = m_fMayWriteCurrentUser ? 0x2001F : 0x20019;
        int iError = 0;
        std::unique_ptr<RegistryKey> poKey;
        if (m_fMayWriteCurrentUser)
            poKey =
                RegistryKey::CreateRegistryKey(oUser, NamedSettingsKeyPath(), sam, iError, false);
        else
            RegistryKey::OpenRegistryKey(poKey, oUser, NamedSettingsKeyPath(), sam, iError);
        if (poKey)
            m_oNamedSettingsKey = std::move(*poKey);
        poKey.reset();
        if (m_fMayWriteCurrentUser)
            poKey = RegistryKey::CreateRegistryKey(oUser, ApplicationDefaultsKeyPath(), sam, iError,
                                                   false);
        else
            RegistryKey::OpenRegistryKey(poKey, oUser, ApplicationDefaultsKeyPath(), sam, iError);
        if (poKey)
            m_oApplicationDefaultsKey = std::move(*poKey);

        if (m_iWorkflowMode != 2)
        {
            ByteBuffer oAdmin;
            if (ReadPrinterData(hPrinter, Printer::s_pszPrinterDriverData, u"AdminDocDefaults",
                                oAdmin) &&
                !oAdmin.empty())
                m_oAdminDefaults = std::move(oAdmin);
            std::unique_ptr<RegistryKey> poUserKey;
            if (RegistryKey::OpenRegistryKey(poUserKey, oUser, UserDefaultsKeyPath(), 0x20019,
                                             iError) &&
                poUserKey->DoesValueExist(u"UserDefaults"))
                m_oUserDefaults = poUserKey->GetBytesValue(u"UserDefaults", ByteBuffer());
            UpdateStoredDefaultsState();
        }
    }
    catch (const ExceptionUserFailure&)
    {
        m_iExplorerContext = Application::AppDefaultsContext;
    }
    catch (const ExceptionRegistryRequest&)
    {
        m_iExplorerContext = Application::AppDefaultsContext;
    }
}

SavedSettingsMgr::~SavedSettingsMgr() = default;

void SavedSettingsMgr::SetEnforcedSettingsManager(std::unique_ptr<CommonFeatureConfigMgr> po)
{
    m_poEnforced = std::move(po);
}

void SavedSettingsMgr::Log(const CVString& sText) const
{
    if (!Logger::IsLoggingEnabledW(CVString(u"SavedSettingsMgr")))
        return;
    Logger oLog(CVString(u"SavedSettingsMgr.log"), CVString(u"SavedSettingsMgr"), false);
    oLog.LogMessage(sText);
}

CVString SavedSettingsMgr::NamedSettingsKeyPath() const
{
    return User::GetUserBasePathFromRegistry(true) + u"NamedSettings\\" + m_sProductKey;
}

CVString SavedSettingsMgr::ApplicationDefaultsKeyPath() const
{
    return User::GetUserBasePathFromRegistry(true) + u"ApplicationDefaults\\" + m_sProductKey;
}

CVString SavedSettingsMgr::SharedKey() const
{
    return CVString(u"NamedSettings\\") + m_sProductKey;
}

CVString SavedSettingsMgr::UserDefaultsKeyPath() const
{
    return User::GetUserBasePathFromRegistry(true) +
           VelkorUtilities::ConvertPrinterNameToRegistryKey(m_sPrinterName, m_hPrinter);
}

DataModelFeatureServices* SavedSettingsMgr::Services() const
{
    return dynamic_cast<DataModelFeatureServices*>(m_poFeatureServices);
}

ICapabilitiesIntegrator* SavedSettingsMgr::Capabilities() const
{
    return m_poIntegrator != nullptr ? &m_poIntegrator->GetCapabilitiesIntegrator() : nullptr;
}

// ---------------------------------------------------------------------------
// The stores

void SavedSettingsMgr::UpdateStoredDefaultsState()
{
    const bool fAdmin = !m_oAdminDefaults.empty();
    const bool fUser = !m_oUserDefaults.empty();
    m_iStoredDefaults = fAdmin && fUser ? STORED_BOTH
                        : fAdmin        ? STORED_ADMIN
                        : fUser         ? STORED_USER
                                        : STORED_NONE;
}

bool SavedSettingsMgr::ExportSettingsToBuffer(std::int32_t iChannel, ByteBuffer& oBuffer)
{
    DataModelFeatureServices* poServices = Services();
    if (poServices == nullptr)
        return false;
    std::unique_ptr<AttributeBytesListTranslator> poTranslator =
        poServices->GetAttributeBytesListTranslator(As<FeaturesParticipatingInFormatEnum>(iChannel),
                                                    IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);
    if (!poTranslator)
        return false;
    // A saved set never keeps a passcode.
    AttributeBytesRawList oList = poTranslator->ExportSettings();
    JobPasscodeAttributes::RemoveFrom(oList);
    AttributeBytesNameSpaces oNameSpaces;
    oNameSpaces.SetNameSpaceAttributes(PersistentAttributes::GetDataModelDocPropNameSpaceId(),
                                       oList);
    oBuffer = PersistentAttributes(oNameSpaces).GetPersistentAttributesState();
    return true;
}

bool SavedSettingsMgr::SaveAdminDefaults()
{
    ByteBuffer oBytes;
    if (!ExportSettingsToBuffer(FPE_DEFAULT_SETTINGS_DOCUMENT_FEATURES, oBytes))
        return false;
    const DWORD dw =
        WritePrinterData(m_hPrinter, Printer::s_pszPrinterDriverData, u"AdminDocDefaults", oBytes);
    if (dw != ERROR_SUCCESS)
    {
        Log(CVString(u"The administrator defaults were not stored: error ") +
            CVString::FromUtf8(std::to_string(dw)));
        return false;
    }
    if (m_iInstallationState == kInstallComplete)
    {
        m_oAdminDefaults = oBytes;
        UpdateStoredDefaultsState();
    }
    return true;
}

bool SavedSettingsMgr::SaveUserDefaultsByPrinter()
{
    ByteBuffer oBytes;
    if (!ExportSettingsToBuffer(FPE_DEFAULT_SETTINGS_DOCUMENT_FEATURES, oBytes))
        return false;
    RegistryKey oUser(HKEY_CURRENT_USER, false);
    int iError = 0;
    std::unique_ptr<RegistryKey> poKey =
        RegistryKey::CreateRegistryKey(oUser, UserDefaultsKeyPath(), 0x2001F, iError, false);
    if (!poKey || !WritePersonal(*poKey, u"UserDefaults", oBytes))
    {
        Log(u"The user defaults were not stored.");
        return false;
    }
    m_oUserDefaults = oBytes;
    UpdateStoredDefaultsState();
    return true;
}

bool SavedSettingsMgr::WritePersonal(RegistryKey& oKey, const CVString& sName,
                                     const ByteBuffer& oBytes)
{
    if (!oKey.IsKeyValid())
        return false;
    try
    {
        oKey.SetBytesValue(sName, oBytes);
        return true;
    }
    catch (const VelkorException&)
    {
        Log(CVString(u"A saved setting was not stored: ") + sName);
        return false;
    }
}

bool SavedSettingsMgr::SaveAsApplicationDefaults()
{
    if (m_sApplication.IsEmpty())
        return false;
    ByteBuffer oBytes;
    if (!ExportSettingsToBuffer(FPE_SAVED_SETTINGS_DOCUMENT_FEATURES, oBytes))
        return false;
    if (!WritePersonal(m_oApplicationDefaultsKey, m_sApplication, oBytes))
        return false;
    const ValueId oApp(kValAppSettings);
    if (!IsSupportedValue(oApp, kFeatSavedSettings))
        AddSupportedValue(oApp, kFeatSavedSettings);
    SetOptionValue(oApp, kFeatSavedSettings);
    return true;
}

bool SavedSettingsMgr::LoadRequestedSetting(std::int32_t iChannel, const ByteBuffer& oBuffer)
{
    DataModelFeatureServices* poServices = Services();
    if (oBuffer.empty() || poServices == nullptr)
        return false;
    // Decoded whole first: a damaged set changes nothing.
    AttributeBytesRawList oList;
    if (!IsStoredFormValid(oBuffer))
    {
        Log(u"A stored set does not decode and is ignored.");
        return false;
    }
    PersistentAttributes(oBuffer, false, nullptr)
        .GetAttributeBytesListForNameSpace(PersistentAttributes::GetDataModelDocPropNameSpaceId(),
                                           oList);
    // Sets stored before passcodes were kept out may hold one: it is dropped.
    JobPasscodeAttributes::RemoveFrom(oList);
    poServices->BeginMassSet();
    try
    {
        std::unique_ptr<AttributeBytesListTranslator> poTranslator =
            poServices->GetAttributeBytesListTranslator(
                As<FeaturesParticipatingInFormatEnum>(iChannel), IOECONTEXT_INCLUSIVE,
                IOEFE_INCLUSIVE);
        poTranslator->ImportSettings(oList, As<SourceOfTranslatorDataEnum>(6),
                                     IMPORT_LIST_OF_VALUES_REPLACE);
        poServices->ExecuteCapabilitiesValidationOnCurrentSettings(3);
        poServices->ProcessEvent(
            EventNotification(EVENT_POST_IMPORT_SAVED_SETTINGS_PRE_NOTIFICATION));
        const FeatureIdWithContext oBooklet{FeatureId(FEAT_VDRV_PRIV_UI_BOOKLET)};
        if (poServices->IsFeatureSupported(oBooklet, true))
            poServices->GetBooleanFeature(oBooklet)->SetValue(true);
    }
    catch (...)
    {
        poServices->EndMassSet();
        throw;
    }
    poServices->EndMassSet();
    poServices->ExecuteCapabilitiesValidationOnCurrentSettings(3);
    return true;
}

bool SavedSettingsMgr::SetDataModelOverriddenDefaultsFromByteBuffer(const ByteBuffer& oBuffer)
{
    if (oBuffer.empty() || m_poIntegrator == nullptr)
        return false;
    if (!IsStoredFormValid(oBuffer))
    {
        Log(u"Stored defaults do not decode and are ignored.");
        return false;
    }
    AttributeBytesRawList oList;
    PersistentAttributes(oBuffer, false, nullptr)
        .GetAttributeBytesListForNameSpace(PersistentAttributes::GetDataModelDocPropNameSpaceId(),
                                           oList);
    // Sets stored before passcodes were kept out may hold one: it is dropped.
    JobPasscodeAttributes::RemoveFrom(oList);
    AttributeBytesIndexedList oIndexed;
    const std::unique_ptr<AttributeBytesListIterator> poIterator(oList.GetIterator());
    while (oList.IsValid(*poIterator))
        oIndexed.AddAttributeBytes(oList.GetNextAttributeBytes(*poIterator));
    DataModelFeatureServices* poServices = Services();
    if (poServices != nullptr)
        poServices->BeginMassSet();
    try
    {
        m_poIntegrator->GetAdvancedDefaultSettingsInterface().ImportOverriddenDefaults(
            FPE_DEFAULT_SETTINGS_FEATURES, oIndexed);
        if (poServices != nullptr)
            poServices->ExecuteCapabilitiesValidationOnDefaults(2);
    }
    catch (...)
    {
        if (poServices != nullptr)
            poServices->EndMassSet();
        throw;
    }
    if (poServices != nullptr)
        poServices->EndMassSet();
    return true;
}

bool SavedSettingsMgr::LoadApplicationDefaults()
{
    if (!IsAppContext(m_iExplorerContext) || m_fApplicationDefaultsSuppressed ||
        m_sApplication.IsEmpty())
        return false;
    return LoadApplicationDefaultsValue();
}

bool SavedSettingsMgr::LoadApplicationDefaultsValue()
{
    if (!m_oApplicationDefaultsKey.IsKeyValid() ||
        !m_oApplicationDefaultsKey.DoesValueExist(m_sApplication))
        return false;
    return LoadRequestedSetting(
        FPE_SAVED_SETTINGS_DOCUMENT_FEATURES,
        m_oApplicationDefaultsKey.GetBytesValue(m_sApplication, ByteBuffer()));
}

DWORD SavedSettingsMgr::GetApplicationSettingsStamp() const
{
    if (m_sApplication.IsEmpty() || !m_oApplicationDefaultsKey.IsKeyValid())
        return 0;
    const ByteBuffer oBytes = m_oApplicationDefaultsKey.GetBytesValue(m_sApplication, ByteBuffer());
    return oBytes.empty() ? 0 : Hash32::GetHash32(oBytes);
}

DWORD SavedSettingsMgr::IsCommonConfigurationChanged()
{
    XMLConfigFileManager oFiles;
    ByteBuffer oData;
    if (!oFiles.GetCommonConfigurationData(
            oData, m_sDriverName,
            VelkorUtilities::ConvertPrinterNameToRegistryKey(m_sPrinterName, m_hPrinter), true) ||
        oData.empty())
        return 0;
    return Hash32::GetHash32(oData);
}

void SavedSettingsMgr::SendDefaultAllEvent()
{
    if (m_poFeatureServices != nullptr)
        m_poFeatureServices->ProcessEvent(EventNotification(EVENT_DRIVER_DEFAULT_ALL));
}

void SavedSettingsMgr::SendSavedSettingsLoadedEvent()
{
    if (m_poFeatureServices != nullptr)
        m_poFeatureServices->ProcessEvent(EventNotification(EVENT_SAVED_SETTINGS_LOADED));
}

bool SavedSettingsMgr::ExportSettings(AttributeBytesNameSpacesId&, AttributeBytesRawList&)
{
    return false;
}

// ---------------------------------------------------------------------------
// Feature helpers

namespace
{

/// The value of a keyword of the feature, or "no value" when the vocabulary
/// has none.
ValueId Val(tagFeatureEnum eFeature, const char16_t* pszKeyword)
{
    if (!ValueId::DoesValueIdExist(FeatureId(eFeature), CVString(pszKeyword)))
        return ValueId(VAL_UNSPECIFIED);
    return ValueId::GetValueIdForStringValue(FeatureId(eFeature), CVString(pszKeyword));
}

using Options = ConstraintMkIIOptions;

void AddConstraint(IConstraintsIntegratorMkII& oConstraints, const Condition& oCondition,
                   const Condition& oConsequence, const Options& oOptions)
{
    oConstraints.AddConstraintDefinition(SharedPtr<ConstraintMkIIDefinition>(
        new ConstraintMkIIDefinition(oCondition, oConsequence, oOptions)));
}

/// The condition every constraint of the saved settings starts from: the
/// driver's PDL is known.
Condition PdlKnown()
{
    return Condition(ConstrainableFeature(FEAT_VDRV_DRIVER_PDL), NOT_EQUAL_TO, VAL_UNSPECIFIED,
                     ConditionOptions());
}

Options PreventRemoval()
{
    return Options(Options::CRE_PREVENT_CAPABILITY_REMOVAL) |
           Options(static_cast<ObserverPriorityEnum>(4128));
}

Options DefaultRestriction()
{
    return Options(Options::CT_INTERATTRIBUTE_DEFAULT_RESTRICTION) | PreventRemoval();
}

Options DisableControls()
{
    return Options(Options::DBE_DISABLE_CONTROLS) | PreventRemoval();
}

}  // namespace

void SavedSettingsMgr::AddEnforcedConstraints(IConstraintsIntegratorMkII& oConstraints,
                                              const ConfigurationEntry& oEntry)
{
    const auto eFeature = As<tagFeatureEnum>(oEntry.iFeature);
    const ValueId oValue(As<tagValueEnum>(oEntry.iValue));
    const ConstrainableFeature oTarget(EntryPath(oEntry));
    if (oEntry.iFeature == 46)
    {
        if (oValue.GetValueEnum() == VAL_SIDES_ONE_SIDED)
        {
            AddConstraint(oConstraints, PdlKnown(),
                          Condition(ConstrainableFeature(FEAT_VDRV_UI_XML_PRE_CONFIG_ONE_SIDED),
                                    EQUAL_TO, true, ConditionOptions()),
                          Options());
            AddConstraint(oConstraints, PdlKnown(),
                          Condition(oTarget, EQUAL_TO, oValue, ConditionOptions()),
                          DefaultRestriction());
            return;
        }
        AddConstraint(oConstraints, PdlKnown(),
                      Condition(oTarget, EQUAL_TO, ValSet(5421, 5422), ConditionOptions()),
                      DefaultRestriction());
        // A disable condition needs its feature in the model.
        for (int iFeature : {46, 2288})
            if (IsModelFeature(As<tagFeatureEnum>(iFeature)))
                AddConstraint(
                    oConstraints, PdlKnown(),
                    Condition(DisableCondition(ConstrainableFeature(As<tagFeatureEnum>(iFeature)),
                                               SET_INCLUDE, ValSet())),
                    DisableControls());
        return;
    }
    if (oEntry.iFeature == 215)
    {
        AddConstraint(oConstraints, PdlKnown(),
                      Condition(oTarget, EQUAL_TO, oValue, ConditionOptions()),
                      DefaultRestriction());
        for (int iFeature : {216, 412})
            AddConstraint(oConstraints, PdlKnown(),
                          Condition(ConstrainableFeature(As<tagFeatureEnum>(iFeature)), EQUAL_TO,
                                    false, ConditionOptions()),
                          DefaultRestriction());
        return;
    }
    if (oEntry.iFeature == 52)
    {
        if (IsModelFeature(eFeature) && IsSupportedValue(oValue, eFeature))
            AddConstraint(oConstraints, PdlKnown(),
                          Condition(DisableCondition(oTarget, SET_INCLUDE,
                                                     ValSet(std::vector<ValueId>{oValue}))),
                          DisableControls());
        return;
    }
    AddConstraint(oConstraints, PdlKnown(),
                  Condition(oTarget, EQUAL_TO, oValue, ConditionOptions()), DefaultRestriction());
}

void SavedSettingsMgr::AddBuiltInPresetConstraints(IConstraintsIntegratorMkII& oConstraints,
                                                   ICapabilitiesIntegrator& oCaps)
{
    if (m_vsPresetNames.size() != std::size(kPresets))
        return;
    auto PresetValue = [&](std::int32_t iId) -> std::int32_t
    {
        for (std::size_t i = 0; i < std::size(kPresets); ++i)
            if (kPresets[i] == iId && !m_vsPresetNames[i].IsEmpty())
                return ValueFor(kFeatSavedSettings, m_vsPresetNames[i]).GetValueEnum();
        return -1;
    };
    const std::int32_t iToner = PresetValue(1337);
    const std::int32_t aiHardware[] = {PresetValue(4649), PresetValue(3632), PresetValue(4650)};
    FeatureIdWithContext oDuplex{FeatureId(FEAT_INSTALLABLE_OPTIONS_ACTUAL_COL)};
    oDuplex.PushFeature(FeatureId(FEAT_INSTALLABLE_DUPLEX_UNIT_ACTUAL));
    FeatureIdWithContext oCorvel{FeatureId(FEAT_INSTALLABLE_OPTIONS_ACTUAL_COL)};
    oCorvel.PushFeature(FeatureId(FEAT_INSTALLABLE_CORVEL_MODULE_ACTUAL));
    std::vector<ValueId> voSupported;
    oCaps.GetOptions(Path(kFeatSavedSettings), voSupported);
    auto NotThisPreset = [&](std::int32_t iValue)
    {
        return Condition(ConstrainableFeature(kFeatSavedSettings), NOT_EQUAL_TO,
                         As<tagValueEnum>(iValue), ConditionOptions());
    };
    for (const ValueId& oValue : voSupported)
    {
        const std::int32_t iValue = oValue.GetValueEnum();
        if (iValue == iToner && !oCaps.IsFeatureSupported(Path(FEAT_TONER_SAVER), true, true))
            AddConstraint(oConstraints, PdlKnown(), NotThisPreset(iToner),
                          Options(Options::CRE_PREVENT_CAPABILITY_REMOVAL));
        if (std::find(std::begin(aiHardware), std::end(aiHardware), iValue) == std::end(aiHardware))
            continue;
        // Added once for each of the three met in the list.
        for (const auto& [oPath, pszAbsent] :
             {std::pair{oDuplex, u"not-installed"}, std::pair{oCorvel, u"n"}})
        {
            if (!oCaps.IsFeatureSupported(oPath, true, true))
                continue;
            const ValueId oAbsent =
                Val(As<tagFeatureEnum>(oPath.GetSetting().GetFeatureEnum()), pszAbsent);
            if (oAbsent.GetValueEnum() == 5001)
                continue;
            for (std::int32_t iPreset : aiHardware)
                if (iPreset >= 0)
                    AddConstraint(oConstraints,
                                  Condition(ConstrainableFeature(oPath), EQUAL_TO, oAbsent,
                                            ConditionOptions()),
                                  NotThisPreset(iPreset),
                                  Options(Options::CRE_PREVENT_CAPABILITY_REMOVAL));
        }
    }
}

void SavedSettingsMgr::SetOptionValue(const ValueId& oValue, tagFeatureEnum eFeature)
{
    if (m_poFeatureServices == nullptr)
        return;
    m_poFeatureServices->GetOptionFeature(Path(eFeature))->SetValue(oValue, true, false);
    if (eFeature == kFeatSavedSettings)
        SetFeatureUnspecified(kFeatSharedSavedSettings);
    else if (eFeature == kFeatSharedSavedSettings)
        SetFeatureUnspecified(kFeatSavedSettings);
}

void SavedSettingsMgr::SetFeatureUnspecified(tagFeatureEnum eFeature)
{
    if (m_poFeatureServices == nullptr)
        return;
    if (m_poFeatureServices->IsFeatureSupported(Path(eFeature), true))
        m_poFeatureServices->GetOptionFeature(Path(eFeature))->SetIsSpecified(false);
}

void SavedSettingsMgr::AddSupportedValue(const ValueId& oValue, tagFeatureEnum eFeature)
{
    if (ICapabilitiesIntegrator* poCaps = Capabilities())
        poCaps->AddOptionsCapability(Path(eFeature), {oValue}, true);
}

void SavedSettingsMgr::RemoveSupportedValue(const ValueId& oValue, tagFeatureEnum eFeature)
{
    ICapabilitiesIntegrator* poCaps = Capabilities();
    if (poCaps == nullptr)
        return;
    std::vector<ValueId> voValues;
    poCaps->GetOptions(Path(eFeature), voValues);
    auto it =
        std::find_if(voValues.begin(), voValues.end(),
                     [&](const ValueId& o) { return o.GetValueEnum() == oValue.GetValueEnum(); });
    if (it == voValues.end())
        return;
    voValues.erase(it);
    poCaps->AddOptionsCapability(Path(eFeature), voValues, false);
}

bool SavedSettingsMgr::IsModelFeature(tagFeatureEnum eFeature) const
{
    ICapabilitiesIntegrator* poCaps = Capabilities();
    return poCaps != nullptr && poCaps->IsFeatureSupported(Path(eFeature), true, true);
}

bool SavedSettingsMgr::IsSupportedValue(const ValueId& oValue, tagFeatureEnum eFeature) const
{
    ICapabilitiesIntegrator* poCaps = Capabilities();
    if (poCaps == nullptr)
        return false;
    std::vector<ValueId> voValues;
    poCaps->GetOptions(Path(eFeature), voValues);
    return std::any_of(voValues.begin(), voValues.end(),
                       [&](const ValueId& o) { return o.GetValueEnum() == oValue.GetValueEnum(); });
}

ValueId SavedSettingsMgr::CurrentValue(tagFeatureEnum eFeature) const
{
    if (m_poFeatureServices == nullptr ||
        !m_poFeatureServices->IsFeatureSupported(Path(eFeature), true))
        return ValueId(VAL_UNSPECIFIED);
    return m_poFeatureServices->GetOptionFeature(Path(eFeature))->GetValue();
}

ValueId SavedSettingsMgr::ValueFor(tagFeatureEnum eList, const CVString& sName)
{
    ICapabilitiesIntegrator* poCaps = Capabilities();
    const ValueId oValue = poCaps != nullptr
                               ? poCaps->GetValueIdForStringValue(FeatureId(eList), sName, sName)
                               : ValueId::GetValueIdForStringValue(FeatureId(eList), sName, sName);
    MappedName(oValue) = sName;
    return oValue;
}

// ---------------------------------------------------------------------------
// Named settings

bool SavedSettingsMgr::ReadShared(const CVString& sName, ByteBuffer& oBytes) const
{
    const CVString sKey = SharedKey();
    return ReadPrinterData(m_hPrinter, sKey.GetString(), sName, oBytes);
}

bool SavedSettingsMgr::WriteShared(const CVString& sName, const ByteBuffer& oBytes)
{
    const CVString sKey = SharedKey();
    const DWORD dw = WritePrinterData(m_hPrinter, sKey.GetString(), sName, oBytes);
    if (dw != ERROR_SUCCESS)
    {
        Log(CVString(u"A shared setting was not stored: ") + sName);
        return false;
    }
    return true;
}

bool SavedSettingsMgr::IsDeletedMarker(const ByteBuffer& oBytes) const
{
    return oBytes.size() == 4 && oBytes[0] == 0 && oBytes[1] == 0 && oBytes[2] == 0 &&
           oBytes[3] == 0;
}

std::vector<CVString> SavedSettingsMgr::GetStoredNames(tagFeatureEnum eList) const
{
    std::vector<CVString> vsNames;
    if (eList == kFeatSavedSettings)
    {
        if (m_oNamedSettingsKey.IsKeyValid())
            m_oNamedSettingsKey.EnumValueNames(vsNames);
        return vsNames;
    }
    std::vector<CVString> vsAll;
    Printer oPrinter;
    const CVString sKey = SharedKey();
    oPrinter
        .Ombrel_cannot_use_EnumPrinterDataEx_use_EnumPrinterDataExMandatoryWrapper_in_Printer_class_instead(
            m_hPrinter, sKey.GetString(), vsAll);
    for (const CVString& sName : vsAll)
    {
        ByteBuffer oBytes;
        if (ReadShared(sName, oBytes) && !IsDeletedMarker(oBytes))
            vsNames.push_back(sName);
    }
    return vsNames;
}

void SavedSettingsMgr::CreateBuiltInNamedSettings()
{
    if (!m_oNamedSettingsKey.IsKeyValid() || !m_fCreatedForPropertySheets)
        return;
    std::unique_ptr<RegistryKey> poMarker;
    int iError = 0;
    if (RegistryKey::OpenRegistryKey(poMarker, m_oNamedSettingsKey, kMarker, 0x2001F, iError))
        return;
    if (!m_fMayWriteCurrentUser)
        return;
    // Without the language library every name is empty and nothing is
    // stored: the marker then waits for a session that can store them.
    bool fStored = false;
    for (const CVString& sName : m_vsPresetNames)
    {
        if (sName.IsEmpty())
            continue;
        if (!WritePersonal(m_oNamedSettingsKey, sName, ByteBuffer()))
            return;
        fStored = true;
    }
    if (fStored)
        RegistryKey::CreateRegistryKey(m_oNamedSettingsKey, kMarker, 0x2001F, iError, false);
}

void SavedSettingsMgr::BuildNamedSettingsList(ICapabilitiesIntegrator&,
                                              std::vector<ValueId>& voValues)
{
    m_vsPresetNames.clear();
    TextResourceLoader::Initialize(m_hPrinter, false);
    for (std::int32_t iId : kPresets)
        m_vsPresetNames.push_back(TextResourceLoader::LoadStringW(static_cast<std::uint64_t>(iId)));
    CreateBuiltInNamedSettings();
    for (const CVString& sName : GetStoredNames(kFeatSavedSettings))
        voValues.push_back(ValueFor(kFeatSavedSettings, sName));
}

void SavedSettingsMgr::BuildSharedNamedSettingsList(ICapabilitiesIntegrator&,
                                                    std::vector<ValueId>& voValues)
{
    for (const CVString& sName : GetStoredNames(kFeatSharedSavedSettings))
        voValues.push_back(ValueFor(kFeatSharedSavedSettings, sName));
}

std::int32_t SavedSettingsMgr::PresetIndex(const CVString& sName) const
{
    for (std::size_t i = 0; i < m_vsPresetNames.size(); ++i)
        if (!m_vsPresetNames[i].IsEmpty() && m_vsPresetNames[i] == sName)
            return static_cast<std::int32_t>(i);
    return -1;
}

bool SavedSettingsMgr::SaveNamedSetting(const CVString& sName, tagFeatureEnum eList, bool fSelect)
{
    if (sName.IsEmpty())
        return false;
    ByteBuffer oBytes;
    if (!ExportSettingsToBuffer(FPE_SAVED_SETTINGS_DOCUMENT_FEATURES, oBytes))
        return false;
    bool fStored = false;
    if (m_fMayWriteCurrentUser)
        fStored = eList == kFeatSavedSettings ? WritePersonal(m_oNamedSettingsKey, sName, oBytes)
                                              : WriteShared(sName, oBytes);
    if (!fStored)
        return false;
    const ValueId oValue = ValueFor(eList, sName);
    if (!IsSupportedValue(oValue, eList))
        AddSupportedValue(oValue, eList);
    if (fSelect)
        SetOptionValue(oValue, eList);
    return true;
}

void SavedSettingsMgr::ResetToFactoryDefaults()
{
    if (m_poFeatureServices == nullptr || m_poIntegrator == nullptr)
        return;
    std::unique_ptr<TransactionRef> poTransaction = m_poFeatureServices->GetOpenTransactionRef();
    IDefaultSettings& oDefaults = m_poIntegrator->GetAdvancedDefaultSettingsInterface();
    const DefaultSettingsEnum eKept = oDefaults.GetActiveDefaultSettings();
    oDefaults.SetActiveDefaultSettings(DEFAULT_SETTINGS_STANDARD);
    SendDefaultAllEvent();
    oDefaults.SetActiveDefaultSettings(eKept);
    if (poTransaction)
        poTransaction->Close(true);
}

void SavedSettingsMgr::RunPresetRecipe(std::size_t uPreset)
{
    if (m_poFeatureServices == nullptr || uPreset >= std::size(kPresets))
        return;
    ResetToFactoryDefaults();
    FeatureServices& o = *m_poFeatureServices;
    auto SetOption = [&](int iFeature, const char16_t* pszValue, bool fTest = true)
    {
        const auto e = As<tagFeatureEnum>(iFeature);
        if (fTest && !o.IsFeatureSupported(Path(e), true))
            return;
        const ValueId oValue = Val(e, pszValue);
        if (oValue.GetValueEnum() != 5001)
            o.GetOptionFeature(Path(e))->SetValue(oValue, true, false);
    };
    auto SetBoolean = [&](int iFeature)
    {
        const auto e = As<tagFeatureEnum>(iFeature);
        if (o.IsFeatureSupported(Path(e), true))
            o.GetBooleanFeature(Path(e))->SetValue(true);
    };
    switch (kPresets[uPreset])
    {
        case kEcoPreset:
            SetOption(46, u"two-sided-long-edge");
            SetOption(706, u"none");
            break;
        case 4649:
            SetOption(46, u"two-sided-long-edge");
            SetOption(1013, u"vdrv-20");
            SetOption(314, u"vdrv-20");
            SetOption(317, u"vdrv-20");
            break;
        case 1337:
            SetOption(150, u"standard");
            break;
        case 4650:
            SetOption(46, u"two-sided-long-edge");
            SetOption(215, u"2-up");
            break;
        case 3632:
            SetBoolean(216);
            SetOption(410, u"vdrv-booklet-layout");
            SetBoolean(412);
            break;
        case 4651:
            if (o.IsFeatureSupported(Path(FEAT_VDRV_WATERMARK), true))
                SetOption(1091, u"draft-on");
            break;
        case 4652:
            SetOption(36, u"fax", false);
            break;
        case 4653:
            SetOption(36, u"normal-print", false);
            break;
        default:
            break;
    }
}

void SavedSettingsMgr::MaterializeBuiltInNamedSetting(const CVString& sName)
{
    const std::int32_t i = PresetIndex(sName);
    if (i < 0)
        return;
    RunPresetRecipe(static_cast<std::size_t>(i));
    if (m_fMayWriteCurrentUser && i > 0)
        SaveNamedSetting(sName, kFeatSavedSettings, false);
}

bool SavedSettingsMgr::LoadNamedSetting(const CVString& sName, tagFeatureEnum eList)
{
    ByteBuffer oBytes;
    if (eList == kFeatSavedSettings)
    {
        const ByteBuffer oNotFound{CVString(kNotFound)};
        oBytes = m_oNamedSettingsKey.IsKeyValid()
                     ? m_oNamedSettingsKey.GetBytesValue(sName, oNotFound)
                     : oNotFound;
        if (oBytes == oNotFound)
            return false;
        if (oBytes.empty())
        {
            const std::int32_t i = PresetIndex(sName);
            if (i == 0)
            {
                RunPresetRecipe(0);
                if (m_fMayWriteCurrentUser)
                    SaveNamedSetting(sName, kFeatSavedSettings, false);
                return true;
            }
            MaterializeBuiltInNamedSetting(sName);
            return i >= 0;
        }
    }
    else if (!ReadShared(sName, oBytes))
        return false;
    return LoadRequestedSetting(FPE_SAVED_SETTINGS_DOCUMENT_FEATURES, oBytes);
}

void SavedSettingsMgr::DeleteApplicationCacheEntry()
{
    if (m_sApplication.IsEmpty())
        return;
    try
    {
        DataCache oCache(m_hPrinter, 0, false);
        if (oCache.DoesCacheExist(m_sApplication.GetString(), false))
            oCache.DeleteCache(m_sApplication.GetString(), false);
    }
    catch (const VelkorException&)
    {
        // A printer without a cache has nothing to forget.
    }
}

void SavedSettingsMgr::DeleteNamedSetting(const ValueId& oValue, tagFeatureEnum eList)
{
    RemoveSupportedValue(oValue, eList);
    if (oValue.GetValueEnum() == kValAppSettings)
    {
        if (m_oApplicationDefaultsKey.IsKeyValid() && !m_sApplication.IsEmpty())
            m_oApplicationDefaultsKey.DeleteValue(m_sApplication);
    }
    else
    {
        auto it = m_oValueNames.find(oValue.GetValueEnum());
        const CVString sName = it != m_oValueNames.end() ? it->second : CVString();
        if (!sName.IsEmpty())
        {
            if (eList == kFeatSavedSettings)
            {
                if (m_oNamedSettingsKey.IsKeyValid())
                    m_oNamedSettingsKey.DeleteValue(sName);
                if (!IsSupportedValue(oValue, kFeatSharedSavedSettings))
                    m_oValueNames.erase(it);
            }
            else
            {
                WriteShared(sName, ByteBuffer(4, 0));
                if (!IsSupportedValue(oValue, kFeatSavedSettings))
                    m_oValueNames.erase(it);
            }
        }
    }
    SetOptionValue(ValueId(kValDefaultSettings), kFeatSavedSettings);
    DeleteApplicationCacheEntry();
}

void SavedSettingsMgr::RenameNamedSetting(const CVString& sNewName, tagFeatureEnum eList)
{
    const ValueId oOld = CurrentValue(eList);
    if (oOld.GetValueEnum() == 5001 || sNewName.IsEmpty() || oOld.GetDisplayString() == sNewName)
        return;
    auto it = m_oValueNames.find(oOld.GetValueEnum());
    const bool fMapped = it != m_oValueNames.end() && !it->second.IsEmpty();
    const CVString sOldName = fMapped ? it->second : CVString();
    if (fMapped)
    {
        bool fRenamed = false;
        if (eList == kFeatSavedSettings)
            fRenamed = m_oNamedSettingsKey.IsKeyValid() &&
                       m_oNamedSettingsKey.RenameValue(sOldName, sNewName);
        else
        {
            ByteBuffer oBytes;
            const CVString sKey = SharedKey();
            fRenamed = ReadShared(sOldName, oBytes) && WriteShared(sNewName, oBytes) &&
                       Printer::DeletePrinterDataExMandatoryWrapper(
                           m_hPrinter, sKey.GetString(), sOldName.GetString()) == ERROR_SUCCESS;
        }
        if (!fRenamed)
        {
            Log(CVString(u"A named setting was not renamed: ") + sOldName);
            return;
        }
    }
    const ValueId oNew = ValueFor(eList, sNewName);
    AddSupportedValue(oNew, eList);
    SetOptionValue(oNew, eList);
    RemoveSupportedValue(oOld, eList);
    m_oValueNames.erase(oOld.GetValueEnum());
    DeleteApplicationCacheEntry();
}

bool SavedSettingsMgr::ShareNamedSetting(const CVString& sName)
{
    if (!m_oNamedSettingsKey.IsKeyValid())
        return false;
    ByteBuffer oBytes = m_oNamedSettingsKey.GetBytesValue(sName, ByteBuffer());
    if (oBytes.empty())
    {
        // The eco preset is filled first without disturbing the current
        // settings.
        ByteBuffer oCurrent;
        ExportSettingsToBuffer(FPE_SAVED_SETTINGS_DOCUMENT_FEATURES, oCurrent);
        RunPresetRecipe(0);
        if (!m_vsPresetNames.empty() && !m_vsPresetNames[0].IsEmpty())
            SaveNamedSetting(m_vsPresetNames[0], kFeatSavedSettings, false);
        LoadRequestedSetting(FPE_SAVED_SETTINGS_DOCUMENT_FEATURES, oCurrent);
        oBytes = m_oNamedSettingsKey.GetBytesValue(sName, ByteBuffer());
    }
    const ValueId oSelectedPersonal = CurrentValue(kFeatSavedSettings);
    const ValueId oSelectedShared = CurrentValue(kFeatSharedSavedSettings);
    bool fReplacedSelected = false;
    const CVString sKey = SharedKey();
    for (const CVString& sShared : GetStoredNames(kFeatSharedSavedSettings))
    {
        if (sShared.CompareNoCase(sName.GetString()) != 0)
            continue;
        const ValueId oValue = ValueFor(kFeatSharedSavedSettings, sShared);
        fReplacedSelected =
            fReplacedSelected || oValue.GetValueEnum() == oSelectedShared.GetValueEnum();
        RemoveSupportedValue(oValue, kFeatSharedSavedSettings);
        Printer::DeletePrinterDataExMandatoryWrapper(m_hPrinter, sKey.GetString(),
                                                     sShared.GetString());
    }
    DeleteApplicationCacheEntry();
    JobPasscodeAttributes::RemoveFromPersistentState(oBytes);  // a set stored before the rule
    if (!WriteShared(sName, oBytes))
        return false;
    const ValueId oShared = ValueFor(kFeatSharedSavedSettings, sName);
    AddSupportedValue(oShared, kFeatSharedSavedSettings);
    if (oShared.GetValueEnum() == oSelectedPersonal.GetValueEnum() || fReplacedSelected)
    {
        SetOptionValue(oShared, kFeatSharedSavedSettings);
        LoadNamedSetting(sName, kFeatSharedSavedSettings);
        SetFeatureUnspecified(kFeatSavedSettings);
        SendSavedSettingsLoadedEvent();
    }
    return true;
}

bool SavedSettingsMgr::UnshareNamedSetting(const CVString& sName)
{
    ByteBuffer oBytes;
    if (!ReadShared(sName, oBytes) || IsDeletedMarker(oBytes))
        return false;
    const ValueId oSelectedShared = CurrentValue(kFeatSharedSavedSettings);
    const ValueId oSelectedPersonal = CurrentValue(kFeatSavedSettings);
    const ValueId oShared = ValueFor(kFeatSharedSavedSettings, sName);
    RemoveSupportedValue(oShared, kFeatSharedSavedSettings);
    if (!WriteShared(sName, ByteBuffer(4, 0)))
        return false;
    bool fReplacedSelected = false;
    for (const CVString& sPersonal : GetStoredNames(kFeatSavedSettings))
    {
        if (sPersonal.CompareNoCase(sName.GetString()) != 0)
            continue;
        const ValueId oValue = ValueFor(kFeatSavedSettings, sPersonal);
        fReplacedSelected =
            fReplacedSelected || oValue.GetValueEnum() == oSelectedPersonal.GetValueEnum();
        RemoveSupportedValue(oValue, kFeatSavedSettings);
        m_oNamedSettingsKey.DeleteValue(sPersonal);
    }
    if (!WritePersonal(m_oNamedSettingsKey, sName, oBytes))
        return false;
    const ValueId oPersonal = ValueFor(kFeatSavedSettings, sName);
    AddSupportedValue(oPersonal, kFeatSavedSettings);
    if (oPersonal.GetValueEnum() == oSelectedShared.GetValueEnum() || fReplacedSelected)
    {
        SetOptionValue(oPersonal, kFeatSavedSettings);
        LoadNamedSetting(sName, kFeatSavedSettings);
        SetFeatureUnspecified(kFeatSharedSavedSettings);
        SendSavedSettingsLoadedEvent();
    }
    DeleteApplicationCacheEntry();
    return true;
}

void SavedSettingsMgr::DeleteUserNamedSettings()
{
    for (const CVString& sName : GetStoredNames(kFeatSavedSettings))
        if (PresetIndex(sName) < 0)
            DeleteNamedSetting(ValueFor(kFeatSavedSettings, sName), kFeatSavedSettings);
    if (IsSupportedValue(ValueId(kValAppSettings), kFeatSavedSettings))
        DeleteNamedSetting(ValueId(kValAppSettings), kFeatSavedSettings);
}

// ---------------------------------------------------------------------------
// Enforced entries

std::vector<ConfigurationEntry> SavedSettingsMgr::Entries()
{
    std::vector<ConfigurationEntry> voEntries;
    if (m_poEnforced)
        m_poEnforced->GetConfigurationEntries(voEntries);
    return voEntries;
}

void SavedSettingsMgr::ApplyEnforcedDefault(const ConfigurationEntry& oEntry)
{
    if (m_poIntegrator == nullptr)
        return;
    std::unique_ptr<ListOfFeaturesRef> poDefaults = m_poIntegrator->GetDefaultSettings();
    if (!poDefaults)
        return;
    const FeatureIdWithContext oPath = EntryPath(oEntry);
    const ValueId oValue(As<tagValueEnum>(oEntry.iValue));
    if (oEntry.iValueType == 2)
    {
        std::vector<ValueId> voSupported;
        Capabilities()->GetOptions(oPath, voSupported);
        if (std::any_of(voSupported.begin(), voSupported.end(),
                        [&](const ValueId& o)
                        { return o.GetValueEnum() == oValue.GetValueEnum(); }))
            poDefaults->GetOptionFeature(oPath).SetValue(oValue, true, false);
    }
    else if (oEntry.iValueType == 11 && m_poObserverInterfaces != nullptr)
    {
        // The list becomes the single value; the registration is lifted
        // meanwhile so that the change does not come back here.
        const FeatureChangeId oChanged(FEAT_CHANGE_VALUE_CHANGED);
        m_poObserverInterfaces->UnregisterObserver(*this, SettingsInstanceId(SETTINGS_DEFAULT),
                                                   oPath, oChanged,
                                                   OBSERVER_PRIORITY_FEATURE_DEFAULT);
        ListOfValuesRef oList = poDefaults->GetListOfValues(oPath);
        oList.DeleteAllItems();
        oList.CreateOptionFeature().SetValue(oValue, true, false);
        oList.SetIsSpecified(true);
        m_poObserverInterfaces->RegisterObserver(*this, SettingsInstanceId(SETTINGS_DEFAULT), oPath,
                                                 oChanged, OBSERVER_PRIORITY_FEATURE_DEFAULT);
    }
    else if (oEntry.iValueType == 6 && oEntry.iFeature == kFeatConfigureSavedSettings)
        poDefaults->GetBooleanFeature(oPath).SetValue(oEntry.fBooleanValue);
}

bool SavedSettingsMgr::ApplyEnforcedSettings(bool fFlag, bool fOnlyFlagged)
{
    const std::vector<ConfigurationEntry> voEntries = Entries();
    if (voEntries.empty() || m_poFeatureServices == nullptr)
        return false;
    FeatureServices& o = *m_poFeatureServices;
    o.BeginMassSet();
    try
    {
        for (const ConfigurationEntry& oEntry : voEntries)
        {
            const FeatureIdWithContext oPath = EntryPath(oEntry);
            if (oEntry.iFormCode != 1)
            {
                if (oEntry.iFeature == kFeatConfigureSavedSettings &&
                    o.IsFeatureSupported(oPath, true))
                    o.GetBooleanFeature(oPath)->SetValue(oEntry.fBooleanValue);
                continue;
            }
            if (!EnforcedSettingApplies(m_iExplorerContext, oEntry.iEnforcementKind,
                                        m_iStoredDefaults, m_fSheetsInitialised, fFlag))
                continue;
            if (fOnlyFlagged && !oEntry.fFlag)
                continue;
            if (!o.IsFeatureSupported(oPath, true))
                continue;
            const ValueId oValue(As<tagValueEnum>(oEntry.iValue));
            if (oEntry.iValueType == 2 &&
                IsSupportedValue(oValue, As<tagFeatureEnum>(oEntry.iFeature)))
                o.GetOptionFeature(oPath)->SetValue(oValue, true, false);
        }
    }
    catch (...)
    {
        o.EndMassSet();
        throw;
    }
    o.EndMassSet();
    return true;
}

// ---------------------------------------------------------------------------
// The data source

void SavedSettingsMgr::RegisterForIntegrateSourceDataChanges(
    DataModelObserverInterfaces& oInterfaces)
{
    m_poObserverInterfaces = &oInterfaces;
    const FeatureChangeId oChanged(FEAT_CHANGE_VALUE_CHANGED);
    const std::uint32_t u = OBSERVER_PRIORITY_FEATURE_DEFAULT;
    oInterfaces.RegisterObserver(*this, SettingsInstanceId(SETTINGS_CURRENT),
                                 Path(kFeatConfigureSavedSettings), oChanged, u);
    oInterfaces.RegisterObserver(*this, SettingsInstanceId(SETTINGS_CAPABILITIES),
                                 Path(FEAT_VDRV_UI_FINSHING_SIMPLE), oChanged, u);
    oInterfaces.RegisterObserver(*this, SettingsInstanceId(SETTINGS_CAPABILITIES),
                                 Path(FEAT_VDRV_UI_FINSHING_1_STAPLE), oChanged, u);
    oInterfaces.RegisterObserver(*this, SettingsInstanceId(SETTINGS_CURRENT), Path(kFeatJobType),
                                 oChanged, u);
    if (!m_poEnforced)
    {
        m_poEnforced = std::make_unique<CommonFeatureConfigMgr>();
        m_poEnforced->SetConfigurationManager(std::make_unique<CommonConfigurationDataManager>());
        m_poEnforced->SetPrinterName(m_sDriverName);
        m_poEnforced->SetConfigurationKey(
            VelkorUtilities::ConvertPrinterNameToRegistryKey(m_sPrinterName, m_hPrinter));
        m_poEnforced->SetDataModelMode(m_iWorkflowMode);
    }
    for (const ConfigurationEntry& oEntry : Entries())
        if (oEntry.iFormCode == 1 || oEntry.iFeature == kFeatConfigureSavedSettings)
            oInterfaces.RegisterObserver(*this, SettingsInstanceId(SETTINGS_DEFAULT),
                                         EntryPath(oEntry), oChanged, u);
}

void SavedSettingsMgr::IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces)
{
    m_poIntegrator = &oInterfaces;
    ICapabilitiesIntegrator& oCaps = oInterfaces.GetCapabilitiesIntegrator();
    // A printer that Citrix printing made is used by the application that
    // calls, whatever the DEVMODE names.
    ByteBuffer oCreatedHow;
    CVString sCaller;
    if (ReadPrinterData(m_hPrinter, u"CitrixPrinterData", u"CreatedHow", oCreatedHow) &&
        Application::GetCallingApplicationFilename(sCaller) &&
        !Application::IsSystemDefaultsProcess(sCaller) && sCaller != m_sApplication)
        m_iExplorerContext =
            Application::GetDriverDefaultsContext(sCaller, m_fCreatedForPropertySheets);
    const FeatureIdWithContext oJob;
    FeatureIdList oRequired;
    for (tagFeatureEnum e : {kFeatApplicationName, kFeatPermissions, kFeatSettingsMode})
        oRequired.AddFeature(e);
    if (m_iExplorerContext == Application::AppDefaultsContext)
        oRequired.AddFeature(kFeatAppSavedSettingsAllowed);
    FeatureIdList oSupported(oRequired);
    oSupported.AddFeature(kFeatSavedSettings);
    oSupported.AddFeature(kFeatSharedSavedSettings);
    FeatureIdList oUserDefined;
    oUserDefined.AddFeature(kFeatSavedSettings);
    oUserDefined.AddFeature(kFeatSharedSavedSettings);
    oCaps.AddListOfFeaturesRequiredCapability(oJob, oRequired, true);
    oCaps.AddListOfFeaturesSupportedCapability(oJob, oSupported, true);
    oCaps.AddListOfFeaturesSupportingUserDefinedValuesCapability(oJob, oUserDefined, true);

    std::vector<ValueId> voPersonal = {ValueId(kValDefaultSettings)};
    BuildNamedSettingsList(oCaps, voPersonal);
    oCaps.AddOptionsCapability(JobPath(kFeatSavedSettings), voPersonal, true);
    AddBuiltInPresetConstraints(oInterfaces.GetConstraintsIntegrator(), oCaps);
    std::vector<ValueId> voShared;
    BuildSharedNamedSettingsList(oCaps, voShared);
    oCaps.AddOptionsCapability(JobPath(kFeatSharedSavedSettings), voShared, true);
    oCaps.AddOptionsCapability(JobPath(kFeatPermissions),
                               {ValueId(kValPermissionsFull), ValueId(kValPermissionsNone)}, true);
    std::vector<ValueId> voModes;
    voModes.reserve(4);
    for (std::int32_t i = 0; i < 4; ++i)
        voModes.push_back(Val(kFeatSettingsMode, GetSettingsModeKeyword(i)));
    oCaps.AddOptionsCapability(JobPath(kFeatSettingsMode), voModes, true);

    std::unique_ptr<ListOfFeaturesRef> poDefaults = oInterfaces.GetDefaultSettings();
    if (poDefaults)
    {
        ValueId oSelected(kValDefaultSettings);
        if (m_iExplorerContext == Application::AppDefaultsContext &&
            m_oApplicationDefaultsKey.IsKeyValid() && !m_sApplication.IsEmpty() &&
            m_oApplicationDefaultsKey.DoesValueExist(m_sApplication))
        {
            oSelected = ValueId(kValAppSettings);
            oCaps.AddOptionsCapability(JobPath(kFeatSavedSettings), {oSelected}, true);
        }
        poDefaults->GetOptionFeature(JobPath(kFeatSavedSettings)).SetValue(oSelected, true, false);
        CVString sName = m_sApplication;
        if (!m_sApplication.IsEmpty() && !DriverLoadedContext().IsSpoolerContext())
        {
            const CVString sDescription =
                Application::GetCallingApplicationDescription(m_sApplication);
            if (!sDescription.IsEmpty())
                sName = sDescription;
        }
        poDefaults->GetStringFeature(JobPath(kFeatApplicationName)).SetValue(sName);
    }

    if (m_iInstallationState == kInstallComplete || m_iWorkflowMode != 2)
    {
        const DefaultSettingsEnum eState =
            oInterfaces.GetAdvancedDefaultSettingsInterface().GetActiveDefaultSettings();
        for (const ConfigurationEntry& oEntry : Entries())
        {
            if (oEntry.iFormCode != 1 && oEntry.iFeature != kFeatConfigureSavedSettings)
                continue;
            if (EnforcedDefaultApplies(m_iExplorerContext, oEntry.iEnforcementKind, eState,
                                       m_fCreatedForPropertySheets, m_iStoredDefaults))
                ApplyEnforcedDefault(oEntry);
        }
        IConstraintsIntegratorMkII& oConstraints = oInterfaces.GetConstraintsIntegrator();
        for (const ConfigurationEntry& oEntry : Entries())
        {
            const std::int32_t iScope = oEntry.iEnforcementKind;
            const bool fFits =
                m_iExplorerContext == Application::AdminDefaultsContext ||
                (m_iExplorerContext == Application::UserDefaultsContext &&
                 iScope != ENFORCEMENT_DEFAULT) ||
                (IsAppContext(m_iExplorerContext) && iScope == ENFORCEMENT_ENFORCED_SETTING);
            if (oEntry.iFormCode == 1 && oEntry.iValueType == 2 && fFits)
                AddEnforcedConstraints(oConstraints, oEntry);
            else if (oEntry.iFeature == kFeatConfigureSavedSettings)
                AddConstraint(oConstraints, PdlKnown(),
                              Condition(ConstrainableFeature(kFeatConfigureSavedSettings), EQUAL_TO,
                                        oEntry.fBooleanValue, ConditionOptions()),
                              Options(Options::DBE_DISABLE_NOTHING));
        }
    }
}

void SavedSettingsMgr::UpdateCurrentSettings(FeatureServices& oServices)
{
    m_poFeatureServices = &oServices;
    m_fCurrentSettingsInitialised = true;
    for (EventEnum e :
         {EVENT_DRIVER_UI_ADD, EVENT_DRIVER_UI_MODIFY, EVENT_DRIVER_UI_REMOVE, EVENT_DRIVER_UI_LOAD,
          EVENT_SAVE_AS_APPLICATION_SETTINGS, EVENT_DRIVER_UI_MAIN_OK, EVENT_DRIVER_UI_MAIN_APPLY,
          EVENT_DRIVER_UI_DEFAULT_ALL, EVENT_CAN_UPDATE_CURRENT_SETTINGS_AFTER_DATA_MODEL_INIT,
          EVENT_CURRENT_SETTINGS_FULLY_INITIALIZED, EVENT_SHARE_SAVED_SETTING,
          EVENT_UNSHARE_SAVED_SETTING})
        oServices.RegisterObserver(*this, EventId(e), OBSERVER_PRIORITY_EVENT_DEFAULT);
    if (oServices.IsFeatureSupported(JobPath(kFeatPermissions), true))
        oServices.GetOptionFeature(JobPath(kFeatPermissions))
            ->SetValue(
                ValueId(m_fNamedSettingsSupported ? kValPermissionsFull : kValPermissionsNone),
                true, false);
    const ValueId oMode = Val(kFeatSettingsMode, GetSettingsModeKeyword(m_iExplorerContext));
    if (oMode.GetValueEnum() != 5001 &&
        oServices.IsFeatureSupported(JobPath(kFeatSettingsMode), true))
        oServices.GetOptionFeature(JobPath(kFeatSettingsMode))->SetValue(oMode, true, false);
}

// ---------------------------------------------------------------------------
// The observer

void SavedSettingsMgr::ProcessNotification(const INotification& oNotification, std::uint32_t)
{
    if (m_iInstallationState != kInstallComplete && m_iWorkflowMode == 2)
        return;
    if (const auto* poBundle = dynamic_cast<const NotificationBundle*>(&oNotification))
    {
        NotificationBundleIterator oIterator = poBundle->GetIterator();
        bool fFirst = m_fCurrentSettingsInitialised;
        while (oIterator.MoreNotifications())
        {
            const auto* poChange =
                dynamic_cast<const FeatureChangeNotification*>(&oIterator.GetNext());
            if (poChange == nullptr)
                continue;
            const SettingsEnum eStore = poChange->GetSettingsInstanceId().GetSettingsEnum();
            const tagFeatureEnum eFeature =
                poChange->GetSettingIdWithContext().GetSetting().GetFeatureEnum();
            if (eFeature == kFeatConfigureSavedSettings && eStore == SETTINGS_CURRENT &&
                m_poFeatureServices != nullptr)
            {
                bool fOn = true;
                m_poFeatureServices->GetBooleanFeature(Path(eFeature))
                    ->GetValue(fOn, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
                if (!fOn)
                    DeleteUserNamedSettings();
            }
            else if (eStore == SETTINGS_CAPABILITIES &&
                     (eFeature == FEAT_VDRV_UI_FINSHING_1_STAPLE ||
                      (eFeature == FEAT_VDRV_UI_FINSHING_SIMPLE &&
                       IsSupportedValue(Val(eFeature, u"vdrv-20"), eFeature))))
                m_fFinishingChanged = true;
            else if (eFeature == kFeatJobType && eStore == SETTINGS_CURRENT &&
                     IsSupportedValue(Val(kFeatJobType, u"fax"), kFeatJobType) &&
                     m_poFeatureServices != nullptr)
            {
                const FeatureIdWithContext oFax{FeatureId(FEAT_VDRV_PRIV_UI_FAX_JOB_TYPE)};
                if (m_poFeatureServices->IsFeatureSupported(oFax, true))
                    m_poFeatureServices->GetOptionFeature(oFax)->SetValue(
                        Val(FEAT_VDRV_PRIV_UI_FAX_JOB_TYPE, u"fax-on"), true, false);
            }
            else if (eStore == SETTINGS_DEFAULT && m_poIntegrator != nullptr)
            {
                const DefaultSettingsEnum eState =
                    m_poIntegrator->GetAdvancedDefaultSettingsInterface()
                        .GetActiveDefaultSettings();
                for (const ConfigurationEntry& oEntry : Entries())
                    if (oEntry.iFeature == eFeature &&
                        (oEntry.iFormCode == 1 || eFeature == kFeatConfigureSavedSettings) &&
                        EnforcedDefaultApplies(m_iExplorerContext, oEntry.iEnforcementKind, eState,
                                               m_fCreatedForPropertySheets, m_iStoredDefaults))
                    {
                        ApplyEnforcedDefault(oEntry);
                        break;
                    }
            }
            if (fFirst && eStore == SETTINGS_CURRENT && m_fFinishingChanged &&
                m_poFeatureServices != nullptr)
            {
                const FeatureIdWithContext oStaple{
                    FeatureId(FEAT_VDRV_PRIV_UI_ONE_STAPLE_TWO_SIDED)};
                if (m_poFeatureServices->IsFeatureSupported(oStaple, true))
                    m_poFeatureServices->GetOptionFeature(oStaple)->SetValue(
                        Val(FEAT_VDRV_PRIV_UI_ONE_STAPLE_TWO_SIDED, u"on"), true, false);
            }
            fFirst = false;
            m_fCurrentSettingsInitialised = false;
        }
        return;
    }
    if (const auto* poEvent = dynamic_cast<const EventNotification*>(&oNotification))
    {
        if (const auto* poFeature = dynamic_cast<const EventWithFeatureNotification*>(poEvent))
            OnFeatureEvent(*poEvent, poFeature->GetFeatureEnum());
        else
            OnEvent(*poEvent);
    }
}

void SavedSettingsMgr::OnEvent(const EventNotification& oEvent)
{
    const EventEnum e = oEvent.GetEventId().GetEventEnum();
    const bool fAdmin = m_iExplorerContext == Application::AdminDefaultsContext;
    const bool fUser = m_iExplorerContext == Application::UserDefaultsContext;
    switch (e)
    {
        case EVENT_DRIVER_UI_MAIN_OK:
        case EVENT_DRIVER_UI_MAIN_APPLY:
            if (fAdmin)
                SaveAdminDefaults();
            else if (fUser)
                SaveUserDefaultsByPrinter();
            if (e == EVENT_DRIVER_UI_MAIN_APPLY)
            {
                if ((fAdmin || fUser) && m_poFeatureServices != nullptr &&
                    m_poIntegrator != nullptr)
                    m_poIntegrator->GetAdvancedDefaultSettingsInterface()
                        .MakeCurrentSettingsTheActiveDefaults(FPE_DEFAULT_SETTINGS_FEATURES);
                SendSavedSettingsLoadedEvent();
            }
            break;
        case EVENT_DRIVER_UI_DEFAULT_ALL:
            if (fUser && !m_oAdminDefaults.empty())
                LoadRequestedSetting(FPE_DEFAULT_SETTINGS_DOCUMENT_FEATURES, m_oAdminDefaults);
            else if (fAdmin || fUser)
                ResetToFactoryDefaults();
            else
                SendDefaultAllEvent();
            break;
        case EVENT_CAN_UPDATE_CURRENT_SETTINGS_AFTER_DATA_MODEL_INIT:
            OnCanUpdateCurrentSettings();
            break;
        case EVENT_CURRENT_SETTINGS_FULLY_INITIALIZED:
            if (m_iWorkflowMode == 2)
                break;
            if (IsAppContext(m_iExplorerContext))
            {
                const WinnerEnum eWinner =
                    StoredDefaultsWinner(m_iExplorerContext, m_iWorkflowMode, m_iStoredDefaults);
                if (eWinner == WIN_USER)
                    SetDataModelOverriddenDefaultsFromByteBuffer(m_oUserDefaults);
                else if (eWinner == WIN_ADMIN)
                    SetDataModelOverriddenDefaultsFromByteBuffer(m_oAdminDefaults);
            }
            else
            {
                ApplyEnforcedSettings(false, false);
                if (m_poIntegrator != nullptr)
                    m_poIntegrator->GetAdvancedDefaultSettingsInterface()
                        .MakeCurrentSettingsTheActiveDefaults(FPE_DEFAULT_SETTINGS_FEATURES);
            }
            break;
        default:
            break;
    }
}

void SavedSettingsMgr::OnCanUpdateCurrentSettings()
{
    if (m_poFeatureServices == nullptr)
        return;
    FeatureServices& o = *m_poFeatureServices;
    if (o.IsFeatureSupported(Path(kFeatJobType), true) &&
        CurrentValue(kFeatJobType).GetValueEnum() == Val(kFeatJobType, u"none").GetValueEnum())
    {
        std::vector<ValueId> voTypes;
        if (ICapabilitiesIntegrator* poCaps = Capabilities())
            poCaps->GetOptions(Path(kFeatJobType), voTypes);
        for (const ValueId& oType : voTypes)
            if (oType.GetValueEnum() != Val(kFeatJobType, u"none").GetValueEnum())
            {
                o.GetOptionFeature(Path(kFeatJobType))->SetValue(oType, true, false);
                break;
            }
    }
    if (m_iInstallationState != kInstallComplete && m_iWorkflowMode == 1)
    {
        ByteBuffer oStored;
        if (ApplyEnforcedSettings(false, false) &&
            !ReadPrinterData(m_hPrinter, Printer::s_pszPrinterDriverData, u"AdminDocDefaults",
                             oStored))
            SaveAdminDefaults();
    }
    if (m_iInstallationState != kInstallComplete)
        return;
    m_fApplicationDefaultsExist = m_oApplicationDefaultsKey.IsKeyValid() &&
                                  !m_sApplication.IsEmpty() &&
                                  m_oApplicationDefaultsKey.DoesValueExist(m_sApplication);
    if (m_fCreatedForPropertySheets && !m_fSuppress)
    {
        m_fApplicationDefaultsSuppressed = true;
        m_fSheetsInitialised = true;
    }
    const FeatureIdWithContext oOrder{FeatureId(FEAT_VDRV_APP_DEFAULTS_THEN_XML_PRE_CONFIG)};
    const bool fAfter =
        o.IsFeatureSupported(oOrder, true) &&
        o.GetOptionFeature(oOrder)->GetValue().GetValueEnum() ==
            Val(FEAT_VDRV_APP_DEFAULTS_THEN_XML_PRE_CONFIG, u"apply-app-defaults-after-pre-config")
                .GetValueEnum();
    if (fAfter)
    {
        ApplyEnforcedSettings(true, false);
        LoadApplicationDefaults();
    }
    else
    {
        LoadApplicationDefaults();
        ApplyEnforcedSettings(true, m_fApplicationDefaultsExist && m_iWorkflowMode == 2);
    }
}

void SavedSettingsMgr::OnFeatureEvent(const EventNotification& oEvent, tagFeatureEnum eFeature)
{
    const EventEnum e = oEvent.GetEventId().GetEventEnum();
    const auto* pszName = static_cast<const char16_t*>(oEvent.GetParam());
    const CVString sName = pszName != nullptr ? CVString(pszName) : CVString();
    if (eFeature == FEAT_VDRV_PRIV_UI_SAVED_SETTINGS_STATUS)
    {
        if (m_poFeatureServices == nullptr)
            return;
        std::unique_ptr<TransactionRef> poTransaction =
            m_poFeatureServices->GetOpenTransactionRef();
        if (e == EVENT_SHARE_SAVED_SETTING)
            ShareNamedSetting(sName);
        else if (e == EVENT_UNSHARE_SAVED_SETTING)
            UnshareNamedSetting(sName);
        if (poTransaction)
            poTransaction->Close(true);
        return;
    }
    if (eFeature != kFeatSavedSettings && eFeature != kFeatSharedSavedSettings)
        return;
    const tagFeatureEnum eOther =
        eFeature == kFeatSavedSettings ? kFeatSharedSavedSettings : kFeatSavedSettings;
    switch (e)
    {
        case EVENT_DRIVER_UI_ADD:
            SaveNamedSetting(sName, eFeature, true);
            SendSavedSettingsLoadedEvent();
            break;
        case EVENT_DRIVER_UI_REMOVE:
        {
            const ValueId oValue =
                sName.IsEmpty() ? CurrentValue(eFeature) : ValueFor(eFeature, sName);
            DeleteNamedSetting(oValue, eFeature);
            if (m_poFeatureServices != nullptr)
                m_poFeatureServices->ProcessEvent(EventNotification(EVENT_USER_CHANGED_DATA_MODEL));
            break;
        }
        case EVENT_DRIVER_UI_MODIFY:
            RenameNamedSetting(sName, eFeature);
            break;
        case EVENT_DRIVER_UI_LOAD:
        {
            const ValueId oValue = CurrentValue(eFeature);
            if (oValue.GetValueEnum() == kValDefaultSettings)
            {
                SendDefaultAllEvent();
                if (m_poFeatureServices != nullptr &&
                    m_poFeatureServices->IsFeatureSupported(
                        Path(FEAT_VDRV_PRIV_UI_SPECIAL_PAGES_UNDO_ENABLED), true))
                    m_poFeatureServices
                        ->GetBooleanFeature(Path(FEAT_VDRV_PRIV_UI_SPECIAL_PAGES_UNDO_ENABLED))
                        ->SetValue(false);
                if (IsAppContext(m_iExplorerContext) && m_iStoredDefaults == STORED_NONE)
                    ApplyEnforcedSettings(true, false);
            }
            else if (oValue.GetValueEnum() == kValAppSettings)
                LoadApplicationDefaultsValue();
            else
            {
                auto it = m_oValueNames.find(oValue.GetValueEnum());
                if (it != m_oValueNames.end())
                    LoadNamedSetting(it->second, eFeature);
            }
            SetFeatureUnspecified(eOther);
            SendSavedSettingsLoadedEvent();
            break;
        }
        case EVENT_SAVE_AS_APPLICATION_SETTINGS:
            SaveAsApplicationDefaults();
            Printer::Invalidate1stLevelDevmodeCache(m_hPrinter);
            SendSavedSettingsLoadedEvent();
            break;
        default:
            break;
    }
}
