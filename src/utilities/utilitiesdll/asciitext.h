// UTF-8 text compared with a zero-terminated ASCII constant, neither
// converted nor measured first.
#pragma once

#include <cstddef>
#include <string_view>

/// Whether `sUtf8` is exactly the ASCII text `pszAscii`. Each unit of an ASCII
/// text is one byte of its UTF-8 form, so a text holding any other byte, or
/// an embedded 0, matches nothing; the comparison stops at the first
/// difference.
inline bool IsAsciiText(std::string_view sUtf8, const char16_t* pszAscii) noexcept
{
    std::size_t k = 0;
    while (k < sUtf8.size() && pszAscii[k] != 0 &&
           pszAscii[k] == static_cast<unsigned char>(sUtf8[k]))
        ++k;
    return k == sUtf8.size() && pszAscii[k] == 0;
}
