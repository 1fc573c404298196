// The access check that deleting a file, a folder or a link makes, and the
// temporary files that this process made beside the files it rewrites.
#pragma once

#include "platform/wintypes.h"

#include <filesystem>
#include <string_view>

namespace platform::files_internal
{

/// Whether the calling thread's effective token may delete the object: DELETE
/// on it, or FILE_DELETE_CHILD on its folder, or the restore privilege of the
/// local system and the administrators. ERROR_SUCCESS or ERROR_ACCESS_DENIED.
LSTATUS CheckDeleteAccess(std::u16string_view sWindowsPath);

/// Keeps the real file that File::CreateTemporaryBeside made (its path and
/// identity) as this process's own temporary file.
void NoteOwnTemporaryFile(const std::filesystem::path& oRealPath, int iDescriptor);

/// Whether the entry at the real path is still a temporary file of this
/// process (the same file, not a link); with fForget, it is forgotten.
bool IsOwnTemporaryFile(const std::filesystem::path& oRealPath, bool fForget);

}  // namespace platform::files_internal
