// The watermark and fax data of the filter ticket: the description record
// turned into a placed watermark, the job-identification text, the
// watermark store's entries and the LAN fax data file.
#include "filterpipeline/filterutilities/xpsfilterprintticketwatermarkimpl.h"

#include "environment/impersonationwrappers.h"
#include "environment/operatingsystem.h"
#include "environment/user.h"
#include "filterpipeline/filterutilities/ixpsfiltertextmeasurer.h"
#include "filterpipeline/filterutilities/printschema_testsupport.h"
#include "filterpipeline/filterutilities/printticketxmldocument.h"
#include "platform/identity/identity.h"
#include "platform/printsystem/printsystem.h"
#include "support/printsystemseed_testsupport.h"
#include "support/scopeduserlocale.h"
#include "utilities/utilitiesdll/clientjobdatareaderwriter.h"
#include "utilities/utilitiesdll/crc32.h"
#include "utilities/utilitiesdll/number.h"
#include "utilities/utilitiesdll/utf8ini.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace printschematest;

namespace
{

/// Every text is 200 wide, 40 high with a descent of 8; records the font.
class FixedMeasurer final : public IXpsFilterTextMeasurer
{
public:
    // The outputs are filled even when the return value is false, so a caller can only learn of a
    // failed measurement from the return value.
    bool MeasureText(const CVString& /*sPrinterName*/, const LOGFONTW& oFont,
                     const CVString& /*sText*/, SIZE& oExtent, LONG& lDescent) override
    {
        // Counted on failing calls too. The tests read this count to tell a real measurement from
        // one answered out of the job's kept answers.
        ++m_iCalls;
        m_oLastFont = oFont;
        oExtent = {200, 40};
        lDescent = 8;
        return m_bAvailable;
    }
    int m_iCalls = 0;
    bool m_bAvailable = true;
    LOGFONTW m_oLastFont{};
};

/// Opens the protected store reads.
class WatermarkTicket final : public XpsFilterPrintTicketWatermarkImpl
{
public:
    using XpsFilterPrintTicketWatermarkImpl::GetWatermarkINIPath;
    using XpsFilterPrintTicketWatermarkImpl::GetWmIniInt;
    using XpsFilterPrintTicketWatermarkImpl::GetWmIniString;
};

// Fixture for a ticket on the seeded printer "Marked" with a user token and a measurer of fixed
// size, so placements can be worked out by hand. The measurer must be set before a text is parsed,
// and the token must exist before `Initialize` hands it to the ticket.
class WatermarkImplTest : public testing::Test
{
protected:
    // Each test has a machine root of its own: the printer is seeded for each.
    void SetUp() override
    {
        // The printer has to exist for the watermark to be parsed at all: for one that does not
        // open, a parse succeeds with kind 4 whatever the text says. A fatal failure in the
        // seeding ends `SetUp` here.
        ASSERT_NO_FATAL_FAILURE(seedtest::Seed(R"([driver "D"]
"Driver"="d.dll"
"Data File"="d.gpd"
"Configuration File"="d.dll"
[printer "Marked"]
"Driver"="D"
"Port"="FILE:"
)"));
        // The measurer is static state shared by the whole process, not part of the ticket.
        // `TearDown` puts the default back, since this pointer is to a member of the fixture and
        // would dangle in the next test.
        IXpsFilterTextMeasurer::Set(&m_oMeasurer);
        m_hToken = platform::CreateTokenHandle(platform::MakeLocalUserToken(u"printing", 1042));
        Initialize({});
    }
    void TearDown() override
    {
        IXpsFilterTextMeasurer::Set(nullptr);
        platform::CloseTokenHandle(m_hToken);
    }
    // Gives the ticket a fresh document and begins a new generation, which drops a record kept for
    // IniDataType 37. With no settings the document gets no devmode snapshot. Tests call it again
    // to change the settings or the printer; the token stays the same.
    void Initialize(std::initializer_list<ByteBuffer> aSettings,
                    const char16_t* pszPrinter = u"Marked")
    {
        auto poDom = Load(Ticket("", "vk"));
        if (aSettings.size() > 0)
        {
            const ByteBuffer oDevmode = DevmodeWith(aSettings);
            PrintTicketXmlDocument oTicket(poDom);
            EXPECT_EQ(oTicket.AddOrReplacePageDevmodeSnapshotInPrintTicket(
                          reinterpret_cast<const DEVMODEW*>(oDevmode.data())),
                      S_OK);
        }
        m_oTicket.Initialize(kPTJobScope, nullptr, poDom, nullptr, nullptr, nullptr, pszPrinter,
                             m_hToken);
    }
    // Parses with a status pointer in every case, so a failure does not throw. Without `phr` the
    // status lands in a local and is dropped, and the caller sees a failure only through the
    // record's values. The result is a reference, so the tests read its fields before they parse
    // again.
    const PrintSchema::Watermark::WatermarkData& Parse(const CVString& sText,
                                                       HRESULT* phr = nullptr)
    {
        HRESULT hr = E_UNEXPECTED;
        bool bOk = false;
        const auto& oRecord =
            m_oTicket.ParseWatermarkData(&sText, &bOk, phr != nullptr ? phr : &hr);
        return oRecord;
    }

    // Declared before the ticket and therefore destroyed after it.
    FixedMeasurer m_oMeasurer;
    HANDLE m_hToken = nullptr;
    WatermarkTicket m_oTicket;
};

}  // namespace

TEST(WatermarkTagTest, TextBetweenTheFirstTags)
{
    // The tag must match with its closing bracket, so <Types> is no <Type>, and a closing tag
    // ahead of the opening one yields an empty text. Reading "&amp;" last keeps a text from being
    // decoded twice: "&amp;lt;" becomes "&lt;" and stops there, where the other order would give
    // "<".
    static const struct
    {
        const char16_t* pszText;
        const char16_t* pszExpected;
    } s_aCases[] = {
        {u"<Type>2</Type>", u"2"},
        {u"x<Type>12</Type><Type>3</Type>", u"12"},
        {u"<Type></Type>", u""},
        {u"<Type>5", u""},
        {u"</Type>5<Type>", u""},
        {u"<Types>5</Types>", u""},
        // The writer's entities are read back, "&amp;" last.
        {u"<Type>&lt;&amp;&quot;&apos;&gt;</Type>", u"<&\"'>"},
        {u"<Type>&amp;lt;</Type>", u"&lt;"},
        {u"<Type>a & b</Type>", u"a & b"},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(CVString(oCase.pszText).ToUtf8());
        // Both sides are `CVString`, so the contents are compared and not the pointers.
        EXPECT_EQ(XpsFilterPrintTicketWatermarkImpl::ParseStringValue(oCase.pszText, u"Type"),
                  CVString(oCase.pszExpected));
    }
}

TEST_F(WatermarkImplTest, KindFromTheTypeTag)
{
    // Without a <Type> the kind is 4, even when a text is given. Types -1 and 0 both end as kind
    // 0, the one kind here that is measured; 2 and 3 pass through as they are and need no
    // measurement.
    static const struct
    {
        const char16_t* pszText;
        std::int32_t iKind;
        int iMeasured;
    } s_aCases[] = {
        {u"<VlkWmText>Draft</VlkWmText>", 4, 0},
        {u"<Type>-1</Type><VlkWmText>Draft</VlkWmText>", 0, 1},
        {u"<Type>0</Type><VlkWmText>Draft</VlkWmText>", 0, 1},
        {u"<Type>2</Type><ImageFile>C:\\logo.bmp</ImageFile>", 2, 0},
        {u"<Type>3</Type>", 3, 0},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(CVString(oCase.pszText).ToUtf8());
        // The measurer belongs to the fixture and its count runs on between cases, so it is
        // cleared to make `iMeasured` a count for one parse.
        m_oMeasurer.m_iCalls = 0;
        // Starts as a failure code, so the check for S_OK also proves that the parse wrote a
        // status.
        HRESULT hr = E_UNEXPECTED;
        EXPECT_EQ(Parse(oCase.pszText, &hr).iKind, oCase.iKind);
        EXPECT_EQ(hr, S_OK);
        EXPECT_EQ(m_oMeasurer.m_iCalls, oCase.iMeasured);
    }
}

TEST_F(WatermarkImplTest, ATextWatermarkIsMeasuredAndCentred)
{
    // 7172 is the value that gives draw mode 1, as the <DrawMode> case further down also shows; no
    // <DrawMode> is in this text, so the mode comes from the setting.
    Initialize({Option(156, 7172), Option(157, 7480)});
    const auto& oRecord = Parse(
        u"<Type>0</Type><VlkWmText>Confidential</VlkWmText><FontHeight>36</FontHeight>"
        u"<FontEsc>450</FontEsc><FontFace>Courier New</FontFace><Red>255</Red><Blue>16</Blue>"
        u"<XOffset>50</XOffset><YOffset>100</YOffset><Density>40</Density>"
        u"<FontWeight>700</FontWeight>");
    // The measured width of 200 is centred on a page 816 wide: (816 - 200) / 2 = 308.
    EXPECT_FLOAT_EQ(oRecord.fTextX, (816.0f - 200.0f) / 2);
    // This is the height of the baseline, not of the top edge. The centred box of 40 ends at (1056
    // + 40) / 2 = 548, and the descent of 8 lifts the baseline to 540.
    EXPECT_FLOAT_EQ(oRecord.fTextY, (1056.0f + 40.0f) / 2 - 8);
    EXPECT_FLOAT_EQ(oRecord.fTextWidth, 200.0f);
    EXPECT_FLOAT_EQ(oRecord.fTextHeight, 40.0f);
    // Hundredths of an inch become 1/96 inch: 50 is half an inch, or 48 units.
    EXPECT_DOUBLE_EQ(oRecord.dOffsetX, 48.0);
    // The vertical offset changes its sign: a YOffset of 100, one inch, becomes -96.
    EXPECT_DOUBLE_EQ(oRecord.dOffsetY, -96.0);
    EXPECT_EQ(oRecord.oText.iFontSizeInPoints, 36);
    // 36 points are 36 * 96 / 72 = 48 pixels. The minus sign makes it a character height in GDI's
    // terms, without the internal leading.
    EXPECT_EQ(oRecord.oText.oFont.lfHeight, -48);
    EXPECT_EQ(oRecord.oText.oFont.lfEscapement, 450);
    // Tenths of a degree become whole degrees with the sign reversed, because GDI's escapement
    // turns counterclockwise: 450 gives -45.
    EXPECT_EQ(oRecord.iRotation, -45);
    EXPECT_EQ(oRecord.oText.oFont.lfWeight, 700);
    EXPECT_EQ(CVString(oRecord.oText.oFont.lfFaceName), CVString(u"Courier New"));
    // A COLORREF holds red in its lowest byte and blue in its third, so red 255 and blue 16 make
    // 0x1000FF. The absent <Green> counts as 0 here.
    EXPECT_EQ(oRecord.oText.sColour, Number::ConvertColorRefToHexString(0x1000FF));
    EXPECT_EQ(oRecord.oText.sText, CVString(u"Confidential"));
    EXPECT_EQ(oRecord.iDensity, 40);
    EXPECT_EQ(oRecord.iDrawMode, 1);  // blended
    EXPECT_TRUE(oRecord.bFirstPageOnly);
    EXPECT_EQ(oRecord.hUserToken, m_hToken);
    // The font reaches the measurer with its rotation still set; ignoring the angle is left to the
    // measurer.
    EXPECT_EQ(m_oMeasurer.m_oLastFont.lfEscapement, 450);
}

TEST_F(WatermarkImplTest, AJobsAnswersMeasureEachFontAndTextOnce)
{
    // The ticket does not own the answers, so this object has to stay alive until another pointer,
    // or null, is set.
    XpsFilterJobAnswers oAnswers;
    m_oTicket.SetJobAnswers(&oAnswers);
    // The counts add up over the cases. A new text or a new height alone costs one measurement,
    // and the last case returns to the first text and font without another, so earlier answers
    // stay kept when later ones are added.
    static const struct
    {
        const char16_t* pszText;
        int iMeasuredSoFar;
    } s_aCases[] = {
        {u"<Type>0</Type><VlkWmText>Draft</VlkWmText><FontHeight>36</FontHeight>", 1},
        {u"<Type>0</Type><VlkWmText>Draft</VlkWmText><FontHeight>36</FontHeight>", 1},
        {u"<Type>0</Type><VlkWmText>Final</VlkWmText><FontHeight>36</FontHeight>", 2},
        {u"<Type>0</Type><VlkWmText>Final</VlkWmText><FontHeight>48</FontHeight>", 3},
        {u"<Type>0</Type><VlkWmText>Draft</VlkWmText><FontHeight>36</FontHeight>", 3},
    };
    m_oMeasurer.m_iCalls = 0;
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(CVString(oCase.pszText).ToUtf8());
        const auto& oRecord = Parse(oCase.pszText);
        EXPECT_EQ(m_oMeasurer.m_iCalls, oCase.iMeasuredSoFar);
        // Checked on the repeated cases too, so an answer that was kept must place the text
        // exactly as a measured one does.
        EXPECT_FLOAT_EQ(oRecord.fTextX, (816.0f - 200.0f) / 2);
        EXPECT_FLOAT_EQ(oRecord.fTextHeight, 40.0f);
    }

