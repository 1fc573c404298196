// Dialogs, their controls and their modal loop.
#include "platform/windows/dialogs.h"

#include "platform/core/lasterror.h"
#include "platform/presenter/ipresenter.h"
#include "platform/windows/messagewindow.h"

#include <algorithm>
#include <mutex>
#include <string>

namespace platform
{

namespace
{

constexpr const WCHAR* s_pszDialogClass = u"#32770";
constexpr const WCHAR* s_pszRecordProperty = u"qd.dialog";

/// What a dialog keeps beside its window.
struct DialogRecord
{
    DLGPROC pfnDialog = nullptr;
    int iTemplateId = 0;
    bool bEnded = false;
    INT_PTR iResult = 0;
};

/// The state of a progress bar, kept in its user data.
struct ProgressState
{
    int iLow = 0;
    int iHigh = 100;
    int iPosition = 0;
};

DialogRecord* RecordOf(HWND hDialog)
{
    return static_cast<DialogRecord*>(GetProp(hDialog, s_pszRecordProperty));
}

// Reports what the dialog shows: caption, the first static text, the bar.
void Report(HWND hDialog, bool bVisible)
{
    std::u16string sMessage;
    int iPosition = 0;
    int iRange = 0;
    for (const int iId : {1229})
    {
        if (const HWND hText = GetDlgItem(hDialog, iId))
            sMessage = GetWindowText(hText);
    }
    if (const HWND hBar = GetDlgItem(hDialog, 1228))
    {
        if (const auto* poState =
                reinterpret_cast<const ProgressState*>(GetWindowLongPtr(hBar, GWLP_USERDATA)))
        {
            iPosition = poState->iPosition;
            iRange = poState->iHigh - poState->iLow;
        }
    }
    IPresenter::Default().ShowActivity(hDialog, GetWindowText(hDialog), sMessage, iPosition, iRange,
                                       bVisible);
}

LRESULT DialogProcedure(HWND hDialog, UINT uiMessage, WPARAM wParam, LPARAM lParam)
{
    DialogRecord* poRecord = RecordOf(hDialog);
    if (poRecord != nullptr && poRecord->pfnDialog != nullptr &&
        poRecord->pfnDialog(hDialog, uiMessage, wParam, lParam) != FALSE)
        return TRUE;
    if (uiMessage == WM_CLOSE)
        return 0;  // a dialog ends through its procedure, not by default
    const LRESULT iResult = DefWindowProc(hDialog, uiMessage, wParam, lParam);
    if (uiMessage == WM_SETTEXT && poRecord != nullptr)
        Report(hDialog, true);
    return iResult;
}

LRESULT StaticProcedure(HWND hWindow, UINT uiMessage, WPARAM wParam, LPARAM lParam)
{
    const LRESULT iResult = DefWindowProc(hWindow, uiMessage, wParam, lParam);
    if (uiMessage == WM_SETTEXT)
    {
        const HWND hDialog = GetParent(hWindow);
        if (RecordOf(hDialog) != nullptr)
            Report(hDialog, true);
    }
    return iResult;
}

LRESULT ProgressProcedure(HWND hWindow, UINT uiMessage, WPARAM wParam, LPARAM lParam)
{
    auto* poState = reinterpret_cast<ProgressState*>(GetWindowLongPtr(hWindow, GWLP_USERDATA));
    if (uiMessage == WM_NCCREATE)
    {
        SetWindowLongPtr(hWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new ProgressState()));
        return TRUE;
    }
    if (uiMessage == WM_NCDESTROY)
    {
        delete poState;
        SetWindowLongPtr(hWindow, GWLP_USERDATA, 0);
        return 0;
    }
    if (poState == nullptr)
        return DefWindowProc(hWindow, uiMessage, wParam, lParam);
    LRESULT iResult = 0;
    switch (uiMessage)
    {
        case PBM_SETRANGE32:
            iResult = static_cast<LRESULT>((static_cast<unsigned>(poState->iHigh) << 16) |
                                           (poState->iLow & 0xFFFF));
            poState->iLow = static_cast<int>(wParam);
            poState->iHigh = static_cast<int>(lParam);
            poState->iPosition = std::clamp(poState->iPosition, poState->iLow,
                                            std::max(poState->iLow, poState->iHigh));
            break;
        case PBM_SETPOS:
            iResult = poState->iPosition;
            poState->iPosition = std::clamp(static_cast<int>(wParam), poState->iLow,
                                            std::max(poState->iLow, poState->iHigh));
            break;
        case PBM_DELTAPOS:
            iResult = poState->iPosition;
            poState->iPosition = std::clamp(poState->iPosition + static_cast<int>(wParam),
                                            poState->iLow, std::max(poState->iLow, poState->iHigh));
            break;
        case PBM_GETPOS:
            return poState->iPosition;
        default:
            return DefWindowProc(hWindow, uiMessage, wParam, lParam);
    }
    const HWND hDialog = GetParent(hWindow);
    if (RecordOf(hDialog) != nullptr)
        Report(hDialog, true);
    return iResult;
}

// The system classes of dialogs and their controls, registered once.
void RegisterSystemClasses()
{
    static std::once_flag s_oOnce;
    std::call_once(s_oOnce,
                   []
                   {
                       const struct
                       {
                           const WCHAR* pszName;
                           WNDPROC pfnProcedure;
                       } s_aClasses[] = {{s_pszDialogClass, DialogProcedure},
                                         {u"Static", StaticProcedure},
                                         {u"msctls_progress32", ProgressProcedure}};
                       for (const auto& oEntry : s_aClasses)
                       {
                           WNDCLASSEXW oClass{};
                           oClass.cbSize = sizeof oClass;
                           oClass.lpfnWndProc = oEntry.pfnProcedure;
                           oClass.lpszClassName = oEntry.pszName;
                           RegisterClassEx(oClass);  // hInstance null: a class of the system
                       }
                   });
}

}  // namespace

