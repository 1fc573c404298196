// In-memory cabinets and compressed-buffer states checked with cabextract and
// gcab; cabinets of gcab read in memory and unpacked from disk.
#include "platform/files/fileoperations.h"
#include "platform/paths/windowspath.h"
#include "support/testfolder.h"
#include "support/toolrunner.h"
#include "utilities/compression/cabcompressedbuffer.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/ccabfilempt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace
{

using toolrunner::Quoted;
using toolrunner::RunTool;
using toolrunner::ToolResult;

// Checks cabinet code against two independent tools in both directions: cabinets made in memory go
// to cabextract and gcab, and cabinets made by gcab go back through the in-memory reader and the
// on-disk extractor. The test data depends only on its size and kind, so a failing case can be
// repeated. The fixture gives the tests a folder and stops them early when a tool is absent. Files
// pass through the small read and write helpers, and contents are compared byte for byte.
ByteBuffer ReadFile(const std::filesystem::path& oPath)
{
    std::ifstream oStream(oPath, std::ios::binary);
    // A stream that did not open is at its end at once, so a missing file reads as an empty
    // buffer. Callers that must tell the two apart have to check that the file exists.
    return ByteBuffer(std::istreambuf_iterator<char>(oStream), std::istreambuf_iterator<char>());
}

// Replaces the content of an existing file. The stream closes when the function returns, so the
// bytes are written out before a tool is started on the path.
void WriteFile(const std::filesystem::path& oPath, const ByteBuffer& o)
{
    std::ofstream oStream(oPath, std::ios::binary);
    oStream.write(reinterpret_cast<const char*>(o.data()), static_cast<std::streamsize>(o.size()));
}

// Random data resists compression, while the text kind repeats and compresses well. The seed comes
// from the size, so equal arguments give equal bytes.
ByteBuffer TestData(std::size_t cb, bool fRandom)
{
    std::mt19937 oRandom(static_cast<unsigned>(cb) + 3);
    ByteBuffer o(cb);
    // The text has 23 characters and the step of 5 shares no factor with 23, so 23 steps visit
    // each character once: index 0 gives 'A', index 1 gives 's', index 5 gives 25 % 23 = 2, 'N'.
    // The term i >> 9 moves the phase by one after each 512 bytes, so the pattern is not the same
    // throughout.
    for (std::size_t i = 0; i < cb; ++i)
        o[i] = fRandom ? static_cast<BYTE>(oRandom())
                       : static_cast<BYTE>("ABNS state of settings "[(i * 5 + (i >> 9)) % 23]);
    return o;
}

// The number of file lines of "cabextract -l" (between the ruler and the
// empty line that closes the listing).
int CountListedFiles(const std::string& sListing)
{
    const std::size_t uRuler = sListing.find("-----------+");
    // A listing without a ruler gives -1, which differs from a listing with no files, 0.
    if (uRuler == std::string::npos)
        return -1;
    int cFiles = 0;
    std::size_t uLine = sListing.find('\n', uRuler) + 1;
    // Each pass stands at the start of a line. A ruler followed by one file line and an empty line
    // therefore counts 1, and the loop stops at the second newline.
    while (uLine < sListing.size() && sListing[uLine] != '\n')
    {
        ++cFiles;
        uLine = sListing.find('\n', uLine) + 1;
        // When the last line has no newline, find returns npos and adding 1 wraps to 0. Without
        // the break the scan would start again at the top of the listing; the unfinished line has
        // already been counted.
        if (uLine == 0)
            break;
    }
    return cFiles;
}

class CompressionToolTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_oFolder = testfolder::FreshFolder("qdcmp");
        for (const char* pszTool : {"cabextract", "gcab"})
        {
            // A fatal failure in SetUp keeps the test body from running, so a missing tool is
            // reported here and not as a string of failed commands.
            ASSERT_TRUE(toolrunner::IsToolInstalled(pszTool))
                << pszTool << " is not installed (scripts/bootstrap installs it)";
        }
    }

    // gcab's cabinet of files named in `vFiles`, made in a folder of their own.
    std::filesystem::path MakeGcabCabinet(
        const std::vector<std::pair<std::string, ByteBuffer>>& vFiles, bool fCompress)
    {
        const auto oInputs = m_oFolder / "gcabin";
        // Clearing the folder first keeps the inputs of an earlier call in the same test from
        // staying beside the new ones.
        std::filesystem::remove_all(oInputs);
        std::string sNames;
        for (const auto& [sName, oData] : vFiles)
        {
            // A name may contain a folder, as "sub/noise.bin" does, and an output stream does not
            // create missing folders.
            std::filesystem::create_directories((oInputs / sName).parent_path());
            WriteFile(oInputs / sName, oData);
            // The names go into the command line unquoted, so they must hold no spaces or
            // characters special to the shell.
            sNames += " " + sName;
        }
        auto oCabinet = m_oFolder / "gcab.cab";
        // The path is the same for each call, so a cabinet left by the previous one is removed
        // before gcab runs. Removing a file that does not exist is no error.
        std::filesystem::remove(oCabinet);
        // Running inside the input folder lets the files be named by relative paths. The check is
        // EXPECT because the ASSERT macros return without a value and cannot be used in a function
        // that returns a path.
        EXPECT_EQ(RunTool("cd " + Quoted(oInputs) + " && gcab -c " + (fCompress ? "-z " : "") +
                          Quoted(oCabinet) + sNames)
                      .iExitCode,
                  0);
        return oCabinet;
    }

    std::filesystem::path m_oFolder;
};

