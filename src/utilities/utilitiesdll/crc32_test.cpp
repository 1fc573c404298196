/*
 * Checks the CRC-32 routine against zlib, which serves as the independent reference, and against
 * fixed values where zlib is not needed. The public GetCrc is tested first, over literals, random
 * blocks and chained calls; the two internal update functions are then driven directly. GetCrc
 * takes a seed and returns the complement of the register, while the internal functions take and
 * return the bare register, so their results are complemented before the comparison. Random data
 * comes from fixed generator seeds, so a failing length or offset fails again on the next run.
 */
#include "utilities/utilitiesdll/crc32.h"

#include "utilities/utilitiesdll/crc32_internal.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{

const BYTE* Bytes(const char* psz)
{
    return reinterpret_cast<const BYTE*>(psz);
}

// zlib's register convention is the complement of ours.
DWORD ZlibCrc(const BYTE* pbData, std::size_t cbData, DWORD dwSeed)
{
    return static_cast<DWORD>(
        crc32(dwSeed ^ 0xFFFFFFFFu, pbData, static_cast<uInt>(cbData)));  // zlib
}

// Fills the buffer with the low byte of successive generator outputs; the same `uiSeed` gives the
// same bytes in each run.
std::vector<BYTE> RandomBytes(std::size_t cbData, std::uint32_t uiSeed)
{
    std::mt19937 oEngine(uiSeed);
    std::vector<BYTE> vbData(cbData);
    for (BYTE& b : vbData)
        b = static_cast<BYTE>(oEngine());
    return vbData;
}

TEST(Crc32Test, GivesThePublishedCheckValue)
{
    EXPECT_EQ(Crc32::GetCrc(Bytes("123456789"), 9), 0xCBF43926u);
    EXPECT_EQ(Crc32::GetCrc(Bytes("123456789"), 9, 0xFFFFFFFFu), 0xCBF43926u);
}

TEST(Crc32Test, NoBytesGiveTheComplementOfTheSeed)
{
    // With the default seed 0xFFFFFFFF and no bytes the register stays as it was, and its
    // complement is 0.
    EXPECT_EQ(Crc32::GetCrc(Bytes(""), 0), 0u);
    EXPECT_EQ(Crc32::GetCrc(nullptr, 0, 0x12345678u), ~0x12345678u);
    // A null pointer with length 16 must not be read: it counts as no bytes, so the result is
    // again the complement of the seed.
    EXPECT_EQ(Crc32::GetCrc(nullptr, 16, 0xFFFFFFFFu), 0u);
}

TEST(Crc32Test, MatchesTheReferenceImplementation)
{
    static const struct
    {
        const char* pszData;
        // The seed in our convention; 0 here means that zlib starts from 0xFFFFFFFF. The last case
        // is 64 characters long, exactly the folding minimum.
        std::uint32_t uiSeed;
    } s_aCases[] = {
        {"", 0xFFFFFFFF},
        {"123456789", 0xFFFFFFFF},
        {"abc", 0x12345678},
        {"abc", 0},
        {"The quick brown fox jumps over the lazy dog", 0xFFFFFFFF},
        {"0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef", 0x534B47B9},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszData);
        const auto* pbData = reinterpret_cast<const Bytef*>(oCase.pszData);
        const auto cbData = static_cast<uInt>(std::strlen(oCase.pszData));
        EXPECT_EQ(Crc32::GetCrc(pbData, cbData, oCase.uiSeed),
                  crc32(oCase.uiSeed ^ 0xFFFFFFFFu, pbData, cbData));  // zlib
    }
}

