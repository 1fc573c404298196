// The presenter's safe answers and the recording presenter of the tests.
#include "platform/presenter/ipresenter.h"

#include "platform/testing/recordingpresenter.h"

#include <gtest/gtest.h>

namespace platform
{
namespace
{

// Checks which button a message box gets when no person answers it, and how the process-wide
// presenter is swapped. A table runs SafeDefaultAnswer over button sets, default-button flags and
// unknown sets; the headless presenter must then give such answers through ShowMessageBox. The
// last test installs a recording presenter, feeds it replies and reads back what it kept. The
// installed presenter is state shared by the whole process, so the tests set or restore it
// themselves.
TEST(IPresenterTest, SafeDefaultIsCancelThenNoThenTheDefaultButton)
{
    static const struct
    {
        const char* pszCase;
        UINT uiFlags;
        int iAnswer;
    } s_aCases[] = {
        {"ok", MB_OK, IDOK},
        {"ok with icon and modality", MB_OK | MB_ICONERROR | MB_TASKMODAL, IDOK},
        {"ok-cancel", MB_OKCANCEL, IDCANCEL},
        {"ok-cancel, cancel as default", MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {"yes-no-cancel", MB_YESNOCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {"yes-no", MB_YESNO, IDNO},
        {"yes-no, yes by default", MB_YESNO | MB_ICONQUESTION, IDNO},
        {"retry-cancel", MB_RETRYCANCEL, IDCANCEL},
        {"cancel-try-continue", MB_CANCELTRYCONTINUE | MB_DEFBUTTON3, IDCANCEL},
        {"abort-retry-ignore", MB_ABORTRETRYIGNORE, IDABORT},
        {"abort-retry-ignore, second default", MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
        {"abort-retry-ignore, third default", MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, IDIGNORE},
        {"service notification", MB_YESNO | MB_SERVICE_NOTIFICATION | MB_SETFOREGROUND, IDNO},
        {"unknown button set", 0x7, 0},
        {"unknown button set 15", 0xF, 0},
    };
    for (const auto& oCase : s_aCases)
    {
        // Names the table row in a failure message, since all rows share one assertion.
        SCOPED_TRACE(oCase.pszCase);
        EXPECT_EQ(SafeDefaultAnswer(oCase.uiFlags), oCase.iAnswer);
    }
}

TEST(IPresenterTest, HeadlessDefaultAnswersWithoutWaiting)
{
    // Takes out any installed presenter, so Default() falls through to the headless one.
    IPresenter::SetForTesting(nullptr);
    EXPECT_EQ(IPresenter::Default().ShowMessageBox(nullptr, u"Replace the toner?", u"Question",
                                                   MB_YESNO | MB_ICONQUESTION),
              IDNO);
    EXPECT_EQ(IPresenter::Default().ShowMessageBox(nullptr, u"", u"", MB_OK), IDOK);
}

TEST(RecordingPresenterTest, RecordsEveryBoxAndAnswersTheScript)
{
    // Remembered before the block, to prove at the end that leaving it puts the same presenter
    // back.
    IPresenter* poBefore = &IPresenter::Default();
    {
        // Constructing it is enough to install it: Default() returns it on the next line without a
        // call to SetForTesting here.
        RecordingPresenter oPresenter;
        EXPECT_EQ(&IPresenter::Default(), &oPresenter);

        // Replies are used in order, one per box; the third box finds none left and gets IDNO.
        oPresenter.QueueReplies({IDYES, IDRETRY});
        IPresenter& oShown = IPresenter::Default();
        EXPECT_EQ(oShown.ShowMessageBox(nullptr, u"first", u"A", MB_YESNO), IDYES);
        EXPECT_EQ(oShown.ShowMessageBox(nullptr, u"second", u"B", MB_RETRYCANCEL), IDRETRY);
        EXPECT_EQ(oShown.ShowMessageBox(nullptr, u"third", u"C", MB_YESNO), IDNO);  // safe default
        // From here the fixed reply wins over the default answer, which for MB_OKCANCEL would be
        // IDCANCEL.
        oPresenter.SetReply(IDOK);
        EXPECT_EQ(oShown.ShowMessageBox(nullptr, u"fourth", u"D", MB_OKCANCEL), IDOK);

        const std::vector<RecordingPresenter::Box> voBoxes = oPresenter.GetBoxes();
        ASSERT_EQ(voBoxes.size(), 4u);
        EXPECT_EQ(voBoxes[0].sText, u"first");
        EXPECT_EQ(voBoxes[1].sCaption, u"B");
        EXPECT_EQ(voBoxes[1].uiFlags, MB_RETRYCANCEL);
        EXPECT_EQ(voBoxes[2].iAnswer, IDNO);
        EXPECT_EQ(voBoxes[3].iAnswer, IDOK);
        oPresenter.Clear();
        EXPECT_EQ(oPresenter.GetBoxCount(), 0u);
    }
    EXPECT_EQ(&IPresenter::Default(), poBefore);
}

}  // namespace
}  // namespace platform
