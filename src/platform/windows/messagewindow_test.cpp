// Windows as thread mailboxes: classes, creation and destruction, posted and
// sent messages across threads, timers and the wait that combines messages
// with events.
#include "platform/windows/messagewindow.h"

#include "platform/core/lasterror.h"
#include "platform/events/namedevent.h"
#include "platform/threads/currentthread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace
{

/// What the test window procedure saw, by window.
struct Journal
{
    // Guards the three vectors, because the window procedure appends on the window's thread while
    // a test may read from another. The vectors run in parallel: index i in each of them describes
    // the same message.
    std::mutex mtx;
    std::vector<UINT> vuiMessages;
    std::vector<DWORD> vdwThreads;
    std::vector<WPARAM> vwParams;

    // Takes the thread id inside the call, so the journal records where the procedure ran, not who
    // sent the message. One lock covers the three appends; a reader that holds `mtx` therefore
    // finds the vectors equally long.
    void Add(UINT uiMessage, WPARAM wParam)
    {
        std::lock_guard<std::mutex> oLock(mtx);
        vuiMessages.push_back(uiMessage);
        vdwThreads.push_back(platform::GetCurrentThreadId());
        vwParams.push_back(wParam);
    }
    // Returns a copy made under the lock, so the caller can compare it while further messages
    // arrive.
    std::vector<UINT> Messages()
    {
        std::lock_guard<std::mutex> oLock(mtx);
        return vuiMessages;
    }
};

// The procedure answers this message with twice its wParam, so a sender can tell from the result
// that the procedure really ran: 21 comes back as 42.
constexpr UINT s_uiAnswerMessage = WM_APP + 1;

// The journal reaches the procedure through the window itself: the last argument of CreateWindowEx
// arrives as lpCreateParams in WM_NCCREATE, is stored as user data and is read back for each
// message after that. The journal must therefore outlive its window, since destruction still
// writes to it.
LRESULT JournalProcedure(HWND hWindow, UINT uiMessage, WPARAM wParam, LPARAM lParam)
{
    // Has to come before the user data is read below; otherwise WM_NCCREATE itself would find no
    // journal, go unrecorded and be refused.
    if (uiMessage == WM_NCCREATE)
    {
        const auto* poCreate = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        platform::SetWindowLongPtr(hWindow, GWLP_USERDATA,
                                   reinterpret_cast<LONG_PTR>(poCreate->lpCreateParams));
    }
    auto* poJournal =
        reinterpret_cast<Journal*>(platform::GetWindowLongPtr(hWindow, GWLP_USERDATA));
    // Without a journal the message is still handled, just not recorded.
    if (poJournal != nullptr)
        poJournal->Add(uiMessage, wParam);
    if (uiMessage == s_uiAnswerMessage)
        return static_cast<LRESULT>(wParam * 2);
    if (uiMessage == WM_NCCREATE && poJournal == nullptr)
        return FALSE;  // a window without journal is refused
    return platform::DefWindowProc(hWindow, uiMessage, wParam, lParam);
}

// Registers the window class before each test and removes it afterwards. A class cannot be
// unregistered while it has windows, so a test has to destroy its windows before it ends.
class MessageWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WNDCLASSEXW oClass{};
        oClass.cbSize = sizeof oClass;
        oClass.lpfnWndProc = JournalProcedure;
        oClass.hInstance = Instance();
        oClass.lpszClassName = u"JournalWindow";
        ASSERT_NE(platform::RegisterClassEx(oClass), 0);
    }
    // The lower-case spelling still names "JournalWindow", as class names compare without regard
    // to case.
    void TearDown() override { platform::UnregisterClass(u"journalwindow", Instance()); }

    // The address of a static variable stands in for a module handle: it is unique in the process
    // and the same on each call, so registration, lookup and creation agree on the owner of the
    // class.
    static HINSTANCE Instance()
    {
        static int s_iModule = 0;
        return &s_iModule;
    }
    // Makes a message-only window that belongs to the calling thread. A null journal makes the
    // procedure refuse WM_NCCREATE, and the result is then null.
    static HWND Create(Journal* poJournal)
    {
        return platform::CreateWindowEx(0, u"JournalWindow", u"", 0, 0, 0, 1, 1, HWND_MESSAGE,
                                        nullptr, Instance(), poJournal);
    }
    // Pumps until `fnDone` holds (or a second passes).
    template <typename Done>
    static void PumpUntil(Done fnDone)
    {
        // The limit is five seconds, measured on a clock that does not jump with the system time.
        // Reaching it is not reported, so the caller has to check the outcome itself.
        const auto tmEnd = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        MSG oMessage;
        while (!fnDone() && std::chrono::steady_clock::now() < tmEnd)
        {
            // Messages sent by other threads are answered inside these calls; only posted ones
            // come out and need DispatchMessage. The wait is cut to 20 ms because `fnDone` may
            // turn true without any message arriving, and has to be asked again.
            if (platform::PeekMessage(&oMessage, nullptr, 0, 0, PM_REMOVE))
                platform::DispatchMessage(&oMessage);
            else
                platform::MsgWaitForMultipleObjects(0, nullptr, false, 20, QS_ALLINPUT);
        }
    }
};

