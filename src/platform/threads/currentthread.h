// The identifier of the calling thread, as the system numbers its threads.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"

namespace platform
{

/// The system's identifier of the calling thread: unique among the threads
/// running now, the same for the whole life of the thread.
QDPLATFORM_API DWORD GetCurrentThreadId();

}  // namespace platform
