// Events: reset modes, waits with time-outs, names shared with another
// process, and events that start anew once nobody holds them.
#include "platform/events/namedevent.h"

#include "platform/core/lasterror.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace platform
{
namespace
{

// Exercises events through their public calls and reads each result from a wait's answer, the last
// error or a descriptor count. Zero-time waits act as probes: they answer at once, but on an
// auto-reset event a successful probe also uses up the signal, so the order of the expectations
// matters. Tests with unnamed events stay within one process, while the named ones open a name
// twice, reopen it after closing, or open it again in a forked child.
std::u16string UniqueName(const char16_t* pszBase)
{
    // The suffix is the last decimal digit of the process id, so process 4127 turns "Forgotten"
    // into "Forgotten-7".
    return std::u16string(pszBase) + u"-" +
           std::u16string(std::u16string(u"0123456789").substr(::getpid() % 10, 1));
}

TEST(NamedEventTest, AutoResetReleasesOneWaitPerSignal)
{
    HANDLE hEvent = CreateEvent(false, false, u"");
    ASSERT_NE(hEvent, nullptr);
    EXPECT_EQ(WaitForEvents(1, &hEvent, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(SetEvent(hEvent));
    EXPECT_TRUE(SetEvent(hEvent));  // merges with the first
    EXPECT_EQ(WaitForEvents(1, &hEvent, 0), WAIT_OBJECT_0);
    // The two signals raised the count to 2 and the wait above read it all at once, so nothing is
    // left for this one.
    EXPECT_EQ(WaitForEvents(1, &hEvent, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(CloseEvent(hEvent));
}

TEST(NamedEventTest, ManualResetStaysSignalledUntilReset)
{
    HANDLE hEvent = CreateEvent(true, true, u"");
    ASSERT_NE(hEvent, nullptr);
    EXPECT_EQ(WaitForEvents(1, &hEvent, 0), WAIT_OBJECT_0);
    // A wait on a manual-reset event returns without draining it, so a second wait gets the same
    // answer.
    EXPECT_EQ(WaitForEvents(1, &hEvent, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ResetEvent(hEvent));
    EXPECT_EQ(WaitForEvents(1, &hEvent, 0), WAIT_TIMEOUT);
    // Signals given while it is signalled are undone by one reset.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(SetEvent(hEvent));
    EXPECT_EQ(WaitForEvents(1, &hEvent, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ResetEvent(hEvent));
    EXPECT_EQ(WaitForEvents(1, &hEvent, 0), WAIT_TIMEOUT);
    CloseEvent(hEvent);
}

TEST(NamedEventTest, SignalsFromManyThreadsAreTakenAtOnce)
{
    // Signals that race each other pile up in the event; one reset, or the
    // one wait an auto-reset event releases, takes them all.
    for (const bool fManualReset : {true, false})
    {
        SCOPED_TRACE(fManualReset ? "manual reset" : "auto reset");
        HANDLE hEvent = CreateEvent(fManualReset, false, u"");
        ASSERT_NE(hEvent, nullptr);
        for (int iRound = 0; iRound < 20; ++iRound)
        {
            std::vector<std::thread> voSignallers;
            voSignallers.reserve(8);
            for (int i = 0; i < 8; ++i)
                voSignallers.emplace_back([hEvent] { SetEvent(hEvent); });
            for (std::thread& o : voSignallers)
                o.join();
            if (fManualReset)
            {
                EXPECT_EQ(WaitForEvents(1, &hEvent, 0), WAIT_OBJECT_0);
                EXPECT_TRUE(ResetEvent(hEvent));
            }
            else
            {
                EXPECT_EQ(WaitForEvents(1, &hEvent, 0), WAIT_OBJECT_0);
            }
            // All eight signals must be gone after one take. This also leaves the event
            // unsignalled for the next round, which uses the same handle.
            EXPECT_EQ(WaitForEvents(1, &hEvent, 0), WAIT_TIMEOUT);
        }
        CloseEvent(hEvent);
    }
}

TEST(NamedEventTest, ClosedEventsGiveTheirDescriptorsBack)
{
    const auto fnOpenDescriptors = []
    {
        // Walking the folder opens a descriptor of its own, which is listed too. It adds one to
        // each count, so comparisons between counts still hold.
        return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                             std::filesystem::directory_iterator());
    };
    const auto cBefore = fnOpenDescriptors();
    std::vector<HANDLE> vhEvents;
    vhEvents.reserve(50);
    // The two remainders cover all four combinations of mode and initial state: i = 0 is manual
    // and signalled, 1 auto and not, 2 manual and not, 3 auto and signalled.
    for (int i = 0; i < 50; ++i)
        vhEvents.push_back(CreateEvent(i % 2 == 0, i % 3 == 0, u""));
    EXPECT_GE(fnOpenDescriptors(), cBefore + 50);
    for (HANDLE h : vhEvents)
    {
        SetEvent(h);
        EXPECT_TRUE(CloseEvent(h));
    }
    // The table held the last reference to each event, so closing the handle closes its descriptor
    // at once.
    EXPECT_EQ(fnOpenDescriptors(), cBefore);
}

TEST(NamedEventTest, WaitsAnswerTheFirstSignalledInOrderOrTimeOut)
{
    HANDLE ahEvents[3] = {CreateEvent(false, false, u""), CreateEvent(false, false, u""),
                          CreateEvent(false, false, u"")};
    SetEvent(ahEvents[2]);
    SetEvent(ahEvents[1]);
    // Position decides, not the time of the signal: event 2 was signalled first, yet index 1 is
    // answered. Only the answered event is drained, so the next wait still finds event 2.
    EXPECT_EQ(WaitForEvents(3, ahEvents, 0), WAIT_OBJECT_0 + 1);
    EXPECT_EQ(WaitForEvents(3, ahEvents, 0), WAIT_OBJECT_0 + 2);
    const auto tmStart = std::chrono::steady_clock::now();
    EXPECT_EQ(WaitForEvents(3, ahEvents, 50), WAIT_TIMEOUT);
    // The wait cuts the time left down to whole milliseconds and may end slightly early, hence 45
    // and not 50.
    EXPECT_GE(std::chrono::steady_clock::now() - tmStart, std::chrono::milliseconds(45));

    std::thread oSignaller(
        [&]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            SetEvent(ahEvents[0]);
        });
    EXPECT_EQ(WaitForEvents(3, ahEvents, INFINITE), WAIT_OBJECT_0);
    oSignaller.join();
    for (HANDLE h : ahEvents)
        CloseEvent(h);
}

TEST(NamedEventTest, BadHandlesFailTheWait)
{
    HANDLE hEvent = CreateEvent(false, false, u"");
    ASSERT_TRUE(CloseEvent(hEvent));
    EXPECT_FALSE(CloseEvent(hEvent));
    EXPECT_FALSE(SetEvent(hEvent));
    // Handles are looked up before any polling, so even an endless wait fails at once.
    EXPECT_EQ(WaitForEvents(1, &hEvent, INFINITE), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(WaitForEvents(0, &hEvent, 0), WAIT_FAILED);
    HANDLE hNull = nullptr;
    EXPECT_EQ(WaitForEvents(1, &hNull, 0), WAIT_FAILED);
}

TEST(NamedEventTest, NamesAreSharedAndIgnoreCase)
{
    const std::u16string sName = UniqueName(u"Shared Event");
    HANDLE hFirst = CreateEvent(false, false, sName);
    ASSERT_NE(hFirst, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    std::u16string sUpper = sName;
    for (char16_t& ch : sUpper)
        ch = (ch >= u'a' && ch <= u'z') ? static_cast<char16_t>(ch - 32) : ch;
    // The lock belongs to each opening of the FIFO, not to the process, so a second open in the
    // same process also finds the event held.
    HANDLE hSecond = CreateEvent(false, false, sUpper);
    ASSERT_NE(hSecond, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    SetEvent(hSecond);
    EXPECT_EQ(WaitForEvents(1, &hFirst, 0), WAIT_OBJECT_0);
    CloseEvent(hFirst);
    CloseEvent(hSecond);
}

TEST(NamedEventTest, AnEventNobodyHoldsStartsAnew)
{
    const std::u16string sName = UniqueName(u"Forgotten");
    HANDLE hEvent = CreateEvent(false, false, sName);
    SetEvent(hEvent);  // never waited for
    CloseEvent(hEvent);
    // Closing released the only shared lock, so this open gets the exclusive one and drains the
    // forgotten signal.
    hEvent = CreateEvent(false, false, sName);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(WaitForEvents(1, &hEvent, 0), WAIT_TIMEOUT);
    CloseEvent(hEvent);
    hEvent = CreateEvent(false, true, sName);
    EXPECT_EQ(WaitForEvents(1, &hEvent, 0), WAIT_OBJECT_0);
    CloseEvent(hEvent);
}

TEST(NamedEventTest, AnotherProcessSignalsByName)
{
    const std::u16string sName = UniqueName(u"Across Processes");
    HANDLE hEvent = CreateEvent(false, false, sName);
    ASSERT_NE(hEvent, nullptr);
    // The event is made before the fork, so the parent already holds its lock when the child opens
    // the name.
    const pid_t pid = ::fork();
    if (pid == 0)
    {
        HANDLE hChild = CreateEvent(false, false, sName);
        // The last error is read before SetEvent is called, since a later call may replace it. The
        // child then leaves through _exit and never runs the rest of the test program.
        const bool fShared = GetLastError() == static_cast<DWORD>(ERROR_ALREADY_EXISTS);
        ::_exit(hChild != nullptr && fShared && SetEvent(hChild) ? 0 : 1);
    }
    // The limit of ten seconds turns a child that never signals into a failure instead of a hang.
    EXPECT_EQ(WaitForEvents(1, &hEvent, 10000), WAIT_OBJECT_0);
    int iStatus = 0;
    ASSERT_EQ(::waitpid(pid, &iStatus, 0), pid);
    EXPECT_TRUE(WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0);
    CloseEvent(hEvent);
}

}  // namespace
}  // namespace platform
