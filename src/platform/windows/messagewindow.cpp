// The window table, the class table and the per-thread queues. One lock guards
// all three; window procedures always run without it, on the window's thread.
// Each queue has an auto-reset platform event that is signalled whenever
// something is added for the thread, so that a wait for messages is a wait for
// events. Before a thread waits it always looks at its queue first, so a
// signal consumed by an earlier wait is never lost.
#include "platform/windows/messagewindow.h"

#include "platform/core/lasterror.h"
#include "platform/core/text.h"
#include "platform/events/namedevent.h"
#include "platform/gdi/gdi.h"
#include "platform/threads/currentthread.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <unistd.h>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform
{

namespace
{

using Clock = std::chrono::steady_clock;

// Declared ahead because Window and SentMessage hold shared pointers to a queue, while the queue's
// own members use SentMessage and Timer, which come later.
struct ThreadQueue;

// A registered class. Window::poClass and oClass.lpszClassName point into this object, so it must
// keep its address while registered; State holds it through a unique_ptr, which lets the vector
// grow or shrink around it.
struct WindowClass
{
    std::u16string sName;
    std::u16string sUpperName;
    WNDCLASSEXW oClass{};
    // Raised in CreateWindowEx and lowered in ForgetWindowLocked. UnregisterClass refuses while it
    // is above 0, which keeps Window::poClass from dangling.
    int cWindows = 0;
};

// Shared ownership lets a function that found the window keep using the object after it has left
// the table, for instance while its procedure destroys it. Being listed in State::mapWindows, not
// the object being alive, is what makes a handle a window.
struct Window
{
    HWND hWindow = nullptr;
    WindowClass* poClass = nullptr;
    // The queue of the creating thread, set once at creation; it decides which thread runs the
    // procedure. The shared pointer keeps the queue object valid even after that thread has ended.
    std::shared_ptr<ThreadQueue> poQueue;
    WNDPROC pfnProcedure = nullptr;
    HWND hParent = nullptr;
    DWORD dwStyle = 0;
    DWORD dwExStyle = 0;
    LONG_PTR iUserData = 0;
    LONG_PTR iId = 0;
    HINSTANCE hInstance = nullptr;
    std::u16string sText;
    RECT oRect{};  ///< in the parent's client coordinates (the screen's for a top window)
    std::vector<std::pair<std::u16string, HANDLE>> vProperties;  ///< upper-cased names
    // Set under the lock before destruction starts, so that a nested DestroyWindow returns at once
    // and WM_DESTROY is not delivered a second time.
    bool fDestroying = false;
};

/// A message sent from another thread, answered by the window's thread.
struct SentMessage
{
    HWND hWindow;
    UINT uiMessage;
    WPARAM wParam;
    LPARAM lParam;
    // The queue to wake once the answer or the failure is in. The sender sleeps on its own queue's
    // event, not on one made for this message.
    std::shared_ptr<ThreadQueue> poSender;
    LRESULT iResult = 0;
    // Written in the same locked section as the result, so a sender that sees it set under the
    // lock can read iResult and fFailed as final.
    bool fDone = false;
    bool fFailed = false;
};

// A repeating timer. Ticks are not stored anywhere: TakeLocked builds a WM_TIMER message when a
// thread asks for one and tmDue has passed. uiElapse is in milliseconds.
struct Timer
{
    HWND hWindow;
    UINT_PTR uiId;
    UINT uiElapse;
    TIMERPROC pfnTimer;
    Clock::time_point tmDue;
};

// What one thread has to process. The kinds are kept apart because they are served differently:
// sent messages are answered by calling the procedure directly, posted ones are handed out in
// order, and quit and timer ticks are made into messages when no posted message matches.
struct ThreadQueue
{
    DWORD dwThreadId = 0;
    HANDLE hWake = nullptr;
    std::deque<MSG> qoPosted;
    std::deque<std::shared_ptr<SentMessage>> qpoSent;
    std::vector<Timer> voTimers;
    bool fQuit = false;
    int iExitCode = 0;
    // Cleared when the thread ends. Windows can still hold the queue at that point, so posting
    // tests this flag and does not rely on the pointer.
    bool fAlive = true;
};

// The shared tables. The lock also guards the contents of the windows and queues reached from
// here. It is not recursive: functions named "Locked" expect the caller to hold it, and functions
// that take it themselves must be called without it.
struct State
{
    std::mutex mtx;
    std::vector<std::unique_ptr<WindowClass>> vpoClasses;
    std::unordered_map<std::uintptr_t, std::shared_ptr<Window>> mapWindows;
    std::unordered_map<DWORD, std::shared_ptr<ThreadQueue>> mapQueues;
    std::uintptr_t uiNextWindow = 0x10010;  ///< window handles are never reused
    UINT_PTR uiNextThreadTimer = 0x7FF0;
    Clock::time_point tmStart = Clock::now();
    std::vector<HWND> vhZOrder;                ///< top-level windows, the top first
    std::map<HDC, HGDIOBJ> mapWindowContexts;  ///< GetDC's contexts and their fonts
    HWND hForeground = nullptr;
    std::unordered_map<DWORD, HWND> mapActive;  ///< each thread's active window
    ATOM uiNextAtom = 0xC000;
};

// Allocated once and not deleted, so ~QueueHolder can still use the tables when a thread's cleanup
// runs late in process shutdown.
State& GetState()
{
    static State* const s_poState = new State();  // lives through exit
    return *s_poState;
}

// Call with the lock held. The handle is null once the owning thread's cleanup has taken it, and
// the lock keeps it from being closed between this test and SetEvent.
void Wake(const ThreadQueue& oQueue)
{
    if (oQueue.hWake != nullptr)
        SetEvent(oQueue.hWake);
}

// Releases a sender whose message can no longer be answered; without the wake-up it would stay in
// SendMessage's unlimited wait. That sender gets 0 and ERROR_INVALID_WINDOW_HANDLE. Lock held.
void FailSent(SentMessage& oSent)
{
    oSent.fDone = true;
    oSent.fFailed = true;
    oSent.iResult = 0;
    if (oSent.poSender)
        Wake(*oSent.poSender);
}

// Removes a window from the tables with everything queued for it. Lock held.
void ForgetWindowLocked(State& oState, const std::shared_ptr<Window>& poWindow)
{
    oState.mapWindows.erase(reinterpret_cast<std::uintptr_t>(poWindow->hWindow));
    std::erase(oState.vhZOrder, poWindow->hWindow);
    if (oState.hForeground == poWindow->hWindow)
        oState.hForeground = nullptr;
    std::erase_if(oState.mapActive,
                  [&](const auto& oEntry) { return oEntry.second == poWindow->hWindow; });
    if (poWindow->poClass != nullptr)
        --poWindow->poClass->cWindows;
    // Everything queued for the window goes with it. A timer left behind would keep producing
    // ticks for a handle that no longer exists.
    ThreadQueue& oQueue = *poWindow->poQueue;
    const HWND hWindow = poWindow->hWindow;
    std::erase_if(oQueue.qoPosted, [hWindow](const MSG& o) { return o.hwnd == hWindow; });
    std::erase_if(oQueue.voTimers, [hWindow](const Timer& o) { return o.hWindow == hWindow; });
    // The predicate also fails each message it removes, so that dropping a message releases the
    // thread waiting for its answer.
    std::erase_if(oQueue.qpoSent,
                  [hWindow](const std::shared_ptr<SentMessage>& po)
                  {
                      if (po->hWindow != hWindow)
                          return false;
                      FailSent(*po);
                      return true;
                  });
}

/// The calling thread's queue, made on first use; dropped with the thread.
class QueueHolder final
{
public:
    QueueHolder() = default;
    QueueHolder(const QueueHolder&) = delete;
    QueueHolder& operator=(const QueueHolder&) = delete;

    // Runs when the thread ends. One hold of the lock covers marking the queue dead, forgetting
    // its windows and failing its pending sends, so no other thread can add work in between. A
    // thread that never asked for a queue has nothing to undo.
    ~QueueHolder()
    {
        if (!m_poQueue)
            return;
        State& oState = GetState();
        HANDLE hWake = nullptr;
        {
            std::lock_guard<std::mutex> oLock(oState.mtx);
            m_poQueue->fAlive = false;
            oState.mapQueues.erase(m_poQueue->dwThreadId);
            // The thread's windows go with it; their procedures are not called,
            // as the objects behind them may be gone already.
            std::vector<std::shared_ptr<Window>> vpoOwn;
            // The windows are collected first because ForgetWindowLocked erases from mapWindows,
            // which would invalidate the iterator of this loop.
            for (const auto& [uiHandle, poWindow] : oState.mapWindows)
            {
                if (poWindow->poQueue == m_poQueue)
                    vpoOwn.push_back(poWindow);
            }
            for (const auto& poWindow : vpoOwn)
                ForgetWindowLocked(oState, poWindow);
            for (const auto& poSent : m_poQueue->qpoSent)
                FailSent(*poSent);
            m_poQueue->qpoSent.clear();
            m_poQueue->qoPosted.clear();
            m_poQueue->voTimers.clear();
            // Taken out under the lock and closed after it. From here on Wake finds null, so no
            // other thread can signal a closed handle.
            hWake = std::exchange(m_poQueue->hWake, nullptr);
        }
        if (hWake != nullptr)
            CloseEvent(hWake);
    }

    // Makes the queue on the first call and returns the same one afterwards. Other threads can
    // find it for PostThreadMessage once it is in mapQueues, so it is put there complete, with its
    // thread id and event already set.
    const std::shared_ptr<ThreadQueue>& Get()
    {
        if (!m_poQueue)
        {
            auto poQueue = std::make_shared<ThreadQueue>();
            poQueue->dwThreadId = GetCurrentThreadId();
            poQueue->hWake = CreateEvent(false, false, u"");
            State& oState = GetState();
            std::lock_guard<std::mutex> oLock(oState.mtx);
            oState.mapQueues[poQueue->dwThreadId] = poQueue;
            m_poQueue = std::move(poQueue);
        }
        return m_poQueue;
    }

private:
    std::shared_ptr<ThreadQueue> m_poQueue;
};

// The reference is to the thread's own holder and stays valid until the thread ends. The first
// call on a thread takes the state lock, so callers must fetch the queue before they lock.
const std::shared_ptr<ThreadQueue>& CurrentQueue()
{
    thread_local QueueHolder t_oHolder;
    return t_oHolder.Get();
}

// Null for a handle that is not in the table, a null handle included. No error code is set here;
// each caller decides whether the miss is an error and which one.
std::shared_ptr<Window> FindLocked(State& oState, HWND hWindow)
{
    const auto it = oState.mapWindows.find(reinterpret_cast<std::uintptr_t>(hWindow));
    return it == oState.mapWindows.end() ? nullptr : it->second;
}

std::shared_ptr<Window> Find(HWND hWindow)
{
    State& oState = GetState();
    std::lock_guard<std::mutex> oLock(oState.mtx);
    return FindLocked(oState, hWindow);
}

// Compares upper-cased names. A class of the given module wins at once; otherwise one registered
// with a null instance is the fallback. With "Button" registered for both module A and null, A
// gets its own class and module B gets the null one. The pointer remains valid only as long as the
// class stays registered.
WindowClass* FindClassLocked(State& oState, std::u16string_view sName, HINSTANCE hInstance)
{
    const std::u16string sUpper = UpperCase(sName);
    WindowClass* poSystemClass = nullptr;
    for (const auto& poClass : oState.vpoClasses)
    {
        if (poClass->sUpperName != sUpper)
            continue;
        if (poClass->oClass.hInstance == hInstance)
            return poClass.get();
        if (poClass->oClass.hInstance == nullptr)
            poSystemClass = poClass.get();  // a class of the system serves every module
    }
    return poSystemClass;
}

// Milliseconds since the state was first created, cut to 32 bits. The value wraps to 0 after about
// 49.7 days, so compare two times by unsigned subtraction, not by which is larger.
DWORD NowTime(const State& oState)
{
    return static_cast<DWORD>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - oState.tmStart)
            .count());
}

