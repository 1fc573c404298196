// Round trips through the cabinet compressor and decompressor, and the layout
// of the cabinets the compressor writes.
#include "platform/cabinet/cabinetcompressor.h"

#include "platform/cabinet/cabinetformat_internal.h"
#include "platform/cabinet/cabinetmemoryfiles_internal.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace platform
{
namespace
{

using cabinet_internal::GetU16;
using cabinet_internal::GetU32;
using cabinet_testing::Bytes;
using cabinet_testing::CabinetInput;
using cabinet_testing::ExtractCabinet;
using cabinet_testing::MakeCabinet;
using cabinet_testing::MemoryCabinetFiles;

// The same seed gives the same bytes, so a test can call this again for the expected content
// instead of keeping a copy. Random bytes hardly deflate, so their blocks stay close to full size
// in the cabinet.
Bytes RandomBytes(std::size_t cb, unsigned uSeed)
{
    std::mt19937 oRandom(uSeed);
    Bytes vb(cb);
    for (auto& b : vb)
        b = static_cast<std::uint8_t>(oRandom());
    return vb;
}

// Text-like bytes that deflate compresses well, with repeats far apart.
Bytes TextBytes(std::size_t cb)
{
    static const char s_szWords[] = "media-type sides duplex stapling tray-1 vdrv-color-mode ";
    std::mt19937 oRandom(7);
    Bytes vb;
    while (vb.size() < cb)
    {
        // A piece starts at most at sizeof - 11 and is 1 to 9 bytes long, so it ends before the
        // array's terminating zero and no zero byte gets into the text.
        const std::size_t iStart = oRandom() % (sizeof(s_szWords) - 10);
        vb.insert(vb.end(), s_szWords + iStart, s_szWords + iStart + 1 + oRandom() % 9);
    }
    // The last piece may overshoot by up to 8 bytes, which are cut off here. For zero bytes the
    // loop does not run and the result is empty.
    vb.resize(cb);
    return vb;
}

// The lengths lie around the block size of 32768: 32767 and 32768 fit one block, 32769 leaves a
// single byte for a second, and 100000 needs four. Length 0 covers a file without any data.
TEST(CabinetCompressorTest, RoundTripsOneFileOfEveryLength)
{
    static const struct
    {
        std::size_t cb;
        bool fRandom;
    } s_aCases[] = {
        {0, false},      {1, false}, {32767, false}, {32768, false}, {32769, false},
        {100000, false}, {1, true},  {32768, true},  {65536, true},  {100000, true},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(std::to_string(oCase.cb) + (oCase.fRandom ? " random" : " text"));
        const Bytes vbData = oCase.fRandom ? RandomBytes(oCase.cb, 11) : TextBytes(oCase.cb);
        CabinetError oError;
        const Bytes vbCabinet = MakeCabinet({{"//Uncompressed-Data//", vbData}}, oError);
        ASSERT_FALSE(vbCabinet.empty()) << oError.iOperation;

        // The same cabinet is extracted both ways, because the decompressor has one path that
        // writes from its own block buffer and another that expands straight into the target's
        // buffer.
        for (const bool fInPlace : {false, true})
        {
            SCOPED_TRACE(fInPlace ? "expanded in place" : "written");
            std::map<std::string, Bytes> mFiles;
            ASSERT_TRUE(ExtractCabinet(vbCabinet, mFiles, oError, fInPlace)) << oError.iOperation;
            // The count is checked first, because operator[] below would insert an empty entry for
            // a missing name, and that would pass as equal in the case of length 0.
            ASSERT_EQ(mFiles.size(), 1u);
            EXPECT_EQ(mFiles["//Uncompressed-Data//"], vbData);
        }
    }
}

// Reads the cabinet's raw bytes instead of extracting it, so that a layout mistake shared by
// compressor and decompressor still shows.
TEST(CabinetCompressorTest, WritesOneMszipFolderOfBlocksOfAtMost32768Bytes)
{
    const Bytes vbData = TextBytes(100000);
    CabinetError oError;
    const Bytes vbCabinet = MakeCabinet({{"//Uncompressed-Data//", vbData}}, oError);
    ASSERT_GE(vbCabinet.size(), 36u);

    const std::uint8_t* pb = vbCabinet.data();
    EXPECT_EQ(std::string(pb, pb + 4), "MSCF");
    EXPECT_EQ(GetU32(pb + 8), vbCabinet.size());  // cbCabinet
    EXPECT_EQ(pb[24], 3);                         // minor version
    EXPECT_EQ(pb[25], 1);                         // major version
    EXPECT_EQ(GetU16(pb + 26), 1);                // one folder
    EXPECT_EQ(GetU16(pb + 28), 1);                // one file
    EXPECT_EQ(GetU16(pb + 30), 0);                // no flags
    // Without flags there are no optional header fields, so the folder entry follows the 36 header
    // bytes directly: first block offset at 36, block count at 40, compression at 42.
    const std::uint32_t coffFirstBlock = GetU32(pb + 36);
    const std::uint16_t cBlocks = GetU16(pb + 40);
    EXPECT_EQ(GetU16(pb + 42), kCabinetCompressionMszip);
    EXPECT_EQ(cBlocks, 4);  // 3 x 32768 + 1696

    const std::uint32_t coffFiles = GetU32(pb + 16);
    // 36 header bytes plus one folder entry of 8 bytes give 44.
    EXPECT_EQ(coffFiles, 44u);
    EXPECT_EQ(GetU32(pb + coffFiles), vbData.size());  // cbFile
    EXPECT_EQ(GetU32(pb + coffFiles + 4), 0u);         // offset in the folder
    EXPECT_EQ(GetU16(pb + coffFiles + 8), 0);          // folder 0
    // The name follows the 16 fixed bytes of the file entry and ends with a zero byte.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(pb + coffFiles + 16)),
              "//Uncompressed-Data//");

    // Walks from block to block by the stored sizes: each takes 8 header bytes plus cbData. The
    // walk must end exactly at the end of the cabinet, so a gap, a wrong size or trailing bytes
    // would fail the test.
    std::size_t uoffBlock = coffFirstBlock;
    std::size_t cbTotal = 0;
    for (int i = 0; i < cBlocks; ++i)
    {
        SCOPED_TRACE(i);
        // This has to be an ASSERT: with a wrong offset the reads below would leave the buffer.
        ASSERT_LE(uoffBlock + 8, vbCabinet.size());
        const std::uint16_t cbData = GetU16(pb + uoffBlock + 4);
        const std::uint16_t cbUncomp = GetU16(pb + uoffBlock + 6);
        EXPECT_EQ(cbUncomp, i + 1 < cBlocks ? 32768 : 100000 - 3 * 32768);
        EXPECT_EQ(pb[uoffBlock + 8], 'C');
        EXPECT_EQ(pb[uoffBlock + 9], 'K');
        // Shows that the stored checksum covers the right bytes and sizes. The values of the
        // checksum function itself are tested in ChecksumFollowsThePublishedRule.
        EXPECT_EQ(GetU32(pb + uoffBlock),
                  cabinet_internal::ComputeBlockChecksum(pb + uoffBlock + 8, cbData, cbUncomp));
        cbTotal += cbUncomp;
        uoffBlock += 8 + cbData;
    }
    EXPECT_EQ(uoffBlock, vbCabinet.size());
    EXPECT_EQ(cbTotal, vbData.size());
}

// The first three files share a folder, so "sub\\second.bin" starts 40000 bytes into it, which is
// 7232 bytes into the second block. That exercises a file that begins in the middle of a block,
// after an empty one.
TEST(CabinetCompressorTest, RoundTripsSeveralFilesAndFolders)
{
    const std::vector<CabinetInput> vInputs = {
        {"first.txt", TextBytes(40000)},
        {"empty", {}},
        {"sub\\second.bin", RandomBytes(5000, 3)},
        {"stored.dat", TextBytes(70000), kCabinetCompressionNone},  // a folder of its own
        {"last", TextBytes(10)},                                    // and another one
    };
    CabinetError oError;
    const Bytes vbCabinet = MakeCabinet(vInputs, oError);
    ASSERT_FALSE(vbCabinet.empty()) << oError.iOperation;
    EXPECT_EQ(GetU16(vbCabinet.data() + 26), 3);  // folders
    EXPECT_EQ(GetU16(vbCabinet.data() + 28), 5);  // files

    for (const bool fInPlace : {false, true})
    {
        SCOPED_TRACE(fInPlace ? "expanded in place" : "written");
        std::map<std::string, Bytes> mFiles;
        ASSERT_TRUE(ExtractCabinet(vbCabinet, mFiles, oError, fInPlace)) << oError.iOperation;
        ASSERT_EQ(mFiles.size(), vInputs.size());
        for (const CabinetInput& oInput : vInputs)
        {
            SCOPED_TRACE(oInput.sName);
            EXPECT_EQ(mFiles[oInput.sName], oInput.vbData);
        }
    }
}

// With 40000 random bytes, "a" holds more than one full block and cannot shrink to the threshold
// of 1000, so "b" has to open a new folder. "b" and "c" have 20 bytes together, far too few to
// start a third.
TEST(CabinetCompressorTest, StartsANewFolderAfterTheThreshold)
{
    CabinetParameters oParameters;
    oParameters.cbFolderThreshold = 1000;
    CabinetError oError;
    const Bytes vbCabinet = MakeCabinet(
        {{"a", RandomBytes(40000, 1)}, {"b", RandomBytes(10, 2)}, {"c", RandomBytes(10, 3)}},
        oError, oParameters);
    ASSERT_FALSE(vbCabinet.empty());
    EXPECT_EQ(GetU16(vbCabinet.data() + 26),
              2);  // a full block of "a" passes it; "b" and "c" share the next
    std::map<std::string, Bytes> mFiles;
    ASSERT_TRUE(ExtractCabinet(vbCabinet, mFiles, oError));
    EXPECT_EQ(mFiles["a"], RandomBytes(40000, 1));
    EXPECT_EQ(mFiles["c"], RandomBytes(10, 3));
}

// The three sizes differ from one another, so mixing them up would shift the offsets and break the
// extraction. The 50000 bytes need two blocks, so the reserve after a block header is skipped more
// than once.
TEST(CabinetCompressorTest, WritesReserveFieldsThatTheReaderSkips)
{
    CabinetParameters oParameters;
    oParameters.cbReserveHeader = 6;
    oParameters.cbReserveFolder = 3;
    oParameters.cbReserveData = 5;
    CabinetError oError;
    const Bytes vbData = TextBytes(50000);
    const Bytes vbCabinet = MakeCabinet({{"x", vbData}}, oError, oParameters);
    ASSERT_FALSE(vbCabinet.empty());
    // The flags must be exactly 4, so neither the previous nor the next cabinet flag may be set.
    // The reserve sizes then stand at offset 36 and push the folder entries further back.
    EXPECT_EQ(GetU16(vbCabinet.data() + 30), 4);  // reserve present
    EXPECT_EQ(GetU16(vbCabinet.data() + 36), 6);
    std::map<std::string, Bytes> mFiles;
    ASSERT_TRUE(ExtractCabinet(vbCabinet, mFiles, oError)) << oError.iOperation;
    EXPECT_EQ(mFiles["x"], vbData);
}

TEST(CabinetCompressorTest, RefusesWhatItCannotWrite)
{
    static const struct
    {
        const char* pszName;
        CabinetCompressionEnum eCompression;
        int iExpected;
    } s_aCases[] = {
        {"", kCabinetCompressionMszip, kCompressorErrorBadArgument},
        {"lzx", kCabinetCompressionLzx, kCompressorErrorBadCompressionType},
        {"quantum", kCabinetCompressionQuantum, kCompressorErrorBadCompressionType},
    };
    // Each case gets a fresh error record, so a code left by the case before cannot satisfy the
    // check.
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszName);
        CabinetError oError;
        EXPECT_TRUE(MakeCabinet({{oCase.pszName, {1, 2, 3}, oCase.eCompression}}, oError).empty());
        EXPECT_TRUE(oError.fError);
        EXPECT_EQ(oError.iOperation, oCase.iExpected);
    }

    CabinetError oError;
    // 256 bytes is one more than the longest name allowed.
    EXPECT_TRUE(MakeCabinet({{std::string(256, 'n'), {1}}}, oError).empty());
    EXPECT_EQ(oError.iOperation, kCompressorErrorBadArgument);
}

