// Captured PostScript watermarks run through ghostscript: the start-of-job
// part defines the procedure, the per-page part draws it on a page; the
// interpreter must finish without an error and the bounding-box device must
// find ink on the page.
#include "platform/files/fileoperations.h"
#include "platform/paths/windowspath.h"
#include "renderingutilities/watermark/watermark_testsupport.h"
#include "renderingutilities/watermark/watermarkcapture.h"
#include "support/ghostscriptbbox_testsupport.h"
#include "support/testfolder.h"
#include "support/toolrunner.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

using toolrunner::IsToolInstalled;

namespace
{

void WriteWindowsFile(const std::u16string& sWindowsPath, const std::string& sContent)
{
    std::filesystem::path oPath;
    platform::MapWindowsPath(sWindowsPath, oPath);
    std::filesystem::create_directories(oPath.parent_path());
    std::ofstream oOut(oPath, std::ios::binary | std::ios::trunc);
    oOut << sContent;
}

std::string BitmapFile(int w, int h)
{
    const int cbStride = ((w * 24 + 31) / 32) * 4;
    std::string s(54 + cbStride * h, '\0');
    const auto Put32 = [&](int i, std::uint32_t v)
    {
        for (int k = 0; k < 4; ++k)
            s[static_cast<std::size_t>(i) + static_cast<std::size_t>(k)] =
                static_cast<char>(v >> (8 * k));
    };
    s[0] = 'B';
    s[1] = 'M';
    Put32(2, static_cast<std::uint32_t>(s.size()));
    Put32(10, 54);
    Put32(14, 40);
    Put32(18, static_cast<std::uint32_t>(w));
    Put32(22, static_cast<std::uint32_t>(h));
    s[26] = 1;
    s[28] = 24;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            char* p = &s[54 + static_cast<std::size_t>(y) * static_cast<std::size_t>(cbStride) +
                         std::size_t{3} * static_cast<std::size_t>(x)];
            p[0] = static_cast<char>(x * 4);
            p[1] = static_cast<char>(y * 4);
            p[2] = static_cast<char>((x + y) % 2 == 0 ? 0 : 200);
        }
    return s;
}

// Writes the macro's parts as one PostScript page into `oFolder` and
// returns the file.
std::filesystem::path WriteMacroPage(const PDLMACRO* p, const std::filesystem::path& oFolder)
{
    const char* pb = reinterpret_cast<const char*>(p);
    std::string sProgram = "%!PS\n";
    sProgram.append(pb + p->dwStartOfJobOffset, p->dwStartOfJobLength);
    // What the printer's own PostScript set-up gives the watermark: device
    // pixels (300 dpi, y down from the top-left corner), the page turn switch
    // and the operands the page set-ups take off the stack (one for each
    // style drawn).
    sProgram +=
        "\nuserdict /VlkRotate180 false put\n0 792 translate 72 300 div dup neg scale\n0 0 ";
    sProgram.append(pb + p->dwPerPageOffset, p->dwPerPageLength);
    sProgram += "\nshowpage\n";
    sProgram.append(pb + p->dwEndOfJobOffset, p->dwEndOfJobLength);
    const std::filesystem::path oFile = oFolder / "macro.ps";
    std::ofstream(oFile, std::ios::binary) << sProgram;
    return oFile;
}

// Runs the macro's parts on one page with the bounding-box device, and
// expects ink on the page.
void ExpectInkOnThePage(const PDLMACRO* p, const std::filesystem::path& oFolder)
{
    const std::filesystem::path oFile = WriteMacroPage(p, oFolder);
    ghostscriptbbox::BoundingBox oBox;
    ASSERT_NO_FATAL_FAILURE(ghostscriptbbox::MeasureInk(oFile, oBox));
    ghostscriptbbox::ExpectOnALetterPage(oBox, 20);
}

class PostScriptOutputTest : public ::testing::Test
{
protected:
    void SetUp() override { m_oFolder = testfolder::FreshFolder("ps"); }
    watermarktest::ScopedWatermarkEnvironment m_oEnvironment;
    std::filesystem::path m_oFolder;
};

DEVMODEW LetterDevMode()
{
    DEVMODEW o{};
    o.dmSize = sizeof(DEVMODEW);
    o.dmFields = 0x8 | 0x4;
    o.dmOrientation = 1;
    o.dmPaperWidth = 2159;
    o.dmPaperLength = 2794;
    o.dmPrintQuality = 300;
    o.dmYResolution = 300;
    o.dmColor = 2;
    return o;
}

}  // namespace

TEST_F(PostScriptOutputTest, TextWatermarkMacroRunsInGhostscript)
{
    ASSERT_TRUE(IsToolInstalled("gs"));
    const std::u16string sStore = u"C:\\Users\\pstest\\text.ini";
    WriteWindowsFile(
        sStore,
        "[General]\r\nNextID=2\r\n[1]\r\nName=Draft\r\nText=DRAFT COPY\r\nDensity=60\r\n"
        "Red=0\r\nGreen=0\r\nBlue=200\r\nFontHeight=72\r\nFontEscapement=450\r\n"
        "FontFaceName=DejaVu Sans\r\nPaperX_in10thMm=2159\r\nPaperY_in10thMm=2794\r\n"
        "Portrait=1\r\nVersion=4\r\n");
    static const DWORD s_adwFlags[] = {0x4 | 0x800, 0x4 | 0x800 | 0x10000000,
                                       0x4 | 0x800 | 0x20000000, 0x4 | 0x800 | 0x40000000 | 0x2};
    for (const DWORD dwFlags : s_adwFlags)
    {
        SCOPED_TRACE(dwFlags);
        DEVMODEW oDevMode = LetterDevMode();
        ByteBuffer thresholds, tones;
        PDLMACRO* p = Gen5vGenerateWmPDL(nullptr, &oDevMode, u"Printer", sStore.c_str(), 1, 100,
                                         dwFlags, 0x200, SIZE{}, thresholds, tones, nullptr, 0);
        ASSERT_NE(p, nullptr);
        ExpectInkOnThePage(p, m_oFolder);
        Gen5vGenerateWmPDLCleanup(p);
    }
}

