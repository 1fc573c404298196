// OperatingSystem: versions, conventions, sessions, modules, files and folders.
#include "environment/operatingsystem.h"

#include "platform/clock/localeconventions.h"
#include "platform/core/text.h"
#include "platform/files/file.h"
#include "platform/files/fileoperations.h"
#include "platform/files/linkoperations.h"
#include "platform/identity/identity.h"
#include "platform/identity/securityrecords.h"
#include "platform/modules/moduleloader.h"
#include "platform/modules/versionrecord.h"
#include "platform/paths/filenamepattern.h"
#include "platform/paths/windowspath.h"
#include "platform/process/process.h"
#include "platform/registry/effectiveuser.h"
#include "platform/registry/registryapi.h"
#include "platform/windows/messagewindow.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/registry/registrykey.h"
#include "utilities/utilitiesdll/ownedcriticalresource.h"
#include "utilities/utilitiesdll/staticlibcriticalresource.h"
#include "utilities/utilitiesdll/velkorutilities.h"

#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <langinfo.h>
#include <locale.h>
#include <memory>
#include <random>
#include <string>
#include <system_error>
#include <thread>

namespace
{

// The process-wide answers: 0 until first asked.
std::atomic<int> s_iCurrentOs{0};
// The protected-mode answer, under the static lock; known once the path is set.
bool s_fInProtectedModeProcess = false;
bool s_fProtectedModeKnown = false;

// This constant makes IsServerOS answer false and sends GetCurrentOS through the workstation
// branches of ComputeOsType.
constexpr BYTE s_bProductType = OperatingSystem::VER_NT_WORKSTATION;
constexpr std::uint32_t s_uiVersionSignature = 0xFEEF04BD;

// Puts the value together byte by byte, lowest byte first, so neither the host's byte order nor
// the alignment matters. The bytes 01 02 00 00 give 0x201, or 513. There is no bounds check: the
// caller makes sure that uOffset + 4 bytes exist.
std::uint32_t ReadLe32(const std::vector<BYTE>& vb, std::size_t uOffset)
{
    return static_cast<std::uint32_t>(vb[uOffset]) |
           (static_cast<std::uint32_t>(vb[uOffset + 1]) << 8) |
           (static_cast<std::uint32_t>(vb[uOffset + 2]) << 16) |
           (static_cast<std::uint32_t>(vb[uOffset + 3]) << 24);
}

// A block counts only with at least 16 bytes and the expected signature in front. The size covers
// the words read here at 0, 4 and 8, and the one at 12 that GetFileLanguage reads. uiVersion is
// left alone on failure.
bool VersionOfBlock(const std::vector<BYTE>& vb, std::uint64_t& uiVersion)
{
    if (vb.size() < 16 || ReadLe32(vb, 0) != s_uiVersionSignature)
        return false;
    // The word at offset 4 becomes the upper half: 0x00010002 and 0x00030004 give
    // 0x0001000200030004.
    uiVersion = (static_cast<std::uint64_t>(ReadLe32(vb, 4)) << 32) | ReadLe32(vb, 8);
    return true;
}

// The version record of a file, read from its bytes; empty when it has none.
std::vector<BYTE> VersionBlockOfFile(std::u16string_view sFile)
{
    std::vector<BYTE> vbRecord;
    platform::ReadFileVersionRecord(sFile, vbRecord);
    return vbRecord;
}

FILETIME ToFileTime(std::uint64_t uiTime)
{
    // FILETIME holds the low 32 bits first; the first cast cuts the upper half off.
    return FILETIME{static_cast<DWORD>(uiTime), static_cast<DWORD>(uiTime >> 32)};
}

// The real folder of a Windows-form path that a remover may work on: inside
// the machine root once every link on the way is resolved, and not a link
// itself.
bool IsRemovableFolder(const CVString& sFolder)
{
    bool fIsLink = false;
    // Comes first, so nothing outside the machine root is even asked whether it is a link.
    if (!platform::IsInsideMachineRoot(sFolder.GetView()))
        return false;
    const LSTATUS lStatus = platform::IsSymbolicLink(sFolder.GetView(), fIsLink);
    // A folder that does not exist passes too. That lets DeleteDirectoryRecursively go on to its
    // listing and report a folder already gone as done.
    return lStatus == ERROR_FILE_NOT_FOUND || lStatus == ERROR_PATH_NOT_FOUND ||
           (lStatus == ERROR_SUCCESS && !fIsLink);
}

// Deletes one entry of a folder being removed: a link as a link, a file made
// normal first. False when it stays.
bool DeleteEntry(const CVString& sPath, const platform::DirectoryEntry& oEntry, bool& fIsFolder)
{
    bool fIsLink = false;
    // The caller needs this flag to read a false result: with true the entry is a real folder
    // still to be emptied, with false the deletion failed.
    fIsFolder = false;
    if (platform::IsSymbolicLink(sPath.GetView(), fIsLink) != ERROR_SUCCESS)
        return false;
    // Has to be tested before the directory attribute. A link to a folder taken for a folder would
    // make the caller descend and delete what the link points to.
    if (fIsLink)
        return platform::DeleteSymbolicLink(sPath.GetView()) == ERROR_SUCCESS;
    if (oEntry.dwAttributes & FILE_ATTRIBUTE_DIRECTORY)
    {
        fIsFolder = true;
        return false;
    }
    // Clears a read-only mark that could keep the deletion from succeeding. The status is not
    // looked at, as the result of the deletion decides.
    platform::SetFileAttributes(sPath.GetView(), FILE_ATTRIBUTE_NORMAL);
    return platform::DeleteFile(sPath.GetView()) == ERROR_SUCCESS;
}

// Does the work for both public copy methods. fContentsOnly matters only for a folder copied onto
// an existing folder: the content goes straight into the target instead of into a sub-folder named
// after the source. Existing files are overwritten. Only the target has to lie inside the machine
// root; the source may lie elsewhere.
bool CopyMapped(const CVString& sFrom, const CVString& sTo, bool fContentsOnly)
{
    // Nothing is written through a link that leads out of the machine root.
    if (!platform::IsInsideMachineRoot(sTo.GetView()))
        return false;
    // std::filesystem works on the host's paths, so both Windows-form paths are mapped before
    // anything is touched.
    std::filesystem::path oFrom;
    std::filesystem::path oTo;
    if (platform::MapWindowsPath(sFrom.GetView(), oFrom) != ERROR_SUCCESS ||
        platform::MapWindowsPath(sTo.GetView(), oTo) != ERROR_SUCCESS)
        return false;
    std::error_code oError;
    // A link in what is copied is neither copied nor followed: the source may
    // be another machine's folder (a print server's share), whose link could
    // lead the copy, or a later write through it, out of the machine root.
    const auto eOptions = std::filesystem::copy_options::recursive |
                          std::filesystem::copy_options::overwrite_existing |
                          std::filesystem::copy_options::skip_symlinks;
    // symlink_status does not follow a link, so a source that is itself a link is seen as one and
    // refused.
    const std::filesystem::file_status oStatus = std::filesystem::symlink_status(oFrom, oError);
    if (oError || !std::filesystem::exists(oStatus) || std::filesystem::is_symlink(oStatus))
        return false;
    if (std::filesystem::is_directory(oStatus))
    {
        // Copying folder S to an existing folder T gives T/S. With fContentsOnly, or when T does
        // not exist yet, the content of S lands in T itself.
        const std::filesystem::path oTarget =
            fContentsOnly || std::filesystem::is_directory(oTo) == false ? oTo
                                                                         : oTo / oFrom.filename();
        std::filesystem::create_directories(oTarget, oError);
        std::filesystem::copy(oFrom, oTarget, eOptions, oError);
    }
    else
    {
        // An existing folder as target receives the file under its own name; any other target is
        // the new file's name. The check may set oError for a missing target, but the copy sets it
        // anew, so the result below speaks of the copy alone.
        const std::filesystem::path oTarget =
            std::filesystem::is_directory(oTo, oError) ? oTo / oFrom.filename() : oTo;
        std::filesystem::copy(oFrom, oTarget, eOptions, oError);
    }
    return !oError;
}

}  // namespace

