// The watermark fragment of a PostScript GDI job, as the core driver
// receives it, run by ghostscript on one Letter page: the interpreter must
// finish without an error and the bounding-box device must find ink inside
// the page.
#include "complugins/watermark/watermarkjob_testsupport.h"
#include "renderingutilities/watermark/watermarkcapture.h"
#include "support/ghostscriptbbox_testsupport.h"
#include "support/testfolder.h"
#include "support/toolrunner.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{

using toolrunner::IsToolInstalled;
using watermarkjobtest::WatermarkJobTest;

/// A one-page document of the fragment: the start-of-job part, the page's
/// part in device pixels of the printer's set-up (`iDpi`, y down from the
/// top-left corner, the page-turn switch and the operands the page set-ups
/// take), the page, the end-of-job part.
std::string OnePageDocument(const std::vector<BYTE>& vbMacro, int iDpi)
{
    PDLMACRO oHeader{};
    std::memcpy(&oHeader, vbMacro.data(), sizeof oHeader);
    const char* pb = reinterpret_cast<const char*>(vbMacro.data());
    std::string s = "%!PS\n";
    s.append(pb + oHeader.dwStartOfJobOffset, oHeader.dwStartOfJobLength);
    s += "\nuserdict /VlkRotate180 false put\n0 792 translate 72 " + std::to_string(iDpi) +
         " div dup neg scale\n0 0 ";
    s.append(pb + oHeader.dwPerPageOffset, oHeader.dwPerPageLength);
    s += "\nshowpage\n";
    s.append(pb + oHeader.dwEndOfJobOffset, oHeader.dwEndOfJobLength);
    return s;
}

TEST_F(WatermarkJobTest, ThePostScriptFragmentDrawsInsideThePage)
{
    ASSERT_TRUE(IsToolInstalled("gs"));
    SelectEntryThree();
    SetSignature(0x474B5321);
    ASSERT_EQ(m_oFeature.CreateWatermark(m_hPrinter, m_hdc, &m_oDevmode, sizeof m_oDevmode), 0);
    const auto vo = Captures();
    ASSERT_EQ(vo.size(), 1u);
    ASSERT_GE(vo[0].vbData.size(), sizeof(PDLMACRO));

    const std::filesystem::path oFile = testfolder::FreshFolder("wmjob") / "job.ps";
    std::ofstream(oFile, std::ios::binary)
        << OnePageDocument(vo[0].vbData, platform::GetDeviceCaps(m_hdc, platform::LOGPIXELSX));
    ghostscriptbbox::BoundingBox oBox;
    ASSERT_NO_FATAL_FAILURE(ghostscriptbbox::MeasureInk(oFile, oBox));
    ghostscriptbbox::ExpectOnALetterPage(oBox, 20);
    EXPECT_GE(oBox.iBottom, 0);
}

}  // namespace
