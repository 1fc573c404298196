// Tests of the watermark records: loading with the field widths and
// corrections, saving over the other kind, defaults by locale and scale.
#include "renderingutilities/watermark/cwatermark.h"

#include "renderingutilities/watermark/cbmpwatermark.h"
#include "renderingutilities/watermark/ctxtwatermark.h"
#include "renderingutilities/watermark/watermark_testsupport.h"
#include "renderingutilities/watermark/watermarkenvironment_internal.h"
#include "renderingutilities/watermark/watermarkstore.h"

#include <gtest/gtest.h>

#include <string>

using watermarktest::FreshStorePath;
using watermarktest::ReadRaw;
using watermarktest::Text;
using watermarktest::WriteRaw;

namespace
{

// Checks the text and bitmap watermark records against the text of a store file, in both
// directions. Load cases write a section by hand with WriteRaw and construct a record with its
// number, since the constructor does the loading. Save cases fill a record, call Save and look at
// the raw file or load a second record from it. The fixture supplies the store path and a
// substitute environment, so the printer capability and the locale are decided by the test, and
// must be set before the record that depends on them is constructed.
class WaterMarkRecordTest : public ::testing::Test
{
protected:
    void SetEnglishPaper(bool bEnglish) { m_oEnvironment.SetEnglishPaper(bEnglish); }
    watermarktest::ScopedWatermarkEnvironment m_oEnvironment{true, false};
    CVString m_sFile = FreshStorePath();
};

// The address of a static gives a handle that is neither null nor INVALID_HANDLE_VALUE and stays
// the same for the whole run; the integer behind it has no meaning.
HANDLE FakePrinter()
{
    static int s_iPrinter;
    return &s_iPrinter;
}

}  // namespace

// One section holds both valid figures and values too long or out of range, so the test shows that
// correcting one key leaves its neighbours alone.
TEST_F(WaterMarkRecordTest, TextLoadCutsEveryValueToItsField)
{
    WriteRaw(m_sFile, "[3]\r\nName=" + std::string(300, 'n') +
                          "\r\nText=Hi\r\nXOffset=700\r\nYOffset=-5\r\nDensity=56\r\n"
                          "PaperID=9\r\nPaperX_in10thMm=2100\r\nPaperY_in10thMm=2970\r\n"
                          "Portrait=0\r\nVersion=4\r\nRed=255\r\nGreen=0\r\nBlue=7\r\n"
                          "FontHeight=48\r\nFontEscapement=3700\r\nFontWeight=700\r\n"
                          "FontItalic=1\r\nFontCharSet=2\r\nFontFaceName=" +
                          std::string(40, 'f') +
                          "\r\nDateTimeAutoUpdate=2\r\nTimeStampFormat=9\r\n");
    CTxtWaterMark oRecord(3, m_sFile, FakePrinter(), 1);
    // The 300 characters written are cut to 255.
    EXPECT_EQ(oRecord.GetName().GetLength(), 255);
    EXPECT_EQ(Text(oRecord.GetText()), u"Hi");
    EXPECT_EQ(oRecord.GetXOffset(), 700);
    EXPECT_EQ(oRecord.GetYOffset(), -5);
    EXPECT_EQ(oRecord.GetDensity(), 56);
    EXPECT_EQ(oRecord.GetPaperId(), 9);
    EXPECT_EQ(oRecord.GetPaperWidth(), 2100u);
    EXPECT_EQ(oRecord.GetPortrait(), 0);
    EXPECT_EQ(oRecord.GetRed(), 255);
    EXPECT_EQ(oRecord.GetGreen(), 0);
    EXPECT_EQ(oRecord.GetBlue(), 7);
    EXPECT_EQ(oRecord.GetStoredFont().lfHeight, 48);
    EXPECT_EQ(oRecord.GetStoredFont().lfWeight, 700);
    // The face name field holds 32 characters with its terminator, so 31 of the 40 written remain.
    EXPECT_EQ(std::u16string(oRecord.GetStoredFont().lfFaceName).size(), 31u);
    // The stored 2 and 9 are not cut to the nearest valid figure: both the automatic update and
    // the format fall back to 0.
    EXPECT_EQ(oRecord.GetAutoTimeStamp(), 0);
    EXPECT_EQ(oRecord.GetTimeStampFormat(), 0);
    // An angle past one turn is the same angle within the turn.
    EXPECT_EQ(oRecord.GetStoredFont().lfEscapement, 100);
    // 3700 tenths of a degree less one turn of 3600 leaves 100, and the font handed out for
    // drawing must agree with the stored one.
    EXPECT_EQ(oRecord.GetFont().lfEscapement, 100);
    EXPECT_EQ(oRecord.IsColourDevice(), 1u);
}

