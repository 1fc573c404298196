// The saved settings: where each kind is stored, the one stored form, the
// precedence of the stored sets and of the enforced entries, and the stores
// themselves. The named settings are in savedsettingsmgrnamed.cpp, the
// enforced entries, the data source and the observer in
// savedsettingsmgrevents.cpp.
#include "complugins/savedsettings/savedsettingsmgr.h"

#include "complugins/savedsettings/savedsettingsmgr_internal.h"
#include "complugins/userpreferences/jobpasscodeattributes.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/featureref/booleanfeatureref.h"
#include "datamodel/notifications/eventnotification.h"
#include "datamodel/settings/datamodelfeatureservices.h"
#include "datamodel/translators/attributebyteslisttranslator.h"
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
#include "utilities/utilitiesdll/configfilemanager.h"
#include "utilities/utilitiesdll/hash32.h"
#include "utilities/utilitiesdll/velkorutilities.h"

#include <algorithm>
#include <cstring>
#include <utility>

using namespace DataModelIds;

using namespace savedsettingsinternal;

// ---------------------------------------------------------------------------
// The precedence rules

bool SavedSettingsMgr::EnforcedDefaultApplies(std::int32_t iContext, std::int32_t iScope,
                                              std::int32_t iDefaultsState, bool fCreatedForSheets,
                                              std::int32_t iStoredDefaults)
{
    // The administrator's context ignores the scope, the defaults state and the stored sets: an
    // entry becomes the default there even when user defaults are stored.
    if (iContext == Application::AdminDefaultsContext)
        return true;
    // For user defaults the entry gives way once the defaults are overridden. When the caller
    // passes no state, Decide derives STANDARD only if no stored set won, so a winning stored set
    // keeps its place here.
    if (iContext == Application::UserDefaultsContext)
        return iDefaultsState == DEFAULT_SETTINGS_STANDARD;
    if (!IsAppContext(iContext))
        return false;
    // Outside the property sheets an enforced setting is also the default without further
    // conditions. Inside them it needs overridden defaults: with STANDARD and fCreatedForSheets
    // true, both halves are false and the entry does not apply.
    if (iScope == ENFORCEMENT_ENFORCED_SETTING)
        return iDefaultsState == DEFAULT_SETTINGS_OVERRIDDEN || !fCreatedForSheets;
    if (iScope == ENFORCEMENT_ENFORCED_DEFAULT)
        return true;
    // A plain default is the weakest scope and yields to stored user defaults. A scope value
    // outside the three known ones also ends here and gives false.
    return iScope == ENFORCEMENT_DEFAULT && !UserDefaultsStored(iStoredDefaults);
}

// Answers for the current setting what EnforcedDefaultApplies answers for the default. The
// defaults state plays no part; what matters instead is whether the sheets are already initialised
// and whether the caller insists through fCallerFlag.
bool SavedSettingsMgr::EnforcedSettingApplies(std::int32_t iContext, std::int32_t iScope,
                                              std::int32_t iStoredDefaults, bool fSheetsInitialised,
                                              bool fCallerFlag)
{
    if (iContext == Application::AdminDefaultsContext)
        return true;
    const bool fNoUserDefaults = !UserDefaultsStored(iStoredDefaults);
    // All three known scopes apply in this context, and only ENFORCEMENT_DEFAULT has to look at
    // the stored user defaults. The two hold-back flags are not consulted here.
    if (iContext == Application::UserDefaultsContext)
        return iScope == ENFORCEMENT_ENFORCED_DEFAULT || iScope == ENFORCEMENT_ENFORCED_SETTING ||
               (iScope == ENFORCEMENT_DEFAULT && fNoUserDefaults);
    if (!IsAppContext(iContext))
        return false;
    // Once the sheets are initialised, entries that merely supply a default must not overwrite the
    // current settings again unless the caller asks for it. For example, initialised sheets with
    // fCallerFlag false block ENFORCED_DEFAULT below, while ENFORCED_SETTING still applies.
    const bool fHeldBack = fSheetsInitialised && !fCallerFlag;
    if (iScope == ENFORCEMENT_ENFORCED_SETTING)
        return true;
    if (iScope == ENFORCEMENT_ENFORCED_DEFAULT)
        return !fHeldBack;
    return iScope == ENFORCEMENT_DEFAULT && fNoUserDefaults && !fHeldBack;
}