TEST_F(MessageWindowTest, ClassesAreUniquePerModuleAndKeptWhileWindowsExist)
{
    // The same module and a name that differs only in case count as the same class, so this
    // registration must fail.
    WNDCLASSEXW oClass{};
    oClass.lpfnWndProc = JournalProcedure;
    oClass.hInstance = Instance();
    oClass.lpszClassName = u"JOURNALWINDOW";
    EXPECT_EQ(platform::RegisterClassEx(oClass), 0);
    EXPECT_EQ(platform::GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));

    WNDCLASSEXW oFound{};
    ASSERT_TRUE(platform::GetClassInfoEx(Instance(), u"journalWindow", oFound));
    EXPECT_EQ(oFound.lpfnWndProc, &JournalProcedure);
    EXPECT_FALSE(platform::GetClassInfoEx(nullptr, u"NoSuchClass", oFound));

    Journal oJournal;
    const HWND hWindow = Create(&oJournal);
    ASSERT_NE(hWindow, nullptr);
    // The live window holds the class; the same call succeeds in TearDown once the window is gone.
    EXPECT_FALSE(platform::UnregisterClass(u"JournalWindow", Instance()));
    EXPECT_EQ(platform::GetLastError(), static_cast<DWORD>(ERROR_CLASS_HAS_WINDOWS));
    EXPECT_TRUE(platform::DestroyWindow(hWindow));
}

TEST_F(MessageWindowTest, WindowsKeepTheRectangleTheyArePlacedIn)
{
    Journal oJournal;
    HWND hWindow = platform::CreateWindowEx(0, u"JournalWindow", u"", 0, 10, 20, 100, 50, nullptr,
                                            nullptr, Instance(), &oJournal);
    ASSERT_NE(hWindow, nullptr);
    // The rows build on each other: each starts from the rectangle the previous one left. The
    // window begins at 10,20 with size 100 x 50, so its right and bottom edges are 110 and 70. Row
    // two moves it to 5,6 and keeps the size, giving 105 and 56. Row three ignores 99,99 and sets
    // only the size, giving 5 + 30 = 35 and 6 + 40 = 46.
    static const struct
    {
        int x, y, cx, cy;
        UINT uiFlags;
        RECT oWindow;
    } s_aMoves[] = {
        {0, 0, 0, 0, platform::SWP_NOMOVE | platform::SWP_NOSIZE, {10, 20, 110, 70}},
        {5, 6, 0, 0, platform::SWP_NOSIZE, {5, 6, 105, 56}},
        {99, 99, 30, 40, platform::SWP_NOMOVE, {5, 6, 35, 46}},
        {1, 2, 3, 4, 0, {1, 2, 4, 6}},
        {0, 0, -5, -5, platform::SWP_NOMOVE, {1, 2, 1, 2}},  // no negative size
    };
    for (const auto& oMove : s_aMoves)
    {
        ASSERT_TRUE(platform::SetWindowPos(hWindow, nullptr, oMove.x, oMove.y, oMove.cx, oMove.cy,
                                           oMove.uiFlags));
        RECT oRect{};
        ASSERT_TRUE(platform::GetWindowRect(hWindow, &oRect));
        EXPECT_EQ(oRect.left, oMove.oWindow.left);
        EXPECT_EQ(oRect.top, oMove.oWindow.top);
        EXPECT_EQ(oRect.right, oMove.oWindow.right);
        EXPECT_EQ(oRect.bottom, oMove.oWindow.bottom);
        // The client rectangle starts at 0 and is as large as the window, so these windows have no
        // frame. For the third row, 5 to 35 becomes 0 to 30.
        ASSERT_TRUE(platform::GetClientRect(hWindow, &oRect));
        EXPECT_EQ(oRect.left, 0);
        EXPECT_EQ(oRect.right, oMove.oWindow.right - oMove.oWindow.left);
        EXPECT_EQ(oRect.bottom, oMove.oWindow.bottom - oMove.oWindow.top);
    }
    platform::DestroyWindow(hWindow);
    RECT oRect{};
    EXPECT_FALSE(platform::GetWindowRect(hWindow, &oRect));
    EXPECT_FALSE(platform::SetWindowPos(hWindow, nullptr, 0, 0, 1, 1, 0));
}

