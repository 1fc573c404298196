// User: registry path builders and the per-user data operations over
// RegistryKey.
#include "environment/user.h"

#include "environment/accesscontrol.h"
#include "environment/impersonationwrappers.h"
#include "environment/operatingsystem.h"
#include "environment/printer.h"
#include "platform/core/lasterror.h"
#include "platform/files/file.h"
#include "platform/files/fileoperations.h"
#include "platform/identity/identity.h"
#include "platform/paths/windowspath.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/registry/registrykey.h"
#include "utilities/utilitiesdll/hash32.h"
#include "utilities/utilitiesdll/velkorutilities.h"
#include "utilities/utilitiesdll/vfolder.h"

#include <memory>

namespace
{

constexpr const char16_t* s_pszLowIntegrityBase = u"Software\\Velkor\\PrinterDriver\\V5.0\\Low";
constexpr const char16_t* s_pszLowIntegrityFolderBelowCommonData =
    u"\\Velkor\\PrinterDriver\\V5.0\\Low\\";
// The trustees of the low-integrity areas: the built-in Users and the network service.
constexpr const char16_t* s_apszLowIntegrityTrustees[] = {u"S-1-5-32-545", u"S-1-5-20"};
constexpr DWORD s_dwLowIntegrityFolderRights = 0x1301DF;
constexpr DWORD s_dwLowIntegrityKeyRights = 0xC003001F;

// Drops the client's impersonation for the length of an operation on the
// machine hive inside the spooler, and puts it back on every exit.
class MachineHiveScope final
{
public:
    explicit MachineHiveScope(HKEY hHive)
    {
        if (hHive == HKEY_LOCAL_MACHINE)
            m_oWrapper.RemoveImpersonationTokenOnlyIfInSpooler();
    }

private:
    RevertToPrinterSelfWrapper m_oWrapper;
};

bool OpenForReading(HKEY hHive, const CVString& sKeyPath, std::unique_ptr<RegistryKey>& poKey)
{
    RegistryKey oHive(hHive, false);
    int iError = 0;
    return RegistryKey::OpenRegistryKey(poKey, oHive, sKeyPath, platform::KEY_READ, iError);
}

// Opens the key of fnPath() for reading, with the machine hive's scope held
// while the path is made and the key read, and answers fnRead(key); oDefault
// when the key is absent or a registry request fails.
template <class T, class MakePath, class Read>
T ReadOrDefault(HKEY hHive, MakePath&& fnPath, const T& oDefault, Read&& fnRead)
{
    const MachineHiveScope oScope(hHive);
    try
    {
        std::unique_ptr<RegistryKey> poKey;
        if (!OpenForReading(hHive, fnPath(), poKey))
            return oDefault;
        return fnRead(*poKey);
    }
    catch (const ExceptionRegistryRequest&)
    {
        return oDefault;
    }
}

// Fills vsNames through fnRead(key, vsNames) from the key of fnPath(), with
// the machine hive's scope held; no names when the key is absent. False when
// a registry request fails.
template <class MakePath, class Read>
bool ReadNames(HKEY hHive, MakePath&& fnPath, std::vector<CVString>& vsNames, Read&& fnRead)
{
    const MachineHiveScope oScope(hHive);
    vsNames.clear();
    try
    {
        std::unique_ptr<RegistryKey> poKey;
        if (OpenForReading(hHive, fnPath(), poKey))
            fnRead(*poKey, vsNames);
        return true;
    }
    catch (const ExceptionRegistryRequest&)
    {
        return false;
    }
}

// Creates or opens the key for writing and runs fnWrite on it; false when a
// registry request fails on the way.
template <class Fn>
bool WithKeyForWriting(HKEY hHive, const CVString& sKeyPath, Fn&& fnWrite)
{
    try
    {
        RegistryKey oHive(hHive, false);
        RegistryKey oKey =
            RegistryKey::CreateRegistryKey(oHive, sKeyPath, platform::KEY_WRITE, false);
        fnWrite(oKey);
        return true;
    }
    catch (const ExceptionRegistryRequest&)
    {
        return false;
    }
}

}  // namespace

