// Globally unique identifiers in their registry text form
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}": a parser that runs at compile time,
// so that interface and class identifiers are written as the text that
// documents them, and the text form back.
#pragma once

#include "platform/core/hexdigit.h"
#include "platform/exports.h"
#include "platform/wintypes.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform
{

namespace guiddetail
{

/// The value of `cDigits` hex digits from `iStart`, or nullopt.
constexpr std::optional<std::uint32_t> HexField(std::string_view s, std::size_t iStart,
                                                std::size_t cDigits)
{
    std::uint32_t uValue = 0;
    for (std::size_t i = iStart; i < iStart + cDigits; ++i)
    {
        const int iDigit = HexDigitValue(s[i]);
        if (iDigit < 0)
            return std::nullopt;
        uValue = (uValue << 4) | static_cast<std::uint32_t>(iDigit);
    }
    return uValue;
}

}  // namespace guiddetail

/// The identifier written "{8-4-4-4-12}" with hex digits of either case, braces
/// included; nullopt for any other text.
constexpr std::optional<GUID> TryParseGuid(std::string_view s)
{
    if (s.size() != 38 || s[0] != '{' || s[37] != '}' || s[9] != '-' || s[14] != '-' ||
        s[19] != '-' || s[24] != '-')
        return std::nullopt;
    GUID oGuid{};
    const auto oData1 = guiddetail::HexField(s, 1, 8);
    const auto oData2 = guiddetail::HexField(s, 10, 4);
    const auto oData3 = guiddetail::HexField(s, 15, 4);
    if (!oData1 || !oData2 || !oData3)
        return std::nullopt;
    oGuid.Data1 = *oData1;
    oGuid.Data2 = static_cast<std::uint16_t>(*oData2);
    oGuid.Data3 = static_cast<std::uint16_t>(*oData3);
    // Data4: two bytes before the last dash, six after it.
    constexpr std::size_t aiByteStart[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (std::size_t i = 0; i < 8; ++i)
    {
        const auto oByte = guiddetail::HexField(s, aiByteStart[i], 2);
        if (!oByte)
            return std::nullopt;
        oGuid.Data4[i] = static_cast<std::uint8_t>(*oByte);
    }
    return oGuid;
}

/// The identifier of a text known to be well formed; a malformed text used in
/// a constant expression fails to compile.
consteval GUID ParseGuid(std::string_view s)
{
    const std::optional<GUID> oGuid = TryParseGuid(s);
    if (!oGuid)
        throw "malformed identifier text";
    return *oGuid;
}

/// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case.
QDPLATFORM_API std::string GuidToString(const GUID& oGuid);

}  // namespace platform
