// The input controls of dialogs: typing, pasting, limits and styles, buttons
// and lists, and what they tell their dialog.
#include "platform/windows/dialogcontrols.h"

#include "platform/windows/messagewindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform
{
namespace
{

// A parent that keeps the WM_COMMAND notifications it receives.
std::vector<WPARAM> g_vuiNotifications;

// Stores the whole wParam, with the control's id in the low word and the notification code in the
// high word, so tests can compare it with MakeWParam(id, code). Recording does not consume the
// message, which still goes on to DefWindowProc.
LRESULT ParentProcedure(HWND hWindow, UINT uiMessage, WPARAM wParam, LPARAM lParam)
{
    if (uiMessage == WM_COMMAND)
        g_vuiNotifications.push_back(wParam);
    return DefWindowProc(hWindow, uiMessage, wParam, lParam);
}

// Gives each test a fresh parent window and an empty notification list. The controls are made as
// children of that parent, because it is the parent's procedure that records what they report.
class DialogControlsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        RegisterDialogControlClasses();
        WNDCLASSEXW oClass{};
        oClass.cbSize = sizeof oClass;
        oClass.lpfnWndProc = ParentProcedure;
        oClass.lpszClassName = u"qd.test.controls.parent";
        RegisterClassEx(oClass);
        m_hParent = CreateWindowEx(0, u"qd.test.controls.parent", u"", 0, 0, 0, 100, 100, nullptr,
                                   nullptr, nullptr, nullptr);
        ASSERT_NE(m_hParent, nullptr);
        // The list is a global shared by the tests, so it is emptied here; otherwise notices from
        // an earlier test would spoil the exact counts and sequences compared later.
        g_vuiNotifications.clear();
    }
    void TearDown() override { DestroyWindow(m_hParent); }

    HWND Make(const char16_t* pszClass, int iId, DWORD dwStyle)
    {
        return CreateWindowEx(0, pszClass, u"", WS_CHILD | WS_VISIBLE | dwStyle, 0, 0, 10, 10,
                              m_hParent, reinterpret_cast<HMENU>(static_cast<std::intptr_t>(iId)),
                              nullptr, nullptr);
    }
    // Sends WM_CHAR straight to the control, one UTF-16 unit at a time, so neither keyboard focus
    // nor a message loop is involved.
    static void Type(HWND hEdit, std::u16string_view sText)
    {
        for (const char16_t ch : sText)
            SendMessage(hEdit, WM_CHAR, ch, 0);
    }

    HWND m_hParent = nullptr;
};

TEST_F(DialogControlsTest, EditTypingByStyleAndLimit)
{
    // Each refused character costs one beep: with limit 3, "abcde" keeps "abc" and beeps twice.
    // Backspace with nothing to delete and control characters are dropped silently, so those cases
    // expect 0.
    static const struct
    {
        const char* pszCase;
        DWORD dwStyle;
        int iLimit;
        const char16_t* pszTyped;
        const char16_t* pszText;
        int iBeeps;
    } s_aCases[] = {
        {"plain", 0, 0, u"ab c", u"ab c", 0},
        {"digits only", ES_NUMBER, 0, u"1a2", u"12", 1},
        {"limit", 0, 3, u"abcde", u"abc", 2},
        {"backspace", 0, 0, u"abc\bd", u"abd", 0},
        {"backspace at the start", 0, 0, u"\b\ba", u"a", 0},
        {"read-only", ES_READONLY, 0, u"ab", u"", 2},
        {"control characters are not text", 0, 0, u"a\tb\x01", u"ab", 0},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        const HWND hEdit = Make(u"Edit", 7, oCase.dwStyle);
        if (oCase.iLimit != 0)
            SendMessage(hEdit, EM_LIMITTEXT, static_cast<WPARAM>(oCase.iLimit), 0);
        // The beep counter runs on across cases, so only the difference from this starting value
        // is compared.
        const std::uint64_t uiBeeps = GetBeepCount();
        Type(hEdit, oCase.pszTyped);
        EXPECT_EQ(GetWindowText(hEdit), oCase.pszText);
        EXPECT_EQ(GetBeepCount() - uiBeeps, static_cast<std::uint64_t>(oCase.iBeeps));
        DestroyWindow(hEdit);
    }
}