    // A failed measurement is not kept: the next parse measures again.
    XpsFilterJobAnswers oLater;
    // Fresh answers, so that nothing kept above can stand in for the measurements counted below.
    m_oTicket.SetJobAnswers(&oLater);
    m_oMeasurer.m_iCalls = 0;
    m_oMeasurer.m_bAvailable = false;
    Parse(u"<Type>0</Type><VlkWmText>Draft</VlkWmText>");
    m_oMeasurer.m_bAvailable = true;
    Parse(u"<Type>0</Type><VlkWmText>Draft</VlkWmText>");
    Parse(u"<Type>0</Type><VlkWmText>Draft</VlkWmText>");
    // Three parses make two measurements: the failed one, the one repeated after it, and none for
    // the third, which finds the second one's answer.
    EXPECT_EQ(m_oMeasurer.m_iCalls, 2);
    // Both answer objects are locals of this test, so the ticket lets go of them before they are
    // destroyed.
    m_oTicket.SetJobAnswers(nullptr);
}

TEST_F(WatermarkImplTest, OutsideValuesAreHeldToTheirFields)
{
    const std::u16string sLongFace(100, u'F');
    // The font height and the X offset are too large for a 32-bit integer. They must end at the
    // top of their range and not wrap to some other number.
    const auto& oRecord = Parse(CVString(
        (u"<Type>0</Type><FontHeight>99999999999</FontHeight><Red>4096</Red><Green>-3</Green>"
         u"<Density>700</Density><FontEsc>99999</FontEsc><XOffset>99999999999999</"
         u"XOffset><FontFace>" +
         sLongFace + u"</FontFace>")
            .c_str()));
    EXPECT_EQ(oRecord.oText.iFontSizeInPoints, 1638);
    EXPECT_EQ(oRecord.iDensity, 100);
    // 3600 tenths of a degree is one full turn.
    EXPECT_EQ(oRecord.oText.oFont.lfEscapement, 3600);
    // Red 4096 is held to 255 and green -3 to 0. Neither may spill into the neighbouring byte of
    // the colour.
    EXPECT_EQ(oRecord.oText.sColour, Number::ConvertColorRefToHexString(0x0000FF));
    // 9600 units are 100 inches, so the offset was held at 10000 hundredths of an inch.
    EXPECT_DOUBLE_EQ(oRecord.dOffsetX, 9600.0);
    // `lfFaceName` has 32 units, and the last one is kept for the terminating null.
    EXPECT_EQ(CVString(oRecord.oText.oFont.lfFaceName).GetLength(), 31);

    // Starts as success, so the refusal of a text one unit over the limit must show up as a
    // changed status.
    HRESULT hr = S_OK;
    Parse(
        CVString(std::u16string(XpsFilterPrintTicketWatermarkImpl::kMaxDescriptionLength + 1, u'x')
                     .c_str()),
        &hr);
    EXPECT_EQ(hr, E_INVALIDARG);
}

