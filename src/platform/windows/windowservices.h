// The small services around windows: the mouse cursor, hot keys and the
// keyboard input that presses them, global atoms, and activation contexts
// made from a module's manifest resource. Nothing is shown: a cursor is a
// handle that is current for the calling thread, a hot key a registration
// that a synthesised key press turns into WM_HOTKEY for its window.
#pragma once

#include "platform/exports.h"
#include "platform/windows/windowtypes.h"
#include "platform/wintypes.h"

#include <string_view>

namespace platform
{

// --- Cursors ---

/// The system's wait cursor (IDC_WAIT) and arrow, as integer resource names.
inline constexpr std::uintptr_t IDC_ARROW = 0x7F00;
inline constexpr std::uintptr_t IDC_WAIT = 0x7F02;

/// A cursor of the system (`hModule` null and an integer name: IDC_ARROW,
/// IDC_WAIT, 0x7F00 to 0x7F8A); null with ERROR_FILE_NOT_FOUND for anything
/// else (modules carry no cursors here).
QDPLATFORM_API HCURSOR LoadCursor(HINSTANCE hModule, const WCHAR* pszName);
/// The calling thread's cursor; null while none is set.
QDPLATFORM_API HCURSOR GetCursor();
/// Sets the calling thread's cursor and returns the previous one.
QDPLATFORM_API HCURSOR SetCursor(HCURSOR hCursor);

/// The system's warning icon (IDI_WARNING), as an integer resource name.
inline constexpr std::uintptr_t IDI_WARNING = 32515;
/// An icon of the system (`hModule` null and an integer name from 32512,
/// IDI_APPLICATION, to 32518); null with ERROR_FILE_NOT_FOUND for anything
/// else. Nothing is drawn: the handle names the icon.
QDPLATFORM_API HICON LoadIcon(HINSTANCE hModule, const WCHAR* pszName);

// --- System metrics ---
/// The width of a menu's check mark.
inline constexpr int SM_CXMENUCHECK = 71;
/// The size of the primary screen.
inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
/// The system's measures at 96 dots per inch: SM_CXMENUCHECK 15, the screen
/// 1920 by 1080 (the desktop that windows without an owner are placed on);
/// 0 for any other index.
QDPLATFORM_API int GetSystemMetrics(int iIndex);

// --- Hot keys and keyboard input ---

inline constexpr UINT MOD_ALT = 0x0001;
inline constexpr UINT MOD_CONTROL = 0x0002;
inline constexpr UINT MOD_SHIFT = 0x0004;
inline constexpr UINT MOD_WIN = 0x0008;
inline constexpr WORD VK_SHIFT = 0x10;
inline constexpr WORD VK_CONTROL = 0x11;
inline constexpr WORD VK_MENU = 0x12;
inline constexpr WORD VK_DOWN = 0x28;
inline constexpr WORD VK_LWIN = 0x5B;
inline constexpr WORD VK_LSHIFT = 0xA0;
inline constexpr DWORD KEYEVENTF_KEYUP = 0x0002;
inline constexpr DWORD INPUT_KEYBOARD = 1;

/// One synthesised input: only keyboard input is kept.
struct KEYBDINPUT
{
    WORD wVk;
    WORD wScan;
    DWORD dwFlags;
    DWORD time;
    ULONG_PTR dwExtraInfo;
};
struct INPUT
{
    DWORD type;
    KEYBDINPUT ki;
};

/// Registers hot key `iId` of a window: `uiModifiers` (MOD_...) with `uiKey`.
/// False with ERROR_HOTKEY_ALREADY_REGISTERED (1409) when the combination is
/// taken, ERROR_INVALID_WINDOW_HANDLE for no window.
QDPLATFORM_API bool RegisterHotKey(HWND hWindow, int iId, UINT uiModifiers, UINT uiKey);
QDPLATFORM_API bool UnregisterHotKey(HWND hWindow, int iId);
/// Plays keyboard input: the keys held down form the modifiers; a key that
/// goes down while the modifiers of a registered hot key are held posts
/// WM_HOTKEY (wParam the id, lParam the modifiers and the key) to its window.
/// Returns the number of inputs played.
QDPLATFORM_API UINT SendInput(UINT cInputs, const INPUT* paoInputs, int cbSize);

// --- Global atoms ---

/// The atom of a name (compared without regard to case), from 0xC000, made
/// on first use and counted; 0 for an empty name.
QDPLATFORM_API ATOM GlobalAddAtom(std::u16string_view sName);
/// Drops one count; the atom goes with the last. Returns 0 on success, the
/// atom when it does not exist.
QDPLATFORM_API ATOM GlobalDeleteAtom(ATOM uiAtom);

// --- Activation contexts ---

/// CreateActCtx flag: the resource name given is valid.
inline constexpr DWORD ACTCTX_FLAG_RESOURCE_NAME_VALID = 0x008;
/// Makes an activation context from the manifest resource (type 24) named
/// `pszResourceName` (an integer name below 0x10000) of the module file
/// `sSource`: INVALID_HANDLE_VALUE with ERROR_RESOURCE_TYPE_NOT_FOUND-like
/// ERROR_FILE_NOT_FOUND when the module or its manifest is missing.
QDPLATFORM_API HANDLE CreateActCtx(DWORD dwFlags, std::u16string_view sSource,
                                   const WCHAR* pszResourceName);
QDPLATFORM_API void ReleaseActCtx(HANDLE hContext);
/// Makes a context made by `CreateActCtx` the calling thread's active one
/// until `DeactivateActCtx` with the cookie it gives: FALSE with
/// ERROR_INVALID_PARAMETER for a handle that is no living context.
/// Activations nest per thread.
QDPLATFORM_API BOOL ActivateActCtx(HANDLE hContext, ULONG_PTR* pulCookie);
/// Ends the activation of the cookie (and any made after it on the thread);
/// FALSE with ERROR_INVALID_PARAMETER for a cookie the thread has not active.
/// `dwFlags` is not used.
QDPLATFORM_API BOOL DeactivateActCtx(DWORD dwFlags, ULONG_PTR ulCookie);
/// The calling thread's active context, null when none is: TRUE.
QDPLATFORM_API BOOL GetCurrentActCtx(HANDLE* phContext);

/// The module's file name copied into `pszBuffer` of `nSize` characters:
/// the characters copied without the terminator; when the name does not fit,
/// it is cut to nSize - 1 characters and terminated, the result is nSize and
/// the last error ERROR_INSUFFICIENT_BUFFER. 0 for no module.
QDPLATFORM_API DWORD GetModuleFileNameToBuffer(HMODULE hModule, WCHAR* pszBuffer, DWORD nSize);

}  // namespace platform
