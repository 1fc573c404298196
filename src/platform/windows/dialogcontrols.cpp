// The input controls of dialogs and the small services around them.
#include "platform/windows/dialogcontrols.h"

#include "platform/core/lasterror.h"
#include "platform/windows/messagewindow.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace platform
{

namespace
{

/// What an edit control keeps beside its text.
struct EditState
{
    int iLimit = kDefaultEditLimit;
    int iSelectionStart = 0;
    int iSelectionEnd = 0;
    WCHAR chPassword = 0;
};

/// The entries of a drop-down list.
struct ComboState
{
    std::vector<std::u16string> vsItems;
    int iSelection = -1;
};

DWORD StyleOf(HWND hWindow)
{
    return static_cast<DWORD>(GetWindowLongPtr(hWindow, GWL_STYLE));
}

void Notify(HWND hControl, WORD uiCode)
{
    const HWND hParent = GetParent(hControl);
    if (hParent == nullptr || hParent == HWND_MESSAGE)
        return;
    const auto uiId = static_cast<WORD>(GetWindowLongPtr(hControl, GWLP_ID));
    SendMessage(hParent, WM_COMMAND, MakeWParam(uiId, uiCode), reinterpret_cast<LPARAM>(hControl));
}

template <typename State>
State* StateOf(HWND hWindow)
{
    return reinterpret_cast<State*>(GetWindowLongPtr(hWindow, GWLP_USERDATA));
}

// Replaces the selection with `sInsert` when the result fits the limit;
// false (and nothing changed) when it does not.
bool ReplaceSelection(HWND hEdit, EditState& oState, std::u16string_view sInsert)
{
    std::u16string sText = GetWindowText(hEdit);
    const int iLength = static_cast<int>(sText.size());
    const int iStart =
        std::clamp(std::min(oState.iSelectionStart, oState.iSelectionEnd), 0, iLength);
    const int iEnd = std::clamp(std::max(oState.iSelectionStart, oState.iSelectionEnd), 0, iLength);
    if (iLength - (iEnd - iStart) + static_cast<int>(sInsert.size()) > oState.iLimit)
        return false;
    sText.replace(static_cast<std::size_t>(iStart), static_cast<std::size_t>(iEnd - iStart),
                  sInsert);
    DefWindowProc(hEdit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(sText.c_str()));
    oState.iSelectionStart = oState.iSelectionEnd = iStart + static_cast<int>(sInsert.size());
    return true;
}

LRESULT EditProcedure(HWND hEdit, UINT uiMessage, WPARAM wParam, LPARAM lParam)
{
    auto* poState = StateOf<EditState>(hEdit);
    if (uiMessage == WM_NCCREATE)
    {
        auto* poNew = new EditState();
        if ((StyleOf(hEdit) & ES_PASSWORD) != 0)
            poNew->chPassword = u'*';
        SetWindowLongPtr(hEdit, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(poNew));
        return TRUE;
    }
    if (uiMessage == WM_NCDESTROY)
    {
        if (poState != nullptr)
        {
            // The text may be a passcode: it is overwritten in place before
            // the control goes.
            std::u16string sText = GetWindowText(hEdit);
            std::fill(sText.begin(), sText.end(), u'0');
            DefWindowProc(hEdit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(sText.c_str()));
            std::fill(sText.begin(), sText.end(), u'\0');
            DefWindowProc(hEdit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u""));
        }
        delete poState;
        SetWindowLongPtr(hEdit, GWLP_USERDATA, 0);
        return 0;
    }
    if (poState == nullptr)
        return DefWindowProc(hEdit, uiMessage, wParam, lParam);
    const bool bReadOnly = (StyleOf(hEdit) & ES_READONLY) != 0;
    switch (uiMessage)
    {
        case WM_SETTEXT:
        {
            const LRESULT iResult = DefWindowProc(hEdit, uiMessage, wParam, lParam);
            poState->iSelectionStart = poState->iSelectionEnd = 0;
            Notify(hEdit, EN_CHANGE);
            return iResult;
        }
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(GetWindowText(hEdit).size());
        case WM_CHAR:
        {
            if (bReadOnly)
            {
                MessageBeep(0);
                return 0;
            }
            const auto ch = static_cast<WCHAR>(wParam);
            if (ch == VK_BACK)
            {
                if (poState->iSelectionStart == poState->iSelectionEnd)
                {
                    if (poState->iSelectionStart == 0)
                        return 0;
                    --poState->iSelectionStart;
                }
                ReplaceSelection(hEdit, *poState, u"");
                Notify(hEdit, EN_CHANGE);
                return 0;
            }
            if (ch < 0x20)
                return 0;
            if ((StyleOf(hEdit) & ES_NUMBER) != 0 && (ch < u'0' || ch > u'9'))
            {
                MessageBeep(0);
                return 0;
            }
            const WCHAR szInsert[] = {ch, 0};
            if (!ReplaceSelection(hEdit, *poState, szInsert))
            {
                MessageBeep(0);
                return 0;
            }
            Notify(hEdit, EN_CHANGE);
            return 0;
        }
        case WM_PASTE:
        {
            if (bReadOnly)
                return 0;
            std::u16string sInsert = GetClipboardText();
            const std::u16string sText = GetWindowText(hEdit);
            const int iSelected = std::abs(poState->iSelectionEnd - poState->iSelectionStart);
            const int iRoom =
                std::max(0, poState->iLimit - static_cast<int>(sText.size()) + iSelected);
            if (static_cast<int>(sInsert.size()) > iRoom)
            {
                sInsert.resize(static_cast<std::size_t>(iRoom));
                MessageBeep(0);
            }
            if (ReplaceSelection(hEdit, *poState, sInsert))
                Notify(hEdit, EN_CHANGE);
            return 0;
        }
        case WM_CLEAR:
            if (!bReadOnly && ReplaceSelection(hEdit, *poState, u""))
                Notify(hEdit, EN_CHANGE);
            return 0;
        case EM_GETSEL:
        {
            if (wParam != 0)
                *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(poState->iSelectionStart);
            if (lParam != 0)
                *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(poState->iSelectionEnd);
            return static_cast<LRESULT>((poState->iSelectionStart & 0xFFFF) |
                                        ((poState->iSelectionEnd & 0xFFFF) << 16));
        }
        case EM_SETSEL:
        {
            const int iLength = static_cast<int>(GetWindowText(hEdit).size());
            const auto iStart = static_cast<int>(static_cast<std::intptr_t>(wParam));
            const auto iEnd = static_cast<int>(lParam);
            if (iStart < 0)
            {
                poState->iSelectionStart = poState->iSelectionEnd;  // removes the selection
                return 0;
            }
            poState->iSelectionStart = std::min(iStart, iLength);
            poState->iSelectionEnd = iEnd < 0 ? iLength : std::min(iEnd, iLength);
            return 0;
        }
        case EM_LIMITTEXT:
            poState->iLimit =
                wParam == 0 ? 0x7FFFFFFE : static_cast<int>(std::min<WPARAM>(wParam, 0x7FFFFFFE));
            return 0;
        case EM_GETLIMITTEXT:
            return poState->iLimit;
        case EM_SETPASSWORDCHAR:
            poState->chPassword = static_cast<WCHAR>(wParam);
            return 0;
        case EM_GETPASSWORDCHAR:
            return poState->chPassword;
        case EM_SETREADONLY:
        {
            const DWORD dwStyle = StyleOf(hEdit);
            SetWindowLongPtr(hEdit, GWL_STYLE,
                             static_cast<LONG_PTR>(wParam != 0 ? dwStyle | ES_READONLY
                                                               : dwStyle & ~ES_READONLY));
            return TRUE;
        }
        default:
            return DefWindowProc(hEdit, uiMessage, wParam, lParam);
    }
}

bool IsRadio(HWND hWindow)
{
    return (StyleOf(hWindow) & BS_TYPEMASK) == BS_AUTORADIOBUTTON;
}

LRESULT ButtonProcedure(HWND hButton, UINT uiMessage, WPARAM wParam, LPARAM lParam)
{
    switch (uiMessage)
    {
        case BM_GETCHECK:
            return GetWindowLongPtr(hButton, GWLP_USERDATA);
        case BM_SETCHECK:
            SetWindowLongPtr(hButton, GWLP_USERDATA, static_cast<LONG_PTR>(wParam));
            return 0;
        case BM_CLICK:
        {
            if (!IsWindowEnabled(hButton))
                return 0;
            const DWORD dwType = StyleOf(hButton) & BS_TYPEMASK;
            if (dwType == BS_AUTOCHECKBOX)
                SetWindowLongPtr(hButton, GWLP_USERDATA,
                                 GetWindowLongPtr(hButton, GWLP_USERDATA) == 0 ? 1 : 0);
            else if (dwType == BS_AUTORADIOBUTTON)
            {
                // The radio buttons of one dialog form one group here.
                for (const HWND hSibling : GetChildWindows(GetParent(hButton)))
                {
                    if (hSibling != hButton && IsRadio(hSibling))
                        SetWindowLongPtr(hSibling, GWLP_USERDATA, 0);
                }
                SetWindowLongPtr(hButton, GWLP_USERDATA, 1);
            }
            Notify(hButton, BN_CLICKED);
            return 0;
        }
        default:
            return DefWindowProc(hButton, uiMessage, wParam, lParam);
    }
}

LRESULT ComboProcedure(HWND hCombo, UINT uiMessage, WPARAM wParam, LPARAM lParam)
{
    auto* poState = StateOf<ComboState>(hCombo);
    if (uiMessage == WM_NCCREATE)
    {
        SetWindowLongPtr(hCombo, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new ComboState()));
        return TRUE;
    }
    if (uiMessage == WM_NCDESTROY)
    {
        delete poState;
        SetWindowLongPtr(hCombo, GWLP_USERDATA, 0);
        return 0;
    }
    if (poState == nullptr)
        return DefWindowProc(hCombo, uiMessage, wParam, lParam);
    const auto iCount = static_cast<int>(poState->vsItems.size());
    switch (uiMessage)
    {
        case CB_ADDSTRING:
            poState->vsItems.emplace_back(lParam != 0 ? reinterpret_cast<const WCHAR*>(lParam)
                                                      : u"");
            return iCount;
        case CB_GETCOUNT:
            return iCount;
        case CB_GETCURSEL:
            return poState->iSelection;
        case CB_SETCURSEL:
        {
            const auto iIndex = static_cast<int>(static_cast<std::intptr_t>(wParam));
            poState->iSelection = iIndex >= 0 && iIndex < iCount ? iIndex : -1;
            return poState->iSelection < 0 ? CB_ERR : poState->iSelection;
        }
        case CB_GETLBTEXTLEN:
        case CB_GETLBTEXT:
        {
            const auto iIndex = static_cast<int>(static_cast<std::intptr_t>(wParam));
            if (iIndex < 0 || iIndex >= iCount)
                return CB_ERR;
            const std::u16string& sItem = poState->vsItems[static_cast<std::size_t>(iIndex)];
            if (uiMessage == CB_GETLBTEXT && lParam != 0)
                std::copy(sItem.c_str(), sItem.c_str() + sItem.size() + 1,
                          reinterpret_cast<WCHAR*>(lParam));
            return static_cast<LRESULT>(sItem.size());
        }
        case CB_RESETCONTENT:
            poState->vsItems.clear();
            poState->iSelection = -1;
            return 0;
        default:
            return DefWindowProc(hCombo, uiMessage, wParam, lParam);
    }
}

