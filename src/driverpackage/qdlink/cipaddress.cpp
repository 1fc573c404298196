// Address helpers for URLs.
#include "driverpackage/qdlink/cipaddress.h"

#include "driverpackage/qdlink/deviceaddress_internal.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <string>
#include <string_view>

namespace
{

// The text as ASCII; false for any unit outside printable ASCII.
bool Narrow(std::u16string_view sText, std::string& sOut)
{
    sOut.clear();
    for (const char16_t ch : sText)
    {
        if (ch < 0x21 || ch > 0x7E)
            return false;
        sOut += static_cast<char>(ch);
    }
    return true;
}

}  // namespace

void CIPAddress::WrapIPv6URLIfNeeded(CVString& sAddress)
{
    std::string sText;
    if (!Narrow(sAddress.GetString(), sText) || !qdlink::IsIPv6Address(sText))
        return;
    sAddress = CVString(u"[") + sAddress + CVString(u"]");
}

bool CIPAddress::ValidateIPFormat(const WCHAR* pszAddress, DWORD dwIPVersion, bool bAllowPort)
{
    if (pszAddress == nullptr)
        return false;
    std::string sText;
    if (!Narrow(pszAddress, sText) || sText.empty())
        return false;

    const bool bAllow4 = dwIPVersion == IP_VERSION_4 || dwIPVersion == IP_VERSION_ANY;
    const bool bAllow6 = dwIPVersion == IP_VERSION_6 || dwIPVersion == IP_VERSION_ANY;

    std::string_view sHost = sText;
    if (sText.front() == '[')
    {
        const std::size_t iClose = sText.find(']');
        if (iClose == std::string::npos)
            return false;
        const std::string_view sRest = std::string_view(sText).substr(iClose + 1);
        if (!sRest.empty())
        {
            qdlink::DeviceAddress oParsed;
            if (!bAllowPort || !qdlink::ParseDeviceAddress(pszAddress, oParsed))
                return false;
        }
        return bAllow6 && qdlink::IsIPv6Address(std::string_view(sText).substr(1, iClose - 1));
    }
    if (bAllow6 && qdlink::IsIPv6Address(sHost))
        return true;
    const std::size_t iColon = sText.find(':');
    if (iColon != std::string::npos)
    {
        if (!bAllowPort || sText.find(':', iColon + 1) != std::string::npos)
            return false;
        qdlink::DeviceAddress oParsed;
        if (!qdlink::ParseDeviceAddress(pszAddress, oParsed))
            return false;
        sHost = std::string_view(sText).substr(0, iColon);
    }
    return bAllow4 && qdlink::IsIPv4Address(sHost);
}
