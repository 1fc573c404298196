// What Ghostscript's bounding-box device finds drawn by a PostScript file,
// for the tests that run the PostScript the system writes.
#pragma once

#include "support/toolrunner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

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

}  // namespace ghostscriptbbox
