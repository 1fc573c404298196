#include "utilities/utilitiesdll/hash32.h"

#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/crc32.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

const BYTE* Bytes(const char* psz)
{
    return reinterpret_cast<const BYTE*>(psz);
}

// Four bytes whose CRC-32 equals their ELF hash (0x0002FBB6), so that the XOR
// of the two is 0: the one case where the hash is lifted to 1.
constexpr BYTE s_abZeroXor[] = {0x23, 0xCB, 0x0A, 0x16};

TEST(Hash32Test, MatchesIndependentlyComputedValues)
{
    // Expected values computed outside this code base (CRC-32 from Python's
    // zlib, XOR the ELF hash).
    static const struct
    {
        const char* pszData;
        DWORD dwHash;
    } s_aCases[] = {
        {"a", 0xE8B7BE22u},
        {"abc", 0x35242641u},
        {"123456789", 0xCD8C97CFu},
        {"The quick brown fox jumps over the lazy dog", 0x4567AF6Eu},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszData);
        EXPECT_EQ(
            Hash32::GetHash32(Bytes(oCase.pszData), static_cast<DWORD>(std::strlen(oCase.pszData))),
            oCase.dwHash);
    }
    std::vector<BYTE> vbAll(256);
    for (int i = 0; i < 256; ++i)
        vbAll[i] = static_cast<BYTE>(i);
    EXPECT_EQ(Hash32::GetHash32(vbAll.data(), 256), 0x2546976Cu);
}

TEST(Hash32Test, NoBytesHashToZero)
{
    EXPECT_EQ(Hash32::GetHash32(static_cast<const BYTE*>(nullptr), 10), 0u);
    EXPECT_EQ(Hash32::GetHash32(Bytes("abc"), 0), 0u);
}

TEST(Hash32Test, BuffersAndTextsHashTheirBytes)
{
    EXPECT_EQ(Hash32::GetHash32(ByteBuffer(Bytes("abc"), 3)), 0x35242641u);
    EXPECT_EQ(Hash32::GetHash32(ByteBuffer()), 0u);
    // A text hashes as its UTF-16LE units: "ab" is 61 00 62 00.
    const BYTE abUtf16[] = {0x61, 0x00, 0x62, 0x00};
    EXPECT_EQ(Hash32::GetHash32(CVString(u"ab")), Hash32::GetHash32(abUtf16, 4));
    EXPECT_EQ(Hash32::GetHash32(CVString()), 0u);
}

TEST(Hash32Test, AZeroResultBecomesOne)
{
    ASSERT_EQ(Crc32::GetCrc(s_abZeroXor, 4), 0x0002FBB6u);
    EXPECT_EQ(Hash32::GetHash32(s_abZeroXor, 4), 1u);
}

TEST(Hash32Test, AddToHashSumsAndAvoidsZero)
{
    const DWORD dwAbc = Hash32::GetHash32(Bytes("abc"), 3);
    static const struct
    {
        const char* pszName;
        DWORD dwPrevious;
        const BYTE* pbData;
        DWORD dwLength;
        DWORD dwExpected;
    } s_aCases[] = {
        {"from zero", 0, Bytes("abc"), 3, dwAbc},
        {"plain sum", 5, Bytes("abc"), 3, dwAbc + 5},
        {"sum wraps to zero", 0xFFFFFFFFu, s_abZeroXor, 4, 0xFFFFFFFFu},
        {"sum wraps past zero", 0xFFFFFFFFu - dwAbc + 2, Bytes("abc"), 3, 1},
        {"both terms zero", 0, Bytes(""), 0, 0},
        {"no bytes keep the previous", 77, nullptr, 0, 77},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszName);
        EXPECT_EQ(Hash32::AddToHash32(oCase.dwPrevious, oCase.pbData, oCase.dwLength),
                  oCase.dwExpected);
    }
}