TEST_F(WatermarkImplTest, ATimeStampOfAnUnknownFormatIsDateAndTime)
{
    // A user without a locale of their own: the user default's formats.
    testlocale::ScopedUserLocale oLocale("C");
    // With type 1 the text is not printed but read as the number of a `GetDateTime` format. 9 is
    // outside 1 to 7 and so falls to date and time.
    const auto& oRecord = Parse(u"<Type>1</Type><VlkWmText>9</VlkWmText>");
    const CVString sText = oRecord.oText.sText;
    // Date and time: one blank between, the date first.
    const int iBlank = sText.Find(u' ');
    // Find gives -1 when there is no blank, and the split below needs a real position, so the test
    // stops here otherwise.
    ASSERT_GT(iBlank, 0);
    EXPECT_NE(sText.Left(iBlank).Find(u'/'), -1);
    EXPECT_NE(sText.Mid(iBlank + 1).Find(u':'), -1);
    // The date alone has no colon and the time alone no slash, which shows that the two checks
    // above each found their own part.
    EXPECT_EQ(XpsFilterPrintTicketWatermarkImpl::GetDateTime(1).Find(u':'), -1);
    EXPECT_EQ(XpsFilterPrintTicketWatermarkImpl::GetDateTime(2).Find(u'/'), -1);
}