// Works from its inputs alone, so the same inputs give the same answer whatever the object's
// state. The default is decided first and the current setting second; an early return leaves
// whatever has been decided up to then.
SavedSettingsMgr::Precedence SavedSettingsMgr::Decide(const PrecedenceInputs& o)
{
    Precedence oResult;
    const bool fInstalled = o.iInstallationState == kInstallComplete;
    // An unfinished installation edits the administrator's defaults and
    // reads no stored set; workflow mode 2 reads none either.
    const std::int32_t iContext = fInstalled ? o.iContext : Application::AdminDefaultsContext;
    // The rules below see STORED_NONE here even if the caller passed a stored set, so both
    // enforcement checks judge the entry as if nothing had been saved.
    const std::int32_t iStored =
        fInstalled && o.iWorkflowMode != 2 ? o.iStoredDefaults : STORED_NONE;
    // Nothing of the saved settings acts in mode 2 before the installation
    // is complete.
    const bool fActive = fInstalled || o.iWorkflowMode != 2 || !o.fObserver;
    // The result still holds its initial values: factory defaults, with the current settings
    // following them. A caller that clears fObserver gets past this stop and has to do its own
    // gating.
    if (!fActive)
        return oResult;
    oResult.eDefaults = StoredDefaultsWinner(iContext, o.iWorkflowMode, iStored);
    std::int32_t iState = o.iDefaultsState;
    // This must run before an enforced entry can replace eDefaults, because the state describes
    // the stored sets. If the administrator's set won, the state is OVERRIDDEN; if the factory
    // defaults won, it is STANDARD, which in the user context lets an enforced entry become the
    // default.
    if (iState == 0)
        iState = oResult.eDefaults == WIN_FACTORY ? DEFAULT_SETTINGS_STANDARD
                                                  : DEFAULT_SETTINGS_OVERRIDDEN;
    const bool fEntry = o.iKind == 1;
    // Assigned after the stored winner, so an enforced entry that applies beats both the
    // administrator's and the user's set.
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
        // Checked after the application defaults, so the enforced entry has the last word. Outside
        // the sheets, with application defaults stored and an ENFORCED_SETTING entry, eCurrent
        // first becomes WIN_APPLICATION and then WIN_ENFORCED.
        if (fEntry && EnforcedSettingApplies(iContext, o.iScope, iStored, o.fSheetsInitialised,
                                             o.fCallerFlag))
            oResult.eCurrent = WIN_ENFORCED;
        return oResult;
    }
    // Contexts 0 and 1 apply the enforced settings when the data model may
    // first update the current settings (in every mode once the installation
    // is complete, in mode 1 before), and again once they are complete (not
    // in mode 2).
    if (fEntry &&
        EnforcedSettingApplies(iContext, o.iScope, iStored, o.fSheetsInitialised, o.fCallerFlag))
        oResult.eCurrent = WIN_ENFORCED;
    return oResult;
}

// Takes a snapshot of the object's state for Decide. The caller flag, the defaults state and the
// observer flag are not filled in, so they keep the struct's initial values (true, 0 and true)
// until the caller changes them.
SavedSettingsMgr::PrecedenceInputs SavedSettingsMgr::Inputs(const ConfigurationEntry* poEntry) const
{
    PrecedenceInputs o;
    o.iContext = m_iExplorerContext;
    o.iWorkflowMode = m_iWorkflowMode;
    o.iInstallationState = m_iInstallationState;
    o.iStoredDefaults = m_iStoredDefaults;
    o.iScope = poEntry != nullptr ? poEntry->iEnforcementKind : 0;
    // The struct starts with kind 1, so a null entry must set 0 explicitly. Otherwise Decide would
    // treat the absence of an entry as an entry of scope 0 and could let it win.
    o.iKind = poEntry != nullptr ? poEntry->iFormCode : 0;
    o.fCreatedForPropertySheets = m_fCreatedForPropertySheets;
    o.fSheetsInitialised = m_fSheetsInitialised;
    o.fApplicationDefaultsStored = m_fApplicationDefaultsExist;
    return o;
}

bool SavedSettingsMgr::EnforcedDefaultWins(const ConfigurationEntry& oEntry,
                                           std::int32_t iDefaultsState) const
{
    PrecedenceInputs o = Inputs(&oEntry);
    // An entry on the saved-settings feature is a default whatever its kind.
    if (oEntry.iFeature == kFeatConfigureSavedSettings)
        o.iKind = 1;
    // A nonzero state is used as given; 0 makes Decide derive it from the winning stored set.
    o.iDefaultsState = iDefaultsState;
    return Decide(o).eDefaults == WIN_ENFORCED;
}

// The results point to string literals, so callers neither free them nor need to copy them to keep
// them.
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