TEST_F(CompressionToolTest, CabinetsOfStatesPassCabextractAndGcab)
{
    // A cabinet data block holds at most 32768 uncompressed bytes, so three sizes lie just below,
    // at and just above that limit. 100000 bytes need four blocks, as three hold only 98304, and
    // the random case covers data that hardly shrinks.
    static const struct
    {
        std::size_t cb;
        bool fRandom;
    } s_aCases[] = {{0, false},     {1, false},      {32767, false}, {32768, false},
                    {32769, false}, {100000, false}, {60000, true}};
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(std::to_string(oCase.cb) + (oCase.fRandom ? " random" : ""));
        const ByteBuffer oData = TestData(oCase.cb, oCase.fRandom);
        const auto poBuffer = CabCompressedBuffer::CreateWithUncompressedData(oData, -1);
        ByteBuffer oCabinet;
        poBuffer->GetCompressedData(oCabinet);  // the state without its footer
        if (oCase.cb == 0)
            CabCompressedBuffer::CompressBuffer(oData.data(), 0, oCabinet,
                                                -1);  // no cabinet in an empty state
        const auto oPath = m_oFolder / "state.cab";
        WriteFile(oPath, oCabinet);

        EXPECT_EQ(RunTool("cabextract -t " + Quoted(oPath)).iExitCode, 0);
        const ToolResult oListing = RunTool("cabextract -l " + Quoted(oPath));
        EXPECT_EQ(oListing.iExitCode, 0);
        EXPECT_EQ(CountListedFiles(oListing.sOutput), 1);
        const ToolResult oGcab = RunTool("gcab -t " + Quoted(oPath));
        EXPECT_EQ(oGcab.iExitCode, 0);
        EXPECT_EQ(oGcab.sOutput, "//Uncompressed-Data//\n");
        const ToolResult oPipe = RunTool("cabextract -q -p " + Quoted(oPath));
        EXPECT_EQ(oPipe.iExitCode, 0);
        // The string is copied by its iterators, so zero bytes in the piped output are kept and
        // the lengths are compared too. For the case of size 0 the output has to be empty.
        EXPECT_EQ(ByteBuffer(oPipe.sOutput.begin(), oPipe.sOutput.end()), oData);
    }
}

TEST_F(CompressionToolTest, ReadsGcabsCabinetsInMemory)
{
    // gcab cannot name a file "//Uncompressed-Data//": the entry's name, of
    // the same length, is written over after the cabinet is made.
    const ByteBuffer oData = TestData(90000, false);
    for (const bool fCompress : {true, false})
    {
        SCOPED_TRACE(fCompress ? "MSZIP" : "stored");
        ByteBuffer oCabinet =
            ReadFile(MakeGcabCabinet({{"xxUncompressed-Dataxx", oData}}, fCompress));
        ByteBuffer oOut;
        // Until the name is replaced the cabinet must be refused, which shows that the reader
        // checks the entry's name and not only the structure.
        EXPECT_THROW(CabCompressedBuffer::UncompressBuffer(oCabinet, oOut), ExceptionCompression);

        const std::string sOld = "xxUncompressed-Dataxx";
        const auto it = std::search(oCabinet.begin(), oCabinet.end(), sOld.begin(), sOld.end());
        // The next line dereferences the iterator, so a name that was not found has to stop the
        // test here.
        ASSERT_NE(it, oCabinet.end());
        // Both names have 21 characters, so the overwrite moves nothing and the offsets stored in
        // the cabinet still hold.
        std::memcpy(&*it, "//Uncompressed-Data//", sOld.size());
        oOut.clear();
        CabCompressedBuffer::UncompressBuffer(oCabinet, oOut);
        EXPECT_EQ(oOut, oData);
    }
}

