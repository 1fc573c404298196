// Directory-authenticated printing: the settings added to the data model,
// the remembered login and the print-time hook that authenticates the user.
#include "complugins/verticalfeatures/ldapprintverticalfeature.h"

#include "complugins/jobdata/virtualizedpdevjobdatamgr.h"
#include "complugins/velkorui/printtimedialogs.h"
#include "complugins/verticalfeatures/clientjobdataverticalfeature.h"
#include "complugins/verticalfeatures/printtimehelp.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/featurepath.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/settings/idefaultsettings.h"
#include "datamodel/settings/settings.h"
#include "environment/devicesettingsmanager.h"
#include "environment/printer.h"
#include "environment/user.h"
#include "lanfax/ldapphonebook/ldapphonebook.h"
#include "platform/clock/clock.h"
#include "platform/modules/moduleloader.h"
#include "utilities/attributebytes/attributebytesfeatureid.h"
#include "utilities/attributebytes/attributebytesindexedlist.h"
#include "utilities/debuggingandexceptions/logger.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/encryption/dataencrypter.h"
#include "utilities/utilitiesdll/crc32.h"
#include "utilities/utilitiesdll/textresourceloader.h"
#include "utilities/utilitiesdll/wipetext.h"

#include <chrono>
#include <vector>

namespace
{

using namespace DataModelIds;

constexpr int kFeatLdapPrint = FEAT_VDRV_DEVICE_LDAP_PRINT;
constexpr int kFeatAuthentication = FEAT_VDRV_DEVICE_LDAP_PRINT_AUTHENTICATION;
constexpr int kFeatPasswordPrompt = FEAT_VDRV_DEVICE_LDAP_PRINT_PASSWORD_PROMPT;
constexpr int kFeatExpiration = FEAT_VDRV_DEVICE_LDAP_PRINT_PASSWORD_EXPIRATION;
constexpr int kFeatCollection = FEAT_VDRV_LDAP_PRINT_COL;
constexpr int kFeatPrimaryHost = FEAT_LDAP_PRIMARY_HOST;
constexpr int kFeatPrimaryPort = FEAT_LDAP_PRIMARY_PORT;
constexpr int kFeatBackupHost = FEAT_LDAP_BACKUP_HOST;
constexpr int kFeatBackupPort = FEAT_LDAP_BACKUP_PORT;
constexpr int kFeatSearchRoot = FEAT_LDAP_SEARCH_ROOT;
constexpr int kFeatLoginName = FEAT_LDAP_LOGIN_NAME;
constexpr int kFeatEmailAttribute = FEAT_LDAP_EMAIL_ADDRESS;

constexpr std::int32_t kAuthNone = 11017;
constexpr std::int32_t kAuthServer = 11018;
constexpr std::int32_t kAuthDomain = 11019;
constexpr std::int32_t kPromptEvery = 10995;
constexpr std::int32_t kPromptOnExpiration = 10996;
constexpr std::int32_t kExpireLogon = 11020;
constexpr std::int32_t kExpireNever = 10962;
constexpr std::int32_t kExpireEvery = 10963;
constexpr std::int32_t kExpireLast = 10994;  // 24 hours
constexpr DWORD kDefaultPort = 389;

constexpr std::int32_t kDriverMadeContextItem = 11;
constexpr std::uint64_t kMinute = 600000000ULL;  // FILETIME units
constexpr std::uint64_t kFileTimeOfUnixEpoch = 116444736000000000ULL;
constexpr std::size_t kFieldsAfterName = 28;

using featurepath::Feature;
using featurepath::Path;

FeatureIdWithContext InCollection(int iFeature)
{
    FeatureIdWithContext oPath(FeatureId(Feature(kFeatCollection)));
    oPath.PushFeature(FeatureId(Feature(iFeature)));
    return oPath;
}

ValueId Value(std::int32_t i)
{
    return ValueId(static_cast<tagValueEnum>(i));
}

std::vector<ValueId> Values(std::int32_t iFirst, std::int32_t iLast)
{
    std::vector<ValueId> vo;
    for (std::int32_t i = iFirst; i <= iLast; ++i)
        vo.push_back(Value(i));
    return vo;
}

AttributeBytesFeatureId Id(int i)
{
    return AttributeBytesFeatureId(static_cast<WORD>(i));
}

int ModeOf(std::int32_t iAuthentication)
{
    return iAuthentication == kAuthServer ? 1 : iAuthentication == kAuthDomain ? 2 : 0;
}

/// The validity of a login under an expiration value of a fixed period.
std::uint64_t ExpirationPeriod(std::int32_t iExpiration)
{
    static constexpr std::uint64_t s_aMinutes[] = {1, 5, 10, 15, 20, 30, 45};  // 10964 to 10970
    if (iExpiration >= 10964 && iExpiration <= 10970)
        return s_aMinutes[iExpiration - 10964] * kMinute;
    if (iExpiration >= 10971 && iExpiration <= kExpireLast)
        return static_cast<std::uint64_t>(iExpiration - 10970) * 60 * kMinute;
    return 0;
}

void AppendText(ByteBuffer& oBytes, const CVString& sText)
{
    for (const char16_t ch : sText.GetView())
    {
        oBytes.push_back(static_cast<BYTE>(ch & 0xFF));
        oBytes.push_back(static_cast<BYTE>(ch >> 8));
    }
}

void AppendNumber(ByteBuffer& oBytes, std::uint64_t uiValue, std::size_t cb)
{
    for (std::size_t i = 0; i < cb; ++i)
        oBytes.push_back(static_cast<BYTE>(uiValue >> (8 * i)));
}

std::uint64_t ReadNumber(const ByteBuffer& oBytes, std::size_t iAt, std::size_t cb)
{
    std::uint64_t uiValue = 0;
    for (std::size_t i = 0; i < cb; ++i)
        uiValue |= static_cast<std::uint64_t>(oBytes[iAt + i]) << (8 * i);
    return uiValue;
}

LDAPPrintVerticalFeature::Clocks MachineClocks()
{
    return {[]
            {
                return kFileTimeOfUnixEpoch +
                       static_cast<std::uint64_t>(platform::IClock::Default().Now()) * 10000000ULL;
            },
            []
            {
                return static_cast<std::uint32_t>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
            },
            [](std::uint64_t& uiTime)
            {
                FILETIME ft{};
                if (!User::GetCurrentUserLogonTime(&ft))
                    return false;
                uiTime = (static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
                return true;
            }};
}

}  // namespace

LDAPPrintVerticalFeature::LDAPPrintVerticalFeature() : m_oClocks(MachineClocks()) {}

LDAPPrintVerticalFeature::~LDAPPrintVerticalFeature()
{
    WipeText(m_oState.sUserName);
}

void LDAPPrintVerticalFeature::SetDialogModules(HINSTANCE hModule, HINSTANCE hLanguage)
{
    m_hDialogModule = hModule;
    m_hLanguage = hLanguage;
    m_fDialogModulesSet = true;
}

// ---------------------------------------------------------------------------
// The data model

void LDAPPrintVerticalFeature::IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces)
{
    ICapabilitiesIntegrator& oCaps = oInterfaces.GetCapabilitiesIntegrator();
    FeatureIdList oJob;
    for (const int i : {kFeatLdapPrint, kFeatAuthentication, kFeatPasswordPrompt, kFeatExpiration,
                        kFeatCollection})
        oJob.AddFeature(Feature(i));
    oCaps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), oJob, true);
    oCaps.AddListOfFeaturesRequiredCapability(FeatureIdWithContext(), oJob, true);
    FeatureIdList oMembers;
    for (const int i : {kFeatPrimaryHost, kFeatPrimaryPort, kFeatBackupHost, kFeatBackupPort,
                        kFeatSearchRoot, kFeatLoginName, kFeatEmailAttribute})
        oMembers.AddFeature(Feature(i));
    oCaps.AddListOfFeaturesSupportedCapability(Path(kFeatCollection), oMembers, true);
    oCaps.AddListOfFeaturesRequiredCapability(Path(kFeatCollection), oMembers, true);
    oCaps.AddIntegerRangeCapability(InCollection(kFeatPrimaryPort), 0, 65535);
    oCaps.AddIntegerRangeCapability(InCollection(kFeatBackupPort), 0, 65535);

    oCaps.AddOptionsCapability(Path(kFeatAuthentication), Values(kAuthNone, kAuthDomain), false);
    oCaps.AddOptionsCapability(Path(kFeatPasswordPrompt), Values(kPromptEvery, kPromptOnExpiration),
                               false);
    std::vector<ValueId> voExpiration{Value(kExpireLogon)};
    for (const ValueId& o : Values(kExpireNever, kExpireLast))
        voExpiration.push_back(o);
    oCaps.AddOptionsCapability(Path(kFeatExpiration), voExpiration, false);

    Settings& oDefaults =
        oInterfaces.GetAdvancedDefaultSettingsInterface().GetSettings(DEFAULT_SETTINGS_STANDARD);
    oDefaults.SetBooleanValue(Path(kFeatLdapPrint), false);
    oDefaults.SetOptionValue(Path(kFeatAuthentication), Value(kAuthNone));
    oDefaults.SetOptionValue(Path(kFeatExpiration), Value(kExpireNever));
    oDefaults.SetOptionValue(Path(kFeatPasswordPrompt), Value(kPromptOnExpiration));
    for (const int i :
         {kFeatPrimaryHost, kFeatBackupHost, kFeatSearchRoot, kFeatLoginName, kFeatEmailAttribute})
        oDefaults.SetStringValue(InCollection(i), CVString());
    oDefaults.SetIntegerValue(InCollection(kFeatPrimaryPort), kDefaultPort);
    oDefaults.SetIntegerValue(InCollection(kFeatBackupPort), kDefaultPort);
}

