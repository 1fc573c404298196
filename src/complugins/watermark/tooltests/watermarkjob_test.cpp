// The watermark fragment of a PostScript GDI job, as the core driver
// receives it, run by ghostscript on one Letter page: the interpreter must
// finish without an error and the bounding-box device must find ink inside
// the page.
#include "complugins/watermark/watermarkjob_testsupport.h"
#include "renderingutilities/watermark/watermarkcapture.h"
#include "support/testfolder.h"
#include "support/toolrunner.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

namespace
{

using toolrunner::IsToolInstalled;
using toolrunner::Quoted;
using toolrunner::RunTool;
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
    const auto oRun = RunTool("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=bbox " + Quoted(oFile),
                              toolrunner::ErrorOutputEnum::Capture);
    ASSERT_EQ(oRun.iExitCode, 0) << oRun.sOutput;
    EXPECT_EQ(oRun.sOutput.find("Error"), std::string::npos) << oRun.sOutput;
    std::smatch oMatch;
    ASSERT_TRUE(std::regex_search(oRun.sOutput, oMatch,
                                  std::regex("%%BoundingBox: (-?\\d+) (-?\\d+) (\\d+) (\\d+)")))
        << oRun.sOutput;
    const int x1 = std::stoi(oMatch[1]), y1 = std::stoi(oMatch[2]);
    const int x2 = std::stoi(oMatch[3]), y2 = std::stoi(oMatch[4]);
    EXPECT_GT(x2 - x1, 20) << oRun.sOutput;
    EXPECT_GT(y2 - y1, 20) << oRun.sOutput;
    EXPECT_GE(x1, 0);
    EXPECT_GE(y1, 0);
    EXPECT_LE(x2, 612);
    EXPECT_LE(y2, 792);
}

}  // namespace