TEST_F(WatermarkImplTest, IniDataType37IsParsedOncePerGeneration)
{
    // Only 37 keeps its first record: the second parse still answers "first", although its text
    // says "second". With 38 or an empty value each parse reads its text anew.
    static const struct
    {
        const char* pszCase;
        const char16_t* pszType;
        bool bCached;
    } s_aCases[] = {{"37", u"37", true}, {"38", u"38", false}, {"none", u"", false}};
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        // Without a new generation here, a record kept by the previous case could answer for this
        // one.
        Initialize({});
        const CVString sType =
            CVString(u"<IniDataType>") + oCase.pszType + u"</IniDataType><Type>0</Type>";
        Parse(sType + u"<VlkWmText>first</VlkWmText>");
        const auto& oRecord = Parse(sType + u"<VlkWmText>second</VlkWmText>");
        EXPECT_EQ(oRecord.oText.sText, CVString(oCase.bCached ? u"first" : u"second"));
        // A new generation reads again.
        Initialize({});
        EXPECT_EQ(Parse(sType + u"<VlkWmText>third</VlkWmText>").oText.sText, CVString(u"third"));
    }
}

TEST_F(WatermarkImplTest, DrawModeFromTheSettingOrTheTag)
{
    // Setting 156 decides the mode unless <IniDataType> is 38; then <DrawMode> wins over it, as
    // 7172 gives 1 against a setting of 7170. Without the 38 the tag is ignored and the setting
    // 7171 gives 2.
    static const struct
    {
        const char* pszCase;
        std::int32_t iSetting;
        const char16_t* pszText;
        std::int32_t iExpected;
    } s_aCases[] = {
        {"background setting", 7170, u"<Type>4</Type>", 0},
        {"foreground setting", 7171, u"<Type>4</Type>", 2},
        {"tag with 38", 7170, u"<IniDataType>38</IniDataType><DrawMode>7172</DrawMode>", 1},
        {"tag without 38 is not read", 7171, u"<DrawMode>7172</DrawMode>", 2},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        Initialize({Option(156, oCase.iSetting)});
        EXPECT_EQ(Parse(oCase.pszText).iDrawMode, oCase.iExpected);
    }
}