TEST_F(PostScriptOutputTest, BitmapWatermarkMacroRunsInGhostscript)
{
    ASSERT_TRUE(IsToolInstalled("gs"));
    const std::u16string sPicture = u"C:\\Users\\pstest\\logo.bmp";
    WriteWindowsFile(sPicture, BitmapFile(60, 30));
    const std::u16string sStore = u"C:\\Users\\pstest\\bitmap.ini";
    WriteWindowsFile(
        sStore,
        "[General]\r\nNextID=2\r\n[1]\r\nName=Logo\r\nBmpFile=C:\\Users\\pstest\\logo.bmp\r\n"
        "Scale=300\r\nDensity=80\r\nPaperX_in10thMm=2159\r\nPaperY_in10thMm=2794\r\n"
        "Version=4\r\n");
    for (const DWORD dwFlags : {0x4u | 0x800u, 0x4u | 0x800u | 0x2u})
    {
        SCOPED_TRACE(dwFlags);
        DEVMODEW oDevMode = LetterDevMode();
        ByteBuffer thresholds, tones;
        PDLMACRO* p = Gen5vGenerateWmPDL(nullptr, &oDevMode, u"Printer", sStore.c_str(), 1, 100,
                                         dwFlags, 0x200, SIZE{}, thresholds, tones, nullptr, 0);
        ASSERT_NE(p, nullptr);
        ExpectInkOnThePage(p, m_oFolder);
        Gen5vGenerateWmPDLCleanup(p);
    }
}

// A letter with an inner contour keeps its counter: the page rendered by gs
// shows ink on the letter's stroke and none at the middle of the "O".
TEST_F(PostScriptOutputTest, TextWatermarkLettersKeepTheirCounters)
{
    ASSERT_TRUE(IsToolInstalled("gs"));
    const std::u16string sStore = u"C:\\Users\\pstest\\counter.ini";
    WriteWindowsFile(sStore,
                     "[General]\r\nNextID=2\r\n[1]\r\nName=Ring\r\nText=O\r\nDensity=100\r\n"
                     "Red=0\r\nGreen=0\r\nBlue=0\r\nFontHeight=300\r\nFontEscapement=0\r\n"
                     "FontFaceName=DejaVu Sans\r\nPaperX_in10thMm=2159\r\nPaperY_in10thMm=2794\r\n"
                     "Portrait=1\r\nVersion=4\r\n");
    DEVMODEW oDevMode = LetterDevMode();
    ByteBuffer thresholds, tones;
    PDLMACRO* p = Gen5vGenerateWmPDL(nullptr, &oDevMode, u"Printer", sStore.c_str(), 1, 100,
                                     0x4 | 0x800, 0x200, SIZE{}, thresholds, tones, nullptr, 0);
    ASSERT_NE(p, nullptr);
    const std::filesystem::path oFile = WriteMacroPage(p, m_oFolder);
    Gen5vGenerateWmPDLCleanup(p);

    ghostscriptbbox::GreyRaster oPage;
    ASSERT_NO_FATAL_FAILURE(ghostscriptbbox::RenderGrey(oFile, 36, oPage));
    // The box around the ink.
    int iLeft = oPage.iWidth, iRight = -1, iTop = oPage.iHeight, iBottom = -1;
    for (int y = 0; y < oPage.iHeight; ++y)
        for (int x = 0; x < oPage.iWidth; ++x)
            if (oPage.At(x, y) < 128)
            {
                iLeft = std::min(iLeft, x);
                iRight = std::max(iRight, x);
                iTop = std::min(iTop, y);
                iBottom = std::max(iBottom, y);
            }
    ASSERT_GE(iRight, 0) << "no ink on the page";
    ASSERT_GT(iRight - iLeft, 20);
    ASSERT_GT(iBottom - iTop, 20);
    const int xMiddle = (iLeft + iRight) / 2;
    const int yMiddle = (iTop + iBottom) / 2;
    // The counter: a square around the middle holds no ink.
    for (int y = yMiddle - 2; y <= yMiddle + 2; ++y)
        for (int x = xMiddle - 2; x <= xMiddle + 2; ++x)
            EXPECT_GT(oPage.At(x, y), 200) << "ink inside the counter at " << x << "," << y;
    // The stroke: the middle row crosses ink between the box's left edge and
    // the middle, and again between the middle and the right edge.
    int nLeftInk = 0, nRightInk = 0;
    for (int x = iLeft; x < xMiddle; ++x)
        nLeftInk += oPage.At(x, yMiddle) < 128 ? 1 : 0;
    for (int x = xMiddle + 1; x <= iRight; ++x)
        nRightInk += oPage.At(x, yMiddle) < 128 ? 1 : 0;
    EXPECT_GT(nLeftInk, 0);
    EXPECT_GT(nRightInk, 0);
}
