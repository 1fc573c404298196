// The print system over the machine's registry store. Records are laid out as
// the print system lays them out: the fixed records first, then their strings
// and byte blocks, with the records' pointers into the caller's buffer.
#include "platform/printsystem/printsystem.h"

#include "platform/printsystem/printsystem_internal.h"

namespace platform
{

using namespace printsystem_internal;

// ---------------------------------------------------------------------------
// Handles
// ---------------------------------------------------------------------------

DWORD OpenPrinter(const WCHAR* pPrinterName, HANDLE* phPrinter, const PRINTER_DEFAULTSW* pDefault)
{
    if (!phPrinter)
        return Fail(ERROR_INVALID_PARAMETER);
    std::u16string_view sName = View(pPrinterName);
    if (DWORD dw = Injected(PrintSystemCallEnum::OpenPrinter, sName))
        return Fail(dw);
    // No defaults count as a desired access of 0, which yields plain use of the printer.
    DWORD dwAccess = NormaliseAccess(pDefault ? pDefault->DesiredAccess : 0);
    if (pDefault && pDefault->pDatatype && !KnownDatatype(pDefault->pDatatype))
        return Fail(ERROR_INVALID_DATATYPE);
    // The server handle gets the enumerate right whatever access the caller asked for.
    if (sName.empty())
    {
        *phPrinter = NewHandle(HandleEntry{HandleKindEnum::Server, {}, SERVER_ACCESS_ENUMERATE});
        return ERROR_SUCCESS;
    }
    for (auto [sPrefix, eKind] : {std::pair{kXcvPortPrefix, HandleKindEnum::XcvPort},
                                  std::pair{kXcvMonitorPrefix, HandleKindEnum::XcvMonitor}})
    {
        // "\\server\,XcvPort name" names the port on that server; this machine
        // is every server.
        std::size_t i = sName.find(sPrefix);
        if (i == std::u16string_view::npos)
            continue;
        // Everything after the prefix is the target: "\\server\,XcvPort LPT1:" gives "LPT1:".
        std::u16string sTarget(sName.substr(i + sPrefix.size()));
        // Only a port has to exist here; a monitor channel opens without a lookup of its name.
        if (eKind == HandleKindEnum::XcvPort && !FindPort(sTarget))
            return Fail(ERROR_INVALID_PRINTER_NAME);
        *phPrinter = NewHandle(HandleEntry{eKind, sTarget, dwAccess});
        return ERROR_SUCCESS;
    }
    // The stored spelling of the name and, to administer, the list of who
    // may: the printer's other values are no business of the handle.
    const bool fAdminister = (dwAccess & PRINTER_ACCESS_ADMINISTER) != 0;
    Values oPrinter;
    if (!(fAdminister ? oPrinter.LoadNamed(PrinterKey(sName), {u"Name", u"AdministerUsers"})
                      : oPrinter.LoadNamed(PrinterKey(sName), {u"Name"})))
        return Fail(ERROR_INVALID_PRINTER_NAME);
    // Relies on "AdministerUsers" having been loaded above, which happens only when administering
    // is requested.
    if (fAdminister && !MayAdminister(oPrinter))
        return Fail(ERROR_ACCESS_DENIED);
    // The handle keeps the stored spelling, so opening "lobby printer" works on "Lobby Printer"
    // from then on; the caller's text serves only when no "Name" is stored.
    std::u16string sStored = oPrinter.String(u"Name").value_or(std::u16string(sName));
    *phPrinter = NewHandle(HandleEntry{HandleKindEnum::Printer, sStored, dwAccess});
    return ERROR_SUCCESS;
}

DWORD ClosePrinter(HANDLE hPrinter)
{
    LastProbe().Drop();  // a later handle may take the same value
    auto o = Lookup(hPrinter);
    if (!o)
        return Fail(ERROR_INVALID_HANDLE);
    // An injected failure returns before the erase, so the handle stays open and counted.
    if (DWORD dw = Injected(PrintSystemCallEnum::ClosePrinter, o->sName))
        return Fail(dw);
    auto& oTable = Handles();
    // Locked only after the hook has run, so a hook may ask for the handle count without blocking
    // on this mutex.
    std::lock_guard<std::mutex> oLock(oTable.mtx);
    oTable.mapEntries.erase(reinterpret_cast<std::uintptr_t>(hPrinter));
    return ERROR_SUCCESS;
}

// Counts server and port or monitor channel handles as well as printers, since all share one
// table.
std::size_t GetOpenPrinterHandleCount()
{
    auto& oTable = Handles();
    std::lock_guard<std::mutex> oLock(oTable.mtx);
    return oTable.mapEntries.size();
}

// ---------------------------------------------------------------------------
// Default printer, fault hook
// ---------------------------------------------------------------------------

DWORD GetDefaultPrinter(WCHAR* pszBuffer, DWORD* pcchBuffer)
{
    if (DWORD dw = Injected(PrintSystemCallEnum::GetDefaultPrinter, {}))
        return Fail(dw);
    if (!pcchBuffer)
        return Fail(ERROR_INVALID_PARAMETER);
    DWORD dwType = 0;
    std::vector<std::uint8_t> vb;
    if (IRegistryStore::Default().QueryValue(kDefaultPrinterKey, u"Device", dwType, vb) !=
        ERROR_SUCCESS)
        return Fail(ERROR_FILE_NOT_FOUND);
    // Whole characters only: an odd last byte is dropped, and an empty value skips the copy.
    std::u16string s(vb.size() / 2, u'\0');
    if (!s.empty())
        std::memcpy(s.data(), vb.data(), s.size() * 2);
    // Cuts at the first terminator, then at the first comma: "Lobby Printer,winspool,LPT1:" leaves
    // "Lobby Printer". Without a terminator or comma the text stays whole.
    s = s.substr(0, s.find(u'\0'));
    s = s.substr(0, s.find(u','));
    // A default that names a printer since removed counts as no default.
    if (s.empty() || !PrinterExists(s))
        return Fail(ERROR_FILE_NOT_FOUND);
    // Counted in characters with the terminator: "Lobby Printer" has 13, so 14 are needed, which
    // is 28 bytes in the copy below.
    DWORD cchNeeded = static_cast<DWORD>(s.size() + 1);
    if (!pszBuffer || *pcchBuffer < cchNeeded)
    {
        *pcchBuffer = cchNeeded;
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    }
    std::memcpy(pszBuffer, s.c_str(), std::size_t{cchNeeded} * 2);
    *pcchBuffer = cchNeeded;
    return ERROR_SUCCESS;
}

DWORD SetDefaultPrinter(const WCHAR* pszPrinter)
{
    if (DWORD dw = Injected(PrintSystemCallEnum::SetDefaultPrinter, View(pszPrinter)))
        return Fail(dw);
    std::u16string sPrinter(View(pszPrinter));
    if (sPrinter.empty())
    {
        // Without a name the first printer key listed is taken; a machine with no printers has
        // nothing to choose and fails.
        auto vs = SubKeys(PrintersKey());
        if (vs.empty())
            return Fail(ERROR_INVALID_PRINTER_NAME);
        sPrinter = vs.front();
    }
    Values o;
    if (!o.Load(PrinterKey(sPrinter)))
        return Fail(ERROR_INVALID_PRINTER_NAME);
    // Writes the form that GetDefaultPrinter takes apart, with the stored spelling of the name in
    // front of the port.
    std::u16string sDevice =
        Cat({o.String(u"Name").value_or(sPrinter), u",winspool,", o.Text(u"Port")});
    // The store's answer passes through Fail even on success, so Fail has to hand ERROR_SUCCESS
    // back as it is.
    return Fail(static_cast<DWORD>(IRegistryStore::Default().SetValue(
        kDefaultPrinterKey, u"Device", REG_SZ, StringBytes(sDevice))));
}

void SetPrintSystemFaultHookForTesting(PrintSystemFaultHook fnHook)
{
    auto& oHook = Hook();
    // Taken exclusively, so that nobody holding the lock shared sees the flag and the function out
    // of step.
    std::unique_lock<std::shared_mutex> oLock(oHook.mtx);
    // The flag must be set before the move below, because a moved-from function no longer tells
    // whether it held a target.
    oHook.fSet.store(static_cast<bool>(fnHook), std::memory_order_release);
    oHook.fn = std::move(fnHook);
}

}  // namespace platform
