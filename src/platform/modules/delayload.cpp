// The delay-load helper: first-call binding of imports, the importing
// library's hook asked at every step, and unloading with reset imports.
#include "platform/modules/delayload.h"

#include "platform/core/lasterror.h"
#include "platform/core/neverdestroyed.h"
#include "platform/core/text.h"
#include "platform/modules/moduleloader.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace platform
{

namespace
{

// Guards the slot lists and the list of bindings that have loaded a library.
std::mutex& BindingsMutex()
{
    static std::mutex s_oMutex;
    return s_oMutex;
}

// Callers hold BindingsMutex for as long as they use the returned reference, since the vector has
// no locking of its own.
std::vector<DelayImportLibrary*>& LoadedBindings()
{
    // Never destroyed: an importing library's shut-down at exit may run after
    // the statics made later than its own, this list among them.
    static NeverDestroyed<std::vector<DelayImportLibrary*>> s_vpBindings;
    return s_vpBindings.Get();
}

// The variable is read anew at each notification, so a hook that the importing library sets or
// clears later takes effect at the next step. A null variable address and a null hook both yield
// null, which means carry on.
void* Ask(DelayLoadHook* ppHook, unsigned uNotification, DelayLoadInfo& oInfo)
{
    DelayLoadHook pfnHook = ppHook != nullptr ? *ppHook : nullptr;
    return pfnHook != nullptr ? pfnHook(uNotification, &oInfo) : nullptr;
}

bool SameName(const char* pszLeft, const char* pszRight)
{
    return CompareUpperCase(Utf8ToUtf16(pszLeft), Utf8ToUtf16(pszRight)) == 0;
}

}  // namespace

// The names are copied, so the exception does not depend on oInfo after the throw. A missing
// library gives "delay-loaded library not found: a.dll", a missing function "delay-loaded function
// not found: a.dll!F"; GetProcName answers the function in both cases.
DelayLoadFailure::DelayLoadFailure(DWORD dwCode, const DelayLoadInfo& oInfo)
    : std::runtime_error(std::string(dwCode == kModuleNotFound
                                         ? "delay-loaded library not found: "
                                         : "delay-loaded function not found: ") +
                         (oInfo.pszDll != nullptr ? oInfo.pszDll : "") +
                         (dwCode == kModuleNotFound || oInfo.pszProcName == nullptr
                              ? ""
                              : std::string("!") + oInfo.pszProcName)),
      m_dwCode(dwCode),
      m_sDll(oInfo.pszDll != nullptr ? oInfo.pszDll : ""),
      m_sProcName(oInfo.pszProcName != nullptr ? oInfo.pszProcName : ""),
      m_dwLastError(oInfo.dwLastError)
{
}

void* DelayImportLibrary::Resolve(const char* pszProcName, std::atomic<void*>& rSlot)
{
    DelayLoadInfo oInfo;
    oInfo.pszDll = m_pszDll;
    oInfo.pszProcName = pszProcName;
    // A handle found here skips Load, and with it the pre-load notification; the hook hears of a
    // load only while the binding has no library.
    oInfo.hModule = m_hModule.load(std::memory_order_acquire);

    // A hook that answers at the start supplies the function itself.
    void* pvAddress = Ask(m_ppHook, kDliStartProcessing, oInfo);
    if (pvAddress == nullptr)
    {
        if (oInfo.hModule == nullptr)
            oInfo.hModule = Load(oInfo);
        pvAddress = Ask(m_ppHook, kDliNotePreGetProcAddress, oInfo);
        if (pvAddress == nullptr)
            pvAddress = GetProcAddress(oInfo.hModule, pszProcName);
        if (pvAddress == nullptr)
        {
            // Read before the hook is asked, because calls made inside the hook may change the
            // thread's last error.
            oInfo.dwLastError = GetLastError();
            pvAddress = Ask(m_ppHook, kDliFailGetProcAddress, oInfo);
            if (pvAddress == nullptr)
                throw DelayLoadFailure(DelayLoadFailure::kProcedureNotFound, oInfo);
        }
    }
    // Recorded before the address goes in: if the table is full the exception leaves the slot
    // null, and no slot is filled that Unload does not know of.
    RecordSlot(rSlot);
    // Pairs with the acquire load in DelayImport's call operator, which skips Resolve once it sees
    // the address.
    rSlot.store(pvAddress, std::memory_order_release);
    Ask(m_ppHook, kDliNoteEndProcessing, oInfo);
    return pvAddress;
}

HMODULE DelayImportLibrary::Load(DelayLoadInfo& oInfo)
{
    // The load runs outside every lock, so that a hook may load what it needs;
    // two threads may both load, and the later reference is given back.
    HMODULE hModule = static_cast<HMODULE>(Ask(m_ppHook, kDliNotePreLoadLibrary, oInfo));
    // A handle from the hook is treated like one from LoadLibrary: the binding takes over its
    // reference and gives it back in Unload or, after a lost race, below.
    if (hModule == nullptr)
        hModule = LoadLibrary(Utf8ToUtf16(m_pszDll));
    if (hModule == nullptr)
    {
        oInfo.dwLastError = GetLastError();
        hModule = static_cast<HMODULE>(Ask(m_ppHook, kDliFailLoadLibrary, oInfo));
        if (hModule == nullptr)
            throw DelayLoadFailure(DelayLoadFailure::kModuleNotFound, oInfo);
    }
    HMODULE hExpected = nullptr;
    // When threads A and B both load and A stores its handle first, B's exchange fails and puts
    // A's handle into hExpected. B then frees its own reference and goes on with A's handle.
    if (!m_hModule.compare_exchange_strong(hExpected, hModule, std::memory_order_acq_rel))
    {
        FreeLibrary(hModule);
        return hExpected;
    }
    std::lock_guard<std::mutex> oLock(BindingsMutex());
    // The flag keeps a binding from being listed twice.
    if (!m_fRegistered.exchange(true))
        LoadedBindings().push_back(this);
    return hModule;
}

void DelayImportLibrary::RecordSlot(std::atomic<void*>& rSlot)
{
    std::lock_guard<std::mutex> oLock(BindingsMutex());
    // The lock already orders access to the table, so relaxed loads and stores are enough here and
    // in Unload.
    const std::size_t iSlots = m_iSlots.load(std::memory_order_relaxed);
    for (std::size_t i = 0; i < iSlots; ++i)
    {
        // A slot stays in the table after Unload, so binding the same import again, or from two
        // threads at once, uses no second entry. With 64 entries, it is the 65th distinct import
        // that throws.
        if (m_apSlots[i].load(std::memory_order_relaxed) == &rSlot)
            return;
    }
    // A library with more imports than this would not be reset on unload.
    if (iSlots == kMaxSlots)
        throw std::length_error("too many delay-loaded imports from one library");
    m_apSlots[iSlots].store(&rSlot, std::memory_order_relaxed);
    m_iSlots.store(iSlots + 1, std::memory_order_relaxed);
}

bool DelayImportLibrary::Unload()
{
    // The exchange lets one caller take the handle; a second, concurrent one gets null and frees
    // nothing.
    HMODULE hModule = m_hModule.exchange(nullptr, std::memory_order_acq_rel);
    if (hModule == nullptr)
        return false;
    {
        // The slots are cleared before the library goes, so later calls resolve anew. The block
        // ends the lock before FreeLibrary, because unloading can run the library's destructors,
        // and these may enter this code and need the same mutex.
        std::lock_guard<std::mutex> oLock(BindingsMutex());
        const std::size_t iSlots = m_iSlots.load(std::memory_order_relaxed);
        for (std::size_t i = 0; i < iSlots; ++i)
            m_apSlots[i].load(std::memory_order_relaxed)->store(nullptr, std::memory_order_release);
        // Loaded again, the binding registers again.
        std::vector<DelayImportLibrary*>& vpBindings = LoadedBindings();
        vpBindings.erase(std::remove(vpBindings.begin(), vpBindings.end(), this), vpBindings.end());
        m_fRegistered.store(false);
    }
    FreeLibrary(hModule);
    return true;
}

bool UnloadDelayLoadedLibrary(DelayLoadHook* ppHook, const char* pszDll)
{
    if (pszDll == nullptr)
        return false;
    // Matches are collected first and unloaded after the lock is released: Unload takes the same
    // mutex and erases from the list walked here.
    std::vector<DelayImportLibrary*> vpMatches;
    {
        std::lock_guard<std::mutex> oLock(BindingsMutex());
        for (DelayImportLibrary* pBinding : LoadedBindings())
        {
            if (pBinding->GetHookVariable() == ppHook && SameName(pBinding->GetName(), pszDll))
                vpMatches.push_back(pBinding);
        }
    }
    bool fUnloaded = false;
    // Unload stands left of the ||, so it runs for each match even when an earlier one has already
    // made the result true.
    for (DelayImportLibrary* pBinding : vpMatches)
        fUnloaded = pBinding->Unload() || fUnloaded;
    return fUnloaded;
}

void ForgetDelayImports(DelayLoadHook* ppHook)
{
    // Touches the list alone: no library is freed and no slot cleared, which is why unloading has
    // to come first.
    std::lock_guard<std::mutex> oLock(BindingsMutex());
    std::vector<DelayImportLibrary*>& vpBindings = LoadedBindings();
    vpBindings.erase(std::remove_if(vpBindings.begin(), vpBindings.end(),
                                    [ppHook](const DelayImportLibrary* pBinding)
                                    { return pBinding->GetHookVariable() == ppHook; }),
                     vpBindings.end());
}

}  // namespace platform