// Decodes the bytes in full and discards the result, so callers can refuse a set before they touch
// the data model. Callers then decode a second time to get the list.
bool SavedSettingsMgr::IsStoredFormValid(const ByteBuffer& oBuffer)
{
    if (oBuffer.empty())
        return false;
    try
    {
        PersistentAttributes oState(oBuffer, false, nullptr);
        const AttributeBytesNameSpaces oNameSpaces = oState.GetAttributeBytesNameSpaces();
        // Both tests are needed: the count rejects a set that holds the document name space plus
        // another, and the lookup rejects a single name space of a different kind.
        return oNameSpaces.GetNumberOfNameSpaces() == 1 &&
               oNameSpaces.Exists(PersistentAttributes::GetDataModelDocPropNameSpaceId());
    }
    catch (const VelkorException&)
    {
        // A decoding failure reported as a VelkorException means an invalid form. Other exceptions
        // still reach the caller.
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
    // Read first, because the installation state decides how much of the rest of the constructor
    // runs. Both registry keys start out null and stay so unless they are opened below.
    m_iInstallationState = PrintDriver::GetInstallationStateFromHandle(hPrinter);
    Printer oPrinter;
    oPrinter.GetPrinterName(hPrinter, m_sPrinterName);
    oPrinter.GetPrintDriverName(hPrinter, m_sDriverName);
    if (m_iInstallationState != kInstallComplete)
    {
        // Before the installation is complete no product key is read, no registry key is opened
        // and no stored set is loaded, so the stored-defaults indicator stays at STORED_NONE. The
        // application defaults calls later find an invalid key and answer false.
        m_iExplorerContext = Application::AdminDefaultsContext;
        return;
    }
    try
    {
        ProductData oProduct;
        oProduct.Initialize(hPrinter, CVString(), ProductData::PrinterModelId, CVString());
        // The product key has to be known before the keys are opened below, since
        // NamedSettingsKeyPath and ApplicationDefaultsKeyPath both end in it.
        oProduct.GetInfo(ProductData::InfoProductUniqueId, m_sProductKey);
        m_iExplorerContext =
            Application::GetDriverDefaultsContext(sApplication, fCreatedForPropertySheets);
        if (!oPrinter.IsRemotePrinterConnection(hPrinter))
        {
            const DWORD dwOne = 1;
            // Support is measured by the write itself: the flag becomes true only if the printer
            // accepts the value. For a remote connection no write is tried and the flag stays
            // false.
            m_fNamedSettingsSupported =
                Printer::SetPrinterDataExMandatoryWrapper(
                    hPrinter, Printer::s_pszPrinterDriverData, u"NamedSettingsSupported", REG_DWORD,
                    reinterpret_cast<const BYTE*>(&dwOne), sizeof(dwOne)) == ERROR_SUCCESS;
        }
        RegistryKey oUser(HKEY_CURRENT_USER, false);
        const REGSAM sam = m_fMayWriteCurrentUser ? 0x2001F : 0x20019;
        int iError = 0;
        std::unique_ptr<RegistryKey> poKey;
        // With permission to write, a missing key is created. Without it the key is only opened,
        // so a user who has saved nothing is left with the null key.
        if (m_fMayWriteCurrentUser)
            poKey =
                RegistryKey::CreateRegistryKey(oUser, NamedSettingsKeyPath(), sam, iError, false);
        else
            RegistryKey::OpenRegistryKey(poKey, oUser, NamedSettingsKeyPath(), sam, iError);
        if (poKey)
            m_oNamedSettingsKey = std::move(*poKey);
        // Emptied before reuse, so that a failed open cannot leave the moved-from named settings
        // key to be taken for the application defaults key.
        poKey.reset();
        if (m_fMayWriteCurrentUser)
            poKey = RegistryKey::CreateRegistryKey(oUser, ApplicationDefaultsKeyPath(), sam, iError,
                                                   false);
        else
            RegistryKey::OpenRegistryKey(poKey, oUser, ApplicationDefaultsKeyPath(), sam, iError);
        if (poKey)
            m_oApplicationDefaultsKey = std::move(*poKey);

        // In mode 2 neither stored set is read and the indicator stays at STORED_NONE, which
        // matches what Decide assumes for that mode.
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
        // A failure in the product, printer or registry calls does not stop construction: the
        // object falls back to the application context and keeps what was set before the throw.
        // Exceptions of other types leave the constructor.
        m_iExplorerContext = Application::AppDefaultsContext;
    }
    catch (const ExceptionRegistryRequest&)
    {
        m_iExplorerContext = Application::AppDefaultsContext;
    }
}

SavedSettingsMgr::~SavedSettingsMgr() = default;

// Takes ownership; a manager held before is destroyed by the assignment.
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

// The path depends on the product and not on the printer, so two printers of the same product
// share one set of personal named settings for a user.
CVString SavedSettingsMgr::NamedSettingsKeyPath() const
{
    return User::GetUserBasePathFromRegistry(true) + u"NamedSettings\\" + m_sProductKey;
}

CVString SavedSettingsMgr::ApplicationDefaultsKeyPath() const
{
    return User::GetUserBasePathFromRegistry(true) + u"ApplicationDefaults\\" + m_sProductKey;
}

// Has no user base path in front, unlike NamedSettingsKeyPath, so it is not a path below the
// user's own key.
CVString SavedSettingsMgr::SharedKey() const
{
    return CVString(u"NamedSettings\\") + m_sProductKey;
}

// Built from the printer name, so two printers of one product keep separate user defaults although
// they share application defaults.
CVString SavedSettingsMgr::UserDefaultsKeyPath() const
{
    return User::GetUserBasePathFromRegistry(true) +
           VelkorUtilities::ConvertPrinterNameToRegistryKey(m_sPrinterName, m_hPrinter);
}

DataModelFeatureServices* SavedSettingsMgr::Services() const
{
    // Null both when no services are attached and when the attached ones are of another type, so
    // callers must test the result before use.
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
    // The indicator is derived purely from whether the two buffers hold bytes, so this must be
    // called after either buffer changes. Administrator bytes with an empty user buffer give
    // STORED_ADMIN, and bytes in both give STORED_BOTH.
    const bool fAdmin = !m_oAdminDefaults.empty();
    const bool fUser = !m_oUserDefaults.empty();
    m_iStoredDefaults = fAdmin && fUser ? STORED_BOTH
                        : fAdmin        ? STORED_ADMIN
                        : fUser         ? STORED_USER
                                        : STORED_NONE;
}

// Turns the data model's current settings for one channel into the stored form. On a false return
// oBuffer is left untouched.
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
    // Must come before the list is put into the name space, because the bytes are made from that
    // copy.
    JobPasscodeAttributes::RemoveFrom(oList);
    AttributeBytesNameSpaces oNameSpaces;
    // Filling just this one name space produces the form that IsStoredFormValid accepts when the
    // set is loaded again.
    oNameSpaces.SetNameSpaceAttributes(PersistentAttributes::GetDataModelDocPropNameSpaceId(),
                                       oList);
    oBuffer = PersistentAttributes(oNameSpaces).GetPersistentAttributesState();
    return true;
}

