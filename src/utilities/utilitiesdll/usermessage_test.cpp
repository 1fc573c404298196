// User messages in an application: flags fixed by severity and owner, texts
// by id, and the associated exception's identifier.
#include "utilities/utilitiesdll/usermessage.h"

#include "platform/testing/recordingpresenter.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/textresourceloader.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace
{

// The address of a function-local static is non-null and the same on each call, so tests can
// compare handles for equality. No real window stands behind it: use it only for comparison or
// with the recording presenter.
HWND FakeWindow()
{
    static int s_iWindow = 0;
    return reinterpret_cast<HWND>(&s_iWindow);
}

}  // namespace

// Each row builds one message and compares its whole flag word, so a stray bit fails as surely as
// a wrong icon. MB_OK is 0, which is why rows given MB_OK expect only icon and modality bits. The
// presenter comes first because the constructor already fixes the flags, and no row expects a
// service notification.
TEST(UserMessageTest, SeverityReplacesTheIconAndOwnerDecidesModality)
{
    const platform::RecordingPresenter oPerson;  // an application with its user
    static const struct
    {
        // Kept as a plain integer so that rows can hold values outside the enumeration, such as 0
        // and 77. The cast below is well defined for them because the enumeration has a fixed
        // underlying type.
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
    // For example, severity 3 with an owner and MB_ICONINFORMATION | MB_TASKMODAL given: the error
    // icon replaces the information icon, the owner removes the modality bit, and MB_ICONERROR
    // alone remains.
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

// The steps build on one another: each expectation holds the result of all the setters before it,
// so their order matters.
TEST(UserMessageTest, LaterChangesFixTheFlagsAgain)
{
    const platform::RecordingPresenter oPerson;  // an application with its user
    UserMessage oMessage(FakeWindow(), u"c", u"m", MB_OK, UserMessage::SeverityError);
    // New flags do not change the stored severity, so the information icon passed here loses to
    // the error severity from the constructor.
    oMessage.SetMessageBoxFlags(MB_ICONINFORMATION | MB_OKCANCEL);
    EXPECT_EQ(oMessage.GetMessageBoxFlags(), MB_ICONERROR | MB_OKCANCEL);
    oMessage.SetOwningWindow(nullptr);
    EXPECT_EQ(oMessage.GetMessageBoxFlags(), MB_ICONERROR | MB_OKCANCEL | MB_TASKMODAL);
    // The old icon has to be cleared, not merely combined with the new one: the icon values share
    // bits, and error (0x10) with question (0x20) would read as warning (0x30).
    oMessage.SetMessageSeverity(UserMessage::SeverityWarning);
    EXPECT_EQ(oMessage.GetMessageBoxFlags(), MB_ICONWARNING | MB_OKCANCEL | MB_TASKMODAL);
}

TEST(UserMessageTest, TextsByIdAndTheExceptionIdentifier)
{
    const platform::RecordingPresenter oPerson;  // an application with its user
    // Set before the message is built, since the constructor resolves the ids. Only 962 has a
    // text; 775 gets an empty one.
    TextResourceLoader::SetTextSourceForThisThread(
        [](std::uint64_t uiId) { return uiId == 962 ? CVString(u"Printing") : CVString(); });
    UserMessage oMessage(nullptr, 962, 775, MB_OK, UserMessage::SeverityError);
    // The message holds its own strings, so the title survives the removal of the source. Left in
    // place, the source would also answer in later tests on this thread.
    TextResourceLoader::SetTextSourceForThisThread(nullptr);
    EXPECT_EQ(oMessage.GetTitle().ToUtf8(), "Printing");
    EXPECT_TRUE(oMessage.GetMessage().IsEmpty());  // no such text

    const ExceptionFeatureNotFound oException(u"", u"f", 184, u"F", nullptr);
    oMessage.SetMessage(CVString(u"first"));
    oMessage.SetAssociatedException(&oException);
    // The association changes the text at once, without waiting for Display. The number 184 given
    // to the exception ends the identifier, padded to four digits.
    EXPECT_EQ(oMessage.GetMessage().ToUtf8(), "first\r\n\r\n019:000:0184");
    // A new text keeps the identifier; a second association appends it again.
    oMessage.SetMessage(CVString(u"second"));
    oMessage.SetAssociatedException(&oException);
    EXPECT_EQ(oMessage.GetMessage().ToUtf8(), "second\r\n\r\n019:000:0184\r\n\r\n019:000:0184");

    // This second presenter takes over from the one above while both exist: the box shown next is
    // recorded here.
    platform::RecordingPresenter oPresenter;
    oPresenter.SetReply(IDOK);
    EXPECT_EQ(oMessage.Display(), IDOK);
    const auto voBoxes = oPresenter.GetBoxes();
    // An assertion that ends the test, because the lines below index the first box.
    ASSERT_EQ(voBoxes.size(), 1u);
    EXPECT_EQ(CVString(voBoxes[0].sCaption).ToUtf8(), "Printing");
    EXPECT_EQ(voBoxes[0].uiFlags, MB_ICONERROR | MB_TASKMODAL);
}

// Starts without any source, so it relies on earlier tests having removed theirs from this thread.
TEST(TextResourceLoaderTest, ThreadsWithoutATextSourceAnswerEmpty)
{
    EXPECT_TRUE(TextResourceLoader::LoadStringW(962).IsEmpty());
    EXPECT_FALSE(TextResourceLoader::InitializeEnglishFromCurrentModulePath());
    EXPECT_FALSE(TextResourceLoader::IsRightToLeftLanguage());
    TextResourceLoader::SetTextSourceForThisThread([](std::uint64_t) { return CVString(u"x"); });
    EXPECT_TRUE(TextResourceLoader::InitializeEnglishFromCurrentModulePath());
    // Starts non-empty, so that an empty result proves the other thread's load really ran and
    // assigned it.
    CVString sOtherThread(u"unset");
    // Joining at once ends the thread before the captured string is read, so the two threads never
    // touch it together.
    std::thread([&] { sOtherThread = TextResourceLoader::LoadStringW(962); }).join();
    EXPECT_TRUE(sOtherThread.IsEmpty());  // the source belongs to this thread
    EXPECT_EQ(TextResourceLoader::LoadStringW(962).ToUtf8(), "x");
    TextResourceLoader::SetTextSourceForThisThread(nullptr);
}

TEST(UserMessageTest, DisplayFormsSetEverythingThenShow)
{
    // Each text names its own id, so a caption and a message loaded from swapped ids would show:
    // 10 must give "T10" and 20 "T20".
    TextResourceLoader::SetTextSourceForThisThread([](std::uint64_t uiId)
                                                   { return CVString::Format(u"T%I64u", uiId); });
    platform::RecordingPresenter oPresenter;
    UserMessage oMessage(u"caption", u"text", MB_YESNO, UserMessage::SeverityQuestion);
    EXPECT_EQ(oMessage.GetOwningWindow(), nullptr);
    EXPECT_EQ(oMessage.GetMessageBoxFlags(), MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL);
    // The flags' own icon gives way to the severity given with them.
    oMessage.Display(CVString(u"c2"), CVString(u"m2"), MB_OK | MB_ICONQUESTION,
                     UserMessage::SeverityWarning);
    oMessage.Display(10, 20, MB_OKCANCEL, UserMessage::SeverityInformation);
    // The one call here that passes an owner, so its box alone is expected without MB_TASKMODAL.
    oMessage.Display(FakeWindow(), 30, 40, MB_OK, UserMessage::SeverityError);
    TextResourceLoader::SetTextSourceForThisThread(nullptr);
    const auto voBoxes = oPresenter.GetBoxes();
    // The loop below indexes the expected rows by box number; a fourth box would read past their
    // end.
    ASSERT_EQ(voBoxes.size(), 3u);
    static const struct
    {
        const char* pszCaption;
        const char* pszText;
        UINT uiFlags;
        bool bOwner;
    } s_aExpected[] = {
        {"c2", "m2", MB_OK | MB_ICONWARNING | MB_TASKMODAL, false},
        {"T10", "T20", MB_OKCANCEL | MB_ICONINFORMATION | MB_TASKMODAL, false},
        {"T30", "T40", MB_OK | MB_ICONERROR, true},
    };
    for (std::size_t i = 0; i < voBoxes.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(CVString(voBoxes[i].sCaption).ToUtf8(), s_aExpected[i].pszCaption);
        EXPECT_EQ(CVString(voBoxes[i].sText).ToUtf8(), s_aExpected[i].pszText);
        EXPECT_EQ(voBoxes[i].uiFlags, s_aExpected[i].uiFlags);
        EXPECT_EQ(voBoxes[i].hOwner != nullptr, s_aExpected[i].bOwner);
    }
}

TEST(UserMessageTest, TextsByIdWithoutOwnerAskForTheEnglishLibrary)
{
    const platform::RecordingPresenter oPerson;  // an application with its user
    // Without any library the texts stay empty; with a thread's texts they load.
    const UserMessage oEmpty(962, 775, MB_OK, UserMessage::SeverityError);
    EXPECT_TRUE(oEmpty.GetTitle().IsEmpty());
    TextResourceLoader::SetTextSourceForThisThread([](std::uint64_t uiId)
                                                   { return CVString::Format(u"T%I64u", uiId); });
    const UserMessage oLoaded(962, 775, MB_OK, UserMessage::SeverityWarning);
    TextResourceLoader::SetTextSourceForThisThread(nullptr);
    EXPECT_EQ(oLoaded.GetTitle().ToUtf8(), "T962");
    EXPECT_EQ(oLoaded.GetMessage().ToUtf8(), "T775");
    EXPECT_EQ(oLoaded.GetMessageBoxFlags(), MB_ICONWARNING | MB_TASKMODAL);
}

// Only ids are compared, so neither a presenter nor a text source is needed.
TEST(JobTicketUserMessageTest, ParseCodesChooseTheirTexts)
{
    static const struct
    {
        int iCode;
        std::uint64_t uiId;
    } s_aCases[] = {
        {-1, 2472}, {0, 2472},  {1, 2431},  {2, 2431},  {3, 1873},  {4, 1873},
        {5, 1385},  {6, 1873},  {7, 1873},  {8, 2472},  {11, 2472}, {12, 1385},
        {13, 1385}, {14, 1385}, {15, 751},  {16, 2472}, {17, 2499}, {18, 2472},
        {19, 1873}, {20, 2472}, {24, 2472}, {25, 751},  {26, 2472},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.iCode);
        EXPECT_EQ(JobTicketUserMessage::GetMessageIdFromVpifParseCode(oCase.iCode), oCase.uiId);
    }
}

TEST(JobTicketUserMessageTest, TheExceptionChoosesTheTextAndEndsIt)
{
    const platform::RecordingPresenter oPerson;  // an application with its user
    TextResourceLoader::SetTextSourceForThisThread([](std::uint64_t uiId)
                                                   { return CVString::Format(u"T%I64u", uiId); });
    // Declared outside the loop so that they outlive the messages, which only point to their
    // exception.
    const ExceptionCreateFileForWriting oCreate(u"", u"f", 1, u"F", nullptr);
    const ExceptionWriteFile oWrite(u"", u"f", 2, u"F", nullptr);
    const ExceptionCreateFileForReading oOpen(u"", u"f", 3, u"F", nullptr);
    const ExceptionReadFile oRead(u"", u"f", 4, u"F", nullptr);
    const ExceptionFeatureNotFound oOther(u"", u"f", 5, u"F", nullptr);
    const std::runtime_error oForeign("x");
    static const struct
    {
        const std::exception* poException;
        const char* pszText;
    } s_aCases[] = {
        {&oCreate, "T2499"}, {&oWrite, "T1873"}, {&oOpen, "T751"},
        {&oRead, "T1385"},   {&oOther, "T2472"}, {&oForeign, "T2472"},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszText);
        const JobTicketUserMessage oMessage(nullptr, 100, CVString(u" - Job"), *oCase.poException);
        // The two parts are joined without a separator: "T100" and " - Job" give "T100 - Job", the
        // caller's text bringing its own spacing.
        EXPECT_EQ(oMessage.GetTitle().ToUtf8(), "T100 - Job");
        const std::string sText = oMessage.GetMessage().ToUtf8();
        // Cuts off the identifier at the first carriage return. Without one, the whole text would
        // be compared and could still match, so the next check is needed to prove that an
        // identifier follows.
        EXPECT_EQ(sText.substr(0, sText.find('\r')), oCase.pszText);
        EXPECT_NE(sText.find("\r\n\r\n"), std::string::npos);  // the identifier follows
        const std::unique_ptr<UserMessage> poClone = oMessage.Clone();
        EXPECT_EQ(poClone->GetMessage(), oMessage.GetMessage());
        // Shows that the copy keeps its derived type although it is returned through the base
        // class.
        EXPECT_NE(dynamic_cast<JobTicketUserMessage*>(poClone.get()), nullptr);
    }
    const JobTicketUserMessage oById(FakeWindow(), 100, CVString(u"!"), 2431);
    TextResourceLoader::SetTextSourceForThisThread(nullptr);
    // Built from an id, without an exception, so the whole text must match with nothing after it.
    EXPECT_EQ(oById.GetMessage().ToUtf8(), "T2431");
    EXPECT_EQ(oById.GetOwningWindow(), FakeWindow());
}
