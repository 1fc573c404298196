// What Ghostscript's bounding-box device finds drawn by a PostScript file,
// for the tests that run the PostScript the system writes.
#pragma once

#include "support/toolrunner.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace ghostscriptbbox
{

/// The box around what a file draws, in points from the page's lower left
/// corner.
struct BoundingBox
{
    int iLeft = 0;
    int iBottom = 0;
    int iRight = 0;
    int iTop = 0;
};

/// Runs `gs` with the bbox device over PostScript file `oFile` and puts the
/// box it reports into `oBox`. The test fails where gs does not end cleanly
/// (an exit code, or an "Error" in what it prints) or reports no box.
inline void MeasureInk(const std::filesystem::path& oFile, BoundingBox& oBox)
{
    const toolrunner::ToolResult oRun = toolrunner::RunTool(
        "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=bbox " + toolrunner::Quoted(oFile),
        toolrunner::ErrorOutputEnum::Capture);
    ASSERT_EQ(oRun.iExitCode, 0) << oRun.sOutput;
    EXPECT_EQ(oRun.sOutput.find("Error"), std::string::npos) << oRun.sOutput;
    std::smatch oMatch;
    ASSERT_TRUE(std::regex_search(oRun.sOutput, oMatch,
                                  std::regex("%%BoundingBox: (-?\\d+) (-?\\d+) (-?\\d+) (-?\\d+)")))
        << oRun.sOutput;
    oBox = {std::stoi(oMatch[1]), std::stoi(oMatch[2]), std::stoi(oMatch[3]), std::stoi(oMatch[4])};
}

/// Expects `oBox` wider and taller than `iMoreThan` points, and its left,
/// right and top edges on a Letter page (612 by 792 points). The bottom edge
/// is the caller's to check.
inline void ExpectOnALetterPage(const BoundingBox& oBox, int iMoreThan)
{
    EXPECT_GT(oBox.iRight - oBox.iLeft, iMoreThan);
    EXPECT_GT(oBox.iTop - oBox.iBottom, iMoreThan);
    EXPECT_GE(oBox.iLeft, 0);
    EXPECT_LE(oBox.iRight, 612);
    EXPECT_LE(oBox.iTop, 792);
}

/// A page rendered in grey levels: 0 is black, 255 is white; rows from the
/// top of the page.
struct GreyRaster
{
    int iWidth = 0;
    int iHeight = 0;
    std::vector<std::uint8_t> vbPixels;

    std::uint8_t At(int x, int y) const
    {
        return vbPixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(iWidth) +
                        static_cast<std::size_t>(x)];
    }
};

/// Renders the first page of PostScript file `oFile` with gs's grey-level
/// raster device at `iDpi` into `oRaster`. The test fails where gs does not
/// end cleanly or writes no readable raster.
inline void RenderGrey(const std::filesystem::path& oFile, int iDpi, GreyRaster& oRaster,
                       int iPage = 1)
{
    std::filesystem::path oOut = oFile;
    oOut += ".pgm";
    const toolrunner::ToolResult oRun = toolrunner::RunTool(
        "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pgmraw -r" + std::to_string(iDpi) +
            " -dFirstPage=" + std::to_string(iPage) + " -dLastPage=" + std::to_string(iPage) +
            " -sOutputFile=" + toolrunner::Quoted(oOut) + " " + toolrunner::Quoted(oFile),
        toolrunner::ErrorOutputEnum::Capture);
    ASSERT_EQ(oRun.iExitCode, 0) << oRun.sOutput;
    EXPECT_EQ(oRun.sOutput.find("Error"), std::string::npos) << oRun.sOutput;
    std::ifstream oIn(oOut, std::ios::binary);
    const std::string sData((std::istreambuf_iterator<char>(oIn)),
                            std::istreambuf_iterator<char>());
    // "P5", width, height and the largest value, separated by white space
    // and comment lines ("#" to the line's end), then one byte a pixel.
    std::size_t iPos = 0;
    const auto NextToken = [&]()
    {
        for (;;)
        {
            while (iPos < sData.size() && std::isspace(static_cast<unsigned char>(sData[iPos])))
                ++iPos;
            if (iPos < sData.size() && sData[iPos] == '#')
            {
                while (iPos < sData.size() && sData[iPos] != '\n')
                    ++iPos;
                continue;
            }
            break;
        }
        const std::size_t iStart = iPos;
        while (iPos < sData.size() && !std::isspace(static_cast<unsigned char>(sData[iPos])))
            ++iPos;
        return sData.substr(iStart, iPos - iStart);
    };
    const std::string sMagic = NextToken();
    oRaster.iWidth = std::atoi(NextToken().c_str());
    oRaster.iHeight = std::atoi(NextToken().c_str());
    const int iMax = std::atoi(NextToken().c_str());
    ASSERT_EQ(sMagic, "P5");
    ASSERT_EQ(iMax, 255);
    ASSERT_GT(oRaster.iWidth, 0);
    ASSERT_GT(oRaster.iHeight, 0);
    const std::size_t cbPixels =
        static_cast<std::size_t>(oRaster.iWidth) * static_cast<std::size_t>(oRaster.iHeight);
    const std::size_t iStart = iPos + 1;
    ASSERT_GE(sData.size(), iStart + cbPixels);
    oRaster.vbPixels.assign(sData.begin() + static_cast<std::ptrdiff_t>(iStart),
                            sData.begin() + static_cast<std::ptrdiff_t>(iStart + cbPixels));
}

}  // namespace ghostscriptbbox
