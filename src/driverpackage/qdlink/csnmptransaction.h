// CSNMPTransaction: SNMP requests to one printer at a time, over net-snmp.
#pragma once

#include "driverpackage/qdlink/qdlinkapi.h"
#include "platform/wintypes.h"

#include <string>

struct SimpleOID;
class CSimpleOIDList;

/// SNMP v1 or v2c requests with a community: get, get-next, get of several
/// objects in one request, and set of an integer. Every request goes to the
/// device address it is given (a host name, IPv4 or IPv6 address, bare or in
/// brackets, optionally ":port"; 161 when none) over UDP; any other address
/// (a transport prefix, a path) is refused before any traffic.
///
/// Without `initialize` the read and the write community are "public". A
/// request waits `GetTimeout()` for an answer and sends it once more after a
/// time-out; the stop event (platform/events/namedevent.h, or null) is looked
/// at every 50 ms while waiting and ends the request with failure, leaving
/// the event signalled.
///
/// Each Execute... answers TRUE on success and FALSE on failure: no answer,
/// an error status in the answer, an unusable address or identifier, or the
/// stop event. Not copyable. One object must not be used from two threads at
/// once. Never throws except for `std::bad_alloc`.
class QDLINK_API CSNMPTransaction final
{
public:
    /// Protocol versions.
    enum SnmpVersionEnum : DWORD
    {
        SNMP_V1 = 0,
        SNMP_V2C = 1,
    };

    explicit CSNMPTransaction(HANDLE hStopEvent = nullptr);
    ~CSNMPTransaction();
    CSNMPTransaction(const CSNMPTransaction&) = delete;
    CSNMPTransaction& operator=(const CSNMPTransaction&) = delete;

    /// Sets the communities of reads and of sets; a null or empty one keeps
    /// the current one. FALSE when a community is longer than 255 bytes.
    BOOL initialize(const char* pszReadCommunity, const char* pszWriteCommunity);

    /// Reads one object (`oOID.wszOID`) and fills its value. FALSE when the
    /// agent has no such object or instance.
    BOOL ExecuteOneOID(const WCHAR* pszDeviceAddress, SimpleOID& oOID);

    /// Reads the object that follows `oOID.wszOID` and leaves its identifier
    /// (dotted, without a leading '.') and value in `oOID`. `pszCommunity`
    /// overrides the read community for this request when not null. FALSE at
    /// the end of the agent's objects; `oOID` is then unchanged.
    BOOL ExecuteGetNextOID(const WCHAR* pszDeviceAddress, const char* pszCommunity,
                           SimpleOID& oOID);

    /// Reads every entry of the list in one request. TRUE when the agent
    /// answered; an entry that the agent lacks then has type
    /// SIMPLEOID_TYPE_NO_SUCH_OBJECT or _INSTANCE and an empty value (SNMP v1
    /// agents refuse the whole request instead: FALSE). An empty list answers
    /// FALSE.
    BOOL ExecuteMultOID(const WCHAR* pszDeviceAddress, CSimpleOIDList& oList);

    /// Writes `oOID.lIntValue` to the object `oOID.wszOID` with the write
    /// community. Only integers are written: `dwValueType` must be
    /// SIMPLEOID_TYPE_INTEGER. TRUE when the agent accepted the value.
    BOOL ExecuteSetOneOID(const WCHAR* pszDeviceAddress, SimpleOID& oOID);

    /// Protocol version of the following requests (SNMP_V2C at first).
    void SetVersion(SnmpVersionEnum eVersion) { m_eVersion = eVersion; }
    SnmpVersionEnum GetVersion() const { return m_eVersion; }
    /// Milliseconds a request waits for each answer (1000 at first).
    void SetTimeout(DWORD dwTimeout) { m_dwTimeout = dwTimeout; }

private:
    class Request;  // one PDU sent and its answer awaited

    HANDLE m_hStopEvent;  ///< not owned; null for none
    std::string m_sReadCommunity = "public";
    std::string m_sWriteCommunity = "public";
    SnmpVersionEnum m_eVersion = SNMP_V2C;
    DWORD m_dwTimeout = 1000;
};
