// Process-wide counters of named events, which the libraries of the driver
// raise where a caller outside them needs to know which way a request took
// (a DEVMODE merge answered from which cache, a workflow library loaded).
// The host and the tests read them; nothing in the libraries branches on them.
// Beside them, the hops of the main roads, which a host program traces.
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

/// Where a hop of the main roads goes: called with the hop's name
/// ("Class::Function") on the thread that passes it.
using HopObserver = void (*)(const char* pszHop);

/// Installs the observer of the hops (null: none, the default). A host
/// program installs one for its trace before it loads the driver; the hops
/// passed while none is installed cost one atomic load.
QDPLATFORM_API void SetHopObserver(HopObserver pfnObserver) noexcept;

/// Reports that the request passes the hop `pszHop` of a main road (a
/// settings change, the DEVMODE merge, the print job; src/README.md maps
/// them). Never throws: the observer's failures are its own.
QDPLATFORM_API void PassHop(const char* pszHop) noexcept;

}  // namespace platform
