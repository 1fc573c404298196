// Owner-drawn popup menus: identifiers around separators, the flags of each
// entry, the entry chosen or a cancelled menu, measuring (and messages of other
// menus), and the check mark mirrored for right-to-left languages.
#include "utilities/utilitiesdll/popupmenu.h"

#include "platform/testing/recordingpresenter.h"
#include "platform/windows/messagewindow.h"

#include <gtest/gtest.h>

namespace
{

struct Entries
{
    PopupMenuData oCopy{1, CVString(u"Copy"), false, true};
    PopupMenuData oSeparator{true};
    PopupMenuData oPaste{2, CVString(u"Paste"), true, false};
    std::vector<PopupMenuData*> vpoAll{&oCopy, &oSeparator, &oPaste};
};

}  // namespace

TEST(PopupMenuTest, EntriesTakeIdentifiersFromTheFirstAndSeparatorsNone)
{
    Entries oEntries;
    PopupMenu oMenu(nullptr, nullptr);
    EXPECT_FALSE(oMenu.containsMenuItem(100000));  // an empty menu holds no identifier
    oMenu.initialize(oEntries.vpoAll, 500);
    EXPECT_TRUE(oMenu.containsMenuItem(500));
    EXPECT_TRUE(oMenu.containsMenuItem(501));
    EXPECT_FALSE(oMenu.containsMenuItem(502));
    EXPECT_FALSE(oMenu.containsMenuItem(499));
    EXPECT_EQ(oMenu.getMenuItemData(500), &oEntries.oCopy);
    EXPECT_EQ(oMenu.getMenuItemData(501), &oEntries.oPaste);
    EXPECT_EQ(oMenu.getMenuItemData(502), nullptr);
    EXPECT_EQ(platform::GetMenuItemCount(oMenu.getMenuHandle()), 3);
    EXPECT_FALSE(oMenu.getHasPopupMenuItem());
}

TEST(PopupMenuTest, FlagsFollowEnabledAndSelected)
{
    static const struct
    {
        bool bSelected;
        bool bEnabled;
        UINT uiFlags;
    } s_aCases[] = {{false, true, 0}, {false, false, 3}, {true, true, 8}, {true, false, 11}};
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.uiFlags);
        EXPECT_EQ(
            PopupMenu::FlagsOf(PopupMenuData(1, CVString(u"x"), oCase.bSelected, oCase.bEnabled)),
            oCase.uiFlags);
    }
}

TEST(PopupMenuTest, TheChosenEntryComesBackAndACancelGivesNothing)
{
    Entries oEntries;
    PopupMenu oMenu(nullptr, nullptr);
    oMenu.initialize(oEntries.vpoAll, 500);
    // Headless: nobody chooses, the menu is cancelled.
    EXPECT_EQ(oMenu.displayMenu(POINT{10, 20}, true), nullptr);

    platform::RecordingPresenter oPresenter;
    oPresenter.SetMenuReply(500);
    EXPECT_EQ(oMenu.displayMenu(POINT{10, 20}, true), &oEntries.oCopy);
    oPresenter.SetMenuReply(501);  // disabled: cannot be chosen
    EXPECT_EQ(oMenu.displayMenu(POINT{10, 20}, true), nullptr);
    oPresenter.SetMenuReply(0);
    EXPECT_EQ(oMenu.displayMenu(POINT{10, 20}, true), nullptr);

    const auto voMenus = oPresenter.GetMenus();
    ASSERT_EQ(voMenus.size(), 3u);
    ASSERT_EQ(voMenus[0].voEntries.size(), 3u);
    EXPECT_EQ(voMenus[0].voEntries[0].sText, u"Copy");  // read from the accessibility record
    EXPECT_TRUE(voMenus[0].voEntries[1].bSeparator);
    EXPECT_FALSE(voMenus[0].voEntries[2].bEnabled);
    EXPECT_TRUE(voMenus[0].voEntries[2].bChecked);
    EXPECT_EQ(voMenus[0].iX, 10);
}

