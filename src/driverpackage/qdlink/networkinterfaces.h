// NetworkInterfaces: the machine's network interfaces as texts.
#pragma once

#include "driverpackage/qdlink/qdlinkapi.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/cvstring.h"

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

/// Reads the interfaces through getifaddrs. Thread-safe; never throws.
class QDLINK_API NetworkInterfaces final
{
public:
    NetworkInterfaces() = delete;
    /// In the order the system lists them; empty when it lists none (or
    /// fails).
    static std::vector<NetworkInterface> GetInterfaces();
};

/// The first text of the first interface into `psz` (at most `cch` units,
/// always terminated when `cch` is not 0); answers its length in units
/// without the terminator, 0 when there is no interface. For callers that
/// load the library by name.
extern "C" QDLINK_API DWORD QdLinkGetFirstInterfaceText(WCHAR* psz, DWORD cch);
