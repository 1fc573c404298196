// Per-thread last error of the platform layer.
#include "platform/core/lasterror.h"

namespace platform
{

namespace
{
thread_local DWORD t_dwLastError = ERROR_SUCCESS;
}

DWORD GetLastError()
{
    return t_dwLastError;
}

void SetLastError(DWORD dwError)
{
    t_dwLastError = dwError;
}

}  // namespace platform
