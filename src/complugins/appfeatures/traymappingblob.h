// TrayMappingBlob: the stored form of the user's tray mappings of a printer,
// printer data "TrayMappings" (REG_BINARY) with its checksum beside it in
// "TrayMappingCRC" (REG_DWORD).
//
// "TrayMappings" holds the blob below compressed as one bare cabinet
// (`CabCompressedBuffer::CompressBuffer`: one MSZIP folder of one file). The
// blob, after expansion (integers little-endian, texts UTF-16LE and
// zero-terminated inside their fields):
//   +0    u32  CRC-32 of the whole blob computed with this field set to 0,
//              register seeded 0x534B47AE; "TrayMappingCRC" holds the same
//   +4    u32  entry count N
//   +8    512  mapping text, 256 UTF-16 units (at most 255 kept)
//   +520  u32  version, 1
//   +524  N entries of 178 bytes:
//         +0    u16  Windows bin number
//         +2    128  tray keyword: the "input-tray" value's keyword, 64 units
//                    (at most 63 kept)
//         +130  48   bin name, 24 units (at most 23 kept)
#pragma once

#include "platform/wintypes.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <vector>

/// One entry of the blob.
struct TrayMappingEntry
{
    WORD wBin = 0;
    CVString sTrayKeyword;
    CVString sName;
};

/// Stateless. Nothing throws: a blob that cannot be read is answered by its
/// fault.
class TrayMappingBlob final
{
public:
    TrayMappingBlob() = delete;

    static constexpr const char16_t* s_pszMappingsValue = u"TrayMappings";
    static constexpr const char16_t* s_pszCrcValue = u"TrayMappingCRC";
    static constexpr DWORD s_dwCrcSeed = 0x534B47AE;
    static constexpr DWORD s_dwVersion = 1;
    static constexpr DWORD s_cbHeader = 524;
    static constexpr DWORD s_cbEntry = 178;
    static constexpr DWORD s_cchText = 256;
    static constexpr DWORD s_cchKeyword = 64;
    static constexpr DWORD s_cchName = 24;

    /// Why a blob was refused.
    enum ParseResultEnum : int
    {
        PARSE_OK = 0,
        PARSE_TOO_SHORT,    ///< shorter than its header or than 524 + 178 x count
        PARSE_BAD_CRC,      ///< the computed CRC is not the stored one
        PARSE_BAD_VERSION,  ///< version other than 1
    };

    /// The blob of the text and entries, its CRC field filled in; texts are
    /// cut to their fields.
    static ByteBuffer Build(const CVString& sText, const std::vector<TrayMappingEntry>& voEntries);
    /// The CRC of a blob, its CRC field counted as 0 (0 for fewer than 4 bytes).
    static DWORD ComputeCrc(const ByteBuffer& oBlob);
    /// Reads a blob against the stored "TrayMappingCRC"; with PARSE_OK the
    /// text and entries are replaced, otherwise they are left as they were.
    static ParseResultEnum Parse(const ByteBuffer& oBlob, DWORD dwStoredCrc, CVString& sText,
                                 std::vector<TrayMappingEntry>& voEntries);

    /// The stored form of a blob.
    static ByteBuffer Compress(const ByteBuffer& oBlob);
    /// The blob of a stored form; false (`oBlob` empty) when it does not expand.
    static bool Expand(const ByteBuffer& oStored, ByteBuffer& oBlob);
};