TEST_F(WatermarkImplTest, FailuresAreAStatusOrAnException)
{
    // Both outputs start with the values of a success, so the checks prove that the failure was
    // written to them.
    HRESULT hr = S_OK;
    bool bOk = true;
    m_oTicket.ParseWatermarkData(nullptr, &bOk, &hr);
    EXPECT_EQ(hr, E_POINTER);
    EXPECT_FALSE(bOk);
    // With no status pointer the same failure is thrown, carrying the same HRESULT.
    EXPECT_EQ(ThrownHresult([&] { m_oTicket.ParseWatermarkData(nullptr); }), E_POINTER);

    // No token to impersonate: a failure.
    auto poDom = Load(Ticket("", "vk"));
    m_oTicket.Initialize(kPTJobScope, nullptr, poDom, nullptr, nullptr, nullptr, u"Marked",
                         INVALID_HANDLE_VALUE);
    const CVString sText(u"<Type>0</Type>");
    m_oTicket.ParseWatermarkData(&sText, &bOk, &hr);
    EXPECT_TRUE(FAILED(hr));

    // A printer that does not open: success with kind 4.
    Initialize({}, u"Nowhere");
    // The text asks for kind 0, so the 4 can only come from the printer that does not open. That
    // case counts as "no watermark", not as an error.
    EXPECT_EQ(Parse(u"<Type>0</Type>", &hr).iKind, 4);
    EXPECT_EQ(hr, S_OK);
}

TEST_F(WatermarkImplTest, AnnotationOrientationFlipAndUpsideDown)
{
    // The flip exchanges portrait and landscape first, and the escapement follows the result: 0
    // for portrait, 900 for landscape. Upside down sets 1800 whichever orientation was kept. The
    // page's sides are swapped only where a flip turned portrait into landscape; landscape flipped
    // to portrait keeps them.
    static const struct
    {
        const char* pszCase;
        PrintSchema::PageOrientation::EOrientationOption eOrientation;
        bool bFlip;
        bool bUpsideDown;
        PrintSchema::PageOrientation::EOrientationOption eKept;
        LONG lEscapement;
        bool bSwapped;
    } s_aCases[] = {
        {"portrait", PrintSchema::PageOrientation::Portrait, false, false,
         PrintSchema::PageOrientation::Portrait, 0, false},
        {"landscape", PrintSchema::PageOrientation::Landscape, false, false,
         PrintSchema::PageOrientation::Landscape, 900, false},
        {"landscape flipped", PrintSchema::PageOrientation::Landscape, true, false,
         PrintSchema::PageOrientation::Portrait, 0, false},
        {"portrait flipped", PrintSchema::PageOrientation::Portrait, true, false,
         PrintSchema::PageOrientation::Landscape, 900, true},
        {"upside down", PrintSchema::PageOrientation::Portrait, true, true,
         PrintSchema::PageOrientation::Landscape, 1800, true},
        {"upside down, not flipped", PrintSchema::PageOrientation::Landscape, false, true,
         PrintSchema::PageOrientation::Landscape, 1800, false},
    };
    const BYTE abBuffer[1] = {0};
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        // A ticket of its own for each case, so no orientation, page size or record is carried
        // over from the case before.
        WatermarkTicket oTicket;
        oTicket.Initialize(kPTJobScope, nullptr, Load(Ticket("", "vk")), nullptr, nullptr, nullptr,
                           u"Marked", m_hToken);
        oTicket.SetPageSize(816.0, 1056.0, PrintSchema::PageImageableSize::PageImageableData{});
        const CVString sText(u"Job 12 by printing");
        HRESULT hr = E_UNEXPECTED;
        bool bOk = false;
        const auto& oRecord = oTicket.ParseAnnotationWatermarkData(
            &sText, abBuffer, &bOk, &hr, oCase.eOrientation, &oCase.bUpsideDown, oCase.bFlip);
        EXPECT_EQ(hr, S_OK);
        EXPECT_EQ(oTicket.GetAnnotationOrientation(), oCase.eKept);
        EXPECT_EQ(oRecord.oText.oFont.lfEscapement, oCase.lEscapement);
        // Tenths of a degree to degrees with the sign reversed: 900 becomes -90 and 1800 becomes
        // -180.
        EXPECT_EQ(oRecord.iRotation, oCase.lEscapement / -10);
        EXPECT_EQ(CVString(oRecord.oText.oFont.lfFaceName), CVString(u"Helvetica"));
        // 9 points at 96 per inch: 9 * 96 / 72 = 12.
        EXPECT_EQ(oRecord.oText.oFont.lfHeight, -12);
        EXPECT_EQ(oRecord.iDensity, 100);
        EXPECT_EQ(oRecord.dPageWidth, oCase.bSwapped ? 1056.0 : 816.0);
        EXPECT_EQ(oRecord.dPageHeight, oCase.bSwapped ? 816.0 : 1056.0);
        EXPECT_EQ(oRecord.oText.sText, sText);
    }
    HRESULT hr = S_OK;
    bool bOk = true;
    const CVString sText(u"x");
    // Here the buffer and the upside-down flag are both null. The result is E_POINTER through the
    // status and no exception, since a status pointer is given.
    m_oTicket.ParseAnnotationWatermarkData(&sText, nullptr, &bOk, &hr,
                                           PrintSchema::PageOrientation::Portrait, nullptr, false);
    EXPECT_EQ(hr, E_POINTER);
}

