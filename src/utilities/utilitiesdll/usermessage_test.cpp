// User messages in an application: flags fixed by severity and owner, texts
// by id, and the associated exception's identifier.
#include "utilities/utilitiesdll/usermessage.h"

#include "platform/testing/recordingpresenter.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/textresourceloader.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{

HWND FakeWindow()
{
    static int s_iWindow = 0;
    return reinterpret_cast<HWND>(&s_iWindow);
}

}  // namespace

TEST(UserMessageTest, SeverityReplacesTheIconAndOwnerDecidesModality)
{
    static const struct
    {
        std::int32_t iSeverity;
        UINT uiFlagsIn;
        bool fOwner;
        UINT uiFlagsOut;
    } s_aCases[] = {
        {1, MB_OK, false, MB_ICONINFORMATION | MB_TASKMODAL},
        {2, MB_YESNO, false, MB_YESNO | MB_ICONWARNING | MB_TASKMODAL},
        {3, MB_OKCANCEL, true, MB_OKCANCEL | MB_ICONERROR},
        {4, MB_YESNO | MB_DEFBUTTON2, true, MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION},
        {0, MB_OK, false, MB_ICONERROR | MB_TASKMODAL},  // unknown severities are errors
        {77, MB_OK, true, MB_ICONERROR},
        // The icon given is replaced; task-modality follows the owner.
        {3, MB_ICONINFORMATION | MB_TASKMODAL, true, MB_ICONERROR},
        {1, MB_ICONERROR | MB_TOPMOST, false, MB_ICONINFORMATION | MB_TOPMOST | MB_TASKMODAL},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.iSeverity);
        const UserMessage oMessage(oCase.fOwner ? FakeWindow() : nullptr, u"c", u"m",
                                   oCase.uiFlagsIn,
                                   static_cast<UserMessage::MessageSeverityEnum>(oCase.iSeverity));
        EXPECT_EQ(oMessage.GetMessageBoxFlags(), oCase.uiFlagsOut);
        EXPECT_EQ(oMessage.GetOwningWindow(), oCase.fOwner ? FakeWindow() : nullptr);
    }
}

TEST(UserMessageTest, LaterChangesFixTheFlagsAgain)
{
    UserMessage oMessage(FakeWindow(), u"c", u"m", MB_OK, UserMessage::SeverityError);
    oMessage.SetMessageBoxFlags(MB_ICONINFORMATION | MB_OKCANCEL);
    EXPECT_EQ(oMessage.GetMessageBoxFlags(), MB_ICONERROR | MB_OKCANCEL);
    oMessage.SetOwningWindow(nullptr);
    EXPECT_EQ(oMessage.GetMessageBoxFlags(), MB_ICONERROR | MB_OKCANCEL | MB_TASKMODAL);
    oMessage.SetMessageSeverity(UserMessage::SeverityWarning);
    EXPECT_EQ(oMessage.GetMessageBoxFlags(), MB_ICONWARNING | MB_OKCANCEL | MB_TASKMODAL);
}

TEST(UserMessageTest, TextsByIdAndTheExceptionIdentifier)
{
    TextResourceLoader::SetTextSourceForThisThread(
        [](std::uint64_t uiId) { return uiId == 962 ? CVString(u"Printing") : CVString(); });
    UserMessage oMessage(nullptr, 962, 775, MB_OK, UserMessage::SeverityError);
    TextResourceLoader::SetTextSourceForThisThread(nullptr);
    EXPECT_EQ(oMessage.GetTitle().ToUtf8(), "Printing");
    EXPECT_TRUE(oMessage.GetMessage().IsEmpty());  // no such text

    const ExceptionFeatureNotFound oException(u"", u"f", 184, u"F", nullptr);
    oMessage.SetMessage(CVString(u"first"));
    oMessage.SetAssociatedException(&oException);
    EXPECT_EQ(oMessage.GetMessage().ToUtf8(), "first\r\n\r\n019:000:0184");
    // A new text keeps the identifier; a second association appends it again.
    oMessage.SetMessage(CVString(u"second"));
    oMessage.SetAssociatedException(&oException);
    EXPECT_EQ(oMessage.GetMessage().ToUtf8(), "second\r\n\r\n019:000:0184\r\n\r\n019:000:0184");

    platform::RecordingPresenter oPresenter;
    oPresenter.SetReply(IDOK);
    EXPECT_EQ(oMessage.Display(), IDOK);
    const auto voBoxes = oPresenter.GetBoxes();
    ASSERT_EQ(voBoxes.size(), 1u);
    EXPECT_EQ(CVString(voBoxes[0].sCaption).ToUtf8(), "Printing");
    EXPECT_EQ(voBoxes[0].uiFlags, MB_ICONERROR | MB_TASKMODAL);
}

TEST(TextResourceLoaderTest, ThreadsWithoutATextSourceAnswerEmpty)
{
    EXPECT_TRUE(TextResourceLoader::LoadStringW(962).IsEmpty());
    EXPECT_FALSE(TextResourceLoader::InitializeEnglishFromCurrentModulePath());
    EXPECT_FALSE(TextResourceLoader::IsRightToLeftLanguage());
    TextResourceLoader::SetTextSourceForThisThread([](std::uint64_t) { return CVString(u"x"); });
    EXPECT_TRUE(TextResourceLoader::InitializeEnglishFromCurrentModulePath());
    CVString sOtherThread(u"unset");
    std::thread([&] { sOtherThread = TextResourceLoader::LoadStringW(962); }).join();
    EXPECT_TRUE(sOtherThread.IsEmpty());  // the source belongs to this thread
    EXPECT_EQ(TextResourceLoader::LoadStringW(962).ToUtf8(), "x");
    TextResourceLoader::SetTextSourceForThisThread(nullptr);
}
