// Checksum: folded ones'-complement sum.
#include "utilities/utilitiesdll/checksum.h"

#include <cstdint>

WORD Checksum::GetChecksum(const BYTE* pbData, DWORD dwLength)
{
    // A 64-bit sum cannot overflow for any 32-bit length; folding the carries
    // back at the end gives the same result as folding along the way.
    std::uint64_t ullSum = 0;
    DWORD i = 0;
    if (pbData != nullptr)
    {
        for (; i + 1 < dwLength; i += 2)
            ullSum += static_cast<std::uint64_t>(pbData[i]) |
                      static_cast<std::uint64_t>(pbData[i + 1]) << 8;
        if (i < dwLength)
            ullSum += pbData[i];
    }
    ullSum += dwLength;
    while (ullSum > 0xFFFFu)
        ullSum = (ullSum & 0xFFFFu) + (ullSum >> 16);
    return static_cast<WORD>(~ullSum & 0xFFFFu);
}
