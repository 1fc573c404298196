// Copying one file by its Windows-form names, as the system's file copy
// does: content, last-write time and read-only attribute travel together.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"

#include <string_view>

namespace platform
{

/// Copies file `sFrom` to `sTo`. The copy gets the source's last-write time
/// and read-only attribute. It is written beside the target and moved over it
/// in one step, so a failed copy leaves the target as it was, and a link
/// standing at the target is replaced, never written through. With
/// `fFailIfExists` nothing that already has the target's name is replaced
/// (ERROR_FILE_EXISTS). ERROR_ACCESS_DENIED for a folder as source, a
/// read-only or folder target, or a target whose real place lies outside the
/// machine root; ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND and the mapping's
/// codes otherwise.
QDPLATFORM_API LSTATUS CopyFile(std::u16string_view sFrom, std::u16string_view sTo,
                                bool fFailIfExists);

}  // namespace platform