// Checks that the errno set by a callback reaches iErrorType, next to the compressor's own code
// for the step that failed.
TEST(CabinetCompressorTest, ReportsCallbackFailuresWithTheirErrno)
{
    MemoryCabinetFiles oFiles;
    CabinetParameters oParameters;
    oParameters.sCabinetName = "out.cab";
    CabinetError oError;
    auto pCompressor = CabinetCompressor::Create(oError, oFiles, oParameters);
    ASSERT_TRUE(pCompressor);
    EXPECT_FALSE(pCompressor->AddFile("missing", "name", false, kCabinetCompressionMszip));
    EXPECT_EQ(oError.iOperation, kCompressorErrorOpenSource);
    EXPECT_EQ(oError.iErrorType, ENOENT);
    // After a failure the compressor refuses to go on and keeps the first error.
    oFiles.m_mFiles["present"] = {1, 2, 3};
    // The file exists by now, so only the earlier failure can make this call fail.
    EXPECT_FALSE(pCompressor->AddFile("present", "name", false, kCabinetCompressionMszip));
    EXPECT_EQ(oError.iOperation, kCompressorErrorOpenSource);
    EXPECT_TRUE(pCompressor->Destroy());
    EXPECT_EQ(oFiles.m_cOpen, 0);

    // A full disk while the blocks are kept.
    MemoryCabinetFiles oFull;
    // The 40000 random bytes contain a full block, which cannot be squeezed below the limit of 100
    // bytes. The write to the temporary file therefore fails during AddFile, not at a later flush.
    oFull.m_cbWriteLimit = 100;
    oFull.m_mFiles["big"] = RandomBytes(40000, 5);
    auto pFull = CabinetCompressor::Create(oError, oFull, oParameters);
    ASSERT_TRUE(pFull);
    EXPECT_FALSE(pFull->AddFile("big", "big", false, kCabinetCompressionMszip));
    EXPECT_EQ(oError.iOperation, kCompressorErrorTemporaryFile);
    EXPECT_EQ(oError.iErrorType, ENOSPC);
}

