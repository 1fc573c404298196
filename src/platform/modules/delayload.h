// Binding a library's imports from another library on their first call.
//
// A library that delay-loads another declares one `DelayImportLibrary` for it
// and one `DelayImport` for every function it takes from it. The first call of
// a function loads the library (once) and looks the function up; later calls go
// straight to it. The importing library's notification hook is asked first at
// every step, as the Windows delay-load helper asks `__pfnDliNotifyHook2`: a
// hook that answers a module handle before the load decides where the library
// comes from. `UnloadDelayLoadedLibrary` frees the library again and resets
// every import of it, so that a later call would load it anew.
//
// The hook is named by the address of the importing library's hook variable;
// that address is also what tells the importing libraries apart.
//
// Unlike the rest of the platform layer, a failed binding throws
// (`DelayLoadFailure`): the call that needed the function cannot go on, as the
// Windows helper's exception says.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"

#include <atomic>
#include <cstddef>
#include <stdexcept>
#include <string>

namespace platform
{

/// The notifications of the delay-load helper, in the Windows numbering.
enum DelayLoadNotification : unsigned
{
    kDliStartProcessing = 0,
    kDliNotePreLoadLibrary = 1,
    kDliNotePreGetProcAddress = 2,
    kDliFailLoadLibrary = 3,
    kDliFailGetProcAddress = 4,
    kDliNoteEndProcessing = 5,
};

/// What the helper tells the hook.
struct DelayLoadInfo
{
    const char* pszDll = nullptr;       ///< the library's name as the import gives it
    const char* pszProcName = nullptr;  ///< the function looked up
    HMODULE hModule = nullptr;          ///< the library, once loaded
    DWORD dwLastError = 0;              ///< set for the failure notifications
};

/// A hook answers a module handle for kDliNotePreLoadLibrary and
/// kDliFailLoadLibrary, a function address for kDliNotePreGetProcAddress and
/// kDliFailGetProcAddress, and null to let the helper carry on.
using DelayLoadHook = void* (*)(unsigned uNotification, DelayLoadInfo* pInfo);

/// The helper's own failure, raised when neither the hook nor the default load
/// produced the library or the function (the Windows delay-load exceptions).
class QDPLATFORM_API DelayLoadFailure : public std::runtime_error
{
public:
    static constexpr DWORD kModuleNotFound = 0xC06D007E;
    static constexpr DWORD kProcedureNotFound = 0xC06D007F;

    DelayLoadFailure(DWORD dwCode, const DelayLoadInfo& oInfo);

    DWORD GetCode() const { return m_dwCode; }
    const std::string& GetDll() const { return m_sDll; }
    const std::string& GetProcName() const { return m_sProcName; }
    DWORD GetLastErrorValue() const { return m_dwLastError; }

private:
    DWORD m_dwCode;
    std::string m_sDll;
    std::string m_sProcName;
    DWORD m_dwLastError;
};

/// One importing library's binding to one delay-loaded library. Objects of
/// this class have static storage in the importing library; they are
/// constant-initialised and trivially destroyed, so that they stay usable
/// until the importing library itself goes.
class QDPLATFORM_API DelayImportLibrary
{
public:
    constexpr DelayImportLibrary(const char* pszDll, DelayLoadHook* ppHook)
        : m_pszDll(pszDll), m_ppHook(ppHook)
    {
    }
    DelayImportLibrary(const DelayImportLibrary&) = delete;
    DelayImportLibrary& operator=(const DelayImportLibrary&) = delete;

    const char* GetName() const { return m_pszDll; }
    DelayLoadHook* GetHookVariable() const { return m_ppHook; }
    bool IsLoaded() const { return m_hModule.load(std::memory_order_acquire) != nullptr; }

    /// Loads the library when it is not loaded yet and looks `pszProcName` up,
    /// storing the address into `rSlot`. Raises DelayLoadFailure.
    void* Resolve(const char* pszProcName, std::atomic<void*>& rSlot);

    /// Frees the library, clears every slot that Resolve filled and drops the
    /// binding from the list that UnloadDelayLoadedLibrary searches. False when
    /// it was not loaded.
    bool Unload();

private:
    static constexpr std::size_t kMaxSlots = 64;

    HMODULE Load(DelayLoadInfo& oInfo);
    void RecordSlot(std::atomic<void*>& rSlot);

    const char* m_pszDll;
    DelayLoadHook* m_ppHook;
    std::atomic<HMODULE> m_hModule{nullptr};
    std::atomic<bool> m_fRegistered{false};
    std::atomic<std::atomic<void*>*> m_apSlots[kMaxSlots]{};
    std::atomic<std::size_t> m_iSlots{0};
};

/// One function taken from a delay-loaded library.
template <typename Signature>
class DelayImport;

template <typename Result, typename... Arguments>
class DelayImport<Result(Arguments...)>
{
public:
    constexpr DelayImport(DelayImportLibrary& rLibrary, const char* pszName)
        : m_rLibrary(rLibrary), m_pszName(pszName)
    {
    }
    DelayImport(const DelayImport&) = delete;
    DelayImport& operator=(const DelayImport&) = delete;

    Result operator()(Arguments... arguments)
    {
        void* pvAddress = m_pvAddress.load(std::memory_order_acquire);
        if (pvAddress == nullptr)
            pvAddress = m_rLibrary.Resolve(m_pszName, m_pvAddress);
        return reinterpret_cast<Result (*)(Arguments...)>(pvAddress)(arguments...);
    }

private:
    DelayImportLibrary& m_rLibrary;
    const char* m_pszName;
    std::atomic<void*> m_pvAddress{nullptr};
};

/// Frees the library `pszDll` (compared without regard to case) that the
/// library with hook variable `ppHook` delay-loaded, and resets its imports.
/// False when that library has no such loaded import.
QDPLATFORM_API bool UnloadDelayLoadedLibrary(DelayLoadHook* ppHook, const char* pszDll);

/// Forgets every binding of the library with hook variable `ppHook`; called
/// when that library goes, after it has unloaded what it loaded.
QDPLATFORM_API void ForgetDelayImports(DelayLoadHook* ppHook);

}  // namespace platform