TEST_F(WatermarkImplTest, WatermarkStoreEntries)
{
    // No store yet: an empty path and -1 for every key.
    EXPECT_TRUE(m_oTicket.GetWatermarkINIPath().IsEmpty());
    // -1 is also what a stored "-1" would read as, so this form cannot tell the two apart;
    // `GetWmIniString` can, by its marker.
    EXPECT_EQ(m_oTicket.GetWmIniInt(3, u"Density", false), -1);

    const CVString sFolder =
        User(u"PrinterDriver").GetUserApplicationDirectory() + CVString(u"\\Velkor");
    ASSERT_TRUE(OperatingSystem::CreateDirectoryW(sFolder));
    const CVString sPath = sFolder + CVString(u"\\VlkWmV5.ini");
    const UTF8Ini oIni;
    // The section's name is the id in decimal, so id 3 is looked up in [3].
    ASSERT_TRUE(oIni.WritePrivateProfileStringW(u"3", u"Density", u"45", sPath.GetString()));
    ASSERT_TRUE(oIni.WritePrivateProfileStringW(u"3", u"Text", u"", sPath.GetString()));
    // The number is read past the leading blank and up to the first character that is no digit,
    // which gives -12.
    ASSERT_TRUE(oIni.WritePrivateProfileStringW(u"3", u"Offset", u" -12abc", sPath.GetString()));
    EXPECT_EQ(m_oTicket.GetWatermarkINIPath().CompareNoCase(sPath.GetString()), 0);
    EXPECT_EQ(m_oTicket.GetWmIniInt(3, u"Density", false), 45);
    EXPECT_EQ(m_oTicket.GetWmIniInt(3, u"Offset", false), -12);
    EXPECT_EQ(m_oTicket.GetWmIniInt(3, u"Missing", false), -1);
    // A missing section is treated like a missing key: section 4 does not fall back to the density
    // in section 3.
    EXPECT_EQ(m_oTicket.GetWmIniInt(4, u"Density", false), -1);
    // An empty value is no missing key.
    EXPECT_EQ(m_oTicket.GetWmIniString(3, u"Text", false), CVString());
    EXPECT_EQ(m_oTicket.GetWmIniString(3, u"Missing", false), CVString(u"!@*^%&$#"));
}

namespace
{

// Builds a recipient record with its texts in little-endian UTF-16. The name is cut to 31 units,
// which leaves the last of its 32 units, at bytes 66 and 67, as the terminating null. The number
// is not cut: from byte 68 there is room for (504 - 68) / 2 = 218 units, and callers must stay
// below that.
std::vector<BYTE> Recipient(const std::u16string& sName, const std::u16string& sNumber)
{
    std::vector<BYTE> vb(504, 0);
    for (std::size_t i = 0; i < sName.size() && i < 31; ++i)
    {
        vb[4 + 2 * i] = static_cast<BYTE>(sName[i] & 0xFF);
        vb[5 + 2 * i] = static_cast<BYTE>(sName[i] >> 8);
    }
    for (std::size_t i = 0; i < sNumber.size(); ++i)
    {
        vb[68 + 2 * i] = static_cast<BYTE>(sNumber[i] & 0xFF);
        vb[69 + 2 * i] = static_cast<BYTE>(sNumber[i] >> 8);
    }
    return vb;
}

}  // namespace