User::User(const CVString& sComponent)
    : m_sRegComponent(sComponent),
      m_hCurrentHive(VelkorUtilities::GetRegistryHiveByContext()),
      m_hSavedHive(m_hCurrentHive)
{
}

User::User(HKEY hHive, const CVString& sComponent)
    : m_sRegComponent(sComponent), m_hCurrentHive(hHive), m_hSavedHive(hHive)
{
}

void User::SetHKEY(HKEY hHive)
{
    m_hCurrentHive = hHive;
    m_hSavedHive = hHive;
}

void User::SetUseLowIntegrityAccessibleRegistryKey(bool bUse)
{
    m_bUseLowIntegrityKey = bUse;
    m_hCurrentHive = bUse ? HKEY_LOCAL_MACHINE : m_hSavedHive;
}

// ---- paths ---------------------------------------------------------------------

CVString User::GetUserBasePathFromRegistry(bool bWithVersion)
{
    CVString sPath(u"Software\\Velkor\\PrinterDriver\\");
    if (bWithVersion)
        sPath += u"V5.0\\";
    return sPath;
}

CVString User::GetCurrentUserBasePath(bool bVersionFolder) const
{
    CVString sPath = CVString(u"Software\\Velkor\\") + m_sRegComponent + u"\\";
    if (bVersionFolder)
        sPath += u"V5.0\\";
    return sPath;
}

CVString User::GetSpoolersLowIntegrityRegKeyName()
{
    return CVString::Format(u"%s\\%s\\", s_pszLowIntegrityBase,
                            ResourceAccessControl::GetRegKeyNameForSystemAccounts().GetString());
}

CVString User::GetCurrentUsersLowIntegrityRegKeyName()
{
    return CVString::Format(
        u"%s\\%s\\", s_pszLowIntegrityBase,
        ResourceAccessControl::CreateRegKeyNameBasedOnThreadOwner().GetString());
}

namespace
{

CVString BaseLowIntegrityFolder()
{
    return CVString(std::u16string_view(platform::GetProgramDataDirectory())) +
           s_pszLowIntegrityFolderBelowCommonData;
}

}  // namespace

CVString User::GetCurrentUsersLowIntegrityFolderPath(bool fCreate)
{
    const CVString sBase = BaseLowIntegrityFolder();
    if (fCreate && VFolder::DoesFolderExist(sBase.GetString()) != 1)
        CreateBaseLowIntegrityFolderPathAndSetAccessControl();
    CVString sFolder = sBase + ResourceAccessControl::CreateRegKeyNameBasedOnThreadOwner() + u"\\";
    if (fCreate)
        OperatingSystem::CreateDirectoryW(sFolder);
    return sFolder;
}

CVString User::BuildRegistryPath(const CVString& sSubPath, bool fVersionFolder,
                                 bool fSpoolersArea) const
{
    if (fSpoolersArea)
        return CVString::Format(u"%s%s", GetSpoolersLowIntegrityRegKeyName().GetString(),
                                sSubPath.GetString());
    if (m_bUseLowIntegrityKey && fVersionFolder)
        return CVString::Format(u"%s%s", GetCurrentUsersLowIntegrityRegKeyName().GetString(),
                                sSubPath.GetString());
    return CVString::Format(u"%s%s", GetCurrentUserBasePath(fVersionFolder).GetString(),
                            sSubPath.GetString());
}

void User::GetCurrentUsersRegKeyNameForPrinter(HANDLE hPrinter, const char16_t* pszPrinterName,
                                               HKEY& hHive, CVString& sKeyName)
{
    CVString sPrinterName(pszPrinterName == nullptr ? u"" : pszPrinterName);
    if (sPrinterName.IsEmpty())
        Printer(hPrinter).GetPrinterName(hPrinter, sPrinterName);
    hHive = HKEY_LOCAL_MACHINE;
    sKeyName = GetCurrentUsersLowIntegrityRegKeyName() +
               VelkorUtilities::ConvertPrinterNameToRegistryKey(sPrinterName, hPrinter);
}

