// Windows-form paths mapped to real files below the machine root.
#include "platform/paths/windowspath.h"

#include "platform/core/neverdestroyed.h"
#include "platform/core/text.h"
#include "platform/paths/machineroot.h"
#include "platform/paths/windowspath_internal.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <map>
#include <mutex>
#include <pwd.h>
#include <set>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace platform
{

namespace
{

constexpr std::size_t kMaxComponentUnits = 255;
constexpr char kServersFolder[] = "servers";
constexpr char kSharesFolder[] = "shares";
constexpr std::u16string_view kPrintShare = u"print$";

bool IsSeparator(char16_t c)
{
    return c == u'\\' || c == u'/';
}

bool IsForbiddenInName(char16_t c)
{
    return c < 0x20 || c == u'<' || c == u'>' || c == u':' || c == u'"' || c == u'|' || c == u'?' ||
           c == u'*';
}

char16_t DriveLetter(char16_t c)
{
    if (c >= u'a' && c <= u'z')
        return static_cast<char16_t>(c - u'a' + u'A');
    return (c >= u'A' && c <= u'Z') ? c : 0;
}

// "drive-c" for drive C:.
std::string DriveFolderName(char16_t cDrive)
{
    return std::string("drive-") + static_cast<char>(cDrive - u'A' + 'a');
}

bool SameTime(const struct timespec& oLeft, const struct timespec& oRight)
{
    return oLeft.tv_sec == oRight.tv_sec && oLeft.tv_nsec == oRight.tv_nsec;
}

// What the walks learned of the folders below the machine root, so that the
// next walk does not look at the disk again for it:
// - the real paths found with their exact spelling. A path the platform
//   removes or moves away is forgotten (ForgetMappedPath); one that others
//   remove (another process of the system, or another program) is found out
//   by the walk's one look at the deepest path it answered from them (see
//   WalkComponents), and then forgotten too.
// - a folder's listing, read when a name was not there with its exact
//   spelling, with the folder's change time: it answers while the folder's
//   change time stays the same (a change by anyone changes it), and the
//   platform's removals and moves drop it. A listing read within
//   kRacyListing of the folder's last change is not kept: a change in the
//   same tick of the file system's clock would leave the time as it was.
class KnownPaths
{
public:
    bool Contains(const std::string& sPath)
    {
        std::lock_guard<std::mutex> oLock(m_oMutex);
        return m_osPaths.contains(sPath);
    }

    void Add(std::string sPath)
    {
        std::lock_guard<std::mutex> oLock(m_oMutex);
        if (m_osPaths.size() >= kMaxKnownPaths)
            m_osPaths.clear();  // a bound, not a policy: the walks refill it
        m_osPaths.insert(std::move(sPath));
    }

    bool HasListing(const std::string& sFolder)
    {
        std::lock_guard<std::mutex> oLock(m_oMutex);
        return m_oListings.contains(sFolder);
    }

    // The kept listing of the folder while its change time is `oModified`.
    bool FindListing(const std::string& sFolder, const struct timespec& oModified,
                     std::vector<std::string>& vsNames)
    {
        std::lock_guard<std::mutex> oLock(m_oMutex);
        const auto it = m_oListings.find(sFolder);
        if (it == m_oListings.end())
            return false;
        if (!SameTime(it->second.oModified, oModified))
        {
            m_oListings.erase(it);
            return false;
        }
        vsNames = it->second.vsNames;
        return true;
    }

    void KeepListing(const std::string& sFolder, const struct timespec& oModified,
                     std::vector<std::string> vsNames)
    {
        struct timespec oNow
        {
        };
        ::clock_gettime(CLOCK_REALTIME, &oNow);
        const auto Nanoseconds = [](const struct timespec& o)
        { return static_cast<std::int64_t>(o.tv_sec) * 1000000000 + o.tv_nsec; };
        if (Nanoseconds(oNow) - Nanoseconds(oModified) < kRacyListing)
            return;
        std::lock_guard<std::mutex> oLock(m_oMutex);
        if (m_oListings.size() >= kMaxListings)
            m_oListings.clear();
        m_oListings[sFolder] = Listing{std::move(vsNames), oModified};
    }

    // Forgets the path and everything below it (the paths from "p/" up to
    // "p0": '0' follows '/'), and the listing of its folder.
    void Forget(const std::string& sPath)
    {
        std::lock_guard<std::mutex> oLock(m_oMutex);
        m_osPaths.erase(sPath);
        m_osPaths.erase(m_osPaths.lower_bound(sPath + "/"), m_osPaths.lower_bound(sPath + "0"));
        m_oListings.erase(sPath);
        m_oListings.erase(m_oListings.lower_bound(sPath + "/"),
                          m_oListings.lower_bound(sPath + "0"));
        m_oListings.erase(std::filesystem::path(sPath).parent_path().native());
    }

private:
    struct Listing
    {
        std::vector<std::string> vsNames;
        struct timespec oModified;
    };
    static constexpr std::size_t kMaxKnownPaths = 16384;
    static constexpr std::size_t kMaxListings = 1024;
    static constexpr std::int64_t kRacyListing = 50'000'000;  // 50 ms, in nanoseconds
    std::mutex m_oMutex;
    std::set<std::string> m_osPaths;
    std::map<std::string, Listing> m_oListings;
};

KnownPaths& TheKnownPaths()
{
    // Never destroyed: the support library's tear-down at exit may still
    // reach the registry's files after the statics made later than its own.
    static NeverDestroyed<KnownPaths> s_oPaths;
    return s_oPaths.Get();
}

// The name among `vsNames` that equals `sName` without regard to case: the
// exact spelling when there, else the lowest in UTF-16 order.
std::string MatchName(const std::vector<std::string>& vsNames, const std::string& sName)
{
    if (std::find(vsNames.begin(), vsNames.end(), sName) != vsNames.end())
        return sName;
    const std::u16string sWanted = Utf8ToUtf16(sName);
    std::string sBest;
    std::u16string sBestUnits;
    for (const std::string& sCandidate : vsNames)
    {
        const std::u16string sUnits = Utf8ToUtf16(sCandidate);
        if (CompareUpperCase(sUnits, sWanted) != 0)
            continue;
        if (sBest.empty() || sUnits < sBestUnits)
        {
            sBest = sCandidate;
            sBestUnits = sUnits;
        }
    }
    return sBest;
}

// The entry of `oFolder` whose name equals `sName` without regard to case: the
// exact spelling when it exists, else the lowest match in UTF-16 order. Empty
// when the folder holds none (or cannot be read). `fKept`: the answer came
// from the kept paths, without a look at the disk.
std::string FindComponent(const std::filesystem::path& oFolder, const std::string& sName,
                          bool& fKept)
{
    KnownPaths& oKnown = TheKnownPaths();
    std::string sPath = (oFolder / sName).native();
    fKept = oKnown.Contains(sPath);
    if (fKept)
        return sName;
    struct stat oFolderStat;
    std::vector<std::string> vsNames;
    if (oKnown.HasListing(oFolder.native()) && ::stat(oFolder.c_str(), &oFolderStat) == 0 &&
        oKnown.FindListing(oFolder.native(), oFolderStat.st_mtim, vsNames))
    {
        std::string sFound = MatchName(vsNames, sName);
        if (sFound == sName)
            oKnown.Add(std::move(sPath));
        return sFound;
    }
    struct stat oStat;
    if (::lstat(sPath.c_str(), &oStat) == 0)
    {
        oKnown.Add(std::move(sPath));
        return sName;
    }
    if (::stat(oFolder.c_str(), &oFolderStat) != 0)
        return {};
    std::error_code oError;
    for (std::filesystem::directory_iterator it(oFolder, oError), end; !oError && it != end;
         it.increment(oError))
        vsNames.push_back(it->path().filename().native());
    std::string sFound = MatchName(vsNames, sName);
    if (!oError)
        oKnown.KeepListing(oFolder.native(), oFolderStat.st_mtim, std::move(vsNames));
    return sFound;
}

std::u16string UserProfile()
{
    return u"C:\\Users\\" + GetUserName();
}

}  // namespace

std::u16string GetWindowsDirectory()
{
    return u"C:\\Windows";
}

std::u16string GetSystemDirectory()
{
    return u"C:\\Windows\\System32";
}

std::u16string GetPrinterDriverDirectory()
{
    return u"C:\\Windows\\System32\\spool\\DRIVERS\\x64";
}

std::u16string GetProgramDataDirectory()
{
    return u"C:\\ProgramData";
}

std::u16string GetUserName()
{
    char acBuffer[16384];
    passwd oEntry{};
    passwd* poEntry = nullptr;
    if (getpwuid_r(getuid(), &oEntry, acBuffer, sizeof acBuffer, &poEntry) == 0 &&
        poEntry != nullptr && poEntry->pw_name != nullptr && poEntry->pw_name[0] != '\0')
        return Utf8ToUtf16(poEntry->pw_name);
    if (const char* pszUser = std::getenv("USER"); pszUser != nullptr && *pszUser)
        return Utf8ToUtf16(pszUser);
    return u"user";
}

std::u16string GetUserProfileDirectory()
{
    return UserProfile();
}

std::u16string GetRoamingAppDataDirectory()
{
    return UserProfile() + u"\\AppData\\Roaming";
}

std::u16string GetLocalAppDataDirectory()
{
    return UserProfile() + u"\\AppData\\Local";
}

std::u16string GetLocalLowAppDataDirectory()
{
    return UserProfile() + u"\\AppData\\LocalLow";
}

std::u16string GetTempPath()
{
    return UserProfile() + u"\\AppData\\Local\\Temp\\";
}

namespace
{

// Checks and splits the text of an absolute Windows path into its drive and
// its components, "." and ".." resolved: nothing here reaches the disk.
LSTATUS SplitWindowsPath(std::u16string_view sPath, char16_t& cDrive,
                         std::vector<std::u16string>& vsComponents)
{
    if (sPath.size() >= 4 && sPath.substr(0, 4) == u"\\\\?\\")
        sPath.remove_prefix(4);
    if (sPath.size() >= 2 && IsSeparator(sPath[0]) && IsSeparator(sPath[1]))
        return ERROR_BAD_NETPATH;
    if (sPath.size() < 2 || sPath[1] != u':' || DriveLetter(sPath[0]) == 0)
        return ERROR_INVALID_NAME;
    if (sPath.size() > 2 && !IsSeparator(sPath[2]))
        return ERROR_INVALID_NAME;  // "C:name" is relative to the drive's current folder
    cDrive = DriveLetter(sPath[0]);
    vsComponents.clear();
    std::size_t iPos = 2;
    while (iPos < sPath.size())
    {
        while (iPos < sPath.size() && IsSeparator(sPath[iPos]))
            ++iPos;
        std::size_t iEnd = iPos;
        while (iEnd < sPath.size() && !IsSeparator(sPath[iEnd]))
            ++iEnd;
        std::u16string sComponent(sPath.substr(iPos, iEnd - iPos));
        iPos = iEnd;
        if (sComponent.empty() || sComponent == u".")
            continue;
        if (sComponent == u"..")
        {
            if (!vsComponents.empty())
                vsComponents.pop_back();
            continue;
        }
        while (!sComponent.empty() && (sComponent.back() == u'.' || sComponent.back() == u' '))
            sComponent.pop_back();
        if (sComponent.empty())
            continue;
        if (std::any_of(sComponent.begin(), sComponent.end(), IsForbiddenInName))
            return ERROR_INVALID_NAME;
        if (sComponent.size() > kMaxComponentUnits)
            return ERROR_FILENAME_EXCED_RANGE;
        vsComponents.push_back(std::move(sComponent));
    }
    return ERROR_SUCCESS;
}

// The real path of the split components below `oRoot`. A walk that answered
// a component from the kept paths looks once at the deepest path it found: when
// that is gone, others removed what the kept paths hold (and may have made it
// again in another case), so they are forgotten from that component down and
// the walk asks the disk again.
std::filesystem::path WalkFrom(const std::filesystem::path& oBase,
                               const std::vector<std::u16string>& vsComponents)
{
    for (int iWalk = 0;; ++iWalk)
    {
        std::filesystem::path oReal = oBase;
        std::filesystem::path oFirstKept;  // the first component answered from the kept paths
        std::filesystem::path oDeepest;    // the deepest component found
        bool bExisting = true;
        for (const std::u16string& sComponent : vsComponents)
        {
            const std::string sName = Utf16ToUtf8(sComponent);
            std::string sFound;
            bool fKept = false;
            if (bExisting)
                sFound = FindComponent(oReal, sName, fKept);
            if (sFound.empty())
            {
                bExisting = false;
                oReal /= sName;
            }
            else
            {
                oReal /= sFound;
                oDeepest = oReal;
                if (fKept && oFirstKept.empty())
                    oFirstKept = oReal;
            }
        }
        struct stat oStat;
        if (oFirstKept.empty() || iWalk > 0 || ::lstat(oDeepest.c_str(), &oStat) == 0)
            return oReal;
        TheKnownPaths().Forget(oFirstKept.native());
    }
}

std::filesystem::path WalkComponents(const std::filesystem::path& oRoot, char16_t cDrive,
                                     const std::vector<std::u16string>& vsComponents)
{
    return WalkFrom(oRoot / DriveFolderName(cDrive), vsComponents);
}

// A server or share name: one plain name (not "." or "..", no separator and no
// character that file names may not hold, at most 255 units).
bool IsPlainNetworkName(std::u16string_view s)
{
    return !s.empty() && s != u"." && s != u".." && s.size() <= kMaxComponentUnits &&
           std::none_of(s.begin(), s.end(), IsForbiddenInName) &&
           std::none_of(s.begin(), s.end(), IsSeparator);
}

// The real folder of the share `sShare` of the server whose root is
// `oServer`: "print$" is the server's printer-driver folder; another share
// the folder "shares/<share>" of the server's root, found without regard to
// case. ERROR_BAD_NET_NAME when the server has no such share.
LSTATUS ShareFolder(const std::filesystem::path& oServer, std::u16string_view sShare,
                    std::vector<std::u16string>& vsPrefix, std::filesystem::path& oBase)
{
    if (CompareUpperCase(sShare, kPrintShare) == 0)
    {
        oBase = oServer / DriveFolderName(u'C');
        vsPrefix = {u"Windows", u"System32", u"spool", u"DRIVERS"};
        return ERROR_SUCCESS;
    }
    const std::filesystem::path oShares = oServer / kSharesFolder;
    bool fKept = false;
    const std::string sFound = FindComponent(oShares, Utf16ToUtf8(sShare), fKept);
    struct stat oStat;
    if (sFound.empty() || ::lstat((oShares / sFound).c_str(), &oStat) != 0 ||
        !S_ISDIR(oStat.st_mode))
        return ERROR_BAD_NET_NAME;
    oBase = oShares / sFound;
    vsPrefix.clear();
    return ERROR_SUCCESS;
}

// Checks and splits the text of a network path "\\server\share\rest" (also
// "\\?\UNC\server\share\rest") into its server, its share and the components
// of the rest, resolved as a drive's path is, below the share: "." and ".."
// never climb above it. Nothing here reaches the disk.
LSTATUS SplitNetworkPath(std::u16string_view sPath, std::u16string_view& sServer,
                         std::u16string_view& sShare, std::vector<std::u16string>& vsComponents)
{
    if (sPath.size() >= 8 && sPath.substr(0, 4) == u"\\\\?\\" &&
        CompareUpperCase(sPath.substr(4, 3), u"UNC") == 0 && IsSeparator(sPath[7]))
        sPath.remove_prefix(8);
    else
        sPath.remove_prefix(2);
    const std::size_t uServerEnd =
        std::find_if(sPath.begin(), sPath.end(), IsSeparator) - sPath.begin();
    sServer = sPath.substr(0, uServerEnd);
    if (!IsPlainNetworkName(sServer))
        return ERROR_INVALID_NAME;
    std::u16string_view sRest = sPath.substr(uServerEnd);
    while (!sRest.empty() && IsSeparator(sRest.front()))
        sRest.remove_prefix(1);
    const std::size_t uShareEnd =
        std::find_if(sRest.begin(), sRest.end(), IsSeparator) - sRest.begin();
    sShare = sRest.substr(0, uShareEnd);
    if (sShare.empty())
        return ERROR_BAD_NETPATH;
    if (!IsPlainNetworkName(sShare))
        return ERROR_INVALID_NAME;
    char16_t cDrive = 0;
    return SplitWindowsPath(u"C:\\" + std::u16string(sRest.substr(uShareEnd)), cDrive,
                            vsComponents);
}

// "\\server\share\rest" below the server's root.
LSTATUS MapNetworkPath(std::u16string_view sPath, std::filesystem::path& oRealPath)
{
    std::u16string_view sServer;
    std::u16string_view sShare;
    std::vector<std::u16string> vsComponents;
    if (const LSTATUS l = SplitNetworkPath(sPath, sServer, sShare, vsComponents);
        l != ERROR_SUCCESS)
        return l;
    std::filesystem::path oServer;
    if (const LSTATUS l = GetServerRoot(sServer, oServer); l != ERROR_SUCCESS)
        return l;
    std::vector<std::u16string> vsPrefix;
    std::filesystem::path oBase;
    if (const LSTATUS l = ShareFolder(oServer, sShare, vsPrefix, oBase); l != ERROR_SUCCESS)
        return l;
    vsPrefix.insert(vsPrefix.end(), vsComponents.begin(), vsComponents.end());
    oRealPath = WalkFrom(oBase, vsPrefix);
    return ERROR_SUCCESS;
}

bool IsNetworkPath(std::u16string_view sPath)
{
    if (sPath.size() >= 4 && sPath.substr(0, 4) == u"\\\\?\\")
        return sPath.size() >= 8 && CompareUpperCase(sPath.substr(4, 3), u"UNC") == 0 &&
               IsSeparator(sPath[7]);
    return sPath.size() >= 2 && IsSeparator(sPath[0]) && IsSeparator(sPath[1]);
}

}  // namespace

LSTATUS MapWindowsPathUnder(const std::filesystem::path& oRoot, std::u16string_view sPath,
                            std::filesystem::path& oRealPath)
{
    char16_t cDrive = 0;
    std::vector<std::u16string> vsComponents;
    const LSTATUS lSplit = SplitWindowsPath(sPath, cDrive, vsComponents);
    if (lSplit != ERROR_SUCCESS)
        return lSplit;
    if (oRoot.empty())
        return ERROR_PATH_NOT_FOUND;
    oRealPath = WalkComponents(oRoot, cDrive, vsComponents);
    return ERROR_SUCCESS;
}

LSTATUS MapWindowsPath(std::u16string_view sWindowsPath, std::filesystem::path& oRealPath)
{
    if (IsNetworkPath(sWindowsPath))
        return MapNetworkPath(sWindowsPath, oRealPath);
    // Malformed text is rejected before the root is looked for (and created).
    char16_t cDrive = 0;
    std::vector<std::u16string> vsComponents;
    const LSTATUS lSplit = SplitWindowsPath(sWindowsPath, cDrive, vsComponents);
    if (lSplit != ERROR_SUCCESS)
        return lSplit;
    const std::filesystem::path oRoot = GetMachineRoot();
    if (oRoot.empty())
        return ERROR_PATH_NOT_FOUND;
    oRealPath = WalkComponents(oRoot, cDrive, vsComponents);
    return ERROR_SUCCESS;
}

LSTATUS GetResolvedWindowsPath(std::u16string_view sWindowsPath, std::u16string& sResolved)
{
    std::u16string sName;
    std::vector<std::u16string> vsComponents;
    if (IsNetworkPath(sWindowsPath))
    {
        std::u16string_view sServer;
        std::u16string_view sShare;
        if (const LSTATUS l = SplitNetworkPath(sWindowsPath, sServer, sShare, vsComponents);
            l != ERROR_SUCCESS)
            return l;
        sName = u"\\\\" + std::u16string(sServer) + u"\\" + std::u16string(sShare);
    }
    else
    {
        char16_t cDrive = 0;
        if (const LSTATUS l = SplitWindowsPath(sWindowsPath, cDrive, vsComponents);
            l != ERROR_SUCCESS)
            return l;
        sName = {cDrive, u':'};
        if (vsComponents.empty())
            sName.push_back(u'\\');
    }
    // Each name as the walk gives it to the file system (a lone surrogate
    // becomes U+FFFD there).
    for (const std::u16string& sComponent : vsComponents)
        sName += u"\\" + Utf8ToUtf16(Utf16ToUtf8(sComponent));
    sResolved = std::move(sName);
    return ERROR_SUCCESS;
}

LSTATUS GetCanonicalWindowsPath(std::u16string_view sWindowsPath, std::u16string& sCanonical)
{
    std::u16string sResolved;
    const LSTATUS lStatus = GetResolvedWindowsPath(sWindowsPath, sResolved);
    if (lStatus == ERROR_SUCCESS)
        sCanonical = UpperCase(sResolved);  // as the walk compares names
    return lStatus;
}

std::u16string GetResolvedParent(std::u16string_view sResolved)
{
    const std::size_t uSeparator = sResolved.find_last_of(u'\\');
    if (uSeparator == std::u16string_view::npos || uSeparator + 1 == sResolved.size())
        return {};                       // a drive's root
    if (sResolved.starts_with(u"\\\\"))  // a share is the top of a network path
        return std::count(sResolved.begin(), sResolved.end(), u'\\') > 3
                   ? std::u16string(sResolved.substr(0, uSeparator))
                   : std::u16string();
    return std::u16string(sResolved.substr(0, uSeparator == 2 ? 3 : uSeparator));
}

void ForgetMappedPath(const std::filesystem::path& oRealPath)
{
    TheKnownPaths().Forget(oRealPath.lexically_normal().native());
}

LSTATUS GetServerRoot(std::u16string_view sServer, std::filesystem::path& oRoot)
{
    if (sServer.starts_with(u"\\\\"))
        sServer.remove_prefix(2);
    if (!IsPlainNetworkName(sServer))
        return ERROR_INVALID_NAME;
    const std::filesystem::path oMachine = GetMachineRoot();
    if (oMachine.empty())
        return ERROR_BAD_NETPATH;
    const std::filesystem::path oServers = oMachine / kServersFolder;
    std::error_code oError;
    for (std::filesystem::directory_iterator it(oServers, oError), itEnd; !oError && it != itEnd;
         it.increment(oError))
    {
        if (CompareUpperCase(it->path().filename().u16string(), sServer) != 0)
            continue;
        std::error_code oIgnored;
        if (!it->is_directory(oIgnored) || it->is_symlink(oIgnored) ||
            !std::filesystem::is_directory(it->path() / "registry", oIgnored))
            continue;
        oRoot = it->path();
        return ERROR_SUCCESS;
    }
    return ERROR_BAD_NETPATH;
}

std::u16string ToWindowsPath(const std::filesystem::path& oRealPath)
{
    const std::filesystem::path oRoot = GetMachineRoot();
    if (oRoot.empty() || !oRealPath.is_absolute())
        return {};
    const std::filesystem::path oRelative = oRealPath.lexically_normal().lexically_relative(oRoot);
    auto it = oRelative.begin();
    if (oRelative.empty() || it == oRelative.end())
        return {};
    const std::string sDrive = it->native();
    if (sDrive.size() != 7 || sDrive.compare(0, 6, "drive-") != 0 || sDrive[6] < 'a' ||
        sDrive[6] > 'z')
        return {};
    std::u16string sWindows;
    sWindows.push_back(static_cast<char16_t>(sDrive[6] - 'a' + 'A'));
    sWindows += u":";
    bool bAny = false;
    for (++it; it != oRelative.end(); ++it)
    {
        if (it->native().empty() || it->native() == ".")
            continue;
        if (it->native() == "..")
            return {};
        sWindows += u"\\";
        sWindows += Utf8ToUtf16(it->native());
        bAny = true;
    }
    if (!bAny)
        sWindows += u"\\";
    return sWindows;
}

}  // namespace platform
