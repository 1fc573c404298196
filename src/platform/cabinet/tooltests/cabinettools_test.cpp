// Cabinets of the platform's cabinet library checked with the outside tools
// cabextract and gcab, and cabinets of gcab read by the library.
#include "platform/cabinet/cabinetfilereader.h"
#include "platform/cabinet/cabinetmemoryfiles_internal.h"
#include "platform/files/fileoperations.h"
#include "platform/paths/windowspath.h"
#include "support/testfolder.h"
#include "support/toolrunner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace platform
{
namespace
{

using cabinet_testing::Bytes;
using cabinet_testing::CabinetInput;
using cabinet_testing::ExtractCabinet;
using cabinet_testing::MakeCabinet;

using toolrunner::Quoted;
using toolrunner::RunTool;
using toolrunner::ToolResult;

// Bytes are taken straight from the stream buffer, so whitespace and zero bytes survive. A path
// that cannot be opened yields empty Bytes rather than an error.
Bytes ReadFile(const std::filesystem::path& oPath)
{
    std::ifstream oStream(oPath, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(oStream), std::istreambuf_iterator<char>());
}

// Replaces whatever the path held. The stream is closed on return, so an outside tool started
// afterwards finds the whole content on disk.
void WriteFile(const std::filesystem::path& oPath, const Bytes& vb)
{
    std::ofstream oStream(oPath, std::ios::binary);
    oStream.write(reinterpret_cast<const char*>(vb.data()),
                  static_cast<std::streamsize>(vb.size()));
}

// Deterministic in both modes: the generator is seeded with the size, so equal arguments give
// equal bytes on every run. Random bytes hardly compress, while the text repeats heavily.
Bytes TestData(std::size_t cb, bool fRandom)
{
    std::mt19937 oRandom(static_cast<unsigned>(cb));
    Bytes vb(cb);
    for (std::size_t i = 0; i < cb; ++i)
        vb[i] = fRandom ? static_cast<std::uint8_t>(oRandom())
                        : static_cast<std::uint8_t>("settings state "[(i * 7 + (i >> 10)) % 15]);
    return vb;
}

class CabinetToolTest : public testing::Test
{
protected:
    // A fatal assertion here keeps the test body from running, so a missing tool shows up as one
    // clear failure instead of failed commands later.
    void SetUp() override
    {
        m_oFolder = testfolder::FreshFolder("qdcab");
        for (const char* pszTool : {"cabextract", "gcab"})
        {
            ASSERT_TRUE(toolrunner::IsToolInstalled(pszTool))
                << pszTool << " is not installed (scripts/bootstrap installs it)";
        }
    }

    std::filesystem::path m_oFolder;
};

TEST_F(CabinetToolTest, OneFileCabinetsPassCabextractAndGcab)
{
    static const struct
    {
        // Sizes lie around the block limit of 32768 uncompressed bytes: 32767 and 32768 fit one
        // block, 32769 leaves a single byte for a second, and 100000 makes three full blocks and
        // one of 1696. The random cases exercise blocks that deflate cannot shrink.
        std::size_t cb;
        bool fRandom;
    } s_aCases[] = {{0, false},     {1, false},      {32767, false}, {32768, false},
                    {32769, false}, {100000, false}, {50000, true},  {32768, true}};
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(std::to_string(oCase.cb) + (oCase.fRandom ? " random" : ""));
        const Bytes vbData = TestData(oCase.cb, oCase.fRandom);
        CabinetError oError;
        const Bytes vbCabinet = MakeCabinet({{"//Uncompressed-Data//", vbData}}, oError);
        ASSERT_FALSE(vbCabinet.empty());
        const auto oCabinet = m_oFolder / "one.cab";
        WriteFile(oCabinet, vbCabinet);

        EXPECT_EQ(RunTool("cabextract -t " + Quoted(oCabinet)).iExitCode, 0);
        const ToolResult oList = RunTool("gcab -t " + Quoted(oCabinet));
        EXPECT_EQ(oList.iExitCode, 0);
        EXPECT_EQ(oList.sOutput, "//Uncompressed-Data//\n");
        // The content is compared through standard output, so the slashes in the entry's name
        // never have to become a path on disk. The -q option keeps progress messages out of the
        // compared bytes.
        const ToolResult oPipe = RunTool("cabextract -q -p " + Quoted(oCabinet));
        EXPECT_EQ(oPipe.iExitCode, 0);
        EXPECT_EQ(Bytes(oPipe.sOutput.begin(), oPipe.sOutput.end()), vbData);
    }
}

TEST_F(CabinetToolTest, SeveralFilesAndFoldersExtractAlikeWithBothTools)
{
    // Compression belongs to a folder, not to a file, so the uncompressed gamma.dat cannot share a
    // folder with compressed neighbours. The empty entry takes up no data but must still be listed
    // and extracted.
    const std::vector<CabinetInput> vInputs = {
        {"alpha.txt", TestData(70000, false)},
        {"beta.bin", TestData(33000, true)},
        {"empty", {}},
        {"gamma.dat", TestData(40000, false), kCabinetCompressionNone},
        {"delta", TestData(5, false)},
    };
    CabinetError oError;
    const Bytes vbCabinet = MakeCabinet(vInputs, oError);
    ASSERT_FALSE(vbCabinet.empty());
    const auto oCabinet = m_oFolder / "many.cab";
    WriteFile(oCabinet, vbCabinet);

    EXPECT_EQ(RunTool("cabextract -t " + Quoted(oCabinet)).iExitCode, 0);
    const auto oByCabextract = m_oFolder / "cabextract";
    const auto oByGcab = m_oFolder / "gcab";
    // Only gcab's target is made beforehand; cabextract creates the folder given with -d itself.
    std::filesystem::create_directories(oByGcab);
    ASSERT_EQ(
        RunTool("cabextract -q -d " + Quoted(oByCabextract) + " " + Quoted(oCabinet)).iExitCode, 0);
    ASSERT_EQ(RunTool("gcab -x -C " + Quoted(oByGcab) + " " + Quoted(oCabinet)).iExitCode, 0);
    // Both results are held against the input rather than against each other, so an error that the
    // two tools had in common would still show.
    for (const CabinetInput& oInput : vInputs)
    {
        SCOPED_TRACE(oInput.sName);
        EXPECT_EQ(ReadFile(oByCabextract / oInput.sName), oInput.vbData);
        EXPECT_EQ(ReadFile(oByGcab / oInput.sName), oInput.vbData);
    }
}

TEST_F(CabinetToolTest, ReadsCabinetsThatGcabWrote)
{
    const auto oInputs = m_oFolder / "in";
    std::filesystem::create_directories(oInputs);
    const std::vector<std::pair<std::string, Bytes>> vFiles = {
        {"big.txt", TestData(100000, false)},
        {"noise.bin", TestData(40000, true)},
        {"small", TestData(3, false)},
    };
    // Collects the names for the command line, each with a leading space: " big.txt noise.bin
    // small". They go to the shell unquoted, so they must stay free of spaces and special
    // characters.
    std::string sNames;
    for (const auto& [sName, vbData] : vFiles)
    {
        WriteFile(oInputs / sName, vbData);
        sNames += " " + sName;
    }
    // With -z gcab compresses with MSZIP, without it the data is stored, so both ways of reading a
    // block are covered.
    for (const char* pszOption : {"-c -z", "-c"})
    {
        SCOPED_TRACE(pszOption);
        const auto oCabinet = m_oFolder / "gcab.cab";
        // Both passes use the same path; removing the old cabinet ensures that the one read below
        // comes from this pass. On the first pass there is nothing to remove, which is no error.
        std::filesystem::remove(oCabinet);
        ASSERT_EQ(RunTool("cd " + Quoted(oInputs) + " && gcab " + pszOption + " -n " +
                          Quoted(oCabinet) + sNames)
                      .iExitCode,
                  0);
        std::map<std::string, Bytes> mFiles;
        CabinetError oError;
        ASSERT_TRUE(ExtractCabinet(ReadFile(oCabinet), mFiles, oError)) << oError.iOperation;
        // Must precede the loop: operator[] below inserts an empty entry for a missing name, which
        // would change the count.
        ASSERT_EQ(mFiles.size(), vFiles.size());
        for (const auto& [sName, vbData] : vFiles)
        {
            SCOPED_TRACE(sName);
            EXPECT_EQ(mFiles[sName], vbData);
        }
    }
}

// Writes every entry below a Windows-form folder, creating subfolders.
class FolderVisitor final : public ICabinetFileVisitor
{
public:
    explicit FolderVisitor(std::u16string sDestination) : m_sDestination(std::move(sDestination)) {}
    // Raised once per OnFileExtracted call; the test compares it with the number of input files.
    std::size_t m_cExtracted = 0;

    CabinetFileActionEnum OnFile(const CabinetFileEntry& oEntry, std::u16string& sTarget,
                                 LSTATUS&) override
    {
        // Widens the name unit by unit without decoding, which suffices for the ASCII names used
        // here.
        sTarget = m_sDestination + u"\\" + std::u16string(oEntry.sName.begin(), oEntry.sName.end());
        // Cuts at the last separator of either kind, since an entry name may bring its own slash:
        // "out\sub/noise.bin" gives "out\sub". The backslash inserted above guarantees that one is
        // found.
        CreateDirectoryTree(sTarget.substr(0, sTarget.find_last_of(u"\\/")));
        return kCabinetFileExtract;
    }
    void OnFileExtracted(const CabinetFileEntry&, std::u16string_view) override { ++m_cExtracted; }

private:
    std::u16string m_sDestination;
};

TEST_F(CabinetToolTest, CabinetFilesOfGcabExtractAsCabextractExtractsThem)
{
    const auto oInputs = m_oFolder / "in";
    std::filesystem::create_directories(oInputs / "sub");
    const std::vector<std::pair<std::string, Bytes>> vFiles = {
        {"big.txt", TestData(100000, false)},
        {"sub/noise.bin", TestData(40000, true)},
        {"small", TestData(3, false)},
    };
    std::string sNames;
    for (const auto& [sName, vbData] : vFiles)
    {
        WriteFile(oInputs / sName, vbData);
        sNames += " " + sName;
    }
    const auto oCabinet = m_oFolder / "gcab.cab";
    // No -n here, unlike the previous test, so the entry keeps its "sub/" part and extraction has
    // to create a subfolder.
    ASSERT_EQ(
        RunTool("cd " + Quoted(oInputs) + " && gcab -c -z " + Quoted(oCabinet) + sNames).iExitCode,
        0);
    const auto oByCabextract = m_oFolder / "cabextract";
    ASSERT_EQ(
        RunTool("cabextract -q -d " + Quoted(oByCabextract) + " " + Quoted(oCabinet)).iExitCode, 0);

    // The cabinet is copied below the machine root, where Windows-form paths lead.
    const std::u16string sCabinet = u"C:\\ProgramData\\ToolTest\\gcab.cab";
    const std::u16string sDestination = u"C:\\ProgramData\\ToolTest\\out";
    // Creating "out" also creates its parent ToolTest, which copy_file needs below because it
    // makes no folders itself.
    ASSERT_EQ(CreateDirectoryTree(sDestination), ERROR_SUCCESS);
    std::filesystem::path oRealCabinet;
    std::filesystem::path oRealDestination;
    // The library is given the Windows-form paths, while std::filesystem and ReadFile need the
    // real ones they map to.
    ASSERT_EQ(MapWindowsPath(sCabinet, oRealCabinet), ERROR_SUCCESS);
    ASSERT_EQ(MapWindowsPath(sDestination, oRealDestination), ERROR_SUCCESS);
    std::filesystem::copy_file(oCabinet, oRealCabinet);
    FolderVisitor oVisitor(sDestination);
    ASSERT_EQ(IterateCabinetFile(sCabinet, oVisitor), ERROR_SUCCESS);
    EXPECT_EQ(oVisitor.m_cExtracted, vFiles.size());
    for (const auto& [sName, vbData] : vFiles)
    {
        SCOPED_TRACE(sName);
        // Agreement with cabextract is checked apart from agreement with the input, so a failure
        // tells which side differs.
        EXPECT_EQ(ReadFile(oRealDestination / sName), ReadFile(oByCabextract / sName));
        EXPECT_EQ(ReadFile(oRealDestination / sName), vbData);
    }
}

}  // namespace
}  // namespace platform