void User::GetCurrentUsersRegKeyForPtPcCache(HANDLE hPrinter, const char16_t* pszPrinterName,
                                             HKEY& hHive, CVString& sKeyName)
{
    GetCurrentUsersRegKeyNameForPrinter(hPrinter, pszPrinterName, hHive, sKeyName);
    sKeyName += u"\\PtPcCache";
}

void User::GetCurrentUsersRegKeyForDevmode1stLevelCache(HANDLE hPrinter,
                                                        const char16_t* pszPrinterName, HKEY& hHive,
                                                        CVString& sKeyName)
{
    GetCurrentUsersRegKeyNameForPrinter(hPrinter, pszPrinterName, hHive, sKeyName);
    sKeyName += u"\\MergedDms";
}

void User::GetCurrentUsersRegKeyForDevmodeMergeCache(HANDLE hPrinter,
                                                     const char16_t* pszPrinterName, HKEY& hHive,
                                                     CVString& sKeyName)
{
    GetCurrentUsersRegKeyForDevmode1stLevelCache(hPrinter, pszPrinterName, hHive, sKeyName);
}

CVString User::GetCurrentUsersFolderPathForPtPcCache(HANDLE hPrinter, const CVString& sPrinterName,
                                                     bool fCreate, long& lError,
                                                     const char16_t* pszFolder)
{
    lError = 0;
    CVString sFolder;
    if (pszFolder != nullptr && *pszFolder != u'\0')
    {
        sFolder = pszFolder;
        OperatingSystem::MakeSurePathEndsWithBackslash(sFolder);
    }
    else
    {
        sFolder = GetCurrentUsersLowIntegrityFolderPath(false);
    }
    sFolder +=
        VelkorUtilities::ConvertPrinterNameToRegistryKey(sPrinterName, hPrinter) + u"\\ptpc\\";
    if (fCreate)
        OperatingSystem::CreateDirectoryW(sFolder);
    return sFolder;
}

CVString User::GetCurrentUsersDevmodeMergeCacheFileName(const CVString& sCacheKey,
                                                        const char16_t* /*pszUserName*/,
                                                        const char16_t* pszFolderName,
                                                        const char16_t* /*pszReserved*/,
                                                        bool fCreate)
{
    CVString sFolder;
    if (pszFolderName != nullptr && *pszFolderName != u'\0')
    {
        sFolder = BaseLowIntegrityFolder() + pszFolderName + u"\\";
    }
    else
    {
        sFolder = GetCurrentUsersLowIntegrityFolderPath(false);
        if (VFolder::DoesFolderExist(sFolder.GetString()) != 1)
            sFolder = GetCurrentUsersLowIntegrityFolderPath(true);
    }
    sFolder += sCacheKey + u"\\2ndLevelDm\\";
    if (fCreate)
        OperatingSystem::CreateDirectoryW(sFolder);
    const DWORD dwHash = Hash32::GetHash32(reinterpret_cast<const BYTE*>(sCacheKey.GetString()),
                                           static_cast<DWORD>(sCacheKey.GetLength()) * 2);
    return CVString::Format(u"%sl2c_%x.tmp", sFolder.GetString(), dwHash);
}

