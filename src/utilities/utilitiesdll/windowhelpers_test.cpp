// Window helpers: dialog units, the foreground hot key, the scoped cursor and
// activation contexts made from a module's manifest, also from a long path.
#include "utilities/utilitiesdll/windowhelpers.h"

#include "platform/modules/moduleloader.h"
#include "platform/paths/windowspath.h"
#include "platform/windows/messagewindow.h"
#include "platform/windows/windowservices.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{

LRESULT PlainProcedure(HWND hWindow, UINT uiMessage, WPARAM wParam, LPARAM lParam)
{
    return platform::DefWindowProc(hWindow, uiMessage, wParam, lParam);
}

/// A top-level window of a class of the test's own.
class WindowHelpersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WNDCLASSEXW oClass{};
        oClass.lpfnWndProc = PlainProcedure;
        oClass.lpszClassName = u"HelperDialog";
        oClass.hInstance = &m_iModule;
        ASSERT_NE(platform::RegisterClassEx(oClass), 0);
    }
    void TearDown() override { platform::UnregisterClass(u"HelperDialog", &m_iModule); }

    HWND Create()
    {
        return platform::CreateWindowEx(0, u"HelperDialog", u"", WS_VISIBLE, 0, 0, 100, 100,
                                        nullptr, nullptr, &m_iModule, nullptr);
    }

    int m_iModule = 0;
};

}  // namespace

TEST_F(WindowHelpersTest, DialogUnitsAndPixels)
{
    const HWND hDialog = Create();
    DialogConversion oConversion;
    oConversion.initDialogConversions(hDialog);
    EXPECT_DOUBLE_EQ(oConversion.GetHorizontalScale(), 1.5);
    EXPECT_DOUBLE_EQ(oConversion.GetVerticalScale(), 1.625);
    const RECT oPixels = oConversion.dialogUnitsToPixels(RECT{10, 20, 30, 40});
    EXPECT_EQ(oPixels.left, 15);
    EXPECT_EQ(oPixels.top, 33);  // 32.5 rounded away from zero
    EXPECT_EQ(oPixels.right, 45);
    EXPECT_EQ(oPixels.bottom, 65);
    const SIZE oSize = oConversion.dialogUnitsToPixels(SIZE{182, 14});
    EXPECT_EQ(oSize.cx, 273);
    EXPECT_EQ(oSize.cy, 23);
    // Below one dialog unit is 0; the division truncates toward zero.
    const SIZE oUnits = oConversion.pixelsToDialogUnits(SIZE{1, 1});
    EXPECT_EQ(oUnits.cx, 0);
    EXPECT_EQ(oUnits.cy, 0);
    const RECT oBack = oConversion.pixelsToDialogUnits(RECT{-4, 16, 45, 65});
    EXPECT_EQ(oBack.left, -2);
    EXPECT_EQ(oBack.top, 9);
    EXPECT_EQ(oBack.right, 30);
    EXPECT_EQ(oBack.bottom, 40);

    // The dialog stays while it is a window; then a new one is taken.
    const HWND hOther = Create();
    oConversion.initDialogConversions(hOther);
    platform::DestroyWindow(hDialog);
    oConversion.initDialogConversions(hOther);
    EXPECT_EQ(oConversion.dialogUnitsToPixels(RECT{4, 8, 4, 8}).left, 6);
    platform::DestroyWindow(hOther);

    DialogConversion oEmpty;
    EXPECT_EQ(oEmpty.pixelsToDialogUnits(SIZE{100, 100}).cx, 0);
}

TEST_F(WindowHelpersTest, TheHotKeyBringsTheDialogToTheFront)
{
    const HWND hDialog = Create();
    const HWND hOther = Create();  // on top of the dialog
    const std::uint16_t uiId = HotKeyHandler::RegisterSetForegroundWindowHotKey(hDialog);
    EXPECT_EQ(uiId, HotKeyHandler::GetForegroundWindowHotKey());
    MSG oMessage;
    ASSERT_TRUE(platform::PeekMessage(&oMessage, hDialog, WM_HOTKEY, WM_HOTKEY, PM_REMOVE));
    EXPECT_EQ(oMessage.wParam, uiId);
    HotKeyHandler::HandleSetForegroundHotKey(hDialog, static_cast<std::uint16_t>(oMessage.wParam));
    EXPECT_EQ(platform::GetForegroundWindow(), hDialog);
    EXPECT_NE(platform::GetWindowLongPtr(hDialog, GWL_EXSTYLE) & platform::WS_EX_TOPMOST, 0);
    HWND hTop = nullptr;
    platform::EnumWindows(
        [](HWND hWindow, LPARAM lParam)
        {
            *reinterpret_cast<HWND*>(lParam) = hWindow;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&hTop));
    EXPECT_EQ(hTop, hDialog);
    // Unregistered: pressing the keys again reaches nobody.
    platform::INPUT oDown{platform::INPUT_KEYBOARD, {platform::VK_DOWN, 0, 0, 0, 0}};
    platform::SendInput(1, &oDown, sizeof oDown);
    EXPECT_FALSE(platform::PeekMessage(&oMessage, hDialog, WM_HOTKEY, WM_HOTKEY, PM_REMOVE));
    platform::DestroyWindow(hDialog);
    platform::DestroyWindow(hOther);
}

