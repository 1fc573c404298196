// The access check that deleting a file, a folder or a link makes.
#pragma once

#include "platform/wintypes.h"

#include <string_view>

namespace platform::files_internal
{

/// Whether the calling thread's effective token may delete the object: DELETE
/// on it, or FILE_DELETE_CHILD on its folder, or the restore privilege of the
/// local system and the administrators. ERROR_SUCCESS or ERROR_ACCESS_DENIED.
LSTATUS CheckDeleteAccess(std::u16string_view sWindowsPath);

}  // namespace platform::files_internal