bool User::CreateBaseLowIntegrityFolderPathAndSetAccessControl()
{
    platform::SetLastError(0);
    const CVString sBase = BaseLowIntegrityFolder();
    if (VFolder::DoesFolderExist(sBase.GetString()) == 1)
        OperatingSystem::DeleteDirectoryRecursively(sBase, true);
    if (!OperatingSystem::CreateDirectoryW(sBase))
        return false;
    FileAccessControl oAccess(sBase, true);
    bool fAll = true;
    for (const char16_t* pszTrustee : s_apszLowIntegrityTrustees)
    {
        CVString sName;
        fAll = ResourceAccessControl::GetTrusteeNameFromStringSid(pszTrustee, sName) &&
               oAccess.ChangeAccessRightsAndIntegrityLevel(
                   s_dwLowIntegrityFolderRights, ResourceAccessControl::GRANT_ACCESS,
                   platform::SECURITY_MANDATORY_LOW_RID, sName) &&
               fAll;
    }
    return fAll;
}

bool User::CreateBaseLowIntegrityRegSubkeyAndSetAccessControl()
{
    platform::SetLastError(0);
    try
    {
        RegistryKey oMachine(HKEY_LOCAL_MACHINE, false);
        RegistryKey::CreateRegistryKey(oMachine, s_pszLowIntegrityBase, platform::KEY_ALL_ACCESS,
                                       false);
    }
    catch (const ExceptionRegistryRequest&)
    {
        return false;
    }
    RegistryAccessControl oAccess(HKEY_LOCAL_MACHINE, s_pszLowIntegrityBase, true);
    bool fAll = true;
    for (const char16_t* pszTrustee : s_apszLowIntegrityTrustees)
    {
        CVString sName;
        fAll = ResourceAccessControl::GetTrusteeNameFromStringSid(pszTrustee, sName) &&
               oAccess.ChangeAccessRightsAndIntegrityLevel(
                   s_dwLowIntegrityKeyRights, ResourceAccessControl::GRANT_ACCESS,
                   platform::SECURITY_MANDATORY_LOW_RID, sName) &&
               fAll;
    }
    return fAll;
}

// ---- the registry store ------------------------------------------------------------

ByteBuffer User::GetUserDataBytesFromRegistry(const CVString& sSubPath, const CVString& sName,
                                              const ByteBuffer& oDefault, bool fVersionFolder,
                                              bool fSpoolersArea) const
{
    return ReadOrDefault(
        m_hCurrentHive, [&] { return BuildRegistryPath(sSubPath, fVersionFolder, fSpoolersArea); },
        oDefault, [&](RegistryKey& oKey) { return oKey.GetBytesValue(sName, oDefault); });
}

LONG User::GetUserDataLongFromRegistry(const CVString& sSubPath, const CVString& sName,
                                       LONG lDefault, bool fVersionFolder) const
{
    const ByteBuffer oData =
        GetUserDataBytesFromRegistry(sSubPath, sName, ByteBuffer(), fVersionFolder, false);
    return oData.size() < 4 ? lDefault : oData.getAsLongValue();
}

CVString User::GetUserDataStringFromRegistry(const CVString& sSubPath, const CVString& sName,
                                             const CVString& sDefault, bool fVersionFolder) const
{
    return ReadOrDefault(
        m_hCurrentHive, [&] { return BuildRegistryPath(sSubPath, fVersionFolder, false); },
        sDefault, [&](RegistryKey& oKey) { return oKey.GetStringValue(sName, sDefault); });
}

bool User::GetUserDataBooleanFromRegistry(const CVString& sSubPath, const CVString& sName,
                                          bool fDefault, bool fVersionFolder) const
{
    return ReadOrDefault(
        m_hCurrentHive, [&] { return BuildRegistryPath(sSubPath, fVersionFolder, false); },
        fDefault, [&](RegistryKey& oKey) { return oKey.GetBooleanValue(sName, fDefault); });
}

bool User::DoesUserDataExistInRegistry(const CVString& sSubPath, const CVString& sName,
                                       bool fVersionFolder, bool fSpoolersArea) const
{
    return ReadOrDefault(
        m_hCurrentHive, [&] { return BuildRegistryPath(sSubPath, fVersionFolder, fSpoolersArea); },
        false, [&](RegistryKey& oKey) { return oKey.DoesValueExist(sName); });
}

