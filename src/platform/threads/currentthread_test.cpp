// The calling thread's identifier.
#include "platform/threads/currentthread.h"

#include <gtest/gtest.h>

#include <thread>
#include <unistd.h>

namespace platform
{
namespace
{

TEST(CurrentThreadTest, IsTheKernelThreadIdAndDiffersBetweenThreads)
{
    const DWORD dwMain = GetCurrentThreadId();
    EXPECT_EQ(dwMain, static_cast<DWORD>(::gettid()));
    EXPECT_EQ(GetCurrentThreadId(), dwMain);

    DWORD dwOther = 0;
    DWORD dwOtherKernel = 0;
    std::thread oThread(
        [&]
        {
            dwOther = GetCurrentThreadId();
            dwOtherKernel = static_cast<DWORD>(::gettid());
        });
    oThread.join();
    EXPECT_EQ(dwOther, dwOtherKernel);
    EXPECT_NE(dwOther, dwMain);
}

}  // namespace
}  // namespace platform
