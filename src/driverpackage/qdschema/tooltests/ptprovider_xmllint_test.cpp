// Every ticket the provider writes is well-formed XML as xmllint reads it.
#include "driverpackage/qdschema/ptprovider_testsupport.h"
#include "support/toolrunner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace
{

using namespace ptprovidertest;

// Turns the default DEVMODE of each personality into tickets, with and without a block entry, and
// runs xmllint over every one. Two personalities, two DEVMODEs and two tickets for each make eight
// files, numbered through in a folder named after the process so that parallel runs keep apart.
TEST(PtProviderXmllint, ProducedTicketsAreWellFormed)
{
    ASSERT_TRUE(toolrunner::IsToolInstalled("xmllint")) << "install libxml2-utils";
    const std::filesystem::path oFolder =
        std::filesystem::temp_directory_path() / ("qdschema_xmllint_" + std::to_string(::getpid()));
    std::filesystem::create_directories(oFolder);
    ProviderHolder oProvider;
    int iFile = 0;
    for (const Personality& oPersonality : kaPersonalities)
    {
        for (const bool fWithEntry : {false, true})
        {
            SCOPED_TRACE(std::string(oPersonality.pszName) + (fWithEntry ? " with entry" : ""));
            const std::vector<BYTE> vbDevmode = DefaultDevmode(oPersonality, fWithEntry);
            // Empty when the personality's module does not load or lacks the export.
            ASSERT_FALSE(vbDevmode.empty());
            const std::string sTicket = oProvider.ToTicket(vbDevmode);
            // Its own ticket written over again: the second form of the text.
            const std::string sAgain = oProvider.ToTicket(vbDevmode, sTicket);
            for (const std::string* ps : {&sTicket, &sAgain})
            {
                ASSERT_FALSE(ps->empty());
                const std::filesystem::path oFile =
                    oFolder / ("ticket" + std::to_string(++iFile) + ".xml");
                // The temporary stream closes at the end of this statement, so the file is
                // complete before xmllint opens it.
                std::ofstream(oFile, std::ios::binary) << *ps;
                const toolrunner::ToolResult oResult =
                    toolrunner::RunTool("xmllint --noout " + toolrunner::Quoted(oFile),
                                        toolrunner::ErrorOutputEnum::Capture);
                // An expectation, not an assertion, so that one malformed ticket does not keep the
                // rest from being checked.
                EXPECT_EQ(oResult.iExitCode, 0) << oResult.sOutput;
            }
        }
    }
    std::filesystem::remove_all(oFolder);
}

}  // namespace
