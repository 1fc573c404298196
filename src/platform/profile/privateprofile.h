// The private-profile functions: settings files of named sections holding
// key=value lines, read and written by file path.
//
// Files are kept as UTF-8 text (a byte-order mark is accepted when reading,
// never written). Section and key names compare without regard to case and
// keep the spelling they have in the file; a value in matching quotes reads
// without them. Every call reads the file anew; every write replaces it whole
// through a temporary file beside it, so a failed write leaves the old file.
// Calls of one process are serialised. A file larger than kMaxProfileFile
// reads as empty and is never rewritten. Paths are Windows-form paths below
// the machine root (or real paths). Nothing here throws.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform
{

/// Profile files above this size are not read (settings files hold a few kilobytes).
constexpr std::size_t kMaxProfileFile = std::size_t{4} * 1024 * 1024;

/// Copies the value of `pszKey` in `pszSection` (or `pszDefault`, trailing
/// blanks removed, when absent; a null default is the empty text) into
/// `pszBuffer` and answers the characters copied without the terminator:
/// `nSize` - 1 when the value was cut. 0 without reading when the section,
/// the key, the buffer or the file is null or `nSize` is 0.
QDPLATFORM_API DWORD GetPrivateProfileStringW(const WCHAR* pszSection, const WCHAR* pszKey,
                                              const WCHAR* pszDefault, WCHAR* pszBuffer,
                                              DWORD nSize, const WCHAR* pszFile);

/// The value as a number (decimal with an optional sign, or hexadecimal after
/// "0x"); `iDefault` when the key is absent or does not start with a number.
QDPLATFORM_API UINT GetPrivateProfileIntW(const WCHAR* pszSection, const WCHAR* pszKey,
                                          int iDefault, const WCHAR* pszFile);

/// A structure stored as hexadecimal digit pairs followed by one checksum byte
/// (the sum of the bytes modulo 256). True when the value holds exactly
/// `cbStruct` bytes and a matching checksum; `pvStruct` is untouched otherwise.
QDPLATFORM_API bool GetPrivateProfileStructW(const WCHAR* pszSection, const WCHAR* pszKey,
                                             void* pvStruct, UINT cbStruct, const WCHAR* pszFile);

/// Sets the key, creating the file, the section and the key as needed; a null
/// key removes the section, a null value removes the key. Line breaks in a
/// value are written as blanks. False when the section or the file is null, or
/// when the file cannot be written.
QDPLATFORM_API bool WritePrivateProfileStringW(const WCHAR* pszSection, const WCHAR* pszKey,
                                               const WCHAR* pszValue, const WCHAR* pszFile);

/// One key of a batched write: a null value removes the key.
struct ProfileKey
{
    const WCHAR* pszKey;
    const WCHAR* pszValue;
};

/// Sets the keys of one section in the order given, with the result that
/// WritePrivateProfileStringW gives key by key, but replaces the file once
/// (one temporary file, one flush, one rename) for a save of several keys;
/// nothing is written when no key changes the file. False when the section
/// or the file or a key is null, or when the file cannot be written.
QDPLATFORM_API bool WritePrivateProfileKeysW(const WCHAR* pszSection,
                                             std::span<const ProfileKey> aoKeys,
                                             const WCHAR* pszFile);

/// Writes the structure in the form GetPrivateProfileStructW reads.
QDPLATFORM_API bool WritePrivateProfileStructW(const WCHAR* pszSection, const WCHAR* pszKey,
                                               const void* pvStruct, UINT cbStruct,
                                               const WCHAR* pszFile);

// The narrow section functions take and give UTF-8 text.

/// The entries of the section as a double-NUL list of "key=value" lines, cut
/// to fit `cchBuffer` bytes (the list always ends with two NULs when
/// `cchBuffer` is at least 2). Answers the bytes placed, without the final NUL:
/// `cchBuffer` - 2 when the list was cut; 0 for an absent section.
QDPLATFORM_API DWORD GetPrivateProfileSectionA(const char* pszSection, char* pszBuffer,
                                               DWORD cchBuffer, std::u16string_view sFile);

/// The section names as a double-NUL list, cut as GetPrivateProfileSectionA
/// cuts; answers the bytes placed without the final NUL.
QDPLATFORM_API DWORD GetPrivateProfileSectionNamesA(char* pszBuffer, DWORD cchBuffer,
                                                    std::u16string_view sFile);

/// Replaces the section's lines with the "key=value" entries of the double-NUL
/// list `pszData`, creating the section when missing; a null list removes the
/// section. False when the section is null or the file cannot be written.
QDPLATFORM_API bool WritePrivateProfileSectionA(const char* pszSection, const char* pszData,
                                                std::u16string_view sFile);

}  // namespace platform