TEST(Hash32Test, SixteenBitFormAddsTheHalves)
{
    EXPECT_EQ(Hash32::Hash16FromHash32(0x12345678u), 0x68ACu);
    EXPECT_EQ(Hash32::Hash16FromHash32(0xFFFF0001u), 0x0000u);
    EXPECT_EQ(Hash32::Hash16FromHash32(0u), 0u);
    EXPECT_EQ(Hash32::GetHash16(Bytes("abc"), 3), Hash32::Hash16FromHash32(0x35242641u));
}

// A device-mode record held in a heap block of exactly the received size, so
// that the address sanitizer reports any read beyond it.
class DevmodeHashTest : public testing::Test
{
protected:
    const DEVMODEW* Record(DWORD cbReceived, WORD wSize, WORD wDriverExtra)
    {
        m_vbRecord.assign(cbReceived, 0);
        for (DWORD i = 0; i < cbReceived; ++i)
            m_vbRecord[i] = static_cast<BYTE>(i * 7 + 1);
        if (cbReceived >= offsetof(DEVMODEW, dmDriverExtra) + sizeof(WORD))
        {
            std::memcpy(&m_vbRecord[offsetof(DEVMODEW, dmSize)], &wSize, sizeof wSize);
            std::memcpy(&m_vbRecord[offsetof(DEVMODEW, dmDriverExtra)], &wDriverExtra,
                        sizeof wDriverExtra);
        }
        return reinterpret_cast<const DEVMODEW*>(m_vbRecord.data());
    }

    DWORD HashOfFirst(DWORD cbData) const { return Hash32::GetHash32(m_vbRecord.data(), cbData); }

    std::vector<BYTE> m_vbRecord;
};

TEST_F(DevmodeHashTest, CoversThePublicAndPrivateParts)
{
    const DEVMODEW* pRecord = Record(320, sizeof(DEVMODEW), 100);
    EXPECT_EQ(Hash32::GetHash32(pRecord, 320), HashOfFirst(320));
}

TEST_F(DevmodeHashTest, StopsAtTheClaimedSizeWhenMoreWasReceived)
{
    const DEVMODEW* pRecord = Record(400, sizeof(DEVMODEW), 20);
    EXPECT_EQ(Hash32::GetHash32(pRecord, 400), HashOfFirst(240));
}

TEST_F(DevmodeHashTest, ReadsNoFurtherThanTheBytesReceived)
{
    static const struct
    {
        const char* pszName;
        DWORD cbReceived;
        WORD wSize;
        WORD wDriverExtra;
    } s_aCases[] = {
        {"private part claimed too long", 300, sizeof(DEVMODEW), 0xFFFF},
        {"public part claimed too long", 150, 0xFFFF, 0},
        {"both claimed too long", 230, 0xFFFF, 0xFFFF},
        {"exactly the size fields", 72, 0xFFFF, 0xFFFF},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszName);
        const DEVMODEW* pRecord = Record(oCase.cbReceived, oCase.wSize, oCase.wDriverExtra);
        EXPECT_EQ(Hash32::GetHash32(pRecord, oCase.cbReceived), HashOfFirst(oCase.cbReceived));
    }
}

TEST_F(DevmodeHashTest, ARecordShorterThanItsSizeFieldsHashesWhatArrived)
{
    for (DWORD cbReceived : {1u, 40u, 71u})
    {
        SCOPED_TRACE(cbReceived);
        const DEVMODEW* pRecord = Record(cbReceived, 0, 0);
        EXPECT_EQ(Hash32::GetHash32(pRecord, cbReceived), HashOfFirst(cbReceived));
    }
}

TEST_F(DevmodeHashTest, NullOrNothingReceivedHashesToZero)
{
    EXPECT_EQ(Hash32::GetHash32(static_cast<const DEVMODEW*>(nullptr), 220), 0u);
    std::vector<BYTE> vbRecord(sizeof(DEVMODEW), 0);
    EXPECT_EQ(Hash32::GetHash32(reinterpret_cast<const DEVMODEW*>(vbRecord.data()), 0), 0u);
}

}  // namespace
