// The delay loader that each of the libraries qdengine, qdticket and qdui
// carries (this source is compiled into each of them): the notification hook
// that decides where a delay-loaded library is looked for, the record of the
// libraries obtained, and their unloading when the library goes.
#pragma once

#include "platform/core/neverdestroyed.h"
#include "platform/modules/delayload.h"
#include "platform/sync/criticalsection.h"

#include <string>
#include <vector>

/// The hook variable of this library, which its `platform::DelayImportLibrary`
/// bindings name: it holds `DllDelayLoader::DelayLoadNotifyHook`.
extern platform::DelayLoadHook g_pfnDelayLoadNotifyHook;

/// One instance per library (`Instance()`), inactive until the library's entry
/// calls `Activate` on load, shut down by its destructor when the library goes.
/// The hook may run on any thread: the record of loaded libraries is guarded by
/// a critical section, and the loading itself runs outside it.
/// Raises ExceptionDelayLoadDllLoadFailure for a library other than qdsupport
/// that exists nowhere.
class DllDelayLoader
{
public:
    static DllDelayLoader& Instance();

    DllDelayLoader(const DllDelayLoader&) = delete;
    DllDelayLoader& operator=(const DllDelayLoader&) = delete;
    virtual ~DllDelayLoader();

    /// Called by the library's entry on load. `fThrowOnlyAfterSupportLibrary`
    /// is false in qdengine, which links qdsupport directly, and true in the
    /// libraries that delay-load it too: there a missing library raises the
    /// exception only once the hook has obtained qdsupport, which holds the
    /// exception class.
    void Activate(bool fThrowOnlyAfterSupportLibrary);

    /// The delay-load notification hook: handles the pre-load notification
    /// only; null asks the platform's helper to carry on by itself.
    static void* DelayLoadNotifyHook(unsigned uNotification, platform::DelayLoadInfo* pInfo);

    /// The names of the libraries the hook obtained, each once, as the imports
    /// gave them.
    std::vector<std::string> GetLoadedLibraries();
    bool IsActive() const { return m_fActive; }
    bool IsShutDown() const { return m_fShutDown; }

    /// Unloads every recorded library and stops the hook; what the destructor
    /// does, callable early by the library's exit processing.
    void ShutDown();

protected:
    /// The virtual table's one operation besides the destructor; does nothing.
    virtual void Unused() {}

private:
    friend class platform::NeverDestroyed<DllDelayLoader>;
    DllDelayLoader();

    HMODULE LoadFromOwnFolder(const std::string& sName) const;
    HMODULE LoadFromDriverFolder(const std::string& sName) const;
    HMODULE Record(const std::string& sName, bool fSupportLibrary, HMODULE hModule);

    bool m_fActive = false;
    bool m_fShutDown = false;
    bool m_fThrowOnlyAfterSupportLibrary = false;
    bool m_fSupportLibraryLoaded = false;
    std::vector<std::string> m_vsLoadedLibraries;
    platform::CriticalSection m_oSection;
};

/// Raises ExceptionDelayLoadDllLoadFailure with an empty message, after the
/// "*Throwing* ExceptionDelayLoadDllLoadFailure: <library>" trace.
[[noreturn]] void ThrowDelayLoadDllLoadFailureException(const char* pszLibraryName);
