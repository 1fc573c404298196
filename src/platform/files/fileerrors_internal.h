// The Windows codes of the file service's errno values.
#pragma once

#include "platform/wintypes.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace platform::files_internal
{

/// The code for a failed open, stat or rename of `oPath`: a missing file is
/// ERROR_PATH_NOT_FOUND when its folder is missing too.
inline LSTATUS StatusOfPathError(int iErrno, const std::filesystem::path& oPath)
{
    switch (iErrno)
    {
        case ENOENT:
        {
            std::error_code oError;
            return std::filesystem::is_directory(oPath.parent_path(), oError)
                       ? ERROR_FILE_NOT_FOUND
                       : ERROR_PATH_NOT_FOUND;
        }
        case ENOTDIR:
            return ERROR_PATH_NOT_FOUND;
        case EEXIST:
            return ERROR_FILE_EXISTS;
        case ENAMETOOLONG:
            return ERROR_FILENAME_EXCED_RANGE;
        case ENOSPC:
        case EDQUOT:
            return ERROR_DISK_FULL;
        case ENOMEM:
            return ERROR_NOT_ENOUGH_MEMORY;
        default:  // EACCES, EPERM, EISDIR, EROFS, EBUSY, ...
            return ERROR_ACCESS_DENIED;
    }
}

}  // namespace platform::files_internal