// Runs the window's procedure without holding the lock. The window is looked up for each call, so
// a procedure replaced through GWLP_WNDPROC applies from the next message, and a window destroyed
// in the meantime yields 0. The local shared pointer keeps the object alive if the procedure
// destroys its own window.
LRESULT CallProcedure(HWND hWindow, UINT uiMessage, WPARAM wParam, LPARAM lParam)
{
    const std::shared_ptr<Window> poWindow = Find(hWindow);
    if (!poWindow || poWindow->pfnProcedure == nullptr)
        return 0;
    return poWindow->pfnProcedure(hWindow, uiMessage, wParam, lParam);
}

// Answers the messages that other threads sent to the calling thread; true
// when there was at least one.
bool AnswerSentMessages(const std::shared_ptr<ThreadQueue>& poQueue)
{
    State& oState = GetState();
    bool fAny = false;
    // Each round locks twice: once to pop a message and once to store the answer. The procedure
    // runs between the two, unlocked, because it may itself send, post or create windows. If it
    // does send, a nested call of this function may answer further messages of the same queue
    // first.
    while (true)
    {
        std::shared_ptr<SentMessage> poSent;
        {
            std::lock_guard<std::mutex> oLock(oState.mtx);
            if (poQueue->qpoSent.empty())
                return fAny;
            poSent = poQueue->qpoSent.front();
            poQueue->qpoSent.pop_front();
        }
        fAny = true;
        const LRESULT iResult =
            CallProcedure(poSent->hWindow, poSent->uiMessage, poSent->wParam, poSent->lParam);
        std::lock_guard<std::mutex> oLock(oState.mtx);
        poSent->iResult = iResult;
        poSent->fDone = true;
        if (poSent->poSender)
            Wake(*poSent->poSender);
    }
}

// A null window accepts messages for any window as well as thread messages. Limits of 0 and 0 mean
// no range; otherwise both ends are included, so WM_TIMER for both lets through timer ticks alone.
bool Matches(const MSG& oMessage, HWND hWindow, UINT uiMin, UINT uiMax)
{
    if (hWindow != nullptr && oMessage.hwnd != hWindow)
        return false;
    if (uiMin == 0 && uiMax == 0)
        return true;
    return oMessage.message >= uiMin && oMessage.message <= uiMax;
}

