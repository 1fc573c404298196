// Time helpers of the configuration managers in this folder.
#pragma once

#include "platform/wintypes.h"

#include <cstdint>

namespace configfile_internal
{

/// FILETIME of now (system time).
FILETIME GetSystemTimeAsFileTime();
/// The 64-bit value of a FILETIME.
std::uint64_t ToUInt64(const FILETIME& ftTime);
/// -1, 0 or 1 as the first time is earlier, equal to or later than the second.
LONG CompareFileTime(const FILETIME& ftFirst, const FILETIME& ftSecond);

}  // namespace configfile_internal