std::mutex& ClipboardMutex()
{
    static std::mutex* const s_poMutex = new std::mutex;
    return *s_poMutex;
}

std::u16string& ClipboardText()
{
    static std::u16string* const s_psText = new std::u16string;
    return *s_psText;
}

std::atomic<std::uint64_t> g_uiBeeps{0};
thread_local HWND t_hFocus = nullptr;

}  // namespace

void RegisterDialogControlClasses()
{
    static std::once_flag s_oOnce;
    std::call_once(s_oOnce,
                   []
                   {
                       const struct
                       {
                           const WCHAR* pszName;
                           WNDPROC pfnProcedure;
                       } s_aClasses[] = {{u"Edit", EditProcedure},
                                         {u"Button", ButtonProcedure},
                                         {u"ComboBox", ComboProcedure}};
                       for (const auto& oEntry : s_aClasses)
                       {
                           WNDCLASSEXW oClass{};
                           oClass.cbSize = sizeof oClass;
                           oClass.lpfnWndProc = oEntry.pfnProcedure;
                           oClass.lpszClassName = oEntry.pszName;
                           RegisterClassEx(oClass);
                       }
                   });
}

LRESULT CallWindowProc(WNDPROC pfnPrevious, HWND hWindow, UINT uiMessage, WPARAM wParam,
                       LPARAM lParam)
{
    return pfnPrevious == nullptr ? DefWindowProc(hWindow, uiMessage, wParam, lParam)
                                  : pfnPrevious(hWindow, uiMessage, wParam, lParam);
}