bool User::StoreUserDataBytesInRegistry(const CVString& sSubPath, const CVString& sName,
                                        bool /*fUnused*/, const ByteBuffer& oData,
                                        bool fVersionFolder) const
{
    const MachineHiveScope oScope(m_hCurrentHive);
    return WithKeyForWriting(m_hCurrentHive, BuildRegistryPath(sSubPath, fVersionFolder, false),
                             [&](RegistryKey& oKey) { oKey.SetBytesValue(sName, oData); });
}

bool User::StoreUserDataStringInRegistry(const CVString& sSubPath, const CVString& sName,
                                         bool /*fUnused*/, const CVString& sData,
                                         bool fVersionFolder) const
{
    const MachineHiveScope oScope(m_hCurrentHive);
    return WithKeyForWriting(m_hCurrentHive, BuildRegistryPath(sSubPath, fVersionFolder, false),
                             [&](RegistryKey& oKey) { oKey.SetStringValue(sName, sData); });
}

bool User::StoreUserDataLongInRegistry(const CVString& sSubPath, const CVString& sName,
                                       bool /*fUnused*/, LONG lData, bool fVersionFolder) const
{
    const MachineHiveScope oScope(m_hCurrentHive);
    return WithKeyForWriting(m_hCurrentHive, BuildRegistryPath(sSubPath, fVersionFolder, false),
                             [&](RegistryKey& oKey) { oKey.SetLongValue(sName, lData); });
}

bool User::StoreUserDataBooleanInRegistry(const CVString& sSubPath, const CVString& sName,
                                          bool /*fUnused*/, bool fData, bool fVersionFolder) const
{
    const MachineHiveScope oScope(m_hCurrentHive);
    return WithKeyForWriting(m_hCurrentHive, BuildRegistryPath(sSubPath, fVersionFolder, false),
                             [&](RegistryKey& oKey) { oKey.SetBooleanValue(sName, fData); });
}

bool User::StoreDataStringInHklmRegistry(const CVString& sSubPath, const CVString& sName,
                                         bool fUnused, const CVString& sData,
                                         bool fVersionFolder) const
{
    User oMachine(*this);
    oMachine.m_hCurrentHive = HKEY_LOCAL_MACHINE;
    return oMachine.StoreUserDataStringInRegistry(sSubPath, sName, fUnused, sData, fVersionFolder);
}

bool User::StoreDataLongInHklmRegistry(const CVString& sSubPath, const CVString& sName,
                                       bool fUnused, LONG lData, bool fVersionFolder) const
{
    User oMachine(*this);
    oMachine.m_hCurrentHive = HKEY_LOCAL_MACHINE;
    return oMachine.StoreUserDataLongInRegistry(sSubPath, sName, fUnused, lData, fVersionFolder);
}

CVString User::GetDataStringFromHklmRegistry(const CVString& sSubPath, const CVString& sName,
                                             const CVString& sDefault, bool fVersionFolder) const
{
    User oMachine(*this);
    oMachine.m_hCurrentHive = HKEY_LOCAL_MACHINE;
    return oMachine.GetUserDataStringFromRegistry(sSubPath, sName, sDefault, fVersionFolder);
}

LONG User::GetDataLongFromHklmRegistry(const CVString& sSubPath, const CVString& sName,
                                       LONG lDefault, bool fVersionFolder) const
{
    User oMachine(*this);
    oMachine.m_hCurrentHive = HKEY_LOCAL_MACHINE;
    return oMachine.GetUserDataLongFromRegistry(sSubPath, sName, lDefault, fVersionFolder);
}

void User::EnumUserKeyNames(const CVString& sSubPath, std::vector<CVString>& vsNames,
                            bool fVersionFolder) const
{
    if (!ReadNames(
            m_hCurrentHive, [&] { return BuildRegistryPath(sSubPath, fVersionFolder, false); },
            vsNames,
            [](RegistryKey& oKey, std::vector<CVString>& vsFound) { oKey.EnumKeyNames(vsFound); }))
        QD_THROW(ExceptionUserFailure);
}

