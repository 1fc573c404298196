// The progress window: nothing to stop, a threaded window with manual steps
// and a new message, a second start that closes the first window, the bar
// wrapping after its last step, right-to-left templates, and the modal form.
#include "utilities/utilitiesdll/activityindicator.h"

#include "platform/testing/recordingpresenter.h"
#include "platform/windows/dialogs.h"
#include "platform/windows/messagewindow.h"
#include "platform/windows/uilanguage.h"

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
    return oIndicator.GetDialogWindow();
}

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

}  // namespace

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
    const auto& oLastShown = voActivities[voActivities.size() - 2];
    EXPECT_EQ(oLastShown.sTitle, u"Reading");
    EXPECT_EQ(oLastShown.sMessage, u"Reading trays");
    EXPECT_EQ(oLastShown.iPosition, 2);
    EXPECT_EQ(oLastShown.iRange, 10);
    EXPECT_FALSE(platform::IsWindow(hDialog));
}

TEST(ActivityIndicatorTest, AMessageGivenAtOnceAfterTheStartFollowsTheFirstOne)
{
    // The window comes up on its own thread: a message given before it is up
    // waits for it, so that the first message is shown before it is replaced.
    platform::RecordingPresenter oPresenter;
    CActivityIndicator oIndicator(nullptr, 0);
    oIndicator.StartActivity(CVString(u"Updating"), CVString(u"First printer"), 0, 10);
    oIndicator.UpdateActivityMessage(CVString(u"Second printer"));
    oIndicator.StopActivity();
    std::vector<std::u16string> vsShown;
    for (const auto& oActivity : oPresenter.GetActivities())
    {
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
    const HWND hSecond = WaitForDialog(oIndicator);
    ASSERT_NE(hSecond, nullptr);
    EXPECT_FALSE(platform::IsWindow(hFirst));
    oIndicator.StopActivity();
    // The first window was hidden before the second was shown.
    bool bFirstHidden = false;
    for (const auto& oActivity : oPresenter.GetActivities())
    {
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
    for (int i = 0; i < 4; ++i)
        oIndicator.NextActivity();
    oIndicator.StopActivity();
    // 1, 2, 3, then one step short of full for a moment, then empty.
    EXPECT_EQ(Positions(oPresenter), (std::vector<int>{0, 1, 2, 3, 2, 0}));
}

TEST(ActivityIndicatorTest, RightToLeftTemplatesOnlyForTheThreadedWindow)
{
    platform::SetUserDefaultUILanguageForTesting(0x040D);  // Hebrew
    platform::RecordingPresenter oPresenter;
    {
        CActivityIndicator oIndicator(nullptr, 0);
        oIndicator.StartActivity(CVString(u"t"), CVString(u"m"), 0, 5);
        ASSERT_NE(WaitForDialog(oIndicator), nullptr);
        EXPECT_EQ(platform::GetDialogTemplateId(oIndicator.GetDialogWindow()), 175);
        oIndicator.StartActivity(CVString(u"t"), CVString(), 0, 5);
        ASSERT_NE(WaitForDialog(oIndicator), nullptr);
        EXPECT_EQ(platform::GetDialogTemplateId(oIndicator.GetDialogWindow()), 176);
    }
    CActivityIndicator oModal(nullptr, 0);
    INT_PTR iResult = 0;
    std::thread oRunner(
        [&] { iResult = oModal.StartModalActivityWindow(CVString(u"t"), CVString(u"m"), 20, 5); });
    const HWND hDialog = WaitForDialog(oModal);
    ASSERT_NE(hDialog, nullptr);
    EXPECT_EQ(platform::GetDialogTemplateId(hDialog), 173);
    oModal.StopActivity();
    oRunner.join();
    EXPECT_EQ(iResult, kActivityStopped);
    platform::SetUserDefaultUILanguageForTesting(0);
}
