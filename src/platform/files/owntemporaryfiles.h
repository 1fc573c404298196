// What the file services do with files they made themselves.
#pragma once

#include "platform/wintypes.h"

#include <string_view>

namespace platform::files_internal
{

/// Removes a temporary file that the calling operation itself made and that
/// never reached its place: made under the caller's own check, it goes
/// without a check of its own (never through a link: the entry is unlinked).
LSTATUS DeleteOwnTemporaryFile(std::u16string_view sWindowsPath);

}  // namespace platform::files_internal
