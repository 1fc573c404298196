// Tests of the drawing functions and the capture: argument and version
// checks, the page turn of N-up inside a RAW stream, the three text
// encoders, bitmap pictures, and the packing of captured watermarks.
#include "renderingutilities/watermark/watermarkdrawing.h"

#include "platform/files/file.h"
#include "platform/gdi/bitmapfile.h"
#include "platform/gdi/filehandles.h"
#include "renderingutilities/watermark/cbmpwatermark.h"
#include "renderingutilities/watermark/ctxtwatermark.h"
#include "renderingutilities/watermark/watermark_testsupport.h"
#include "renderingutilities/watermark/watermarkcapture.h"
#include "renderingutilities/watermark/watermarkenvironment_internal.h"
#include "renderingutilities/watermark/watermarkoutput_internal.h"
#include "renderingutilities/watermark/watermarkstore.h"
#include "support/requiredtool.h"
#include "support/scopedtimezone.h"
#include "support/scopeduserlocale.h"
#include "support/testfolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

using watermarktest::FreshStorePath;
using watermarktest::ReadRaw;
using watermarktest::WriteRaw;

namespace
{

// Runs the drawing and capture functions on small stores and bitmap files written by the tests
// themselves, and compares the bytes, the result codes or the drawing log that come out. The
// fixture writes a default store before each test, and a test that needs another one writes over
// it. Most printing tests go through DrawToFile, which makes the output file and the context,
// draws, and hands back the file's bytes. The capture tests read the returned record through its
// offsets and then free it.
bool EndsWith(const std::string& s, const std::string& sEnd)
{
    return s.size() >= sEnd.size() && s.compare(s.size() - sEnd.size(), sEnd.size(), sEnd) == 0;
}

// Section 1 is the usual text watermark, in red at density 50 on a Letter page. Section 2 has a
// version above the accepted 4, and section 3 a valid version but no text. The MacroID of 100
// comes back in the captured macros as "f100Y", "VlKUserStream 100" and "DoWatermark_100", so a
// change here breaks those expectations.
const char* const s_pszTextStore =
    "[General]\r\nNextID=4\r\nMacroID=100\r\n"
    "[1]\r\nName=Draft\r\nText=DRAFT\r\nDensity=50\r\nRed=255\r\nGreen=0\r\nBlue=0\r\n"
    "FontHeight=48\r\nFontEscapement=450\r\nFontFaceName=DejaVu Sans\r\nPaperID=1\r\n"
    "PaperX_in10thMm=2159\r\nPaperY_in10thMm=2794\r\nPortrait=1\r\nVersion=4\r\n"
    "[2]\r\nName=Future\r\nText=X\r\nVersion=5\r\n"
    "[3]\r\nName=Empty\r\nText=\r\nFontHeight=48\r\nVersion=4\r\n";

// A portrait page of 215.9 x 279.4 mm. iColor is the DEVMODE colour value, 1 for monochrome and 2
// for colour, and both resolution fields get the same dpi.
DEVMODEW LetterDevMode(int iResolution, std::int16_t iColor)
{
    DEVMODEW o{};
    o.dmSize = sizeof(DEVMODEW);
    // The bits that declare dmPaperLength and dmPaperWidth as filled in. The forms test clears
    // them to make the capture look elsewhere for the size.
    o.dmFields = 0x8 | 0x4;
    o.dmOrientation = 1;
    o.dmPaperWidth = 2159;
    o.dmPaperLength = 2794;
    o.dmPrintQuality = static_cast<std::int16_t>(iResolution);
    o.dmYResolution = static_cast<std::int16_t>(iResolution);
    o.dmColor = iColor;
    return o;
}

// A 24-bit bottom-up bitmap file of w x h pixels, each pixel from `fn`.
template <typename Fn>
std::string BitmapFile(int w, int h, int iBits, Fn fn, int nPalette = 0)
{
    // Bitmap rows are padded to a multiple of four bytes: 40 pixels of 24 bits are 960 bits, or 30
    // words, hence 120 bytes.
    const int cbStride = ((w * iBits + 31) / 32) * 4;
    const int cbPalette = 4 * nPalette;
    // 54 is the 14-byte file header plus the 40-byte information header. The zero fill also
    // supplies the row padding and the header fields not written below, among them the compression
    // field, where zero means uncompressed.
    std::string s(54 + cbPalette + cbStride * h, '\0');
    // Writes the low byte first, whatever the byte order of the machine, as the bitmap format
    // asks.
    auto Put32 = [&](int i, std::uint32_t v)
    {
        for (int k = 0; k < 4; ++k)
            s[static_cast<std::size_t>(i) + static_cast<std::size_t>(k)] =
                static_cast<char>(v >> (8 * k));
    };
    s[0] = 'B';
    s[1] = 'M';
    Put32(2, static_cast<std::uint32_t>(s.size()));
    // The pixels start after the palette: at 54 without one, at 54 + 1024 = 1078 with 256 entries.
    Put32(10, static_cast<std::uint32_t>(54 + cbPalette));
    Put32(14, 40);
    Put32(18, static_cast<std::uint32_t>(w));
    Put32(22, static_cast<std::uint32_t>(h));
    // One plane, then the bit depth. Both are 16-bit fields whose high byte stays zero from the
    // fill.
    s[26] = 1;
    s[28] = static_cast<char>(iBits);
    Put32(46, static_cast<std::uint32_t>(nPalette));
    // An even grey ramp: two entries give black and white (step 255), 256 entries give a step of
    // 1. The max keeps a one-entry palette from dividing by zero.
    for (int i = 0; i < nPalette; ++i)
        Put32(54 + 4 * i,
              static_cast<std::uint32_t>(i * 0x010101 * (255 / std::max(1, nPalette - 1))));
    // The callback receives the start of the row, not of the pixel, so it must multiply x by the
    // bytes per pixel itself. The height is positive, so row 0 is the bottom one.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            fn(&s[static_cast<std::size_t>(54 + cbPalette) +
                  static_cast<std::size_t>(y) * static_cast<std::size_t>(cbStride)],
               x, y);
    return s;
}

class WatermarkDrawingTest : public ::testing::Test
{
protected:
    // Declared ahead of m_sStore, so it is set up before the store's path is made and torn down
    // after it.
    watermarktest::ScopedWatermarkEnvironment m_oEnvironment;

    void SetUp() override { WriteRaw(m_sStore, s_pszTextStore); }
    // The source is held as a plain pointer, and the forms test installs a local object. Clearing
    // it here keeps the next test from reaching an object that is gone.
    void TearDown() override { IWatermarkFormsSource::SetSource(nullptr); }

