// The 16-bit ones'-complement checksum of a byte block.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"

/// A 16-bit ones'-complement sum over little-endian words, with the length
/// added in. Stateless; never throws.
class QDSUPPORT_API Checksum final
{
public:
    Checksum() = delete;

    /// The complement of the folded sum of: each whole pair of bytes as a
    /// little-endian word, the last byte of an odd length, and the length
    /// itself. No bytes (or null data with length 0) give 0xFFFF.
    /// Requires: pbData holds dwLength bytes.
    static WORD GetChecksum(const BYTE* pbData, DWORD dwLength);
};
