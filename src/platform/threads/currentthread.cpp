// The calling thread's identifier (the kernel's thread id) and its name, which
// the kernel keeps per thread and lists below /proc/self/task.
#include "platform/threads/currentthread.h"

#include "platform/core/text.h"

#include <filesystem>
#include <fstream>
#include <pthread.h>
#include <string>
#include <system_error>
#include <unistd.h>

namespace platform
{

DWORD GetCurrentThreadId()
{
    return static_cast<DWORD>(::gettid());
}

namespace
{

/// The name as the kernel keeps it: at most 15 bytes.
std::string KernelName(std::u16string_view sDescription)
{
    std::string s = Utf16ToUtf8(sDescription);
    if (s.size() > 15)
        s.resize(15);
    return s;
}

}  // namespace

bool SetCurrentThreadDescription(std::u16string_view sDescription)
{
    return ::pthread_setname_np(::pthread_self(), KernelName(sDescription).c_str()) == 0;
}

DWORD CountThreadsWithDescription(std::u16string_view sDescription)
{
    const std::string sWanted = KernelName(sDescription);
    DWORD c = 0;
    std::error_code oError;
    for (const auto& oEntry : std::filesystem::directory_iterator("/proc/self/task", oError))
    {
        std::ifstream oFile(oEntry.path() / "comm");
        std::string sName;
        if (std::getline(oFile, sName) && sName == sWanted)
            ++c;
    }
    return c;
}

}  // namespace platform