    // Draws `iId` for printing and returns what was written.
    std::string DrawToFile(int iId, DWORD dwFlags, DWORD dwLanguage, DEVMODEW oDevMode,
                           int* piResult = nullptr)
    {
        // The DEVMODE comes in by value, so a page turn made by vWmDraw does not reach the calling
        // test.
        const CVString sOut = FreshStorePath(u"out.bin");
        HANDLE hFile = platform::CreateFileHandle(sOut.GetView(),
                                                  platform::GENERIC_READ | platform::GENERIC_WRITE,
                                                  platform::CREATE_ALWAYS);
        HDC hdc = platform::CreateDCW(nullptr, u"Printer", nullptr, &oDevMode);
        ByteBuffer thresholds, tones;
        // Only its address counts: it stands for a printer handle that is not null.
        static int s_iPrinter;
        const int iResult = vWmDraw(&s_iPrinter, hdc, iId, dwFlags, FILETIME{}, &oDevMode, 100,
                                    m_sStore, hFile, dwLanguage, SIZE{0, 0}, thresholds, tones, 0);
        if (piResult != nullptr)
            *piResult = iResult;
        // The drawing closes the file on every path, drawn or not.
        EXPECT_FALSE(platform::IsFileHandle(hFile));
        platform::DeleteDC(hdc);
        // Read only after vWmDraw has closed the file.
        return ReadRaw(sOut);
    }

    CVString m_sStore = FreshStorePath();
};

}  // namespace

TEST_F(WatermarkDrawingTest, BadArgumentsAndNewerVersionsDrawNothing)
{
    DEVMODEW oDevMode = LetterDevMode(300, 2);
    HDC hdc = platform::CreateDCW(nullptr, u"Printer", nullptr, &oDevMode);
    ByteBuffer thresholds, tones;
    const CVString sOut = FreshStorePath(u"out.bin");
    // Makes a new file for each call, because vWmDraw closes the handle even when it refuses to
    // draw.
    const auto Draw = [&](int iId, HDC h, DEVMODEW* p, const WCHAR* pszStore)
    {
        // Nothing is drawn, and the file handed in is closed all the same.
        HANDLE hFile = platform::CreateFileHandle(sOut.GetView(),
                                                  platform::GENERIC_READ | platform::GENERIC_WRITE,
                                                  platform::CREATE_ALWAYS);
        const int iResult = vWmDraw(nullptr, h, iId, 0x4, FILETIME{}, p, 100, pszStore, hFile, 0,
                                    SIZE{}, thresholds, tones, 0);
        EXPECT_FALSE(platform::IsFileHandle(hFile));
        return iResult;
    };
    // Each call spoils one thing and leaves the rest valid, so the 0 can be traced to that one
    // argument.
    EXPECT_EQ(Draw(0, hdc, &oDevMode, m_sStore), 0);
    EXPECT_EQ(Draw(1, nullptr, &oDevMode, m_sStore), 0);
    EXPECT_EQ(Draw(1, hdc, nullptr, m_sStore), 0);
    EXPECT_EQ(Draw(1, hdc, &oDevMode, nullptr), 0);
    EXPECT_EQ(Draw(2, hdc, &oDevMode, m_sStore), 0);  // version 5
    // The preview takes no file, but it passes the same version check, so section 2 is refused
    // here too.
    EXPECT_EQ(vWmDrawPreview(hdc, nullptr, RECT{0, 0, 100, 130}, SIZE{2159, 2794}, nullptr, 2, 0,
                             m_sStore),
              0);
    platform::DeleteDC(hdc);
}

TEST_F(WatermarkDrawingTest, NupInsideARawStreamTurnsThePage)
{
    DEVMODEW oDevMode = LetterDevMode(300, 2);
    HDC hdc = platform::CreateDCW(nullptr, u"Printer", nullptr, &oDevMode);
    ByteBuffer thresholds, tones;
    // 0x80, 0x100 and no 0x1 meet the conditions of the turn, and 0x800 selects portrait to
    // landscape. There is no output file, yet the drawing still counts as done.
    EXPECT_EQ(vWmDraw(nullptr, hdc, 1, 0x80 | 0x100 | 0x800, FILETIME{}, &oDevMode, 100, m_sStore,
                      INVALID_HANDLE_VALUE, 0x40, SIZE{}, thresholds, tones, 0),
              1);
    EXPECT_EQ(oDevMode.dmOrientation, 2);
    // Set to 2 again so that the 1 expected below can come only from the second turn.
    oDevMode.dmOrientation = 2;
    EXPECT_EQ(vWmDraw(nullptr, hdc, 1, 0x80 | 0x100 | 0x1000, FILETIME{}, &oDevMode, 100, m_sStore,
                      INVALID_HANDLE_VALUE, 0x40, SIZE{}, thresholds, tones, 0),
              1);
    EXPECT_EQ(oDevMode.dmOrientation, 1);
    platform::DeleteDC(hdc);
}

TEST_F(WatermarkDrawingTest, HpglNumbersAreEncodedInBase64)
{
    // The value is doubled, with 1 added for a negative one, then split into base-64 digits,
    // lowest first. The last digit gets 191 and the ones before it 63. So 32 becomes 64, digits 0
    // and 1, bytes 0x3F 0xC0; and -1 becomes 3, the single byte 0xC2. The three extreme cases
    // expect a 64-bit long.
    static const struct
    {
        long lValue;
        std::string sExpected;
    } s_aCases[] = {
        {-1, "\xC2"},
        {32, std::string("\x3F\xC0")},
        {0, "\xBF"},
        {1, "\xC1"},
        {31, "\xFD"},
        // 2^64 + 1, one bit more than a long: digits 1, nine 0s, 16.
        {std::numeric_limits<long>::min(), "@" + std::string(9, '?') + "\xCF"},
        // 2^64 - 1: digits 63, nine 63s, 15.
        {std::numeric_limits<long>::min() + 1, std::string(10, '~') + "\xCE"},
        // 2^64 - 2: digits 62, nine 63s, 15.
        {std::numeric_limits<long>::max(), "}" + std::string(9, '~') + "\xCE"},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.lValue);
        std::string s;
        watermarkoutput::EncodeNumber(s, oCase.lValue);
        EXPECT_EQ(s, oCase.sExpected);
    }
}