INT_PTR DialogBoxIndirectParam(HINSTANCE hInstance, const DialogTemplate& oTemplate, HWND hOwner,
                               DLGPROC pfnDialog, LPARAM lParam)
{
    RegisterSystemClasses();
    const HWND hDialog = CreateWindowEx(
        0, s_pszDialogClass, oTemplate.pszCaption != nullptr ? oTemplate.pszCaption : u"",
        WS_VISIBLE, 0, 0, oTemplate.cx, oTemplate.cy, hOwner, nullptr, hInstance, nullptr);
    if (hDialog == nullptr)
        return -1;
    DialogRecord oRecord;
    oRecord.iTemplateId = oTemplate.iTemplateId;
    SetProp(hDialog, s_pszRecordProperty, &oRecord);
    HWND hFirst = nullptr;
    for (int i = 0; i < oTemplate.cControls; ++i)
    {
        const DialogControl& oControl = oTemplate.paControls[i];
        RECT oRect = oControl.rcPosition;
        MapDialogRect(hDialog, oRect);
        const HWND hControl = CreateWindowEx(
            0, oControl.pszClass, oControl.pszText != nullptr ? oControl.pszText : u"",
            WS_CHILD | WS_VISIBLE, oRect.left, oRect.top, oRect.right - oRect.left,
            oRect.bottom - oRect.top, hDialog,
            reinterpret_cast<HMENU>(static_cast<std::intptr_t>(oControl.iId)), hInstance, nullptr);
        if (hFirst == nullptr)
            hFirst = hControl;
    }
    oRecord.pfnDialog = pfnDialog;
    if (pfnDialog != nullptr)
        pfnDialog(hDialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(hFirst), lParam);
    Report(hDialog, true);
    MSG oMessage;
    while (!oRecord.bEnded)
    {
        const BOOL iGot = GetMessage(&oMessage, nullptr, 0, 0);
        if (iGot == 0)
        {
            PostQuitMessage(static_cast<int>(oMessage.wParam));  // for the outer loop
            break;
        }
        if (iGot < 0)
            break;
        DispatchMessage(&oMessage);
    }
    Report(hDialog, false);
    RemoveProp(hDialog, s_pszRecordProperty);
    DestroyWindow(hDialog);
    return oRecord.iResult;
}

bool EndDialog(HWND hDialog, INT_PTR iResult)
{
    DialogRecord* poRecord = RecordOf(hDialog);
    if (poRecord == nullptr)
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    poRecord->bEnded = true;
    poRecord->iResult = iResult;
    PostMessage(hDialog, WM_NULL, 0, 0);  // wakes the dialog's loop
    return true;
}

HWND GetDlgItem(HWND hDialog, int iId)
{
    return hDialog == nullptr ? nullptr : FindChildWindow(hDialog, iId);
}

LRESULT SendDlgItemMessage(HWND hDialog, int iId, UINT uiMessage, WPARAM wParam, LPARAM lParam)
{
    const HWND hControl = GetDlgItem(hDialog, iId);
    return hControl == nullptr ? 0 : SendMessage(hControl, uiMessage, wParam, lParam);
}

bool SetDlgItemText(HWND hDialog, int iId, const WCHAR* pszText)
{
    return SendDlgItemMessage(hDialog, iId, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(pszText)) != 0;
}

int GetDialogTemplateId(HWND hDialog)
{
    const DialogRecord* poRecord = RecordOf(hDialog);
    return poRecord == nullptr ? 0 : poRecord->iTemplateId;
}

}  // namespace platform