bool EnableWindow(HWND hWindow, bool bEnable)
{
    const DWORD dwStyle = StyleOf(hWindow);
    const bool bWasDisabled = (dwStyle & WS_DISABLED) != 0;
    if (!IsWindow(hWindow))
        return false;
    SetWindowLongPtr(
        hWindow, GWL_STYLE,
        static_cast<LONG_PTR>(bEnable ? dwStyle & ~WS_DISABLED : dwStyle | WS_DISABLED));
    if (bWasDisabled == bEnable)
        SendMessage(hWindow, WM_ENABLE, bEnable ? 1 : 0, 0);
    return bWasDisabled;
}

bool IsWindowEnabled(HWND hWindow)
{
    return IsWindow(hWindow) && (StyleOf(hWindow) & WS_DISABLED) == 0;
}

bool ShowWindow(HWND hWindow, int iCommand)
{
    const DWORD dwStyle = StyleOf(hWindow);
    SetWindowLongPtr(
        hWindow, GWL_STYLE,
        static_cast<LONG_PTR>(iCommand == SW_HIDE ? dwStyle & ~WS_VISIBLE : dwStyle | WS_VISIBLE));
    return (dwStyle & WS_VISIBLE) != 0;
}

HWND SetFocus(HWND hWindow)
{
    const HWND hBefore = t_hFocus;
    t_hFocus = hWindow;
    return hBefore;
}

