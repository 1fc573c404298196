// Reads arbitrary bytes as a device address (up to the first 0 byte, one
// text unit per byte) and a query (the rest, as UTF-8). Whenever the address
// is accepted, the URL built from it must, as libcurl's own parser reads it,
// have the scheme http, the address's host, zone and port, and no user
// information or fragment, whatever the query holds. A bracketed IPv6
// address must validate.
#include "driverpackage/qdlink/cipaddress.h"
#include "driverpackage/qdlink/deviceaddress_internal.h"
#include "platform/core/text.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <curl/curl.h>

#include <arpa/inet.h>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <netinet/in.h>
#include <string>
#include <strings.h>

namespace
{

// One part of a parsed URL; empty with `bPresent` false when it is absent.
std::string Part(CURLU* pUrl, CURLUPart ePart, bool& bPresent)
{
    char* psz = nullptr;
    bPresent = curl_url_get(pUrl, ePart, &psz, 0) == CURLUE_OK;
    std::string s = bPresent && psz != nullptr ? psz : "";
    curl_free(psz);
    return s;
}

bool SameIPv6(const std::string& sLeft, const std::string& sRight)
{
    in6_addr oLeft;
    in6_addr oRight;
    return ::inet_pton(AF_INET6, sLeft.c_str(), &oLeft) == 1 &&
           ::inet_pton(AF_INET6, sRight.c_str(), &oRight) == 1 &&
           std::memcmp(&oLeft, &oRight, sizeof oLeft) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pb, std::size_t cb)
{
    std::size_t cbAddress = 0;
    while (cbAddress < cb && pb[cbAddress] != 0)
        ++cbAddress;
    const std::u16string sAddress(pb, pb + cbAddress);
    const std::string sQueryUtf8 =
        cbAddress < cb
            ? std::string(reinterpret_cast<const char*>(pb) + cbAddress + 1, cb - cbAddress - 1)
            : std::string();
    const std::u16string sQuery = platform::Utf8ToUtf16(sQueryUtf8);

    CVString sWrapped{std::u16string_view(sAddress)};
    CIPAddress::WrapIPv6URLIfNeeded(sWrapped);
    if (sWrapped.GetLength() != static_cast<int>(sAddress.size()) &&
        !CIPAddress::ValidateIPFormat(sWrapped, CIPAddress::IP_VERSION_6, false))
        std::abort();

    qdlink::DeviceAddress oAddress;
    if (!qdlink::ParseDeviceAddress(sAddress, oAddress))
        return 0;
    const std::string sUrl = qdlink::BuildDeviceUrl(oAddress, sQuery);

    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> pUrl(curl_url(), &curl_url_cleanup);
    if (curl_url_set(pUrl.get(), CURLUPART_URL, sUrl.c_str(), 0) != CURLUE_OK)
        std::abort();
    bool bPresent = false;
    if (Part(pUrl.get(), CURLUPART_SCHEME, bPresent) != "http")
        std::abort();
    Part(pUrl.get(), CURLUPART_USER, bPresent);
    if (bPresent)
        std::abort();
    Part(pUrl.get(), CURLUPART_FRAGMENT, bPresent);
    if (bPresent)
        std::abort();
    const std::string sPort = Part(pUrl.get(), CURLUPART_PORT, bPresent);
    if (oAddress.iPort == 0 ? bPresent : sPort != std::to_string(oAddress.iPort))
        std::abort();

    const std::string sHost = Part(pUrl.get(), CURLUPART_HOST, bPresent);
    if (oAddress.eKind == qdlink::HostKindEnum::IPv6)
    {
        const std::size_t iPercent = oAddress.sHost.find('%');
        const std::string sExpected = oAddress.sHost.substr(0, iPercent);
        if (sHost.size() < 2 || sHost.front() != '[' || sHost.back() != ']' ||
            !SameIPv6(sHost.substr(1, sHost.size() - 2), sExpected))
            std::abort();
        const std::string sZone = Part(pUrl.get(), CURLUPART_ZONEID, bPresent);
        if (iPercent != std::string::npos && sZone != oAddress.sHost.substr(iPercent + 1))
            std::abort();
    }
    else if (::strcasecmp(sHost.c_str(), oAddress.sHost.c_str()) != 0)
    {
        std::abort();
    }
    return 0;
}
