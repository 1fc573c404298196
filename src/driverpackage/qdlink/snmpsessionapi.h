// The SNMP requests of the network library as plain C functions, for the
// libraries that load it by name ("qdlink.dll") and so cannot use its C++
// classes: a session is one `CSNMPTransaction`, its objects are `SimpleOID`
// records (simpleoid.h), whose layout both sides share.
#pragma once

#include "driverpackage/qdlink/qdlinkapi.h"
#include "driverpackage/qdlink/simpleoid.h"
#include "platform/wintypes.h"

extern "C"
{
    /// A new session: SNMP v2c, `dwTimeout` milliseconds for each answer (0:
    /// the default of 1000), `pszCommunity` (null or empty: "public") for
    /// reads and sets, and the stop event `hStopEvent` (null for none), which
    /// ends a waiting request. Null when no memory or the community is longer
    /// than 255 bytes.
    QDLINK_API void* QdLinkSnmpOpen(HANDLE hStopEvent, const char* pszCommunity, DWORD dwTimeout);
    /// Ends a session; null is ignored.
    QDLINK_API void QdLinkSnmpClose(void* pvSession);
    /// `CSNMPTransaction::ExecuteOneOID` on `*poObject`.
    QDLINK_API BOOL QdLinkSnmpGet(void* pvSession, const WCHAR* pszDeviceAddress,
                                  SimpleOID* poObject);
    /// `CSNMPTransaction::ExecuteGetNextOID` on `*poObject` with the session's
    /// community.
    QDLINK_API BOOL QdLinkSnmpGetNext(void* pvSession, const WCHAR* pszDeviceAddress,
                                      SimpleOID* poObject);
    /// `CSNMPTransaction::ExecuteMultOID` on the `nObjects` objects at
    /// `paObjects`, in one request.
    QDLINK_API BOOL QdLinkSnmpGetMany(void* pvSession, const WCHAR* pszDeviceAddress,
                                      SimpleOID* paObjects, DWORD nObjects);
    /// `CSNMPTransaction::ExecuteSetOneOID` of the integer `*poObject` with the
    /// session's community.
    QDLINK_API BOOL QdLinkSnmpSet(void* pvSession, const WCHAR* pszDeviceAddress,
                                  SimpleOID* poObject);
}

/// The signatures, for the importing side.
using QdLinkSnmpOpenFn = void*(HANDLE, const char*, DWORD);
using QdLinkSnmpCloseFn = void(void*);
using QdLinkSnmpGetFn = BOOL(void*, const WCHAR*, SimpleOID*);
using QdLinkSnmpGetManyFn = BOOL(void*, const WCHAR*, SimpleOID*, DWORD);
