// DeviceLink: device identification and HTTP downloads of the network
// library ("qdlink.dll", loaded by name on first use), through its C
// functions (driverpackage/qdlink/devicequeryapi.h). SNMP requests go
// through `SnmpSession`.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/cvstring.h"

/// Stateless; thread-safe. Each call throws the delay loader's exception when
/// the network library cannot be loaded, else nothing but `std::bad_alloc`.
class QDENGINE_API DeviceLink final
{
public:
    DeviceLink() = delete;

    /// Asks the device at `sDeviceAddress` over SNMP who it is (sysObjectID and,
    /// with `bReadModelName`, the model name) with the read community
    /// `sCommunity` (empty: "public"). False when it does not answer.
    static bool IdentifyDevice(const CVString& sDeviceAddress, bool bReadModelName,
                               bool bMayUseDeviceStatusService, const CVString& sCommunity,
                               CVString& sModelName, CVString& sSysObjectID);

    /// Fetches "http://<sDeviceAddress>/<sQuery>" directly (no proxy) within
    /// `dwTimeout` milliseconds, ended early by `hStopEvent`: the network
    /// library's `HTTP_REQ_STATUS`; on 0 `oBody` holds the body, else it is
    /// empty.
    static DWORD DownloadHttpContent(HANDLE hStopEvent, DWORD dwTimeout,
                                     const CVString& sDeviceAddress, const CVString& sQuery,
                                     ByteBuffer& oBody);

    /// The same with the credentials `sUserName` and `sPassword`, answered to
    /// the device's Basic or Digest challenge. The credentials are never
    /// logged.
    static DWORD DownloadHttpContent(HANDLE hStopEvent, DWORD dwTimeout,
                                     const CVString& sDeviceAddress, const CVString& sQuery,
                                     const CVString& sUserName, const CVString& sPassword,
                                     ByteBuffer& oBody);

    /// Fetches the absolute https URL `sURL` (no proxy bypass; any other
    /// scheme is refused before any traffic, and no redirect is followed),
    /// the server's certificate and host name verified against the
    /// certificate authorities of the PEM file `sCABundle` (a Windows-form
    /// path) or, when it is empty, the system's store, with no overall limit
    /// but `dwConnectTimeout` milliseconds to connect and an end when less
    /// than a byte a second arrives for `dwLowSpeedTime` milliseconds, so
    /// that a stalled server never holds the caller for ever. With
    /// `sFilePath` not empty the body replaces that file (only once all of it
    /// arrived), else it goes to `oBody`. True on a 2xx answer.
    static bool DownloadFullURL(HANDLE hStopEvent, DWORD dwConnectTimeout, DWORD dwLowSpeedTime,
                                const CVString& sCABundle, const CVString& sURL,
                                const CVString& sFilePath, ByteBuffer& oBody);

    /// Whether a system object identifier lies in the maker's arc.
    static bool IsVelkorDevice(const CVString& sSysObjectID);

    /// A text made safe as one URL parameter value ("a b" -> "a_20b").
    static CVString UnderscoreEncode(const CVString& sText);
    /// An IPv6 address in brackets, for a URL; any other address as it is.
    static CVString WrapIPv6URLIfNeeded(const CVString& sAddress);
    /// Whether the address is an IP address of the given versions (the
    /// network library's `CIPAddress::ValidateIPFormat`).
    static bool ValidateIPFormat(const CVString& sAddress, DWORD dwIPVersion, bool bAllowPort);
    /// The network library's `VHarbek` on `sHost`, its request bounded by
    /// `dwTimeout` milliseconds: whether the fax service is ready and, when
    /// it is, whether it demands a fax passcode (false when not ready).
    static void QueryFaxPasscode(const CVString& sHost, bool bDirect, DWORD dwTimeout, bool& bReady,
                                 bool& bPasswordRequired);
};
