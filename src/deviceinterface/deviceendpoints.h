// DeviceEndpoints: where the device readers reach a printer. The address that
// the network library is given is the printer's host, with the port number of
// the protocol when the printer's port configuration names one.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/cvstring.h"

/// The SNMP and HTTP port numbers of a printer port, from two values of the
/// port's configuration (the key of the port below its port monitor, read
/// through the port's configuration channel):
///
///   "SNMPPortNumber"   REG_SZ, decimal, 1 to 65535; 161 when absent
///   "HTTPPortNumber"   REG_SZ, decimal, 1 to 65535; 80 when absent
///
/// A value that is not a plain decimal number in that range is ignored (the
/// default stands): the port configuration is outside input. Without a
/// channel (no such port, a local port) both are the defaults. Never throws
/// except `std::bad_alloc`.
class QDENGINE_API DeviceEndpoints final
{
public:
    static constexpr DWORD s_dwDefaultSnmpPort = 161;
    static constexpr DWORD s_dwDefaultHttpPort = 80;
    static constexpr const char16_t* s_pszSnmpPortValue = u"SNMPPortNumber";
    static constexpr const char16_t* s_pszHttpPortValue = u"HTTPPortNumber";

    /// Reads both numbers and the host of the port `sPortName` of the print
    /// system.
    explicit DeviceEndpoints(const CVString& sPortName);
    /// The defaults.
    DeviceEndpoints() = default;

    /// The printer's host: the port's "IPAddress" value, else its "HostName",
    /// else (no such values, no channel) the port name itself, which is then
    /// the address.
    const CVString& GetHost() const { return m_sHost; }
    DWORD GetSnmpPort() const { return m_dwSnmpPort; }
    DWORD GetHttpPort() const { return m_dwHttpPort; }

    /// The device address for SNMP requests to `sHost` (a host name or an
    /// IPv4 or IPv6 address, bare or bracketed): the host alone on port 161,
    /// else "host:port", an IPv6 address then in brackets.
    CVString SnmpAddress(const CVString& sHost) const;
    /// The "host[:port]" part of an HTTP URL for `sHost` (IPv6 in brackets),
    /// the port left out when it is 80.
    CVString HttpAuthority(const CVString& sHost) const;

    /// `sHost` with `dwPort` appended as above unless it is `dwDefault`.
    static CVString WithPort(const CVString& sHost, DWORD dwPort, DWORD dwDefault);
    /// The number a configuration text gives, or 0 when it is no plain decimal
    /// number from 1 to 65535.
    static DWORD ParsePortNumber(const CVString& sText);

private:
    CVString m_sHost;
    DWORD m_dwSnmpPort = s_dwDefaultSnmpPort;
    DWORD m_dwHttpPort = s_dwDefaultHttpPort;
};
