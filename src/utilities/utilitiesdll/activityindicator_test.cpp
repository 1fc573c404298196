// The progress window: nothing to stop, a threaded window with manual steps
// and a new message, a second start that closes the first window, the bar
// wrapping after its last step, right-to-left templates, and the modal form.
#include "utilities/utilitiesdll/activityindicator.h"

#include "platform/testing/recordingpresenter.h"
#include "platform/windows/dialogs.h"
#include "platform/windows/messagewindow.h"
#include "platform/windows/uilanguage.h"
#include "platform/windows/windowservices.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace
{

// Waits until the indicator's dialog exists (or five seconds pass).
HWND WaitForDialog(const CActivityIndicator& oIndicator)
{
    const auto tmEnd = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (oIndicator.GetDialogWindow() == nullptr && std::chrono::steady_clock::now() < tmEnd)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // Null after a timeout, which the callers assert against. A handle means only that
    // WM_INITDIALOG has begun, not that the window is placed or filled.
    return oIndicator.GetDialogWindow();
}

// The bar's positions in recorded order, without the hidden states and with runs of equal values
// folded: 0, 0, 1, 1, 2 becomes 0, 1, 2. A record may repeat a position because something else in
// the window changed.
std::vector<int> Positions(const platform::RecordingPresenter& oPresenter)
{
    std::vector<int> viPositions;
    for (const auto& oActivity : oPresenter.GetActivities())
    {
        if (oActivity.bVisible &&
            (viPositions.empty() || viPositions.back() != oActivity.iPosition))
            viPositions.push_back(oActivity.iPosition);
    }
    return viPositions;
}

LRESULT OwnerProcedure(HWND hWindow, UINT uiMessage, WPARAM wParam, LPARAM lParam)
{
    return platform::DefWindowProc(hWindow, uiMessage, wParam, lParam);
}

/// A top-level window of the test with a rectangle, to own the indicator.
class OwnerWindow
{
public:
    explicit OwnerWindow(const RECT& oRect)
    {
        WNDCLASSEXW oClass{};
        oClass.cbSize = sizeof oClass;
        oClass.lpfnWndProc = OwnerProcedure;
        oClass.hInstance = Instance();
        oClass.lpszClassName = u"ActivityOwner";
        platform::RegisterClassEx(oClass);
        // The rectangle holds edges, while the call takes a width and a height: 100 to 900 becomes
        // 800.
        m_hWindow = platform::CreateWindowEx(
            0, u"ActivityOwner", u"", WS_VISIBLE, oRect.left, oRect.top, oRect.right - oRect.left,
            oRect.bottom - oRect.top, nullptr, nullptr, Instance(), nullptr);
    }
    ~OwnerWindow()
    {
        // The window goes first, since Windows does not unregister a class that still has a
        // window.
        platform::DestroyWindow(m_hWindow);
        platform::UnregisterClass(u"ActivityOwner", Instance());
    }
    HWND Handle() const { return m_hWindow; }

private:
    static HINSTANCE Instance()
    {
        // The address of a static serves as an instance handle: it is unique in the process and
        // stays the same, so the class is unregistered under the handle it was registered with.
        static int s_iModule = 0;
        return &s_iModule;
    }
    HWND m_hWindow = nullptr;
};

}  // namespace

TEST(ActivityIndicatorTest, TheWindowIsSizedAndCentredOnItsOwner)
{
    // Template 173 is 202 by 52 dialog units: 303 by 85 pixels.
    static const struct
    {
        const char* pszName;
        // When false the indicator gets no owner, although a window is still made from the empty
        // rectangle.
        bool bOwner;
        RECT oOwner;
        DWORD dwOptions;
        // First case: 100 + (800 - 303) / 2 = 348 and 50 + (600 - 85) / 2 = 307, fractions
        // dropped; adding 303 and 85 gives the right and bottom edges. The last case fits a
        // desktop of 1920 by 1080: (1920 - 303) / 2 = 808 and (1080 - 85) / 2 = 497.
        RECT oExpected;
    } s_aCases[] = {
        {"centred on the owner", true, RECT{100, 50, 900, 650}, 0, RECT{348, 307, 651, 392}},
        {"the owner's size", true, RECT{100, 50, 900, 650}, kActivityOptionOwnerSize,
         RECT{100, 50, 900, 650}},
        {"wider and taller than its owner: at its left and top", true, RECT{40, 30, 240, 70}, 0,
         RECT{40, 30, 343, 115}},
        {"taller only: centred across, at the top", true, RECT{0, 0, 500, 60}, 0,
         RECT{98, 0, 401, 85}},
        {"no owner: centred on the desktop", false, RECT{}, 0, RECT{808, 497, 1111, 582}},
    };
    // Declared before the indicators, so it outlives them and sees their windows close.
    platform::RecordingPresenter oPresenter;
    for (const auto& o : s_aCases)
    {
        SCOPED_TRACE(o.pszName);
        const OwnerWindow oOwner(o.oOwner);
        ASSERT_NE(oOwner.Handle(), nullptr);
        CActivityIndicator oIndicator(o.bOwner ? oOwner.Handle() : nullptr, o.dwOptions);
        // An interval of 0 sets no timer.
        oIndicator.StartActivity(CVString(u"t"), CVString(u"m"), 0, 5);
        const HWND hDialog = WaitForDialog(oIndicator);
        ASSERT_NE(hDialog, nullptr);
        oIndicator.UpdateActivityMessage(CVString(u"m2"));  // waits until it is placed
        RECT oRect{};
        ASSERT_TRUE(platform::GetWindowRect(hDialog, &oRect));
        EXPECT_EQ(oRect.left, o.oExpected.left);
        EXPECT_EQ(oRect.top, o.oExpected.top);
        EXPECT_EQ(oRect.right, o.oExpected.right);
        EXPECT_EQ(oRect.bottom, o.oExpected.bottom);
        oIndicator.StopActivity();
    }
}

