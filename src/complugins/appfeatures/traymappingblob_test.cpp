// Tests of the stored tray mappings: a round trip with texts cut to their
// fields, the golden layout of the header and an entry, refusal of a changed
// CRC, a lying count, a blob cut short and another version, and the stored
// form checked by Python's zlib (CRC recomputed with the seed, the cabinet's
// MSZIP blocks inflated after their "CK" markers).
#include "complugins/appfeatures/traymappingblob.h"

#include "support/testfolder.h"
#include "support/toolrunner.h"
#include "utilities/utilitiesdll/privatedevmodeblock.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{

using PrivateDevmodeBlock::ReadU16;
using PrivateDevmodeBlock::ReadU32;
using PrivateDevmodeBlock::WriteU32;

// The entries cover a name that fits, a name of 37 units that must be cut to 23, and an empty
// name.
std::vector<TrayMappingEntry> ThreeEntries()
{
    return {
        {258, CVString(u"tray-1"), CVString(u"Tray 1")},
        {259, CVString(u"tray-2"), CVString(u"A name longer than twenty-three units")},
        {7, CVString(u"manual"), CVString()},
    };
}

TEST(TrayMappingBlobTest, ARoundTripKeepsEntriesAndCutsTexts)
{
    const ByteBuffer oBlob = TrayMappingBlob::Build(CVString(u"Emulation A"), ThreeEntries());
    ASSERT_EQ(oBlob.size(), 524u + 3 * 178u);

    // Header: +0 CRC, +4 count, +8 text, +520 version; entry 2 at 524 + 178.
    EXPECT_EQ(ReadU32(oBlob.data()), TrayMappingBlob::ComputeCrc(oBlob));
    EXPECT_EQ(ReadU32(oBlob.data() + 4), 3u);
    // One unit at the start of each field is enough to pin its offset: a field shifted by even one
    // unit would show a different character or zero.
    EXPECT_EQ(ReadU16(oBlob.data() + 8), u'E');
    EXPECT_EQ(ReadU32(oBlob.data() + 520), 1u);
    const BYTE* pbSecond = oBlob.data() + 524 + 178;
    EXPECT_EQ(ReadU16(pbSecond), 259u);
    EXPECT_EQ(ReadU16(pbSecond + 2), u't');
    EXPECT_EQ(ReadU16(pbSecond + 130), u'A');
    EXPECT_EQ(ReadU16(pbSecond + 130 + std::size_t{2} * 23), 0u);  // 23 units kept, then zero

    CVString sText;
    std::vector<TrayMappingEntry> vo;
    // The blob's own CRC field stands in for the printer-data value, since both hold the same
    // number after a store.
    ASSERT_EQ(TrayMappingBlob::Parse(oBlob, ReadU32(oBlob.data()), sText, vo),
              TrayMappingBlob::PARSE_OK);
    EXPECT_EQ(sText, CVString(u"Emulation A"));
    ASSERT_EQ(vo.size(), 3u);
    EXPECT_EQ(vo[0].wBin, 258);
    EXPECT_EQ(vo[0].sTrayKeyword, CVString(u"tray-1"));
    // Exactly 23 units are left, ending within "twenty"; the 24th unit is the terminator.
    EXPECT_EQ(vo[1].sName, CVString(u"A name longer than twen"));
    EXPECT_TRUE(vo[2].sName.IsEmpty());

    ByteBuffer oExpanded;
    ASSERT_TRUE(TrayMappingBlob::Expand(TrayMappingBlob::Compress(oBlob), oExpanded));
    EXPECT_EQ(oExpanded, oBlob);
}

