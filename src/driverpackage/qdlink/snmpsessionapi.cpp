// The C functions of the SNMP requests over CSNMPTransaction. Nothing escapes
// them: a request that fails for want of memory answers FALSE.
#include "driverpackage/qdlink/snmpsessionapi.h"

#include "driverpackage/qdlink/csimpleoidlist.h"
#include "driverpackage/qdlink/csnmptransaction.h"

#include <new>

namespace
{

// Wraps a CSNMPTransaction as an opaque pointer that C callers open, use for requests and close.
// QdLinkSnmpOpen hands over ownership, and QdLinkSnmpClose must get the pointer back to free it.
// The request functions refuse null sessions and objects first, then run the C++ call inside
// Guarded, with the answers landing in the caller's own SimpleOID records.
CSNMPTransaction* Session(void* pv)
{
    return static_cast<CSNMPTransaction*>(pv);
}

// Turns std::bad_alloc into FALSE. Because of noexcept, an exception of another type ends the
// process and does not unwind into a C caller.
template <typename Fn>
BOOL Guarded(Fn fnRequest) noexcept
{
    try
    {
        return fnRequest();
    }
    catch (const std::bad_alloc&)
    {
        return FALSE;
    }
}

}  // namespace

extern "C" void* QdLinkSnmpOpen(HANDLE hStopEvent, const char* pszCommunity, DWORD dwTimeout)
{
    CSNMPTransaction* poSession = new (std::nothrow) CSNMPTransaction(hStopEvent);
    // Zero skips the call, so the transaction keeps the time-out it was constructed with.
    if (poSession != nullptr && dwTimeout != 0)
        poSession->SetTimeout(dwTimeout);
    // The one community serves as both read and write community. When initialize refuses it, the
    // new session is deleted here, since the caller gets only null and could not free it.
    if (poSession != nullptr && pszCommunity != nullptr && *pszCommunity != '\0' &&
        !poSession->initialize(pszCommunity, pszCommunity))
    {
        delete poSession;
        return nullptr;
    }
    return poSession;
}

extern "C" void QdLinkSnmpClose(void* pvSession)
{
    delete Session(pvSession);
}

extern "C" BOOL QdLinkSnmpGet(void* pvSession, const WCHAR* pszDeviceAddress, SimpleOID* poObject)
{
    if (pvSession == nullptr || poObject == nullptr)
        return FALSE;
    return Guarded([&] { return Session(pvSession)->ExecuteOneOID(pszDeviceAddress, *poObject); });
}

extern "C" BOOL QdLinkSnmpGetNext(void* pvSession, const WCHAR* pszDeviceAddress,
                                  SimpleOID* poObject)
{
    if (pvSession == nullptr || poObject == nullptr)
        return FALSE;
    // The record is both input and output: on success its identifier becomes that of the object
    // found, so passing it again continues the walk.
    return Guarded(
        [&]
        { return Session(pvSession)->ExecuteGetNextOID(pszDeviceAddress, nullptr, *poObject); });
}

extern "C" BOOL QdLinkSnmpGetMany(void* pvSession, const WCHAR* pszDeviceAddress,
                                  SimpleOID* paObjects, DWORD nObjects)
{
    if (pvSession == nullptr || paObjects == nullptr || nObjects == 0)
        return FALSE;
    // The list is built inside the guard, so that running out of memory while filling it also
    // answers FALSE.
    return Guarded(
        [&]
        {
            // The list only points at the caller's objects; the answers land in them.
            CSimpleOIDList oList(FALSE);
            for (DWORD i = 0; i < nObjects; ++i)
                oList.AddItem(&paObjects[i]);
            return Session(pvSession)->ExecuteMultOID(pszDeviceAddress, oList);
        });
}

extern "C" BOOL QdLinkSnmpSet(void* pvSession, const WCHAR* pszDeviceAddress, SimpleOID* poObject)
{
    if (pvSession == nullptr || poObject == nullptr)
        return FALSE;
    return Guarded([&]
                   { return Session(pvSession)->ExecuteSetOneOID(pszDeviceAddress, *poObject); });
}