TEST_F(WatermarkImplTest, LanfaxDataFile)
{
    const CVString sPath = m_oTicket.GetLanfaxDataINIPath();
    // The file is named by the CRC-32 of the printer name's UTF-16 bytes.
    EXPECT_NE(
        sPath.Find(CVString::Format(u"\\vfd%u.fax",
                                    Crc32::GetCrc(reinterpret_cast<const BYTE*>(u"Marked"), 12))
                       .GetString()),
        -1);
    // A marker value, so that a refused import can be seen to leave both outputs alone rather than
    // empty them.
    CVString sNames(u"untouched");
    CVString sNote(u"untouched");
    EXPECT_FALSE(m_oTicket.ImportDataFile(&sNames, &sNote));  // no file

    const UTF8Ini oIni;
    ASSERT_TRUE(oIni.WritePrivateProfileStringW(u"General", u"Version", u"4", sPath.GetString()));
    // Version 4 is the highest one refused; the same file passes once it says 5.
    EXPECT_FALSE(m_oTicket.ImportDataFile(&sNames, &sNote));
    EXPECT_EQ(sNames, CVString(u"untouched"));
    EXPECT_EQ(sNote, CVString(u"untouched"));

    ASSERT_TRUE(oIni.WritePrivateProfileStringW(u"General", u"Version", u"5", sPath.GetString()));
    ASSERT_TRUE(
        oIni.WritePrivateProfileStringW(u"General", u"Recipients", u"4", sPath.GetString()));
    const auto vbAnna = Recipient(u"Anna", u"+44 20 1234");
    // A recipient without a number is left out of the names, so Ben does not appear in the result.
    const auto vbNoNumber = Recipient(u"Ben", u"");
    const auto vbCarl = Recipient(u"Carl", u"555");
    oIni.WritePrivateProfileStructW(u"Recipients", u"Recipient_1", vbAnna.data(), 504,
                                    sPath.GetString());
    oIni.WritePrivateProfileStructW(u"Recipients", u"Recipient_2", vbNoNumber.data(), 504,
                                    sPath.GetString());
    oIni.WritePrivateProfileStructW(u"Recipients", u"Recipient_3", vbCarl.data(), 504,
                                    sPath.GetString());
    // Recipient_4 is missing; a short one is not read.
    oIni.WritePrivateProfileStructW(u"Recipients", u"Recipient_4", vbCarl.data(), 100,
                                    sPath.GetString());
    const std::u16string sNoteText = u"Please call";
    // Stored without a terminating null: 11 units make 22 bytes, and Size below must give the same
    // number for the structure to be read.
    oIni.WritePrivateProfileStructW(u"Cover Sheet Note", u"Text", sNoteText.data(),
                                    static_cast<UINT>(sNoteText.size() * 2), sPath.GetString());
    ASSERT_TRUE(oIni.WritePrivateProfileStringW(
        u"Cover Sheet Note", u"Size",
        CVString::Format(u"%u", static_cast<unsigned>(sNoteText.size() * 2)).GetString(),
        sPath.GetString()));
    EXPECT_TRUE(m_oTicket.ImportDataFile(&sNames, &sNote));
    // Each name is added as "name; " and the end is trimmed, so the blank after the last semicolon
    // is gone while the semicolon stays.
    EXPECT_EQ(sNames, CVString(u"Anna; Carl;"));
    EXPECT_EQ(sNote, CVString(u"Please call"));

    // Counts from the file are bounded: a huge count reads what is there.
    ASSERT_TRUE(oIni.WritePrivateProfileStringW(u"General", u"Recipients", u"2000000000",
                                                sPath.GetString()));
    ASSERT_TRUE(
        oIni.WritePrivateProfileStringW(u"Cover Sheet Note", u"Size", u"-8", sPath.GetString()));
    CVString sNote2(u"kept");
    // A negative note size does not fail the import: it returns true, fills the names and leaves
    // the note as it was. The names replace the earlier text and are not appended to it.
    EXPECT_TRUE(m_oTicket.ImportDataFile(&sNames, &sNote2));
    EXPECT_EQ(sNames, CVString(u"Anna; Carl;"));
    EXPECT_EQ(sNote2, CVString(u"kept"));
}

TEST(XpsFilterTextMeasurerTest, TheDefaultMeasuresWithTheFontsOutlines)
{
    // Null selects the built-in measurer, so this test measures real fonts and its results are
    // checked as ranges, not as exact sizes.
    IXpsFilterTextMeasurer::Set(nullptr);
    LOGFONTW oFont{};
    oFont.lfHeight = -48;
    oFont.lfWeight = 400;
    oFont.lfEscapement = 450;  // measured unrotated all the same
    const char16_t* pszFace = u"Arial";
    // The terminating null is not copied; it is already there because `oFont` was zeroed.
    for (int i = 0; pszFace[i] != u'\0'; ++i)
        oFont.lfFaceName[i] = pszFace[i];
    SIZE oShort{};
    SIZE oLong{};
    LONG lDescent = 0;
    ASSERT_TRUE(IXpsFilterTextMeasurer::Get().MeasureText(u"P", oFont, u"Draft", oShort, lDescent));
    ASSERT_TRUE(IXpsFilterTextMeasurer::Get().MeasureText(u"P", oFont, u"Draft Draft Draft", oLong,
                                                          lDescent));
    EXPECT_GT(oShort.cx, 0);
    // Three words and two blanks must be wider than two words, whichever font stands in for Arial.
    EXPECT_GT(oLong.cx, 2 * oShort.cx);
    EXPECT_GT(oShort.cy, 40);  // a 48-pixel font is at least that high
    EXPECT_LT(oShort.cy, 100);
    EXPECT_GT(lDescent, 0);
}