TEST(TrayMappingBlobTest, FieldsWithoutATerminatorKeepTheirLimits)
{
    // Every unit of the text, keyword and name fields is 'x': what is read
    // back is as long as what a writer keeps, never the whole field.
    ByteBuffer oBlob = TrayMappingBlob::Build(CVString(), {{258, CVString(), CVString()}});
    // Writes straight into the blob at a byte offset, with the length counted in 16-bit units, and
    // so gets round the cutting that Build does.
    const auto Fill = [&](std::size_t iAt, DWORD cch)
    {
        for (DWORD i = 0; i < cch; ++i)
            PrivateDevmodeBlock::WriteU16(oBlob.data() + iAt + std::size_t{2} * i, u'x');
    };
    // 256 units from offset 8 end at byte 519, just before the version at 520; one unit more would
    // turn this into a version failure.
    Fill(8, TrayMappingBlob::s_cchText);
    Fill(524 + 2, TrayMappingBlob::s_cchKeyword);
    // The name field starts at 654 and ends with the blob at byte 701, so a reader that ignored
    // the limit would run past the buffer.
    Fill(524 + 130, TrayMappingBlob::s_cchName);
    // The fields changed after Build, so without a new CRC Parse would stop at the checksum and
    // never read them.
    WriteU32(oBlob.data(), TrayMappingBlob::ComputeCrc(oBlob));

    CVString sText;
    std::vector<TrayMappingEntry> vo;
    ASSERT_EQ(TrayMappingBlob::Parse(oBlob, ReadU32(oBlob.data()), sText, vo),
              TrayMappingBlob::PARSE_OK);
    ASSERT_EQ(vo.size(), 1u);
    EXPECT_EQ(sText.GetLength(), 255);
    EXPECT_EQ(vo[0].sTrayKeyword.GetLength(), 63);
    EXPECT_EQ(vo[0].sName.GetLength(), 23);
}

// Each case should fail for one reason only. Where a later check is meant, the CRC is therefore
// computed again over the altered blob, because Parse tests the CRC before the version and the
// count.
TEST(TrayMappingBlobTest, FaultyBlobsAreRefusedAndChangeNothing)
{
    const ByteBuffer oGood = TrayMappingBlob::Build(CVString(u"kept"), ThreeEntries());
    const DWORD dwCrc = ReadU32(oGood.data());
    struct Case
    {
        const char* pszName;
        ByteBuffer oBlob;
        DWORD dwStoredCrc;
        TrayMappingBlob::ParseResultEnum eResult;
    };
    ByteBuffer oLyingCount(oGood);
    // Four entries would need 524 + 4 x 178 = 1236 bytes, but the blob has 1058: a count just one
    // too high must be noticed.
    WriteU32(oLyingCount.data() + 4, 4);
    const DWORD dwLyingCrc = TrayMappingBlob::ComputeCrc(oLyingCount);
    ByteBuffer oHugeCount(oGood);
    // The largest count checks that the size calculation does not wrap round and that no memory is
    // reserved for entries that are not there.
    WriteU32(oHugeCount.data() + 4, 0xFFFFFFFF);
    const DWORD dwHugeCrc = TrayMappingBlob::ComputeCrc(oHugeCount);
    // 958 bytes remain, so the header is whole and the count still says 3; the missing end of the
    // last entry is what gets it refused.
    ByteBuffer oCut(oGood.begin(), oGood.end() - 100);
    ByteBuffer oVersion(oGood);
    WriteU32(oVersion.data() + 520, 2);
    ByteBuffer oChanged(oGood);
    // Byte 600 lies in the keyword field of the first entry, behind its terminator. The parsed
    // text would look the same, so only the CRC can reveal the change.
    oChanged[600] ^= 1;
    const Case aCases[] = {
        {"the stored CRC changed", oGood, dwCrc + 1, TrayMappingBlob::PARSE_BAD_CRC},
        {"a byte changed", oChanged, dwCrc, TrayMappingBlob::PARSE_BAD_CRC},
        {"the count lies (CRC matches)", oLyingCount, dwLyingCrc, TrayMappingBlob::PARSE_TOO_SHORT},
        {"a huge count (CRC matches)", oHugeCount, dwHugeCrc, TrayMappingBlob::PARSE_TOO_SHORT},
        {"cut short", oCut, TrayMappingBlob::ComputeCrc(oCut), TrayMappingBlob::PARSE_TOO_SHORT},
        {"no header", ByteBuffer(100, 0), 0, TrayMappingBlob::PARSE_TOO_SHORT},
        {"another version", oVersion, TrayMappingBlob::ComputeCrc(oVersion),
         TrayMappingBlob::PARSE_BAD_VERSION},
        {"no stored CRC", oGood, 0, TrayMappingBlob::PARSE_BAD_CRC},
    };
    for (const Case& oCase : aCases)
    {
        SCOPED_TRACE(oCase.pszName);
        // Text and entries start with recognisable contents, so that clearing them on a refusal
        // would be noticed as well as overwriting them.
        CVString sText(u"before");
        std::vector<TrayMappingEntry> vo = {{1, CVString(u"x"), CVString(u"y")}};
        EXPECT_EQ(TrayMappingBlob::Parse(oCase.oBlob, oCase.dwStoredCrc, sText, vo), oCase.eResult);
        EXPECT_EQ(sText, CVString(u"before"));
        ASSERT_EQ(vo.size(), 1u);
        EXPECT_EQ(vo[0].wBin, 1);
    }
    ByteBuffer oExpanded;
    const ByteBuffer oStored = TrayMappingBlob::Compress(oGood);
    // Twenty bytes are less than a cabinet's 36-byte header, so there is nothing to expand.
    EXPECT_FALSE(
        TrayMappingBlob::Expand(ByteBuffer(oStored.begin(), oStored.begin() + 20), oExpanded));
    EXPECT_TRUE(oExpanded.empty());
}