// Every length around the folding threshold and its 16-byte steps, at several
// alignments, with random seeds; then long blocks.
TEST(Crc32Test, MatchesZlibOnRandomDataAndSeeds)
{
    const std::vector<BYTE> vbData = RandomBytes(1 << 20, 7);
    std::mt19937 oSeeds(11);
    for (std::size_t cbData = 0; cbData <= 600; ++cbData)
    {
        for (std::size_t cbOffset : {0, 1, 7, 13})
        {
            const DWORD dwSeed = oSeeds();
            SCOPED_TRACE(std::to_string(cbData) + " bytes at offset " + std::to_string(cbOffset));
            const BYTE* pb = vbData.data() + cbOffset;
            ASSERT_EQ(Crc32::GetCrc(pb, static_cast<DWORD>(cbData), dwSeed),
                      ZlibCrc(pb, cbData, dwSeed));
        }
    }
    // 4095 and 65537 leave 15 and 1 bytes beyond a multiple of 16, a tail the folding function
    // does not accept.
    for (std::size_t cbData : {4095u, 4096u, 65537u, 1u << 20})
    {
        SCOPED_TRACE(cbData);
        const DWORD dwSeed = oSeeds();
        EXPECT_EQ(Crc32::GetCrc(vbData.data(), static_cast<DWORD>(cbData), dwSeed),
                  ZlibCrc(vbData.data(), cbData, dwSeed));
        EXPECT_EQ(Crc32::GetCrc(vbData.data(), static_cast<DWORD>(cbData)),
                  ZlibCrc(vbData.data(), cbData, 0xFFFFFFFFu));
    }
}

TEST(Crc32Test, ChainsThroughTheComplementOfTheFirstResult)
{
    // The splits include both ends. With 0 bytes first, the first sum is 0 and its complement is
    // the default seed; with 5000 first, the second call has no bytes and must hand the first sum
    // back. 63 and 64 lie on either side of the folding minimum.
    const std::vector<BYTE> vbData = RandomBytes(5000, 3);
    for (std::size_t cbFirst : {0u, 1u, 63u, 64u, 100u, 4999u, 5000u})
    {
        SCOPED_TRACE(cbFirst);
        const DWORD dwFirst = Crc32::GetCrc(vbData.data(), static_cast<DWORD>(cbFirst));
        const DWORD dwBoth = Crc32::GetCrc(vbData.data() + cbFirst,
                                           static_cast<DWORD>(vbData.size() - cbFirst), ~dwFirst);
        EXPECT_EQ(dwBoth, Crc32::GetCrc(vbData.data(), static_cast<DWORD>(vbData.size())));
    }
}

// The two update paths, each on its own, so that a fault in one cannot hide
// behind the other on a processor that picks only one of them.
TEST(Crc32Test, TablePathMatchesZlibAtEveryLength)
{
    // 2100 bytes cover the longest read, which ends at 3 + 2048 = 2051.
    const std::vector<BYTE> vbData = RandomBytes(2100, 5);
    for (std::size_t cbData = 0; cbData <= 2048; ++cbData)
    {
        SCOPED_TRACE(cbData);
        const std::uint32_t uiRegister = 0x9E3779B9u ^ static_cast<std::uint32_t>(cbData);
        ASSERT_EQ(~crc32_internal::UpdateWithTables(uiRegister, vbData.data() + 3, cbData),
                  ZlibCrc(vbData.data() + 3, cbData, uiRegister));
    }
}

TEST(Crc32Test, FoldingPathMatchesZlibAtEveryBlockCount)
{
    // The folding function requires this check: its instructions fault on a processor that lacks
    // them.
    if (!crc32_internal::HasCarrylessMultiply())
        GTEST_SKIP() << "the processor has no carry-less multiplication";
    const std::vector<BYTE> vbData = RandomBytes(70000, 9);
    std::vector<std::size_t> vcbLengths;
    // Steps of 16 from 64 give remainders of 0, 16, 32 and 48 bytes after the 64-byte blocks. Of
    // the two long lengths, 65536 is whole blocks and 69984 leaves 32 bytes.
    for (std::size_t cbData = 64; cbData <= 2048; cbData += 16)
        vcbLengths.push_back(cbData);
    vcbLengths.push_back(65536);
    vcbLengths.push_back(69984);
    for (std::size_t cbData : vcbLengths)
    {
        SCOPED_TRACE(cbData);
        for (std::uint32_t uiRegister : {0u, 0xFFFFFFFFu, 0x12345678u})
        {
            ASSERT_EQ(
                ~crc32_internal::UpdateWithCarrylessMultiply(uiRegister, vbData.data() + 1, cbData),
                ZlibCrc(vbData.data() + 1, cbData, uiRegister));
        }
    }
}

}  // namespace
