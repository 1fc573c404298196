// Modal dialogs over the window table: a dialog is a top-level window of the
// system dialog class with child controls made from a template in code, and
// a message loop on the calling thread that runs until EndDialog. Two common
// controls exist: "Static" (a text) and "msctls_progress32" (a progress bar).
// What a dialog shows (its caption, its static text, its bar) is reported to
// the platform presenter whenever it changes.
#pragma once

#include "platform/exports.h"
#include "platform/windows/windowtypes.h"
#include "platform/wintypes.h"

namespace platform
{

/// One control of a dialog template; the rectangle is in dialog units.
struct DialogControl
{
    int iId;
    const WCHAR* pszClass;  ///< "Static" or "msctls_progress32"
    const WCHAR* pszText;
    RECT rcPosition;
};

/// A dialog template: its number (for the record), size in dialog units,
/// caption and controls.
struct DialogTemplate
{
    int iTemplateId;
    int cx;
    int cy;
    const WCHAR* pszCaption;
    const DialogControl* paControls;
    int cControls;
};

/// The procedure of a dialog: TRUE when it handled the message.
using DLGPROC = INT_PTR (*)(HWND hDialog, UINT uiMessage, WPARAM wParam, LPARAM lParam);

// Progress bar messages.
inline constexpr UINT PBM_SETPOS = WM_USER + 2;
inline constexpr UINT PBM_DELTAPOS = WM_USER + 3;  ///< answers the position before
inline constexpr UINT PBM_SETRANGE32 = WM_USER + 6;
inline constexpr UINT PBM_GETPOS = WM_USER + 8;

/// Makes the dialog with `hOwner` as owner (null: none), sends it
/// WM_INITDIALOG with `lParam`, reports it to the presenter and runs its
/// messages until EndDialog; then destroys it and returns EndDialog's result.
/// -1 when the dialog cannot be made.
QDPLATFORM_API INT_PTR DialogBoxIndirectParam(HINSTANCE hInstance, const DialogTemplate& oTemplate,
                                              HWND hOwner, DLGPROC pfnDialog, LPARAM lParam);
/// Ends the dialog's loop with `iResult`; false for a window that is no dialog.
QDPLATFORM_API bool EndDialog(HWND hDialog, INT_PTR iResult);
/// The child of the dialog with that control id; null when there is none.
QDPLATFORM_API HWND GetDlgItem(HWND hDialog, int iId);
/// SendMessage to the control with that id; 0 without it.
QDPLATFORM_API LRESULT SendDlgItemMessage(HWND hDialog, int iId, UINT uiMessage, WPARAM wParam,
                                          LPARAM lParam);
/// Sets the control's text (from any thread: sent to the dialog's thread).
QDPLATFORM_API bool SetDlgItemText(HWND hDialog, int iId, const WCHAR* pszText);
/// The template number of a dialog that is shown; 0 for no dialog.
QDPLATFORM_API int GetDialogTemplateId(HWND hDialog);

}  // namespace platform