// With no joinable thread and a null handle both calls fall through, without a wait and without a
// window.
TEST(ActivityIndicatorTest, StoppingAnIdleIndicatorDoesNothing)
{
    platform::RecordingPresenter oPresenter;
    CActivityIndicator oIndicator(nullptr, 0);
    oIndicator.StopActivity();
    oIndicator.NextActivity();
    EXPECT_TRUE(oPresenter.GetActivities().empty());
}

TEST(ActivityIndicatorTest, AThreadedWindowStepsShowsItsMessageAndCloses)
{
    platform::RecordingPresenter oPresenter;
    CActivityIndicator oIndicator(nullptr, 0);
    oIndicator.StartActivity(CVString(u"Reading"), CVString(u"Asking the printer"), 0, 10);
    const HWND hDialog = WaitForDialog(oIndicator);
    ASSERT_NE(hDialog, nullptr);
    EXPECT_EQ(platform::GetDialogTemplateId(hDialog), 173);
    oIndicator.NextActivity();
    oIndicator.NextActivity();
    oIndicator.UpdateActivityMessage(CVString(u"Reading trays"));
    oIndicator.StopActivity();
    EXPECT_EQ(oIndicator.GetDialogWindow(), nullptr);
    const auto voActivities = oPresenter.GetActivities();
    ASSERT_FALSE(voActivities.empty());
    EXPECT_FALSE(voActivities.back().bVisible);
    // The last record is the hiding, so the one before it holds the final visible state. Its
    // position is 2 because each of the two manual steps adds 1 when there is no timer.
    const auto& oLastShown = voActivities[voActivities.size() - 2];
    EXPECT_EQ(oLastShown.sTitle, u"Reading");
    EXPECT_EQ(oLastShown.sMessage, u"Reading trays");
    EXPECT_EQ(oLastShown.iPosition, 2);
    EXPECT_EQ(oLastShown.iRange, 10);
    // StopActivity has joined the dialog's thread, so the window is already gone and no polling is
    // needed.
    EXPECT_FALSE(platform::IsWindow(hDialog));
}

TEST(ActivityIndicatorTest, AMessageGivenAtOnceAfterTheStartFollowsTheFirstOne)
{
    // The window comes up on its own thread: a message given before it is up
    // waits for it, so that the first message is shown before it is replaced.
    platform::RecordingPresenter oPresenter;
    CActivityIndicator oIndicator(nullptr, 0);
    oIndicator.StartActivity(CVString(u"Updating"), CVString(u"First printer"), 0, 10);
    // Called without WaitForDialog on purpose: the window may still be on its way up, and the wait
    // inside this call has to keep the order.
    oIndicator.UpdateActivityMessage(CVString(u"Second printer"));
    oIndicator.StopActivity();
    std::vector<std::u16string> vsShown;
    for (const auto& oActivity : oPresenter.GetActivities())
    {
        // Drops states that show neither message, such as the template's own text, and folds
        // repeats, so only the order of the two messages is left to compare.
        if (oActivity.bVisible && oActivity.sMessage.find(u"printer") != std::u16string::npos &&
            (vsShown.empty() || vsShown.back() != oActivity.sMessage))
            vsShown.push_back(oActivity.sMessage);
    }
    EXPECT_EQ(vsShown, (std::vector<std::u16string>{u"First printer", u"Second printer"}));
}

