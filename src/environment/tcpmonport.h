// TCPMonPort and LocalPort: small records of a port of the standard TCP/IP
// port monitor and of a local port, used when ports are added or opened.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/cvstring.h"

/// The port monitor's record of one TCP/IP port, laid out as the monitor's
/// configuration channel takes it (fixed-size zero-terminated texts).
struct PORT_DATA_1
{
    WCHAR sztPortName[64];
    DWORD dwVersion;   ///< 1
    DWORD dwProtocol;  ///< 1 raw, 2 LPR
    DWORD cbSize;      ///< sizeof(PORT_DATA_1)
    DWORD dwReserved;
    WCHAR sztHostAddress[49];  ///< host name or IP address
    WCHAR sztSNMPCommunity[33];
    DWORD dwDoubleSpool;
    WCHAR sztQueue[33];
    WCHAR sztIPAddress[16];
    BYTE Reserved[540];
    DWORD dwPortNumber;
    DWORD dwSNMPEnabled;
    DWORD dwSNMPDevIndex;
};

/// A port of the standard TCP/IP port monitor; the record is copied whole on
/// copy and assignment. Never throws except std::bad_alloc.
class QDSUPPORT_API TCPMonPort
{
public:
    static constexpr DWORD s_dwProtocolRaw = 1;
    static constexpr DWORD s_dwProtocolLpr = 2;

    TCPMonPort();
    /// A raw port of that name and address on port number 9100 unless given.
    TCPMonPort(const CVString& sPortName, const CVString& sAddress, DWORD dwPortNumber = 9100);
    TCPMonPort(const TCPMonPort&) = default;
    TCPMonPort& operator=(const TCPMonPort&) = default;
    virtual ~TCPMonPort() = default;

    CVString GetPortName() const { return CVString(m_oData.sztPortName); }
    CVString GetPortAddress() const { return CVString(m_oData.sztHostAddress); }

    /// Adds (or replaces) the port in the print system; false when the name
    /// or the address is empty or the print system refuses.
    bool AddTCPPort();
    /// Opens the port's configuration channel; INVALID_HANDLE_VALUE when the
    /// port does not exist. The caller closes it with platform::ClosePrinter.
    HANDLE OpenPort() const;

private:
    DWORD m_dwPortType = 0;
    PORT_DATA_1 m_oData;
};

/// A port of the local port monitor ("FILE:", a file path, "LPT1:").
class QDSUPPORT_API LocalPort
{
public:
    explicit LocalPort(const CVString& sPortName = CVString()) : m_sPortName(sPortName) {}
    LocalPort(const LocalPort&) = default;
    LocalPort& operator=(const LocalPort&) = default;
    virtual ~LocalPort() = default;

    const CVString& GetPortName() const { return m_sPortName; }
    /// Adds the port (an existing local port is fine); false for an empty name
    /// or a name another monitor holds.
    bool AddLocalPort();
    HANDLE OpenPort() const;

private:
    CVString m_sPortName;
};