// The store is the user's file: a figure that cannot mean anything on a page
// reads as a missing key (0), never as a wrapped or overflowing number.
TEST_F(WaterMarkRecordTest, FiguresOutsideWhatTheyCanMeanReadAsMissing)
{
    // Several values would look plausible if merely narrowed: 356 in a byte becomes 100, a valid
    // density, and 70000 in 16 bits becomes 4464. XOffset 19686 does fit its field, so it shows
    // that the accepted range is narrower than the type.
    static const struct
    {
        const char* pszKey;
        const char* pszValue;
    } s_aCases[] = {
        {"FontHeight", "2000000000"},
        {"FontHeight", "-2000000000"},
        {"FontHeight", "1639"},
        {"Density", "101"},
        {"Density", "356"},
        {"Density", "-1"},
        {"Red", "256"},
        {"Green", "-1"},
        {"Blue", "99999"},
        {"XOffset", "70000"},
        {"YOffset", "-40000"},
        {"XOffset", "19686"},
        {"FontWeight", "5000"},
        {"FontWeight", "-1"},
        {"PaperX_in10thMm", "-2100"},
        {"PaperY_in10thMm", "2000000000"},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(std::string(oCase.pszKey) + "=" + oCase.pszValue);
        WriteRaw(m_sFile, std::string("[3]\r\nText=Hi\r\nVersion=4\r\n") + oCase.pszKey + "=" +
                              oCase.pszValue + "\r\n");
        // The section has one figure key besides Version, so every figure checked below must be 0:
        // the tested one because it was refused, the others because they are absent.
        CTxtWaterMark oRecord(3, m_sFile, FakePrinter(), 1);
        EXPECT_EQ(oRecord.GetStoredFont().lfHeight, 0);
        EXPECT_EQ(oRecord.GetStoredFont().lfWeight, 0);
        EXPECT_EQ(oRecord.GetDensity(), 0);
        EXPECT_EQ(oRecord.GetRed(), 0);
        EXPECT_EQ(oRecord.GetGreen(), 0);
        EXPECT_EQ(oRecord.GetBlue(), 0);
        EXPECT_EQ(oRecord.GetXOffset(), 0);
        EXPECT_EQ(oRecord.GetYOffset(), 0);
        EXPECT_EQ(oRecord.GetPaperWidth(), 0u);
        EXPECT_EQ(oRecord.GetPaperHeight(), 0u);
    }
}

// Each row after the first takes away one condition, and both record kinds must give the same
// answer.
TEST_F(WaterMarkRecordTest, ColourDeviceNeedsTheRequestAPrinterAndTheCapability)
{
    static const struct
    {
        int iRequest;
        HANDLE hPrinter;
        DWORD dwExpected;
    } s_aCases[] = {{1, FakePrinter(), 1},
                    {0, FakePrinter(), 0},
                    {1, nullptr, 0},
                    {1, INVALID_HANDLE_VALUE, 0}};
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.iRequest);
        EXPECT_EQ(CTxtWaterMark(1, m_sFile, oCase.hPrinter, oCase.iRequest).IsColourDevice(),
                  oCase.dwExpected);
        EXPECT_EQ(CBmpWaterMark(1, m_sFile, oCase.hPrinter, oCase.iRequest).IsColourDevice(),
                  oCase.dwExpected);
    }
    // Replaces the capability query with one that reports 0, leaving request and printer as in the
    // first row, so the driver's answer alone turns the result to 0.
    WatermarkEnvironment::SetForTesting([](HANDLE, DWORD) { return 0u; }, [] { return true; });
    EXPECT_EQ(CTxtWaterMark(1, m_sFile, FakePrinter(), 1).IsColourDevice(), 0u);
}

