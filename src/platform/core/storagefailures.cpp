/*
 * Keeps the first reported failure of a storage write and counts the reports. A writer notes its
 * failure in the one shared record, and a reader takes record and count under the same mutex. The
 * test of error codes stands apart and touches none of that state.
 */
#include "platform/core/storagefailures.h"

#include <mutex>

namespace platform
{
namespace
{

struct Failures
{
    std::mutex oLock;
    StorageWriteFailure oFirst;
    unsigned cFailures = 0;
};

Failures& TheFailures()
{
    static Failures* const s_po = new Failures();  // lives through exit-time writes
    return *s_po;
}

}  // namespace

void NoteStorageWriteFailure(DWORD dwError, std::string_view sWhere) noexcept
{
    try
    {
        Failures& r = TheFailures();
        const std::lock_guard<std::mutex> oGuard(r.oLock);
        if (r.cFailures++ == 0)
            r.oFirst = {dwError, std::string(sWhere)};
    }
    catch (...)
    {
        // Nothing to keep it in: the failure stays the caller's answer.
    }
}

StorageWriteFailure GetFirstStorageWriteFailure(unsigned* pcFailures)
{
    Failures& r = TheFailures();
    const std::lock_guard<std::mutex> oGuard(r.oLock);
    if (pcFailures != nullptr)
        *pcFailures = r.cFailures;
    // The result is copied before oGuard unlocks, so it and the count belong to the same moment.
    return r.oFirst;
}

bool IsStorageWriteError(DWORD dwError) noexcept
{
    switch (dwError)
    {
        case ERROR_DISK_FULL:
        case ERROR_CANTWRITE:
        case ERROR_WRITE_FAULT:
            return true;
        default:
            return false;
    }
}

}  // namespace platform