OperatingSystem::OperatingSystem() : m_uiAnsiCodePage(1252), m_wUserDefaultLanguage(0x0409) {}

OperatingSystem::~OperatingSystem()
{
    // Gives back one use of the held library. Uses still open from GetCurrentModule keep it loaded
    // beyond the life of this object.
    UnloadModule();
}

// A static inside the function is built on first use, so the lock is ready even for callers that
// run while other statics are still being set up.
StaticLibCriticalResource& OperatingSystem::StaticLibLock()
{
    static StaticLibCriticalResource s_oLock{};
    // Ties Initialize to the set-up of a second static: the language runs it once, even with
    // several threads arriving together, and after s_oLock has been built.
    static const bool s_fInitialized = (s_oLock.Initialize(), true);
    (void)s_fInitialized;
    return s_oLock;
}

// ---- versions ----------------------------------------------------------------

namespace
{

// Both halves share one atomic, so a reader never combines the major number of one setting with
// the minor number of another.
std::atomic<std::uint64_t> s_uiVersionForTesting{0};  // major << 32 | minor; 0 for none

}  // namespace

bool OperatingSystem::IsOsVersionGreaterThanOrEqual(DWORD dwMajor, DWORD dwMinor)
{
    const std::uint64_t uiTesting = s_uiVersionForTesting.load();
    const DWORD dwOwnMajor =
        uiTesting != 0 ? static_cast<DWORD>(uiTesting >> 32) : s_dwMajorVersion;
    const DWORD dwOwnMinor = uiTesting != 0 ? static_cast<DWORD>(uiTesting) : s_dwMinorVersion;
    // The minor number counts only when the major numbers are equal. For an own version of 6.1,
    // asking for 5.2 gives true by the major number, 6.0 gives true by the minor one, and 6.2
    // gives false.
    return dwOwnMajor > dwMajor || (dwOwnMajor == dwMajor && dwOwnMinor >= dwMinor);
}

void OperatingSystem::SetCurrentOsForTesting(OperatingSystemType eType)
{
    // Overwrites the cached answer of GetCurrentOS. Storing the type whose value is 0 makes the
    // next call compute it again.
    s_iCurrentOs.store(static_cast<int>(eType));
}

// Affects IsOsVersionGreaterThanOrEqual and the methods built on it. GetCurrentOS and
// GetDisplayableOsVersion read the fixed constants and do not notice. A major number of 0 takes
// the setting back, whatever the minor number is.
void OperatingSystem::SetVersionForTesting(DWORD dwMajor, DWORD dwMinor)
{
    s_uiVersionForTesting.store(
        dwMajor == 0 ? 0 : (static_cast<std::uint64_t>(dwMajor) << 32) | dwMinor);
}

bool OperatingSystem::IsOsVersionXPSP3OrLater()
{
    if (IsOsVersionGreaterThanOrEqual(6, 0))
        return true;
    if (IsServerOS(false) && IsOsVersionGreaterThanOrEqual(5, 2))
        return true;
    // The service pack text is empty here, so this last test gives false, and an own version of
    // 5.1 is not accepted.
    return IsOsVersionGreaterThanOrEqual(5, 1) && CSDVersionContainsString(u"Service Pack 3");
}

bool OperatingSystem::IsOsVersionXP64BitSP2()
{
    return IsOsVersionGreaterThanOrEqual(5, 1) && CSDVersionContainsString(u"Service Pack 2");
}

bool OperatingSystem::CSDVersionContainsString(const CVString& sText)
{
    const CVString sServicePack;  // the system reports none
    // An empty sText is refused up front, so the answer does not depend on how Find treats an
    // empty search text.
    return !sText.IsEmpty() && sServicePack.Find(sText.GetString()) >= 0;
}

CVString OperatingSystem::GetDisplayableOsVersion()
{
    return CVString::Format(u"Windows %d.%d, build %u (%d bit)", static_cast<int>(s_dwMajorVersion),
                            static_cast<int>(s_dwMinorVersion), s_dwBuildNumber,
                            Is64BitProcess() ? 64 : 32);
}

bool OperatingSystem::Is64BitProcess()
{
    // Judges the running build by its pointer size, not the machine: a 32-bit build on a 64-bit
    // system answers false.
    return sizeof(void*) == 8;
}

bool OperatingSystem::IsServerOS(bool /*fDefault*/)
{
    return s_bProductType == VER_NT_SERVER || s_bProductType == VER_NT_DOMAIN_CONTROLLER;
}