void User::EnumUserValueNames(const CVString& sSubPath, std::vector<CVString>& vsNames,
                              bool fVersionFolder) const
{
    if (!ReadNames(
            m_hCurrentHive, [&] { return BuildRegistryPath(sSubPath, fVersionFolder, false); },
            vsNames,
            [](RegistryKey& oKey, std::vector<CVString>& vsFound)
            { oKey.EnumValueNames(vsFound); }))
        QD_THROW(ExceptionUserFailure);
}

void User::DeleteUserDataInRegistry(const CVString& sSubPath, const CVString& sName,
                                    bool fVersionFolder) const
{
    const MachineHiveScope oScope(m_hCurrentHive);
    WithKeyForWriting(m_hCurrentHive, BuildRegistryPath(sSubPath, fVersionFolder, false),
                      [&](RegistryKey& oKey) { oKey.DeleteValue(sName); });
}

void User::DeleteUserKeyInRegistry(const CVString& sSubPath, bool fVersionFolder) const
{
    const MachineHiveScope oScope(m_hCurrentHive);
    CVString sPath = BuildRegistryPath(sSubPath, fVersionFolder, false);
    sPath.TrimRight(u'\\');
    RegistryKey oHive(m_hCurrentHive, false);
    oHive.DeleteKey(sPath);
}

// ---- names and folders ------------------------------------------------------------------

bool User::GetCurrentUserName(CVString& sName)
{
    // The workstation's answer: the user the calling thread acts for.
    const platform::TokenInfo oToken = platform::GetEffectiveTokenInfo();
    if (oToken.sUserName.empty())
        return false;
    sName = CVString(std::u16string_view(oToken.sUserName));
    return true;
}

bool User::GetCurrentUsersDomain(CVString& sDomain)
{
    const platform::TokenInfo oToken = platform::GetEffectiveTokenInfo();
    if (oToken.sUserName.empty())
        return false;
    sDomain = CVString(std::u16string_view(oToken.sDomain));
    return true;
}

CVString User::GetUserNameW()
{
    CVString sName;
    GetCurrentUserName(sName);
    return sName;
}

CVString User::DomainOfCanonicalName(const CVString& sCanonicalName)
{
    const int iSlash = sCanonicalName.Find(u'/');
    return iSlash > 0 ? sCanonicalName.Left(iSlash) : sCanonicalName;
}

bool User::GetFullyQualifyDomainName(CVString& /*sName*/)
{
    // Local accounts have no canonical name in a directory: the query fails.
    return false;
}

CVString User::GetPersonalFolderPath(int iCsidl) const
{
    std::u16string sFolder;
    switch (iCsidl)
    {
        case 0x0005:  // CSIDL_PERSONAL
            sFolder = platform::GetUserProfileDirectory() + u"\\Documents";
            break;
        case 0x001A:  // CSIDL_APPDATA
            sFolder = platform::GetRoamingAppDataDirectory();
            break;
        case 0x001C:  // CSIDL_LOCAL_APPDATA
            sFolder = platform::GetLocalAppDataDirectory();
            break;
        case 0x0023:  // CSIDL_COMMON_APPDATA
            sFolder = platform::GetProgramDataDirectory();
            break;
        default:
            break;
    }
    if (sFolder.empty())
        sFolder = platform::GetWindowsDirectory();
    return CVString(std::u16string_view(sFolder));
}

CVString User::GetTempFolderPath()
{
    return CVString(std::u16string_view(platform::GetTempPath()));
}