TEST(ActivityIndicatorTest, ASecondStartClosesTheFirstWindow)
{
    platform::RecordingPresenter oPresenter;
    CActivityIndicator oIndicator(nullptr, 0);
    oIndicator.StartActivity(CVString(u"First"), CVString(), 0, 5);
    const HWND hFirst = WaitForDialog(oIndicator);
    ASSERT_NE(hFirst, nullptr);
    EXPECT_EQ(platform::GetDialogTemplateId(hFirst), 174);  // no message
    oIndicator.StartActivity(CVString(u"Second"), CVString(u"m"), 0, 5);
    // StartActivity returns only after the first window's thread has been joined and the handle
    // cleared, so this cannot pick up the first window again.
    const HWND hSecond = WaitForDialog(oIndicator);
    ASSERT_NE(hSecond, nullptr);
    EXPECT_FALSE(platform::IsWindow(hFirst));
    oIndicator.StopActivity();
    // The first window was hidden before the second was shown.
    bool bFirstHidden = false;
    for (const auto& oActivity : oPresenter.GetActivities())
    {
        // The records are walked in order: by the time the second window appears as visible, a
        // hidden state of the first must have been passed.
        if (oActivity.hWindow == hFirst && !oActivity.bVisible)
            bFirstHidden = true;
        if (oActivity.hWindow == hSecond && oActivity.bVisible)
        {
            EXPECT_TRUE(bFirstHidden);
        }
    }
}

TEST(ActivityIndicatorTest, TheBarWrapsAfterItsLastStep)
{
    platform::RecordingPresenter oPresenter;
    CActivityIndicator oIndicator(nullptr, 0);
    oIndicator.StartActivity(CVString(u"Busy"), CVString(u"m"), 0, 3);
    ASSERT_NE(WaitForDialog(oIndicator), nullptr);
    // One call more than the range. The first three start from 0, 1 and 2; the fourth starts from
    // 3, the full bar, and so triggers the wrap to 2 and then 0.
    for (int i = 0; i < 4; ++i)
        oIndicator.NextActivity();
    oIndicator.StopActivity();
    // 1, 2, 3, then one step short of full for a moment, then empty.
    EXPECT_EQ(Positions(oPresenter), (std::vector<int>{0, 1, 2, 3, 2, 0}));
}

TEST(ActivityIndicatorTest, RightToLeftTemplatesOnlyForTheThreadedWindow)
{
    // Stays in force until the last line of the test sets it back to 0; left on, later tests would
    // get template 175 where they expect 173.
    platform::SetUserDefaultUILanguageForTesting(0x040D);  // Hebrew
    platform::RecordingPresenter oPresenter;
    {
        CActivityIndicator oIndicator(nullptr, 0);
        oIndicator.StartActivity(CVString(u"t"), CVString(u"m"), 0, 5);
        ASSERT_NE(WaitForDialog(oIndicator), nullptr);
        EXPECT_EQ(platform::GetDialogTemplateId(oIndicator.GetDialogWindow()), 175);
        // Mirrored, not a copy of 173.
        EXPECT_NE(
            platform::GetWindowLongPtr(oIndicator.GetDialogWindow(), GWL_EXSTYLE) & WS_EX_LAYOUTRTL,
            0);
        // The same indicator is started again without a message, which moves it from 175 to 176.
        oIndicator.StartActivity(CVString(u"t"), CVString(), 0, 5);
        ASSERT_NE(WaitForDialog(oIndicator), nullptr);
        EXPECT_EQ(platform::GetDialogTemplateId(oIndicator.GetDialogWindow()), 176);
    }
    CActivityIndicator oModal(nullptr, 0);
    INT_PTR iResult = 0;
    // The modal form blocks its caller, so it runs on a thread of the test. That thread writes
    // iResult, which is read only after the join.
    std::thread oRunner(
        [&] { iResult = oModal.StartModalActivityWindow(CVString(u"t"), CVString(u"m"), 20, 5); });
    const HWND hDialog = WaitForDialog(oModal);
    ASSERT_NE(hDialog, nullptr);
    // The language is still Hebrew here, but the modal start does not ask for it and keeps the
    // left-to-right template.
    EXPECT_EQ(platform::GetDialogTemplateId(hDialog), 173);
    EXPECT_EQ(platform::GetWindowLongPtr(hDialog, GWL_EXSTYLE) & WS_EX_LAYOUTRTL, 0);
    // Takes the branch for a window without an indicator thread: the close is sent from this
    // thread, and the blocked call returns its marker as the result.
    oModal.StopActivity();
    oRunner.join();
    EXPECT_EQ(iResult, kActivityStopped);
    platform::SetUserDefaultUILanguageForTesting(0);
}
