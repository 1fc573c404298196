// Helpers for the printer addresses that the driver puts into URLs: bracketing
// an IPv6 address and checking the form of an IPv4 or IPv6 address.
#pragma once

#include "driverpackage/qdlink/qdlinkapi.h"
#include "platform/wintypes.h"

class CVString;

/// Stateless address helpers. Never throw except for `std::bad_alloc`.
class QDLINK_API CIPAddress final
{
public:
    /// Which address forms `ValidateIPFormat` accepts.
    enum IPVersionEnum : DWORD
    {
        IP_VERSION_4 = 0,    ///< dotted-quad IPv4 only
        IP_VERSION_6 = 1,    ///< IPv6 only, bare or in brackets
        IP_VERSION_ANY = 2,  ///< either
    };

    /// Puts an IPv6 address in brackets, as a URL's host needs it
    /// ("fe80::1" -> "[fe80::1]"); a zone ("fe80::1%eth0") stays inside the
    /// brackets. Every other text (IPv4, host names, an address already in
    /// brackets, an empty text, text that is no address) is left unchanged.
    static void WrapIPv6URLIfNeeded(CVString& sAddress);

    /// True when `pszAddress` is a well-formed address of the selected kind:
    /// an IPv4 address in four decimal parts without leading zeros, or an
    /// IPv6 address (with an optional zone of 1 to 15 letters, digits and ". _ ~ -"),
    /// bare or in brackets. With `bAllowPort` a ":port" (1 to 65535) may
    /// follow an IPv4 address or a bracketed IPv6 address. Host names, white
    /// space and an empty or null text are refused.
    static bool ValidateIPFormat(const WCHAR* pszAddress, DWORD dwIPVersion, bool bAllowPort);
};
