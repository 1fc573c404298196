// IPrintCoreHelperManager: the core driver's IPrintCoreHelper for a settings
// session that another program opened, outside the property sheets.
//
// The helper is had by binding the core driver's print-ticket provider: the
// core driver then loads the UI plug-in for the printer and hands it its
// helper, and the plug-in publishes the helper in this process's per-job
// data of the XPS path (namespace 1), keyed by the printer handle:
//
//   item  size  content
//   40    8     the IPrintCoreHelper pointer (the provider holds its reference)
//   41    4     DWORD, the id of the process that published it
//
// The published items are withdrawn when the provider that holds the helper
// is released, so that a later printer handle of the same value never finds
// a pointer that no longer lives.
#pragma once

#include "platform/wintypes.h"

#include <cstdint>

class IPrintCoreHelper;
class IUnknown;

/// Lives inside one settings-API object and is used by its caller thread
/// only. Never throws: every failure gives a null helper.
class IPrintCoreHelperManager
{
public:
    /// The per-job items of the published helper.
    static constexpr std::int32_t kHelperPointerItem = 40;
    static constexpr std::int32_t kHelperProcessItem = 41;

    IPrintCoreHelperManager() = default;
    /// Releases the provider and unloads the core driver UI module.
    virtual ~IPrintCoreHelperManager();
    IPrintCoreHelperManager(const IPrintCoreHelperManager&) = delete;
    IPrintCoreHelperManager& operator=(const IPrintCoreHelperManager&) = delete;

    /// Has no effect.
    virtual void Reserved() {}

    /// The core driver's helper for the printer, or null: always null outside
    /// an application process or its 64-bit bridge; the helper once had is
    /// kept for the life of the manager (no reference is counted here). The
    /// printer handle must outlive the manager.
    IPrintCoreHelper* GetPrintCoreHelper(HANDLE hPrinter);

    /// The publishing side: stores the helper that `poHelper` answers (its
    /// IPrintCoreHelper) for the printer in this process, or withdraws what
    /// was published for it when `poHelper` is null. The caller keeps a
    /// reference on the helper for as long as it is published. Only in an
    /// application process or its bridge; does nothing elsewhere.
    static void PublishPrintCoreHelper(HANDLE hPrinter, IUnknown* poHelper) noexcept;

    /// Whether a core driver UI module is loaded by this manager (tests).
    bool HasLoadedModule() const { return m_hModule != nullptr; }

private:
    /// Steps 3 to 5 of a first request: load, create the provider, bind.
    bool LoadAndBind(HANDLE hPrinter);

    HMODULE m_hModule = nullptr;             ///< the core driver UI module, owned
    IUnknown* m_poProvider = nullptr;        ///< its print-ticket provider, one reference
    IPrintCoreHelper* m_poHelper = nullptr;  ///< the cached helper, not counted
};
