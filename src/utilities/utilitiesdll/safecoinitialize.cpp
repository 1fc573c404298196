// SafeCoInitialize over the platform's per-thread apartment state.
#include "utilities/utilitiesdll/safecoinitialize.h"

#include "platform/xps/xpsinterfaces.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

HRESULT SafeCoInitialize::TryInitializeCom(DWORD dwCoInit, bool /*fUnused*/)
{
    // A thread that is in an apartment already keeps it, whoever entered it;
    // the platform answers the query itself (there is no system library to
    // load for it).
    int iType = 0;
    int iQualifier = 0;
    if (platform::CoGetApartmentType(&iType, &iQualifier) == S_OK)
        return S_OK;
    const HRESULT hr = platform::CoInitializeEx(nullptr, dwCoInit);
    if (SUCCEEDED(hr))
        m_fInitialized = true;
    // Entered with the other model by someone else: the thread keeps it, and
    // this object owes nothing.
    return hr == platform::RPC_E_CHANGED_MODE ? S_FALSE : hr;
}

void SafeCoInitialize::UninitializeCom()
{
    if (!m_fInitialized)
        return;
    platform::CoUninitialize();
    m_fInitialized = false;
}

SafeCoInitialize::~SafeCoInitialize()
{
    UninitializeCom();
}

// The constructor that initialises: its two throws, out of memory and every
// other failure, are reported with an empty message and the calling thread's
// execution-context stack. The object that initialises is the one that ends it.
SafeCoInitialize::SafeCoInitialize(DWORD dwCoInit, bool fUnused)
{
    const HRESULT hr = TryInitializeCom(dwCoInit, fUnused);
    if (SUCCEEDED(hr))
        return;
    if (hr == E_OUTOFMEMORY)
    {
        QD_THROW(ExceptionOutOfMemory);
    }
    else
    {
        // Every other failure is a failure to initialise COM.
        // (The thread is left as it was: nothing is owed.)
        QD_THROW_VPIF_PARSE(VpifParseException::COM_INITIALIZATION_FAILURE);
    }
}