TEST_F(MessageWindowTest, CreationAndDestructionSendTheirMessagesInOrder)
{
    Journal oJournal;
    const HWND hWindow = Create(&oJournal);
    ASSERT_NE(hWindow, nullptr);
    EXPECT_TRUE(platform::IsWindow(hWindow));
    EXPECT_EQ(platform::GetParent(hWindow), HWND_MESSAGE);
    EXPECT_TRUE(platform::DestroyWindow(hWindow));
    EXPECT_FALSE(platform::IsWindow(hWindow));
    // The four messages are sent straight to the procedure; nothing is pumped here, yet all are in
    // the journal when DestroyWindow returns.
    EXPECT_EQ(oJournal.Messages(),
              (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}));
    EXPECT_FALSE(platform::DestroyWindow(hWindow));
    EXPECT_EQ(platform::GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));

    // A procedure that answers WM_NCCREATE with 0 refuses the window.
    EXPECT_EQ(Create(nullptr), nullptr);
    // Handles are never given again.
    Journal oSecond;
    const HWND hSecond = Create(&oSecond);
    EXPECT_NE(hSecond, hWindow);
    platform::DestroyWindow(hSecond);
}

TEST_F(MessageWindowTest, PostedMessagesArriveInOrderAndDestroyDropsTheQueue)
{
    Journal oJournal;
    const HWND hWindow = Create(&oJournal);
    for (WPARAM w = 1; w <= 3; ++w)
        EXPECT_TRUE(platform::PostMessage(hWindow, WM_APP, w, 0));
    MSG oMessage;
    // wParam numbers the messages, so a swap or a loss shows. That the first one fetched is number
    // 1 also proves that creating the window left nothing in the queue.
    for (WPARAM w = 1; w <= 3; ++w)
    {
        ASSERT_EQ(platform::GetMessage(&oMessage, nullptr, 0, 0), TRUE);
        EXPECT_EQ(oMessage.hwnd, hWindow);
        EXPECT_EQ(oMessage.wParam, w);
    }
    EXPECT_FALSE(platform::PeekMessage(&oMessage, nullptr, 0, 0, PM_REMOVE));

    // This message is still queued when its window is destroyed and must vanish with it, so that
    // no message is delivered for a dead handle.
    platform::PostMessage(hWindow, WM_APP, 9, 0);
    platform::DestroyWindow(hWindow);
    EXPECT_FALSE(platform::PeekMessage(&oMessage, nullptr, 0, 0, PM_REMOVE));
    EXPECT_FALSE(platform::PostMessage(hWindow, WM_APP, 1, 0));
    EXPECT_EQ(platform::GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(MessageWindowTest, PeekFiltersAndQuitEndsTheLoop)
{
    Journal oJournal;
    const HWND hWindow = Create(&oJournal);
    platform::PostMessage(hWindow, WM_APP + 5, 0, 0);
    platform::PostMessage(hWindow, WM_APP + 9, 0, 0);
    MSG oMessage;
    // Equal lower and upper bounds let through a single message number. The earlier WM_APP + 5 is
    // passed over and stays queued, and PM_NOREMOVE leaves the match in place for the next call to
    // take.
    ASSERT_TRUE(platform::PeekMessage(&oMessage, nullptr, WM_APP + 9, WM_APP + 9, PM_NOREMOVE));
    EXPECT_EQ(oMessage.message, WM_APP + 9);
    ASSERT_TRUE(platform::PeekMessage(&oMessage, nullptr, WM_APP + 9, WM_APP + 9, PM_REMOVE));
    EXPECT_FALSE(platform::PeekMessage(&oMessage, nullptr, WM_APP + 9, WM_APP + 9, PM_REMOVE));

    platform::PostQuitMessage(4);
    // The posted message comes before the quit.
    ASSERT_EQ(platform::GetMessage(&oMessage, nullptr, 0, 0), TRUE);
    EXPECT_EQ(oMessage.message, WM_APP + 5);
    // GetMessage returns FALSE for the quit, which is what ends a message loop; the exit code 4
    // travels in wParam.
    EXPECT_EQ(platform::GetMessage(&oMessage, nullptr, 0, 0), FALSE);
    EXPECT_EQ(oMessage.wParam, 4u);
    platform::DestroyWindow(hWindow);
}

TEST_F(MessageWindowTest, SentMessageRunsOnTheWindowThreadWhileTheSenderWaits)
{
    Journal oJournal;
    const HWND hWindow = Create(&oJournal);
    const DWORD dwOwner = platform::GetCurrentThreadId();
    // Set only after `iAnswer` has been written, so the pump does not stop before the answer is
    // there.
    std::atomic<bool> fAnswered{false};
    LRESULT iAnswer = 0;
    std::thread oSender(
        [&]
        {
            iAnswer = platform::SendMessage(hWindow, s_uiAnswerMessage, 21, 0);
            fAnswered = true;
        });
    // Pumping must come before the join. SendMessage returns only after this thread has run the
    // procedure, so joining first would leave both threads waiting for each other.
    PumpUntil([&] { return fAnswered.load(); });
    oSender.join();
    EXPECT_EQ(iAnswer, 42);
    {
        // Checked before the window is destroyed, since destruction would append further messages
        // and back() would no longer be the answered one.
        std::lock_guard<std::mutex> oLock(oJournal.mtx);
        ASSERT_FALSE(oJournal.vdwThreads.empty());
        EXPECT_EQ(oJournal.vdwThreads.back(), dwOwner);  // not the sender's thread
        EXPECT_EQ(oJournal.vuiMessages.back(), s_uiAnswerMessage);
    }
    platform::DestroyWindow(hWindow);
}

TEST_F(MessageWindowTest, TwoThreadsSendingToEachOtherDoNotDeadlock)
{
    // Each thread sends to the other's window while its own window waits for
    // an answer: both sends are answered inside the waits.
    Journal oFirst, oSecond;
    const HWND hFirst = Create(&oFirst);
    std::promise<HWND> oSecondWindow;
    // Keeps the other thread, and with it the second window, alive until the send from this thread
    // has been answered.
    std::promise<void> oFirstSent;
    LRESULT iSecondAnswer = 0;
    std::thread oOther(
        [&]
        {
            const HWND hSecond = Create(&oSecond);
            oSecondWindow.set_value(hSecond);
            // While this call waits for 5 to come back as 10, the thread also answers the 7 sent
            // to its own window with 14. Neither thread runs a message loop, so the waits inside
            // SendMessage are the only place where that can happen.
            iSecondAnswer = platform::SendMessage(hFirst, s_uiAnswerMessage, 5, 0);
            oFirstSent.get_future().wait();
            platform::DestroyWindow(hSecond);
        });
    const HWND hSecond = oSecondWindow.get_future().get();
    EXPECT_EQ(platform::SendMessage(hSecond, s_uiAnswerMessage, 7, 0), 14);
    oFirstSent.set_value();
    oOther.join();
    EXPECT_EQ(iSecondAnswer, 10);
    platform::DestroyWindow(hFirst);
}

TEST_F(MessageWindowTest, SendToAWindowWhoseThreadEndsAnswersZero)
{
    std::promise<HWND> oWindow;
    std::promise<void> oSending;
    Journal oJournal;
    std::thread oOwner(
        [&]
        {
            // Created inside the thread so that the window belongs to it and ends with it.
            oWindow.set_value(Create(&oJournal));
            oSending.get_future().wait();
            // Ends without looking at its queue; its window goes with it.
        });
    const HWND hWindow = oWindow.get_future().get();
    std::thread oSender([&]
                        { EXPECT_EQ(platform::SendMessage(hWindow, s_uiAnswerMessage, 3, 0), 0); });
    // Gives the sender time to be waiting in SendMessage before the owner is allowed to end. The
    // owner never handles the message, so the answer is 0 and not 6.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    oSending.set_value();
    oOwner.join();
    oSender.join();
    EXPECT_FALSE(platform::IsWindow(hWindow));
}

TEST_F(MessageWindowTest, WindowsOfOtherThreadsCannotBeDestroyedOrTimed)
{
    Journal oJournal;
    const HWND hWindow = Create(&oJournal);
    // The thread is joined at once, so its checks are complete before the main thread goes on. The
    // last error belongs to a thread and has to be read on the one that made the failing call.
    std::thread(
        [&]
        {
            EXPECT_FALSE(platform::DestroyWindow(hWindow));
            EXPECT_EQ(platform::GetLastError(), static_cast<DWORD>(ERROR_WINDOW_OF_OTHER_THREAD));
            EXPECT_EQ(platform::SetTimer(hWindow, 1, 10, nullptr), 0u);
            // Posting, unlike destroying or setting a timer, is allowed from any thread; the owner
            // finds the message below.
            EXPECT_TRUE(platform::PostMessage(hWindow, WM_APP, 0, 0));
        })
        .join();
    EXPECT_TRUE(platform::IsWindow(hWindow));
    MSG oMessage;
    EXPECT_TRUE(platform::PeekMessage(&oMessage, hWindow, 0, 0, PM_REMOVE));
    platform::DestroyWindow(hWindow);
}

TEST_F(MessageWindowTest, TimersTickUntilKilledAndGoWithTheirWindow)
{
    Journal oJournal;
    const HWND hWindow = Create(&oJournal);
    ASSERT_NE(platform::SetTimer(hWindow, 7, 10, nullptr), 0u);
    int cTicks = 0;
    MSG oMessage;
    // The ticks are taken from the queue and counted without being dispatched; wParam carries the
    // timer id.
    while (cTicks < 3)
    {
        ASSERT_EQ(platform::GetMessage(&oMessage, nullptr, 0, 0), TRUE);
        if (oMessage.message == WM_TIMER)
        {
            EXPECT_EQ(oMessage.hwnd, hWindow);
            EXPECT_EQ(oMessage.wParam, 7u);
            ++cTicks;
        }
    }
    EXPECT_TRUE(platform::KillTimer(hWindow, 7));
    EXPECT_FALSE(platform::KillTimer(hWindow, 7));
    // Three periods of 10 ms: a timer that was still running would have left a message by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(platform::PeekMessage(&oMessage, nullptr, 0, 0, PM_REMOVE));

    // This timer is deliberately not killed; destroying the window has to stop it.
    platform::SetTimer(hWindow, 8, 10, nullptr);
    platform::DestroyWindow(hWindow);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(platform::PeekMessage(&oMessage, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageWindowTest, WaitCombinesEventsWithTheQueue)
{
    const HANDLE hEvent = platform::CreateEvent(false, false, u"");
    ASSERT_NE(hEvent, nullptr);
    // Nothing there: the time runs out.
    EXPECT_EQ(platform::MsgWaitForMultipleObjects(1, &hEvent, false, 20, QS_ALLINPUT),
              WAIT_TIMEOUT);
    // An event from another thread.
    std::thread([&] { platform::SetEvent(hEvent); }).join();
    // The wait also consumes the signal. Were the event still set, the next wait would report it
    // again instead of the posted message.
    EXPECT_EQ(platform::MsgWaitForMultipleObjects(1, &hEvent, false, 1000, QS_ALLINPUT),
              WAIT_OBJECT_0);
    // A message posted from another thread.
    const DWORD dwSelf = platform::GetCurrentThreadId();
    std::thread([&] { platform::PostThreadMessage(dwSelf, WM_APP, 0, 0); }).join();
    // With one handle, index 0 stands for the event and index 1, the number of handles, for the
    // queue.
    EXPECT_EQ(platform::MsgWaitForMultipleObjects(1, &hEvent, false, 1000, QS_ALLINPUT),
              WAIT_OBJECT_0 + 1);
    MSG oMessage;
    // Takes the message out so that it cannot end the later waits. It was posted to the thread,
    // hence the null window.
    ASSERT_TRUE(platform::PeekMessage(&oMessage, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(oMessage.hwnd, nullptr);
    EXPECT_EQ(oMessage.message, WM_APP);
    // A thread timer ends the wait when it is due.
    const UINT_PTR uiTimer = platform::SetTimer(nullptr, 0, 15, nullptr);
    // Without a window the timer gets its id from SetTimer, and KillTimer needs that id.
    ASSERT_NE(uiTimer, 0u);
    EXPECT_EQ(platform::MsgWaitForMultipleObjects(1, &hEvent, false, 2000, QS_ALLINPUT),
              WAIT_OBJECT_0 + 1);
    platform::KillTimer(nullptr, uiTimer);
    EXPECT_EQ(platform::MsgWaitForMultipleObjects(1, &hEvent, false, 0, QS_ALLINPUT), WAIT_TIMEOUT);
    // Waiting for all handles together with the queue is not supported. It is reported as a
    // failure, distinct from the timeout that the same call without that flag has just given.
    EXPECT_EQ(platform::MsgWaitForMultipleObjects(1, &hEvent, true, 0, QS_ALLINPUT), WAIT_FAILED);
    platform::CloseEvent(hEvent);
}

TEST_F(MessageWindowTest, PropertiesAreNamedWithoutCase)
{
    Journal oJournal;
    const HWND hWindow = Create(&oJournal);
    int iValue = 0;
    // The property holds just the pointer; the address of a local serves as a value that is easy
    // to recognise.
    EXPECT_TRUE(platform::SetProp(hWindow, u"mow", &iValue));
    EXPECT_EQ(platform::GetProp(hWindow, u"MOW"), &iValue);
    // RemoveProp hands back the value it takes out, so a second removal yields null.
    EXPECT_EQ(platform::RemoveProp(hWindow, u"Mow"), &iValue);
    EXPECT_EQ(platform::GetProp(hWindow, u"mow"), nullptr);
    EXPECT_EQ(platform::RemoveProp(hWindow, u"mow"), nullptr);
    platform::DestroyWindow(hWindow);
    EXPECT_FALSE(platform::SetProp(hWindow, u"mow", &iValue));
}

}  // namespace

TEST_F(MessageWindowTest, EachThreadHasItsActiveWindowUntilItIsDestroyed)
{
    Journal oJournal;
    // Unlike Create, this takes the parent: null makes a top-level window, which the Z order below
    // requires.
    const auto Make = [&](HWND hParent)
    {
        return platform::CreateWindowEx(0, u"JournalWindow", u"", 0, 0, 0, 1, 1, hParent, nullptr,
                                        Instance(), &oJournal);
    };
    const HWND hLower = Make(nullptr);
    const HWND hUpper = Make(nullptr);
    const HWND hChild = Make(hUpper);
    ASSERT_NE(hLower, nullptr);
    ASSERT_NE(hUpper, nullptr);
    ASSERT_NE(hChild, nullptr);
    EXPECT_EQ(platform::GetActiveWindow(), nullptr);
    // SetActiveWindow returns the window that was active before. The first call gives null because
    // creating the windows activated none.
    EXPECT_EQ(platform::SetActiveWindow(hChild), nullptr);
    EXPECT_EQ(platform::SetActiveWindow(hUpper), hChild);
    EXPECT_EQ(platform::GetActiveWindow(), hUpper);
    std::thread([] { EXPECT_EQ(platform::GetActiveWindow(), nullptr); }).join();
    ASSERT_TRUE(platform::SetForegroundWindow(hLower));
    EXPECT_EQ(platform::GetActiveWindow(), hLower) << "the foreground window is active";
    // Puts the upper window back on top after the lower one was brought to the foreground, so that
    // the order checked below is certain.
    ASSERT_TRUE(platform::BringWindowToTop(hUpper));
    platform::SetActiveWindow(hUpper);

    // The Z order of the top-level windows, the last made on top.
    EXPECT_EQ(platform::GetNextWindow(hUpper), hLower);
    EXPECT_EQ(platform::GetNextWindow(hLower), nullptr);
    EXPECT_EQ(platform::GetNextWindow(hChild), nullptr) << "not top-level";

    // Destroying the active window leaves the thread with none; the lower window does not take
    // over although it still exists.
    platform::DestroyWindow(hUpper);
    EXPECT_EQ(platform::GetActiveWindow(), nullptr);
    // Null here means failure, not "none was active before"; only the last error tells the two
    // apart.
    EXPECT_EQ(platform::SetActiveWindow(hUpper), nullptr);
    EXPECT_EQ(platform::GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    platform::DestroyWindow(hLower);
}
