// The rule that finds the driver's private block in a DEVMODE, the header
// and checksum helpers that every reader and writer of the block shares, and
// the one writer of its entries.
#include "utilities/utilitiesdll/privatedevmodeblock.h"

#include "utilities/utilitiesdll/crc32.h"

#include <algorithm>

namespace PrivateDevmodeBlock
{

std::size_t GetReadableSize(const BYTE* pbDevmode, std::size_t cbReceived)
{
    if (pbDevmode == nullptr || cbReceived < kPublicFieldsThroughDriverExtra)
        return 0;
    const std::size_t cbClaimed =
        std::size_t{ReadU16(pbDevmode + kDmSizeOffset)} + ReadU16(pbDevmode + kDmDriverExtraOffset);
    return std::min(cbReceived, cbClaimed);
}

const BYTE* FindInDevmode(const BYTE* pbDevmode, std::size_t cbReceived)
{
    const std::size_t cbReadable = GetReadableSize(pbDevmode, cbReceived);
    if (cbReadable == 0)
        return nullptr;
    const std::size_t cbSize = ReadU16(pbDevmode + kDmSizeOffset);
    const std::size_t cbExtra = ReadU16(pbDevmode + kDmDriverExtraOffset);
    // A public part of another size than this system's, or a driver-private
    // area that reaches past the bytes received, is no DEVMODE of this driver.
    if (cbSize != kMinimumDmSize || cbSize + cbExtra > cbReceived)
        return nullptr;
    const BYTE* pbExtra = pbDevmode + cbSize;
    // The bytes of the driver-private area that were actually received.
    const std::size_t cbExtraReadable = cbReadable > cbSize ? cbReadable - cbSize : 0;
    static const struct
    {
        std::size_t iOffset;
        std::size_t cbMinimum;
    } s_aCandidates[] = {{kFirstCandidateOffset, kFirstCandidateMinimumExtra},
                         {kSecondCandidateOffset, kSecondCandidateMinimumExtra}};
    for (const auto& oCandidate : s_aCandidates)
    {
        if (cbExtra < oCandidate.cbMinimum || cbExtraReadable < oCandidate.iOffset + 2)
            continue;
        const std::size_t o = ReadU16(pbExtra + oCandidate.iOffset);
        if (o == 0 || o + 12 >= cbExtra || o + kBlockSize > cbExtra ||
            o + kBlockSize > cbExtraReadable)
            continue;
        // A block that holds the WORD locating it would move or lose itself
        // at its first write.
        if (o < oCandidate.iOffset + 2 && oCandidate.iOffset < o + kBlockSize)
            continue;
        if (ReadU32(pbExtra + o + kSignatureOffset) == kSignature &&
            ReadU32(pbExtra + o + kBlockSizeOffset) == kBlockSize)
            return pbExtra + o;
    }
    return nullptr;
}

std::uint32_t ComputePayloadCrc(const BYTE* pbBlock)
{
    return Crc32::GetCrc(pbBlock + kCrcStart, static_cast<DWORD>(kBlockSize - kCrcStart));
}

bool HasVerifiedEntries(const BYTE* pbBlock)
{
    const std::uint32_t uiCrc = ReadU32(pbBlock + kCrcOffset);
    const std::uint16_t wCount = ReadU16(pbBlock + kEntryCountOffset);
    if (uiCrc == 0 && wCount == 0)
        return false;
    return uiCrc == ComputePayloadCrc(pbBlock);
}

void WriteHeader(BYTE* pbBlock)
{
    WriteU32(pbBlock + kBlockSizeOffset, kBlockSize);
    WriteU32(pbBlock + kSignatureOffset, kSignature);
    WriteU32(pbBlock + kVersionOffset, kVersion);
    WriteU32(pbBlock + kPayloadSizeOffset, kPayloadSize);
}

void WriteEmptyBlock(BYTE* pbBlock)
{
    std::memset(pbBlock, 0, kBlockSize);
    WriteHeader(pbBlock);
}

std::size_t GetUsedSize(std::span<const Entry> aoEntries)
{
    std::size_t cbUsed = kEmptyUsedSize;
    for (const Entry& o : aoEntries)
        cbUsed += kEntryHeadSize + o.cbValue;
    return cbUsed;
}

void WriteEntries(BYTE* pbBlock, std::span<const Entry> aoEntries)
{
    std::memset(pbBlock + kPayloadOffset, 0, kPayloadSize);
    WriteU16(pbBlock + kEntryCountOffset, static_cast<std::uint16_t>(aoEntries.size()));
    std::size_t cbAt = kFirstEntryOffset;
    for (const Entry& o : aoEntries)
    {
        WriteU16(pbBlock + cbAt, o.wId);
        WriteU16(pbBlock + cbAt + 2, static_cast<std::uint16_t>(o.cbValue));
        if (o.cbValue != 0)
            std::memcpy(pbBlock + cbAt + kEntryHeadSize, o.pbValue, o.cbValue);
        cbAt += kEntryHeadSize + o.cbValue;
    }
    WriteU32(pbBlock + kCrcOffset, ComputePayloadCrc(pbBlock));
}

std::size_t GetStoredUsedSize(const BYTE* pbBlock)
{
    // An entry that does not lie whole inside the block counts it as full.
    std::size_t cbEnd = 0;
    if (WalkEntries(
            pbBlock, [](std::uint16_t, const BYTE*, std::size_t) {}, &cbEnd) !=
        EntryWalkEnd::kComplete)
        return kBlockSize;
    return cbEnd;
}

}  // namespace PrivateDevmodeBlock
