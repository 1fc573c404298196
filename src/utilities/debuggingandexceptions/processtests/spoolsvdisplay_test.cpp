// Showing exceptions inside the print spooler. This program is named as the
// spooler's executable, so the libraries take the process for the spooler
// service: a process that may have nobody to show a box to.
#include "environment/driverloadedcontext.h"
#include "platform/testing/recordingpresenter.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/textresourceloader.h"
#include "utilities/utilitiesdll/usermessage.h"

#include <gtest/gtest.h>

#include <new>

namespace
{

HWND FakeWindow()
{
    static int s_iWindow = 0;
    return reinterpret_cast<HWND>(&s_iWindow);
}

class SpoolerDisplayTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(DriverLoadedContext().IsSpoolerContext()) << "run as spoolsv";
        TextResourceLoader::SetTextSourceForThisThread(
            [](std::uint64_t uiId) { return CVString::Format(u"T%I64u", uiId); });
    }
    void TearDown() override { TextResourceLoader::SetTextSourceForThisThread(nullptr); }

    void Display(bool fForce, const std::exception* poException)
    {
        VelkorException::DisplayExceptionMessage(fForce, false, poException, u"f.cpp", 1,
                                                 u"Caller::Run", nullptr, FakeWindow(), u"", u"");
    }

    platform::RecordingPresenter m_oPresenter;
};

/// A service notification in the foreground, without owner, task-modal.
constexpr UINT s_uiServiceFlags =
    MB_ICONERROR | MB_SERVICE_NOTIFICATION | MB_SETFOREGROUND | MB_TASKMODAL;

}  // namespace

TEST_F(SpoolerDisplayTest, NothingIsShownUnlessForced)
{
    const ExceptionSpoolerFailure oException(u"", u"f", 9, u"F", nullptr);
    Display(false, &oException);
    EXPECT_EQ(m_oPresenter.GetBoxCount(), 0u);

    Display(true, &oException);
    const auto voBoxes = m_oPresenter.GetBoxes();
    ASSERT_EQ(voBoxes.size(), 1u);
    EXPECT_EQ(voBoxes[0].hOwner, nullptr);
    EXPECT_EQ(voBoxes[0].uiFlags, s_uiServiceFlags);
    EXPECT_EQ(CVString(voBoxes[0].sText).ToUtf8(), "T766\r\n\r\nT2878\r\n\r\n007:000:0009");
}

TEST_F(SpoolerDisplayTest, OutOfMemoryIsShownWithoutForce)
{
    const std::bad_alloc oBadAlloc;
    Display(false, &oBadAlloc);
    const auto voBoxes = m_oPresenter.GetBoxes();
    ASSERT_EQ(voBoxes.size(), 1u);
    EXPECT_EQ(CVString(voBoxes[0].sText).ToUtf8(), "T775");
    EXPECT_EQ(voBoxes[0].uiFlags, s_uiServiceFlags);
}

TEST_F(SpoolerDisplayTest, UserMessagesDropTheirOwner)
{
    UserMessage oMessage(FakeWindow(), u"c", u"m", MB_YESNO, UserMessage::SeverityQuestion);
    EXPECT_EQ(oMessage.GetOwningWindow(), nullptr);
    EXPECT_EQ(oMessage.GetMessageBoxFlags(), MB_YESNO | MB_ICONQUESTION | MB_SERVICE_NOTIFICATION |
                                                 MB_SETFOREGROUND | MB_TASKMODAL);
    oMessage.SetOwningWindow(FakeWindow());
    EXPECT_EQ(oMessage.GetOwningWindow(), nullptr);
}
