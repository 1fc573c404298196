// NetworkInterfaces: the machine's network interfaces and routes.
#pragma once

#include "driverpackage/qdlink/qdlinkapi.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <string>

class QDLINK_API NetworkInterfaces final
{
public:
    NetworkInterfaces() = delete;
    /// Whether the user can reach the internet: true when the routing table
    /// has a default route (IPv4 or IPv6) that is up. Thread-safe; never
    /// throws.
    static bool CanUserAccessInternet();
    /// The same over the given route tables (the kernel's text form of
    /// /proc/net/route and /proc/net/ipv6_route); a table that cannot be read
    /// has no default route.
    static bool HasDefaultRoute(const std::string& sIpv4RouteFile,
                                const std::string& sIpv6RouteFile);
};

/// `NetworkInterfaces::CanUserAccessInternet` as 1 or 0, for callers that load
/// the library by name.
extern "C" QDLINK_API BOOL QdLinkCanUserAccessInternet();
