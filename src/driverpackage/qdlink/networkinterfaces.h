// NetworkInterfaces: the machine's network interfaces and routes.
#pragma once

#include "driverpackage/qdlink/qdlinkapi.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <string>
#include <vector>

/// One interface that is up and not a loopback, with an IPv4 or IPv6
/// address: its four texts, in this order: the address ("192.0.2.7"), the
/// interface name ("eth0"), the netmask, the hardware address
/// ("02:42:ac:11:00:02"; empty when the system gives none).
struct NetworkInterface
{
    static constexpr int kTextCount = 4;
    CVString asText[kTextCount];
};

/// Reads the interfaces through getifaddrs and the routes from the kernel's
/// route tables. Thread-safe; never throws.
class QDLINK_API NetworkInterfaces final
{
public:
    NetworkInterfaces() = delete;
    /// In the order the system lists them; empty when it lists none (or
    /// fails).
    static std::vector<NetworkInterface> GetInterfaces();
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

/// The first text of the first interface into `psz` (at most `cch` units,
/// always terminated when `cch` is not 0); answers its length in units
/// without the terminator, 0 when there is no interface. For callers that
/// load the library by name.
extern "C" QDLINK_API DWORD QdLinkGetFirstInterfaceText(WCHAR* psz, DWORD cch);
