// MSZIP data blocks over zlib: the encoder that the compressor uses and the
// decoder that the decompressor uses.
#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::cabinet_internal
{

/// Turns the bytes of one folder, block by block, into MSZIP data blocks:
/// "CK" followed by raw deflate data that ends with a final deflate block.
/// One deflate stream runs through the whole folder, so every block may refer
/// back into the bytes of the blocks before it, as MSZIP allows; each block is
/// ended by a sync flush (byte-aligned) and an empty final block (03 00).
class MszipEncoder final
{
public:
    MszipEncoder() = default;
    ~MszipEncoder();
    MszipEncoder(const MszipEncoder&) = delete;
    MszipEncoder& operator=(const MszipEncoder&) = delete;

    /// Starts a new folder: the next block refers to nothing before it.
    /// False when zlib cannot be set up (out of memory).
    bool StartFolder();

    /// Encodes `cb` bytes (at most 32768) into `vbOut`, replacing its content.
    /// False when zlib fails.
    bool EncodeBlock(const std::uint8_t* pb, std::size_t cb, std::vector<std::uint8_t>& vbOut);

private:
    z_stream m_oStream{};
    bool m_fInitialized = false;
};

/// Expands the MSZIP data blocks of one folder in order. Each block is expanded
/// with the last 32768 bytes expanded before it in the folder as history (zlib's
/// own window, kept from block to block), so blocks made by other writers (one
/// deflate stream per block) are read too.
class MszipDecoder final
{
public:
    MszipDecoder() = default;
    ~MszipDecoder();
    MszipDecoder(const MszipDecoder&) = delete;
    MszipDecoder& operator=(const MszipDecoder&) = delete;

    /// Starts a new folder: forgets the history. False when zlib cannot be set up.
    bool StartFolder();

    /// Expands one block into exactly `cbOut` bytes at `pbOut`. False when the
    /// block does not start with "CK", is not valid deflate data, or expands to
    /// another length.
    bool DecodeBlock(const std::uint8_t* pb, std::size_t cb, std::uint8_t* pbOut,
                     std::size_t cbOut);

private:
    z_stream m_oStream{};
    bool m_fInitialized = false;
    bool m_fFirstBlock = true;  ///< the folder's next block is its first
};

}  // namespace platform::cabinet_internal
