// The calling thread's identifier.
#include "platform/threads/currentthread.h"

#include <gtest/gtest.h>

#include <thread>
#include <unistd.h>

namespace platform
{
namespace
{

// Checks the thread identifier against the kernel's own number, and thread names by counting the
// threads that carry them. Worker threads write their results to locals captured by reference,
// which the test reads only after join, so no lock is needed.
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

TEST(CurrentThreadTest, DescriptionsNameThreadsOfTheProcess)
{
    EXPECT_EQ(CountThreadsWithDescription(u"qd-test-worker"), 0u);
    DWORD dwWhileRunning = 0;
    std::thread oThread(
        [&]
        {
            EXPECT_TRUE(SetCurrentThreadDescription(u"qd-test-worker"));
            // Counted on the worker itself, since the name disappears from the process's thread
            // list when the thread ends.
            dwWhileRunning = CountThreadsWithDescription(u"qd-test-worker");
        });
    oThread.join();
    EXPECT_EQ(dwWhileRunning, 1u);
    EXPECT_EQ(CountThreadsWithDescription(u"qd-test-worker"), 0u);
    // Longer names are cut to what the kernel keeps, on both sides.
    std::thread oLong(
        [&]
        {
            SetCurrentThreadDescription(u"qd-a-rather-long-name");
            // Both names shorten to the 15 bytes "qd-a-rather-lon", so the differing tail is lost
            // and the count is 1.
            dwWhileRunning = CountThreadsWithDescription(u"qd-a-rather-long-name-too");
        });
    oLong.join();
    EXPECT_EQ(dwWhileRunning, 1u);
}

}  // namespace
}  // namespace platform
