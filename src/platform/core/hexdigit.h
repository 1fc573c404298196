// The value of one hexadecimal digit, for every reader of hexadecimal text.
#pragma once

#include <type_traits>

namespace platform
{

/// 0 to 15 for '0'..'9', 'A'..'F' and 'a'..'f' (of any character type); -1 for
/// every other character.
template <typename Char>
constexpr int HexDigitValue(Char ch) noexcept
{
    const auto u = static_cast<char32_t>(static_cast<std::make_unsigned_t<Char>>(ch));
    if (u >= U'0' && u <= U'9')
        return static_cast<int>(u - U'0');
    if (u >= U'A' && u <= U'F')
        return static_cast<int>(u - U'A') + 10;
    if (u >= U'a' && u <= U'f')
        return static_cast<int>(u - U'a') + 10;
    return -1;
}

static_assert(HexDigitValue('0') == 0 && HexDigitValue(u'9') == 9 && HexDigitValue('A') == 10 &&
              HexDigitValue(u'f') == 15 && HexDigitValue('g') == -1 && HexDigitValue(u'@') == -1 &&
              HexDigitValue(static_cast<char>(0xC1)) == -1 && HexDigitValue(u'\uFF21') == -1);

}  // namespace platform