TEST(CabinetCompressorTest, DeletesItsTemporaryFileAndClosesEveryHandle)
{
    MemoryCabinetFiles oFiles;
    oFiles.m_mFiles["in"] = TextBytes(70000);
    CabinetParameters oParameters;
    oParameters.sCabinetName = "out.cab";
    CabinetError oError;
    {
        // The inner scope makes the destructor run before the checks below, which look at what is
        // left in the memory files.
        auto pCompressor = CabinetCompressor::Create(oError, oFiles, oParameters);
        ASSERT_TRUE(pCompressor);
        ASSERT_TRUE(pCompressor->AddFile("in", "in", false, kCabinetCompressionMszip));
        ASSERT_TRUE(pCompressor->FlushCabinet());
    }  // destroyed without Destroy()
    EXPECT_EQ(oFiles.m_cOpen, 0);
    // A temporary file left behind would raise this count to 3.
    EXPECT_EQ(oFiles.m_mFiles.size(), 2u);  // the input and the cabinet
    EXPECT_EQ(oFiles.m_mFiles.count("out.cab"), 1u);
}

TEST(CabinetCompressorTest, ChecksumFollowsThePublishedRule)
{
    // Golden values worked out by hand: whole words are XORed little-endian;
    // a tail of 1 to 3 bytes forms a word with its first byte most significant.
    static const struct
    {
        Bytes vbData;
        std::uint32_t dwSeed;
        std::uint32_t dwExpected;
    } s_aCases[] = {
        {{}, 0, 0},
        {{}, 0x12345678, 0x12345678},
        {{0x01, 0x02, 0x03, 0x04}, 0, 0x04030201},
        {{0x01, 0x02, 0x03, 0x04, 0x05}, 0, 0x04030204},
        {{0x41, 0x42}, 0, 0x00004142},
        {{0x41, 0x42, 0x43}, 0, 0x00414243},
        {{0x01, 0x02, 0x03, 0x04, 0x10, 0x20, 0x30, 0x40}, 0xFFFFFFFF, 0xBBCCDDEE},
    };
    // Two of the cases traced: 0x04030201 XOR the tail word 0x05 gives 0x04030204. With the seed
    // 0xFFFFFFFF, the first word leaves 0xFBFCFDFE, and XOR with 0x40302010 gives 0xBBCCDDEE.
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.vbData.size());
        EXPECT_EQ(cabinet_internal::ComputeChecksum(oCase.vbData.data(), oCase.vbData.size(),
                                                    oCase.dwSeed),
                  oCase.dwExpected);
    }
    // The block checksum goes on over cbData and cbUncomp: 05 00 07 00.
    const Bytes vb = {0x01, 0x02, 0x03, 0x04, 0x05};
    // The data checksum 0x04030204 is the seed for the four size bytes, which read little-endian
    // make the word 0x00070005.
    EXPECT_EQ(cabinet_internal::ComputeBlockChecksum(vb.data(), 5, 7), 0x04030204u ^ 0x00070005u);
}

}  // namespace
}  // namespace platform