CVString User::GetTempFileNameW()
{
    // The system's temporary names: the first three characters of the
    // prefix and a unique part, the file created empty.
    const std::u16string sFolder = platform::GetTempPath();
    if (platform::CreateDirectoryTree(sFolder) != ERROR_SUCCESS)
        return CVString();
    for (int iTry = 0; iTry < 100; ++iTry)
    {
        CVString sCandidate =
            OperatingSystem::GetTempFileNameW(CVString(std::u16string_view(sFolder)), u"OBT", 0);
        platform::File oFile;
        const LSTATUS lStatus = platform::File::OpenNoFollow(
            sCandidate.GetView(), platform::GENERIC_WRITE, platform::CREATE_NEW, oFile);
        if (lStatus == ERROR_SUCCESS)
            return sCandidate;
        if (lStatus != ERROR_FILE_EXISTS)
            break;
    }
    return CVString();
}

CVString User::GetFullComputerName()
{
    return CVString(std::u16string_view(platform::GetComputerName()));
}

CVString User::GetUserProfileDirectory() const
{
    HANDLE hToken = nullptr;
    if (!platform::OpenProcessToken(platform::TOKEN_QUERY, &hToken))
        QD_THROW(ExceptionUserFailure);
    platform::CloseTokenHandle(hToken);
    const std::u16string sProfile = platform::GetUserProfileDirectory();
    if (sProfile.empty())
        QD_THROW(ExceptionUserFailure);
    return CVString(std::u16string_view(sProfile));
}

bool User::GetCurrentUserLogonTime(FILETIME* pftLogonTime)
{
    if (pftLogonTime == nullptr)
        return false;
    *pftLogonTime = FILETIME{0, 0};
    CVString sUser;
    if (!GetCurrentUserName(sUser))
        return false;
    std::vector<platform::SessionInfo> voSessions;
    if (!platform::EnumerateSessions(voSessions))
        return false;
    for (const platform::SessionInfo& oSession : voSessions)
    {
        // An interactive logon: a session with a user who has a SID and a name.
        if (!oSession.poUser || oSession.poUser->sUserSid.empty() ||
            oSession.poUser->sUserName.empty())
            continue;
        if (std::u16string_view(oSession.poUser->sUserName) != sUser.GetView())
            continue;
        pftLogonTime->dwLowDateTime = static_cast<DWORD>(oSession.uiLogonTime);
        pftLogonTime->dwHighDateTime = static_cast<DWORD>(oSession.uiLogonTime >> 32);
        return true;
    }
    return false;
}

bool User::IsThreadRunningAsAdmin()
{
    BOOL fMember = FALSE;
    if (!platform::CheckTokenMembership(nullptr, platform::SID_BUILTIN_ADMINISTRATORS, &fMember))
        return false;
    return fMember != FALSE;
}

bool User::IsUserAdmin()
{
    HANDLE hToken = nullptr;
    if (!platform::OpenProcessToken(platform::TOKEN_QUERY, &hToken))
        QD_THROW(ExceptionUserFailure);
    // Closed on every way out.
    struct TokenCloser
    {
        HANDLE& hToken;
        ~TokenCloser()
        {
            if (hToken != nullptr)
                platform::CloseTokenHandle(hToken);
        }
    } oCloser{hToken};
    BOOL fMember = FALSE;
    if (!platform::CheckTokenMembership(hToken, platform::SID_BUILTIN_ADMINISTRATORS, &fMember))
        QD_THROW(ExceptionUserFailure);
    if (fMember)
        return true;
    if (!OperatingSystem::IsOsVersionGreaterThanOrEqual(6, 0))
        return false;
    HANDLE hLinked = nullptr;
    if (!platform::GetLinkedToken(hToken, &hLinked))
    {
        const DWORD dwError = platform::GetLastError();
        if (dwError == static_cast<DWORD>(ERROR_NO_SUCH_LOGON_SESSION) ||
            dwError == static_cast<DWORD>(ERROR_PRIVILEGE_NOT_HELD))
            return false;
        QD_THROW(ExceptionUserFailure);
    }
    TokenCloser oLinkedCloser{hLinked};
    if (!platform::CheckTokenMembership(hLinked, platform::SID_BUILTIN_ADMINISTRATORS, &fMember))
        QD_THROW(ExceptionUserFailure);
    return fMember != FALSE;
}
