// Folder and link operations that never follow a symbolic link.
#include "platform/files/linkoperations.h"

#include "platform/files/fileaccess_internal.h"
#include "platform/files/fileerrors_internal.h"
#include "platform/identity/objectrecords.h"
#include "platform/identity/securityrecords.h"
#include "platform/paths/machineroot.h"
#include "platform/paths/windowspath.h"

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace platform
{

namespace
{

LSTATUS LinkStatus(std::u16string_view sWindowsPath, std::filesystem::path& oPath,
                   struct stat& oStat)
{
    const LSTATUS lStatus = MapWindowsPath(sWindowsPath, oPath);
    if (lStatus != ERROR_SUCCESS)
        return lStatus;
    if (::lstat(oPath.c_str(), &oStat) != 0)
        return files_internal::StatusOfPathError(errno, oPath);
    return ERROR_SUCCESS;
}

}  // namespace

LSTATUS IsSymbolicLink(std::u16string_view sWindowsPath, bool& fIsLink)
{
    std::filesystem::path oPath;
    struct stat oStat
    {
    };
    const LSTATUS lStatus = LinkStatus(sWindowsPath, oPath, oStat);
    if (lStatus == ERROR_SUCCESS)
        fIsLink = S_ISLNK(oStat.st_mode);
    return lStatus;
}

LSTATUS DeleteSymbolicLink(std::u16string_view sWindowsPath)
{
    std::filesystem::path oPath;
    struct stat oStat
    {
    };
    const LSTATUS lStatus = LinkStatus(sWindowsPath, oPath, oStat);
    if (lStatus != ERROR_SUCCESS)
        return lStatus;
    if (!S_ISLNK(oStat.st_mode))
        return ERROR_INVALID_PARAMETER;
    if (files_internal::CheckDeleteAccess(sWindowsPath) != ERROR_SUCCESS)
        return ERROR_ACCESS_DENIED;
    ForgetMappedPath(oPath);
    if (::unlink(oPath.c_str()) != 0)
        return files_internal::StatusOfPathError(errno, oPath);
    objectrecords::DeleteRecordsOfDeletedObject(SE_FILE_OBJECT, sWindowsPath, false);
    return ERROR_SUCCESS;
}

LSTATUS RemoveDirectory(std::u16string_view sWindowsPath)
{
    std::filesystem::path oPath;
    struct stat oStat
    {
    };
    const LSTATUS lStatus = LinkStatus(sWindowsPath, oPath, oStat);
    if (lStatus != ERROR_SUCCESS)
        return lStatus;
    if (!S_ISDIR(oStat.st_mode))
        return ERROR_DIRECTORY;
    if (files_internal::CheckDeleteAccess(sWindowsPath) != ERROR_SUCCESS)
        return ERROR_ACCESS_DENIED;
    ForgetMappedPath(oPath);
    if (::rmdir(oPath.c_str()) != 0)
        return errno == ENOTEMPTY || errno == EEXIST
                   ? ERROR_DIR_NOT_EMPTY
                   : files_internal::StatusOfPathError(errno, oPath);
    // The folder's records go, and those of what was below it.
    objectrecords::DeleteRecordsOfDeletedObject(SE_FILE_OBJECT, sWindowsPath, true);
    return ERROR_SUCCESS;
}

bool IsInsideMachineRoot(std::u16string_view sWindowsPath)
{
    std::filesystem::path oPath;
    if (MapWindowsPath(sWindowsPath, oPath) != ERROR_SUCCESS)
        return false;
    std::error_code oError;
    const std::filesystem::path oRoot = std::filesystem::canonical(GetMachineRoot(), oError);
    if (oError)
        return false;
    const std::filesystem::path oReal = std::filesystem::weakly_canonical(oPath, oError);
    if (oError)
        return false;
    const std::filesystem::path oRelative = oReal.lexically_relative(oRoot);
    return !oRelative.empty() && *oRelative.begin() != "..";
}

}  // namespace platform