// Looks for a message to hand out; lock held. `ptmNextTimer` receives the
// time the next timer is due when nothing is there.
bool TakeLocked(State& oState, ThreadQueue& oQueue, MSG& oMessage, HWND hWindow, UINT uiMin,
                UINT uiMax, bool fRemove, Clock::time_point* ptmNextTimer)
{
    // Posted messages come before quit and timers. The first match in posting order is taken;
    // messages that the filter skips keep their place for a later call.
    for (auto it = oQueue.qoPosted.begin(); it != oQueue.qoPosted.end(); ++it)
    {
        if (!Matches(*it, hWindow, uiMin, uiMax))
            continue;
        oMessage = *it;
        if (fRemove)
            oQueue.qoPosted.erase(it);
        return true;
    }
    // Reached when no posted message matches, so messages posted before or after PostQuitMessage
    // are still delivered first. The number range is not applied to quit. With a window filter the
    // flag stays set for a later unfiltered call.
    if (oQueue.fQuit && hWindow == nullptr)
    {
        oMessage = MSG{nullptr, WM_QUIT,         static_cast<WPARAM>(oQueue.iExitCode),
                       0,       NowTime(oState), POINT{0, 0}};
        if (fRemove)
            oQueue.fQuit = false;
        return true;
    }
    const Clock::time_point tmNow = Clock::now();
    Timer* poDue = nullptr;
    // One pass does two jobs: it picks the matching timer that has been due the longest and finds
    // the earliest due time, which a caller with nothing to take uses as the limit of its wait.
    // Timers outside the filter affect neither.
    for (Timer& oTimer : oQueue.voTimers)
    {
        const MSG oProbe{oTimer.hWindow, WM_TIMER, oTimer.uiId, 0, 0, POINT{0, 0}};
        if (!Matches(oProbe, hWindow, uiMin, uiMax))
            continue;
        if (oTimer.tmDue <= tmNow && (poDue == nullptr || oTimer.tmDue < poDue->tmDue))
            poDue = &oTimer;
        if (ptmNextTimer != nullptr && oTimer.tmDue < *ptmNextTimer)
            *ptmNextTimer = oTimer.tmDue;
    }
    if (poDue == nullptr)
        return false;
    // The callback travels in lParam, where DispatchMessage looks for it; 0 there means the tick
    // goes to the window procedure.
    oMessage =
        MSG{poDue->hWindow,  WM_TIMER,   poDue->uiId, reinterpret_cast<LPARAM>(poDue->pfnTimer),
            NowTime(oState), POINT{0, 0}};
    // The next tick counts from now, not from the missed due time, so a slow thread gets one tick
    // and no backlog. A 100 ms timer due at 1000 and taken at 1250 is next due at 1350. Without
    // removal the timer stays due.
    if (fRemove)
        poDue->tmDue = tmNow + std::chrono::milliseconds(poDue->uiElapse);
    return true;
}

// Whether anything waits for the thread; lock held.
bool HasInputLocked(const ThreadQueue& oQueue, Clock::time_point& tmNextTimer)
{
    // Looks at the whole queue with no window or range filter, so a message that the caller's next
    // filtered read would skip counts as input too.
    if (!oQueue.qoPosted.empty() || oQueue.fQuit || !oQueue.qpoSent.empty())
        return true;
    const Clock::time_point tmNow = Clock::now();
    for (const Timer& oTimer : oQueue.voTimers)
    {
        if (oTimer.tmDue <= tmNow)
            return true;
        // Only ever lowered: the caller passes in its own deadline and gets back the earlier of
        // that and the next tick.
        tmNextTimer = std::min(tmNextTimer, oTimer.tmDue);
    }
    return false;
}

// Rounds down to whole milliseconds, so 2.7 ms gives 2 and the caller's loop looks again shortly
// before the time is reached. A past time gives 0.
DWORD MillisecondsUntil(Clock::time_point tmWhen)
{
    const auto msLeft =
        std::chrono::duration_cast<std::chrono::milliseconds>(tmWhen - Clock::now()).count();
    if (msLeft <= 0)
        return 0;
    // A very long wait is capped one below INFINITE, as that value itself would turn a limited
    // wait into an endless one.
    return msLeft >= static_cast<long long>(INFINITE) ? INFINITE - 1 : static_cast<DWORD>(msLeft);
}

// Destroys a window whose fDestroying is already set, on the window's own thread. The parent hears
// WM_DESTROY before its children do, and WM_NCDESTROY after they are gone. The function calls
// itself for each child, so a whole tree is taken down depth first.
void DestroyWindowTree(const std::shared_ptr<Window>& poWindow)
{
    State& oState = GetState();
    CallProcedure(poWindow->hWindow, WM_DESTROY, 0, 0);
    std::vector<std::shared_ptr<Window>> vpoChildren;
    {
        std::lock_guard<std::mutex> oLock(oState.mtx);
        for (const auto& [uiHandle, poOther] : oState.mapWindows)
        {
            if (poOther->hParent == poWindow->hWindow && !poOther->fDestroying)
            {
                // Marked in the same locked section that finds it, so a procedure that runs next
                // and calls DestroyWindow on this child does not start a second destruction.
                poOther->fDestroying = true;
                vpoChildren.push_back(poOther);
            }
        }
    }
    for (const auto& poChild : vpoChildren)
    {
        if (poChild->poQueue == poWindow->poQueue)
            DestroyWindowTree(poChild);
    }
    CallProcedure(poWindow->hWindow, WM_NCDESTROY, 0, 0);
    // The window leaves the tables after its last message, so the procedure can still use the
    // handle during WM_DESTROY and WM_NCDESTROY.
    std::lock_guard<std::mutex> oLock(oState.mtx);
    ForgetWindowLocked(oState, poWindow);
}

}  // namespace

ATOM RegisterClassEx(const WNDCLASSEXW& oClass)
{
    if (oClass.lpszClassName == nullptr || oClass.lpszClassName[0] == 0 ||
        oClass.lpfnWndProc == nullptr)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    State& oState = GetState();
    std::lock_guard<std::mutex> oLock(oState.mtx);
    const std::u16string sName(oClass.lpszClassName);
    const std::u16string sUpper = UpperCase(sName);
    // Name and module together identify a class. Different modules may each register the same
    // name, while names differing just in case collide within one module.
    for (const auto& poClass : oState.vpoClasses)
    {
        if (poClass->sUpperName == sUpper && poClass->oClass.hInstance == oClass.hInstance)
        {
            SetLastError(ERROR_CLASS_ALREADY_EXISTS);
            return 0;
        }
    }
    auto poClass = std::make_unique<WindowClass>();
    poClass->sName = sName;
    poClass->sUpperName = sUpper;
    // The copied structure still holds the caller's pointers, which need not outlive this call.
    // The class name is redirected to the string stored in this object and the menu name is
    // dropped.
    poClass->oClass = oClass;
    poClass->oClass.cbSize = sizeof(WNDCLASSEXW);
    poClass->oClass.lpszClassName = poClass->sName.c_str();
    poClass->oClass.lpszMenuName = nullptr;
    oState.vpoClasses.push_back(std::move(poClass));
    // Atoms run from 0xC000 to 0xFFFF and then start over, which keeps 0 free as the failure
    // value.
    const ATOM uiAtom = oState.uiNextAtom;
    oState.uiNextAtom = static_cast<ATOM>(uiAtom == 0xFFFF ? 0xC000 : uiAtom + 1);
    return uiAtom;
}