TEST(PopupMenuTest, APointInDialogUnitsBecomesPixels)
{
    WNDCLASSEXW oClass{};
    static int s_iModule = 0;
    oClass.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l)
    { return platform::DefWindowProc(h, m, w, l); };
    oClass.hInstance = &s_iModule;
    oClass.lpszClassName = u"MenuOwner";
    ASSERT_NE(platform::RegisterClassEx(oClass), 0);
    const HWND hOwner = platform::CreateWindowEx(0, u"MenuOwner", u"", 0, 0, 0, 10, 10, nullptr,
                                                 nullptr, &s_iModule, nullptr);
    Entries oEntries;
    PopupMenu oMenu(hOwner, nullptr);
    oMenu.initialize(oEntries.vpoAll, 1);
    platform::RecordingPresenter oPresenter;
    oMenu.displayMenu(POINT{20, 16}, false);
    const auto voMenus = oPresenter.GetMenus();
    ASSERT_EQ(voMenus.size(), 1u);
    EXPECT_EQ(voMenus[0].iX, 30);  // 20 dialog units, 6 pixels per 4
    EXPECT_EQ(voMenus[0].iY, 26);  // 16 dialog units, 13 pixels per 8
    EXPECT_EQ(voMenus[0].hOwner, hOwner);
    platform::DestroyWindow(hOwner);
    platform::UnregisterClass(u"MenuOwner", &s_iModule);
}

TEST(PopupMenuTest, MeasuringAnotherMenusEntryIsLeftUnhandled)
{
    Entries oEntries;
    PopupMenu oMenu(nullptr, nullptr);
    oMenu.initialize(oEntries.vpoAll, 500);
    struct
    {
        UINT CtlType, CtlID, itemID, itemWidth, itemHeight;
        ULONG_PTR itemData;
    } oMeasure{1, 0, 777, 0, 0, 0};
    EXPECT_FALSE(oMenu.measureItem(0, reinterpret_cast<LPARAM>(&oMeasure)));
    oMeasure.itemID = 500;
    EXPECT_FALSE(oMenu.measureItem(1, reinterpret_cast<LPARAM>(&oMeasure)));  // not from a menu
    EXPECT_TRUE(oMenu.measureItem(0, reinterpret_cast<LPARAM>(&oMeasure)));
    // "Copy" in the screen's dialog font, with room for the check mark; the
    // height of an "O" and one pixel.
    const UINT uiCopyWidth = oMeasure.itemWidth;
    EXPECT_GT(uiCopyWidth, 15u + 10u);
    EXPECT_GT(oMeasure.itemHeight, 6u);
    EXPECT_LT(oMeasure.itemHeight, 30u);
    oMeasure.itemID = 501;  // "Paste", one letter more
    ASSERT_TRUE(oMenu.measureItem(0, reinterpret_cast<LPARAM>(&oMeasure)));
    EXPECT_GT(oMeasure.itemWidth, uiCopyWidth);
}

TEST(PopupMenuTest, TheCheckMarkIsMirroredForRightToLeftLanguages)
{
    const RECT oItem{10, 20, 110, 40};  // the middle row: y = 20 + 10 - 1 = 29
    const auto aoLeft = PopupMenuItem::GetCheckMarkStroke(oItem, 0, false);
    EXPECT_EQ(aoLeft[0].x, 13);
    EXPECT_EQ(aoLeft[0].y, 29);
    EXPECT_EQ(aoLeft[1].x, 15);
    EXPECT_EQ(aoLeft[1].y, 31);
    EXPECT_EQ(aoLeft[2].x, 20);
    EXPECT_EQ(aoLeft[2].y, 26);
    const auto aoRight = PopupMenuItem::GetCheckMarkStroke(oItem, 2, true);
    EXPECT_EQ(aoRight[0].x, 11);
    EXPECT_EQ(aoRight[0].y, 29);  // y = 31 for the third stroke, first point two above
    EXPECT_EQ(aoRight[1].x, 15);
    EXPECT_EQ(aoRight[1].y, 33);
    EXPECT_EQ(aoRight[2].x, 19);
    EXPECT_EQ(aoRight[2].y, 31);
}
