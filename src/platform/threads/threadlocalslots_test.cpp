// Thread-local slots: per-thread values, and slots that forget on release.
#include "platform/threads/threadlocalslots.h"

#include "platform/core/lasterror.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace platform
{
namespace
{

TEST(ThreadLocalSlotsTest, EachThreadSeesItsOwnValue)
{
    const DWORD dwSlot = TlsAlloc();
    ASSERT_NE(dwSlot, TLS_OUT_OF_INDEXES);
    int iMain = 0;
    int iOther = 0;
    EXPECT_EQ(TlsGetValue(dwSlot), nullptr);
    ASSERT_TRUE(TlsSetValue(dwSlot, &iMain));
    void* pvSeenByOther = &iMain;
    std::thread oOther(
        [&]
        {
            pvSeenByOther = TlsGetValue(dwSlot);
            TlsSetValue(dwSlot, &iOther);
        });
    oOther.join();
    EXPECT_EQ(pvSeenByOther, nullptr);
    EXPECT_EQ(TlsGetValue(dwSlot), &iMain);
    EXPECT_TRUE(TlsFree(dwSlot));
}

TEST(ThreadLocalSlotsTest, ReleasedSlotForgetsEveryThreadsValue)
{
    const DWORD dwSlot = TlsAlloc();
    int iValue = 0;
    ASSERT_TRUE(TlsSetValue(dwSlot, &iValue));
    ASSERT_TRUE(TlsFree(dwSlot));
    EXPECT_EQ(TlsGetValue(dwSlot), nullptr);
    EXPECT_FALSE(TlsSetValue(dwSlot, &iValue));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(TlsFree(dwSlot));

    // The lowest free slot comes back, and reads null again.
    const DWORD dwAgain = TlsAlloc();
    EXPECT_EQ(dwAgain, dwSlot);
    EXPECT_EQ(TlsGetValue(dwAgain), nullptr);
    TlsFree(dwAgain);
}

TEST(ThreadLocalSlotsTest, IndexesOutsideTheTableAreRefused)
{
    EXPECT_EQ(TlsGetValue(kThreadLocalSlotCount), nullptr);
    EXPECT_EQ(TlsGetValue(TLS_OUT_OF_INDEXES), nullptr);
    EXPECT_FALSE(TlsSetValue(TLS_OUT_OF_INDEXES, nullptr));
    EXPECT_FALSE(TlsFree(TLS_OUT_OF_INDEXES));
}

TEST(ThreadLocalSlotsTest, RunningOutAnswersOutOfIndexes)
{
    std::vector<DWORD> vdwSlots;
    for (DWORD dwSlot = TlsAlloc(); dwSlot != TLS_OUT_OF_INDEXES; dwSlot = TlsAlloc())
        vdwSlots.push_back(dwSlot);
    EXPECT_LE(vdwSlots.size(), kThreadLocalSlotCount);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_ITEMS));
    for (DWORD dwSlot : vdwSlots)
        EXPECT_TRUE(TlsFree(dwSlot));
}

}  // namespace
}  // namespace platform
