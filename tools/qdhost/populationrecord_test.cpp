// Populated models compared setting by setting, store by store, with their
// records, so that a change to how population reaches its result keeps the
// result: the sample printer's model as `qdhost model` builds it for a
// change (the model's own sources and handlers), and the model of the
// handlers' benchmark with every handler at the bench's size (9 insert
// sheets) and at ten times its collections (99). With
// QD_WRITE_POPULATION_RECORDS set the records are written anew instead.
#include "datamodel/datamodeldll/modeldump_testsupport.h"
#include "datamodel/handlers/handlersbenchmodel_testsupport.h"
#include "qdhost/qdhost.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace
{

std::vector<std::string> Lines(const std::string& s)
{
    std::vector<std::string> vs;
    std::istringstream oIn(s);
    for (std::string sLine; std::getline(oIn, sLine);)
        vs.push_back(sLine);
    return vs;
}

/// Compares the dump with the record `sName`, or writes the record.
void ExpectRecord(const std::string& sName, const std::string& sDump)
{
    const std::string sRecord = std::string(QD_POPULATION_RECORDS) + "/" + sName;
    if (std::getenv("QD_WRITE_POPULATION_RECORDS") != nullptr)
    {
        std::ofstream(sRecord, std::ios::binary) << sDump;
        return;
    }
    std::ifstream oIn(sRecord, std::ios::binary);
    ASSERT_TRUE(oIn) << sRecord;
    const std::vector<std::string> vsExpected =
        Lines(std::string{std::istreambuf_iterator<char>(oIn), std::istreambuf_iterator<char>()});
    const std::vector<std::string> vsDump = Lines(sDump);
    // The first line that differs names the setting.
    for (std::size_t u = 0; u < vsExpected.size() && u < vsDump.size(); ++u)
        ASSERT_EQ(vsExpected[u], vsDump[u]) << sRecord << " line " << u + 1;
    EXPECT_EQ(vsExpected.size(), vsDump.size()) << sRecord;
}

TEST(PopulationRecord, TheSamplePrintersModelWithEveryHandlerIsItsRecord)
{
    qdhost::SampleModel oSample(std::string(), std::string(), true);
    ExpectRecord("sampleprinter.txt", modeldump::DumpModel(oSample.Get()));
}

TEST(PopulationRecord, TheBenchModelWithEveryHandlerIsItsRecord)
{
    for (const std::uint32_t uItems : {9U, 99U})
    {
        SCOPED_TRACE(uItems);
        ExpectRecord("handlersbench-" + std::to_string(uItems) + ".txt",
                     modeldump::DumpModel(*handlersbench::Model(uItems, true)));
    }
}

}  // namespace
