// CRC-32 by table for short inputs and by carry-less multiplication for long
// ones. Both paths advance the same register; the folding constants are the
// powers of x modulo the polynomial that the folding distances need, in the
// bit-reflected domain.
#include "utilities/utilitiesdll/crc32.h"

#include "utilities/utilitiesdll/crc32_internal.h"

#include <array>
#include <cstring>
#include <immintrin.h>

namespace crc32_internal
{
namespace
{

constexpr std::uint32_t kuiPolynomial = 0xEDB88320u;

using TableSet = std::array<std::array<std::uint32_t, 256>, 8>;

// Table 0 is the classic byte table; table k advances a byte that lies k bytes
// further back, so eight bytes are folded in with eight look-ups.
constexpr TableSet MakeTables()
{
    TableSet aTables{};
    for (std::uint32_t i = 0; i < 256; ++i)
    {
        std::uint32_t uiValue = i;
        for (int iBit = 0; iBit < 8; ++iBit)
            uiValue = (uiValue & 1u) != 0 ? (uiValue >> 1) ^ kuiPolynomial : uiValue >> 1;
        aTables[0][i] = uiValue;
    }
    for (std::size_t k = 1; k < aTables.size(); ++k)
    {
        for (std::uint32_t i = 0; i < 256; ++i)
        {
            const std::uint32_t uiPrevious = aTables[k - 1][i];
            aTables[k][i] = (uiPrevious >> 8) ^ aTables[0][uiPrevious & 0xFFu];
        }
    }
    return aTables;
}

constexpr TableSet s_aTables = MakeTables();

std::uint32_t LoadLittleEndian32(const std::uint8_t* pb)
{
    return static_cast<std::uint32_t>(pb[0]) | static_cast<std::uint32_t>(pb[1]) << 8 |
           static_cast<std::uint32_t>(pb[2]) << 16 | static_cast<std::uint32_t>(pb[3]) << 24;
}

}  // namespace

std::uint32_t UpdateWithTables(std::uint32_t uiRegister, const std::uint8_t* pbData,
                               std::size_t cbData)
{
    const auto& T = s_aTables;
    while (cbData >= 8)
    {
        const std::uint32_t uiLow = LoadLittleEndian32(pbData) ^ uiRegister;
        const std::uint32_t uiHigh = LoadLittleEndian32(pbData + 4);
        uiRegister = T[7][uiLow & 0xFFu] ^ T[6][(uiLow >> 8) & 0xFFu] ^
                     T[5][(uiLow >> 16) & 0xFFu] ^ T[4][uiLow >> 24] ^ T[3][uiHigh & 0xFFu] ^
                     T[2][(uiHigh >> 8) & 0xFFu] ^ T[1][(uiHigh >> 16) & 0xFFu] ^
                     T[0][uiHigh >> 24];
        pbData += 8;
        cbData -= 8;
    }
    while (cbData-- > 0)
        uiRegister = (uiRegister >> 8) ^ T[0][(uiRegister ^ *pbData++) & 0xFFu];
    return uiRegister;
}

bool HasCarrylessMultiply()
{
    static const bool s_bHas = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return s_bHas;
}

namespace
{

// Folding constants (x^k mod P, bit-reflected, 33 bits): 512 +- 32 for the four
// parallel lanes, 128 +- 32 for one lane, 64 for the step to 64 bits, and the
// Barrett pair (the reflected polynomial and floor(x^64 / P)).
alignas(16) constexpr std::uint64_t s_aFold512[2] = {0x0154442bd4u, 0x01c6e41596u};
alignas(16) constexpr std::uint64_t s_aFold128[2] = {0x01751997d0u, 0x00ccaa009eu};
alignas(16) constexpr std::uint64_t s_aFold64[2] = {0x0163cd6124u, 0};
alignas(16) constexpr std::uint64_t s_aBarrett[2] = {0x01db710641u, 0x01f7011641u};

// One fold: the 128 bits in `x` are moved forward by the distance whose
// constants `k` holds and added to `next`.
__attribute__((target("pclmul,sse4.1"))) inline __m128i Fold(__m128i x, __m128i k, __m128i next)
{
    const __m128i xLow = _mm_clmulepi64_si128(x, k, 0x00);
    const __m128i xHigh = _mm_clmulepi64_si128(x, k, 0x11);
    return _mm_xor_si128(_mm_xor_si128(xLow, xHigh), next);
}

}  // namespace

__attribute__((target("pclmul,sse4.1"))) std::uint32_t UpdateWithCarrylessMultiply(
    std::uint32_t uiRegister, const std::uint8_t* pbData, std::size_t cbData)
{
    const auto* p = reinterpret_cast<const __m128i*>(pbData);
    __m128i x1 = _mm_loadu_si128(p + 0);
    __m128i x2 = _mm_loadu_si128(p + 1);
    __m128i x3 = _mm_loadu_si128(p + 2);
    __m128i x4 = _mm_loadu_si128(p + 3);
    x1 = _mm_xor_si128(x1, _mm_cvtsi32_si128(static_cast<int>(uiRegister)));
    p += 4;
    cbData -= 64;

    // Four lanes of 16 bytes, each folded 64 bytes forward per round.
    const __m128i k512 = _mm_load_si128(reinterpret_cast<const __m128i*>(s_aFold512));
    while (cbData >= 64)
    {
        x1 = Fold(x1, k512, _mm_loadu_si128(p + 0));
        x2 = Fold(x2, k512, _mm_loadu_si128(p + 1));
        x3 = Fold(x3, k512, _mm_loadu_si128(p + 2));
        x4 = Fold(x4, k512, _mm_loadu_si128(p + 3));
        p += 4;
        cbData -= 64;
    }

    // The four lanes into one, then the remaining 16-byte blocks.
    const __m128i k128 = _mm_load_si128(reinterpret_cast<const __m128i*>(s_aFold128));
    x1 = Fold(x1, k128, x2);
    x1 = Fold(x1, k128, x3);
    x1 = Fold(x1, k128, x4);
    while (cbData >= 16)
    {
        x1 = Fold(x1, k128, _mm_loadu_si128(p));
        ++p;
        cbData -= 16;
    }

    // 128 bits to 64 bits.
    const __m128i xMask32 = _mm_setr_epi32(~0, 0, ~0, 0);
    __m128i x2r = _mm_clmulepi64_si128(x1, k128, 0x10);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), x2r);
    const __m128i k64 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s_aFold64));
    x2r = _mm_srli_si128(x1, 4);
    x1 = _mm_and_si128(x1, xMask32);
    x1 = _mm_clmulepi64_si128(x1, k64, 0x00);
    x1 = _mm_xor_si128(x1, x2r);

    // Barrett reduction to the 32-bit register.
    const __m128i kBarrett = _mm_load_si128(reinterpret_cast<const __m128i*>(s_aBarrett));
    x2r = _mm_and_si128(x1, xMask32);
    x2r = _mm_clmulepi64_si128(x2r, kBarrett, 0x10);
    x2r = _mm_and_si128(x2r, xMask32);
    x2r = _mm_clmulepi64_si128(x2r, kBarrett, 0x00);
    x1 = _mm_xor_si128(x1, x2r);
    return static_cast<std::uint32_t>(_mm_extract_epi32(x1, 1));
}

}  // namespace crc32_internal

DWORD Crc32::GetCrc(const BYTE* pbData, DWORD dwLength, DWORD dwSeed)
{
    std::uint32_t uiRegister = dwSeed;
    if (pbData == nullptr || dwLength == 0)
        return ~uiRegister;

    std::size_t cbLeft = dwLength;
    if (cbLeft >= crc32_internal::kcbMinimumForFolding && crc32_internal::HasCarrylessMultiply())
    {
        const std::size_t cbFolded = cbLeft & ~static_cast<std::size_t>(15);
        uiRegister = crc32_internal::UpdateWithCarrylessMultiply(uiRegister, pbData, cbFolded);
        pbData += cbFolded;
        cbLeft -= cbFolded;
    }
    uiRegister = crc32_internal::UpdateWithTables(uiRegister, pbData, cbLeft);
    return ~uiRegister;
}

DWORD Crc32::GetCrc(const BYTE* pbData, DWORD dwLength)
{
    return GetCrc(pbData, dwLength, 0xFFFFFFFFu);
}
