// The byte layout of a cabinet and the small helpers that read and write it,
// shared by the compressor and the decompressor of this folder.
//
// A cabinet is, in this order (all numbers little-endian):
//
//   header (36 bytes, then optional reserve fields and names)
//     0  u8[4]  signature "MSCF"
//     4  u32    reserved, 0
//     8  u32    cbCabinet: length of the whole cabinet in bytes
//    12  u32    reserved, 0
//    16  u32    coffFiles: offset of the first file entry
//    20  u32    reserved, 0
//    24  u8     minor version, 3
//    25  u8     major version, 1
//    26  u16    cFolders
//    28  u16    cFiles
//    30  u16    flags: 1 previous cabinet, 2 next cabinet, 4 reserve fields present
//    32  u16    setID
//    34  u16    iCabinet: number of this cabinet in its set
//    36  u16    cbCFHeader, u8 cbCFFolder, u8 cbCFData (only with flag 4),
//               then cbCFHeader reserved bytes
//           then, with flag 1, the previous cabinet's name and disk (each a
//           zero-terminated string), and with flag 2 the next cabinet's
//   folder entries, cFolders times (8 bytes, then cbCFFolder reserved bytes)
//     0  u32    coffCabStart: offset of the folder's first data block
//     4  u16    cCFData: number of data blocks of the folder
//     6  u16    typeCompress: low 4 bits 0 none, 1 MSZIP, 2 Quantum, 3 LZX
//   file entries, cFiles times (16 bytes, then the name)
//     0  u32    cbFile: uncompressed length of the file
//     4  u32    uoffFolderStart: offset of the file in its folder's data
//     8  u16    iFolder: folder index, or 0xFFFD/0xFFFE/0xFFFF for a file
//               continued from the previous cabinet / to the next / both
//    10  u16    date (DOS form)
//    12  u16    time (DOS form)
//    14  u16    attribs: 0x01 read-only, 0x02 hidden, 0x04 system,
//               0x20 archive, 0x40 run after extraction, 0x80 name in UTF-8
//    16  char[] name, zero-terminated, at most 255 bytes
//   data blocks of each folder (8 bytes, then cbCFData reserved bytes, then data)
//     0  u32    csum: checksum of the block (0 = none), see ComputeChecksum
//     4  u16    cbData: length of the compressed data
//     6  u16    cbUncomp: length of the data after expansion, at most 32768
//
// An MSZIP data block is the two bytes "CK" followed by raw deflate data that
// ends with a final deflate block; the expansion of each block may refer back
// into the 32768 bytes expanded before it in the same folder.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::cabinet_internal
{

inline constexpr std::uint8_t kSignature[4] = {'M', 'S', 'C', 'F'};
inline constexpr std::size_t kHeaderSize = 36;
inline constexpr std::size_t kFolderEntrySize = 8;
inline constexpr std::size_t kFileEntrySize = 16;
inline constexpr std::size_t kDataHeaderSize = 8;
inline constexpr std::uint8_t kVersionMinor = 3;
inline constexpr std::uint8_t kVersionMajor = 1;

inline constexpr std::uint16_t kFlagPreviousCabinet = 0x0001;
inline constexpr std::uint16_t kFlagNextCabinet = 0x0002;
inline constexpr std::uint16_t kFlagReservePresent = 0x0004;

inline constexpr std::uint16_t kFolderContinuedFromPrevious = 0xFFFD;
inline constexpr std::uint16_t kFolderContinuedToNext = 0xFFFE;
inline constexpr std::uint16_t kFolderContinuedPreviousAndNext = 0xFFFF;

inline constexpr std::uint16_t kCompressionMask = 0x000F;

/// Largest expanded length of one data block.
inline constexpr std::size_t kMaxBlockUncompressed = 32768;
/// Largest compressed length of one data block that the readers accept.
inline constexpr std::size_t kMaxBlockCompressed = 32768 + 6144;
/// Longest name (file, cabinet, disk) without its terminating zero.
inline constexpr std::size_t kMaxNameLength = 255;

inline std::uint16_t GetU16(const std::uint8_t* pb)
{
    return static_cast<std::uint16_t>(pb[0] | (pb[1] << 8));
}

inline std::uint32_t GetU32(const std::uint8_t* pb)
{
    return static_cast<std::uint32_t>(pb[0]) | (static_cast<std::uint32_t>(pb[1]) << 8) |
           (static_cast<std::uint32_t>(pb[2]) << 16) | (static_cast<std::uint32_t>(pb[3]) << 24);
}

inline void PutU16(std::uint8_t* pb, std::uint16_t w)
{
    pb[0] = static_cast<std::uint8_t>(w);
    pb[1] = static_cast<std::uint8_t>(w >> 8);
}

inline void PutU32(std::uint8_t* pb, std::uint32_t dw)
{
    pb[0] = static_cast<std::uint8_t>(dw);
    pb[1] = static_cast<std::uint8_t>(dw >> 8);
    pb[2] = static_cast<std::uint8_t>(dw >> 16);
    pb[3] = static_cast<std::uint8_t>(dw >> 24);
}

/// The published data-block checksum step: the XOR of the bytes taken as
/// little-endian 32-bit words, seeded with `dwSeed`; the one to three bytes
/// left over form one more word with the first of them as its most
/// significant byte. A block's checksum is this over the compressed data
/// (seed 0), then over the four bytes cbData and cbUncomp, seeded with the
/// first result.
std::uint32_t ComputeChecksum(const std::uint8_t* pbData, std::size_t cbData, std::uint32_t dwSeed);

/// The checksum stored in a data block's csum field.
std::uint32_t ComputeBlockChecksum(const std::uint8_t* pbData, std::uint16_t cbData,
                                   std::uint16_t cbUncomp);

}  // namespace platform::cabinet_internal
