// Modal dialogs over the window table: a dialog is a top-level window of the
// system dialog class with child controls made from a template, and a message
// loop on the calling thread that runs until EndDialog. The common controls
// are "Static" (a text), "msctls_progress32" (a progress bar) and the input
// controls of platform/windows/dialogcontrols.h. A dialog made from a
// template in code (progress windows) reports what it shows (its caption, its
// static text, its bar) to the platform presenter whenever it changes. A
// dialog made from a module's template resource asks the user something: the
// presenter works it (IPresenter::DriveDialog), and a presenter that cannot
// show it makes it end with -1.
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
    DWORD dwStyle = 0;  ///< styles besides WS_CHILD and WS_VISIBLE (WS_DISABLED, ES_..., BS_...)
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
    DWORD dwExStyle = 0;  ///< WS_EX_CONTEXTHELP: the caption has a help button
};

/// The procedure of a dialog: TRUE when it handled the message.
using DLGPROC = INT_PTR (*)(HWND hDialog, UINT uiMessage, WPARAM wParam, LPARAM lParam);

// Progress bar messages.
inline constexpr UINT PBM_SETPOS = WM_USER + 2;
inline constexpr UINT PBM_DELTAPOS = WM_USER + 3;  ///< answers the position before
inline constexpr UINT PBM_SETRANGE32 = WM_USER + 6;
inline constexpr UINT PBM_GETPOS = WM_USER + 8;
// Static control messages: the icon a static shows (answers the one before).
inline constexpr UINT STM_SETICON = 0x0170;
inline constexpr UINT STM_GETICON = 0x0171;

/// Makes the dialog with `hOwner` as owner (null: none), sends it
/// WM_INITDIALOG with `lParam`, reports it to the presenter and runs its
/// messages until EndDialog; then destroys it and returns EndDialog's result.
/// -1 when the dialog cannot be made.
QDPLATFORM_API INT_PTR DialogBoxIndirectParam(HINSTANCE hInstance, const DialogTemplate& oTemplate,
                                              HWND hOwner, DLGPROC pfnDialog, LPARAM lParam);
/// Makes the dialog from template resource `iTemplateId` of `hModule`
/// (platform/windows/moduleresources.h) and runs it through the presenter:
/// WM_INITDIALOG with `lParam`, then the presenter types and presses until
/// the dialog ends. Returns EndDialog's result; -1 when the template is
/// missing (ERROR_RESOURCE_NAME_NOT_FOUND), the dialog cannot be made, the
/// presenter cannot show it (ERROR_CANCELLED) or leaves it open.
QDPLATFORM_API INT_PTR DialogBoxParam(HINSTANCE hModule, int iTemplateId, HWND hOwner,
                                      DLGPROC pfnDialog, LPARAM lParam);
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
