// The ordered thread-exit hook.
#include "platform/threads/threadexit.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform
{
namespace
{

// What the callbacks saw, in order. Callbacks are plain functions, so they
// write here.
std::mutex g_oEventsMutex;
std::vector<std::string> g_vsEvents;

void Note(const char* pszEvent)
{
    std::lock_guard<std::mutex> oLock(g_oEventsMutex);
    g_vsEvents.push_back(pszEvent);
}

std::vector<std::string> TakeEvents()
{
    std::lock_guard<std::mutex> oLock(g_oEventsMutex);
    std::vector<std::string> vsEvents;
    vsEvents.swap(g_vsEvents);
    return vsEvents;
}

void EngineThread()
{
    Note("engine thread");
}
void EngineProcess()
{
    Note("engine process");
}
void SupportThread()
{
    Note("support thread");
}
void SupportProcess()
{
    Note("support process");
}
void LateThread()
{
    Note("late thread");
}

// A callback that creates new per-thread state on the way out is called again.
int g_iRewatchRounds = 0;
void RewatchingThread()
{
    Note("rewatching thread");
    if (++g_iRewatchRounds == 1)
        WatchCurrentThreadExit();
}

class ThreadExitTest : public testing::Test
{
protected:
    void SetUp() override { TakeEvents(); }
    void TearDown() override
    {
        for (int iCookie : m_viCookies)
            UnregisterThreadExitHook(iCookie);
        TakeEvents();
    }
    int Register(int iOrder, ThreadExitFunction pfnThread, ThreadExitFunction pfnProcess)
    {
        const int iCookie = RegisterThreadExitHook(iOrder, pfnThread, pfnProcess);
        EXPECT_NE(iCookie, 0);
        m_viCookies.push_back(iCookie);
        return iCookie;
    }
    std::vector<int> m_viCookies;
};

TEST_F(ThreadExitTest, WatchedThreadRunsTheCallbacksByOrder)
{
    // Registered in the wrong order on purpose: the support library loads first.
    Register(kThreadExitOrderSupport, &SupportThread, &SupportProcess);
    Register(kThreadExitOrderEngine, &EngineThread, &EngineProcess);
    std::thread([] { WatchCurrentThreadExit(); }).join();
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"engine thread", "support thread"}));
}

TEST_F(ThreadExitTest, UnwatchedThreadRunsNothing)
{
    Register(kThreadExitOrderSupport, &SupportThread, &SupportProcess);
    std::thread([] {}).join();
    EXPECT_TRUE(TakeEvents().empty());
}

TEST_F(ThreadExitTest, WatchingTwiceRunsTheCallbacksOnce)
{
    Register(kThreadExitOrderSupport, &SupportThread, &SupportProcess);
    std::thread(
        []
        {
            WatchCurrentThreadExit();
            WatchCurrentThreadExit();
        })
        .join();
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"support thread"}));
}

TEST_F(ThreadExitTest, StateMadeDuringTheCallbacksGetsAnotherRound)
{
    g_iRewatchRounds = 0;
    Register(kThreadExitOrderSupport, &RewatchingThread, nullptr);
    std::thread([] { WatchCurrentThreadExit(); }).join();
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"rewatching thread", "rewatching thread"}));
}

TEST_F(ThreadExitTest, UnregisteringRunsTheProcessCleanUpOfEarlierHooksFirst)
{
    const int iSupport = Register(kThreadExitOrderSupport, &SupportThread, &SupportProcess);
    Register(kThreadExitOrderEngine, &EngineThread, &EngineProcess);
    Register(kThreadExitOrderSupport + 50, &LateThread, nullptr);

    UnregisterThreadExitHook(iSupport);
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"engine process", "support process"}));

    // The engine's clean-up has run: threads that end now run only the hooks
    // whose process clean-up has not.
    std::thread([] { WatchCurrentThreadExit(); }).join();
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"late thread"}));

    // Unregistering the last one runs its thread function in place of the
    // missing process clean-up, and nothing twice.
    for (int iCookie : m_viCookies)
        UnregisterThreadExitHook(iCookie);
    m_viCookies.clear();
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"late thread"}));
}

TEST_F(ThreadExitTest, UnloadingAnEarlierLibraryLeavesTheLaterOnesAlone)
{
    Register(kThreadExitOrderSupport, &SupportThread, &SupportProcess);
    const int iEngine = Register(kThreadExitOrderEngine, &EngineThread, &EngineProcess);
    UnregisterThreadExitHook(iEngine);
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"engine process"}));
    std::thread([] { WatchCurrentThreadExit(); }).join();
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"support thread"}));
    UnregisterThreadExitHook(0);   // no hook: nothing
    UnregisterThreadExitHook(-5);  // unknown: nothing
    EXPECT_TRUE(TakeEvents().empty());
}

}  // namespace
}  // namespace platform