// Depends on its arguments alone, so any combination can be tried without touching the cached
// type. The cases run from exact versions to the open-ended one; that order matters, as the last
// major-version test would also catch every 6.x handled above it.
OperatingSystem::OperatingSystemType OperatingSystem::ComputeOsType(DWORD dwMajor, DWORD dwMinor,
                                                                    BYTE bProductType, bool f64Bit)
{
    const bool fWorkstation = bProductType == VER_NT_WORKSTATION;
    if (dwMajor == 5 && dwMinor == 0)
        return OS_WIN2000;
    if (dwMajor == 5 && dwMinor == 1)
        return f64Bit ? OS_WINXP64 : OS_WINXP32;
    // Version 5.2 is shared by the 2003 servers and the 64-bit XP workstation, so product type and
    // bitness both decide. A 32-bit workstation with this number fits neither and becomes
    // OS_OTHER.
    if (dwMajor == 5 && dwMinor == 2)
    {
        if (!fWorkstation)
            return f64Bit ? OS_WINSERVER2003_64 : OS_WINSERVER2003_32;
        return f64Bit ? OS_WINXP64 : OS_OTHER;
    }
    if (dwMajor == 6 && dwMinor == 0)
        return fWorkstation ? (f64Bit ? OS_VISTA64 : OS_VISTA32)
                            : (f64Bit ? OS_WINSERVER2008_64 : OS_WINSERVER2008_32);
    // The product type is not consulted for 6.1, so a server of that version is reported as
    // Windows 7 too.
    if (dwMajor == 6 && dwMinor == 1)
        return f64Bit ? OS_WIN7_64 : OS_WIN7_32;
    if (dwMajor == 6 && (dwMinor == 2 || dwMinor == 3))
        return fWorkstation ? (f64Bit ? OS_WIN8_64 : OS_WIN8_32)
                            : (f64Bit ? OS_WINSERVER2012_64 : OS_WINSERVER2012_32);
    // Reached only by 6.4 and above and by major numbers from 7 up: 10.0 gives OS_NEWER, while 4.0
    // or 5.3 fall through to OS_OTHER.
    if (dwMajor >= 7 || dwMajor == 6)
        return OS_NEWER;
    return OS_OTHER;
}

OperatingSystem::OperatingSystemType OperatingSystem::GetCurrentOS()
{
    // No lock is needed: two threads that both find 0 compute the same value from the same
    // constants, and either store is right.
    int iOs = s_iCurrentOs.load();
    if (iOs == 0)
    {
        iOs = ComputeOsType(s_dwMajorVersion, s_dwMinorVersion, s_bProductType, Is64BitProcess());
        s_iCurrentOs.store(iOs);
    }
    return static_cast<OperatingSystemType>(iOs);
}

CVString OperatingSystem::GetOSEnumAsString(OperatingSystemType eType)
{
    // OS_UNKNOWN serves as a request for the current system, which also lets IsOSSupported be
    // asked about the system it runs on.
    if (eType == OS_UNKNOWN)
        eType = GetCurrentOS();
    // Indexed by the enum's numeric value, so the order has to follow the enum. Values without a
    // name, marked nullptr, and values past the end come out as "Other".
    static const char16_t* const s_apszNames[] = {
        u"Unknown",
        nullptr,
        nullptr,
        u"Win2000",
        u"WinXP32",
        u"WinXP64",
        u"WinServer2003_32",
        u"WinServer2003_64",
        u"Vista32",
        u"Vista64",
        u"Win7_32",
        u"Win7_64",
        u"WinServer2008_32",
        u"WinServer2008_64",
        u"Win8_32",
        u"Win8_64",
        u"WinServer2012_32",
        u"WinServer2012_64",
        u"Newer",
    };
    const int iType = static_cast<int>(eType);
    if (iType >= 0 && iType < static_cast<int>(std::size(s_apszNames)) &&
        s_apszNames[iType] != nullptr)
        return s_apszNames[iType];
    return u"Other";
}

// Looks for the type's name as text in sList, and fListed says what the list means. With the list
// "Win7_32,Vista64" and the type named "Vista64", true is returned for a list of supported systems
// and false for a list of excluded ones.
bool OperatingSystem::IsOSSupported(const CVString& sList, bool fListed, OperatingSystemType eType)
{
    const bool fFound = sList.Find(GetOSEnumAsString(eType).GetString()) >= 0;
    return fListed ? fFound : !fFound;
}

// Reads the registry once per object and answers from the fields afterwards. The four outputs are
// written in every case, so the return value has to be checked: it is true only if the version
// text had at least four parts.
bool OperatingSystem::GetInternetExplorerVersion(WORD& wMajor, WORD& wMinor, WORD& wBuild,
                                                 WORD& wSubBuild)
{
    if (!m_fIeVersionRead)
    {
        // Set before the attempt, so a missing key or a registry failure is remembered as well and
        // not tried again on each call.
        m_fIeVersionRead = true;
        CVString sVersion;
        try
        {
            RegistryKey oMachine(HKEY_LOCAL_MACHINE, false);
            std::unique_ptr<RegistryKey> poKey;
            int iError = 0;
            if (RegistryKey::OpenRegistryKey(poKey, oMachine,
                                             u"Software\\Microsoft\\Internet Explorer\\",
                                             platform::KEY_READ, iError))
                sVersion = poKey->GetStringValue(u"Version", CVString());
        }
        catch (const ExceptionRegistryRequest&)
        {
        }
        const std::vector<CVString> vsParts = sVersion.Tokenize(u'.');
        int iFound = 0;
        // "9.0.8112.16421" fills the four fields with 9, 0, 8112 and 16421 and makes iFound 4.
        // Parts beyond the fourth are ignored; with "9.0" iFound stays 2 and the version counts as
        // incomplete.
        for (std::size_t i = 0; i < vsParts.size() && i < 4; ++i)
        {
            if (sVersion.IsEmpty())
                break;
            // wcstoul needs a terminated wide string, hence the temporary copy. Text that does not
            // start with a number gives 0, and the cast keeps only the low 16 bits.
            m_awIeVersion[i] = static_cast<WORD>(std::wcstoul(
                std::wstring(vsParts[i].GetView().begin(), vsParts[i].GetView().end()).c_str(),
                nullptr, 10));
            ++iFound;
        }
        m_fIeVersionComplete = iFound == 4;
    }
    wMajor = m_awIeVersion[0];
    wMinor = m_awIeVersion[1];
    wBuild = m_awIeVersion[2];
    wSubBuild = m_awIeVersion[3];
    return m_fIeVersionComplete;
}

// ---- the user's conventions ----------------------------------------------------

namespace
{

// -1 stands for "no override", because 0 is a code that can be set.
std::atomic<int> g_iCountryCodeOverride{-1};

}  // namespace

void OperatingSystem::OverrideUserCountryCode(int iCode)
{
    g_iCountryCodeOverride.store(iCode < 0 ? -1 : iCode);
}

namespace
{
std::atomic<int> g_iTwentyFourHourClockOverride{-1};
}  // namespace

void OperatingSystem::OverrideTwentyFourHourClock(int iChoice)
{
    // Reduces the choice to three states: -1 leaves the decision to the locale, 0 means a
    // twelve-hour clock and 1 a twenty-four-hour clock. Any other positive number counts as 1.
    g_iTwentyFourHourClockOverride.store(iChoice < 0 ? -1 : (iChoice != 0 ? 1 : 0));
}

