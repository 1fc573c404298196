// Finding and creating the machine root.
#include "platform/paths/machineroot.h"

#include "platform/core/text.h"
#include "platform/paths/windowspath.h"
#include "platform/paths/windowspath_internal.h"

#include <cstdlib>
#include <mutex>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace platform
{

namespace
{

// A relative or unset HOME falls through to the account entry of the real user id; empty when
// neither gives an absolute path.
std::filesystem::path HomeFolder()
{
    if (const char* pszHome = std::getenv("HOME"); pszHome != nullptr && pszHome[0] == '/')
        return pszHome;
    // Holds the strings that oEntry points to, so it must live until pw_dir is copied into the
    // returned path.
    std::vector<char> vcBuffer(16384);
    passwd oEntry{};
    passwd* poEntry = nullptr;
    // A user without an entry also yields 0, with poEntry left null.
    if (getpwuid_r(getuid(), &oEntry, vcBuffer.data(), vcBuffer.size(), &poEntry) == 0 &&
        poEntry != nullptr && poEntry->pw_dir != nullptr && poEntry->pw_dir[0] == '/')
        return poEntry->pw_dir;
    return {};
}

std::filesystem::path ChooseRoot()
{
    if (const char* pszRoot = std::getenv("QD_MACHINE_ROOT"); pszRoot != nullptr && *pszRoot)
    {
        // A relative value is resolved against the current folder. Normalizing makes "/tmp/a/../b"
        // and "/tmp/b" one root in the prepared list.
        std::error_code oError;
        std::filesystem::path oRoot = std::filesystem::absolute(pszRoot, oError);
        return oError ? std::filesystem::path() : oRoot.lexically_normal();
    }
    if (const char* pszData = std::getenv("XDG_DATA_HOME"); pszData != nullptr && pszData[0] == '/')
        return std::filesystem::path(pszData) / "qdriver";
    const std::filesystem::path oHome = HomeFolder();
    if (oHome.empty())
        return {};
    return oHome / ".local" / "share" / "qdriver";
}

// The standard folders exist on every Windows machine; callers write into them
// without creating them first.
void CreateStandardFolders(const std::filesystem::path& oRoot)
{
    const std::u16string asFolders[] = {
        GetSystemDirectory(),          GetPrinterDriverDirectory() + u"\\3",
        GetProgramDataDirectory(),     GetRoamingAppDataDirectory(),
        GetLocalLowAppDataDirectory(), GetTempPath(),
    };
    for (const std::u16string& sFolder : asFolders)
    {
        std::filesystem::path oReal;
        // The root is passed in because MapWindowsPath would call GetMachineRoot again, whose
        // mutex this thread already holds: a deadlock.
        if (MapWindowsPathUnder(oRoot, sFolder, oReal) != ERROR_SUCCESS)
            continue;
        std::error_code oError;
        std::filesystem::create_directories(oReal, oError);
    }
}

}  // namespace

std::filesystem::path GetMachineRoot()
{
    std::filesystem::path oRoot = ChooseRoot();
    if (oRoot.empty())
        return {};

    // The folders are made once per root and process; a root that a test
    // switches to is prepared on its first use.
    static std::mutex* const s_poMutex = new std::mutex;
    static std::vector<std::string>* const s_pvsPrepared = new std::vector<std::string>;
    // Held until the return, so no other thread gets a new root before its standard folders have
    // been tried.
    std::lock_guard<std::mutex> oLock(*s_poMutex);
    for (const std::string& sPrepared : *s_pvsPrepared)
    {
        // Answered without a look at the disk: a root deleted after its first use is not made
        // again by this process.
        if (sPrepared == oRoot.native())
            return oRoot;
    }

    std::error_code oError;
    if (!std::filesystem::is_directory(oRoot, oError))
    {
        std::filesystem::create_directories(oRoot.parent_path(), oError);
        // When another process makes the root first, mkdir fails but the folder is there, which
        // counts as success.
        if (::mkdir(oRoot.c_str(), 0700) != 0 && !std::filesystem::is_directory(oRoot, oError))
            return {};
    }
    // Recorded before the standard folders are made; one that cannot be created is skipped and not
    // retried for this root.
    s_pvsPrepared->push_back(oRoot.native());
    CreateStandardFolders(oRoot);
    return oRoot;
}

}  // namespace platform
