// Dialogs, their controls and their modal loop.
#include "platform/windows/dialogs.h"

#include "platform/core/lasterror.h"
#include "platform/presenter/ipresenter.h"
#include "platform/windows/dialogcontrols.h"
#include "platform/windows/messagewindow.h"
#include "platform/windows/moduleresources.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace platform
{

namespace
{

// Builds a modal dialog from a template, runs it until it is ended and returns its result. Both
// entry points lead to RunDialog, which keeps a DialogRecord on its own stack and attaches it to
// the window as a property; the window procedures and EndDialog find their state through that
// property. A dialog built from a template in code pumps messages and reports its caption, text
// and bar to the presenter, while one from a template resource is worked by the presenter through
// a DialogSession. The order in RunDialog matters: record attached, controls made, caller's
// procedure set, WM_INITDIALOG, run, properties removed, window destroyed.
constexpr const WCHAR* s_pszDialogClass = u"#32770";
constexpr const WCHAR* s_pszRecordProperty = u"qd.dialog";

/// What a dialog keeps beside its window.
struct DialogRecord
{
    // Stays null until the controls exist; until then DialogProcedure uses default handling.
    DLGPROC pfnDialog = nullptr;
    int iTemplateId = 0;
    // Ending a dialog only sets this flag. The message loop and DialogSession look at it, and
    // RunDialog then does the destroying.
    bool bEnded = false;
    bool bAsksUser = false;  ///< made from a template resource: the presenter works it
    // Stays 0 when WM_QUIT stops the loop before anyone called EndDialog.
    INT_PTR iResult = 0;
    std::vector<HWND> vhControls;  ///< in template order
};

constexpr LSTATUS ERROR_CANCELLED_BY_PRESENTER = 1223;  // ERROR_CANCELLED
constexpr LSTATUS ERROR_TEMPLATE_NOT_FOUND = 1814;      // ERROR_RESOURCE_NAME_NOT_FOUND

/// The state of a progress bar, kept in its user data.
struct ProgressState
{
    int iLow = 0;
    int iHigh = 100;
    int iPosition = 0;
};

// Null for a window that is no dialog, and for a dialog before its record is attached or after it
// is removed, so callers test for it. The pointer leads into RunDialog's stack frame and must not
// be kept beyond the current message.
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
    // The message text comes from the control with id 1229; without such a control it stays empty.
    for (const int iId : {1229})
    {
        if (const HWND hText = GetDlgItem(hDialog, iId))
            sMessage = GetWindowText(hText);
    }
    // The user data of control 1228 is read as a ProgressState, so a template may give this id
    // only to a progress bar. Without a bar, position and range are both reported as 0.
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

// Offers each message to the caller's procedure first. A nonzero answer ends the handling with
// TRUE, so a WM_SETTEXT taken there is neither stored by the default handling nor reported.
LRESULT DialogProcedure(HWND hDialog, UINT uiMessage, WPARAM wParam, LPARAM lParam)
{
    DialogRecord* poRecord = RecordOf(hDialog);
    if (poRecord != nullptr && poRecord->pfnDialog != nullptr &&
        poRecord->pfnDialog(hDialog, uiMessage, wParam, lParam) != FALSE)
        return TRUE;
    // WM_CLOSE stops here and does not reach DefWindowProc, whose usual answer is to destroy the
    // window while RunDialog is still using it.
    if (uiMessage == WM_CLOSE)
    {
        // The close box of a dialog that asks the user takes its Cancel path;
        // other dialogs end through their procedure only.
        if (poRecord != nullptr && poRecord->bAsksUser)
            SendMessage(hDialog, WM_COMMAND, MakeWParam(IDCANCEL, BN_CLICKED), 0);
        return 0;
    }
    // Default handling runs first because Report reads the caption back from the window and would
    // otherwise show the old one.
    const LRESULT iResult = DefWindowProc(hDialog, uiMessage, wParam, lParam);
    if (uiMessage == WM_SETTEXT && poRecord != nullptr && !poRecord->bAsksUser)
        Report(hDialog, true);
    return iResult;
}

// Keeps the icon handle in the window's user data. SetWindowLongPtr returns the value it replaces,
// which is just what STM_SETICON has to answer: the icon before, or 0 the first time.
LRESULT StaticProcedure(HWND hWindow, UINT uiMessage, WPARAM wParam, LPARAM lParam)
{
    if (uiMessage == STM_SETICON)
        return SetWindowLongPtr(hWindow, GWLP_USERDATA, static_cast<LONG_PTR>(wParam));
    if (uiMessage == STM_GETICON)
        return GetWindowLongPtr(hWindow, GWLP_USERDATA);
    const LRESULT iResult = DefWindowProc(hWindow, uiMessage, wParam, lParam);
    if (uiMessage == WM_SETTEXT)
    {
        // The parent need not be a dialog; RecordOf then gives null and the new text is not
        // reported.
        const HWND hDialog = GetParent(hWindow);
        const DialogRecord* poRecord = RecordOf(hDialog);
        if (poRecord != nullptr && !poRecord->bAsksUser)
            Report(hDialog, true);
    }
    return iResult;
}

// Owns a ProgressState from WM_NCCREATE to WM_NCDESTROY. Messages that set the range or position
// leave the switch and end in a Report, while PBM_GETPOS and unknown messages return directly and
// report nothing.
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
        // With the pointer cleared, a later message takes the null path below, and Report skips
        // the bar instead of reading freed memory.
        SetWindowLongPtr(hWindow, GWLP_USERDATA, 0);
        return 0;
    }
    if (poState == nullptr)
        return DefWindowProc(hWindow, uiMessage, wParam, lParam);
    LRESULT iResult = 0;
    switch (uiMessage)
    {
        case PBM_SETRANGE32:
            // Answers the old limits packed in one value, high limit in the upper 16 bits and low
            // limit in the lower 16: 0 to 100 gives 100 << 16 = 6553600.
            iResult = static_cast<LRESULT>((static_cast<unsigned>(poState->iHigh) << 16) |
                                           (poState->iLow & 0xFFFF));
            poState->iLow = static_cast<int>(wParam);
            poState->iHigh = static_cast<int>(lParam);
            // Pulls the position into the new range: 80 becomes 50 when the range changes to 0 to
            // 50. The std::max covers a high limit below the low one, since std::clamp is
            // undefined for reversed bounds; 10 to 5 then pins the position at 10.
            poState->iPosition = std::clamp(poState->iPosition, poState->iLow,
                                            std::max(poState->iLow, poState->iHigh));
            break;
        case PBM_SETPOS:
            iResult = poState->iPosition;
            // The new position is held within the range, so 150 is stored as 100 with the default
            // limits. The answer is the position before.
            poState->iPosition = std::clamp(static_cast<int>(wParam), poState->iLow,
                                            std::max(poState->iLow, poState->iHigh));
            break;
        case PBM_DELTAPOS:
            iResult = poState->iPosition;
            // wParam is taken as a signed step, so a negative one moves the bar back. From 95 a
            // step of 10 stops at 100 and answers 95.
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
    // Dialogs may be started from several threads. call_once lets one thread register the classes
    // while the others wait until it is done.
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
    // Stands outside the once block and runs for each dialog, so it has to tolerate repeated
    // calls.
    RegisterDialogControlClasses();
}

// Runs what the dialog's thread has posted to itself, without waiting.
void RunPostedMessages()
{
    MSG oMessage;
    // The null window filter takes messages for any window of this thread, not only the dialog's.
    while (PeekMessage(&oMessage, nullptr, 0, 0, PM_REMOVE))
    {
        if (oMessage.message == WM_QUIT)
        {
            // PeekMessage has already removed the quit message. Without posting it again, the loop
            // further out would go on running.
            PostQuitMessage(static_cast<int>(oMessage.wParam));  // for the outer loop
            return;
        }
        DispatchMessage(&oMessage);
    }
}

/// The presenter's view of a dialog that asks the user.
class DialogSession final : public IDialogSession
{
public:
    // Keeps a reference to the record, so IsEnded and Usable see an EndDialog at once. The session
    // must not outlive the RunDialog call that owns the record.
    DialogSession(HWND hDialog, const DialogRecord& oRecord)
        : m_hDialog(hDialog), m_oRecord(oRecord)
    {
    }

    int GetTemplateId() const override { return m_oRecord.iTemplateId; }
    std::u16string GetCaption() const override { return GetWindowText(m_hDialog); }

    // Builds a fresh snapshot on each call, in template order, by asking the controls themselves.
    // The presenter has to call again to see what a key or click changed.
    std::vector<Control> GetControls() const override
    {
        std::vector<Control> voControls;
        for (const HWND hControl : m_oRecord.vhControls)
        {
            // The dialog's own code may destroy a control while its handle is still listed in the
            // record.
            if (!IsWindow(hControl))
                continue;
            Control oControl{};
            oControl.iId = static_cast<int>(GetWindowLongPtr(hControl, GWLP_ID));
            oControl.sClass = ClassByName(hControl);
            oControl.dwStyle = static_cast<DWORD>(GetWindowLongPtr(hControl, GWL_STYLE));
            oControl.bEnabled = IsWindowEnabled(hControl);
            oControl.bVisible = IsWindowVisible(hControl);
            oControl.bPassword =
                oControl.sClass == u"Edit" && SendMessage(hControl, EM_GETPASSWORDCHAR, 0, 0) != 0;
            // The text of a password edit is left out; the presenter gets an empty sText with
            // bPassword set.
            if (!oControl.bPassword)
                oControl.sText = GetWindowText(hControl);
            // -1 stands for no selection. A ComboBox overwrites it with CB_GETCURSEL, whose CB_ERR
            // for no choice is also -1.
            oControl.iSelection = -1;
            // Only BST_CHECKED counts, so a box in the indeterminate state is given as not
            // checked.
            if (oControl.sClass == u"Button")
                oControl.bChecked = SendMessage(hControl, BM_GETCHECK, 0, 0) == BST_CHECKED;
            if (oControl.sClass == u"ComboBox")
            {
                const auto iCount = static_cast<int>(SendMessage(hControl, CB_GETCOUNT, 0, 0));
                for (int i = 0; i < iCount; ++i)
                {
                    std::u16string sItem(static_cast<std::size_t>(SendMessage(
                                             hControl, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0)),
                                         u'\0');
                    // CB_GETLBTEXTLEN leaves out the terminator that CB_GETLBTEXT writes, hence
                    // one more element: "two" has length 3 and needs 4.
                    std::vector<WCHAR> vchBuffer(sItem.size() + 1);
                    SendMessage(hControl, CB_GETLBTEXT, static_cast<WPARAM>(i),
                                reinterpret_cast<LPARAM>(vchBuffer.data()));
                    oControl.vsItems.emplace_back(vchBuffer.data());
                }
                oControl.iSelection = static_cast<int>(SendMessage(hControl, CB_GETCURSEL, 0, 0));
            }
            voControls.push_back(std::move(oControl));
        }
        return voControls;
    }

    // Replaces the edit's text by sending one WM_CHAR per character, so its style and limit apply
    // as they do to a user. True means that the edit was usable, not that it accepted every
    // character.
    bool Type(int iId, std::u16string_view sText) override
    {
        const HWND hEdit = Usable(iId, u"Edit");
        if (hEdit == nullptr)
            return false;
        SetFocus(hEdit);
        // Selects the whole text, so the first character typed replaces what was there.
        SendMessage(hEdit, EM_SETSEL, 0, -1);
        // With no character to replace the selection, a backspace deletes it and leaves the edit
        // empty.
        if (sText.empty())
            SendMessage(hEdit, WM_CHAR, VK_BACK, 0);
        for (const WCHAR ch : sText)
        {
            // A character can make the edit notify the dialog, and the dialog's code may then end
            // the dialog or destroy the edit. Both are checked before the next character goes out.
            if (m_oRecord.bEnded || !IsWindow(hEdit))
                break;
            SendMessage(hEdit, WM_CHAR, ch, 0);
        }
        RunPostedMessages();
        return true;
    }

    // Puts the text through the clipboard so that the edit handles it as a real paste. SendMessage
    // returns after WM_PASTE is handled, so the earlier clipboard text can be put back right away.
    bool Paste(int iId, std::u16string_view sText) override
    {
        const HWND hEdit = Usable(iId, u"Edit");
        if (hEdit == nullptr)
            return false;
        SetFocus(hEdit);
        SendMessage(hEdit, EM_SETSEL, 0, -1);
        const std::u16string sBefore = GetClipboardText();
        SetClipboardText(sText);
        SendMessage(hEdit, WM_PASTE, 0, 0);
        SetClipboardText(sBefore);
        RunPostedMessages();
        return true;
    }

    bool Select(int iId, int iIndex) override
    {
        const HWND hList = Usable(iId, u"ComboBox");
        if (hList == nullptr ||
            SendMessage(hList, CB_SETCURSEL, static_cast<WPARAM>(iIndex), 0) == CB_ERR)
            return false;
        // CB_SETCURSEL sends no notice when code makes the choice, so the CBN_SELCHANGE that a
        // user's choice would cause is sent here.
        SendMessage(m_hDialog, WM_COMMAND, MakeWParam(static_cast<WORD>(iId), CBN_SELCHANGE),
                    reinterpret_cast<LPARAM>(hList));
        RunPostedMessages();
        return true;
    }

    bool Press(int iId) override
    {
        const HWND hButton = Usable(iId, u"Button");
        if (hButton == nullptr)
            return false;
        SendMessage(hButton, BM_CLICK, 0, 0);
        // The click may have posted further messages. Running them now lets the presenter see the
        // settled state, or IsEnded, on return.
        RunPostedMessages();
        return true;
    }

    // Only asks for the close: DialogProcedure turns it into an IDCANCEL command, and the dialog
    // stays open unless its procedure calls EndDialog.
    void Close() override
    {
        SendMessage(m_hDialog, WM_CLOSE, 0, 0);
        RunPostedMessages();
    }

    bool IsEnded() const override { return m_oRecord.bEnded; }

private:
    static std::u16string ClassByName(HWND hControl)
    {
        // A subclassed control keeps its class: the dialog noted it when made.
        const auto* pszClass = static_cast<const WCHAR*>(GetProp(hControl, u"qd.class"));
        // The property holds the template's own string pointer, so the template must live as long
        // as the dialog runs. A control without the property gets an empty name, which matches no
        // class asked for here.
        return pszClass == nullptr ? std::u16string() : std::u16string(pszClass);
    }

    // The control when it is there, of that class, enabled, visible and the
    // dialog still open; else null.
    HWND Usable(int iId, std::u16string_view sClass) const
    {
        if (m_oRecord.bEnded)
            return nullptr;
        const HWND hControl = GetDlgItem(m_hDialog, iId);
        if (hControl == nullptr || ClassByName(hControl) != sClass || !IsWindowEnabled(hControl) ||
            !IsWindowVisible(hControl))
            return nullptr;
        return hControl;
    }

    HWND m_hDialog;
    const DialogRecord& m_oRecord;
};

}  // namespace