TEST_F(DialogControlsTest, EditSelectionPasteAndChangeNotices)
{
    const HWND hEdit = Make(u"Edit", 9, ES_PASSWORD);
    EXPECT_EQ(SendMessage(hEdit, EM_GETPASSWORDCHAR, 0, 0), u'*');
    SendMessage(hEdit, EM_LIMITTEXT, 6, 0);
    Type(hEdit, u"abcd");
    DWORD dwStart = 0;
    DWORD dwEnd = 0;
    SendMessage(hEdit, EM_GETSEL, reinterpret_cast<WPARAM>(&dwStart),
                reinterpret_cast<LPARAM>(&dwEnd));
    EXPECT_EQ(dwStart, 4u);
    EXPECT_EQ(dwEnd, 4u);
    // The caret in the middle: typed text goes there.
    SendMessage(hEdit, EM_SETSEL, 1, 1);
    Type(hEdit, u"X");
    EXPECT_EQ(GetWindowText(hEdit), u"aXbcd");
    // A paste replaces the selection and is cut to the limit.
    SetClipboardText(u"123456");
    // Selecting 0 to 2 marks "aX" and leaves the three characters "bcd". With the limit of 6 there
    // is room for three more, so only "123" of the clipboard text goes in.
    SendMessage(hEdit, EM_SETSEL, 0, 2);
    SendMessage(hEdit, WM_PASTE, 0, 0);
    EXPECT_EQ(GetWindowText(hEdit), u"123bcd");
    // Each change tells the parent with EN_CHANGE and the control's id.
    ASSERT_FALSE(g_vuiNotifications.empty());
    for (const WPARAM uiNotice : g_vuiNotifications)
        EXPECT_EQ(uiNotice, MakeWParam(9, EN_CHANGE));
    EXPECT_EQ(g_vuiNotifications.size(), 6u);  // four keys, one key, one paste
}

TEST_F(DialogControlsTest, RadioButtonsCheckBoxesAndLists)
{
    const HWND hFirst = Make(u"Button", 11, BS_AUTORADIOBUTTON);
    const HWND hSecond = Make(u"Button", 12, BS_AUTORADIOBUTTON);
    const HWND hBox = Make(u"Button", 13, BS_AUTOCHECKBOX);
    const HWND hList = Make(u"ComboBox", 14, CBS_DROPDOWNLIST);
    // Sets the starting state from code. This produces no BN_CLICKED, as the exact list at the end
    // of the test shows.
    CheckRadioButton(m_hParent, 11, 12, 11);
    // Clicking the second radio button must also clear the first one, which nothing here does by
    // hand.
    SendMessage(hSecond, BM_CLICK, 0, 0);
    EXPECT_EQ(IsDlgButtonChecked(m_hParent, 11), 0u);
    EXPECT_EQ(IsDlgButtonChecked(m_hParent, 12), BST_CHECKED);
    SendMessage(hBox, BM_CLICK, 0, 0);
    EXPECT_EQ(IsDlgButtonChecked(m_hParent, 13), BST_CHECKED);
    SendMessage(hBox, BM_CLICK, 0, 0);
    EXPECT_EQ(IsDlgButtonChecked(m_hParent, 13), 0u);
    // A disabled button takes no click.
    EnableWindow(hFirst, false);
    SendMessage(hFirst, BM_CLICK, 0, 0);
    EXPECT_EQ(IsDlgButtonChecked(m_hParent, 11), 0u);
    EXPECT_FALSE(IsWindowEnabled(hFirst));

    for (const char16_t* pszItem : {u"one", u"two"})
        SendMessage(hList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(pszItem));
    EXPECT_EQ(SendMessage(hList, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(SendMessage(hList, CB_SETCURSEL, 1, 0), 1);
    // An index past the last item is refused with CB_ERR, and the item count stays 2.
    EXPECT_EQ(SendMessage(hList, CB_SETCURSEL, 5, 0), CB_ERR);
    EXPECT_EQ(SendMessage(hList, CB_GETCOUNT, 0, 0), 2);
    WCHAR szItem[8] = {};
    // The answer is the text length without the terminator, 3 for "two".
    EXPECT_EQ(SendMessage(hList, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(szItem)), 3);
    EXPECT_EQ(std::u16string(szItem), u"two");
    // Three clicks took effect: one on button 12 and two on box 13. The disabled button and the
    // list messages sent from code add nothing.
    EXPECT_EQ(g_vuiNotifications,
              (std::vector<WPARAM>{MakeWParam(12, BN_CLICKED), MakeWParam(13, BN_CLICKED),
                                   MakeWParam(13, BN_CLICKED)}));
}

}  // namespace
}  // namespace platform