bool SavedSettingsMgr::SaveAdminDefaults()
{
    // Held in a named local so that the context lasts until the function returns; an unnamed
    // temporary would end on this line.
    const ExecutionContextLifetime oContext = Context(31585, u"SaveAdminDefaults");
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
    // The printer data is written in either case, but the kept buffer changes only after a
    // complete installation. Until then the constructor loads no stored set either, so the object
    // goes on reporting none.
    if (m_iInstallationState == kInstallComplete)
    {
        m_oAdminDefaults = oBytes;
        UpdateStoredDefaultsState();
    }
    return true;
}

bool SavedSettingsMgr::SaveUserDefaultsByPrinter()
{
    const ExecutionContextLifetime oContext = Context(31584, u"SaveUserDefaultsByPrinter");
    ByteBuffer oBytes;
    if (!ExportSettingsToBuffer(FPE_DEFAULT_SETTINGS_DOCUMENT_FEATURES, oBytes))
        return false;
    RegistryKey oUser(HKEY_CURRENT_USER, false);
    int iError = 0;
    // The key is created for this one save and closed again, unlike the named settings and
    // application defaults keys, which the object keeps open.
    std::unique_ptr<RegistryKey> poKey =
        RegistryKey::CreateRegistryKey(oUser, UserDefaultsKeyPath(), 0x2001F, iError, false);
    if (!poKey || !WritePersonal(*poKey, u"UserDefaults", oBytes))
    {
        Log(u"The user defaults were not stored.");
        return false;
    }
    // Reached only after a successful write, so the buffer and the indicator do not run ahead of
    // the registry.
    m_oUserDefaults = oBytes;
    UpdateStoredDefaultsState();
    return true;
}

