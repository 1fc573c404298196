// The data-block checksum of the cabinet format.
#include "platform/cabinet/cabinetformat_internal.h"

#include <bit>
#include <cstring>

namespace platform::cabinet_internal
{

std::uint32_t ComputeChecksum(const std::uint8_t* pbData, std::size_t cbData, std::uint32_t dwSeed)
{
    std::uint32_t dwSum = dwSeed;
    std::size_t cWords = cbData / 4;
    if constexpr (std::endian::native == std::endian::little)
    {
        // Two little-endian words at a time: the XOR of the 64-bit values
        // folds to the XOR of their 32-bit halves, and the loop vectorises.
        std::uint64_t qwSum = 0;
        for (; cWords >= 2; cWords -= 2, pbData += 8)
        {
            std::uint64_t qw;
            std::memcpy(&qw, pbData, sizeof(qw));
            qwSum ^= qw;
        }
        dwSum ^= static_cast<std::uint32_t>(qwSum) ^ static_cast<std::uint32_t>(qwSum >> 32);
    }
    for (; cWords > 0; --cWords, pbData += 4)
        dwSum ^= GetU32(pbData);

    std::uint32_t dwRest = 0;
    switch (cbData & 3)
    {
        case 3:
            dwRest |= static_cast<std::uint32_t>(*pbData++) << 16;
            [[fallthrough]];
        case 2:
            dwRest |= static_cast<std::uint32_t>(*pbData++) << 8;
            [[fallthrough]];
        case 1:
            dwRest |= *pbData;
            break;
        default:
            break;
    }
    return dwSum ^ dwRest;
}

std::uint32_t ComputeBlockChecksum(const std::uint8_t* pbData, std::uint16_t cbData,
                                   std::uint16_t cbUncomp)
{
    std::uint8_t abSizes[4];
    PutU16(abSizes, cbData);
    PutU16(abSizes + 2, cbUncomp);
    return ComputeChecksum(abSizes, sizeof(abSizes), ComputeChecksum(pbData, cbData, 0));
}

}  // namespace platform::cabinet_internal
