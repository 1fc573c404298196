// Check values that the data protection service of the machine makes and
// tests for the calling user: HMAC-SHA-256 under a machine secret that no
// user can read, so that a value written by hand, or computed from what the
// user knows, never passes the test.
//
// The machine secret is 32 random bytes, the file "S-1-5-18.key" of the
// local system's profile folder
// "C:\Windows\System32\config\systemprofile\AppData\Roaming\Velkor\Protect",
// made on first use with mode 0600: written whole beside its place and
// renamed into it under a lock of its folder, which every process that finds
// none (or a damaged one, left by a crash) takes before it reads again, so
// all the processes of a machine use the one that stands. Every folder on
// the way from the machine root is opened without following a link. That
// folder carries a record owned by the local system with an access list that
// grants the local system alone ("O:S-1-5-18D:(A;OICI;0x1f01ff;S-1-5-18)"),
// so that no user's token opens the file through the file services; only
// this service reads it, as the service that holds it would. The record is
// set before anything in the folder is trusted: the first use on a machine
// root (any process that finds the folder without it) sets it under the
// folder's lock and makes a new secret over whatever file it finds there,
// which may be a user's.
//
// A check value is bound to the purpose that the caller names and to the
// calling thread's effective user (its SID): the key of one value is
// HMAC-SHA-256(secret, "QDMC1" 0 purpose 0 0 SID), the texts UTF-16LE; the
// value is HMAC-SHA-256(that key, data). A value made for one user or one
// purpose never passes the test for another. Nothing here throws.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace platform
{

/// Bytes of a check value.
inline constexpr std::size_t MACHINE_CHECK_VALUE_BYTES = 32;

/// The check value of `vbData` for `sPurpose` and the calling user. FALSE with
/// the last error set (and `vbValue` empty) when the machine secret cannot be
/// made or read, or its folder's access list cannot be set.
QDPLATFORM_API BOOL MakeMachineCheckValue(std::u16string_view sPurpose,
                                          std::span<const std::uint8_t> vbData,
                                          std::vector<std::uint8_t>& vbValue);

/// Whether `vbValue` is the check value of `vbData` for `sPurpose` and the
/// calling user (compared in constant time). FALSE as well when the secret
/// cannot be read.
QDPLATFORM_API BOOL TestMachineCheckValue(std::u16string_view sPurpose,
                                          std::span<const std::uint8_t> vbData,
                                          std::span<const std::uint8_t> vbValue);

/// The Windows-form path of the machine secret's file.
QDPLATFORM_API std::u16string GetMachineSecretFilePath();

/// Drops the secret this process keeps (ForgetProtectionKeys calls it).
void ForgetMachineSecret();

}  // namespace platform
