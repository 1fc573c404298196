// NetworkInterfaces: whether a default route exists.
#include "driverpackage/qdlink/networkinterfaces.h"

#include <fstream>
#include <sstream>

namespace
{

constexpr unsigned kRouteUp = 0x0001;  // RTF_UP

// "Iface Destination Gateway Flags RefCnt Use Metric Mask ...": a default
// route has destination and mask 0.
bool HasIpv4DefaultRoute(const std::string& sFile)
{
    std::ifstream oFile(sFile);
    std::string sLine;
    if (!std::getline(oFile, sLine))
        return false;  // no header, no table
    while (std::getline(oFile, sLine))
    {
        std::istringstream oLine(sLine);
        std::string sInterface, sDestination, sGateway, sFlags, sRefCount, sUse, sMetric, sMask;
        if (!(oLine >> sInterface >> sDestination >> sGateway >> sFlags >> sRefCount >> sUse >>
              sMetric >> sMask))
            continue;
        unsigned uiFlags = 0;
        std::istringstream(sFlags) >> std::hex >> uiFlags;
        if (sDestination == "00000000" && sMask == "00000000" && (uiFlags & kRouteUp) != 0)
            return true;
    }
    return false;
}

// "destination prefix-length source source-length next-hop metric refcount
// use flags interface": a default route is ::/0 with RTF_UP, not through the
// loopback.
bool HasIpv6DefaultRoute(const std::string& sFile)
{
    std::ifstream oFile(sFile);
    std::string sLine;
    while (std::getline(oFile, sLine))
    {
        std::istringstream oLine(sLine);
        std::string sDestination, sPrefix, sSource, sSourcePrefix, sNextHop, sMetric, sRefCount,
            sUse, sFlags, sInterface;
        if (!(oLine >> sDestination >> sPrefix >> sSource >> sSourcePrefix >> sNextHop >> sMetric >>
              sRefCount >> sUse >> sFlags >> sInterface))
            continue;
        unsigned uiFlags = 0;
        std::istringstream(sFlags) >> std::hex >> uiFlags;
        if (sDestination == std::string(32, '0') && sPrefix == "00" && (uiFlags & kRouteUp) != 0 &&
            sInterface != "lo")
            return true;
    }
    return false;
}

}  // namespace

bool NetworkInterfaces::HasDefaultRoute(const std::string& sIpv4RouteFile,
                                        const std::string& sIpv6RouteFile)
{
    try
    {
        return HasIpv4DefaultRoute(sIpv4RouteFile) || HasIpv6DefaultRoute(sIpv6RouteFile);
    }
    catch (...)
    {
        return false;
    }
}

bool NetworkInterfaces::CanUserAccessInternet()
{
    return HasDefaultRoute("/proc/net/route", "/proc/net/ipv6_route");
}

extern "C" BOOL QdLinkCanUserAccessInternet()
{
    return NetworkInterfaces::CanUserAccessInternet() ? TRUE : FALSE;
}
