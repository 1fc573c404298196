// The recursive process-local lock.
#include "platform/sync/criticalsection.h"

#include <gtest/gtest.h>

#include <thread>

namespace platform
{
namespace
{

// Checks that one thread can enter repeatedly and that another stays shut out until the last
// leave. The fixture pairs initialisation with deletion around its test, while the zero-filled
// case makes both calls itself.
class CriticalSectionTest : public testing::Test
{
protected:
    void SetUp() override { InitializeCriticalSection(m_oSection); }
    void TearDown() override { DeleteCriticalSection(m_oSection); }
    CriticalSection m_oSection{};
};

TEST_F(CriticalSectionTest, HolderMayEnterAgainAndMustLeaveAsOften)
{
    EnterCriticalSection(m_oSection);
    EXPECT_TRUE(TryEnterCriticalSection(m_oSection));
    EnterCriticalSection(m_oSection);

    // Starts as true so that the first refusal below can only come from the other thread's
    // attempt.
    bool fOtherEntered = true;
    auto TryFromOtherThread = [&]
    {
        // A second thread is needed because the holder's own try would succeed; joining it at once
        // makes the flag safe to read.
        std::thread(
            [&]
            {
                fOtherEntered = TryEnterCriticalSection(m_oSection);
                if (fOtherEntered)
                    LeaveCriticalSection(m_oSection);
            })
            .join();
    };
    // Three enters need three leaves: the other thread is refused with 3, 2 and 1 still held, and
    // gets in only after the loop.
    for (int iLeft = 3; iLeft > 0; --iLeft)
    {
        SCOPED_TRACE(iLeft);
        TryFromOtherThread();
        EXPECT_FALSE(fOtherEntered);
        LeaveCriticalSection(m_oSection);
    }
    TryFromOtherThread();
    EXPECT_TRUE(fOtherEntered);
}

TEST(CriticalSectionZeroTest, ZeroFilledGlobalBecomesRecursiveOnInitialisation)
{
    static CriticalSection s_oSection;  // zero-filled, as globals are before load
    InitializeCriticalSection(s_oSection);
    EnterCriticalSection(s_oSection);
    EXPECT_TRUE(TryEnterCriticalSection(s_oSection));
    LeaveCriticalSection(s_oSection);
    LeaveCriticalSection(s_oSection);
    DeleteCriticalSection(s_oSection);
}

}  // namespace
}  // namespace platform
