// The table of DEVMODEs that every finder of the private block is tested
// with, so that all libraries keep one rule. Used by tests only.
#pragma once

#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/privatedevmodeblock.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace privatedevmodeblocktest
{

/// One DEVMODE and where its block must be found.
struct FindBlockCase
{
    const char* pszCase;
    ByteBuffer oDevmode;         ///< the bytes received
    std::ptrdiff_t iExpectedAt;  ///< offset of the block from the DEVMODE's start, -1: none
};

/// A DEVMODE of `cbReceived` bytes with dmSize and dmDriverExtra as given, the
/// WORDs at offsets 8 and 114 of the driver-private area as given (when they
/// lie in the bytes), and a block header (size field `uiSizeField`, the
/// signature) at each offset of `viHeadersAt` into that area.
inline ByteBuffer MakeDevmode(std::size_t cbSize, std::size_t cbExtra, std::size_t cbReceived,
                              std::uint16_t wAt8, std::uint16_t wAt114,
                              const std::vector<std::size_t>& viHeadersAt,
                              std::uint32_t uiSizeField = PrivateDevmodeBlock::kBlockSize)
{
    namespace Block = PrivateDevmodeBlock;
    ByteBuffer oBytes(cbReceived, 0);
    const auto Put16 = [&](std::size_t i, std::uint16_t w)
    {
        if (i + 2 <= oBytes.size())
            Block::WriteU16(oBytes.data() + i, w);
    };
    const auto Put32 = [&](std::size_t i, std::uint32_t dw)
    {
        if (i + 4 <= oBytes.size())
            Block::WriteU32(oBytes.data() + i, dw);
    };
    Put16(Block::kDmSizeOffset, static_cast<std::uint16_t>(cbSize));
    Put16(Block::kDmDriverExtraOffset, static_cast<std::uint16_t>(cbExtra));
    Put16(cbSize + 8, wAt8);
    Put16(cbSize + 114, wAt114);
    for (const std::size_t iAt : viHeadersAt)
    {
        Put32(cbSize + iAt, uiSizeField);
        Put32(cbSize + iAt + 4, Block::kSignature);
    }
    return oBytes;
}

/// The cases: each finder must answer iExpectedAt for the bytes given.
inline std::vector<FindBlockCase> FindBlockCases()
{
    constexpr std::size_t kBlock = PrivateDevmodeBlock::kBlockSize;
    constexpr std::ptrdiff_t kNone = -1;
    const auto At = [](std::size_t cbSize, std::size_t o)
    { return static_cast<std::ptrdiff_t>(cbSize + o); };
    return {
        {"dmSize 220 finds the block",
         MakeDevmode(220, 24 + kBlock, 220 + 24 + kBlock, 24, 0, {24}), At(220, 24)},
        {"dmSize 219 has no block", MakeDevmode(219, 24 + kBlock, 219 + 24 + kBlock, 24, 0, {24}),
         kNone},
        {"both candidates valid: the offset at 114 wins",
         MakeDevmode(220, 200 + kBlock, 220 + 200 + kBlock, 24, 200, {24, 200}), At(220, 200)},
        {"a wrong block at 114's offset falls back to the offset at 8",
         MakeDevmode(220, 200 + kBlock, 220 + 200 + kBlock, 24, 300, {24}), At(220, 24)},
        {"dmDriverExtra exactly offset + 5956",
         MakeDevmode(220, 130 + kBlock, 220 + 130 + kBlock, 0, 130, {130}), At(220, 130)},
        {"dmDriverExtra one byte less than offset + 5956",
         MakeDevmode(220, 130 + kBlock - 1, 220 + 130 + kBlock, 0, 130, {130}), kNone},
        {"a size field of 5955",
         MakeDevmode(220, 24 + kBlock, 220 + 24 + kBlock, 24, 0, {24}, 5955), kNone},
        {"a short buffer that claims more",
         MakeDevmode(220, 24 + kBlock, 220 + 24 + kBlock - 1, 24, 0, {24}), kNone},
        {"a buffer that ends inside the candidate at 114",
         MakeDevmode(220, 24 + kBlock, 220 + 115, 24, 24, {24}), kNone},
        {"a driver-private area of 116 bytes is searched through offset 8 only",
         MakeDevmode(220, 116, 220 + 116, 8, 8, {8}), kNone},
        {"offset 0 is no block", MakeDevmode(220, kBlock + 24, 220 + 24 + kBlock, 0, 0, {0}),
         kNone},
        {"fewer bytes than the fields through dmDriverExtra", MakeDevmode(220, 0, 71, 0, 0, {}),
         kNone},
        {"a driver-private area shorter than offset + 12",
         MakeDevmode(220, 20, 220 + 24 + kBlock, 10, 0, {10}), kNone},
        {"dmSize 221 has no block", MakeDevmode(221, 24 + kBlock, 221 + 24 + kBlock, 24, 0, {24}),
         kNone},
        {"dmSize and dmDriverExtra claim a byte more than received",
         MakeDevmode(220, 25 + kBlock, 220 + 24 + kBlock, 24, 0, {24}), kNone},
        {"a block over the WORD at 114 that locates it",
         MakeDevmode(220, 24 + kBlock, 220 + 24 + kBlock, 0, 24, {24}), kNone},
        {"a block right after the WORD at 114",
         MakeDevmode(220, 116 + kBlock, 220 + 116 + kBlock, 0, 116, {116}), At(220, 116)},
        {"a block over its own WORD at 114 falls back to the offset at 8",
         MakeDevmode(220, 24 + kBlock, 220 + 24 + kBlock, 24, 24, {24}), At(220, 24)},
    };
}

}  // namespace privatedevmodeblocktest
