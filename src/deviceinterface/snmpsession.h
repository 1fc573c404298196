// SnmpSession: the device readers' SNMP requests. The network library
// ("qdlink.dll") is loaded by name on first use, so its requests are reached
// through its C functions (driverpackage/qdlink/snmpsessionapi.h), one
// session per reader, addressed like `CSNMPTransaction`.
#pragma once

#include "driverpackage/qdlink/simpleoid.h"
#include "platform/exports.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <vector>

/// One SNMP v2c session with a community and a stop event (not owned; set,
/// a waiting request ends with failure). Not copyable; one thread at a time.
/// The constructor throws the delay loader's exception when the network
/// library cannot be loaded; the requests throw nothing but `std::bad_alloc`.
class QDENGINE_API SnmpSession final
{
public:
    /// `sCommunity` empty: "public". `sDeviceAddress` receives every request;
    /// each answer is awaited `dwTimeout` milliseconds (0: 1000), and asked
    /// for once more after a time-out.
    SnmpSession(HANDLE hStopEvent, const CVString& sCommunity, const CVString& sDeviceAddress,
                DWORD dwTimeout = 0);
    ~SnmpSession();
    SnmpSession(const SnmpSession&) = delete;
    SnmpSession& operator=(const SnmpSession&) = delete;

    /// A new object of the dotted identifier `sOID`, not answered yet.
    static SimpleOID Object(const CVString& sOID);

    /// Reads `oObject`; false when the agent lacks it or does not answer.
    bool Get(SimpleOID& oObject);
    /// Reads the object after `oObject` into it; false at the end or without an answer.
    bool GetNext(SimpleOID& oObject);
    /// Reads every object in one request; false without an answer.
    bool GetMany(std::vector<SimpleOID>& voObjects);
    /// `GetMany` of new objects of the identifiers.
    bool GetMany(const std::vector<CVString>& vsOIDs, std::vector<SimpleOID>& voObjects);
    /// Sets the integer object `sOID` with the session's community; false when
    /// the agent refuses it or does not answer.
    bool SetInteger(const CVString& sOID, LONG lValue);

private:
    void* m_pvSession = nullptr;
    CVString m_sDeviceAddress;
};
