// The device address that callers give the network library (a printer's port
// name: host name, IPv4 or IPv6 address, optionally with a port), parsed and
// checked before it goes into a URL or an SNMP peer name, so that no address
// can change the scheme, the host or the transport of a request.
#pragma once

#include <string>
#include <string_view>

namespace qdlink
{

/// Kinds of host that a device address names.
enum class HostKindEnum
{
    HostName,  ///< letters, digits, '-' and '_' in dot-separated labels
    IPv4,
    IPv6,
};

/// A checked device address.
struct DeviceAddress
{
    HostKindEnum eKind = HostKindEnum::HostName;
    std::string sHost;  ///< without brackets; an IPv6 zone follows '%'
    int iPort = 0;      ///< 0 when the address names no port

    /// The host as a URL's authority needs it: an IPv6 address in brackets,
    /// its zone's '%' written "%25"; then ":port" when a port was named.
    std::string UrlAuthority() const;
};

/// Parses `sAddress`: "host", "host:port", "a.b.c.d", "a.b.c.d:port",
/// "v6", "[v6]" or "[v6]:port". A host name has labels of 1 to 63 letters,
/// digits, '-' and '_' (not starting or ending with '-'), at most 253
/// characters in all; a name whose last label starts with a digit must be a
/// well-formed IPv4 address (so "127.1" or "0x7f.0.0.1" are refused rather
/// than read as numbers). False, `oOut` unchanged, for anything else: empty
/// text, white space, user information, paths, schemes, non-ASCII text.
bool ParseDeviceAddress(std::u16string_view sAddress, DeviceAddress& oOut);

/// The path and query `sQuery` (UTF-16) as they go into a URL: UTF-8 with
/// every byte that a URL's path or query may not hold percent-encoded (white
/// space, controls, '#', '\\', '"', '<', '>', '[', ']', '{', '}', '|', '^',
/// '`', non-ASCII bytes, and a '%' not followed by two hex digits).
std::string EncodeUrlQuery(std::u16string_view sQuery);

/// "http://<authority>/<encoded query>", the query's leading '/' dropped.
std::string BuildDeviceUrl(const DeviceAddress& oAddress, std::u16string_view sQuery);

/// True for a well-formed IPv4 address in four decimal parts.
bool IsIPv4Address(std::string_view sText);

/// True for a well-formed IPv6 address, with an optional "%zone" of 1 to 15
/// letters, digits and ". _ ~ -".
bool IsIPv6Address(std::string_view sText);

}  // namespace qdlink