bool UnregisterClass(std::u16string_view sClassName, HINSTANCE hInstance)
{
    State& oState = GetState();
    std::lock_guard<std::mutex> oLock(oState.mtx);
    const std::u16string sUpper = UpperCase(sClassName);
    for (auto it = oState.vpoClasses.begin(); it != oState.vpoClasses.end(); ++it)
    {
        // Needs the exact module; the fallback to a null-instance class that FindClassLocked
        // offers does not apply here, so a module cannot remove such a class by name alone.
        if ((*it)->sUpperName != sUpper || (*it)->oClass.hInstance != hInstance)
            continue;
        if ((*it)->cWindows > 0)
        {
            SetLastError(ERROR_CLASS_HAS_WINDOWS);
            return false;
        }
        oState.vpoClasses.erase(it);
        return true;
    }
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return false;
}

bool GetClassInfoEx(HINSTANCE hInstance, std::u16string_view sClassName, WNDCLASSEXW& oClass)
{
    State& oState = GetState();
    std::lock_guard<std::mutex> oLock(oState.mtx);
    const WindowClass* poClass = FindClassLocked(oState, sClassName, hInstance);
    if (poClass == nullptr)
    {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return false;
    }
    // The returned lpszClassName points at the registered class's own string and is valid until
    // the class is unregistered.
    oClass = poClass->oClass;
    return true;
}

