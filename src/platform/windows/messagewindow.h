// Windows as thread mailboxes. A window belongs to the thread that created it:
// the platform keeps one table of window handles, one table of window classes
// and, for every thread that uses them, a message queue with posted messages,
// messages sent from other threads and timers. Nothing is drawn: a window is a
// procedure, its properties and its queue. A wait combines the queue with the
// platform's events (platform/events/namedevent.h).
#pragma once

#include "platform/exports.h"
#include "platform/gdi/gdi.h"
#include "platform/windows/windowtypes.h"
#include "platform/wintypes.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform
{

// Every function is safe to call from any thread and never throws; failures
// set the thread's last error (platform/core/lasterror.h). A window's
// procedure only ever runs on the window's own thread.

// --- Classes ---

/// Registers a class by its name (compared without regard to case) for its
/// module. 0 with ERROR_CLASS_ALREADY_EXISTS when the module has a class of
/// that name, ERROR_INVALID_PARAMETER without name or procedure.
QDPLATFORM_API ATOM RegisterClassEx(const WNDCLASSEXW& oClass);
/// Removes a class. False with ERROR_CLASS_DOES_NOT_EXIST for an unknown one,
/// ERROR_CLASS_HAS_WINDOWS while windows of the class exist.
QDPLATFORM_API bool UnregisterClass(std::u16string_view sClassName, HINSTANCE hInstance);
/// The registration of a class; false with ERROR_CLASS_DOES_NOT_EXIST.
/// The class name in `oClass` points into the class table while it lives.
QDPLATFORM_API bool GetClassInfoEx(HINSTANCE hInstance, std::u16string_view sClassName,
                                   WNDCLASSEXW& oClass);

// --- Windows ---

/// Creates a window of a registered class on the calling thread, sending it
/// WM_NCCREATE (a zero answer refuses the window) and WM_CREATE (-1 refuses
/// it) with a CREATESTRUCTW. `hParent` is HWND_MESSAGE for a message-only
/// window, another window of any thread, or null. Null on failure
/// (ERROR_CLASS_DOES_NOT_EXIST, ERROR_INVALID_WINDOW_HANDLE for a dead parent).
QDPLATFORM_API HWND CreateWindowEx(DWORD dwExStyle, std::u16string_view sClassName,
                                   std::u16string_view sTitle, DWORD dwStyle, int x, int y, int cx,
                                   int cy, HWND hParent, HMENU hMenu, HINSTANCE hInstance,
                                   void* pvParam);
/// Destroys a window of the calling thread and its children: WM_DESTROY, then
/// WM_NCDESTROY; its queued messages and timers are dropped and senders that
/// wait for it are answered 0. False with ERROR_WINDOW_OF_OTHER_THREAD for a
/// window of another thread, ERROR_INVALID_WINDOW_HANDLE for no window.
QDPLATFORM_API bool DestroyWindow(HWND hWindow);
/// A window that exists now (of any thread).
QDPLATFORM_API bool IsWindow(HWND hWindow);
/// The window's parent (HWND_MESSAGE for message-only windows); null for none.
QDPLATFORM_API HWND GetParent(HWND hWindow);
/// The thread that owns the window, and the process (this one) through
/// `pdwProcessId`; 0 for no window.
QDPLATFORM_API DWORD GetWindowThreadProcessId(HWND hWindow, DWORD* pdwProcessId);
/// The answer of a window procedure that does not handle a message:
/// WM_NCCREATE TRUE, WM_CLOSE destroys the window, WM_SETTEXT and WM_GETTEXT
/// keep the window text, anything else 0.
QDPLATFORM_API LRESULT DefWindowProc(HWND hWindow, UINT uiMessage, WPARAM wParam, LPARAM lParam);

/// The window's values by GWLP_... / GWL_... index; 0 with
/// ERROR_INVALID_WINDOW_HANDLE or ERROR_INVALID_PARAMETER (unknown index).
QDPLATFORM_API LONG_PTR GetWindowLongPtr(HWND hWindow, int iIndex);
/// Replaces one value and returns the old one (GWLP_WNDPROC replaces the
/// procedure); 0 with last error on failure.
QDPLATFORM_API LONG_PTR SetWindowLongPtr(HWND hWindow, int iIndex, LONG_PTR iValue);
/// The window text.
QDPLATFORM_API bool SetWindowText(HWND hWindow, std::u16string_view sText);
QDPLATFORM_API std::u16string GetWindowText(HWND hWindow);

/// Named properties of a window (names compared without regard to case).
QDPLATFORM_API bool SetProp(HWND hWindow, std::u16string_view sName, HANDLE hData);
/// Null when the window or the property does not exist.
QDPLATFORM_API HANDLE GetProp(HWND hWindow, std::u16string_view sName);
/// Removes the property and returns its value; null when there was none.
QDPLATFORM_API HANDLE RemoveProp(HWND hWindow, std::u16string_view sName);

// --- Messages ---

/// Puts a message in the queue of the window's thread and returns at once.
/// A null window posts to the calling thread. False with
/// ERROR_INVALID_WINDOW_HANDLE when the window does not exist.
QDPLATFORM_API bool PostMessage(HWND hWindow, UINT uiMessage, WPARAM wParam, LPARAM lParam);
/// Posts a message without window to a thread that has a queue. False with
/// ERROR_INVALID_THREAD_ID for a thread that has none.
QDPLATFORM_API bool PostThreadMessage(DWORD dwThreadId, UINT uiMessage, WPARAM wParam,
                                      LPARAM lParam);
/// Runs the window's procedure and returns its answer. On the window's own
/// thread it is a call; from another thread the message waits in the window
/// thread's queue until that thread looks at its queue (GetMessage,
/// PeekMessage, MsgWaitForMultipleObjects or a SendMessage of its own), while
/// the sender answers messages sent to its own thread. 0 with
/// ERROR_INVALID_WINDOW_HANDLE when the window does not exist or is destroyed,
/// or its thread ends, before the message was answered.
QDPLATFORM_API LRESULT SendMessage(HWND hWindow, UINT uiMessage, WPARAM wParam, LPARAM lParam);
/// Asks the calling thread's message loop to end: GetMessage answers WM_QUIT
/// with this exit code once the queue holds no posted message.
QDPLATFORM_API void PostQuitMessage(int iExitCode);

/// Takes the next message of the calling thread, waiting as long as needed.
/// Messages sent from other threads are answered on the way and never
/// returned. Posted messages come first (oldest first), then WM_QUIT, then
/// due timers. A non-null `hWindow` takes only that window's messages;
/// `uiMin`..`uiMax` (both 0: all) filter by number. FALSE for WM_QUIT, -1 with
/// ERROR_INVALID_WINDOW_HANDLE for a window that does not exist.
QDPLATFORM_API BOOL GetMessage(MSG* poMessage, HWND hWindow, UINT uiMin, UINT uiMax);
/// As GetMessage, without waiting: false when nothing is there. With
/// PM_NOREMOVE the message stays queued.
QDPLATFORM_API bool PeekMessage(MSG* poMessage, HWND hWindow, UINT uiMin, UINT uiMax,
                                UINT uiRemove);
/// Passes a message to its window's procedure; a WM_TIMER with a timer
/// procedure in its LPARAM calls that procedure instead. 0 without a window.
QDPLATFORM_API LRESULT DispatchMessage(const MSG* poMessage);

/// Waits until one of the events is signalled (WAIT_OBJECT_0 + its index), or
/// the calling thread's queue holds input of `dwWakeMask` (posted or sent
/// messages, a quit, a due timer: WAIT_OBJECT_0 + `nCount`), or the time runs
/// out (WAIT_TIMEOUT). Messages sent from other threads are answered while it
/// waits. `nCount` may be 0. WAIT_FAILED as platform::WaitForEvents fails.
/// `fWaitAll` must be false (ERROR_INVALID_PARAMETER otherwise).
QDPLATFORM_API DWORD MsgWaitForMultipleObjects(DWORD nCount, const HANDLE* ahEvents, bool fWaitAll,
                                               DWORD dwMilliseconds, DWORD dwWakeMask);

// --- Timers ---

/// Starts or restarts timer `uiId` of a window of the calling thread: every
/// `uiElapse` milliseconds (at least 10) a WM_TIMER (wParam the id, lParam the
/// procedure) becomes due; due ticks do not pile up. With a null window a new
/// thread timer id is made and returned. 0 with ERROR_INVALID_WINDOW_HANDLE or
/// ERROR_WINDOW_OF_OTHER_THREAD.
QDPLATFORM_API UINT_PTR SetTimer(HWND hWindow, UINT_PTR uiId, UINT uiElapse, TIMERPROC pfnTimer);
/// Stops the timer; false when it does not run.
QDPLATFORM_API bool KillTimer(HWND hWindow, UINT_PTR uiId);

/// Milliseconds since the window services were first used in this process.
QDPLATFORM_API DWORD GetMessageTime();

// --- Top-level windows ---

/// The callback of EnumWindows: FALSE ends the enumeration.
using WNDENUMPROC = BOOL (*)(HWND hWindow, LPARAM lParam);
/// Calls `pfnEnum` for every top-level window (no parent) in Z order, the
/// top first. FALSE when the callback ended it early.
QDPLATFORM_API BOOL EnumWindows(WNDENUMPROC pfnEnum, LPARAM lParam);
/// The child of `hParent` whose GWLP_ID is `iId`, the first made when there
/// are several; null when there is none.
QDPLATFORM_API HWND FindChildWindow(HWND hParent, LONG_PTR iId);
/// The children of `hParent`, in the order they were made.
QDPLATFORM_API std::vector<HWND> GetChildWindows(HWND hParent);
/// Whether the window has WS_VISIBLE.
QDPLATFORM_API bool IsWindowVisible(HWND hWindow);
/// Puts a top-level window on top of the Z order.
QDPLATFORM_API bool BringWindowToTop(HWND hWindow);
/// The window that the user works with: set by SetForegroundWindow (which
/// makes a window of the calling thread its active window too); null when
/// none is, or it was destroyed.
QDPLATFORM_API bool SetForegroundWindow(HWND hWindow);
QDPLATFORM_API HWND GetForegroundWindow();
/// The calling thread's active window: set by SetActiveWindow (which answers
/// the one before, null for none); null when none is, or it was destroyed.
/// False-like null with ERROR_INVALID_WINDOW_HANDLE for a window that does
/// not exist.
QDPLATFORM_API HWND SetActiveWindow(HWND hWindow);
QDPLATFORM_API HWND GetActiveWindow();
/// The top-level window below `hWindow` in the Z order (GW_HWNDNEXT); null at
/// the bottom or for a window that is not top-level.
QDPLATFORM_API HWND GetNextWindow(HWND hWindow);

inline HWND const HWND_TOPMOST = HandleFromValue<HWND>(-1);
inline HWND const HWND_NOTOPMOST = HandleFromValue<HWND>(-2);
inline constexpr UINT SWP_NOSIZE = 0x0001;
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr DWORD WS_EX_TOPMOST = 0x00000008;
/// Moves (unless SWP_NOMOVE) and sizes (unless SWP_NOSIZE) the window's
/// rectangle, in its parent's client coordinates; HWND_TOPMOST sets
/// WS_EX_TOPMOST, HWND_NOTOPMOST clears it; both bring the window to the top.
QDPLATFORM_API bool SetWindowPos(HWND hWindow, HWND hInsertAfter, int x, int y, int cx, int cy,
                                 UINT uiFlags);

/// The window's rectangle: as CreateWindowEx placed it (negative positions and
/// sizes as 0) or SetWindowPos moved it, in its parent's client coordinates.
QDPLATFORM_API bool GetWindowRect(HWND hWindow, RECT* pRect);
/// The client area: (0, 0) to the window's width and height.
QDPLATFORM_API bool GetClientRect(HWND hWindow, RECT* pRect);
/// A context of the screen (96 dots per inch) for drawing in the window (null:
/// the screen), with the dialog font (8-point "MS Shell Dlg", found through
/// fontconfig) selected; ReleaseDC deletes both.
QDPLATFORM_API HDC GetDC(HWND hWindow);
QDPLATFORM_API int ReleaseDC(HWND hWindow, HDC hdc);

/// Dialog units to pixels for a window, with the base units of the dialog
/// font (8-point "MS Shell Dlg" at 96 dpi: 6 by 13 pixels): x * 6 / 4,
/// y * 13 / 8, rounded as MulDiv rounds. False for no window.
QDPLATFORM_API bool MapDialogRect(HWND hWindow, RECT& oRect);

}  // namespace platform
