// The CRC-32 checksum that guards stored files, registry caches, printer data
// and private print records throughout the system.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"

/// The standard reflected CRC-32 (polynomial 0xEDB88320), the checksum that
/// zlib, PNG and the cabinet format compute. Stateless: safe to call from any
/// thread at once; never throws.
class QDSUPPORT_API Crc32 final
{
public:
    Crc32() = delete;

    /// CRC-32 of `dwLength` bytes at `pbData` with the register starting at
    /// `dwSeed`; returns the complement of the final register. With seed s the
    /// result equals zlib's crc32(s ^ 0xFFFFFFFF, data, length), so a sum is
    /// continued by passing the complement of the previous result:
    /// GetCrc(b, nb, ~GetCrc(a, na)) is the CRC-32 of a followed by b.
    /// Null data counts as no bytes (the result is then ~dwSeed).
    static DWORD GetCrc(const BYTE* pbData, DWORD dwLength, DWORD dwSeed);

    /// The common CRC-32 of the bytes: GetCrc with seed 0xFFFFFFFF.
    static DWORD GetCrc(const BYTE* pbData, DWORD dwLength);
};
