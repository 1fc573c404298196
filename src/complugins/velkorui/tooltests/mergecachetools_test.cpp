// The second level's index and slot file as outside tools read them: the
// index entry from the registry's SQLite file with sqlite3, the record header
// from the slot file with xxd, and the record checksum recomputed in Python
// from the record's own bytes (CRC-32 XOR the ELF hash over the header and the
// DEVMODE up to the used end of its private block, the checksum field 0).
#include "complugins/velkorui/devmodecache_testsupport.h"
#include "complugins/velkorui/devmodemergecache.h"
#include "platform/paths/windowspath.h"
#include "support/toolrunner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{

using namespace devmodecachetest;

// Takes the slot file, a slot number and the DEVMODE size n, and cuts out one record of n + 12
// bytes: with n = 1000, slot 2 is bytes 2024 up to 3036. The checksum field is zeroed before
// hashing, since a checksum cannot cover itself. A block that fails one of the tests leaves the
// whole dmSize + dmDriverExtra covered. A result of 0 is printed as 1.
constexpr const char* kChecksumScript = R"(import sys, zlib
data = bytearray(open(sys.argv[1], 'rb').read())
slot = int(sys.argv[2]); n = int(sys.argv[3])
rec = data[slot * (n + 12):(slot + 1) * (n + 12)]
rec[4:8] = b'\0\0\0\0'
dm = rec[12:]
u16 = lambda b, o: int.from_bytes(b[o:o + 2], 'little')
u32 = lambda b, o: int.from_bytes(b[o:o + 4], 'little')
size, extra = u16(dm, 68), u16(dm, 70)
own = size + extra
area = dm[size:size + extra]
block = None
for at, need in ((114, 117), (8, 11)):
    if extra >= need:
        o = u16(area, at)
        if o and o + 12 < extra and u32(area, o + 4) == 0x564C4E31 and u32(area, o) == 5956 and o + 5956 <= extra:
            block = area[o:o + 5956]
            break
if block is not None and (u32(block, 56) or u16(block, 60)) and zlib.crc32(bytes(block[60:])) == u32(block, 56):
    used, pos = 62, 62
    for _ in range(u16(block, 60)):
        if pos + 4 > 5956:
            used = 5956
            break
        used = min(5956, used + 4 + u16(block, pos + 2))
        pos += 4 + u16(block, pos + 2)
    own -= 5956 - used
covered = bytes(rec[:min(n + 12, own + 12)])
h = 0
for b in covered:
    h = (h << 4) + b
    g = h & 0xF0000000
    if g:
        h ^= g >> 24
    h &= ~g & 0xFFFFFFFF
v = zlib.crc32(covered) ^ h
print('%08x' % (v or 1))
)";

class MergeCacheToolTest : public PrinterFixture
{
protected:
    // A failing tool is recorded with its command and output, but the text is still returned, so
    // the caller's own size checks decide whether the test goes on. Trailing line ends are cut
    // because the results are compared as whole strings.
    static std::string Run(const std::string& sCommand)
    {
        const toolrunner::ToolResult o =
            toolrunner::RunTool(sCommand, toolrunner::ErrorOutputEnum::Capture);
        EXPECT_EQ(o.iExitCode, 0) << sCommand << "\n" << o.sOutput;
        std::string s = o.sOutput;
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
            s.pop_back();
        return s;
    }
    static std::string Utf16HexToText(const std::string& sHex)
    {
        std::string s;
        for (std::size_t i = 0; i + 4 <= sHex.size(); i += 4)
        {
            // Each UTF-16 unit is four hex digits with the low byte first, so "4100" gives 0x41,
            // an "A". The high byte is ignored, which is enough for ASCII text, and a terminating
            // zero is dropped.
            const int ch = std::stoi(sHex.substr(i, 2), nullptr, 16);
            if (ch != 0)
                s.push_back(static_cast<char>(ch));
        }
        return s;
    }
};

TEST_F(MergeCacheToolTest, TheIndexAndTheSlotRecordAgreeAsTheToolsReadThem)
{
    ByteBuffer oMerged = MakeMergedDevmode(u"merged.exe");
    DevmodeMergeCache oCache(m_hPrinter);
    ASSERT_EQ(oCache.WriteDevmodeToCache(0xABC, 0xDEF, AsConstDevmode(oMerged), Size(oMerged)), 1);

    const std::filesystem::path oDb =
        std::filesystem::path(std::getenv("QD_MACHINE_ROOT")) / "registry" / "machine.db";
    const std::string sValueHex = Run(
        "sqlite3 -batch " + toolrunner::Quoted(oDb) +
        " \"SELECT hex(v.data) FROM vals v JOIN keys k ON v.key = k.id WHERE k.name = 'ABC-DEF' "
        "AND v.name = 'ABC-DEF';\"");
    const std::string sValue = Utf16HexToText(sValueHex);
    // The three eight-character fields start at 1, 11 and 21, so the last one ends exactly at 29;
    // another length would make the cuts below read the wrong characters.
    ASSERT_EQ(sValue.size(), 29u) << sValue;
    const unsigned uSlot = static_cast<unsigned>(std::stoul(sValue.substr(1, 8)));
    const std::string sChecksum = sValue.substr(11, 8);
    const std::string sTime = sValue.substr(21, 8);
    ASSERT_LT(uSlot, 30u);

    std::filesystem::path oFile;
    ASSERT_EQ(platform::MapWindowsPath(oCache.GetSlotFileName().GetView(), oFile), 0);
    // Records lie back to back, each a 12-byte header followed by the DEVMODE, so the slot number
    // times this size is the header's offset. The 12 bytes come back from xxd as 24 hex digits.
    const std::size_t cbRecord = oMerged.size() + 12;
    const std::string sHeader = Run("xxd -p -s " + std::to_string(uSlot * cbRecord) + " -l 12 " +
                                    toolrunner::Quoted(oFile));
    ASSERT_EQ(sHeader.size(), 24u) << sHeader;
    // Little-endian words: reverse the byte pairs to compare with the index.
    auto Word = [&](std::size_t i)
    {
        std::string s;
        // Word(1) reads digits 8 to 15 from the last pair to the first: "78563412" becomes
        // "12345678".
        for (int b = 3; b >= 0; --b)
            s += sHeader.substr(i * 8 + static_cast<std::size_t>(b) * 2, 2);
        return s;
    };
    char achSlot[16];
    std::snprintf(achSlot, sizeof achSlot, "%08x", uSlot);
    EXPECT_EQ(Word(0), achSlot);
    EXPECT_EQ(Word(1), sChecksum);
    EXPECT_EQ(Word(2), sTime);

    // The stream is a temporary, destroyed at the end of its statement, so the script is written
    // out and closed before python3 opens it.
    const std::filesystem::path oScript = oFile.parent_path() / "checksum.py";
    std::ofstream(oScript) << kChecksumScript;
    EXPECT_EQ(Run("python3 " + toolrunner::Quoted(oScript) + " " + toolrunner::Quoted(oFile) + " " +
                  std::to_string(uSlot) + " " + std::to_string(oMerged.size())),
              sChecksum);
}

}  // namespace