TEST_F(WaterMarkRecordTest, PaperDefaultsFollowTheLocale)
{
    // Comes before the records because their constructors choose the paper for identifier -1.
    SetEnglishPaper(false);
    CBmpWaterMark oBitmap(-1, m_sFile, nullptr, 0);
    EXPECT_EQ(oBitmap.GetPaperId(), 9);
    EXPECT_EQ(oBitmap.GetPaperWidth(), 2100u);
    EXPECT_EQ(oBitmap.GetPaperHeight(), 2970u);
    EXPECT_EQ(oBitmap.GetDensity(), 100);
    EXPECT_EQ(oBitmap.GetScale(), 100);
    CTxtWaterMark oText(-1, m_sFile, nullptr, 0);
    EXPECT_EQ(oText.GetPaperId(), 9);
    EXPECT_EQ(oText.GetDensity(), 100);
    CTxtWaterMark oUnloaded;  // made without loading: the fixed Letter default
    EXPECT_EQ(oUnloaded.GetPaperId(), 1);
    EXPECT_EQ(oUnloaded.GetId(), -2);
}

// Figures outside 1 to 1000 move to the nearer limit instead of reading as missing: 0 and -4 give
// 1, 5000 gives 1000.
TEST_F(WaterMarkRecordTest, BitmapScaleIsClamped)
{
    static const struct
    {
        const char* pszScale;
        int iScale;
    } s_aCases[] = {{"0", 1}, {"5000", 1000}, {"-4", 1}, {"250", 250}};
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszScale);
        WriteRaw(m_sFile,
                 std::string("[1]\r\nScale=") + oCase.pszScale + "\r\nBmpFile=C:\\p.bmp\r\n");
        CBmpWaterMark oRecord(1, m_sFile, nullptr, 0);
        EXPECT_EQ(oRecord.GetScale(), oCase.iScale);
        EXPECT_EQ(Text(oRecord.GetPicturePath()), u"C:\\p.bmp");
    }
}

TEST_F(WaterMarkRecordTest, SavingATextOverABitmapRemovesTheBitmapKeys)
{
    WriteRaw(m_sFile,
             "[General]\r\nNextID=2\r\n[1]\r\nName=Logo\r\nScale=50\r\nBmpFile=C:\\l.bmp\r\n");
    CTxtWaterMark oRecord;
    oRecord.SetStorePath(m_sFile);
    // Naming the existing section makes Save replace record 1; with -1 it would take a new number
    // and leave the bitmap in place.
    oRecord.SetId(1);
    oRecord.SetText(u"Secret");
    oRecord.SetName(u"Secret");
    EXPECT_EQ(oRecord.Save(), 1);
    const std::string sFile = ReadRaw(m_sFile);
    EXPECT_EQ(sFile.find("BmpFile"), std::string::npos);
    EXPECT_EQ(sFile.find("Scale"), std::string::npos);
    EXPECT_EQ(vWmGetType(m_sFile, 1), VWMTYPE_TEXT);

    // Identifier 1 is kept although the section is of the other kind, so the Save below turns that
    // same section back into a bitmap.
    CBmpWaterMark oBitmap(1, m_sFile, nullptr, 0);  // a text section: nothing loaded
    EXPECT_EQ(Text(oBitmap.GetPicturePath()), u"");
    oBitmap.SetPicturePath(u"C:\\b.bmp");
    oBitmap.SetScale(30);
    EXPECT_EQ(oBitmap.Save(), 1);
    // The search covers the whole file, so no key, name or value in it may contain this word, or
    // the check fails for the wrong reason.
    EXPECT_EQ(ReadRaw(m_sFile).find("Text"), std::string::npos);
    EXPECT_EQ(vWmGetType(m_sFile, 1), VWMTYPE_BITMAP);
}

