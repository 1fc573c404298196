// The path mapping below a given machine root, for the services of this folder.
#pragma once

#include "platform/wintypes.h"

#include <filesystem>
#include <string_view>

namespace platform
{

/// MapWindowsPath below `oRoot` instead of the current machine root.
LSTATUS MapWindowsPathUnder(const std::filesystem::path& oRoot, std::u16string_view sWindowsPath,
                            std::filesystem::path& oRealPath);

}  // namespace platform