namespace
{

// Blocks until the dialog has ended. bAsksUser picks between being driven by the presenter and the
// message loop.
INT_PTR RunDialog(HINSTANCE hInstance, const DialogTemplate& oTemplate, HWND hOwner,
                  DLGPROC pfnDialog, LPARAM lParam, bool bAsksUser)
{
    RegisterSystemClasses();
    // MapDialogRect needs an existing window, so the dialog is made with the unconverted numbers
    // and resized just below.
    const HWND hDialog =
        CreateWindowEx(oTemplate.dwExStyle, s_pszDialogClass,
                       oTemplate.pszCaption != nullptr ? oTemplate.pszCaption : u"", WS_VISIBLE, 0,
                       0, oTemplate.cx, oTemplate.cy, hOwner, nullptr, hInstance, nullptr);
    if (hDialog == nullptr)
        return -1;
    // The template's size is in dialog units, as its controls' are.
    RECT oSize{0, 0, oTemplate.cx, oTemplate.cy};
    MapDialogRect(hDialog, oSize);
    SetWindowPos(hDialog, nullptr, 0, 0, oSize.right, oSize.bottom, SWP_NOMOVE);
    DialogRecord oRecord;
    oRecord.iTemplateId = oTemplate.iTemplateId;
    oRecord.bAsksUser = bAsksUser;
    // Attached before the controls are made, so messages they cause already find the record,
    // though no caller's procedure yet.
    SetProp(hDialog, s_pszRecordProperty, &oRecord);
    HWND hFirst = nullptr;
    for (int i = 0; i < oTemplate.cControls; ++i)
    {
        const DialogControl& oControl = oTemplate.paControls[i];
        RECT oRect = oControl.rcPosition;
        MapDialogRect(hDialog, oRect);
        const HWND hControl = CreateWindowEx(
            0, oControl.pszClass, oControl.pszText != nullptr ? oControl.pszText : u"",
            WS_CHILD | WS_VISIBLE | oControl.dwStyle, oRect.left, oRect.top,
            oRect.right - oRect.left, oRect.bottom - oRect.top, hDialog,
            reinterpret_cast<HMENU>(static_cast<std::intptr_t>(oControl.iId)), hInstance, nullptr);
        // A control that cannot be made is left out and the dialog runs without it; GetDlgItem
        // then finds no control made from that entry.
        if (hControl == nullptr)
            continue;
        // The class name stays with the control when its procedure is replaced.
        SetProp(hControl, u"qd.class", const_cast<WCHAR*>(oControl.pszClass));
        oRecord.vhControls.push_back(hControl);
        if (hFirst == nullptr)
            hFirst = hControl;
    }
    // Set only now, so WM_INITDIALOG is the first message the caller's procedure gets and the
    // controls already exist by then.
    oRecord.pfnDialog = pfnDialog;
    if (pfnDialog != nullptr)
        pfnDialog(hDialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(hFirst), lParam);
    if (bAsksUser)
    {
        // Handles what WM_INITDIALOG posted before the presenter looks. If the dialog has ended by
        // now, DriveDialog is not called and the result from EndDialog stands.
        RunPostedMessages();
        DialogSession oSession(hDialog, oRecord);
        if (!oRecord.bEnded && !IPresenter::Default().DriveDialog(oSession))
        {
            // A false from DriveDialog sets the result to -1, even if EndDialog had stored another
            // one meanwhile.
            oRecord.bEnded = true;
            oRecord.iResult = -1;
            SetLastError(ERROR_CANCELLED_BY_PRESENTER);
        }
        if (!oRecord.bEnded)
        {
            oRecord.bEnded = true;
            oRecord.iResult = -1;  // the presenter left it open: nobody accepted it
            SetLastError(ERROR_CANCELLED_BY_PRESENTER);
        }
    }
    else
    {
        Report(hDialog, true);
        MSG oMessage;
        // Not entered when WM_INITDIALOG already ended the dialog. GetMessage blocks, so EndDialog
        // has to post a message for a new bEnded to be noticed.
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
        // Comes before the cleanup because Report still reads the caption, text and bar from the
        // living windows.
        Report(hDialog, false);
    }
    for (const HWND hControl : oRecord.vhControls)
        RemoveProp(hControl, u"qd.class");
    // Removed before DestroyWindow, so messages sent during destruction find no record and get
    // default handling rather than the caller's procedure.
    RemoveProp(hDialog, s_pszRecordProperty);
    DestroyWindow(hDialog);
    return oRecord.iResult;
}

}  // namespace

INT_PTR DialogBoxIndirectParam(HINSTANCE hInstance, const DialogTemplate& oTemplate, HWND hOwner,
                               DLGPROC pfnDialog, LPARAM lParam)
{
    return RunDialog(hInstance, oTemplate, hOwner, pfnDialog, lParam, false);
}

INT_PTR DialogBoxParam(HINSTANCE hModule, int iTemplateId, HWND hOwner, DLGPROC pfnDialog,
                       LPARAM lParam)
{
    const DialogTemplate* poTemplate = FindDialogResource(hModule, iTemplateId);
    if (poTemplate == nullptr)
    {
        SetLastError(ERROR_TEMPLATE_NOT_FOUND);
        return -1;
    }
    // The template is passed by reference and read while the dialog is built and run, so the
    // resource must stay in place until this returns.
    return RunDialog(hModule, *poTemplate, hOwner, pfnDialog, lParam, true);
}

// Marks the dialog as ended but leaves the window alive, so a dialog procedure may still use its
// controls after this call. Until RunDialog returns, a second call replaces the result.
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
    // 0 can mean a missing control as well as a control that answered 0.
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
