// The types, message numbers and codes of windows and their message queues, as
// callers of the window services branch on them. The values are the system's
// own: messages are posted between the libraries and numbered in stored data.
#pragma once

#include "platform/wintypes.h"

#include <cstdint>

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using ATOM = std::uint16_t;
using HMENU = void*;
using HFONT = void*;
using HCURSOR = void*;
using HICON = void*;

/// The procedure of a window class: answers one message for one window.
using WNDPROC = LRESULT (*)(HWND hWindow, UINT uiMessage, WPARAM wParam, LPARAM lParam);
/// A timer's own procedure (given to SetTimer instead of a WM_TIMER handler).
using TIMERPROC = void (*)(HWND hWindow, UINT uiMessage, UINT_PTR uiTimerId, DWORD dwTime);

/// One message as a queue hands it out.
struct MSG
{
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;  ///< milliseconds since the process's first window service call
    POINT pt;
};

/// A window class as it is registered (the extended form, 80 bytes on
/// 64-bit Windows; the fields that the system sets are kept).
struct WNDCLASSEXW
{
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    void* hIcon;
    HCURSOR hCursor;
    void* hbrBackground;
    const WCHAR* lpszMenuName;
    const WCHAR* lpszClassName;
    void* hIconSm;
};

/// What WM_NCCREATE and WM_CREATE receive in their LPARAM.
/// A tool of a tooltip control: the fields up to lpReserved (64 bytes, the
/// size the tooltip control accepts for it).
struct TOOLINFOW
{
    UINT cbSize;
    UINT uFlags;
    HWND hwnd;
    UINT_PTR uId;
    RECT rect;
    HINSTANCE hinst;
    WCHAR* lpszText;
    LPARAM lParam;
    void* lpReserved;
};
inline constexpr UINT TTTOOLINFOW_V2_SIZE = 64;
/// Tool flags: the id is a window handle, the tip is centred, the tool
/// window is subclassed.
inline constexpr UINT TTF_IDISHWND = 0x0001;
inline constexpr UINT TTF_CENTERTIP = 0x0002;
inline constexpr UINT TTF_SUBCLASS = 0x0010;

struct CREATESTRUCTW
{
    void* lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    const WCHAR* lpszName;
    const WCHAR* lpszClass;
    DWORD dwExStyle;
};

/// The parent of message-only windows.
inline HWND const HWND_MESSAGE = HandleFromValue<HWND>(-3);

// Window messages (stored and posted between the libraries; never renumber).
inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_SETTEXT = 0x000C;
inline constexpr UINT WM_GETTEXT = 0x000D;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_SETFONT = 0x0030;
inline constexpr UINT WM_DRAWITEM = 0x002B;
inline constexpr UINT WM_MEASUREITEM = 0x002C;
inline constexpr UINT WM_WINDOWPOSCHANGING = 0x0046;
inline constexpr UINT WM_NOTIFY = 0x004E;
inline constexpr UINT WM_NCCREATE = 0x0081;
inline constexpr UINT WM_NCDESTROY = 0x0082;
inline constexpr UINT WM_INITDIALOG = 0x0110;
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_MOUSEMOVE = 0x0200;
inline constexpr UINT WM_HOTKEY = 0x0312;
inline constexpr UINT WM_USER = 0x0400;
inline constexpr UINT WM_APP = 0x8000;

// Indexes of GetWindowLongPtr and SetWindowLongPtr.
inline constexpr int GWLP_WNDPROC = -4;
inline constexpr int GWLP_HINSTANCE = -6;
inline constexpr int GWLP_ID = -12;
inline constexpr int GWL_STYLE = -16;
inline constexpr int GWL_EXSTYLE = -20;
inline constexpr int GWLP_USERDATA = -21;

// Window styles that the window services act on.
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_BORDER = 0x00800000;
inline constexpr DWORD WS_SYSMENU = 0x00080000;
/// Right-to-left reading and a mirrored layout (of a dialog for a Hebrew or
/// Arabic user interface).
inline constexpr DWORD WS_EX_RTLREADING = 0x00002000;
inline constexpr DWORD WS_EX_LAYOUTRTL = 0x00400000;
/// A static text aligned right.
inline constexpr DWORD SS_RIGHT = 0x00000002;
inline constexpr DWORD WS_TABSTOP = 0x00010000;

// PeekMessage flags.
inline constexpr UINT PM_NOREMOVE = 0x0000;
inline constexpr UINT PM_REMOVE = 0x0001;

/// MsgWaitForMultipleObjects: any message, timer or sent message wakes.
inline constexpr DWORD QS_ALLINPUT = 0x04FF;

// Error codes of the window services.
inline constexpr LSTATUS ERROR_INVALID_WINDOW_HANDLE = 1400;
inline constexpr LSTATUS ERROR_CLASS_ALREADY_EXISTS = 1410;
inline constexpr LSTATUS ERROR_CLASS_DOES_NOT_EXIST = 1411;
inline constexpr LSTATUS ERROR_CLASS_HAS_WINDOWS = 1412;
inline constexpr LSTATUS ERROR_WINDOW_OF_OTHER_THREAD = 1408;
inline constexpr LSTATUS ERROR_INVALID_THREAD_ID = 1444;
inline constexpr LSTATUS ERROR_NOT_FOUND_PROPERTY = 1168;  ///< ERROR_NOT_FOUND

/// The low and high 16 bits of a 32-bit value.
inline constexpr WORD LoWord(std::uintptr_t uiValue)
{
    return static_cast<WORD>(uiValue & 0xFFFF);
}
inline constexpr WORD HiWord(std::uintptr_t uiValue)
{
    return static_cast<WORD>((uiValue >> 16) & 0xFFFF);
}
