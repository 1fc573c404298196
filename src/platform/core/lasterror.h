// The calling thread's last error: the code that a platform function which
// answers only success or failure leaves behind, as Windows functions do.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"

namespace platform
{

/// The code that the calling thread's last failing platform call set;
/// ERROR_SUCCESS on a thread that never saw a failure.
QDPLATFORM_API DWORD GetLastError();

/// Sets the calling thread's last error.
QDPLATFORM_API void SetLastError(DWORD dwError);

}  // namespace platform