TEST_F(CompressionToolTest, RefusesGcabsCabinetsOfSeveralFiles)
{
    const ByteBuffer oCabinet = ReadFile(MakeGcabCabinet(
        {{"xxUncompressed-Dataxx", TestData(10, false)}, {"other", TestData(10, false)}}, true));
    ByteBuffer oOut;
    EXPECT_THROW(CabCompressedBuffer::UncompressBuffer(oCabinet, oOut), ExceptionCompression);
}

TEST_F(CompressionToolTest, UnpacksGcabsCabinetFilesAsCabextractDoes)
{
    const std::vector<std::pair<std::string, ByteBuffer>> vFiles = {
        {"big.txt", TestData(100000, false)},
        {"sub/noise.bin", TestData(40000, true)},
        {"small", TestData(3, false)},
        {"empty", {}},
    };
    const auto oCabinet = MakeGcabCabinet(vFiles, true);
    const auto oByCabextract = m_oFolder / "cabextract";
    ASSERT_EQ(
        RunTool("cabextract -q -d " + Quoted(oByCabextract) + " " + Quoted(oCabinet)).iExitCode, 0);

    // The extractor takes Windows paths, while the standard library needs the real ones. Both are
    // mapped below, so the test can place the cabinet and look at the results where the extractor
    // works.
    const CVString sCabinet(u"C:\\ProgramData\\CompressionToolTest\\gcab.cab");
    const CVString sDestination(u"C:\\ProgramData\\CompressionToolTest\\out");
    // The folder has to exist before the cabinet is copied, since copy_file does not create parent
    // folders.
    ASSERT_EQ(platform::CreateDirectoryTree(u"C:\\ProgramData\\CompressionToolTest"),
              ERROR_SUCCESS);
    std::filesystem::path oRealCabinet;
    std::filesystem::path oRealDestination;
    ASSERT_EQ(platform::MapWindowsPath(sCabinet.GetView(), oRealCabinet), ERROR_SUCCESS);
    ASSERT_EQ(platform::MapWindowsPath(sDestination.GetView(), oRealDestination), ERROR_SUCCESS);
    std::filesystem::copy_file(oCabinet, oRealCabinet,
                               std::filesystem::copy_options::overwrite_existing);

    CCabFileMpt oCab;
    int iResult = -1;
    ASSERT_EQ(oCab.ExtractCabFile(sCabinet, sDestination, iResult, kCabOverwriteUnlessSameTime), 1);
    EXPECT_EQ(iResult, kCabResultExtracted);
    for (const auto& [sName, oData] : vFiles)
    {
        SCOPED_TRACE(sName);
        // ReadFile gives an empty buffer for a missing file, so without this check a file "empty"
        // that was never unpacked would still compare equal.
        EXPECT_TRUE(std::filesystem::exists(oRealDestination / sName));
        EXPECT_EQ(ReadFile(oRealDestination / sName), ReadFile(oByCabextract / sName));
        EXPECT_EQ(ReadFile(oRealDestination / sName), oData);
    }

    // One file of it.
    std::filesystem::remove_all(oRealDestination);
    // The destination was just removed, so what is found now comes from this call alone. The file
    // is asked for by its bare name but still lands in its folder "sub", and "big.txt" must not
    // appear.
    ASSERT_EQ(
        oCab.ExtractCabFile(sCabinet, sDestination, u"noise.bin", iResult, kCabOverwriteAlways), 1);
    EXPECT_EQ(ReadFile(oRealDestination / "sub/noise.bin"),
              ReadFile(oByCabextract / "sub/noise.bin"));
    EXPECT_FALSE(std::filesystem::exists(oRealDestination / "big.txt"));
}

}  // namespace
