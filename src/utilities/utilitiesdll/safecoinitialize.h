// SafeCoInitialize: enters a COM apartment on the calling thread only when the
// thread has none yet, and undoes only what it did itself. For programs that
// load the library; nothing in the libraries calls it.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"

/// Owned by the thread that made it: COM initialisation is per thread. Not
/// copyable. The constructor with flags throws `ExceptionOutOfMemory` when COM
/// runs out of memory and `VpifParseException` (COM_INITIALIZATION_FAILURE)
/// on every other failure.
class QDSUPPORT_API SafeCoInitialize
{
public:
    /// Touches no apartment.
    SafeCoInitialize() = default;
    /// TryInitializeCom with the concurrency flags (as for CoInitializeEx).
    SafeCoInitialize(DWORD dwCoInit, bool fUnused);
    /// UninitializeCom.
    virtual ~SafeCoInitialize();
    SafeCoInitialize(const SafeCoInitialize&) = delete;
    SafeCoInitialize& operator=(const SafeCoInitialize&) = delete;

    /// Does nothing.
    virtual void Dump() const {}

    /// S_OK without initialising when the thread is already in an apartment;
    /// else CoInitializeEx's answer (the object then owes the thread one
    /// CoUninitialize when it succeeded), except that RPC_E_CHANGED_MODE
    /// answers S_FALSE and owes nothing. `fUnused` is not used.
    HRESULT TryInitializeCom(DWORD dwCoInit, bool fUnused);
    /// Ends the initialisation this object owes, once.
    void UninitializeCom();

    /// True while the object owes the thread one CoUninitialize.
    bool IsInitialized() const { return m_fInitialized; }

private:
    bool m_fInitialized = false;
};