bool OperatingSystem::UsesTwentyFourHourClock()
{
    if (const int iOverride = g_iTwentyFourHourClockOverride.load(); iOverride >= 0)
        return iOverride == 1;
    // The user's locale, not the process's: the process may run in "C".
    const locale_t hLocale = ::newlocale(LC_TIME_MASK, "", static_cast<locale_t>(nullptr));
    if (hLocale == static_cast<locale_t>(nullptr))
        return false;
    // Copied into a string of its own because the text belongs to the locale object, which is
    // freed on the next line.
    const std::string sFormat = ::nl_langinfo_l(T_FMT, hLocale);
    ::freelocale(hLocale);
    // %H and %k are the hour from 0 to 23, and %T and %R are short forms that contain %H. A format
    // such as "%I:%M:%S %p" has none of them and means a twelve-hour clock.
    for (const char* psz : {"%H", "%k", "%T", "%R"})
        if (sFormat.find(psz) != std::string::npos)
            return true;
    return false;
}

int OperatingSystem::GetUserCountryCode()
{
    if (const int iOverride = g_iCountryCodeOverride.load(); iOverride >= 0)
        return iOverride;
    // The country calling code is the locale's own datum (LC_TELEPHONE's
    // international prefix), so every country the C library knows has its
    // code. A user without a locale, or whose locale is not installed, counts
    // as a failing query of the locale: country 1.
    return platform::GetUserLocaleCallingCode().value_or(1);
}

// Takes whole blocks of codes with both ends included: 0 to 2, 50 to 59 and 500 to 599. So 1, 52
// and 503 give true, while 3, 44 and 60 give false.
bool OperatingSystem::IsEnglishPaperSizeCountry(int iCountryCode)
{
    return (iCountryCode >= 0 && iCountryCode <= 2) || (iCountryCode >= 50 && iCountryCode <= 59) ||
           (iCountryCode >= 500 && iCountryCode <= 599);
}

bool OperatingSystem::IsEnglishPaperSizeLocale()
{
    // A country code set for a test stands for the whole locale.
    if (g_iCountryCodeOverride.load() < 0)
    {
        // The user's paper setting says what the user prints on; the
        // page-size names and the device capabilities both follow it.
        if (const auto oPaper = platform::GetUserLocalePaper())
            return oPaper->IsLetter();
    }
    // Reached with an override in place or when the locale names no paper; the country code then
    // decides alone.
    return IsEnglishPaperSizeCountry(GetUserCountryCode());
}

bool OperatingSystem::IsMetricLocale()
{
    // An override skips the locale's own answer; otherwise a test that sets a country code would
    // still get the measuring system of the machine it runs on.
    if (g_iCountryCodeOverride.load() < 0)
    {
        if (const auto ofMetric = platform::UserLocaleMeasuresInMetric())
            return *ofMetric;
    }
    // The United States, Liberia and Myanmar measure in inches.
    const int iCode = GetUserCountryCode();
    return !(iCode == 1 || iCode == 231 || iCode == 95);
}

// Keeps the answer in the object: 0 is not asked yet, 1 is no and 2 is yes. A change of locale or
// override after the first call is not noticed by this object, whereas IsEnglishPaperSizeLocale
// works its answer out on each call.
bool OperatingSystem::UseEnglishPaperSizes()
{
    if (m_iEnglishPaperSizes == 0)
        m_iEnglishPaperSizes = IsEnglishPaperSizeLocale() ? 2 : 1;
    return m_iEnglishPaperSizes == 2;
}

bool OperatingSystem::IsMetricCountry()
{
    // Uses the same 0, 1, 2 coding as UseEnglishPaperSizes, so after the first call this object
    // keeps its answer.
    if (m_iMetricCountry == 0)
        m_iMetricCountry = IsMetricLocale() ? 2 : 1;
    return m_iMetricCountry == 2;
}

bool OperatingSystem::IsHighContrastAccessibilityEnabled()
{
    // Nothing is queried: the first call turns "not asked" into 1, the code for no.
    if (m_iHighContrast == 0)
        m_iHighContrast = 1;
    return m_iHighContrast == 2;
}

bool OperatingSystem::IsUiThemeEnabled()
{
    if (m_iUiTheme != 0)
        return m_iUiTheme == 2;
    m_iUiTheme = 1;  // a failure on the way leaves "no"
    try
    {
        const CVString sLibrary =
            CVString::Format(u"%s\\UxTheme.dll", GetSystemDirectoryW().GetString());
        // Looks for the library at its full path in the system directory, so no search along other
        // folders takes place. A missing file leaves the cached "no" in place.
        if (!FileExists(sLibrary))
            return false;
        // A local object owns the library and releases it at the end of the try block, also when
        // an exception is thrown. The function pointer taken from it is valid only until then, so
        // the call has to stay inside this block.
        OperatingSystem oLoader;
        HINSTANCE hTheme = oLoader.LoadModule(sLibrary, false);
        if (hTheme == nullptr)
            return false;
        using IsThemeActiveFunction = BOOL (*)();
        auto pfnIsThemeActive = reinterpret_cast<IsThemeActiveFunction>(
            platform::GetProcAddress(hTheme, "IsThemeActive"));
        if (pfnIsThemeActive != nullptr && pfnIsThemeActive())
            m_iUiTheme = 2;
    }
    catch (const std::exception& oException)
    {
        // The exception is reported and goes no further. The field still holds 1, so the caller
        // gets false.
        VelkorException::DisplayExceptionMessage(false, false, &oException, CVString(), 0,
                                                 CVString(u"IsUiThemeEnabled"), nullptr, nullptr,
                                                 CVString(), CVString());
    }
    return m_iUiTheme == 2;
}

// ---- sessions and rights ----------------------------------------------------------

int OperatingSystem::GetTerminalServicesClientProtocol()
{
    platform::SessionInfo oSession;
    // A process without a session that can be queried gives -1 instead of a protocol number.
    if (!platform::QuerySessionInformation(platform::GetProcessTokenInfo().dwSessionId, oSession))
        return -1;
    return oSession.wClientProtocol;
}

long OperatingSystem::GetTerminalServicesSessionId()
{
    const DWORD dwSessionId = platform::GetProcessTokenInfo().dwSessionId;
    platform::SessionInfo oSession;
    // The query serves only to confirm that the session is known; the id itself comes from the
    // process token.
    if (!platform::QuerySessionInformation(dwSessionId, oSession))
        return -1;
    return static_cast<long>(dwSessionId);
}

bool OperatingSystem::IsCitrixCpsvcProcess()
{
    return GetNameOfModule(nullptr, false).CompareNoCase(u"cpsvc.exe") == 0;
}

