#include "utilities/utilitiesdll/checksum.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

TEST(ChecksumTest, SumsLittleEndianWordsAndTheLength)
{
    static const struct
    {
        const char* pszName;
        std::vector<BYTE> vbData;
        WORD wExpected;
    } s_aCases[] = {
        {"no bytes", {}, 0xFFFF},
        {"one word", {0x01, 0x02}, 0xFDFC},                       // ~(0x0201 + 2)
        {"odd last byte", {0x01, 0x02, 0x03}, 0xFDF8},            // ~(0x0201 + 0x03 + 3)
        {"carry folded back", {0xFF, 0xFF, 0xFF, 0xFF}, 0xFFFB},  // 0x20002 -> 0x0004
        {"sum of exactly 0xFFFF", {0xFD, 0xFF}, 0x0000},          // 0xFFFD + 2
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszName);
        EXPECT_EQ(
            Checksum::GetChecksum(oCase.vbData.data(), static_cast<DWORD>(oCase.vbData.size())),
            oCase.wExpected);
    }
}

TEST(ChecksumTest, KeepsEveryCarryOfALongBlock)
{
    // 200,000 bytes of 0xFF: 100,000 words of 0xFFFF plus the length. In ones'
    // complement every 0xFFFF word adds nothing, so the folded sum is that of
    // the length alone: 200000 = 0x30D40 -> 0x0D40 + 0x3 = 0x0D43.
    const std::vector<BYTE> vbData(200000, 0xFF);
    EXPECT_EQ(Checksum::GetChecksum(vbData.data(), static_cast<DWORD>(vbData.size())),
              static_cast<WORD>(~0x0D43u));
}

}  // namespace
