// Parsing and checking of device addresses.
#include "driverpackage/qdlink/deviceaddress_internal.h"
#include "platform/core/text.h"

#include <arpa/inet.h>
#include <cstddef>
#include <netinet/in.h>
#include <utility>

namespace qdlink
{
namespace
{

bool IsAsciiDigit(char ch)
{
    return ch >= '0' && ch <= '9';
}

bool IsAsciiAlnum(char ch)
{
    return IsAsciiDigit(ch) || (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
}

// Narrows text that holds ASCII only; false for any other unit (and for 0).
bool ToAscii(std::u16string_view sText, std::string& sOut)
{
    sOut.clear();
    sOut.reserve(sText.size());
    for (const char16_t ch : sText)
    {
        if (ch == 0 || ch > 0x7E || ch < 0x21)
            return false;
        sOut += static_cast<char>(ch);
    }
    return true;
}

// "1" to "65535" without a sign or leading zeros.
bool ParsePort(std::string_view sText, int& iPort)
{
    if (sText.empty() || sText.size() > 5 || sText[0] == '0')
        return false;
    int iValue = 0;
    for (const char ch : sText)
    {
        if (!IsAsciiDigit(ch))
            return false;
        iValue = iValue * 10 + (ch - '0');
    }
    if (iValue > 65535)
        return false;
    iPort = iValue;
    return true;
}

bool IsHexDigit(char ch)
{
    return IsAsciiDigit(ch) || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
}

// Characters that stand in a URL's path and query as they are.
bool IsUrlChar(unsigned char ch)
{
    if (IsAsciiAlnum(static_cast<char>(ch)))
        return true;
    return std::string_view("-._~!$&'()*+,;=:@/?").find(static_cast<char>(ch)) !=
           std::string_view::npos;
}

bool IsHostName(std::string_view sText)
{
    if (sText.empty() || sText.size() > 253)
        return false;
    std::size_t iStart = 0;
    std::string_view sLastLabel;
    while (iStart <= sText.size())
    {
        std::size_t iEnd = sText.find('.', iStart);
        if (iEnd == std::string_view::npos)
            iEnd = sText.size();
        const std::string_view sLabel = sText.substr(iStart, iEnd - iStart);
        if (sLabel.empty() || sLabel.size() > 63 || sLabel.front() == '-' || sLabel.back() == '-')
            return false;
        for (const char ch : sLabel)
        {
            if (!IsAsciiAlnum(ch) && ch != '-' && ch != '_')
                return false;
        }
        sLastLabel = sLabel;
        iStart = iEnd + 1;
    }
    // A name ending in a number is an IPv4 address or nothing: resolvers and
    // URL parsers read "127.1" or "0x7f.1" as numeric addresses.
    if (IsAsciiDigit(sLastLabel.front()))
        return IsIPv4Address(sText);
    return true;
}

}  // namespace

bool IsIPv4Address(std::string_view sText)
{
    if (sText.empty() || sText.size() > 15)
        return false;
    const std::string sCopy(sText);
    in_addr oAddress;
    // inet_pton takes exactly four decimal parts and refuses leading zeros.
    return ::inet_pton(AF_INET, sCopy.c_str(), &oAddress) == 1;
}

bool IsIPv6Address(std::string_view sText)
{
    const std::size_t iPercent = sText.find('%');
    const std::string_view sAddress = sText.substr(0, iPercent);
    if (sAddress.empty() || sAddress.size() > 45)
        return false;
    if (iPercent != std::string_view::npos)
    {
        const std::string_view sZone = sText.substr(iPercent + 1);
        // Interface names, and so zones, have at most 15 characters.
        if (sZone.empty() || sZone.size() > 15)
            return false;
        for (const char ch : sZone)
        {
            if (!IsAsciiAlnum(ch) && ch != '.' && ch != '_' && ch != '~' && ch != '-')
                return false;
        }
    }
    const std::string sCopy(sAddress);
    in6_addr oAddress;
    return ::inet_pton(AF_INET6, sCopy.c_str(), &oAddress) == 1;
}

std::string EncodeUrlQuery(std::u16string_view sQuery)
{
    static constexpr char s_szHexDigits[] = "0123456789ABCDEF";
    const std::string sUtf8 = platform::Utf16ToUtf8(sQuery);
    std::string sOut;
    sOut.reserve(sUtf8.size());
    for (std::size_t i = 0; i < sUtf8.size(); ++i)
    {
        const auto ch = static_cast<unsigned char>(sUtf8[i]);
        // A '%' with two hex digits is the caller's own escape and stays.
        if (IsUrlChar(ch) || (ch == '%' && i + 2 < sUtf8.size() && IsHexDigit(sUtf8[i + 1]) &&
                              IsHexDigit(sUtf8[i + 2])))
        {
            sOut += static_cast<char>(ch);
        }
        else
        {
            sOut += '%';
            sOut += s_szHexDigits[ch >> 4];
            sOut += s_szHexDigits[ch & 0x0F];
        }
    }
    return sOut;
}

std::string BuildDeviceUrl(const DeviceAddress& oAddress, std::u16string_view sQuery)
{
    while (!sQuery.empty() && sQuery.front() == u'/')
        sQuery.remove_prefix(1);
    return "http://" + oAddress.UrlAuthority() + "/" + EncodeUrlQuery(sQuery);
}

std::string DeviceAddress::UrlAuthority() const
{
    std::string sAuthority;
    if (eKind == HostKindEnum::IPv6)
    {
        const std::size_t iPercent = sHost.find('%');
        sAuthority = "[" + sHost.substr(0, iPercent);
        if (iPercent != std::string::npos)
            sAuthority += "%25" + sHost.substr(iPercent + 1);
        sAuthority += "]";
    }
    else
    {
        sAuthority = sHost;
    }
    if (iPort != 0)
        sAuthority += ":" + std::to_string(iPort);
    return sAuthority;
}

bool ParseDeviceAddress(std::u16string_view sAddress, DeviceAddress& oOut)
{
    std::string sText;
    if (sAddress.empty() || !ToAscii(sAddress, sText))
        return false;

    DeviceAddress oResult;
    if (sText.front() == '[')
    {
        const std::size_t iClose = sText.find(']');
        if (iClose == std::string::npos)
            return false;
        oResult.eKind = HostKindEnum::IPv6;
        oResult.sHost = sText.substr(1, iClose - 1);
        if (!IsIPv6Address(oResult.sHost))
            return false;
        const std::string_view sRest = std::string_view(sText).substr(iClose + 1);
        if (!sRest.empty() && (sRest.front() != ':' || !ParsePort(sRest.substr(1), oResult.iPort)))
            return false;
    }
    else if (sText.find(':') != sText.rfind(':'))
    {
        // Two or more colons: a bare IPv6 address, which cannot carry a port.
        oResult.eKind = HostKindEnum::IPv6;
        oResult.sHost = sText;
        if (!IsIPv6Address(oResult.sHost))
            return false;
    }
    else
    {
        const std::size_t iColon = sText.find(':');
        oResult.sHost = sText.substr(0, iColon);
        if (iColon != std::string::npos &&
            !ParsePort(std::string_view(sText).substr(iColon + 1), oResult.iPort))
            return false;
        if (IsIPv4Address(oResult.sHost))
            oResult.eKind = HostKindEnum::IPv4;
        else if (IsHostName(oResult.sHost))
            oResult.eKind = HostKindEnum::HostName;
        else
            return false;
    }
    oOut = std::move(oResult);
    return true;
}

}  // namespace qdlink
