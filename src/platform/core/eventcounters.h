// Process-wide counters of named events, which the libraries of the driver
// raise where a caller outside them needs to know which way a request took
// (a DEVMODE merge answered from which cache, a workflow library loaded).
// The host and the tests read them; nothing in the libraries branches on them.
#pragma once

#include "platform/exports.h"

#include <cstdint>
#include <string_view>

namespace platform
{

/// Adds one to the counter of `sName` (made at 0 on first use). Safe from any
/// thread; never throws (a counter that cannot be made is not counted).
QDPLATFORM_API void CountEvent(std::string_view sName) noexcept;

/// How often `sName` was counted in this process; 0 for a name never counted.
QDPLATFORM_API std::uint64_t GetEventCount(std::string_view sName) noexcept;

}  // namespace platform