TEST_F(WatermarkDrawingTest, TextInEachPrinterLanguage)
{
    // Flag 0x4 selects PostScript and 0x800 portrait. The red of the store at density 50 is
    // lightened halfway to white: red stays 255 and the two zero components become 127, as the
    // colour line below shows.
    const std::string sPostScript = DrawToFile(1, 0x4 | 0x800, 0x200, LetterDevMode(300, 2));
    // rfind with position 0 can match only at the start, so a result of 0 means "begins with"; the
    // other tests use the same idiom.
    EXPECT_EQ(sPostScript.rfind("/d/def load def", 0), 0u);
    EXPECT_NE(sPostScript.find("[/Pattern /DeviceRGB] setcolorspace\n255 255 vV 127 255 vV 127 255 "
                               "vV mypattern setcolor\n"),
              std::string::npos);
    EXPECT_NE(sPostScript.find(" vF\n"), std::string::npos);
    EXPECT_NE(sPostScript.find(" -xc"), std::string::npos);
    // The output must end by putting the graphics state back, or the page's own drawing would go
    // on with the watermark's settings.
    EXPECT_TRUE(EndsWith(sPostScript, " VWMgstate setgstate\n VWMStateFlag {gsave}if\n"));

    const std::string sHpgl = DrawToFile(1, 0x800, 0x80, LetterDevMode(600, 1));
    // HP-GL/2 has 1016 plotter units to the inch, and 1016 / 600 dpi is 1.693333. The minus sign
    // on the second axis turns it round. The leading escape enters HP-GL/2, and the "%0A" at the
    // end goes back to PCL.
    EXPECT_EQ(sHpgl.rfind("\x1B%1BIN;TR0SC0,1.693333,0,-1.693333,2;", 0), 0u);
    EXPECT_NE(sHpgl.find("SP1PP1;FT1;AC0,0;MC1,240;IW;RF1,16,16,"), std::string::npos);
    // An encoded polyline that begins with a pen-up move ("<") to an absolute point ("=").
    EXPECT_NE(sHpgl.find("PE<="), std::string::npos);
    EXPECT_TRUE(EndsWith(sHpgl, ";PM2;FT11,1;FP0;SV0;\x1B%0A"));

    const std::string sXl = DrawToFile(1, 0x800 | 0x2, 0x40, LetterDevMode(600, 2));
    // Stops the test on empty output, which would make the reads of the first and last byte below
    // invalid.
    ASSERT_FALSE(sXl.empty());
    EXPECT_EQ(static_cast<BYTE>(sXl[0]), 0x69);                      // clip to page
    EXPECT_NE(sXl.find("\xC0\xA0\xF8\x2C\x7B"), std::string::npos);  // ROP 160: transparent
    EXPECT_NE(sXl.find('\x85'), std::string::npos);                  // new path
    EXPECT_EQ(static_cast<BYTE>(sXl.back()), 0x86);                  // paint path
}

// A fax is sent in grey: with the fax flag a colour job's text watermark is
// written in grey, in each printer language; without it, in colour.
TEST_F(WatermarkDrawingTest, AFaxTextWatermarkIsGreyOnAColourJob)
{
    // Each row pairs a text found only in grey output with one found only in colour output. The
    // PCL 5 grey text is the same fill set-up that a monochrome job gets in the test above.
    const struct
    {
        DWORD dwFlags;
        DWORD dwLanguage;
        int iResolution;
        const char* pszGrey;
        const char* pszColour;
    } s_aCases[] = {
        {0x4 | 0x800, 0x200, 300, "[/Pattern /DeviceGray] setcolorspace", "/DeviceRGB"},
        {0x800, 0x80, 600, "SP1PP1;FT1;AC0,0;", "NP12;"},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.dwLanguage);
        // The DEVMODE asks for colour in both drawings and only 0x4000 differs, so the grey can
        // come from nothing but the fax flag.
        const std::string sFax = DrawToFile(1, oCase.dwFlags | 0x4000, oCase.dwLanguage,
                                            LetterDevMode(oCase.iResolution, 2));
        EXPECT_NE(sFax.find(oCase.pszGrey), std::string::npos);
        EXPECT_EQ(sFax.find(oCase.pszColour), std::string::npos);
        const std::string sPrint =
            DrawToFile(1, oCase.dwFlags, oCase.dwLanguage, LetterDevMode(oCase.iResolution, 2));
        // Proves that the colour marker does turn up in an ordinary job; without this, the check
        // that the fax lacks it could pass for a misspelt marker.
        EXPECT_NE(sPrint.find(oCase.pszColour), std::string::npos);
    }
}

// A store edited by hand with figures no page can hold draws in every
// printer language without an overflow (the sanitizers of the dev build stop
// at one).
TEST_F(WatermarkDrawingTest, AStoreWithImpossibleFiguresDrawsWithoutOverflow)
{
    // The density is above 100 and the red above 255, the font height and the escapement are at or
    // near the 32-bit limit, and the offsets are at the ends of the 16-bit range. The paper is 0.1
    // mm wide and 200 km long.
    WriteRaw(m_sStore,
             "[General]\r\nNextID=2\r\n[1]\r\nName=Huge\r\nText=HUGE\r\n"
             "Density=255\r\nRed=999\r\nFontHeight=2000000000\r\n"
             "FontEscapement=2147483647\r\nXOffset=32767\r\nYOffset=-32768\r\n"
             "FontFaceName=DejaVu Sans\r\nPaperX_in10thMm=1\r\nPaperY_in10thMm=2000000000\r\n"
             "Portrait=1\r\nVersion=4\r\n");
    static const struct
    {
        DWORD dwFlags;
        DWORD dwLanguage;
        int iResolution;
    } s_aCases[] = {{0x4 | 0x800, 0x200, 300}, {0x800, 0x80, 600}, {0x800, 0x40, 600}};
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.dwLanguage);
        // -1 is not a result of vWmDraw, so the check below shows only that the call returned.
        // Both 1 and 0 are accepted for such a store.
        int iResult = -1;
        DrawToFile(1, oCase.dwFlags, oCase.dwLanguage, LetterDevMode(oCase.iResolution, 2),
                   &iResult);
        EXPECT_NE(iResult, -1);
    }
}

TEST_F(WatermarkDrawingTest, AnEmptyTextDrawsOnlyTheSetUp)
{
    // In PostScript not even a set-up is written, while the other two languages stop after theirs.
    EXPECT_EQ(DrawToFile(3, 0x4, 0x200, LetterDevMode(300, 2)), "");
    const std::string sHpgl = DrawToFile(3, 0, 0x80, LetterDevMode(600, 1));
    // In the text test "MC1,240;" is followed by the window, the fill and the polygon; here it is
    // the last thing written.
    EXPECT_TRUE(EndsWith(sHpgl, "MC1,240;"));
    const std::string sXl = DrawToFile(3, 0, 0x40, LetterDevMode(600, 2));
    EXPECT_EQ(static_cast<BYTE>(sXl.back()), 0x79);  // ends with the set-up: the null pen
    // 0x86 is the operator that paints a path, so its absence means that no glyph was filled.
    EXPECT_EQ(sXl.find('\x86'), std::string::npos);
}

