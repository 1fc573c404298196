// Conversions between UTF-16 and the two 8-bit encodings the system uses: the
// ANSI code page (Windows-1252, by the tables in the .cpp) and UTF-8.
#pragma once

#include "platform/exports.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

/// Stateless conversions between UTF-16 and 8-bit text. Never throw except for
/// `std::bad_alloc`.
///
/// ANSI (Windows-1252): one byte is one UTF-16 unit and back. The five bytes
/// the code page leaves undefined (81 8D 8F 90 9D) map to the C1 controls of
/// the same value, as the platform's conversion does. A unit the code page
/// cannot show becomes '?', one byte per unit (a surrogate pair gives "??").
///
/// UTF-8: decoding replaces every ill-formed sequence (overlong forms,
/// surrogates, values above U+10FFFF, truncated sequences) by U+FFFD, one per
/// maximal ill-formed subpart; encoding turns an unpaired surrogate into
/// U+FFFD.
class QDSUPPORT_API CodePageConversion final
{
public:
    /// Code page numbers that conversions accept.
    static constexpr unsigned s_uiAnsi = 0;  ///< the ANSI code page (CP_ACP)
    static constexpr unsigned s_uiWindows1252 = 1252;
    static constexpr unsigned s_uiUsAscii = 20127;
    static constexpr unsigned s_uiUtf8 = 65001;

    /// The UTF-16 unit for one byte of ANSI text.
    static char16_t AnsiByteToUnit(std::uint8_t byValue);
    /// The ANSI byte for one unit; false (and '?') when the code page lacks it.
    static bool UnitToAnsiByte(char16_t chUnit, std::uint8_t& byOut);

    static std::u16string AnsiToUtf16(std::string_view sAnsi);
    /// Writes `sAnsi.size()` units to `pchOut`.
    static void AnsiToUtf16(std::string_view sAnsi, char16_t* pchOut);
    static std::string Utf16ToAnsi(std::u16string_view sText);
    /// Writes `sText.size()` bytes to `pchOut`.
    static void Utf16ToAnsi(std::u16string_view sText, char* pchOut);

    static std::u16string Utf8ToUtf16(std::string_view sUtf8);
    static std::string Utf16ToUtf8(std::u16string_view sText);

    /// Converts to code page `uiCodePage` (0, 1252, 20127 or 65001); false for
    /// any other code page.
    static bool Utf16ToCodePage(std::u16string_view sText, unsigned uiCodePage, std::string& sOut);
};