bool SavedSettingsMgr::WritePersonal(RegistryKey& oKey, const CVString& sName,
                                     const ByteBuffer& oBytes)
{
    // An invalid key is an expected state, for instance after a read-only start without a stored
    // key, so it is answered with false and not logged.
    if (!oKey.IsKeyValid())
        return false;
    // A refused write arrives as an exception and is turned into false here, which lets the save
    // methods report failure without handlers of their own.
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
    const ExecutionContextLifetime oContext = Context(31583, u"SaveAsApplicationDefaults");
    // The application's name is the value name in the registry, so without one there is no place
    // to store the set.
    if (m_sApplication.IsEmpty())
        return false;
    ByteBuffer oBytes;
    if (!ExportSettingsToBuffer(FPE_SAVED_SETTINGS_DOCUMENT_FEATURES, oBytes))
        return false;
    if (!WritePersonal(m_oApplicationDefaultsKey, m_sApplication, oBytes))
        return false;
    const ValueId oApp(kValAppSettings);
    // The value has to be among the supported ones before it is selected, and the check avoids
    // adding it twice on a repeated save. This comes after the write, so a failed save leaves the
    // selection alone.
    if (!IsSupportedValue(oApp, kFeatSavedSettings))
        AddSupportedValue(oApp, kFeatSavedSettings);
    SetOptionValue(oApp, kFeatSavedSettings);
    return true;
}

// Imports a stored set into the current settings. The channel should be the one the set was
// exported with, since it selects the features that the translator covers.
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
    // Groups the import, the validation and the event into one mass change. From here every way
    // out must call EndMassSet, which is why the catch block below closes it before rethrowing.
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
    {
        // The inner block ends this context right after EndMassSet, so the validation that follows
        // runs under the next one.
        const ExecutionContextLifetime oContext = Context(31587, u"LoadRequestedSetting");
        poServices->EndMassSet();
    }
    const ExecutionContextLifetime oContext = Context(31541, u"LoadRequestedSetting");
    // Validated a second time, now that the mass change has been closed.
    poServices->ExecuteCapabilitiesValidationOnCurrentSettings(3);
    return true;
}

// Changes the data model's defaults, where LoadRequestedSetting changes the current settings. It
// needs the integrator, while the feature services are optional: without them the import runs with
// neither a mass change nor a validation.
bool SavedSettingsMgr::SetDataModelOverriddenDefaultsFromByteBuffer(const ByteBuffer& oBuffer)
{
    const ExecutionContextLifetime oContext =
        Context(31582, u"SetDataModelOverriddenDefaultsFromByteBuffer");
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
    // The import below takes an indexed list, so the decoded raw list is copied over entry by
    // entry. GetNextAttributeBytes both returns an entry and moves the iterator on.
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
        // The same null test guards the begin and both ends, so the calls stay paired whether or
        // not services are attached.
        if (poServices != nullptr)
            poServices->EndMassSet();
        throw;
    }
    if (poServices != nullptr)
        poServices->EndMassSet();
    return true;
}

// The gated way in: it requires an application context, no suppression and an application name. In
// the user defaults context it returns false, whereas LoadApplicationDefaultsValue, which makes
// none of these checks, would still load a stored value.
bool SavedSettingsMgr::LoadApplicationDefaults()
{
    const ExecutionContextLifetime oContext = Context(31593, u"LoadApplicationDefaults");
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
    // The value is read afresh on each call. If it turns out empty, LoadRequestedSetting answers
    // false and the current settings stay as they are.
    return LoadRequestedSetting(
        FPE_SAVED_SETTINGS_DOCUMENT_FEATURES,
        m_oApplicationDefaultsKey.GetBytesValue(m_sApplication, ByteBuffer()));
}

// Hashes what the registry holds now, not a kept copy, so a caller can compare two stamps to
// notice a save made elsewhere in between.
DWORD SavedSettingsMgr::GetApplicationSettingsStamp() const
{
    if (m_sApplication.IsEmpty() || !m_oApplicationDefaultsKey.IsKeyValid())
        return 0;
    const ByteBuffer oBytes = m_oApplicationDefaultsKey.GetBytesValue(m_sApplication, ByteBuffer());
    return oBytes.empty() ? 0 : Hash32::GetHash32(oBytes);
}

// Despite the name it compares nothing and remembers nothing: it returns a hash of the present
// data, and the caller has to keep an earlier one to detect a change.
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
    // Without attached services the event is dropped silently, and the caller is not told.
    if (m_poFeatureServices != nullptr)
        m_poFeatureServices->ProcessEvent(EventNotification(EVENT_DRIVER_DEFAULT_ALL));
}

void SavedSettingsMgr::SendSavedSettingsLoadedEvent()
{
    if (m_poFeatureServices != nullptr)
        m_poFeatureServices->ProcessEvent(EventNotification(EVENT_SAVED_SETTINGS_LOADED));
}

// This source hands nothing back to the data model by this route: both arguments stay untouched,
// and saving goes through ExportSettingsToBuffer instead.
bool SavedSettingsMgr::ExportSettings(AttributeBytesNameSpacesId&, AttributeBytesRawList&)
{
    return false;
}
