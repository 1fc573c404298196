// The list of file operations the system carries out at its next restart,
// kept where the system keeps it: the REG_MULTI_SZ value
// "PendingFileRenameOperations" of HKLM
// "SYSTEM\CurrentControlSet\Control\Session Manager", pairs of texts, the
// source in the form "\??\C:\folder\file" and the target, empty for a
// deletion. Nothing here carries the list out.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform
{

/// Adds the deletion of `sWindowsPath` (an absolute Windows-form path) at the
/// next restart to the list. ERROR_INVALID_NAME for a path that is not
/// absolute; the registry's codes when the list cannot be written.
QDPLATFORM_API LSTATUS DeleteFileAtRestart(std::u16string_view sWindowsPath);

/// The pending operations as (source, target) pairs in the stored form,
/// oldest first; empty when there are none.
QDPLATFORM_API LSTATUS
GetPendingFileOperations(std::vector<std::pair<std::u16string, std::u16string>>& voOperations);

}  // namespace platform