TEST_F(WatermarkDrawingTest, BitmapPicturesInPcl5AndPclXl)
{
    const CVString sPicture = FreshStorePath(u"logo.bmp");
    // The colour changes along the row but not from row to row, which gives the delta compression
    // identical rows to skip. x * 6 reaches 234 at most and fits in a byte. The bytes of a pixel
    // are in the order blue, green, red.
    WriteRaw(sPicture, BitmapFile(40, 20, 24,
                                  [](char* pRow, int x, int)
                                  {
                                      pRow[std::ptrdiff_t{3} * x] = static_cast<char>(x * 6);
                                      pRow[3 * x + 1] = 0;
                                      pRow[3 * x + 2] = static_cast<char>(255);
                                  }));
    WriteRaw(m_sStore,
             std::string("[General]\r\nNextID=2\r\nMacroID=100\r\n[1]\r\nName=Logo\r\nBmpFile=") +
                 std::string(sPicture.ToUtf8()) +
                 "\r\nScale=100\r\nDensity=100\r\nPaperX_in10thMm=2159\r\nPaperY_in10thMm="
                 "2794\r\nVersion=4\r\n");
    int iResult = 0;
    const std::string sPcl = DrawToFile(1, 0x800, 0x80, LetterDevMode(300, 2), &iResult);
    EXPECT_EQ(iResult, 1);
    EXPECT_EQ(sPcl.rfind("\x1B*v1N\x1B*v1O\x1B*l204O\x1B*p", 0), 0u);
    // The raster is announced as 40 pixels by 20 rows, and the first row is sent whole: 40 pixels
    // of 3 bytes make 120.
    EXPECT_NE(sPcl.find("\x1B*r40S\x1B*r20T\x1B*r3A\x1B*b120W"), std::string::npos);
    // Every row equals the one before: empty delta rows under mode 3.
    EXPECT_NE(sPcl.find("\x1B*b3M\x1B*b0W\x1B*b0W"), std::string::npos);
    EXPECT_TRUE(EndsWith(sPcl, "\x1B*rC"));

    const std::string sXl = DrawToFile(1, 0x800, 0x40, LetterDevMode(300, 1));
    EXPECT_NE(sXl.find('\xB0'), std::string::npos);  // BeginImage
    EXPECT_EQ(static_cast<BYTE>(sXl.back()), 0xB2);  // EndImage

    // An unreadable picture draws nothing.
    WriteRaw(sPicture, "BM short");
    // The file keeps its "BM" signature but is too short for the headers. iResult still holds 1
    // from the first drawing, so the 0 must come from this call.
    DrawToFile(1, 0x800, 0x80, LetterDevMode(300, 2), &iResult);
    EXPECT_EQ(iResult, 0);
}

// A picture larger than the page keeps its size in PCL XL: it is clipped to
// the page, as in PCL 5 and PostScript, so the 16-bit sizes of the image
// never wrap. 3,000 pixels at 1,000 % and 600 dpi is 70,866 device pixels.
TEST_F(WatermarkDrawingTest, APclXlPictureLargerThanThePageIsClippedNotWrapped)
{
    const CVString sPicture = FreshStorePath(u"wide.bmp");
    // At 100 % a pixel measures 0.1 mm, so 3000 pixels at 1000 % are 30,000 tenths of a
    // millimetre, and 30,000 * 600 / 254 gives the 70,866 named above.
    WriteRaw(sPicture, BitmapFile(3000, 4, 24,
                                  [](char* pRow, int x, int)
                                  {
                                      pRow[std::ptrdiff_t{3} * x] = static_cast<char>(x);
                                      pRow[3 * x + 1] = 0;
                                      pRow[3 * x + 2] = 0;
                                  }));
    WriteRaw(m_sStore,
             std::string("[General]\r\nNextID=2\r\n[1]\r\nName=Wide\r\nBmpFile=") +
                 std::string(sPicture.ToUtf8()) +
                 "\r\nScale=1000\r\nDensity=100\r\nPaperX_in10thMm=2159\r\nPaperY_in10thMm="
                 "2794\r\nVersion=4\r\n");
    int iResult = 0;
    // The page is 8.5 inches wide, or 5100 device pixels at 600 dpi, far below the picture's
    // 70,866.
    const std::string sXl = DrawToFile(1, 0x800, 0x40, LetterDevMode(600, 1), &iResult);
    ASSERT_EQ(iResult, 1);
    // BeginImage: ... uint16 source width (0x6C), uint16 source height (0x6B),
    // uint16_xy destination size (0x67), operator 0xB0; little-endian values.
    const std::size_t iOp = sXl.find("\xF8\x67\xB0");
    ASSERT_NE(iOp, std::string::npos);
    // The lookups reach 15 bytes back. The destination size takes five bytes, a tag and two 16-bit
    // numbers; the source height and the source width take five each, a tag, a number and a
    // two-byte attribute.
    ASSERT_GE(iOp, 15u);
    // The bytes go through BYTE first, since a signed char of 0x80 or more would spread its sign
    // into the upper bits.
    const auto Word = [&](std::size_t i)
    { return static_cast<BYTE>(sXl[i]) | (static_cast<BYTE>(sXl[i + 1]) << 8); };
    // Checking the tags first makes sure that the numbers are read from the right fields and not
    // from a chance match of the search.
    ASSERT_EQ(static_cast<BYTE>(sXl[iOp - 5]), 0xD1);  // uint16_xy
    const int iDestWidth = Word(iOp - 4);
    ASSERT_EQ(static_cast<BYTE>(sXl[iOp - 15]), 0xC1);  // uint16 source width
    const int iSourceWidth = Word(iOp - 14);
    // The destination is the page's width less the margins, not 70,866 cut to
    // 16 bits (5,330), and the picture keeps its scale across the cut.
    EXPECT_LE(iDestWidth, 5100);
    // The lower bound catches a picture that was shrunk or cut far more than the page requires.
    EXPECT_GT(iDestWidth, 4500);
    // Clipping must shorten the source as well; with all 3000 columns still sent, the picture
    // would be squeezed into the page.
    EXPECT_LT(iSourceWidth, 3000);
    // (within the 4 mm by which the clipped rectangle is moved in on each side)
    EXPECT_NEAR(static_cast<double>(iDestWidth) / iSourceWidth, 70866.0 / 3000.0,
                70866.0 / 3000.0 * 0.05);
}

TEST_F(WatermarkDrawingTest, PalettePicturesAreLightenedOrGreyedForFax)
{
    const CVString sPicture = FreshStorePath(u"pal.bmp");
    // Two palette entries, black and white, in alternating columns.
    WriteRaw(sPicture,
             BitmapFile(
                 8, 2, 8, [](char* pRow, int x, int) { pRow[x] = static_cast<char>(x % 2); }, 2));
    std::string sPath = sPicture.ToUtf8();
    WriteRaw(m_sStore,
             "[1]\r\nName=P\r\nBmpFile=" + sPath + "\r\nScale=100\r\nDensity=25\r\nVersion=4\r\n");
    DEVMODEW oDevMode = LetterDevMode(300, 2);
    HDC hdc = platform::CreateDCW(nullptr, u"Printer", nullptr, &oDevMode);
    static int s_iPrinter;
    // The record is made directly and not through vWmDraw, because its palette has to be read
    // after the drawing.
    CBmpWaterMark oColour(1, m_sStore, &s_iPrinter, 1);
    ByteBuffer thresholds, tones;
    EXPECT_EQ(oColour.DrawForPrinting(hdc, 0x800, 300, 1, 100, INVALID_HANDLE_VALUE, 0x80, SIZE{},
                                      thresholds, tones, 0),
              1);
    const LOGPALETTE* pPalette = oColour.GetPalette();
    ASSERT_NE(pPalette, nullptr);
    ASSERT_EQ(pPalette->palNumEntries, 2);
    // At density 25 a black component moves three quarters of the way to white: 255 * 75 / 100 =
    // 191. White has nowhere to go and stays 255.
    EXPECT_EQ(pPalette->palPalEntry[0].peRed, 191);  // black lightened to 75 % white
    EXPECT_EQ(pPalette->palPalEntry[1].peRed, 255);
    platform::DeleteDC(hdc);
}

