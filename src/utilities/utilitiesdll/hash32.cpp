// Hash32: CRC-32 XOR ELF hash.
#include "utilities/utilitiesdll/hash32.h"

#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/crc32.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

namespace
{

// The ELF object-file hash: four bits in per byte, the top nibble folded back.
DWORD ElfHash(const BYTE* pbData, DWORD dwLength)
{
    DWORD dwHash = 0;
    for (DWORD i = 0; i < dwLength; ++i)
    {
        dwHash = (dwHash << 4) + pbData[i];
        const DWORD dwHigh = dwHash & 0xF0000000u;
        if (dwHigh != 0)
            dwHash ^= dwHigh >> 24;
        dwHash &= ~dwHigh;
    }
    return dwHash;
}

}  // namespace

DWORD Hash32::GetHash32(const BYTE* pbData, DWORD dwLength)
{
    if (pbData == nullptr || dwLength == 0)
        return 0;
    const DWORD dwHash = Crc32::GetCrc(pbData, dwLength) ^ ElfHash(pbData, dwLength);
    return dwHash == 0 ? 1 : dwHash;
}

DWORD Hash32::GetHash32(const ByteBuffer& oData)
{
    if (oData.empty())
        return 0;
    return GetHash32(oData.data(), static_cast<DWORD>(oData.size()));
}

DWORD Hash32::GetHash32(const CVString& sText)
{
    // The characters in memory are the UTF-16LE bytes on this little-endian target.
    static_assert(std::endian::native == std::endian::little);
    return GetHash32(reinterpret_cast<const BYTE*>(sText.GetString()),
                     static_cast<DWORD>(sText.GetLength()) * 2);
}

DWORD Hash32::GetHash32(const DEVMODEW* pDevmode, DWORD cbReceived)
{
    if (pDevmode == nullptr)
        return 0;
    const auto* pbRecord = reinterpret_cast<const BYTE*>(pDevmode);
    // The size fields are read only when they lie inside what was received,
    // and bytewise, since a short record is not a whole DEVMODEW object.
    constexpr DWORD kcbSizeFields = offsetof(DEVMODEW, dmDriverExtra) + sizeof(WORD);
    if (cbReceived < kcbSizeFields)
        return GetHash32(pbRecord, cbReceived);
    WORD wSize = 0;
    WORD wDriverExtra = 0;
    std::memcpy(&wSize, pbRecord + offsetof(DEVMODEW, dmSize), sizeof wSize);
    std::memcpy(&wDriverExtra, pbRecord + offsetof(DEVMODEW, dmDriverExtra), sizeof wDriverExtra);
    const DWORD dwClaimed = static_cast<DWORD>(wSize) + wDriverExtra;
    return GetHash32(pbRecord, std::min(dwClaimed, cbReceived));
}

DWORD Hash32::AddToHash32(DWORD dwPrevious, const BYTE* pbData, DWORD dwLength)
{
    const DWORD dwAdded = GetHash32(pbData, dwLength);
    const DWORD dwSum = dwPrevious + dwAdded;
    if (dwSum == 0 && (dwPrevious != 0 || dwAdded != 0))
        return 0xFFFFFFFFu;
    return dwSum;
}

WORD Hash32::GetHash16(const BYTE* pbData, DWORD dwLength)
{
    return Hash16FromHash32(GetHash32(pbData, dwLength));
}

WORD Hash32::Hash16FromHash32(DWORD dwHash)
{
    return static_cast<WORD>((dwHash >> 16) + dwHash);
}