HWND CreateWindowEx(DWORD dwExStyle, std::u16string_view sClassName, std::u16string_view sTitle,
                    DWORD dwStyle, int x, int y, int cx, int cy, HWND hParent, HMENU hMenu,
                    HINSTANCE hInstance, void* pvParam)
{
    // Fetched before the lock is taken, since making a queue locks the state itself. The new
    // window belongs to this queue and so to the calling thread.
    const std::shared_ptr<ThreadQueue>& poQueue = CurrentQueue();
    State& oState = GetState();
    auto poWindow = std::make_shared<Window>();
    std::u16string sClass;
    {
        std::lock_guard<std::mutex> oLock(oState.mtx);
        WindowClass* poClass = FindClassLocked(oState, sClassName, hInstance);
        if (poClass == nullptr)
        {
            SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
            return nullptr;
        }
        if (hParent != nullptr && hParent != HWND_MESSAGE && !FindLocked(oState, hParent))
        {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        // Stepped by 2 before use, so the first window is 0x10012 and the next 0x10014. A larger
        // handle therefore means a window created later, which FindChildWindow and GetChildWindows
        // build on.
        oState.uiNextWindow += 2;
        poWindow->hWindow = reinterpret_cast<HWND>(oState.uiNextWindow);
        poWindow->poClass = poClass;
        poWindow->poQueue = poQueue;
        poWindow->pfnProcedure = poClass->oClass.lpfnWndProc;
        poWindow->hParent = hParent;
        poWindow->dwStyle = dwStyle;
        poWindow->dwExStyle = dwExStyle;
        poWindow->iId = reinterpret_cast<LONG_PTR>(hMenu);
        poWindow->hInstance = hInstance;
        poWindow->sText = std::u16string(sTitle);
        // CW_USEDEFAULT and other negative sizes give an empty rectangle.
        poWindow->oRect = RECT{x < 0 ? 0 : x, y < 0 ? 0 : y, (x < 0 ? 0 : x) + (cx < 0 ? 0 : cx),
                               (y < 0 ? 0 : y) + (cy < 0 ? 0 : cy)};
        // Counted in the same locked section that found the class, so the class cannot be
        // unregistered before the window refers to it.
        ++poClass->cWindows;
        sClass = poClass->sName;
        // The window must be in the table before WM_NCCREATE, because CallProcedure finds it by
        // handle and the procedure may already use that handle.
        oState.mapWindows.emplace(oState.uiNextWindow, poWindow);
        // Only windows without a parent enter the z-order, the newest on top. A window under
        // HWND_MESSAGE has a non-null parent value and stays out, so EnumWindows does not report
        // it.
        if (hParent == nullptr)
            oState.vhZOrder.insert(oState.vhZOrder.begin(), poWindow->hWindow);
    }
    // CREATESTRUCTW carries plain pointers to zero-terminated text, which a string view does not
    // promise. This copy and sClass stay alive through both creation messages; a procedure that
    // needs the text later must copy it.
    const std::u16string sTitleText(sTitle);
    CREATESTRUCTW oCreate{pvParam,
                          hInstance,
                          hMenu,
                          hParent,
                          cy,
                          cx,
                          y,
                          x,
                          static_cast<LONG>(dwStyle),
                          sTitleText.c_str(),
                          sClass.c_str(),
                          dwExStyle};
    const HWND hWindow = poWindow->hWindow;
    const LPARAM lCreate = reinterpret_cast<LPARAM>(&oCreate);
    // An answer of 0 refuses the window. It gets WM_NCDESTROY but no WM_DESTROY, as WM_CREATE has
    // not been delivered yet.
    if (CallProcedure(hWindow, WM_NCCREATE, 0, lCreate) == 0)
    {
        CallProcedure(hWindow, WM_NCDESTROY, 0, 0);
        std::lock_guard<std::mutex> oLock(oState.mtx);
        ForgetWindowLocked(oState, poWindow);
        return nullptr;
    }
    // A refusal at this stage goes through DestroyWindow, so the procedure gets WM_DESTROY and
    // WM_NCDESTROY, and children it made during WM_CREATE on this thread are destroyed as well.
    if (CallProcedure(hWindow, WM_CREATE, 0, lCreate) == -1)
    {
        DestroyWindow(hWindow);
        return nullptr;
    }
    return hWindow;
}

// Only the creating thread may destroy a window, since procedures must run on that thread. The
// checks and the fDestroying mark share one locked section; the messages are then delivered
// without the lock.
bool DestroyWindow(HWND hWindow)
{
    State& oState = GetState();
    std::shared_ptr<Window> poWindow;
    {
        std::lock_guard<std::mutex> oLock(oState.mtx);
        poWindow = FindLocked(oState, hWindow);
        if (!poWindow)
        {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return false;
        }
        if (poWindow->poQueue->dwThreadId != GetCurrentThreadId())
        {
            SetLastError(ERROR_WINDOW_OF_OTHER_THREAD);
            return false;
        }
        if (poWindow->fDestroying)
            return true;  // a procedure that destroys its window while being destroyed
        poWindow->fDestroying = true;
    }
    DestroyWindowTree(poWindow);
    return true;
}

bool IsWindow(HWND hWindow)
{
    return hWindow != nullptr && Find(hWindow) != nullptr;
}

HWND GetParent(HWND hWindow)
{
    const std::shared_ptr<Window> poWindow = Find(hWindow);
    if (!poWindow)
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // Null without an error for a top-level window, HWND_MESSAGE for a message-only one. A null
    // result alone does not tell a missing window from one without a parent.
    return poWindow->hParent;
}

DWORD GetWindowThreadProcessId(HWND hWindow, DWORD* pdwProcessId)
{
    const std::shared_ptr<Window> poWindow = Find(hWindow);
    if (!poWindow)
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // Each window in the table was created by this process, so its own id is the answer for all of
    // them.
    if (pdwProcessId != nullptr)
        *pdwProcessId = static_cast<DWORD>(::getpid());
    return poWindow->poQueue->dwThreadId;
}

// A procedure that passes everything here still gets a working window: WM_NCCREATE must answer
// non-zero for creation to go on, and the default 0 for WM_CREATE is not the -1 that refuses it.
LRESULT DefWindowProc(HWND hWindow, UINT uiMessage, WPARAM /*wParam*/, LPARAM lParam)
{
    switch (uiMessage)
    {
        case WM_NCCREATE:
            return TRUE;
        case WM_CLOSE:
            DestroyWindow(hWindow);
            return 0;
        case WM_SETTEXT:
            // A lParam of 0 sets an empty text; building a string view from a null pointer would
            // be undefined.
            return SetWindowText(hWindow, lParam == 0 ? std::u16string_view()
                                                      : std::u16string_view(
                                                            reinterpret_cast<const WCHAR*>(lParam)))
                       ? TRUE
                       : FALSE;
        default:
            return 0;
    }
}

// Besides marking a missing window or an unknown index, 0 can be the stored value itself, as user
// data starts at 0. Success does not clear the last error.
LONG_PTR GetWindowLongPtr(HWND hWindow, int iIndex)
{
    State& oState = GetState();
    std::lock_guard<std::mutex> oLock(oState.mtx);
    const std::shared_ptr<Window> poWindow = FindLocked(oState, hWindow);
    if (!poWindow)
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    switch (iIndex)
    {
        case GWLP_WNDPROC:
            return reinterpret_cast<LONG_PTR>(poWindow->pfnProcedure);
        case GWLP_HINSTANCE:
            return reinterpret_cast<LONG_PTR>(poWindow->hInstance);
        case GWLP_ID:
            return poWindow->iId;
        case GWL_STYLE:
            return static_cast<LONG_PTR>(poWindow->dwStyle);
        case GWL_EXSTYLE:
            return static_cast<LONG_PTR>(poWindow->dwExStyle);
        case GWLP_USERDATA:
            return poWindow->iUserData;
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
    }
}

LONG_PTR SetWindowLongPtr(HWND hWindow, int iIndex, LONG_PTR iValue)
{
    State& oState = GetState();
    std::lock_guard<std::mutex> oLock(oState.mtx);
    const std::shared_ptr<Window> poWindow = FindLocked(oState, hWindow);
    if (!poWindow)
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    LONG_PTR iOld = 0;
    switch (iIndex)
    {
        case GWLP_WNDPROC:
            // The previous procedure is returned so that a replacement can pass messages on to it.
            // CallProcedure reads the field for each message, so the change applies from the next
            // one.
            iOld = reinterpret_cast<LONG_PTR>(poWindow->pfnProcedure);
            poWindow->pfnProcedure = reinterpret_cast<WNDPROC>(iValue);
            break;
        case GWLP_ID:
            iOld = std::exchange(poWindow->iId, iValue);
            break;
        case GWL_STYLE:
            iOld = static_cast<LONG_PTR>(poWindow->dwStyle);
            poWindow->dwStyle = static_cast<DWORD>(iValue);
            break;
        case GWL_EXSTYLE:
            iOld = static_cast<LONG_PTR>(poWindow->dwExStyle);
            poWindow->dwExStyle = static_cast<DWORD>(iValue);
            break;
        case GWLP_USERDATA:
            iOld = std::exchange(poWindow->iUserData, iValue);
            break;
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
    }
    return iOld;
}

// Stores the text directly and sends no WM_SETTEXT. DefWindowProc handles that message by calling
// this function, so sending it from here would go round in circles.
bool SetWindowText(HWND hWindow, std::u16string_view sText)
{
    State& oState = GetState();
    std::lock_guard<std::mutex> oLock(oState.mtx);
    const std::shared_ptr<Window> poWindow = FindLocked(oState, hWindow);
    if (!poWindow)
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    poWindow->sText = std::u16string(sText);
    return true;
}

std::u16string GetWindowText(HWND hWindow)
{
    State& oState = GetState();
    std::lock_guard<std::mutex> oLock(oState.mtx);
    const std::shared_ptr<Window> poWindow = FindLocked(oState, hWindow);
    return poWindow ? poWindow->sText : std::u16string();
}

bool SetProp(HWND hWindow, std::u16string_view sName, HANDLE hData)
{
    State& oState = GetState();
    std::lock_guard<std::mutex> oLock(oState.mtx);
    const std::shared_ptr<Window> poWindow = FindLocked(oState, hWindow);
    if (!poWindow)
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    // Names are compared upper-cased, so "Data" and "DATA" are one property. Setting an existing
    // name replaces its value in place without releasing the old one.
    const std::u16string sUpper = UpperCase(sName);
    for (auto& [sKey, hValue] : poWindow->vProperties)
    {
        if (sKey == sUpper)
        {
            hValue = hData;
            return true;
        }
    }
    poWindow->vProperties.emplace_back(sUpper, hData);
    return true;
}

HANDLE GetProp(HWND hWindow, std::u16string_view sName)
{
    State& oState = GetState();
    std::lock_guard<std::mutex> oLock(oState.mtx);
    const std::shared_ptr<Window> poWindow = FindLocked(oState, hWindow);
    if (!poWindow)
        return nullptr;
    const std::u16string sUpper = UpperCase(sName);
    for (const auto& [sKey, hValue] : poWindow->vProperties)
    {
        if (sKey == sUpper)
            return hValue;
    }
    return nullptr;
}

// Hands the stored value back and drops just the entry; whatever the handle refers to is left to
// the caller. Null means a missing window, a missing name or a stored null.
HANDLE RemoveProp(HWND hWindow, std::u16string_view sName)
{
    State& oState = GetState();
    std::lock_guard<std::mutex> oLock(oState.mtx);
    const std::shared_ptr<Window> poWindow = FindLocked(oState, hWindow);
    if (!poWindow)
        return nullptr;
    const std::u16string sUpper = UpperCase(sName);
    for (auto it = poWindow->vProperties.begin(); it != poWindow->vProperties.end(); ++it)
    {
        if (it->first == sUpper)
        {
            const HANDLE hValue = it->second;
            poWindow->vProperties.erase(it);
            return hValue;
        }
    }
    return nullptr;
}

bool PostMessage(HWND hWindow, UINT uiMessage, WPARAM wParam, LPARAM lParam)
{
    // Must come before the lock is taken, as PostThreadMessage locks the state itself.
    if (hWindow == nullptr)
        return PostThreadMessage(GetCurrentThreadId(), uiMessage, wParam, lParam);
    State& oState = GetState();
    std::lock_guard<std::mutex> oLock(oState.mtx);
    const std::shared_ptr<Window> poWindow = FindLocked(oState, hWindow);
    if (!poWindow || !poWindow->poQueue->fAlive)
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    poWindow->poQueue->qoPosted.push_back(
        MSG{hWindow, uiMessage, wParam, lParam, NowTime(oState), POINT{0, 0}});
    Wake(*poWindow->poQueue);
    return true;
}

bool PostThreadMessage(DWORD dwThreadId, UINT uiMessage, WPARAM wParam, LPARAM lParam)
{
    // A thread that has not used messages yet has no queue. For the calling thread one is made
    // here; for another thread in that state the call fails with ERROR_INVALID_THREAD_ID.
    if (dwThreadId == GetCurrentThreadId())
        CurrentQueue();  // the calling thread always has a queue to post to
    State& oState = GetState();
    std::lock_guard<std::mutex> oLock(oState.mtx);
    const auto it = oState.mapQueues.find(dwThreadId);
    if (it == oState.mapQueues.end() || !it->second->fAlive)
    {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return false;
    }
    it->second->qoPosted.push_back(
        MSG{nullptr, uiMessage, wParam, lParam, NowTime(oState), POINT{0, 0}});
    Wake(*it->second);
    return true;
}

LRESULT SendMessage(HWND hWindow, UINT uiMessage, WPARAM wParam, LPARAM lParam)
{
    State& oState = GetState();
    const std::shared_ptr<ThreadQueue>& poOwn = CurrentQueue();
    // Shared between sender and receiver, so the receiver can store its answer in a valid object
    // whichever side lets go of it first.
    auto poSent =
        std::make_shared<SentMessage>(SentMessage{hWindow, uiMessage, wParam, lParam, poOwn});
    {
        std::lock_guard<std::mutex> oLock(oState.mtx);
        const std::shared_ptr<Window> poWindow = FindLocked(oState, hWindow);
        if (!poWindow)
        {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        // The pointer doubles as the choice of path: null after this block means a direct call,
        // which must wait until the lock is released. Queuing to the own thread would leave it
        // waiting for itself.
        if (poWindow->poQueue == poOwn)
            poSent.reset();  // the window's own thread: a plain call below
        else
        {
            poWindow->poQueue->qpoSent.push_back(poSent);
            Wake(*poWindow->poQueue);
        }
    }
    if (!poSent)
        return CallProcedure(hWindow, uiMessage, wParam, lParam);
    // While waiting, the thread answers messages sent to it. If A sends to B and B's procedure
    // sends back to A, A runs that call here and both can finish; a plain wait would block both
    // for good.
    while (true)
    {
        AnswerSentMessages(poOwn);
        {
            std::lock_guard<std::mutex> oLock(oState.mtx);
            if (poSent->fDone)
            {
                if (poSent->fFailed)
                    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return poSent->iResult;
            }
        }
        // The event is signalled for anything added to this queue, not just the answer, so each
        // wake-up leads back to the fDone test. Posted messages stay queued for a later read.
        WaitForEvents(1, &poOwn->hWake, INFINITE);
    }
}

void PostQuitMessage(int iExitCode)
{
    const std::shared_ptr<ThreadQueue>& poQueue = CurrentQueue();
    State& oState = GetState();
    std::lock_guard<std::mutex> oLock(oState.mtx);
    // Kept as a flag, not as a queued message, so TakeLocked can hand out WM_QUIT after matching
    // posted messages. A second call before it is taken just replaces the exit code.
    poQueue->fQuit = true;
    poQueue->iExitCode = iExitCode;
    Wake(*poQueue);
}

// Returns FALSE for WM_QUIT, TRUE for other messages and -1 on an error, so a loop that merely
// tests for non-zero would keep running after a failure.
BOOL GetMessage(MSG* poMessage, HWND hWindow, UINT uiMin, UINT uiMax)
{
    if (poMessage == nullptr)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    const std::shared_ptr<ThreadQueue>& poQueue = CurrentQueue();
    State& oState = GetState();
    while (true)
    {
        AnswerSentMessages(poQueue);
        Clock::time_point tmNextTimer = Clock::time_point::max();
        {
            std::lock_guard<std::mutex> oLock(oState.mtx);
            // Checked in each round because the window may be destroyed by a message just answered
            // or during the wait; the filter could then match nothing more and the wait might not
            // end.
            if (hWindow != nullptr && !FindLocked(oState, hWindow))
            {
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return -1;
            }
            if (TakeLocked(oState, *poQueue, *poMessage, hWindow, uiMin, uiMax, true, &tmNextTimer))
                return poMessage->message == WM_QUIT ? FALSE : TRUE;
        }
        // No matching timer leaves the time at its maximum and the wait unlimited. Otherwise the
        // wait ends near the next tick, and the following round takes it.
        const DWORD dwWait =
            tmNextTimer == Clock::time_point::max() ? INFINITE : MillisecondsUntil(tmNextTimer);
        WaitForEvents(1, &poQueue->hWake, dwWait);
    }
}

bool PeekMessage(MSG* poMessage, HWND hWindow, UINT uiMin, UINT uiMax, UINT uiRemove)
{
    if (poMessage == nullptr)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    const std::shared_ptr<ThreadQueue>& poQueue = CurrentQueue();
    AnswerSentMessages(poQueue);
    State& oState = GetState();
    std::lock_guard<std::mutex> oLock(oState.mtx);
    // Does not wait, so no next timer time is needed. Without PM_REMOVE the same message is found
    // again by the next call, a quit or a due timer included.
    return TakeLocked(oState, *poQueue, *poMessage, hWindow, uiMin, uiMax,
                      (uiRemove & PM_REMOVE) != 0, nullptr);
}

LRESULT DispatchMessage(const MSG* poMessage)
{
    if (poMessage == nullptr)
        return 0;
    // A tick with a callback goes to the callback and not to the window procedure. It is called
    // with the message's time, and it also works for thread timers, which have no window.
    if (poMessage->message == WM_TIMER && poMessage->lParam != 0)
    {
        const auto pfnTimer = reinterpret_cast<TIMERPROC>(poMessage->lParam);
        pfnTimer(poMessage->hwnd, WM_TIMER, poMessage->wParam, poMessage->time);
        return 0;
    }
    // Thread messages have no procedure to go to; a loop has to handle them itself before
    // dispatching, or they are dropped here.
    if (poMessage->hwnd == nullptr)
        return 0;
    return CallProcedure(poMessage->hwnd, poMessage->message, poMessage->wParam, poMessage->lParam);
}

DWORD MsgWaitForMultipleObjects(DWORD nCount, const HANDLE* ahEvents, bool fWaitAll,
                                DWORD dwMilliseconds, DWORD dwWakeMask)
{
    // The thread's own event takes one more place in the wait, so at most 63 handles are accepted
    // to stay within 64. Waiting for all handles at once is refused.
    if (fWaitAll || nCount >= 64 || (nCount > 0 && ahEvents == nullptr))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    const std::shared_ptr<ThreadQueue>& poQueue = CurrentQueue();
    State& oState = GetState();
    std::vector<HANDLE> vhWait(ahEvents, ahEvents + nCount);
    vhWait.push_back(poQueue->hWake);
    const Clock::time_point tmEnd = dwMilliseconds == INFINITE
                                        ? Clock::time_point::max()
                                        : Clock::now() + std::chrono::milliseconds(dwMilliseconds);
    while (true)
    {
        AnswerSentMessages(poQueue);
        Clock::time_point tmNextTimer = tmEnd;
        {
            std::lock_guard<std::mutex> oLock(oState.mtx);
            // Tested before the handles, so with both ready the queue wins and the answer is
            // nCount past WAIT_OBJECT_0. Any non-zero mask counts as all kinds of input. With a
            // mask of 0 the thread still answers sent messages but does not return for its queue.
            if (dwWakeMask != 0 && HasInputLocked(*poQueue, tmNextTimer))
                return WAIT_OBJECT_0 + nCount;
        }
        const DWORD dwWait =
            tmNextTimer == Clock::time_point::max() ? INFINITE : MillisecondsUntil(tmNextTimer);
        const DWORD dwResult =
            WaitForEvents(static_cast<DWORD>(vhWait.size()), vhWait.data(), dwWait);
        if (dwResult == WAIT_FAILED)
            return WAIT_FAILED;
        // One of the caller's handles was signalled; its index carries over unchanged because the
        // thread's event was appended last. A wake-up through that event starts another round.
        if (dwResult < WAIT_OBJECT_0 + nCount)
            return dwResult;
        // A timed-out wait may have been shortened to a timer's due time, so it ends the call just
        // when the caller's own limit has passed. With a limit of 0 the handles are polled once
        // and this returns.
        if (dwResult == WAIT_TIMEOUT && tmEnd != Clock::time_point::max() && Clock::now() >= tmEnd)
            return WAIT_TIMEOUT;
    }
}

UINT_PTR SetTimer(HWND hWindow, UINT_PTR uiId, UINT uiElapse, TIMERPROC pfnTimer)
{
    const std::shared_ptr<ThreadQueue>& poQueue = CurrentQueue();
    State& oState = GetState();
    std::lock_guard<std::mutex> oLock(oState.mtx);
    if (hWindow != nullptr)
    {
        const std::shared_ptr<Window> poWindow = FindLocked(oState, hWindow);
        if (!poWindow)
        {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        if (poWindow->poQueue != poQueue)
        {
            SetLastError(ERROR_WINDOW_OF_OTHER_THREAD);
            return 0;
        }
    }
    else
    {
        // Without a window the caller's id is ignored and a fresh one is given out, the first
        // being 0x7FF1. The caller needs the returned value for KillTimer.
        uiId = ++oState.uiNextThreadTimer;
    }
    // Intervals below 10 ms are raised to 10, so an interval of 0 cannot make a timer that is due
    // at every look and keeps the thread busy.
    const UINT uiInterval = std::max<UINT>(uiElapse, 10);
    const Clock::time_point tmDue = Clock::now() + std::chrono::milliseconds(uiInterval);
    for (Timer& oTimer : poQueue->voTimers)
    {
        if (oTimer.hWindow == hWindow && oTimer.uiId == uiId)
        {
            // Setting the same window and id again restarts the timer with the new interval and
            // callback; a second timer is not added.
            oTimer = Timer{hWindow, uiId, uiInterval, pfnTimer, tmDue};
            return hWindow == nullptr ? uiId : 1;
        }
    }
    poQueue->voTimers.push_back(Timer{hWindow, uiId, uiInterval, pfnTimer, tmDue});
    Wake(*poQueue);
    // An id of 0 is allowed for a window's timer, but 0 is the failure value, so success is
    // reported as 1. KillTimer still needs the id 0 in that case.
    return hWindow == nullptr ? uiId : (uiId == 0 ? 1 : uiId);
}

bool KillTimer(HWND hWindow, UINT_PTR uiId)
{
    // A copy of the pointer, not a reference, because it is switched to the window's queue below.
    // Thread timers are looked up in the calling thread's queue, so another thread cannot stop
    // them.
    std::shared_ptr<ThreadQueue> poQueue = CurrentQueue();
    State& oState = GetState();
    std::lock_guard<std::mutex> oLock(oState.mtx);
    if (hWindow != nullptr)
    {
        // A window's timers live with the window's thread.
        const std::shared_ptr<Window> poWindow = FindLocked(oState, hWindow);
        if (!poWindow)
        {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return false;
        }
        poQueue = poWindow->poQueue;
    }
    const std::size_t cBefore = poQueue->voTimers.size();
    std::erase_if(poQueue->voTimers, [hWindow, uiId](const Timer& o)
                  { return o.hWindow == hWindow && o.uiId == uiId; });
    // Ticks of the timer that are already queued as messages are not taken back.
    return poQueue->voTimers.size() != cBefore;
}

BOOL EnumWindows(WNDENUMPROC pfnEnum, LPARAM lParam)
{
    if (pfnEnum == nullptr)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Works on a copy of the z-order so that the callback runs without the lock and may create,
    // destroy or reorder windows. Windows destroyed meanwhile are skipped by IsWindow; ones
    // created meanwhile are not visited.
    std::vector<HWND> vhWindows;
    {
        State& oState = GetState();
        std::lock_guard<std::mutex> oLock(oState.mtx);
        vhWindows = oState.vhZOrder;
    }
    for (const HWND hWindow : vhWindows)
    {
        if (IsWindow(hWindow) && pfnEnum(hWindow, lParam) == FALSE)
            return FALSE;
    }
    return TRUE;
}

HWND FindChildWindow(HWND hParent, LONG_PTR iId)
{
    State& oState = GetState();
    std::lock_guard<std::mutex> oLock(oState.mtx);
    HWND hFound = nullptr;
    for (const auto& [uiHandle, poWindow] : oState.mapWindows)
    {
        // The hash map has no useful order, so the lowest handle is chosen to get a stable answer.
        // If 0x10012 and 0x10014 share the parent and the id, the result is 0x10012, the one
        // created first.
        if (poWindow->hParent == hParent && poWindow->iId == iId &&
            (hFound == nullptr || uiHandle < reinterpret_cast<std::uintptr_t>(hFound)))
            hFound = poWindow->hWindow;
    }
    return hFound;
}

std::vector<HWND> GetChildWindows(HWND hParent)
{
    State& oState = GetState();
    std::lock_guard<std::mutex> oLock(oState.mtx);
    std::vector<HWND> vhChildren;
    for (const auto& [uiHandle, poWindow] : oState.mapWindows)
    {
        if (poWindow->hParent == hParent)
            vhChildren.push_back(poWindow->hWindow);
    }
    // Sorting by handle gives creation order, since handles only grow; the map's own order could
    // change as windows come and go.
    std::sort(vhChildren.begin(), vhChildren.end(),
              [](HWND hLeft, HWND hRight) {
                  return reinterpret_cast<std::uintptr_t>(hLeft) <
                         reinterpret_cast<std::uintptr_t>(hRight);
              });
    return vhChildren;
}

bool IsWindowVisible(HWND hWindow)
{
    // Looks at the window's own style bit and not at its parents. A missing window reads as style
    // 0 and so as not visible.
    return (static_cast<DWORD>(GetWindowLongPtr(hWindow, GWL_STYLE)) & WS_VISIBLE) != 0;
}

bool BringWindowToTop(HWND hWindow)
{
    State& oState = GetState();
    std::lock_guard<std::mutex> oLock(oState.mtx);
    // Child and message-only windows are not in the z-order, so they fail here just like a handle
    // that does not exist.
    const auto it = std::find(oState.vhZOrder.begin(), oState.vhZOrder.end(), hWindow);
    if (it == oState.vhZOrder.end())
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    oState.vhZOrder.erase(it);
    oState.vhZOrder.insert(oState.vhZOrder.begin(), hWindow);
    return true;
}

bool SetForegroundWindow(HWND hWindow)
{
    if (!IsWindow(hWindow))
        return false;
    // These calls take the lock themselves and so come before it is held here. A child window has
    // no place in the z-order, but it still becomes the foreground window, as the result is not
    // used.
    BringWindowToTop(hWindow);
    // A window of the calling thread brought to the foreground is also its
    // active window.
    if (GetWindowThreadProcessId(hWindow, nullptr) == GetCurrentThreadId())
        SetActiveWindow(hWindow);
    State& oState = GetState();
    std::lock_guard<std::mutex> oLock(oState.mtx);
    oState.hForeground = hWindow;
    return true;
}

HWND GetForegroundWindow()
{
    State& oState = GetState();
    std::lock_guard<std::mutex> oLock(oState.mtx);
    return oState.hForeground;
}

HWND SetActiveWindow(HWND hWindow)
{
    if (!IsWindow(hWindow))
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    State& oState = GetState();
    std::lock_guard<std::mutex> oLock(oState.mtx);
    // The active window is kept per calling thread. The first call on a thread creates the entry
    // and returns null, which is also the failure value, so the last error tells the two apart.
    HWND& rhActive = oState.mapActive[GetCurrentThreadId()];
    return std::exchange(rhActive, hWindow);
}

HWND GetActiveWindow()
{
    State& oState = GetState();
    std::lock_guard<std::mutex> oLock(oState.mtx);
    const auto it = oState.mapActive.find(GetCurrentThreadId());
    return it != oState.mapActive.end() ? it->second : nullptr;
}

HWND GetNextWindow(HWND hWindow)
{
    State& oState = GetState();
    std::lock_guard<std::mutex> oLock(oState.mtx);
    const auto it = std::find(oState.vhZOrder.begin(), oState.vhZOrder.end(), hWindow);
    // The window just below in the z-order. Null for the bottom window and for one that is not
    // top-level; no error is set.
    if (it == oState.vhZOrder.end() || std::next(it) == oState.vhZOrder.end())
        return nullptr;
    return *std::next(it);
}

bool SetWindowPos(HWND hWindow, HWND hInsertAfter, int x, int y, int cx, int cy, UINT uiFlags)
{
    {
        State& oState = GetState();
        std::lock_guard<std::mutex> oLock(oState.mtx);
        const std::shared_ptr<Window> poWindow = FindLocked(oState, hWindow);
        if (!poWindow)
        {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return false;
        }
        RECT& oRect = poWindow->oRect;
        // Sizing comes before moving, and the move keeps the size it finds. From (10, 10, 110,
        // 60), a call with x = y = 20 and size 200 by 100 gives (10, 10, 210, 110) and then (20,
        // 20, 220, 120). Negative sizes count as 0.
        if ((uiFlags & SWP_NOSIZE) == 0)
        {
            oRect.right = oRect.left + std::max(cx, 0);
            oRect.bottom = oRect.top + std::max(cy, 0);
        }
        if ((uiFlags & SWP_NOMOVE) == 0)
        {
            oRect = RECT{x, y, x + (oRect.right - oRect.left), y + (oRect.bottom - oRect.top)};
        }
    }
    // The block above has released the lock by now, which the calls from here on need because each
    // of them takes it itself.
    const auto dwExStyle = static_cast<DWORD>(GetWindowLongPtr(hWindow, GWL_EXSTYLE));
    if (hInsertAfter == HWND_TOPMOST)
        SetWindowLongPtr(hWindow, GWL_EXSTYLE, static_cast<LONG_PTR>(dwExStyle | WS_EX_TOPMOST));
    else if (hInsertAfter == HWND_NOTOPMOST)
        SetWindowLongPtr(hWindow, GWL_EXSTYLE, static_cast<LONG_PTR>(dwExStyle & ~WS_EX_TOPMOST));
    BringWindowToTop(hWindow);
    return true;
}

bool GetWindowRect(HWND hWindow, RECT* pRect)
{
    State& oState = GetState();
    std::lock_guard<std::mutex> oLock(oState.mtx);
    const std::shared_ptr<Window> poWindow = FindLocked(oState, hWindow);
    if (!poWindow || pRect == nullptr)
    {
        SetLastError(poWindow ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    *pRect = poWindow->oRect;
    return true;
}

bool GetClientRect(HWND hWindow, RECT* pRect)
{
    // There is no frame or title bar, so the client area has the full size of the window, moved to
    // the origin: (20, 20, 220, 120) becomes (0, 0, 200, 100).
    RECT oRect{};
    if (!GetWindowRect(hWindow, &oRect))
        return false;
    *pRect = RECT{0, 0, oRect.right - oRect.left, oRect.bottom - oRect.top};
    return true;
}

HDC GetDC(HWND hWindow)
{
    if (hWindow != nullptr && !IsWindow(hWindow))
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // A screen at 96 dots per inch, with the dialog font selected.
    HDC hdc = CreateContextWithFacts(ScreenFacts());
    LOGFONTW oFont{};
    oFont.lfHeight = -11;  // 8 points at 96 dots per inch
    oFont.lfWeight = 400;
    const std::u16string_view sFace(u"MS Shell Dlg");
    // The copy brings no terminator with it; the zero-initialised structure supplies it.
    std::copy(sFace.begin(), sFace.end(), oFont.lfFaceName);
    HGDIOBJ hFont = CreateFontIndirectW(&oFont);
    if (hFont != nullptr)
        SelectObject(hdc, hFont);
    State& oState = GetState();
    std::lock_guard<std::mutex> oLock(oState.mtx);
    // Remembers the font made for this context so that ReleaseDC can delete it. Each call makes a
    // new context and font, so each needs its own release.
    oState.mapWindowContexts[hdc] = hFont;
    return hdc;
}

int ReleaseDC(HWND /*hWindow*/, HDC hdc)
{
    HGDIOBJ hFont = nullptr;
    {
        State& oState = GetState();
        std::lock_guard<std::mutex> oLock(oState.mtx);
        const auto it = oState.mapWindowContexts.find(hdc);
        // Contexts that GetDC did not hand out, or that were already released, are left alone and
        // answered with 0.
        if (it == oState.mapWindowContexts.end())
            return 0;
        hFont = it->second;
        oState.mapWindowContexts.erase(it);
    }
    // The context goes first because the font is still selected into it. Both are deleted after
    // the lock is released, and the entry is already gone, so a second release cannot delete them
    // again.
    DeleteDC(hdc);
    if (hFont != nullptr)
        DeleteObject(hFont);
    return 1;
}

bool MapDialogRect(HWND hWindow, RECT& oRect)
{
    if (!IsWindow(hWindow))
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    // MulDiv: the product divided and rounded half away from zero.
    const auto MulDiv = [](LONG lValue, LONG lBase, LONG lDivisor)
    {
        // Widened before multiplying so that large coordinates do not overflow a LONG. Adding or
        // subtracting half the divisor makes the truncating division round: 7 * 6 / 4 gives 44 / 4
        // = 11, and -7 gives -11.
        const long long llProduct = static_cast<long long>(lValue) * lBase;
        const long long llHalf = lDivisor / 2;
        return static_cast<LONG>(llProduct >= 0 ? (llProduct + llHalf) / lDivisor
                                                : (llProduct - llHalf) / lDivisor);
    };
    // A horizontal dialog unit is a quarter of 6 pixels and a vertical one an eighth of 13. The
    // rectangle (7, 7, 57, 21) becomes (11, 11, 86, 34). Each edge is converted by itself, so a
    // width may differ by a pixel from the converted width.
    constexpr LONG s_lBaseX = 6;
    constexpr LONG s_lBaseY = 13;
    oRect.left = MulDiv(oRect.left, s_lBaseX, 4);
    oRect.right = MulDiv(oRect.right, s_lBaseX, 4);
    oRect.top = MulDiv(oRect.top, s_lBaseY, 8);
    oRect.bottom = MulDiv(oRect.bottom, s_lBaseY, 8);
    return true;
}

DWORD GetMessageTime()
{
    State& oState = GetState();
    std::lock_guard<std::mutex> oLock(oState.mtx);
    // Reads the same clock that stamps MSG::time, so the two can be subtracted to get an age in
    // milliseconds.
    return NowTime(oState);
}

}  // namespace platform
