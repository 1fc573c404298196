// The input controls of dialogs: "Edit" (text, password style, digits only,
// a length limit, selection and caret, typing with WM_CHAR and pasting with
// WM_PASTE), "Button" (push buttons, automatic radio buttons and check
// boxes) and "ComboBox" (a drop-down list). Each control tells its dialog
// about a change with WM_COMMAND, as the system's controls do. Also the small
// services that dialog procedures call around them: enabling, hiding,
// focus, the clipboard's text, beeps (recorded, never sounded).
#pragma once

#include "platform/exports.h"
#include "platform/windows/windowtypes.h"
#include "platform/wintypes.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace platform
{

// Messages of the input controls and the keyboard.
inline constexpr UINT WM_ENABLE = 0x000A;
inline constexpr UINT WM_GETTEXTLENGTH = 0x000E;
inline constexpr UINT WM_HELP = 0x0053;
inline constexpr UINT WM_CHAR = 0x0102;
inline constexpr UINT WM_SYSCOMMAND = 0x0112;
inline constexpr UINT WM_PASTE = 0x0302;
inline constexpr UINT WM_CLEAR = 0x0303;
inline constexpr WPARAM SC_CLOSE = 0xF060;

inline constexpr UINT EM_GETSEL = 0x00B0;
inline constexpr UINT EM_SETSEL = 0x00B1;
inline constexpr UINT EM_LIMITTEXT = 0x00C5;
inline constexpr UINT EM_SETPASSWORDCHAR = 0x00CC;
inline constexpr UINT EM_SETREADONLY = 0x00CF;
inline constexpr UINT EM_GETLIMITTEXT = 0x00D5;
inline constexpr UINT EM_GETPASSWORDCHAR = 0x00D2;

inline constexpr UINT BM_GETCHECK = 0x00F0;
inline constexpr UINT BM_SETCHECK = 0x00F1;
inline constexpr UINT BM_CLICK = 0x00F5;
inline constexpr WPARAM BST_UNCHECKED = 0;
inline constexpr WPARAM BST_CHECKED = 1;

inline constexpr UINT CB_ADDSTRING = 0x0143;
inline constexpr UINT CB_GETCOUNT = 0x0146;
inline constexpr UINT CB_GETCURSEL = 0x0147;
inline constexpr UINT CB_GETLBTEXT = 0x0148;
inline constexpr UINT CB_GETLBTEXTLEN = 0x0149;
inline constexpr UINT CB_RESETCONTENT = 0x014B;
inline constexpr UINT CB_SETCURSEL = 0x014E;
inline constexpr LRESULT CB_ERR = -1;

// Notification codes (the high word of WM_COMMAND's WPARAM).
inline constexpr WORD BN_CLICKED = 0;
inline constexpr WORD CBN_SELCHANGE = 1;
inline constexpr WORD EN_CHANGE = 0x0300;

// Styles of the input controls.
inline constexpr DWORD WS_DISABLED = 0x08000000;
inline constexpr DWORD WS_GROUP = 0x00020000;
inline constexpr DWORD ES_PASSWORD = 0x0020;
inline constexpr DWORD ES_READONLY = 0x0800;
inline constexpr DWORD ES_NUMBER = 0x2000;
inline constexpr DWORD BS_PUSHBUTTON = 0x0000;
inline constexpr DWORD BS_DEFPUSHBUTTON = 0x0001;
inline constexpr DWORD BS_AUTOCHECKBOX = 0x0003;
inline constexpr DWORD BS_AUTORADIOBUTTON = 0x0009;
inline constexpr DWORD BS_TYPEMASK = 0x000F;
inline constexpr DWORD CBS_DROPDOWNLIST = 0x0003;
inline constexpr DWORD WS_EX_CONTEXTHELP = 0x00000400;

inline constexpr WCHAR VK_BACK = 0x0008;
/// The limit of an edit control without EM_LIMITTEXT.
inline constexpr int kDefaultEditLimit = 30000;

inline constexpr WPARAM MakeWParam(WORD uiLow, WORD uiHigh)
{
    return static_cast<WPARAM>(uiLow) | (static_cast<WPARAM>(uiHigh) << 16);
}

/// Registers the system classes of the controls (done by every dialog).
QDPLATFORM_API void RegisterDialogControlClasses();

/// Calls a window procedure kept from before a subclassing.
QDPLATFORM_API LRESULT CallWindowProc(WNDPROC pfnPrevious, HWND hWindow, UINT uiMessage,
                                      WPARAM wParam, LPARAM lParam);

/// Sets or clears WS_DISABLED (sending WM_ENABLE); returns whether the window
/// was disabled before.
QDPLATFORM_API bool EnableWindow(HWND hWindow, bool bEnable);
QDPLATFORM_API bool IsWindowEnabled(HWND hWindow);
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOW = 5;
/// Sets or clears WS_VISIBLE; returns whether the window was visible before.
QDPLATFORM_API bool ShowWindow(HWND hWindow, int iCommand);
/// The calling thread's focus window; SetFocus returns the one before.
QDPLATFORM_API HWND SetFocus(HWND hWindow);
QDPLATFORM_API HWND GetFocus();

/// The control's text (empty without the control).
QDPLATFORM_API std::u16string GetDlgItemText(HWND hDialog, int iId);
/// Ticks (BST_CHECKED) or clears a button of the dialog.
QDPLATFORM_API bool CheckDlgButton(HWND hDialog, int iId, UINT uiCheck);
QDPLATFORM_API UINT IsDlgButtonChecked(HWND hDialog, int iId);
/// Ticks `iCheck` and clears the other buttons from `iFirst` to `iLast`.
QDPLATFORM_API bool CheckRadioButton(HWND hDialog, int iFirst, int iLast, int iCheck);

/// The text of the process's clipboard (one text, as CF_UNICODETEXT holds).
QDPLATFORM_API void SetClipboardText(std::u16string_view sText);
QDPLATFORM_API std::u16string GetClipboardText();

/// Beeps are recorded and never sounded: nobody may sit at a loudspeaker.
/// Each returns true. The count of beeps so far helps tests see a refusal.
QDPLATFORM_API bool Beep(DWORD dwFrequency, DWORD dwDuration);
QDPLATFORM_API bool MessageBeep(UINT uiType);
QDPLATFORM_API std::uint64_t GetBeepCount();

}  // namespace platform
