// One download of a device-data object: its result, bounded waits, either
// side letting go first, and the age rule of cached answers.
#include "deviceinterface/bididownload.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

namespace
{

TEST(BidiDownloadTest, TheResultArrivesOnceTheDownloadEnds)
{
    std::promise<void> oRelease;
    std::shared_future<void> oGate = oRelease.get_future().share();
    auto poDownload = BidiDownload::Start(
        [oGate]
        {
            oGate.wait();
            return true;
        },
        7);
    ASSERT_NE(poDownload, nullptr);
    EXPECT_EQ(poDownload->GetGeneration(), 7u);
    EXPECT_FALSE(poDownload->Wait(20)) << "a bounded wait returns while the download runs";
    EXPECT_FALSE(poDownload->IsDone());
    EXPECT_FALSE(poDownload->GetResult());
    oRelease.set_value();
    EXPECT_TRUE(poDownload->Wait(INFINITE));
    EXPECT_TRUE(poDownload->IsDone());
    EXPECT_TRUE(poDownload->GetResult());
}

TEST(BidiDownloadTest, FailuresAndExceptionsAreFailedDownloads)
{
    auto poFailed = BidiDownload::Start([] { return false; }, 1);
    auto poThrown = BidiDownload::Start([]() -> bool { throw std::runtime_error("device"); }, 2);
    ASSERT_TRUE(poFailed && poThrown);
    EXPECT_TRUE(poFailed->Wait(INFINITE));
    EXPECT_TRUE(poThrown->Wait(INFINITE));
    EXPECT_FALSE(poFailed->GetResult());
    EXPECT_FALSE(poThrown->GetResult());
}

TEST(BidiDownloadTest, EitherSideMayLetGoFirst)
{
    // The owner lets go while the download runs: the thread finishes and
    // frees the state itself.
    std::atomic<bool> bRan{false};
    std::promise<void> oRelease;
    std::shared_future<void> oGate = oRelease.get_future().share();
    {
        auto poDownload = BidiDownload::Start(
            [oGate, &bRan]
            {
                oGate.wait();
                bRan = true;
                return true;
            },
            1);
        ASSERT_NE(poDownload, nullptr);
    }
    oRelease.set_value();
    for (int i = 0; i < 500 && !bRan; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_TRUE(bRan);

    // The download ends first: the owner's release joins a finished thread.
    auto poQuick = BidiDownload::Start([] { return true; }, 2);
    ASSERT_TRUE(poQuick->Wait(INFINITE));
    poQuick.reset();
}

// A library's per-thread state (a cryptographic library keeps its random
// generators so) is freed when the thread exits. Once the owner that saw the
// download end has let go, the thread has exited: a process that ends right
// after cannot end while the thread still tears down what it kept.
struct ThreadExitProbe
{
    std::atomic<bool>* pbExited = nullptr;
    ~ThreadExitProbe()
    {
        if (pbExited != nullptr)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            *pbExited = true;
        }
    }
};

TEST(BidiDownloadTest, LettingGoAfterTheEndWaitsForTheThreadToExit)
{
    for (int i = 0; i < 3; ++i)
    {
        std::atomic<bool> bExited{false};
        auto poDownload = BidiDownload::Start(
            [&bExited]
            {
                thread_local ThreadExitProbe s_oProbe;
                s_oProbe.pbExited = &bExited;
                return true;
            },
            1);
        ASSERT_NE(poDownload, nullptr);
        ASSERT_TRUE(poDownload->Wait(INFINITE));
        poDownload.reset();
        EXPECT_TRUE(bExited) << "round " << i;
    }
}

TEST(BidiDownloadTest, CachedAnswersAgeByTheirMaximum)
{
    static const struct
    {
        std::int64_t llAge;
        LONG lMaximum;
        bool bFresh;
    } s_aCases[] = {
        {0, 600, true},      {599, 600, true}, {600, 600, false},
        {601, 600, false},   {-1, 600, false}, {-86400, 600, false},
        {1000000, -1, true}, {-5, -1, true},   {0, 0, false},
    };
    for (const auto& oCase : s_aCases)
        EXPECT_EQ(IsCachedAnswerFresh(oCase.llAge, oCase.lMaximum), oCase.bFresh)
            << oCase.llAge << " of " << oCase.lMaximum;
}

}  // namespace