namespace
{

// Whether the thread may write its current user's "Software" key: the store's
// own answer, and the access check of the key's record (which refuses a
// low-integrity token the medium-integrity hive).
bool MayWriteCurrentUsersSoftware()
{
    // Both tests have to agree before the key counts as writable; a refusal here saves building
    // the key name and checking its record.
    if (!RegistryKey::DoesThreadHavePermissiontoWriteToHkcu())
        return false;
    // Spells out the key of the thread's effective user, so a thread acting for another user is
    // judged by that user's key.
    const std::u16string sKey =
        u"HKEY_USERS\\" + platform::GetThreadEffectiveUser() + u"\\Software";
    // Only ERROR_ACCESS_DENIED counts as a refusal. Any other status leaves the yes of the first
    // test standing.
    return platform::CheckAccess(platform::SE_REGISTRY_KEY, sKey, platform::KEY_WRITE) !=
           ERROR_ACCESS_DENIED;
}

}  // namespace

bool OperatingSystem::IsThreadWithLowPermissions()
{
    return !MayWriteCurrentUsersSoftware();
}

bool OperatingSystem::IsOkToWriteToHkcu()
{
    // Stricter than the opposite of IsThreadWithLowPermissions: a process in protected mode is
    // refused even where the key could be written. That question is asked only when the key is
    // writable.
    return MayWriteCurrentUsersSoftware() && !IsIeProtectedModeProcess();
}

bool OperatingSystem::IsIeProtectedModeProcess()
{
    // Held for the whole method, so a second thread waits for the first to finish and never sees
    // the "known" flag set while the answer is still being worked out.
    OwnedCriticalResource oGuard(StaticLibLock(), __FILE__, __LINE__, false);
    if (s_fProtectedModeKnown)
        return s_fInProtectedModeProcess;
    // Set before the attempt, so every early return below fixes the answer at its initial false
    // for the rest of the process.
    s_fProtectedModeKnown = true;
    const CVString sLibrary =
        CVString::Format(u"%s\\%s", GetSystemDirectoryW().GetString(), u"ieframe.dll");
    if (!FileExists(sLibrary))
        return s_fInProtectedModeProcess;
    HMODULE hFrame = platform::LoadLibrary(sLibrary.GetView());
    if (hFrame == nullptr)
        return s_fInProtectedModeProcess;
    using IsProtectedModeFunction = HRESULT (*)(BOOL*);
    auto pfnIsProtected = reinterpret_cast<IsProtectedModeFunction>(
        platform::GetProcAddress(hFrame, "IEIsProtectedModeProcess"));
    BOOL fProtected = FALSE;
    // An HRESULT of 0 or more means success; only then is fProtected taken over.
    if (pfnIsProtected != nullptr && pfnIsProtected(&fProtected) >= 0)
        s_fInProtectedModeProcess = fProtected != FALSE;
    // Must come after the call above, since the function lives in the library that is released
    // here.
    platform::FreeLibrary(hFrame);
    return s_fInProtectedModeProcess;
}

BOOL OperatingSystem::SetForegroundWindowAcrossProcesses(HWND hWindow, int iTopmost)
{
    // The four zeros are placeholders: SWP_NOMOVE and SWP_NOSIZE keep the window's position and
    // size, and only its place in the stacking order changes.
    if (iTopmost != 0)
        platform::SetWindowPos(hWindow, platform::HWND_TOPMOST, 0, 0, 0, 0,
                               platform::SWP_NOMOVE | platform::SWP_NOSIZE);
    else
        platform::BringWindowToTop(hWindow);
    return platform::SetForegroundWindow(hWindow) ? TRUE : FALSE;
}

// ---- modules ----------------------------------------------------------------------

HINSTANCE OperatingSystem::LoadModule(const CVString& sName, bool fRaise)
{
    // An object holds one library at a time, so the current one gives back a use first. If nothing
    // is loaded, this does nothing.
    UnloadModule();
    // Other uses are still open. The new library is refused and the old handle stays, so holders
    // of GetCurrentModule's result keep a valid module.
    if (m_hModule != nullptr)
    {
        if (fRaise)
            QD_THROW(ExceptionOperatingSystemFailure);
        return nullptr;
    }
    m_hModule = platform::LoadLibrary(sName.GetView());
    if (m_hModule == nullptr)
    {
        if (fRaise)
            QD_THROW(ExceptionOperatingSystemFailure);
        return nullptr;
    }
    ++m_iModuleUseCount;
    return m_hModule;
}

void OperatingSystem::UnloadModule(HINSTANCE hModule)
{
    if (hModule == nullptr)
        return;
    // A handle this object does not hold has no use count here and goes straight back to the
    // loader.
    if (hModule != m_hModule)
    {
        platform::FreeLibrary(hModule);
        return;
    }
    if (m_iModuleUseCount > 0)
        --m_iModuleUseCount;
    // Also frees a library whose count had already reached 0. After a load (1), GetCurrentModule
    // (2), UnloadModule (1) and ReleaseModule (0), the library is still loaded; the next
    // UnloadModule frees it and clears the handle, which keeps it from being freed twice.
    if (m_iModuleUseCount == 0)
    {
        platform::FreeLibrary(m_hModule);
        m_hModule = nullptr;
    }
}

void OperatingSystem::UnloadModule()
{
    UnloadModule(m_hModule);
}

HINSTANCE OperatingSystem::GetCurrentModule()
{
    // Each successful call adds a use that the caller has to give back with ReleaseModule or
    // UnloadModule. With nothing loaded the count stays put and null is returned.
    if (m_hModule != nullptr)
        ++m_iModuleUseCount;
    return m_hModule;
}

// Lowers the count but never frees the library, even at 0. The actual release is left to the next
// UnloadModule, at the latest the one in the destructor.
void OperatingSystem::ReleaseModule()
{
    if (m_iModuleUseCount > 0)
        --m_iModuleUseCount;
}

CVString OperatingSystem::GetNameOfModule(HINSTANCE hModule, bool bFullPath)
{
    const std::u16string sPath = platform::GetModuleFileName(hModule);
    if (bFullPath)
        return CVString(std::u16string_view(sPath));
    // The program may live outside the machine root, with a real path.
    const std::size_t nSeparator = sPath.find_last_of(u"\\/");
    // Cuts after the last separator: in "C:\Windows\a.dll" it stands at 10, so the name starts at
    // 11 and is "a.dll". Without a separator the whole text is the name.
    return CVString(
        std::u16string_view(sPath).substr(nSeparator == std::u16string::npos ? 0 : nSeparator + 1));
}

CVString OperatingSystem::GetNameOfModule(bool bFullPath) const
{
    return GetNameOfModule(m_hModule, bFullPath);
}

