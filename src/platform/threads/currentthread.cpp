// The calling thread's identifier: the kernel's thread id.
#include "platform/threads/currentthread.h"

#include <unistd.h>

namespace platform
{

DWORD GetCurrentThreadId()
{
    return static_cast<DWORD>(::gettid());
}

}  // namespace platform
