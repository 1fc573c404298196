// Cabinet files on disk: the walk over their entries, the check of every
// entry's name, LZX folders through libmspack, and what a failure leaves.
#include "platform/cabinet/cabinetfilereader.h"

#include "platform/cabinet/cabinetformat_internal.h"
#include "platform/cabinet/cabinetmemoryfiles_internal.h"
#include "platform/files/file.h"
#include "platform/files/fileoperations.h"
#include "platform/files/windowsfile_testsupport.h"
#include "platform/paths/windowspath.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace platform
{
namespace
{

using cabinet_internal::ComputeBlockChecksum;
using cabinet_internal::PutU16;
using cabinet_internal::PutU32;
using cabinet_testing::Bytes;
using cabinet_testing::CabinetInput;
using cabinet_testing::MakeCabinet;

const std::u16string kFolder = u"C:\\ProgramData\\CabinetFileTest";

// Widens byte by byte, so the result is right for ASCII names alone; a UTF-8 or ANSI name with
// bytes above 0x7F would need a real conversion.
std::u16string Wide(const std::string& s)
{
    return std::u16string(s.begin(), s.end());
}

// Any failure to read the attributes counts as absent, not just a missing file.
bool Exists(const std::u16string& sPath)
{
    DWORD dwAttributes = 0;
    return GetFileAttributes(sPath, dwAttributes) == ERROR_SUCCESS;
}

// The bytes repeat with period 13 from `c` on, so content is predictable and compresses well.
// Text(15, 'a') gives "abcdefghijklmab".
Bytes Text(std::size_t cb, char c)
{
    Bytes vb(cb);
    for (std::size_t i = 0; i < cb; ++i)
        vb[i] = static_cast<std::uint8_t>(c + (i % 13));
    return vb;
}

// Extracts every entry into a folder under its own name, or stops as told.
class CollectingVisitor final : public ICabinetFileVisitor
{
public:
    explicit CollectingVisitor(std::u16string sDestination)
        : m_sDestination(std::move(sDestination))
    {
    }

    std::vector<CabinetFileEntry> m_vSeen;
    std::vector<std::u16string> m_vExtracted;
    // The largest size_t is a count that m_vSeen never reaches, so by default the visitor does not
    // stop.
    std::size_t m_cStopAfter = static_cast<std::size_t>(-1);
    LSTATUS m_lStopStatus = ERROR_SUCCESS;
    // When set, it replaces the target path of every entry, whatever the entry's name.
    std::u16string m_sTargetOverride;

    CabinetFileActionEnum OnFile(const CabinetFileEntry& oEntry, std::u16string& sTarget,
                                 LSTATUS& lStopStatus) override
    {
        // Tested before the entry is recorded, so m_vSeen leaves out the entry that caused the
        // stop. With m_cStopAfter = 1 the first entry is extracted and the second ends the walk.
        if (m_vSeen.size() == m_cStopAfter)
        {
            lStopStatus = m_lStopStatus;
            return kCabinetFileStop;
        }
        m_vSeen.push_back(oEntry);
        sTarget = m_sTargetOverride.empty() ? m_sDestination + u"\\" + Wide(oEntry.sName)
                                            : m_sTargetOverride;
        return kCabinetFileExtract;
    }

    void OnFileExtracted(const CabinetFileEntry&, std::u16string_view sTarget) override
    {
        // Stores a string of its own, because the view need not stay valid after the call.
        m_vExtracted.emplace_back(sTarget);
    }

private:
    std::u16string m_sDestination;
};

class CabinetFileReaderTest : public testing::Test
{
protected:
    // The visitor contract wants a target's folder to exist already, so "out" is made before each
    // test; a failure here keeps the test body from running.
    void SetUp() override { ASSERT_EQ(CreateDirectoryTree(kFolder + u"\\out"), ERROR_SUCCESS); }

    // Writes the cabinet of `vInputs` to test.cab, replacing the one before, and returns its path.
    // The check inside is an EXPECT because gtest's ASSERT macros need a function that returns
    // void.
    std::u16string WriteCabinet(const std::vector<CabinetInput>& vInputs)
    {
        CabinetError oError;
        const Bytes vbCabinet = MakeCabinet(vInputs, oError);
        EXPECT_FALSE(vbCabinet.empty());
        std::u16string sPath = kFolder + u"\\test.cab";
        windowsfile::WriteWhole(sPath, vbCabinet);
        return sPath;
    }
};

TEST_F(CabinetFileReaderTest, OffersEveryEntryInOrderAndExtractsIt)
{
    // 50000 bytes exceed the 32768 of one data block, so the first file spans two (32768 + 17232).
    // The second is stored uncompressed between two MSZIP files, and the third checks that an
    // entry without data still produces a file.
    const std::vector<CabinetInput> vInputs = {
        {"one.txt", Text(50000, 'a')},
        {"two.bin", Text(10, 'x'), kCabinetCompressionNone},
        {"empty", {}},
    };
    const std::u16string sCabinet = WriteCabinet(vInputs);
    CollectingVisitor oVisitor(kFolder + u"\\out");
    ASSERT_EQ(IterateCabinetFile(sCabinet, oVisitor), ERROR_SUCCESS);
    // Both sizes are asserted, not just expected, since the loop below indexes m_vSeen by the
    // input's position.
    ASSERT_EQ(oVisitor.m_vSeen.size(), 3u);
    ASSERT_EQ(oVisitor.m_vExtracted.size(), 3u);
    for (std::size_t i = 0; i < vInputs.size(); ++i)
    {
        SCOPED_TRACE(vInputs[i].sName);
        EXPECT_EQ(oVisitor.m_vSeen[i].sName, vInputs[i].sName);
        EXPECT_EQ(oVisitor.m_vSeen[i].cbFile, vInputs[i].vbData.size());
        EXPECT_EQ(oVisitor.m_vSeen[i].wDate, 0x226C);  // what the memory files report
        EXPECT_EQ(oVisitor.m_vSeen[i].wTime, 0x59BA);
        EXPECT_EQ(windowsfile::ReadWhole<Bytes>(kFolder + u"\\out\\" + Wide(vInputs[i].sName)),
                  vInputs[i].vbData);
    }
}

TEST_F(CabinetFileReaderTest, RefusesUnsafeNamesBeforeWritingAnything)
{
    // The check works on whole components. Besides plain ".." it has to refuse ".. " and "...",
    // since Windows drops trailing dots and spaces, and empty components, as in "dir\" and "a\\b".
    static const char* const s_apszNames[] = {
        "..\\x",    "a\\..\\..\\x", "../x", "\\abs", "/abs",   "C:\\x", "C:x",
        "x:stream", ".. \\x",       "...",  "dir\\", "a\\\\b", "",
    };
    for (const char* pszName : s_apszNames)
    {
        SCOPED_TRACE(pszName);
        EXPECT_FALSE(IsSafeCabinetEntryName(pszName));
    }
    // Dots are harmless when they do not make up a parent component: a single ".", a leading or
    // trailing dot, and ".." inside a longer name such as "a..b" must all pass.
    for (const char* pszName : {"x", "sub\\x", "a/b/c.txt", ".\\x", "name.", ".hidden", "a..b"})
    {
        SCOPED_TRACE(pszName);
        EXPECT_TRUE(IsSafeCabinetEntryName(pszName));
    }

    // The hostile entry comes second: the first is not written either.
    const std::u16string sCabinet =
        WriteCabinet({{"first.txt", Text(100, 'f')}, {"..\\escaped.txt", Text(100, 'e')}});
    CollectingVisitor oVisitor(kFolder + u"\\out");
    EXPECT_EQ(IterateCabinetFile(sCabinet, oVisitor), ERROR_INVALID_NAME);
    // No entry was offered at all, which shows that the names are checked in a pass of their own
    // before the first OnFile.
    EXPECT_TRUE(oVisitor.m_vSeen.empty());
    EXPECT_FALSE(Exists(kFolder + u"\\out\\first.txt"));
    // This is where "..\escaped.txt" would land if it were joined to the "out" folder.
    EXPECT_FALSE(Exists(kFolder + u"\\escaped.txt"));
}

TEST_F(CabinetFileReaderTest, ATooLongTargetFailsInsteadOfBeingCut)
{
    const std::u16string sCabinet = WriteCabinet({{"x", Text(10, 'x')}});
    CollectingVisitor oVisitor(kFolder + u"\\out");
    // The last component alone has 260 units, one above kMaxCabinetTargetPath; with the 35 units
    // of folder and separators before it, the path has 295.
    oVisitor.m_sTargetOverride = kFolder + u"\\out\\" + std::u16string(260, u'n');
    EXPECT_EQ(IterateCabinetFile(sCabinet, oVisitor), ERROR_FILENAME_EXCED_RANGE);
    EXPECT_TRUE(oVisitor.m_vExtracted.empty());
}

TEST_F(CabinetFileReaderTest, StopsWithTheVisitorsCode)
{
    const std::u16string sCabinet =
        WriteCabinet({{"a", Text(10, 'a')}, {"b", Text(10, 'b')}, {"c", Text(10, 'c')}});
    // The second code is an arbitrary value that must come back unchanged. With ERROR_SUCCESS the
    // result equals that of a complete walk, so the count of extracted files is what shows the
    // stop.
    static const LSTATUS s_alCodes[] = {ERROR_SUCCESS, 5501};
    for (const LSTATUS lCode : s_alCodes)
    {
        SCOPED_TRACE(lCode);
        CollectingVisitor oVisitor(kFolder + u"\\out");
        oVisitor.m_cStopAfter = 1;
        oVisitor.m_lStopStatus = lCode;
        EXPECT_EQ(IterateCabinetFile(sCabinet, oVisitor), lCode);
        EXPECT_EQ(oVisitor.m_vExtracted.size(), 1u);
    }
}

TEST_F(CabinetFileReaderTest, MissingAndDamagedCabinetsFailAndLeaveTargetsAlone)
{
    CollectingVisitor oMissing(kFolder + u"\\out");
    EXPECT_EQ(IterateCabinetFile(kFolder + u"\\absent.cab", oMissing), ERROR_FILE_NOT_FOUND);

    ASSERT_EQ(CreateDirectoryTree(kFolder + u"\\kept"), ERROR_SUCCESS);
    // The target exists beforehand with other content, so that the checks below can tell an
    // untouched file from one that was truncated or partly overwritten.
    windowsfile::WriteWhole(kFolder + u"\\kept\\data.txt", Text(5, 'o'));
    CabinetError oError;
    Bytes vbCabinet = MakeCabinet({{"data.txt", Text(60000, 'd')}}, oError);
    // One flipped bit near the end of the cabinet leaves the header and the entry's name intact,
    // so the walk gets as far as extracting before it fails.
    vbCabinet[vbCabinet.size() - 20] ^= 0x10;  // a damaged block
    windowsfile::WriteWhole(kFolder + u"\\damaged.cab", vbCabinet);
    CollectingVisitor oVisitor(kFolder + u"\\kept");
    EXPECT_EQ(IterateCabinetFile(kFolder + u"\\damaged.cab", oVisitor), ERROR_INVALID_DATA);
    EXPECT_EQ(windowsfile::ReadWhole<Bytes>(kFolder + u"\\kept\\data.txt"), Text(5, 'o'));
    std::vector<DirectoryEntry> vEntries;
    ASSERT_EQ(ListDirectory(kFolder + u"\\kept", vEntries), ERROR_SUCCESS);
    EXPECT_EQ(vEntries.size(), 3u);  // ".", ".." and data.txt: no temporary file left

    // The bytes start with "nopq" instead of the signature "MSCF", so this is no cabinet at all,
    // unlike the damaged one above.
    windowsfile::WriteWhole(kFolder + u"\\nocab.cab", Text(100, 'n'));
    EXPECT_EQ(IterateCabinetFile(kFolder + u"\\nocab.cab", oVisitor), ERROR_INVALID_DATA);
}

// A cabinet whose one folder is LZX-compressed (window 2^15) and holds one
// uncompressed LZX block, laid out by hand:
//   LZX bits (16-bit little-endian words, most significant bit first):
//     0 (no E8 translation), 011 (block type: uncompressed), 24-bit length,
//     then padding to the next 16 bits;
//   then R0, R1, R2 (u32 each, 1), then the bytes themselves.
Bytes LzxCabinet(const std::string& sName, const Bytes& vbData)
{
    // Must be at most 32768, because everything goes into a single data block.
    const auto cb = static_cast<std::uint32_t>(vbData.size());
    Bytes vbBlock(4 + 12);
    // The two words hold 0, 011, the 24-bit length and four padding bits. For 1000 bytes
    // (0x0003E8) they are 0x3000 and 0x3E80; for 32768 (0x008000) they are 0x3008 and 0x0000.
    PutU16(vbBlock.data(), static_cast<std::uint16_t>((3u << 12) | ((cb >> 12) & 0x0FFF)));
    PutU16(vbBlock.data() + 2, static_cast<std::uint16_t>((cb & 0x0FFF) << 4));
    for (std::size_t i = 0; i < 3; ++i)
        PutU32(vbBlock.data() + 4 + 4 * i, 1);
    vbBlock.insert(vbBlock.end(), vbData.begin(), vbData.end());
    // LZX input is read in 16-bit words, so an uncompressed block of odd length takes one padding
    // byte. It counts in cbData but not in cbUncomp.
    if (cb % 2 != 0)
        vbBlock.push_back(0);

    // Header, one folder entry, one file entry and the name with its zero: 68 bytes for "lzx.txt",
    // which is also the offset of the data block.
    const std::size_t cbDirectory = 36 + 8 + 16 + sName.size() + 1;
    // Zero-filled, so the fields not set below (reserved fields, flags, set number, folder index,
    // offset in the folder, attributes) are 0.
    Bytes vb(cbDirectory + 8, 0);
    std::memcpy(vb.data(), "MSCF", 4);
    PutU32(vb.data() + 8, static_cast<std::uint32_t>(vb.size() + vbBlock.size()));
    // The file entry follows the header and the folder entry: 36 + 8.
    PutU32(vb.data() + 16, 44);
    vb[24] = 3;
    vb[25] = 1;
    PutU16(vb.data() + 26, 1);
    PutU16(vb.data() + 28, 1);
    PutU32(vb.data() + 36, static_cast<std::uint32_t>(cbDirectory));  // the data block
    PutU16(vb.data() + 40, 1);
    PutU16(vb.data() + 42, 0x0F03);  // LZX, window 2^15
    PutU32(vb.data() + 44, cb);
    PutU16(vb.data() + 54, 0x226C);
    PutU16(vb.data() + 56, 0x59BA);
    std::memcpy(vb.data() + 60, sName.c_str(), sName.size() + 1);
    // Points into `vb`, so all writes through it must come before the insert below, which may
    // reallocate the vector.
    std::uint8_t* pbData = vb.data() + cbDirectory;
    // The checksum covers both lengths as well as the data, so it must be given the same values
    // that are stored after it.
    PutU32(pbData, ComputeBlockChecksum(vbBlock.data(), static_cast<std::uint16_t>(vbBlock.size()),
                                        static_cast<std::uint16_t>(cb)));
    PutU16(pbData + 4, static_cast<std::uint16_t>(vbBlock.size()));
    PutU16(pbData + 6, static_cast<std::uint16_t>(cb));
    vb.insert(vb.end(), vbBlock.begin(), vbBlock.end());
    return vb;
}

TEST_F(CabinetFileReaderTest, ReadsLzxFolders)
{
    // One byte needs the odd-length padding, 1000 is an ordinary even length, and 32768 fills the
    // block and puts bits into the upper half of the length field.
    for (const std::size_t cb : {std::size_t{1}, std::size_t{1000}, std::size_t{32768}})
    {
        SCOPED_TRACE(cb);
        const Bytes vbData = Text(cb, 'l');
        windowsfile::WriteWhole(kFolder + u"\\lzx.cab", LzxCabinet("lzx.txt", vbData));
        CollectingVisitor oVisitor(kFolder + u"\\out");
        ASSERT_EQ(IterateCabinetFile(kFolder + u"\\lzx.cab", oVisitor), ERROR_SUCCESS);
        EXPECT_EQ(windowsfile::ReadWhole<Bytes>(kFolder + u"\\out\\lzx.txt"), vbData);
        EXPECT_EQ(oVisitor.m_vSeen.at(0).wTime, 0x59BA);
    }
}

}  // namespace
}  // namespace platform