TEST_F(WaterMarkRecordTest, SaveAndLoadRoundTrip)
{
    CTxtWaterMark oRecord(-1, m_sFile, nullptr, 0);
    oRecord.SetText(u"\u00C9bauche \u20AC");
    // These characters have a meaning in the store's own syntax and must come back as plain text.
    oRecord.SetName(u"Name with = and ; and [x]");
    oRecord.SetRed(10);
    oRecord.SetGreen(20);
    oRecord.SetBlue(30);
    oRecord.SetXOffset(-150);
    oRecord.SetYOffset(275);
    oRecord.SetAutoTimeStamp(1);
    oRecord.SetTimeStampFormat(7);
    LOGFONTW oFont{};
    oFont.lfHeight = 36;
    oFont.lfEscapement = -900;
    oFont.lfWeight = 700;
    oFont.lfUnderline = 1;
    // The structure was zeroed above, so the seven characters copied are already followed by a
    // terminator.
    std::copy_n(u"Courier", 7, oFont.lfFaceName);
    oRecord.SetFont(oFont);
    EXPECT_EQ(oRecord.Save(), 1);
    // Save replaces the -1 with the number it allocated, which the second record then loads.
    EXPECT_EQ(oRecord.GetId(), 1);

    CTxtWaterMark oLoaded(1, m_sFile, nullptr, 0);
    EXPECT_EQ(Text(oLoaded.GetText()), u"\u00C9bauche \u20AC");
    EXPECT_EQ(Text(oLoaded.GetName()), u"Name with = and ; and [x]");
    EXPECT_EQ(oLoaded.GetRed(), 10);
    EXPECT_EQ(oLoaded.GetGreen(), 20);
    EXPECT_EQ(oLoaded.GetBlue(), 30);
    EXPECT_EQ(oLoaded.GetXOffset(), -150);
    EXPECT_EQ(oLoaded.GetYOffset(), 275);
    EXPECT_EQ(oLoaded.GetAutoTimeStamp(), 1);
    EXPECT_EQ(oLoaded.GetTimeStampFormat(), 7);
    EXPECT_EQ(oLoaded.GetDensity(), 100);
    // A negative angle within one turn keeps its sign and is not turned into 2700.
    EXPECT_EQ(oLoaded.GetStoredFont().lfEscapement, -900);
    EXPECT_EQ(oLoaded.GetStoredFont().lfWeight, 700);
    EXPECT_EQ(oLoaded.GetStoredFont().lfUnderline, 1);
    EXPECT_EQ(std::u16string(oLoaded.GetStoredFont().lfFaceName), u"Courier");
}

TEST_F(WaterMarkRecordTest, ANameWithLineBreaksStaysOneValue)
{
    CTxtWaterMark oRecord(-1, m_sFile, nullptr, 0);
    oRecord.SetText(u"x");
    // Written as it stands, this name would open a second General section and set the counter back
    // to 1. Each carriage return and line feed must become a space, which gives the two spaces
    // expected below.
    oRecord.SetName(u"evil\r\n[General]\r\nNextID=1");
    EXPECT_EQ(oRecord.Save(), 1);
    EXPECT_EQ(WatermarkStore::AllocateId(m_sFile), 2);  // NextID was not replaced
    EXPECT_EQ(Text(CTxtWaterMark(1, m_sFile, nullptr, 0).GetName()), u"evil  [General]  NextID=1");
}

TEST_F(WaterMarkRecordTest, SavingWithoutAnIdentifierWritesNothing)
{
    CTxtWaterMark oRecord;
    oRecord.SetStorePath(m_sFile);
    EXPECT_EQ(oRecord.Save(), 0);
    EXPECT_EQ(ReadRaw(m_sFile), "");
    // This counter value makes the store count as full, so asking for a new identifier fails.
    WriteRaw(m_sFile, "[General]\r\nNextID=65536\r\n");
    oRecord.SetId(-1);
    EXPECT_EQ(oRecord.Save(), 0);
    // The failed allocation leaves the record invalid, no longer new, so a further Save would
    // write nothing either.
    EXPECT_EQ(oRecord.GetId(), -2);
}
