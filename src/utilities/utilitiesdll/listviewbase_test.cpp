// List views: sorting by one column without regard to case or brackets and
// on its first 50 characters, column widths, the column that cannot be
// deleted, the notifications the owner hears, selection and check boxes.
#include "utilities/utilitiesdll/listviewbase.h"

#include "platform/windows/messagewindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

class ListViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WNDCLASSEXW oClass{};
        oClass.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l)
        { return platform::DefWindowProc(h, m, w, l); };
        oClass.hInstance = &m_iModule;
        oClass.lpszClassName = u"ListDialog";
        ASSERT_NE(platform::RegisterClassEx(oClass), 0);
        m_hDialog = platform::CreateWindowEx(0, u"ListDialog", u"", 0, 0, 0, 400, 300, nullptr,
                                             nullptr, &m_iModule, nullptr);
    }
    void TearDown() override
    {
        platform::DestroyWindow(m_hDialog);
        platform::UnregisterClass(u"ListDialog", &m_iModule);
    }

    /// A view 400 pixels wide (267 dialog units from x = 1) with one column.
    std::unique_ptr<ListViewBase> MakeView()
    {
        auto poView = std::make_unique<ListViewBase>(m_hDialog, 1001, nullptr, POINT{1, 1},
                                                     SIZE{267, 100}, true, 0, true);
        poView->insertColumn(0, 100, CVString(u"Name"), 0);
        return poView;
    }

    static std::vector<std::string> Column(const ListViewBase& oView, int iColumn)
    {
        std::vector<std::string> vsTexts;
        for (int i = 0; i < oView.getItemCount(); ++i)
        {
            CVString sText;
            oView.getRowData(i, iColumn, sText, 256);
            vsTexts.push_back(sText.ToUtf8());
        }
        return vsTexts;
    }

    int m_iModule = 0;
    HWND m_hDialog = nullptr;
};

}  // namespace

TEST_F(ListViewTest, SortingIgnoresCaseAndBrackets)
{
    auto poView = MakeView();
    const char16_t* apszNames[] = {u"c", u"[b]", u"A"};
    LPARAM lParam = 10;
    for (const char16_t* pszName : apszNames)
    {
        const int iRow = poView->insertRowLparam(lParam++, 0);
        poView->changeRowData(iRow, 0, CVString(pszName));
    }
    poView->SortListView(0, false);
    EXPECT_EQ(Column(*poView, 0), (std::vector<std::string>{"A", "[b]", "c"}));
    poView->SortListView(0, true);
    EXPECT_EQ(Column(*poView, 0), (std::vector<std::string>{"c", "[b]", "A"}));
}

TEST_F(ListViewTest, SortingLooksAtTheFirstFiftyCharacters)
{
    auto poView = MakeView();
    const std::u16string sCommon(50, u'x');
    // Equal in their first 50 characters: the sort keeps their order.
    const std::u16string asNames[] = {sCommon + u"b", sCommon + u"a", u"w"};
    LPARAM lParam = 1;
    for (const std::u16string& sName : asNames)
        poView->changeRowData(poView->insertRowLparam(lParam++, 0), 0, CVString(sName));
    poView->SortListView(0, false);
    const auto vsSorted = Column(*poView, 0);
    EXPECT_EQ(vsSorted[0], "w");
    EXPECT_EQ(vsSorted[1].back(), 'b');
    EXPECT_EQ(vsSorted[2].back(), 'a');
}

namespace
{

/// The text's width in the window's own context.
int ExtentIn(HWND hWindow, std::u16string_view sText)
{
    const HDC hdc = platform::GetDC(hWindow);
    SIZE oExtent{};
    platform::GetTextExtentPoint32W(hdc, sText.data(), static_cast<int>(sText.size()), &oExtent);
    platform::ReleaseDC(hWindow, hdc);
    return static_cast<int>(oExtent.cx);
}

}  // namespace

TEST_F(ListViewTest, ColumnWidths)
{
    auto poView = MakeView();
    EXPECT_EQ(poView->GetReferenceWidth(), 400);
    EXPECT_EQ(poView->listViewGetColumnWidth(0), 100);
    poView->insertColumn(1, -1, CVString(u"Size"), 25);
    EXPECT_EQ(poView->listViewGetColumnWidth(1), 100);  // 25 percent of 400
    poView->insertColumn(2, -1, CVString(u"Header"), 0);
    const int iFitted = poView->listViewGetColumnWidth(2);
    EXPECT_GT(iFitted, 0);  // fitted to its header
    EXPECT_EQ(poView->getColumnCount(), 3);
    EXPECT_EQ(poView->GetInsertedColumnCount(), 3);
    // Column 0 cannot be deleted; others can; the count of inserted columns stays.
    EXPECT_FALSE(poView->listViewDeleteColumn(0));
    EXPECT_FALSE(poView->listViewDeleteColumn(-1));
    EXPECT_TRUE(poView->listViewDeleteColumn(2));
    EXPECT_EQ(poView->getColumnCount(), 2);
    EXPECT_EQ(poView->GetInsertedColumnCount(), 3);
    EXPECT_EQ(poView->listViewGetColumnWidth(-1), 0);

    const int iRow = poView->insertRow(0);
    poView->changeRowData(iRow, 1, CVString(u"a rather long text"));
    poView->setColumnWidthToDisplayLongestText(1);
    EXPECT_EQ(poView->listViewGetColumnWidth(1),
              ExtentIn(poView->GetWindow(), u"a rather long text"));
}

