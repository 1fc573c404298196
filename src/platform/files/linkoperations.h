// Folder and link operations that never follow a symbolic link, for the
// callers that remove trees: a link met on the way is removed as a link, and
// what it points to is left alone.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"

#include <string_view>

namespace platform
{

/// Whether the entry itself is a symbolic link (it is not followed).
/// ERROR_FILE_NOT_FOUND when there is no entry of that name.
QDPLATFORM_API LSTATUS IsSymbolicLink(std::u16string_view sWindowsPath, bool& fIsLink);

/// Removes a symbolic link itself, never its target. ERROR_INVALID_PARAMETER
/// when the entry is not a link; ERROR_ACCESS_DENIED unless the thread's
/// effective token may delete it (as DeleteFile judges it).
QDPLATFORM_API LSTATUS DeleteSymbolicLink(std::u16string_view sWindowsPath);

/// Removes an empty folder. ERROR_DIR_NOT_EMPTY when it holds entries,
/// ERROR_DIRECTORY when the entry is a file or a link (a link to a folder is
/// not the folder), ERROR_ACCESS_DENIED unless the thread's effective token
/// may delete it (as DeleteFile judges it). Its security records, and those
/// of what was below it, go with it.
QDPLATFORM_API LSTATUS RemoveDirectory(std::u16string_view sWindowsPath);

/// Whether the real location of the path, with every link on the way
/// resolved, lies inside the machine root (a path that does not exist yet is
/// judged by its nearest existing folder).
QDPLATFORM_API bool IsInsideMachineRoot(std::u16string_view sWindowsPath);

}  // namespace platform