TEST_F(WatermarkDrawingTest, CapturePacksPcl5AndPclXlMacros)
{
    DEVMODEW oDevMode = LetterDevMode(600, 1);
    ByteBuffer thresholds, tones;
    // Also shows that the capture needs no context from the caller. The caller owns the record
    // returned and must free it with the cleanup function.
    PDLMACRO* p = Gen5vGenerateWmPDL(nullptr, &oDevMode, u"Printer", m_sStore, 1, 100, 0x800, 0x80,
                                     SIZE{}, thresholds, tones, nullptr, 0);
    ASSERT_NE(p, nullptr);
    // The parts are found by byte offsets counted from the start of the record, hence the char
    // pointer.
    const auto* pb = reinterpret_cast<const char*>(p);
    EXPECT_EQ(p->dwFlags, 0x800u);
    EXPECT_EQ(p->dwPerPageOffset, 32u);
    // Selects macro 100, the store's MacroID, and calls it. The watermark itself travels only
    // once, in the start-of-job part, so a page costs 12 bytes.
    EXPECT_EQ(std::string(pb + 32, p->dwPerPageLength), "\x1B&f100Y\x1B&f3X");
    // The parts lie end to end: 32 + 12 puts the end-of-job part at 44.
    EXPECT_EQ(p->dwEndOfJobOffset, 32 + p->dwPerPageLength);
    // "8X" deletes the macro selected just before it, so it does not stay in the printer after the
    // job.
    EXPECT_EQ(std::string(pb + p->dwEndOfJobOffset, p->dwEndOfJobLength), "\x1B&f100Y\x1B&f8X");
    const std::string sStart(pb + p->dwStartOfJobOffset, p->dwStartOfJobLength);
    // "0X" opens the macro definition and "1X" at the end closes it, so what lies between is
    // stored in the printer and not printed at once.
    EXPECT_EQ(sStart.rfind("\x1B&f100Y\x1B&f0X\x1B*p0x0Y\x1B%1BIN;", 0), 0u);
    EXPECT_EQ(sStart.substr(sStart.size() - 5), "\x1B&f1X");
    // The size equals the header plus the three lengths, so there are no gaps and no padding.
    EXPECT_EQ(p->dwSize, 32 + p->dwPerPageLength + p->dwEndOfJobLength + p->dwStartOfJobLength);
    EXPECT_EQ(Gen5vGenerateWmPDLCleanup(p), nullptr);

    p = Gen5vGenerateWmPDL(nullptr, &oDevMode, u"Printer", m_sStore, 1, 100, 0x800, 0x40, SIZE{},
                           thresholds, tones, nullptr, 0);
    ASSERT_NE(p, nullptr);
    pb = reinterpret_cast<const char*>(p);
    const std::string sPage(pb + 32, p->dwPerPageLength);
    // The page part saves the graphics state before it runs the stream, so the watermark's
    // settings can be undone for the page.
    EXPECT_EQ(static_cast<BYTE>(sPage[0]), 0x61);  // PushGS
    // The stream is run by name: the name, its attribute 0x8B and the operator 0x5E that executes
    // a stream.
    EXPECT_NE(sPage.find("VlKUserStream 100\xF8\x8B\x5E"), std::string::npos);
    EXPECT_EQ(p->dwEndOfJobLength, 0u);
    const std::string sStream(pb + p->dwStartOfJobOffset, p->dwStartOfJobLength);
    // 2 and 0 are the protocol values used when no product data is given, as in this call.
    EXPECT_NE(sStream.find(") HP-PCL XL;2;0;Comment"), std::string::npos);
    EXPECT_EQ(static_cast<BYTE>(sStream.back()), 0x5D);  // EndStream
    Gen5vGenerateWmPDLCleanup(p);

    // Without a language bit there is no packaging to choose, though the store and the watermark
    // are valid.
    EXPECT_EQ(Gen5vGenerateWmPDL(nullptr, &oDevMode, u"Printer", m_sStore, 1, 100, 0x800, 0, SIZE{},
                                 thresholds, tones, nullptr, 0),
              nullptr);  // no language
    EXPECT_EQ(Gen5vGenerateWmPDL(nullptr, &oDevMode, u"Printer", m_sStore, 2, 100, 0x800, 0x80,
                                 SIZE{}, thresholds, tones, nullptr, 0),
              nullptr);  // a newer version: nothing captured
    EXPECT_EQ(Gen5vGenerateWmPDL(nullptr, &oDevMode, u"Printer", m_sStore, 0, 100, 0x800, 0x80,
                                 SIZE{}, thresholds, tones, nullptr, 0),
              nullptr);
}

TEST_F(WatermarkDrawingTest, CapturePacksPostScriptTextForNupInTheStream)
{
    DEVMODEW oDevMode = LetterDevMode(600, 2);
    ByteBuffer thresholds, tones;
    // The same watermark as above, now with PostScript output for N-up inside a RAW stream.
    PDLMACRO* p = Gen5vGenerateWmPDL(nullptr, &oDevMode, u"Printer", m_sStore, 1, 100,
                                     0x4 | 0x80 | 0x100 | 0x800, 0x200, SIZE{}, thresholds, tones,
                                     nullptr, 0);
    ASSERT_NE(p, nullptr);
    const auto* pb = reinterpret_cast<const char*>(p);
    // All of the text is in the per-page part, so the other two are empty, and the start-of-job
    // offset stays 0 instead of pointing past the data.
    EXPECT_EQ(p->dwEndOfJobLength, 0u);
    EXPECT_EQ(p->dwStartOfJobLength, 0u);
    EXPECT_EQ(p->dwStartOfJobOffset, 0u);
    const std::string sPage(pb + 32, p->dwPerPageLength);
    EXPECT_EQ(sPage.rfind("\n%%Velkor Nup Watermark (Gen5)/VlkNupWmLHProc", 0), 0u);
    EXPECT_NE(sPage.find("/DoWatermark_100 30 dict begin {\n"), std::string::npos);
    // The part defines the procedure and calls it straight away. That is why it needs nothing sent
    // at the start of the job.
    EXPECT_TRUE(EndsWith(sPage, "} end put setglobal\nDoWatermark_100\n"));
    Gen5vGenerateWmPDLCleanup(p);
}