void LDAPPrintVerticalFeature::UpdateCurrentSettings(FeatureServices& oServices)
{
    m_poFeatureServices = &oServices;
}

// ---------------------------------------------------------------------------
// The login state

void LDAPPrintVerticalFeature::ResetLoginState(int iMode)
{
    WipeText(m_oState.sUserName);
    if (iMode != 1)
        User::GetCurrentUserName(m_oState.sUserName);
    m_oState.uiLoginTime = 0;
    m_oState.uiLogonTime = 0;
    m_oState.uiTickCount = 0;
    m_oState.uiResult = 0;
    m_oState.uiChecksum = 0xFFFFFFFF;
}

std::uint32_t LDAPPrintVerticalFeature::ConfigurationChecksum(
    const CVString& sPrimaryHost, const CVString& sBackupHost, const CVString& sSearchRoot,
    const CVString& sLoginName, const CVString& sEmailAttribute, std::uint32_t uiPrimaryPort,
    std::uint32_t uiBackupPort, std::int32_t iMode)
{
    ByteBuffer oBytes;
    for (const CVString* ps :
         {&sPrimaryHost, &sBackupHost, &sSearchRoot, &sLoginName, &sEmailAttribute})
        AppendText(oBytes, *ps);
    AppendNumber(oBytes, uiPrimaryPort, 4);
    AppendNumber(oBytes, uiBackupPort, 4);
    AppendNumber(oBytes, static_cast<std::uint32_t>(iMode), 4);
    return Crc32::GetCrc(oBytes.data(), static_cast<DWORD>(oBytes.size()));
}