// Returns the folder without its closing separator, so a caller has to add one before a file name:
// "C:\Tools\a.dll" gives "C:\Tools". A name without any separator gives an empty string.
CVString OperatingSystem::GetModulePath(HINSTANCE hModule)
{
    const CVString sName = GetNameOfModule(hModule, true);
    int iLast = -1;
    for (int i = 0; i < sName.GetLength(); ++i)
        if (sName[i] == u'\\' || sName[i] == u'/')
            iLast = i;
    return iLast < 0 ? CVString() : sName.Left(iLast);
}

const std::vector<BYTE>* OperatingSystem::GetFileVersionBlock(const CVString& sFile)
{
    // Read from the file's bytes: a file inspected is never loaded, so none of
    // its code runs.
    m_vbVersionInfo = VersionBlockOfFile(sFile.GetView());
    // The pointer leads into this object. It is good until the next call that reads a block into
    // the same field, or until the object goes away.
    return m_vbVersionInfo.empty() ? nullptr : &m_vbVersionInfo;
}

DWORD OperatingSystem::GetFileLanguage(const CVString& sFile)
{
    if (m_vbVersionInfo.empty())
        GetFileVersionBlock(sFile);
    // Offset 12 needs the bytes up to 16, hence the size test. Unlike GetFileVersion, which
    // returns false, this method throws when there is no usable block, because its return value
    // has no room for a failure.
    if (m_vbVersionInfo.size() < 16 || ReadLe32(m_vbVersionInfo, 0) != s_uiVersionSignature)
        QD_THROW(ExceptionOperatingSystemFailure);
    return ReadLe32(m_vbVersionInfo, 12);
}

bool OperatingSystem::GetFileVersion(const CVString& sFile, std::uint64_t& uiVersion)
{
    // Cleared first, so a caller that ignores the result gets 0 and not a leftover value.
    uiVersion = 0;
    const std::vector<BYTE>* pvbBlock = GetFileVersionBlock(sFile);
    return pvbBlock != nullptr && VersionOfBlock(*pvbBlock, uiVersion);
}

bool OperatingSystem::GetFileVersion(HINSTANCE hModule, std::uint64_t& uiVersion)
{
    uiVersion = 0;
    // Works on a temporary block, so the one kept by GetFileVersionBlock, and pointers to it, stay
    // as they are. A null handle is refused before its file name is asked for.
    return hModule != nullptr &&
           VersionOfBlock(VersionBlockOfFile(platform::GetModuleFileName(hModule)), uiVersion);
}

bool OperatingSystem::GetFileVersion(std::uint64_t& uiVersion)
{
    return GetFileVersion(m_hModule, uiVersion);
}

CVString OperatingSystem::GetDisplayableFileVersion(const CVString& sFile)
{
    std::uint64_t uiVersion = 0;
    // A file without a readable version still gives a text that can be displayed, so callers need
    // no failure path.
    return GetFileVersion(sFile, uiVersion) ? VelkorUtilities::GetDisplayableFileVersion(uiVersion)
                                            : CVString(u"??.??.??.??");
}

CVString OperatingSystem::GetDisplayableFileVersion(HINSTANCE hModule)
{
    std::uint64_t uiVersion = 0;
    return GetFileVersion(hModule, uiVersion)
               ? VelkorUtilities::GetDisplayableFileVersion(uiVersion)
               : CVString(u"??.??.??.??");
}

// ---- files -------------------------------------------------------------------------

bool OperatingSystem::FileExists(const CVString& sPath)
{
    DWORD dwAttributes = 0;
    // Any entry whose attributes can be read counts, a folder included; FolderExists is the
    // stricter test.
    return !sPath.IsEmpty() &&
           platform::GetFileAttributes(sPath.GetView(), dwAttributes) == ERROR_SUCCESS;
}

