// Showing exceptions to the user in an application: which box appears, with
// which caption, text and flags, through a recording presenter.
#include "platform/testing/recordingpresenter.h"
#include "platform/testing/textwindow.h"
#include "platform/windows/messagewindow.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/textresourceloader.h"

#include <gtest/gtest.h>

#include <new>
#include <optional>
#include <stdexcept>
#include <string>

namespace
{

std::string Narrow(std::u16string_view s)
{
    return CVString(s).ToUtf8();
}

/// Every text id answers "T<id>", so the box shows which ids were chosen.
class DisplayExceptionMessageTest : public testing::Test
{
protected:
    void SetUp() override
    {
        TextResourceLoader::SetTextSourceForThisThread(
            [](std::uint64_t uiId) { return CVString::Format(u"T%I64u", uiId); });
    }
    void TearDown() override { TextResourceLoader::SetTextSourceForThisThread(nullptr); }

    void Display(bool fForce, bool fSuppress, const std::exception* poException,
                 HWND hOwner = nullptr)
    {
        VelkorException::DisplayExceptionMessage(fForce, fSuppress, poException, u"f.cpp", 1,
                                                 u"Caller::Run", nullptr, hOwner, u"title",
                                                 u"further");
    }

    platform::RecordingPresenter m_oPresenter;
};

HWND FakeWindow()
{
    static int s_iWindow = 0;
    return reinterpret_cast<HWND>(&s_iWindow);
}

}  // namespace

TEST_F(DisplayExceptionMessageTest, MessageTextsFollowTheKindOfException)
{
    const ExceptionFeatureNotFound oFeature(u"m", u"f", 184, u"F", nullptr);
    const VpifParseException oParse(u"", u"f", 7, u"F", nullptr, 2);
    const ExceptionCreateFileForReading oOpen(u"", u"f", 8, u"F", nullptr);
    const ExceptionReadFile oRead(u"", u"f", 9, u"F", nullptr);
    const ExceptionCreateFileForWriting oWrite(u"", u"f", 10, u"F", nullptr);
    const ExceptionWSD oWsd(u"", u"f", 11, u"F", nullptr);
    const std::runtime_error oRuntime("boom");
    static const struct
    {
        const std::exception* poException;
        const char* pszText;
    } s_aCases[] = {
        {&oFeature, "T766\r\n\r\nT2878\r\n\r\n019:000:0184"},
        {&oParse, "T2200\r\n\r\nT324\r\n\r\n001:002:0007"},
        {&oOpen, "T2951\r\n\r\nT2172\r\n\r\n065:001:0008"},
        {&oRead, "T2951\r\n\r\nT2172\r\n\r\n065:003:0009"},
        {&oWrite, "T766\r\n\r\nT2878\r\n\r\n065:002:0010"},
        {&oWsd, "T766\r\n\r\nT2878\r\n\r\n024:010:0011"},
        {&oRuntime, "T766\r\n\r\nT3782\r\n\r\n000:000:000"},
        {nullptr, "T766\r\n\r\nT2878"},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszText);
        m_oPresenter.Clear();
        Display(false, false, oCase.poException);
        const auto voBoxes = m_oPresenter.GetBoxes();
        ASSERT_EQ(voBoxes.size(), 1u);
        EXPECT_EQ(Narrow(voBoxes[0].sText), oCase.pszText);
        EXPECT_EQ(Narrow(voBoxes[0].sCaption), "T962");
        EXPECT_EQ(voBoxes[0].hOwner, nullptr);
        EXPECT_EQ(voBoxes[0].uiFlags, MB_ICONERROR | MB_TASKMODAL);
    }
}

TEST_F(DisplayExceptionMessageTest, SuppressHidesAllButOutOfMemory)
{
    const ExceptionOutOfMemory oFamilyOutOfMemory(u"", u"f", 1, u"F", nullptr);
    Display(false, true, &oFamilyOutOfMemory);
    Display(true, true, &oFamilyOutOfMemory);
    EXPECT_EQ(m_oPresenter.GetBoxCount(), 0u);

    const std::bad_alloc oBadAlloc;
    Display(false, true, &oBadAlloc, FakeWindow());
    const auto voBoxes = m_oPresenter.GetBoxes();
    ASSERT_EQ(voBoxes.size(), 1u);
    EXPECT_EQ(Narrow(voBoxes[0].sText), "T775");
    EXPECT_EQ(Narrow(voBoxes[0].sCaption), "T962");
    EXPECT_EQ(voBoxes[0].hOwner, FakeWindow());
    EXPECT_EQ(voBoxes[0].uiFlags, MB_ICONERROR);  // modal to its owner
}

