// Text helpers of the platform layer: UTF-8 and UTF-16 conversion at the
// boundary to Linux (file names, logs) and the upper-casing that names of files
// and named objects compare by. The system's own text utilities live in
// qdsupport; these serve the platform services alone.
#pragma once

#include "platform/exports.h"

#include <string>
#include <string_view>

namespace platform
{

/// UTF-16 to UTF-8. An unpaired surrogate becomes U+FFFD.
QDPLATFORM_API std::string Utf16ToUtf8(std::u16string_view sText);

/// UTF-8 to UTF-16. A malformed or overlong sequence becomes one U+FFFD per
/// offending byte; nothing is dropped silently.
QDPLATFORM_API std::u16string Utf8ToUtf16(std::string_view sText);

/// The upper-case form of one UTF-16 unit, as file and object names compare:
/// ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic letters; every other
/// unit is its own upper case.
QDPLATFORM_API char16_t UpperCaseUnit(char16_t cUnit);

/// `sText` with every unit upper-cased by UpperCaseUnit.
QDPLATFORM_API std::u16string UpperCase(std::u16string_view sText);

/// Compares the upper-cased forms unit by unit: negative, 0 or positive.
QDPLATFORM_API int CompareUpperCase(std::u16string_view sLeft, std::u16string_view sRight);

/// A name of a named object as a file name: upper-cased, UTF-8, every byte
/// outside [A-Za-z0-9._-] written as %XX. Callers shorten long results.
QDPLATFORM_API std::string EscapeForFileName(std::u16string_view sName);

}  // namespace platform