ByteBuffer LDAPPrintVerticalFeature::EncodeLoginState(const LoginState& oState)
{
    ByteBuffer oBytes;
    AppendText(oBytes, oState.sUserName);
    AppendNumber(oBytes, 0, 2);
    AppendNumber(oBytes, oState.uiLoginTime, 8);
    AppendNumber(oBytes, oState.uiLogonTime, 8);
    AppendNumber(oBytes, oState.uiTickCount, 4);
    AppendNumber(oBytes, oState.uiChecksum, 4);
    AppendNumber(oBytes, oState.uiResult, 4);
    return oBytes;
}

bool LDAPPrintVerticalFeature::DecodeLoginState(const ByteBuffer& oPlain, LoginState& oState)
{
    std::size_t iEnd = 0;
    while (iEnd + 1 < oPlain.size() && (oPlain[iEnd] != 0 || oPlain[iEnd + 1] != 0))
        iEnd += 2;
    if (iEnd + 1 >= oPlain.size())
        return false;  // no terminator
    const std::size_t iFields = iEnd + 2;
    if (oPlain.size() - iFields < kFieldsAfterName)
        return false;
    if (ReadNumber(oPlain, iFields + 24, 4) != 1)
        return false;
    std::u16string sName;
    for (std::size_t i = 0; i < iEnd; i += 2)
        sName.push_back(static_cast<char16_t>(oPlain[i] | (oPlain[i + 1] << 8)));
    oState.sUserName = CVString(sName.c_str());
    oState.uiLoginTime = ReadNumber(oPlain, iFields, 8);
    oState.uiLogonTime = ReadNumber(oPlain, iFields + 8, 8);
    oState.uiTickCount = static_cast<std::uint32_t>(ReadNumber(oPlain, iFields + 16, 4));
    oState.uiChecksum = static_cast<std::uint32_t>(ReadNumber(oPlain, iFields + 20, 4));
    oState.uiResult = 1;
    return true;
}