TEST_F(DisplayExceptionMessageTest, AnOwnerWithoutTextGetsTheDefaultCaption)
{
    const ExceptionPrinterFailure oException(u"", u"f", 5, u"F", nullptr);
    Display(false, false, &oException, FakeWindow());
    const auto voBoxes = m_oPresenter.GetBoxes();
    ASSERT_EQ(voBoxes.size(), 1u);
    EXPECT_EQ(Narrow(voBoxes[0].sCaption), "T962");
    EXPECT_EQ(voBoxes[0].hOwner, FakeWindow());
    EXPECT_EQ(voBoxes[0].uiFlags, MB_ICONERROR);
}

TEST_F(DisplayExceptionMessageTest, WithoutATextLibraryTheIdentifierRemains)
{
    TextResourceLoader::SetTextSourceForThisThread(nullptr);
    const ExceptionInvalidHandle oException(u"", u"f", 42, u"F", nullptr);
    Display(false, false, &oException);
    const auto voBoxes = m_oPresenter.GetBoxes();
    ASSERT_EQ(voBoxes.size(), 1u);
    EXPECT_EQ(Narrow(voBoxes[0].sText), "\r\n\r\n\r\n\r\n023:000:0042");
    EXPECT_EQ(Narrow(voBoxes[0].sCaption), "");
}

TEST_F(DisplayExceptionMessageTest, TheTitleIdFormShowsTheSameBox)
{
    const ExceptionSpoolerFailure oException(u"", u"f", 3, u"F", nullptr);
    VelkorException::DisplayExceptionMessage(false, false, &oException, u"f.cpp", 1, u"Caller::Run",
                                             nullptr, nullptr, 1234u, u"");
    const auto voBoxes = m_oPresenter.GetBoxes();
    ASSERT_EQ(voBoxes.size(), 1u);
    EXPECT_EQ(Narrow(voBoxes[0].sCaption), "T962");
    EXPECT_EQ(Narrow(voBoxes[0].sText), "T766\r\n\r\nT2878\r\n\r\n007:000:0003");
}

using CaptionWindow = platform::TextWindow;

TEST_F(DisplayExceptionMessageTest, TheCaptionIsTheOwnersTextElseItsParents)
{
    const std::u16string sLong(300, u'x');
    static const struct
    {
        const char16_t* pszParent;  // null: the owner has no parent
        const char16_t* pszOwner;
        std::size_t nLongOwner;  // a text of this many characters instead
        const char* pszCaption;
    } s_aCases[] = {
        {nullptr, u"My App", 0, "My App"},
        {u"Print", u"", 0, "Print"},
        {u"Print", u"Options", 0, "Options"},
        {u"", u"", 0, "T962"},
        {nullptr, u"", 0, "T962"},
        {nullptr, nullptr, 300, nullptr},
    };
    const ExceptionPrinterFailure oException(u"", u"f", 5, u"F", nullptr);
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszCaption == nullptr ? "long" : oCase.pszCaption);
        m_oPresenter.Clear();
        std::optional<CaptionWindow> oParent;
        if (oCase.pszParent != nullptr)
            oParent.emplace(oCase.pszParent, nullptr);
        const std::u16string sOwner =
            oCase.pszOwner != nullptr ? std::u16string(oCase.pszOwner) : sLong;
        const CaptionWindow oOwner(sOwner, oParent ? oParent->Handle() : nullptr);
        ASSERT_NE(oOwner.Handle(), nullptr);
        Display(false, false, &oException, oOwner.Handle());
        const auto voBoxes = m_oPresenter.GetBoxes();
        ASSERT_EQ(voBoxes.size(), 1u);
        if (oCase.pszCaption != nullptr)
            EXPECT_EQ(Narrow(voBoxes[0].sCaption), oCase.pszCaption);
        else
            EXPECT_EQ(voBoxes[0].sCaption, sLong.substr(0, 254));
        EXPECT_EQ(voBoxes[0].hOwner, oOwner.Handle());
    }
}