TEST_F(WatermarkDrawingTest, CaptureTakesThePaperFromTheDevModeOrTheForms)
{
    struct Forms final : IWatermarkFormsSource
    {
        std::vector<WatermarkFormRecord> GetForms(const WCHAR*, const DEVMODEW*) override
        {
            return {{1, 2159, 2794, u"Letter"}, {70, 1050, 1480, u"A6"}};
        }
    } oForms;
    // The object must outlive both captures below; TearDown takes the pointer out again.
    IWatermarkFormsSource::SetSource(&oForms);
    DEVMODEW oDevMode = LetterDevMode(600, 1);
    // dmPaperWidth and dmPaperLength still hold the Letter size, but without their field bits they
    // do not count, so the forms are asked.
    oDevMode.dmFields = 0;
    oDevMode.dmPaperSize = 99;  // not in the list: the name decides
    // Three characters: the two letters of the name and the terminating zero.
    std::copy_n(u"A6", 3, oDevMode.dmFormName);
    ByteBuffer thresholds, tones;
    // The capture context's page follows the copy: A6 makes a smaller page,
    // which the HP-GL/2 text shows in its first absolute point.
    PDLMACRO* pA6 = Gen5vGenerateWmPDL(nullptr, &oDevMode, u"Printer", m_sStore, 1, 100, 0x800,
                                       0x80, SIZE{}, thresholds, tones, nullptr, 0);
    // The code 99 and the name A6 are still in the DEVMODE, so Letter can result only if the
    // declared size goes before them.
    oDevMode.dmFields = 0x8 | 0x4;  // its own size wins over the forms
    oDevMode.dmPaperWidth = 2159;
    oDevMode.dmPaperLength = 2794;
    PDLMACRO* pLetter = Gen5vGenerateWmPDL(nullptr, &oDevMode, u"Printer", m_sStore, 1, 100, 0x800,
                                           0x80, SIZE{}, thresholds, tones, nullptr, 0);
    ASSERT_NE(pA6, nullptr);
    ASSERT_NE(pLetter, nullptr);
    EXPECT_LT(pA6->dwStartOfJobLength, pLetter->dwStartOfJobLength + 1000);
    const std::string sA6(reinterpret_cast<const char*>(pA6) + pA6->dwStartOfJobOffset,
                          pA6->dwStartOfJobLength);
    const std::string sLetter(reinterpret_cast<const char*>(pLetter) + pLetter->dwStartOfJobOffset,
                              pLetter->dwStartOfJobLength);
    // Compares the four characters after "PE<=", where the first point is encoded. Equal
    // characters would mean that both captures used the same page. If the text were missing,
    // substr would throw and the test would fail.
    EXPECT_NE(sA6.substr(sA6.find("PE<="), 8), sLetter.substr(sLetter.find("PE<="), 8));
    Gen5vGenerateWmPDLCleanup(pA6);
    Gen5vGenerateWmPDLCleanup(pLetter);
}

TEST_F(WatermarkDrawingTest, MarkerRecordBytes)
{
    const std::vector<BYTE> v = MakeWatermarkMarkerRecord();
    // Must stop the test on another size, as the checks below read 32 header bytes and everything
    // after them.
    ASSERT_EQ(v.size(), 64u);
    const BYTE abHeader[32] = {64, 0, 0, 0, 32, 0, 0, 0, 32, 0, 0, 0, 15, 0, 0, 0,
                               0,  0, 0, 0, 0,  0, 0, 0, 47, 0, 0, 0, 17, 0, 0, 0};
    EXPECT_EQ(std::memcmp(v.data(), abHeader, 32), 0);
    // The two texts, 15 and 17 characters long and without a terminating zero, fill the 32 bytes
    // after the header.
    EXPECT_EQ(std::string(v.begin() + 32, v.end()), "EnDVlKWaTeRmArKBeGiNVlKWaTeRmArK");
}

TEST_F(WatermarkDrawingTest, PreviewDrawsOnTheContext)
{
    platform::DeviceFacts oScreen;
    oScreen.iTechnology = platform::DT_RASDISPLAY;
    oScreen.iDpiX = oScreen.iDpiY = 96;
    HDC hdc = platform::CreateContextWithFacts(oScreen);
    // 100 x 130 pixels at 96 dpi. For text the preview makes this rectangle its page, 264 x 343
    // tenths of a millimetre, whatever paper is passed.
    EXPECT_EQ(vWmDrawPreview(hdc, nullptr, RECT{10, 10, 110, 140}, SIZE{2159, 2794}, nullptr, 1, 0,
                             m_sStore),
              1);
    const std::vector<std::string> vLog = platform::GetDrawingLog(hdc);
    ASSERT_FALSE(vLog.empty());
    // The glyphs are the last thing painted, and with no style flag they are filled without an
    // outline.
    EXPECT_EQ(vLog.back().rfind("fill points ", 0), 0u);
    platform::DeleteDC(hdc);
}

TEST_F(WatermarkDrawingTest, ThePreviewPaintsEachTextStyleWithItsPenAndBrush)
{
    // The opaque style has two rows because one painting call must name both the outline's pen and
    // the fill's brush, and each row checks for one of them.
    const struct
    {
        const char* pszStyle;
        DWORD dwFlags;
        const char* pszPainting;  ///< the start of a line of the drawing log
        const char* pszTools;     ///< what that line names after the colour
    } aCases[] = {
        {"outline", WmDrawFlags::s_dwOutline, "stroke ", " pen 2 "},
        {"pattern", WmDrawFlags::s_dwPattern, "fill ", " brush pattern AA5555AAAA5555AA"},
        {"opaque", WmDrawFlags::s_dwOpaque, "strokefill ", " pen 2 "},
        {"opaque", WmDrawFlags::s_dwOpaque, "strokefill ", " brush solid "},
        {"plain", 0, "fill ", " brush solid "},
    };
    for (const auto& oCase : aCases)
    {
        SCOPED_TRACE(std::string(oCase.pszStyle) + oCase.pszTools);
        platform::DeviceFacts oScreen;
        oScreen.iTechnology = platform::DT_RASDISPLAY;
        oScreen.iDpiX = oScreen.iDpiY = 96;
        // A new context for each row, so that its log holds the lines of one style only.
        HDC hdc = platform::CreateContextWithFacts(oScreen);
        ASSERT_EQ(vWmDrawPreview(hdc, nullptr, RECT{10, 10, 110, 140}, SIZE{2159, 2794}, nullptr, 1,
                                 oCase.dwFlags, m_sStore),
                  1);
        const std::vector<std::string> vLog = platform::GetDrawingLog(hdc);
        // Both texts must be on the same line. Found on separate lines, they would not show that
        // this kind of painting used this pen or brush.
        EXPECT_TRUE(std::any_of(vLog.begin(), vLog.end(),
                                [&](const std::string& s) {
                                    return s.rfind(oCase.pszPainting, 0) == 0 &&
                                           s.find(oCase.pszTools) != std::string::npos;
                                }));
        platform::DeleteDC(hdc);
    }
}