HWND GetFocus()
{
    return IsWindow(t_hFocus) ? t_hFocus : nullptr;
}

std::u16string GetDlgItemText(HWND hDialog, int iId)
{
    const HWND hControl = hDialog == nullptr ? nullptr : FindChildWindow(hDialog, iId);
    return hControl == nullptr ? std::u16string() : GetWindowText(hControl);
}

bool CheckDlgButton(HWND hDialog, int iId, UINT uiCheck)
{
    const HWND hButton = hDialog == nullptr ? nullptr : FindChildWindow(hDialog, iId);
    if (hButton == nullptr)
        return false;
    SendMessage(hButton, BM_SETCHECK, uiCheck, 0);
    return true;
}

UINT IsDlgButtonChecked(HWND hDialog, int iId)
{
    const HWND hButton = hDialog == nullptr ? nullptr : FindChildWindow(hDialog, iId);
    return hButton == nullptr ? 0 : static_cast<UINT>(SendMessage(hButton, BM_GETCHECK, 0, 0));
}

bool CheckRadioButton(HWND hDialog, int iFirst, int iLast, int iCheck)
{
    for (int iId = iFirst; iId <= iLast; ++iId)
        CheckDlgButton(hDialog, iId, iId == iCheck ? BST_CHECKED : BST_UNCHECKED);
    return true;
}

void SetClipboardText(std::u16string_view sText)
{
    const std::lock_guard oLock(ClipboardMutex());
    ClipboardText().assign(sText);
}

std::u16string GetClipboardText()
{
    const std::lock_guard oLock(ClipboardMutex());
    return ClipboardText();
}

bool Beep(DWORD /*dwFrequency*/, DWORD /*dwDuration*/)
{
    g_uiBeeps.fetch_add(1);
    return true;
}

bool MessageBeep(UINT /*uiType*/)
{
    g_uiBeeps.fetch_add(1);
    return true;
}

std::uint64_t GetBeepCount()
{
    return g_uiBeeps.load();
}

}  // namespace platform