bool OperatingSystem::FolderExists(const CVString& sPath)
{
    DWORD dwAttributes = 0;
    return !sPath.IsEmpty() &&
           platform::GetFileAttributes(sPath.GetView(), dwAttributes) == ERROR_SUCCESS &&
           (dwAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool OperatingSystem::IsFileInUse(const CVString& sPath)
{
    platform::File oFile;
    // Judges by trying to open the file for reading and writing. Each failure counts as "in use",
    // so a missing file or one without write access also gives true.
    return platform::File::Open(sPath.GetView(), platform::GENERIC_READ | platform::GENERIC_WRITE,
                                platform::OPEN_EXISTING, oFile) != ERROR_SUCCESS;
}

bool OperatingSystem::DeleteFileW(const CVString& sPath)
{
    return platform::DeleteFile(sPath.GetView()) == ERROR_SUCCESS;
}

bool OperatingSystem::SetFileReadonlyHidden(const CVString& sPath, bool fSet)
{
    // Asks for the read-only attribute alone or for a normal file; a hidden attribute is not set
    // in either case.
    return platform::SetFileAttributes(sPath.GetView(),
                                       fSet ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL) ==
           ERROR_SUCCESS;
}

bool OperatingSystem::FileIsReadOnly(const CVString& sPath)
{
    DWORD dwAttributes = 0;
    // False means either "writable" or "attributes not readable"; the two cannot be told apart
    // here.
    return platform::GetFileAttributes(sPath.GetView(), dwAttributes) == ERROR_SUCCESS &&
           (dwAttributes & FILE_ATTRIBUTE_READONLY) != 0;
}

bool OperatingSystem::GetFileCreationTime(const CVString& sPath, FILETIME* pftTime)
{
    // Answers with the time of the last write, so a file changed after it was made reports the
    // later time.
    return GetFileModifiedTime(sPath, pftTime);
}

bool OperatingSystem::GetFileModifiedTime(const CVString& sPath, FILETIME* pftTime)
{
    std::uint64_t uiTime = 0;
    // On failure *pftTime is left as it was, and a null pointer is refused before the file is
    // asked.
    if (pftTime == nullptr ||
        platform::GetFileLastWriteTime(sPath.GetView(), uiTime) != ERROR_SUCCESS)
        return false;
    *pftTime = ToFileTime(uiTime);
    return true;
}

bool OperatingSystem::GetFileSize(const CVString& sPath, ULARGE_INTEGER* puiSize)
{
    if (puiSize == nullptr)
        return false;
    platform::File oFile;
    std::uint64_t cbSize = 0;
    // Opens the file for reading to ask its size, so a file that exists but cannot be opened gives
    // false. The output is written only after both steps have succeeded.
    if (platform::File::Open(sPath.GetView(), platform::GENERIC_READ, platform::OPEN_EXISTING,
                             oFile) != ERROR_SUCCESS ||
        oFile.GetSize(cbSize) != ERROR_SUCCESS)
        return false;
    puiSize->QuadPart = cbSize;
    return true;
}

// ---- paths -------------------------------------------------------------------------

CVString OperatingSystem::GetTempPathW()
{
    return CVString(std::u16string_view(platform::GetTempPath()));
}

CVString OperatingSystem::GetWindowsDirectoryW()
{
    return CVString(std::u16string_view(platform::GetWindowsDirectory()));
}

CVString OperatingSystem::GetSystemDirectoryW()
{
    return CVString(std::u16string_view(platform::GetSystemDirectory()));
}

CVString OperatingSystem::GetCurrentDirectoryW()
{
    std::error_code oError;
    const std::u16string sPath = platform::ToWindowsPath(std::filesystem::current_path(oError));
    // Falls back to the system directory when the current one cannot be found out or has no
    // Windows form, so callers get a usable folder in both cases.
    return sPath.empty() || oError ? GetSystemDirectoryW() : CVString(std::u16string_view(sPath));
}

CVString OperatingSystem::GetComputerNameW()
{
    return CVString(std::u16string_view(platform::GetComputerName()));
}

CVString OperatingSystem::GetColorDirectoryPath()
{
    return GetSystemDirectoryW() + u"\\spool\\drivers\\color";
}

void OperatingSystem::MakeSurePathEndsWithBackslash(CVString& sPath)
{
    const int iLength = sPath.GetLength();
    // An empty path stays empty; adding a backslash would turn it into the root. A path that
    // already ends in one is left alone.
    if (iLength > 0 && sPath[iLength - 1] != u'\\')
        sPath += u"\\";
}

// Takes off a single backslash only. "C:\" becomes "C:", which is why the deletion methods test
// for a length of 3 or less after calling this.
void OperatingSystem::RemoveTrailingBackslashIfPresent(CVString& sPath)
{
    const int iLength = sPath.GetLength();
    if (iLength > 0 && sPath[iLength - 1] == u'\\')
        sPath = sPath.Left(iLength - 1);
}

// Makes up a name from 128 random bits and creates no file, so the caller still has to create it.
// sFolder and sPrefix are joined as they are: the folder must bring its own closing backslash. The
// number passed last has no influence.
CVString OperatingSystem::GetTempFileNameW(const CVString& sFolder, const CVString& sPrefix,
                                           UINT /*uiUnique*/)
{
    std::random_device oRandom;
    std::uint32_t auWords[4];
    for (std::uint32_t& uWord : auWords)
        uWord = static_cast<std::uint32_t>(oRandom());
    // A version-4 GUID in its registry form.
    auWords[1] = (auWords[1] & 0xFFFF0FFFu) | 0x00004000u;
    // Sets the two top bits of the fourth group to 10, so its first digit is 8, 9, A or B. The
    // line before puts the 4 in the third group: 0x12345678 becomes 0x12344678, printed as
    // "1234-4678".
    auWords[2] = (auWords[2] & 0x3FFFFFFFu) | 0x80000000u;
    const CVString sGuid =
        CVString::Format(u"{%08X-%04X-%04X-%04X-%04X%08X}", auWords[0], auWords[1] >> 16,
                         auWords[1] & 0xFFFF, auWords[2] >> 16, auWords[2] & 0xFFFF, auWords[3]);
    return CVString::Format(u"%s%s%s.tmp", sFolder.GetString(), sPrefix.GetString(),
                            sGuid.GetString());
}

CVString OperatingSystem::GetTempFileNameW(const CVString& sPrefix, UINT uiUnique)
{
    return GetTempFileNameW(GetTempPathW(), sPrefix, uiUnique);
}

// ---- folders -------------------------------------------------------------------------

bool OperatingSystem::CreateDirectoryW(const CVString& sPath)
{
    if (sPath.IsEmpty() || !platform::IsInsideMachineRoot(sPath.GetView()))
        return false;
    DWORD dwAttributes = 0;
    // Something of that name exists already: a folder counts as success, a file in its place as
    // failure.
    if (platform::GetFileAttributes(sPath.GetView(), dwAttributes) == ERROR_SUCCESS)
        return (dwAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    CVString sFolder = sPath;
    RemoveTrailingBackslashIfPresent(sFolder);
    // Each level below the root in turn: after "X:\" of a drive, after the
    // share of a network path.
    int iStart = 0;
    if (sFolder.GetLength() >= 3 && sFolder[1] == u':' && sFolder[2] == u'\\')
        iStart = 3;
    else if (sFolder.GetLength() >= 2 && sFolder[0] == u'\\' && sFolder[1] == u'\\')
    {
        // For "\\srv\share\x" the server ends at 5 and the share at 11, so the levels start at 12.
        // A bare "\\srv\share" has nothing below the share to create and is refused.
        const int iServerEnd = sFolder.Find(u'\\', 2);
        const int iShareEnd = iServerEnd < 0 ? -1 : sFolder.Find(u'\\', iServerEnd + 1);
        if (iShareEnd < 0)
            return false;
        iStart = iShareEnd + 1;
    }
    // Runs one step past the last character, so the end of the text closes the last level as a
    // backslash closes the others. "C:\a\b" yields "C:\a" at 4 and "C:\a\b" at 6.
    for (int i = iStart; i <= sFolder.GetLength(); ++i)
    {
        if (i < sFolder.GetLength() && sFolder[i] != u'\\')
            continue;
        const CVString sLevel = sFolder.Left(i);
        if (platform::GetFileAttributes(sLevel.GetView(), dwAttributes) == ERROR_SUCCESS)
        {
            // A file stands where a folder is needed, so the path cannot be completed. Levels
            // created before this point are not removed again.
            if ((dwAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
                return false;
            continue;
        }
        if (platform::CreateDirectoryTree(sLevel.GetView()) != ERROR_SUCCESS)
            return false;
    }
    return true;
}

// Returns 1 when done, 0 when refused or when an entry could not be deleted, and -1 when only the
// removal of the folder itself failed. Without fSubfolders a folder that still holds sub-folders
// stays, and the result is 1 too. What was deleted before a failure stays deleted.
int OperatingSystem::DeleteDirectoryRecursively(CVString sFolder, bool fSubfolders)
{
    if (sFolder.IsEmpty())
        return 0;
    RemoveTrailingBackslashIfPresent(sFolder);
    if (sFolder.GetLength() <= 3)
        return 0;  // a drive root
    // Repeated for each sub-folder through the recursion, so a folder replaced by a link is
    // refused at the moment it is entered.
    if (!IsRemovableFolder(sFolder))
        return 0;
    std::vector<platform::DirectoryEntry> voEntries;
    const LSTATUS lList = platform::ListDirectory(sFolder.GetView(), voEntries);
    if (lList == ERROR_PATH_NOT_FOUND || lList == ERROR_DIRECTORY)
        return 1;  // a folder that cannot be listed
    if (lList != ERROR_SUCCESS)
        return 0;
    bool fLeftSomething = false;
    for (const platform::DirectoryEntry& oEntry : voEntries)
    {
        if (!oEntry.sName.empty() && oEntry.sName[0] == u'.')
            continue;
        const CVString sEntry = sFolder + u"\\" + CVString(std::u16string_view(oEntry.sName));
        bool fIsFolder = false;
        if (DeleteEntry(sEntry, oEntry, fIsFolder))
            continue;
        // The entry was neither deleted nor is it a folder, so it is stuck, and the folder could
        // not be emptied any more.
        if (!fIsFolder)
            return 0;
        if (!fSubfolders)
        {
            fLeftSomething = true;
            continue;
        }
        // Only 1 lets the loop go on; a -1 from a level below becomes 0 here.
        if (DeleteDirectoryRecursively(sEntry, true) != 1)
            return 0;
    }
    // With sub-folders left the folder is not empty, so its removal is not attempted.
    if (fLeftSomething)
        return 1;
    platform::SetFileAttributes(sFolder.GetView(), FILE_ATTRIBUTE_NORMAL);
    return platform::RemoveDirectory(sFolder.GetView()) == ERROR_SUCCESS ? 1 : -1;
}

// Deletes the matching files at every level and removes each folder left empty. The result tells
// only whether sFolder itself is gone: with "*.tmp" and the files a.tmp and b.txt, a.tmp is
// deleted, b.txt stays and false is returned.
bool OperatingSystem::DeleteDirectory(const CVString& sFolder, const CVString& sPattern)
{
    if (sFolder.Compare(u".") == 0 || sFolder.Compare(u"..") == 0)
        return false;
    CVString sRoot = sFolder;
    RemoveTrailingBackslashIfPresent(sRoot);
    if (sRoot.GetLength() <= 3 || !IsRemovableFolder(sRoot))
        return false;
    std::vector<platform::DirectoryEntry> voEntries;
    if (platform::ListDirectory(sRoot.GetView(), voEntries) != ERROR_SUCCESS)
        return false;
    for (const platform::DirectoryEntry& oEntry : voEntries)
    {
        const CVString sName(std::u16string_view(oEntry.sName));
        if (sName.Compare(u".") == 0 || sName.Compare(u"..") == 0)
            continue;
        const CVString sEntry = sRoot + u"\\" + sName;
        bool fIsFolder = false;
        // The pattern applies to files only. Folders pass whatever their name, since matching
        // files may lie inside them.
        if (!platform::MatchesFileNamePattern(sName.GetView(), sPattern.GetView()) &&
            (oEntry.dwAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
            continue;
        if (DeleteEntry(sEntry, oEntry, fIsFolder))
            continue;
        // The result is not needed: a sub-folder that stays makes the removal of this folder fail
        // below.
        if (fIsFolder)
            DeleteDirectory(sEntry, sPattern);
    }
    return platform::RemoveDirectory(sRoot.GetView()) == ERROR_SUCCESS;
}

bool OperatingSystem::DeleteDirectoryUsingShell(const CVString& sFolder)
{
    CVString sTarget = sFolder;
    RemoveTrailingBackslashIfPresent(sTarget);
    bool fIsLink = false;
    if (platform::IsSymbolicLink(sTarget.GetView(), fIsLink) != ERROR_SUCCESS)
        return false;
    // A link is judged by the folder that holds it, anything else by itself.
    const CVString sJudged = fIsLink ? VelkorUtilities::getPathFromFileName(sTarget) : sTarget;
    if (!platform::IsInsideMachineRoot(sJudged.GetView()))
        return false;
    if (fIsLink)
        return platform::DeleteSymbolicLink(sTarget.GetView()) == ERROR_SUCCESS;
    DWORD dwAttributes = 0;
    if (platform::GetFileAttributes(sTarget.GetView(), dwAttributes) != ERROR_SUCCESS)
        return false;
    // A plain file is accepted as well and deleted directly.
    if ((dwAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
    {
        platform::SetFileAttributes(sTarget.GetView(), FILE_ATTRIBUTE_NORMAL);
        return platform::DeleteFile(sTarget.GetView()) == ERROR_SUCCESS;
    }
    // Both 0 and -1 count as failure here.
    return DeleteDirectoryRecursively(sTarget, true) == 1;
}

bool OperatingSystem::CopyFileOrDirectoryUsingShell(const CVString& sFrom, const CVString& sTo)
{
    return CopyMapped(sFrom, sTo, false);
}

bool OperatingSystem::CopyDirectoryUsingShell(const CVString& sFrom, const CVString& sTo)
{
    return CopyMapped(sFrom, sTo, true);
}

bool OperatingSystem::DeleteDirUsingSelfDeletingDll(const CVString& sFolder)
{
    CVString sTarget = sFolder;
    RemoveTrailingBackslashIfPresent(sTarget);
    // The command runs without further checks once started, so drive roots, links and paths
    // outside the machine root have to be turned away now.
    if (sTarget.GetLength() <= 3 || !IsRemovableFolder(sTarget))
        return false;
    std::filesystem::path oReal;
    if (platform::MapWindowsPath(sTarget.GetView(), oReal) != ERROR_SUCCESS)
        return false;
    // The remover is a process of its own, so that it outlives the caller: a
    // shell that starts a detached subshell and ends at once. The subshell
    // waits two seconds for the caller to let go of the folder and removes it
    // (links inside it as links). The folder reaches it as an argument, never
    // as part of the command.
    platform::PROCESS_INFORMATION oStarted{};
    // The argument after the command becomes $0 of the shell, so the folder is $1. The quotes keep
    // a path with spaces in one piece, and "--" keeps one that begins with "-" from being read as
    // an option. The redirections stop the subshell from holding the caller's streams open.
    if (!platform::CreateHostProcess(
            u"/bin/sh",
            {u"-c", u"(sleep 2; exec rm -rf -- \"$1\") </dev/null >/dev/null 2>&1 &", u"qdremover",
             platform::Utf8ToUtf16(oReal.string())},
            oStarted))
        return false;
    // Waits for the outer shell only, which ends as soon as the subshell is in the background; the
    // limit is 5 seconds.
    platform::WaitForProcess(oStarted.hProcess, 5000);
    platform::CloseProcessHandle(oStarted.hThread);
    platform::CloseProcessHandle(oStarted.hProcess);
    // Means that the remover was started, not that the folder is gone: the deletion runs about two
    // seconds later, and its outcome is not reported back.
    return true;
}
