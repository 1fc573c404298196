// The identifier of the calling thread, as the system numbers its threads, and
// the descriptions that name threads for diagnostics.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"

#include <string_view>

namespace platform
{

/// The system's identifier of the calling thread: unique among the threads
/// running now, the same for the whole life of the thread.
QDPLATFORM_API DWORD GetCurrentThreadId();

/// Names the calling thread (the kernel keeps 15 bytes of its UTF-8 form).
/// False when the name cannot be set.
QDPLATFORM_API bool SetCurrentThreadDescription(std::u16string_view sDescription);

/// How many threads of this process now carry the description (compared as
/// SetCurrentThreadDescription stores it).
QDPLATFORM_API DWORD CountThreadsWithDescription(std::u16string_view sDescription);

}  // namespace platform
