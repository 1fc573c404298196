// The driver's private block inside every DEVMODE: its byte layout, the
// numbered entries of its property bag, and the one rule by which every
// library finds it.
//
// The block (5956 bytes, every number little-endian):
//
//   offset  size  field
//   0       4     block size, 5956
//   4       4     signature 0x564C4E31 ("VLN1" read as a big-endian DWORD; in
//                 the block the bytes 31 4E 4C 56)
//   8       4     version, 1
//   12      4     payload size, 5900 (the bytes from offset 56 to the end)
//   16      40    reserved: written as zero, carried by convert and merge,
//                 never read
//   56      4     payload CRC: CRC-32 (Crc32::GetCrc) of the 5896 bytes at
//                 offsets 60 to 5955
//   60      2     entry count
//   62      5894  entries, then zero fill. Each entry: WORD id, WORD value
//                 length n, n value bytes; ascending id order, each id once.
//
// A payload CRC of 0 together with an entry count of 0 is the empty bag and is
// not tested against the CRC; any other payload whose CRC does not match its
// bytes holds no entries. Used size: 62 plus 4 + n for each entry, never more
// than 5956. Entry 1 is at most 5400 bytes long.
//
// Value forms: a string is its UTF-16LE code units without a terminator (a
// reader drops one terminating zero unit); a DWORD is four bytes; other
// values are raw bytes.
//
// Finding the block in a DEVMODE. The driver-private area starts dmSize bytes
// after the DEVMODE and is dmDriverExtra bytes long; the block lies at an
// offset o into that area, read from one of two WORDs of the area:
//   1. dmSize other than 220, or dmSize + dmDriverExtra beyond the bytes
//      received: no block.
//   2. First candidate, when dmDriverExtra is at least 117: the WORD at 114.
//   3. Second candidate, when dmDriverExtra is at least 11: the WORD at 8.
//   4. A candidate o is taken when o is not 0, o + 12 < dmDriverExtra, the
//      DWORD at o + 4 is the signature, the DWORD at o is 5956 and
//      o + 5956 <= dmDriverExtra, and the block does not overlap the WORD
//      that holds o. The first candidate taken wins.
// Nothing beyond min(bytes received, dmSize + dmDriverExtra) is ever read: a
// candidate or block that reaches past the bytes received is not taken.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace PrivateDevmodeBlock
{

// The header.
inline constexpr std::uint32_t kBlockSize = 5956;
inline constexpr std::uint32_t kSignature = 0x564C4E31;
inline constexpr std::uint32_t kVersion = 1;
inline constexpr std::uint32_t kPayloadSize = 5900;
inline constexpr std::size_t kBlockSizeOffset = 0;
inline constexpr std::size_t kSignatureOffset = 4;
inline constexpr std::size_t kVersionOffset = 8;
inline constexpr std::size_t kPayloadSizeOffset = 12;
inline constexpr std::size_t kReservedOffset = 16;
inline constexpr std::size_t kReservedSize = 40;
inline constexpr std::size_t kPayloadOffset = 56;
inline constexpr std::size_t kCrcOffset = 56;
inline constexpr std::size_t kCrcStart = 60;
inline constexpr std::size_t kEntryCountOffset = 60;
inline constexpr std::size_t kFirstEntryOffset = 62;
inline constexpr std::size_t kEntryHeadSize = 4;
/// The used size of a block without entries.
inline constexpr std::size_t kEmptyUsedSize = kFirstEntryOffset;
/// The longest entry 1 that any writer stores.
inline constexpr std::size_t kMaxPersistentState = 5400;

static_assert(kReservedOffset + kReservedSize == kCrcOffset);
static_assert(kPayloadOffset + kPayloadSize == kBlockSize);
static_assert(kCrcStart == kCrcOffset + 4 && kFirstEntryOffset == kEntryCountOffset + 2);

/// The entry ids in use.
enum EntryId : std::uint16_t
{
    kPersistedAttributes = 1,  ///< bytes: a PersistentAttributes state, at most 5400 bytes
    kApplicationName = 2,      ///< string: file name of the application that made the DEVMODE
    kUserPreferenceValue = 4,  ///< string: stored by the value mapper for the user preferences
    kPresenceMarker = 6,       ///< bytes: only its presence is tested
    kDefaultSource = 11,       ///< DWORD: dmDefaultSource as it was last written
    kSavedSettingsHash = 12,   ///< DWORD: hash of the saved settings the DEVMODE came from
    kDocumentEventText = 14,   ///< string: read by document events
    kDocumentEventValue = 15,  ///< DWORD: read by document events
    kIcmMethod = 19,           ///< DWORD: moved into dmICMMethod
    kApplicationVersion = 20,  ///< string: version of the application that made the DEVMODE
    kNetworkInterface = 22,    ///< string: a network-interface value of the value mapper
    kDocPropListHash = 23,     ///< DWORD: Hash32 of entry 1's document-property list state
    kSavedSettingsStamp = 24,  ///< DWORD: stamp of the saved settings the DEVMODE came from
    kPhotoWizardFlag = 25,     ///< DWORD: set on DEVMODEs of the photo-printing wizard
};

// The DEVMODEW fields that the rule reads.
inline constexpr std::size_t kDmSizeOffset = 68;
inline constexpr std::size_t kDmDriverExtraOffset = 70;
/// DEVMODEW fields up to and including dmDriverExtra.
inline constexpr std::size_t kPublicFieldsThroughDriverExtra = 72;
/// The smallest dmSize of a DEVMODE that can carry the block.
inline constexpr std::size_t kMinimumDmSize = 220;
inline constexpr std::size_t kFirstCandidateOffset = 114;
inline constexpr std::size_t kFirstCandidateMinimumExtra = 117;
inline constexpr std::size_t kSecondCandidateOffset = 8;
inline constexpr std::size_t kSecondCandidateMinimumExtra = 11;

static_assert(offsetof(DEVMODEW, dmSize) == kDmSizeOffset);
static_assert(offsetof(DEVMODEW, dmDriverExtra) == kDmDriverExtraOffset);
static_assert(kDmDriverExtraOffset + sizeof(WORD) == kPublicFieldsThroughDriverExtra);
static_assert(sizeof(DEVMODEW) == kMinimumDmSize);

inline std::uint16_t ReadU16(const BYTE* pb)
{
    std::uint16_t w;
    std::memcpy(&w, pb, sizeof w);
    return w;
}

inline std::uint32_t ReadU32(const BYTE* pb)
{
    std::uint32_t dw;
    std::memcpy(&dw, pb, sizeof dw);
    return dw;
}

inline void WriteU16(BYTE* pb, std::uint16_t w)
{
    std::memcpy(pb, &w, sizeof w);
}

inline void WriteU32(BYTE* pb, std::uint32_t dw)
{
    std::memcpy(pb, &dw, sizeof dw);
}

/// The bytes of the DEVMODE at `pbDevmode` that may be read:
/// min(cbReceived, dmSize + dmDriverExtra); 0 when the bytes received do not
/// hold the fields through dmDriverExtra or `pbDevmode` is null.
QDSUPPORT_API std::size_t GetReadableSize(const BYTE* pbDevmode, std::size_t cbReceived);

/// The block inside the DEVMODE by the rule above, or null. Never reads
/// beyond GetReadableSize.
QDSUPPORT_API const BYTE* FindInDevmode(const BYTE* pbDevmode, std::size_t cbReceived);
inline BYTE* FindInDevmode(BYTE* pbDevmode, std::size_t cbReceived)
{
    return const_cast<BYTE*>(FindInDevmode(static_cast<const BYTE*>(pbDevmode), cbReceived));
}

/// CRC-32 of the block's bytes 60 to 5955.
QDSUPPORT_API std::uint32_t ComputePayloadCrc(const BYTE* pbBlock);

/// Whether the block holds entries that can be trusted: its CRC field and
/// entry count are not both 0, and the CRC field matches the payload.
QDSUPPORT_API bool HasVerifiedEntries(const BYTE* pbBlock);

/// Writes block size, signature, version and payload size.
QDSUPPORT_API void WriteHeader(BYTE* pbBlock);

/// Writes the empty block: the header, 40 zero reserved bytes and 5900 zero
/// payload bytes.
QDSUPPORT_API void WriteEmptyBlock(BYTE* pbBlock);

/// Where a walk over the counted entries ended.
enum class EntryWalkEnd
{
    kComplete,      ///< every counted entry lies whole inside the block
    kHeadOutside,   ///< an entry's id and length would run past the block's end
    kValueOutside,  ///< an entry's value would run past the block's end
};

/// The one reader of the block's entries: calls `fnEntry(wId, pbValue,
/// cbValue)` for each counted entry in stored order, from offset 62, and
/// stops at the first entry that does not lie whole inside the block. The
/// block's 5956 bytes must be readable; the entries are not verified (see
/// HasVerifiedEntries). `pcbEnd`, when given, receives the offset after the
/// last whole entry.
template <class Fn>
EntryWalkEnd WalkEntries(const BYTE* pbBlock, Fn&& fnEntry, std::size_t* pcbEnd = nullptr)
{
    const std::size_t cEntries = ReadU16(pbBlock + kEntryCountOffset);
    std::size_t cbAt = kFirstEntryOffset;
    EntryWalkEnd eEnd = EntryWalkEnd::kComplete;
    for (std::size_t i = 0; i < cEntries; ++i)
    {
        if (cbAt + kEntryHeadSize > kBlockSize)
        {
            eEnd = EntryWalkEnd::kHeadOutside;
            break;
        }
        const std::uint16_t wId = ReadU16(pbBlock + cbAt);
        const std::size_t cbValue = ReadU16(pbBlock + cbAt + 2);
        if (cbAt + kEntryHeadSize + cbValue > kBlockSize)
        {
            eEnd = EntryWalkEnd::kValueOutside;
            break;
        }
        fnEntry(wId, pbBlock + cbAt + kEntryHeadSize, cbValue);
        cbAt += kEntryHeadSize + cbValue;
    }
    if (pcbEnd != nullptr)
        *pcbEnd = cbAt;
    return eEnd;
}

/// One entry to write: its id and its value's bytes.
struct Entry
{
    std::uint16_t wId;
    const BYTE* pbValue;  ///< may be null when cbValue is 0
    std::size_t cbValue;
};

/// The used size that these entries take: 62 plus 4 + n for each.
QDSUPPORT_API std::size_t GetUsedSize(std::span<const Entry> aoEntries);

/// The one writer of the block's entries: zeroes the payload (offsets 56 to
/// 5955), writes the entry count and the entries in the order given (ids as
/// they stand: the caller keeps them ascending and each once), then the
/// payload CRC. The header is left as it is.
/// Requires: GetUsedSize(aoEntries) <= 5956; each value at most 65535 bytes.
QDSUPPORT_API void WriteEntries(BYTE* pbBlock, std::span<const Entry> aoEntries);

/// The used size of the stored entries: 62 plus 4 + n for each counted entry;
/// a walk that reaches an offset with fewer than four bytes left counts the
/// block as full. At most 5956.
QDSUPPORT_API std::size_t GetStoredUsedSize(const BYTE* pbBlock);

}  // namespace PrivateDevmodeBlock
