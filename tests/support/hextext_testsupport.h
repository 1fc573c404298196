// Bytes as lower-case hexadecimal text, for tests that compare a format's
// exact bytes with those written down beside them.
#pragma once

#include <cstddef>
#include <string>

namespace hextext
{

/// The bytes of `oBytes` (anything with size() and operator[] of bytes) from
/// `uFrom` on, two digits each.
template <class Bytes>
std::string HexText(const Bytes& oBytes, std::size_t uFrom = 0)
{
    static constexpr char s_achDigits[] = "0123456789abcdef";
    std::string s;
    for (std::size_t u = uFrom; u < oBytes.size(); ++u)
    {
        const auto by = static_cast<unsigned char>(oBytes[u]);
        s += s_achDigits[by >> 4];
        s += s_achDigits[by & 15];
    }
    return s;
}

}  // namespace hextext