TEST_F(WindowHelpersTest, TheApplicationsVisibleWindowIsFound)
{
    const HWND hVisible = Create();
    const HWND hHidden = platform::CreateWindowEx(0, u"HelperDialog", u"", 0, 0, 0, 10, 10, nullptr,
                                                  nullptr, &m_iModule, nullptr);
    const HWND hSkipped = Create();  // on top of the Z order
    VWindow oSearch;
    // The hidden window (above the visible one) and the window to skip are passed over.
    EXPECT_EQ(oSearch.GetAppVisibleTopmostHWND(hSkipped), hVisible);
    EXPECT_EQ(oSearch.GetAppVisibleParentHWND(hSkipped), hVisible);
    EXPECT_EQ(oSearch.GetAppVisibleTopmostHWND(nullptr), hSkipped);
    // Through the 32-bit print host the windows sought are the host's parent's,
    // which this process does not have.
    VWindow::SetProcessExecutableNameForTesting(CVString(u"SPLWOW64.EXE"));
    EXPECT_EQ(oSearch.GetAppVisibleTopmostHWND(nullptr), nullptr);
    VWindow::SetProcessExecutableNameForTesting(CVString(u"Explorer.exe"));
    EXPECT_TRUE(VWindow::IsCurrentAppisExplorer(hVisible));
    EXPECT_FALSE(VWindow::IsCurrentAppisExplorer(nullptr));
    VWindow::SetProcessExecutableNameForTesting(CVString());
    EXPECT_FALSE(VWindow::IsCurrentAppisExplorer(hVisible));  // the test program
    platform::DestroyWindow(hSkipped);
    EXPECT_FALSE(VWindow::IsCurrentAppisExplorer(hSkipped));  // no window any more
    platform::DestroyWindow(hHidden);
    platform::DestroyWindow(hVisible);
}

TEST(MouseCursorTest, ChangesAndRestoresOnlyAShownCursor)
{
    const auto* pszWait = reinterpret_cast<const WCHAR*>(platform::IDC_WAIT);
    platform::SetCursor(nullptr);
    {
        const MouseCursor oCursor(pszWait, nullptr);
        EXPECT_EQ(platform::GetCursor(), nullptr);  // nothing shown: nothing changes
    }
    EXPECT_EQ(platform::GetCursor(), nullptr);

    const HCURSOR hArrow =
        platform::LoadCursor(nullptr, reinterpret_cast<const WCHAR*>(platform::IDC_ARROW));
    platform::SetCursor(hArrow);
    {
        const MouseCursor oCursor(pszWait, nullptr);
        EXPECT_EQ(platform::GetCursor(), platform::LoadCursor(nullptr, pszWait));
    }
    EXPECT_EQ(platform::GetCursor(), hArrow);
    {
        int iModule = 0;
        const MouseCursor oUnknown(pszWait, &iModule);  // no such cursor in the module
        EXPECT_EQ(platform::GetCursor(), hArrow);
    }
    EXPECT_EQ(platform::GetCursor(), hArrow);
    platform::SetCursor(nullptr);
}

TEST(ActivationContextTest, MadeFromTheManifestAlsoThroughALongPath)
{
    const char* pszBinary = std::getenv("QD_TEST_BINARY_DIR");
    const std::filesystem::path oBuilt =
        (pszBinary != nullptr ? std::filesystem::path(pszBinary) / "lib"
                              : platform::GetLibraryFolder()) /
        "libqdlang.so";
    // A folder path of more than 260 characters: the name is read again with
    // more room.
    std::u16string sFolder = u"C:\\ProgramData\\Velkor";
    for (int i = 0; i < 6; ++i)
        sFolder += u"\\a-rather-long-folder-name-of-forty-chars-x" + std::u16string(1, u'0' + i);
    const std::u16string sFile = sFolder + u"\\qdlang.dll";
    ASSERT_GT(sFile.size(), 260u);
    std::filesystem::path oReal;
    ASSERT_EQ(platform::MapWindowsPath(sFile, oReal), ERROR_SUCCESS);
    std::filesystem::create_directories(oReal.parent_path());
    std::filesystem::copy_file(oBuilt, oReal, std::filesystem::copy_options::skip_existing);
    const HMODULE hModule = platform::LoadLibrary(sFile);
    ASSERT_NE(hModule, nullptr);

    HANDLE hContext = INVALID_HANDLE_VALUE;
    EXPECT_TRUE(CreateMyActivationContext(hModule, hContext));
    const HANDLE hFirst = hContext;
    EXPECT_NE(hFirst, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetMyActivationContext(hModule, hContext), hFirst);  // made once
    EXPECT_EQ(CreateActivationContextFromResource(
                  hModule, reinterpret_cast<const WCHAR*>(std::uintptr_t{3})),
              INVALID_HANDLE_VALUE);  // no such manifest
    platform::ReleaseActCtx(hFirst);
    platform::FreeLibrary(hModule);
    EXPECT_EQ(CreateActivationContextFromResource(
                  nullptr, reinterpret_cast<const WCHAR*>(std::uintptr_t{2})),
              INVALID_HANDLE_VALUE);  // the program has no manifest
}