TEST_F(WatermarkImplTest, ClientJobDataOfTheJobReadAsTheUser)
{
    // The job is the printing user's, submitted under that user's token.
    HANDLE hPrinter = nullptr;
    DWORD dwJob = 0;
    {
        // The job is written under the user's token only within this block. The calls on the
        // ticket below run on the test's own token and have to impersonate the user themselves.
        SetThreadTokenWrapper oImpersonation(m_hToken);
        ASSERT_EQ(platform::OpenPrinter(u"Marked", &hPrinter, nullptr), 0u);
        ASSERT_EQ(platform::StartDocPrinter(hPrinter, u"doc", u"RAW", &dwJob), 0u);
        ClientJobDataReaderWriter oWriter(hPrinter, dwJob);
        oWriter.AddToParameterList(12, CVString(u"<Type>0</Type><VlkWmText>Draft</VlkWmText>"));
        // The byte form is expected to decode this text to the bytes 1, 2 and 3, not to hand back
        // its four characters.
        oWriter.AddToParameterList(13, CVString(u"AQID"));
        oWriter.CommitAdditions();
    }
    CVString sText;
    ASSERT_TRUE(m_oTicket.GetClientJobDataAsString(dwJob, 12, &sText));
    // Called without a status pointer, so a failure would end the test with an exception.
    EXPECT_EQ(m_oTicket.ParseWatermarkData(&sText).oText.sText, CVString(u"Draft"));
    ByteBuffer oBytes;
    ASSERT_TRUE(m_oTicket.GetClientJobDataAsByteBuffer(dwJob, 13, &oBytes));
    EXPECT_EQ(oBytes, ByteBuffer({1, 2, 3}));
    // Parameter 14 was not written to this job, while 12 and 13 were.
    EXPECT_FALSE(m_oTicket.GetClientJobDataAsString(dwJob, 14, &sText));
    EXPECT_FALSE(m_oTicket.GetClientJobDataAsString(dwJob, 12, nullptr));
    EXPECT_FALSE(m_oTicket.GetClientJobDataAsByteBuffer(dwJob, 13, nullptr));

    // A printer that does not open, and no token for the buffer form.
    Initialize({}, u"Nowhere");
    EXPECT_FALSE(m_oTicket.GetClientJobDataAsString(dwJob, 12, &sText));
    m_oTicket.Initialize(kPTJobScope, nullptr, Load(Ticket("", "vk")), nullptr, nullptr, nullptr,
                         u"Marked", INVALID_HANDLE_VALUE);
    EXPECT_FALSE(m_oTicket.GetClientJobDataAsByteBuffer(dwJob, 13, &oBytes));
    // The printer is held open over all the reads above, since the job was started on this handle.
    platform::ClosePrinter(hPrinter);
}

TEST_F(WatermarkImplTest, AnnotationPlacedInTheImageableArea)
{
    // The baseline lies below the origin of 24 by the text's full height of 40, giving 64, or by
    // three quarters of it, giving 54, in portrait without outlines. Landscape adds half the
    // difference of the page's sides, (10.96 - 8.50) * 96 / 2 = 118.08, to the horizontal position
    // and reports the same amount as the offset.
    static const struct
    {
        const char* pszCase;
        PrintSchema::PageOrientation::EOrientationOption eOrientation;
        std::int32_t iOutlines;
        float fX, fY;
        double dOffsetX;
    } s_aCases[] = {
        // Origin 0.25 inch (6350 micrometres) = 24 units; the text 200 x 40.
        {"portrait", PrintSchema::PageOrientation::Portrait, 7611, 24.0f, 24.0f + 20 * 1.5f, 0.0},
        {"portrait with outlines", PrintSchema::PageOrientation::Portrait, 7610, 24.0f, 64.0f, 0.0},
        // Landscape: 816 wide, 1056 less 1 mm high, both to hundredths of an
        // inch: 8.50 and 10.96 inches.
        {"landscape", PrintSchema::PageOrientation::Landscape, 7611,
         static_cast<float>(24.0 + (10.96 - 8.50) * 96 * 0.5), 64.0f, (10.96 - 8.50) * 96 * 0.5},
    };
    const BYTE abBuffer[1] = {0};
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        Initialize({Option(217, oCase.iOutlines), Option(311, 8010)});
        PrintSchema::PageImageableSize::PageImageableData oArea;
        oArea.iOriginWidth = 6350;
        oArea.iOriginHeight = 6350;
        m_oTicket.SetPageSize(816.0, 1056.0, oArea);
        const CVString sText(u"Job 7");
        HRESULT hr = E_UNEXPECTED;
        bool bOk = false;
        const bool bUpsideDown = false;
        const auto& oRecord = m_oTicket.ParseAnnotationWatermarkData(
            &sText, abBuffer, &bOk, &hr, oCase.eOrientation, &bUpsideDown, false);
        ASSERT_EQ(hr, S_OK);
        // The tolerance absorbs the rounding between float and double; the rounding of the page's
        // sides to hundredths of an inch is already part of the expected values.
        EXPECT_NEAR(oRecord.fTextX, oCase.fX, 0.01);
        EXPECT_NEAR(oRecord.fTextY, oCase.fY, 0.01);
        EXPECT_NEAR(oRecord.dOffsetX, oCase.dOffsetX, 0.01);
        EXPECT_FLOAT_EQ(oRecord.fTextWidth, 200.0f);
    }
}