// Compares the stored form with an independent reader, since a round trip alone would miss an
// error made alike in both directions. The script inflates the blocks, compares the bytes with the
// blob and recomputes the CRC. Python's crc32 inverts its start value before use, so the seed is
// passed XORed with 0xFFFFFFFF to start the register at 0x534B47AE.
TEST(TrayMappingBlobTest, PythonZlibReadsTheStoredFormAndItsCrc)
{
    const ByteBuffer oBlob = TrayMappingBlob::Build(CVString(u"Emulation"), ThreeEntries());
    const ByteBuffer oStored = TrayMappingBlob::Compress(oBlob);
    const std::filesystem::path oFolder = testfolder::FreshFolder("traymappingblob");
    const std::filesystem::path oStoredFile = oFolder / "stored";
    const std::filesystem::path oBlobFile = oFolder / "blob";
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before Python opens it. Binary mode keeps bytes equal to a newline from being translated.
    std::ofstream(oStoredFile, std::ios::binary)
        .write(reinterpret_cast<const char*>(oStored.data()),
               static_cast<std::streamsize>(oStored.size()));
    std::ofstream(oBlobFile, std::ios::binary)
        .write(reinterpret_cast<const char*>(oBlob.data()),
               static_cast<std::streamsize>(oBlob.size()));
    // The cabinet: folder record at 36 (first data block offset, block count),
    // each data block a 4-byte checksum, 2-byte packed and unpacked sizes,
    // then "CK" and raw deflate data that may refer to the block before.
    const std::string sScript =
        "import struct, sys, zlib\n"
        "cab = open(sys.argv[1], 'rb').read()\n"
        "blob = open(sys.argv[2], 'rb').read()\n"
        "assert cab[:4] == b'MSCF'\n"
        "start, blocks, kind = struct.unpack_from('<IHH', cab, 36)\n"
        "assert kind & 0xF == 1, kind\n"
        "out = b''\n"
        "pos = start\n"
        "for i in range(blocks):\n"
        "    csum, packed, unpacked = struct.unpack_from('<IHH', cab, pos)\n"
        "    data = cab[pos + 8:pos + 8 + packed]\n"
        "    assert data[:2] == b'CK'\n"
        "    d = zlib.decompressobj(-15, zdict=out[-32768:]) if out else zlib.decompressobj(-15)\n"
        "    part = d.decompress(data[2:])\n"
        "    assert len(part) == unpacked\n"
        "    out += part\n"
        "    pos += 8 + packed\n"
        "assert out == blob, 'inflated bytes differ'\n"
        "zeroed = b'\\0\\0\\0\\0' + out[4:]\n"
        "crc = zlib.crc32(zeroed, 0x534B47AE ^ 0xFFFFFFFF)\n"
        "assert crc == struct.unpack_from('<I', out, 0)[0], 'crc differs'\n"
        "print(crc)\n";
    const std::filesystem::path oScriptFile = oFolder / "check.py";
    std::ofstream(oScriptFile) << sScript;
    // The error output is captured too, because a failed assert in the script reports there and
    // its text becomes the message of the check below.
    const toolrunner::ToolResult oPython = toolrunner::RunTool(
        "python3 " + toolrunner::Quoted(oScriptFile) + " " + toolrunner::Quoted(oStoredFile) + " " +
            toolrunner::Quoted(oBlobFile),
        toolrunner::ErrorOutputEnum::Capture);
    ASSERT_EQ(oPython.iExitCode, 0) << oPython.sOutput;
    // The script prints the CRC in decimal followed by a newline. Comparing it shows that the
    // script ran to its last line, not merely that it exited with 0.
    EXPECT_EQ(oPython.sOutput, std::to_string(ReadU32(oBlob.data())) + "\n");
}

}  // namespace
