// The 32-bit fingerprint used as a cache key for print records and byte blocks.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"

class ByteBuffer;
class CVString;

/// A 32-bit fingerprint of bytes: the CRC-32 of the bytes combined with their
/// ELF hash, so that two different blocks rarely share a key. A block of no
/// bytes hashes to 0 and any other block never does, so 0 can mean "no key".
/// Stateless: safe to call from any thread; never throws.
class QDSUPPORT_API Hash32 final
{
public:
    Hash32() = delete;

    /// 0 for null data or no bytes; otherwise Crc32::GetCrc of the bytes XOR
    /// their ELF hash, where a result of 0 becomes 1.
    static DWORD GetHash32(const BYTE* pbData, DWORD dwLength);

    /// Of the buffer's bytes (0 when it is empty).
    static DWORD GetHash32(const ByteBuffer& oData);

    /// Of the text's UTF-16LE units (two bytes each, no terminator).
    static DWORD GetHash32(const CVString& sText);

    /// The hash of a device-mode record: its public part and the private part
    /// that follows (dmSize + dmDriverExtra bytes), but never more than the
    /// `cbReceived` bytes that the caller actually holds at `pDevmode`, whatever
    /// the record's own size fields claim. A record too short to hold its size
    /// fields is hashed over the bytes received. 0 for null.
    static DWORD GetHash32(const DEVMODEW* pDevmode, DWORD cbReceived);

    /// previous + GetHash32(data) modulo 2^32; a sum of 0 becomes 0xFFFFFFFF
    /// unless both terms were 0, so a running hash stays non-zero once it has
    /// seen bytes.
    static DWORD AddToHash32(DWORD dwPrevious, const BYTE* pbData, DWORD dwLength);

    /// Hash16FromHash32 of GetHash32.
    static WORD GetHash16(const BYTE* pbData, DWORD dwLength);

    /// The two 16-bit halves of `dwHash` added, modulo 65536.
    static WORD Hash16FromHash32(DWORD dwHash);
};