bool LDAPPrintVerticalFeature::LoadPersistedLogin(int iMode, std::uint32_t uiChecksum)
{
    const User oUser;
    const ByteBuffer oStored =
        oUser.GetUserDataBytesFromRegistry(kStoreKey, kStoreValue, ByteBuffer(), true, false);
    LoginState oState;
    bool fValid = false;
    if (!oStored.empty())
    {
        try
        {
            const DataEncrypter oEncrypter;
            fValid = DecodeLoginState(DataEncrypter::DecryptBytes(oStored), oState) &&
                     oState.uiChecksum == uiChecksum;
        }
        catch (const VelkorException&)
        {
            fValid = false;
        }
    }
    if (!fValid)
    {
        ResetLoginState(iMode);
        return false;
    }
    m_oState = oState;
    return true;
}

void LDAPPrintVerticalFeature::PersistLogin() const
{
    const User oUser;
    ByteBuffer oPlain = EncodeLoginState(m_oState);
    try
    {
        const DataEncrypter oEncrypter;
        oUser.StoreUserDataBytesInRegistry(kStoreKey, kStoreValue, false,
                                           DataEncrypter::EncryptBytes(oPlain), true);
    }
    catch (const VelkorException&)
    {
        // Not remembered: the next job asks again.
    }
    std::fill(oPlain.begin(), oPlain.end(), BYTE{0});
}

void LDAPPrintVerticalFeature::LogPersistedUser(const CVString& sName)
{
    if (!Logger::IsLoggingEnabledW(u"LDAP"))
        return;
    Logger oLog(u"LDAPTraceLog.txt", u"LDAPAuthentication", false);
    CVString sLine(u"Name of user being persisted from LDAP is ");
    sLine += sName;
    sLine += u"\r\n";
    oLog.LogMessage(sLine);
}

// ---------------------------------------------------------------------------
// The print-time hook