TEST_F(WatermarkDrawingTest, TimeStampsOfEveryFormat)
{
    // A user without a locale of their own: the user default locale's
    // formats.
    testzone::ScopedTimeZone oZone(testzone::kpszCentralEurope);
    testlocale::ScopedUserLocale oLocale("C");
    // No store is needed: the job time and the format are all that these cases set.
    CTxtWaterMark oRecord;
    // 2026-07-14 13:05:09 UTC: 15:05:09 summer time in Central Europe, a Tuesday.
    const std::uint64_t ullTime = (1784034309ull) * 10000000ull + 116444736000000000ull;
    oRecord.SetJobTime({static_cast<DWORD>(ullTime), static_cast<DWORD>(ullTime >> 32)});
    // Formats 5, 6 and 7 are formats 0, 2 and 3 with the time zone's name added. Format 9 shows
    // that a number outside the known ones gives the same text as format 0.
    static const struct
    {
        int iFormat;
        const char* pszExpected;
    } s_aCases[] = {
        {0, "7/14/2026 3:05:09 PM"}, {1, "7/14/2026"},
        {2, "3:05:09 PM"},           {3, "Tue 7/14/2026 3:05:09 PM"},
        {4, "Tue 7/14/2026"},        {5, "7/14/2026 3:05:09 PM CEST"},
        {6, "3:05:09 PM CEST"},      {7, "Tue 7/14/2026 3:05:09 PM CEST"},
        {9, "7/14/2026 3:05:09 PM"},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.iFormat);
        oRecord.SetTimeStampFormat(oCase.iFormat);
        EXPECT_EQ(oRecord.MakeTimeStamp().ToUtf8(), oCase.pszExpected);
    }
}

TEST_F(WatermarkDrawingTest, TimeStampsInTheUsersLocaleFormats)
{
    // The C library's German locale data, built for the test: its short date,
    // its 24-hour time and its weekday name.
    const std::filesystem::path oLocales = testfolder::FreshFolder("qd-locales");
    // Without the tool the locale cannot be made, and the comparisons below would fail for a
    // reason that has nothing to do with the time stamps.
    if (!testlocale::BuildLocale(oLocales, "de_DE"))
    {
        QD_TOOL_MISSING("localedef cannot build de_DE");
    }
    testzone::ScopedTimeZone oZone(testzone::kpszCentralEurope);
    CTxtWaterMark oRecord;
    // 2026-07-14 13:05:09 UTC: 15:05:09 summer time in Central Europe, a Tuesday.
    const std::uint64_t ullTime = (1784034309ull) * 10000000ull + 116444736000000000ull;
    oRecord.SetJobTime({static_cast<DWORD>(ullTime), static_cast<DWORD>(ullTime >> 32)});
    testlocale::ScopedLocalePath oPath(oLocales);
    // The German name is tried with UTF-8, with no encoding and with ISO-8859-1, to show that the
    // suffix does not change the formats. A locale that does not exist and "POSIX" both give the
    // forms of the default locale.
    static const struct
    {
        const char* pszLocale;
        int iFormat;
        const char* pszExpected;
    } s_aCases[] = {
        {"de_DE.UTF-8", 7, "Di 14.07.2026 15:05:09 CEST"},
        {"de_DE.UTF-8", 1, "14.07.2026"},
        {"de_DE", 2, "15:05:09"},
        {"de_DE.ISO-8859-1", 4, "Di 14.07.2026"},
        {"xx_YY.UTF-8", 0, "7/14/2026 3:05:09 PM"},
        {"POSIX", 3, "Tue 7/14/2026 3:05:09 PM"},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszLocale);
        // Lives for one turn of the loop, so each locale is taken back before the next is set.
        testlocale::ScopedUserLocale oLocale(oCase.pszLocale);
        oRecord.SetTimeStampFormat(oCase.iFormat);
        EXPECT_EQ(oRecord.MakeTimeStamp().ToUtf8(), oCase.pszExpected);
    }
    std::filesystem::remove_all(oLocales);
}

TEST_F(WatermarkDrawingTest, ALongTextStopsBeforeSevenThousandOneHundredPoints)
{
    // 255 copies of a character with a long outline, enough to run into the limit on points.
    WriteRaw(m_sStore,
             "[1]\r\nName=L\r\nText=" + std::string(255, '@') +
                 "\r\nFontHeight=4\r\nFontFaceName=DejaVu Sans\r\nDensity=100\r\nVersion=4\r\n");
    const std::string sPostScript = DrawToFile(1, 0x4 | 0x800, 0x200, LetterDevMode(300, 2));
    // Counts points as the outlines spend them: one for a move (" vM") or a line (" vL"), three
    // for a curve (" -xc"), which has two control points and an end point.
    std::size_t nPoints = 0;
    for (const char* pszOperator : {" vM", " vL"})
        for (std::size_t i = sPostScript.find(pszOperator); i != std::string::npos;
             i = sPostScript.find(pszOperator, i + 1))
            ++nPoints;
    for (std::size_t i = sPostScript.find(" -xc"); i != std::string::npos;
         i = sPostScript.find(" -xc", i + 1))
        nPoints += 3;
    // The lower bound shows that the text stopped because it reached the limit. A drawing that
    // broke off early would meet the upper bound as well.
    EXPECT_GT(nPoints, 6000u);
    EXPECT_LE(nPoints, 7100u);
}

TEST_F(WatermarkDrawingTest, PclXlImagesGoInBlocksOfJustOver350000Bytes)
{
    // 200 x 20000 grey noise: run-length cannot shrink it.
    const CVString sPicture = FreshStorePath(u"tall.bmp");
    // A fixed seed gives the same noise, and so the same block sizes, on every run.
    std::uint32_t uSeed = 5;
    WriteRaw(sPicture, BitmapFile(
                           200, 20000, 8,
                           [&](char* pRow, int x, int)
                           {
                               // Takes bits 16 to 23, because the low bits of such a generator
                               // repeat after a short period and would compress.
                               uSeed = uSeed * 1103515245u + 12345u;
                               pRow[x] = static_cast<char>(uSeed >> 16);
                           },
                           256));
    // At 10 % the 20,000 rows come to 200 mm instead of 2 m, which fits the height of a Letter or
    // A4 page.
    WriteRaw(m_sStore, "[1]\r\nName=T\r\nBmpFile=" + sPicture.ToUtf8() +
                           "\r\nScale=10\r\nDensity=100\r\nVersion=4\r\n");
    const std::string sXl = DrawToFile(1, 0x800, 0x40, LetterDevMode(300, 1));
    std::vector<std::uint32_t> vBlocks;
    // 0xB1 is the operator that reads image data, and 0xFA the tag of the data that follows, with
    // a four-byte length. i + 6 makes sure that the length itself is there.
    for (std::size_t i = sXl.find("\xB1\xFA"); i != std::string::npos && i + 6 <= sXl.size();
         i = sXl.find("\xB1\xFA", i + 1))
    {
        std::uint32_t u = 0;
        std::memcpy(&u, sXl.data() + i + 2, 4);
        vBlocks.push_back(u);
        // Noise can contain the bytes 0xB1 0xFA by chance, so the data must not be searched. The
        // loop adds 1 again, which puts the next search exactly at i + 6 + u.
        i += 6 + u - 1;  // past the block's data
    }
    // 200 x 20,000 pixels of one byte are 4,000,000 bytes, and 4,000,000 / 350,000 is 11.4.
    ASSERT_GE(vBlocks.size(), 11u);
    // The last block is left out: it holds the remainder and may be of any size up to the mark.
    for (std::size_t i = 0; i + 1 < vBlocks.size(); ++i)
    {
        EXPECT_GT(vBlocks[i], 349999u);
        // A row is 200 bytes, and run-length coding adds very little to data it cannot shrink, so
        // 300 leaves room for one row.
        EXPECT_LT(vBlocks[i], 350000u + 300u);  // one row at most past the mark
    }
}

