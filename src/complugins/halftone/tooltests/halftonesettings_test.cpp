// The halftone settings documents of the tests are well-formed XML, as
// xmllint reads them.
#include "support/toolrunner.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(HalftoneSettingsTools, TheFixturesAreWellFormed)
{
    ASSERT_TRUE(toolrunner::IsToolInstalled("xmllint")) << "install libxml2-utils";
    int cFixtures = 0;
    for (const auto& oEntry : std::filesystem::directory_iterator(QD_HALFTONE_TESTDATA))
    {
        if (oEntry.path().extension() != ".xml")
            continue;
        ++cFixtures;
        const auto oResult =
            toolrunner::RunTool("xmllint --noout " + toolrunner::Quoted(oEntry.path()));
        EXPECT_EQ(oResult.iExitCode, 0) << oEntry.path() << ": " << oResult.sOutput;
    }
    EXPECT_GT(cFixtures, 0);
}
