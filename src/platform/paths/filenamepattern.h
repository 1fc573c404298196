// File-name patterns of directory listings: "*" any run, "?" any one
// character, compared without regard to case.
#pragma once

#include "platform/exports.h"

#include <string_view>

namespace platform
{

/// Whether `sName` matches the listing pattern. "*.*" and "*" match every
/// name, and a pattern ending in ".*" also matches the name without an
/// extension ("a.*" matches "a"), as listings do.
QDPLATFORM_API bool MatchesFileNamePattern(std::u16string_view sName, std::u16string_view sPattern);

}  // namespace platform