TEST_F(ListViewTest, TheLongestTextIsMeasuredNotCounted)
{
    auto poView = MakeView();
    poView->insertColumn(1, -1, CVString(u"Name"), 25);
    // Ten wide letters outmeasure twelve narrow ones; the widest cell sets
    // the width, without a margin.
    for (const char16_t* psz : {u"iiiiiiiiiiii", u"WWWWWWWWWW", u"abc"})
        poView->changeRowData(poView->insertRow(poView->getItemCount()), 1, CVString(psz));
    poView->setColumnWidthToDisplayLongestText(1);
    const int iWide = ExtentIn(poView->GetWindow(), u"WWWWWWWWWW");
    EXPECT_GT(iWide, ExtentIn(poView->GetWindow(), u"iiiiiiiiiiii"));
    EXPECT_GT(iWide, 10 * 6);
    EXPECT_EQ(poView->listViewGetColumnWidth(1), iWide);
}

TEST_F(ListViewTest, TheOwnerHearsSelectionChangesAndDoubleClicks)
{
    auto poView = MakeView();
    static const struct
    {
        UINT uiCode;
        int iItem;
        UINT uiChanged;
        UINT uiOld;
        UINT uiNew;
        bool bHandled;
        bool bDoubleClick;
    } s_aCases[] = {
        {platform::LVN_ITEMCHANGED, 0, platform::LVIF_STATE, 0, platform::LVIS_SELECTED, true,
         false},
        {platform::LVN_ITEMCHANGED, 0, platform::LVIF_STATE, 0, platform::LVIS_FOCUSED, false,
         false},
        {platform::LVN_ITEMCHANGED, 0, platform::LVIF_TEXT, 0, platform::LVIS_SELECTED, false,
         false},
        {platform::NM_DBLCLK, 2, 0, 0, 0, true, true},
        {platform::NM_DBLCLK, -1, 0, 0, 0, false, false},  // not on a row
        {static_cast<UINT>(-12), 0, 0, 0, 0, false, false},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(static_cast<int>(oCase.uiCode));
        platform::NMLISTVIEW oNotify{};
        oNotify.hdr.code = oCase.uiCode;
        oNotify.iItem = oCase.iItem;
        oNotify.uChanged = oCase.uiChanged;
        oNotify.uOldState = oCase.uiOld;
        oNotify.uNewState = oCase.uiNew;
        EXPECT_EQ(poView->processWindowsMessage(m_hDialog, WM_NOTIFY, 0,
                                                reinterpret_cast<LPARAM>(&oNotify)),
                  oCase.bHandled);
        EXPECT_EQ(poView->WasDoubleClicked(), oCase.bDoubleClick);
    }
    EXPECT_FALSE(poView->processWindowsMessage(m_hDialog, WM_COMMAND, 0, 0));
}

TEST_F(ListViewTest, SelectionFocusAndCheckBoxes)
{
    auto poView = MakeView();
    for (LPARAM l = 1; l <= 3; ++l)
        poView->insertRowLparam(l * 100, static_cast<int>(l));
    EXPECT_EQ(poView->getSelection(0), -1);
    poView->selectItem(1);
    poView->selectItem(2);
    EXPECT_EQ(poView->getSelection(0), 1);
    EXPECT_EQ(poView->getSelection(2), 2);
    EXPECT_EQ(poView->getSelection(3), -1);  // past the last row
    EXPECT_EQ(poView->getSelectedItemCount(), 2);
    EXPECT_EQ(poView->getItemParamSelection(0), 200);
    EXPECT_EQ(poView->getItemImageIndex(2), 3);
    EXPECT_EQ(poView->getItemImageIndex(9), 0);
    poView->deselectItem(1);
    EXPECT_EQ(poView->getSelection(0), 2);
    poView->listViewSetSelectionMark(0);
    EXPECT_TRUE(poView->itemHasFocus(0));
    poView->clearSelection();
    EXPECT_EQ(poView->getSelectedItemCount(), 0);
    EXPECT_FALSE(poView->itemHasFocus(0));
    EXPECT_EQ(poView->FindItem(300), 2);
    EXPECT_EQ(poView->FindItem(7), -1);

    // A check box is state image 2.
    platform::LVITEMW oItem{
        platform::LVIF_STATE, 1, 0, 2u << 12, platform::LVIS_STATEIMAGEMASK, nullptr, 0, 0, 0};
    EXPECT_TRUE(poView->setItem(oItem));
    EXPECT_TRUE(ListViewBase::getCheckState(poView->GetWindow(), 1));
    EXPECT_FALSE(ListViewBase::getCheckState(poView->GetWindow(), 0));
    poView->deleteData(0);
    EXPECT_EQ(poView->getItemCount(), 2);
    poView->deleteAllData();
    EXPECT_EQ(poView->getItemCount(), 0);
}