TEST_F(WatermarkDrawingTest, APicturePartlyOffThePageIsCroppedInPcl5)
{
    const CVString sPicture = FreshStorePath(u"wide.bmp");
    // At 1000 % the 100 pixels are 100 mm wide and leave about 58 mm free on either side of a
    // centred picture, so only the offset can push it over the edge.
    WriteRaw(sPicture, BitmapFile(100, 10, 24,
                                  [](char* pRow, int x, int)
                                  { pRow[std::ptrdiff_t{3} * x] = static_cast<char>(x); }));
    const std::string sStore = "[1]\r\nName=W\r\nBmpFile=" + sPicture.ToUtf8() +
                               "\r\nScale=1000\r\nDensity=100\r\nPaperX_in10thMm=2159\r\nPaperY_"
                               "in10thMm=2794\r\nVersion=4\r\n";
    // The key is appended to the end of section 1, so the two stores differ in nothing but the
    // offset.
    WriteRaw(m_sStore, sStore + "XOffset=0\r\n");
    const std::string sCentred = DrawToFile(1, 0x800, 0x80, LetterDevMode(300, 2));
    WriteRaw(m_sStore, sStore + "XOffset=300\r\n");
    const std::string sOff = DrawToFile(1, 0x800, 0x80, LetterDevMode(300, 2));
    // Reads the number after the first "*r", the raster width in source pixels; stoi stops at the
    // letter that ends the command.
    const auto Width = [](const std::string& s)
    {
        const std::size_t i = s.find("\x1B*r");
        return std::stoi(s.substr(i + 3));
    };
    const auto Left = [](const std::string& s)
    {
        const std::size_t i = s.find("\x1B*p");
        return std::stoi(s.substr(i + 3));
    };
    EXPECT_EQ(Width(sCentred), 100);
    EXPECT_LT(Width(sOff), 100);  // cut, not shifted back onto the page
    // The position must move along with the offset. Together with the smaller width, this tells
    // cropping from pushing the picture back onto the page.
    EXPECT_GT(Left(sOff), Left(sCentred));
}

TEST_F(WatermarkDrawingTest, TheBuiltInDitherMatrixIsTheOrderedOnePlusOne)
{
    std::vector<BYTE> v;
    watermarkoutput::BuiltInDitherMatrix(v);
    ASSERT_EQ(v.size(), 256u);
    // The top-left 4 x 4 block of the 16 x 16 matrix: the 4 x 4 matrix
    // {0 8 2 10 / 12 4 14 6 / 3 11 1 9 / 15 7 13 5} times 16, plus one.
    static const int s_aiCorner[4][4] = {
        {1, 129, 33, 161}, {193, 65, 225, 97}, {49, 177, 17, 145}, {241, 113, 209, 81}};
    // The matrix is stored row by row, 16 entries to a row. The second value is 8 * 16 + 1 = 129.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(v[static_cast<std::size_t>(y * 16 + x)], s_aiCorner[y][x]) << y << "," << x;
    // Counts how often each threshold occurs. Because of the added one, 0 must not appear at all,
    // while the top value of 256 does not fit in a byte and shares 255.
    std::vector<int> vCount(256, 0);
    for (const BYTE by : v)
        ++vCount[by];
    EXPECT_EQ(vCount[0], 0);
    EXPECT_EQ(vCount[255], 2);  // 255 and 256 both kept at 255
}

TEST_F(WatermarkDrawingTest, ScreenDrawingWithPostScriptFlagsWritesPostScript)
{
    const CVString sOut = FreshStorePath(u"screen.ps");
    HANDLE hFile = platform::CreateFileHandle(
        sOut.GetView(), platform::GENERIC_READ | platform::GENERIC_WRITE, platform::CREATE_ALWAYS);
    platform::DeviceFacts oScreen;
    oScreen.iTechnology = platform::DT_RASDISPLAY;
    oScreen.iDpiX = oScreen.iDpiY = 96;
    HDC hdc = platform::CreateContextWithFacts(oScreen);
    DEVMODEW oDevMode = LetterDevMode(96, 2);
    // The flag 0x4 sends the drawing to the file even though the context is a screen.
    EXPECT_EQ(UIvWmDraw(nullptr, hdc, 1, 0x4 | 0x800, FILETIME{}, &oDevMode, 100, m_sStore, hFile),
              1);
    EXPECT_TRUE(platform::GetDrawingLog(hdc).empty());  // nothing painted on the context
    // Unlike vWmDraw, UIvWmDraw leaves the file open, so the test closes it before reading it
    // back.
    platform::CloseFileHandle(hFile);
    platform::DeleteDC(hdc);
    const std::string sPostScript = ReadRaw(sOut);
    EXPECT_EQ(sPostScript.rfind("/d/def load def", 0), 0u);
    EXPECT_NE(sPostScript.find("pop 0 0 0 0 rectclip\n0 0 translate\n"), std::string::npos);
}

TEST_F(WatermarkDrawingTest, CaptureOfAPrinterThatCannotBeOpenedIsNull)
{
    // The store, the watermark and the language bit are the same as in the capture that succeeds
    // above, so the null comes from the printer handle alone.
    WatermarkEnvironment::SetPrinterOpenerForTesting([](const WCHAR*)
                                                     { return static_cast<HANDLE>(nullptr); });
    DEVMODEW oDevMode = LetterDevMode(600, 1);
    ByteBuffer thresholds, tones;
    EXPECT_EQ(Gen5vGenerateWmPDL(nullptr, &oDevMode, u"Printer", m_sStore, 1, 100, 0x800, 0x80,
                                 SIZE{}, thresholds, tones, nullptr, 0),
              nullptr);
    // Without the test opener: the print system has no such printer.
    WatermarkEnvironment::SetPrinterOpenerForTesting(nullptr);
    EXPECT_EQ(Gen5vGenerateWmPDL(nullptr, &oDevMode, u"No Such Printer", m_sStore, 1, 100, 0x800,
                                 0x80, SIZE{}, thresholds, tones, nullptr, 0),
              nullptr);
}