bool LDAPPrintVerticalFeature::AuthenticateForJob(HDC hdc, DWORD dwJobId, bool fMayPrompt)
{
    {
        VirtualizedPDevJobDataMgr oJobData(hdc, m_hPrinter);
        DWORD dwMark = 1;
        if (!oJobData.GetJobDataDword(kDriverMadeContextItem, dwMark) || dwMark != 0)
            return fMayPrompt;
    }

    Printer oPrinter(m_hPrinter);
    const DeviceSettingsManager oSettings(oPrinter);
    AttributeBytesIndexedList oServer;
    if (!oSettings.GetCollectionFromAttributeBytes(Id(kFeatCollection), oServer))
        return false;
    const CVString sPrimaryHost = oServer.GetStringValue(Id(kFeatPrimaryHost));
    const CVString sBackupHost = oServer.GetStringValue(Id(kFeatBackupHost));
    const CVString sSearchRoot = oServer.GetStringValue(Id(kFeatSearchRoot));
    const CVString sLoginName = oServer.GetStringValue(Id(kFeatLoginName));
    const CVString sEmailAttribute = oServer.GetStringValue(Id(kFeatEmailAttribute));
    auto dwPrimaryPort = static_cast<DWORD>(oServer.GetIntegerValue(Id(kFeatPrimaryPort)));
    auto dwBackupPort = static_cast<DWORD>(oServer.GetIntegerValue(Id(kFeatBackupPort)));
    if (dwPrimaryPort == 0)
        dwPrimaryPort = kDefaultPort;
    if (dwBackupPort == 0)
        dwBackupPort = kDefaultPort;
    if (sLoginName.IsEmpty() || sEmailAttribute.IsEmpty())
        return false;

    const int iMode = ModeOf(oSettings.GetOptionValueFromAttributeBytes(Id(kFeatAuthentication)));
    const bool fLdapPrint = oSettings.GetBooleanValueFromAttributeBytes(Id(kFeatLdapPrint));
    LDAPPhonebook oPhonebook;
    LDAPPhonebook::_VLDAPServerData oData = {};
    oData.pszPrimaryHostName = sPrimaryHost.GetString();
    oData.pszBackupHostName = sBackupHost.GetString();
    oData.dwPrimaryPort = dwPrimaryPort;
    oData.dwBackupPort = dwBackupPort;
    oData.pszSearchRoot = sSearchRoot.GetString();
    oData.dwServerType = 1;
    oData.pszLoginNameAttribute = sLoginName.GetString();
    oData.pszEmailAttribute = sEmailAttribute.GetString();
    oPhonebook.SetLDAPServerData(&oData);
    TextResourceLoader::Initialize(m_hPrinter, false);

    const std::uint32_t uiChecksum =
        ConfigurationChecksum(sPrimaryHost, sBackupHost, sSearchRoot, sLoginName, sEmailAttribute,
                              dwPrimaryPort, dwBackupPort, iMode);
    LoadPersistedLogin(iMode, uiChecksum);

    bool fMustLogIn = m_oState.sUserName.IsEmpty() || m_oState.uiChecksum != uiChecksum;
    if (!fMustLogIn && fLdapPrint)
    {
        const std::int32_t iPrompt = oSettings.GetOptionValueFromAttributeBytes(
            Id(kFeatPasswordPrompt), static_cast<tagValueEnum>(kPromptOnExpiration));
        const std::int32_t iExpiration = oSettings.GetOptionValueFromAttributeBytes(
            Id(kFeatExpiration), static_cast<tagValueEnum>(kExpireNever));
        bool fExpired = false;
        if (iExpiration == kExpireNever)
            fExpired = false;
        else if (iExpiration == kExpireEvery || iPrompt == kPromptEvery)
            fExpired = true;
        else
        {
            std::uint64_t uiLogon = 0;
            if (m_oClocks.fnLogonTime(uiLogon))
                fExpired = uiLogon != m_oState.uiLogonTime;
            else
                fExpired = m_oState.uiTickCount >= m_oClocks.fnTickCount();
            if (!fExpired && iExpiration != kExpireLogon)
                fExpired =
                    m_oClocks.fnSystemTime() > m_oState.uiLoginTime + ExpirationPeriod(iExpiration);
        }
        fMustLogIn = fExpired;
    }

    const auto SendName = [&](const CVString& sName)
    {
        ClientJobDataVerticalFeature oClientData(m_hPrinter, hdc, dwJobId);
        oClientData.SetParameter(ClientJobParameter::kDirectoryUserName, sName);
        oClientData.CommitAdditions();
    };
    if (!fMustLogIn)
    {
        SendName(m_oState.sUserName);
        return fMayPrompt;
    }

    const bool fWasEmpty = m_oState.sUserName.IsEmpty();
    ResetLoginState(iMode);
    if (fWasEmpty)
        PersistLogin();
    if (!fMayPrompt)
        return false;

    printtimedialogs::LdapLoginCredentials oLogin;
    oLogin.sEmailAddress = m_oState.sUserName;
    oLogin.bPasswordRequired = true;
    oLogin.iAuthenticationMode = iMode;
    oLogin.poPhonebook = &oPhonebook;
    bool fAuthenticated = false;
    CVString sName;
    if (iMode == 1)
    {
        const HINSTANCE hModule =
            m_fDialogModulesSet ? m_hDialogModule : platform::GetModuleHandle(u"qdui.dll");
        const HINSTANCE hLanguage =
            m_fDialogModulesSet ? m_hLanguage : TextResourceLoader::GetInstance();
        // The dialog answers true only after a bind with the entered password
        // succeeded; nothing less is remembered as a login.
        m_sHelpReference = printtimehelp::HelpReference(m_poFeatureServices, m_hPrinter);
        fAuthenticated = printtimedialogs::RunLdapLoginDialogThread(m_hPrinter, hModule, hLanguage,
                                                                    m_sHelpReference, oLogin);
        sName = oLogin.sEmailAddress;
    }
    else
    {
        printtimedialogs::DialogThreadParameters oBlock;
        oBlock.hPrinter = m_hPrinter;
        oBlock.hLanguage = m_fDialogModulesSet ? m_hLanguage : TextResourceLoader::GetInstance();
        oBlock.pvRecord = &oLogin;
        // Without a dialog the progress step answers true whatever the
        // directory said; the job goes on only when the directory knew the
        // user.
        printtimedialogs::AuthenticateLdapUserWithProgress(nullptr, oBlock);
        fAuthenticated = oBlock.bAuthenticated;
        sName = oLogin.sPassword.IsEmpty() ? m_oState.sUserName : oLogin.sPassword;
    }
    WipeText(oLogin.sPassword);
    if (!fAuthenticated || sName.IsEmpty())
        return false;

    m_oState.sUserName = sName;
    m_oState.uiChecksum = uiChecksum;
    m_oState.uiResult = 1;
    m_oState.uiLoginTime = m_oClocks.fnSystemTime();
    m_oState.uiTickCount = m_oClocks.fnTickCount();
    std::uint64_t uiLogon = kNoLogonTime;
    if (!m_oClocks.fnLogonTime(uiLogon))
        uiLogon = kNoLogonTime;
    m_oState.uiLogonTime = uiLogon;
    SendName(sName);
    LogPersistedUser(sName);
    PersistLogin();
    return true;
}
