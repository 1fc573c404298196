// Data protection for the current user: bytes sealed so that only the same
// user on the same machine root can open them again.
//
// Sealed data is AES-256-GCM under a key of the user's own: 32 random bytes in
// "C:\Users\<name>\AppData\Roaming\Velkor\Protect\<user SID>.key", made on
// first use with mode 0600 and never followed through a link. A process reads
// each key file once and keeps the key in memory (wiped by
// ForgetProtectionKeys), so a key file changed later is seen by the next
// process only. The user is the calling thread's effective token. The layout
// of sealed data:
//   "QDP1"                 4 bytes, the format
//   nonce                  12 bytes
//   description length    u32 little-endian, in UTF-16 units
//   description            UTF-16LE
//   cipher text            as long as the data
//   tag                    16 bytes
// The format, the nonce, the description and the caller's entropy are
// authenticated with the data, so a changed description or another entropy
// makes the data unreadable. Nothing here throws.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform
{

/// The unprotect flag that forbids a prompt; there is never one here.
inline constexpr DWORD CRYPTPROTECT_UI_FORBIDDEN = 0x1;

/// Drops the keys this process keeps (the users' keys and the machine secret
/// of machinecheckvalue.h); the next use reads the key file again.
QDPLATFORM_API void ForgetProtectionKeys();

/// Seals `vbData`. FALSE with the last error set when the user's key cannot be
/// made or read (ERROR_ACCESS_DENIED for a key file that others may read).
QDPLATFORM_API BOOL CryptProtectData(std::span<const std::uint8_t> vbData,
                                     std::u16string_view sDescription,
                                     std::span<const std::uint8_t> vbEntropy, DWORD dwFlags,
                                     std::vector<std::uint8_t>& vbSealed);

/// Opens sealed data. FALSE with ERROR_INVALID_DATA for data that is damaged,
/// sealed by another user, or sealed with another entropy; the outputs are
/// then left empty.
QDPLATFORM_API BOOL CryptUnprotectData(std::span<const std::uint8_t> vbSealed,
                                       std::u16string* psDescription,
                                       std::span<const std::uint8_t> vbEntropy, DWORD dwFlags,
                                       std::vector<std::uint8_t>& vbData);

}  // namespace platform
