// Message digests: the stand-in for the system's cryptographic hashing
// (acquire a context, create a hash, hash data, read the value).
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"

#include <cstdint>
#include <span>
#include <vector>

namespace platform
{

/// The digests offered (the system's algorithm identifiers).
enum HashAlgorithmEnum : DWORD
{
    CALG_MD5 = 0x00008003,
    CALG_SHA1 = 0x00008004,
    CALG_SHA_256 = 0x0000800C,
};

/// The digest of `vbData`; FALSE with ERROR_INVALID_PARAMETER for another
/// algorithm, `vbDigest` then empty.
QDPLATFORM_API BOOL HashData(HashAlgorithmEnum eAlgorithm, std::span<const std::uint8_t> vbData,
                             std::vector<std::uint8_t>& vbDigest);

}  // namespace platform
