// The print system: drivers.
#include "platform/printsystem/printsystem.h"
#include "platform/printsystem/printsystem_internal.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace platform
{

using namespace printsystem_internal;

// ---------------------------------------------------------------------------
// Drivers
// ---------------------------------------------------------------------------

namespace
{

/// The name of the printer's driver, its one value read alone; a key without
/// the value names none (empty). False when the printer has no key.
bool ReadDriverName(std::u16string_view sPrinter, std::u16string& rsDriver)
{
    const std::u16string sKey = PrinterKey(sPrinter);
    DWORD dwType = 0;
    std::vector<std::uint8_t> vb;
    // The one-value query is the cheap path. Any failure falls through to loading the whole key,
    // so a printer without a driver is still told apart from a printer that is not there.
    if (IRegistryStore::Default().QueryValue(sKey, u"Printer Driver", dwType, vb) != ERROR_SUCCESS)
    {
        // No value, or no key: the key's listing tells which.
        Values oPrinter;
        if (!oPrinter.Load(sKey))
            return false;
        rsDriver = oPrinter.Text(u"Printer Driver");
        return true;
    }
    // Registry data counts bytes, so the length is halved to UTF-16 units; an odd last byte is
    // dropped, 7 bytes giving 3 units.
    rsDriver.assign(vb.size() / 2, u'\0');
    // With no data, vb.data() may be null, which memcpy must not be given even for a zero length.
    if (!rsDriver.empty())
        std::memcpy(rsDriver.data(), vb.data(), rsDriver.size() * 2);
    // Stored strings usually carry their terminator. Six bytes holding "P", "1" and a null become
    // three units here and are trimmed to two, so the name compares equal to one without a
    // terminator.
    while (!rsDriver.empty() && rsDriver.back() == u'\0')
        rsDriver.pop_back();
    return true;
}

/// What the process keeps by printer, with the change stamp and the store it
/// was read under: an entry holds only while both are still the same.
template <typename T>
class KeptUnderStamp
{
public:
    // Returns a copy made under the lock, so the caller's value stays good when another thread
    // replaces the entry. A stale entry counts as missing but is not erased; the next Keep for
    // that printer overwrites it.
    std::optional<T> Find(std::u16string_view sPrinter, std::uint64_t uiStamp)
    {
        const std::lock_guard<std::mutex> oGuard(m_oLock);
        // The upper-cased name is the key here and in Keep, so spellings that differ only in case
        // share one entry.
        const auto it = m_mEntries.find(UpperCase(sPrinter));
        if (it == m_mEntries.end() || it->second.uiStamp != uiStamp ||
            it->second.uiStore != IRegistryStore::GetDefaultGeneration())
            return std::nullopt;
        return it->second.oValue;
    }

    // The caller passes the stamp it read before it gathered oValue. Had the stamp been read
    // afterwards, old data could be filed under a new stamp and be served as current.
    void Keep(std::u16string_view sPrinter, std::uint64_t uiStamp, T oValue)
    {
        const std::lock_guard<std::mutex> oGuard(m_oLock);
        // Assigning over an existing entry leaves one per printer, so old stamps do not pile up in
        // the map.
        m_mEntries.insert_or_assign(
            UpperCase(sPrinter),
            Entry{uiStamp, IRegistryStore::GetDefaultGeneration(), std::move(oValue)});
    }

private:
    struct Entry
    {
        std::uint64_t uiStamp;
        std::uint64_t uiStore;
        T oValue;
    };
    // Guards m_mEntries, which any thread of the process may reach through the shared instances.
    std::mutex m_oLock;
    std::map<std::u16string, Entry> m_mEntries;
};

/// The driver records kept for the process.
KeptUnderStamp<Layout>& TheKeptRecords()
{
    static auto* const s_po = new KeptUnderStamp<Layout>;  // outlives every static destructor
    return *s_po;
}

/// A number not used before: a random start for the process, then a step of
/// a large odd number per stamp; never 0.
std::uint64_t NewStamp()
{
    static const std::uint64_t s_uiStart = []
    {
        std::random_device oRandom;
        return (std::uint64_t{oRandom()} << 32) ^ oRandom() ^
               static_cast<std::uint64_t>(
                   std::chrono::system_clock::now().time_since_epoch().count());
    }();
    static std::atomic<std::uint64_t> s_uiCount{0};
    // Multiplying by an odd number is one-to-one modulo 2^64, so different counts give different
    // stamps within the process. The first call sees count 0 and adds one step to the start, the
    // second adds two; overflow simply wraps.
    const std::uint64_t ui = s_uiStart + (s_uiCount.fetch_add(1) + 1) * 0x9E3779B97F4A7C15ull;
    // Zero is reserved: ReadChangeStamp returns it when there is no usable stamp, and the callers
    // below then keep away from kept data.
    return ui != 0 ? ui : 1;
}

}  // namespace

namespace printsystem_internal
{

std::uint64_t ReadChangeStamp()
{
    // The stamp read last, with the store and the store's write mark of the
    // print root's hive taken before that read: while the mark stays, nothing
    // was written to the hive since, by any process, so the stamp is the same.
    struct LastRead
    {
        std::mutex oLock;
        std::uint64_t uiStore = 0;
        std::uint64_t uiMark = 0;
        std::uint64_t uiStamp = 0;
    };
    static auto* const s_poLast = new LastRead;  // outlives every static destructor
    const std::uint64_t uiStore = IRegistryStore::GetDefaultGeneration();
    IRegistryStore& oStore = IRegistryStore::Default();
    // Must come before the value is read. If the mark is 7 here and a write moves it to 8 before
    // the query, the result is filed under 7; the next call sees 8 and reads again. Taken after
    // the query, the mark could vouch for an old stamp.
    const std::uint64_t uiMark = oStore.GetWriteMark(kPrintRoot);
    // A mark of 0 gives nothing to compare with, so the remembered stamp is neither used nor
    // replaced and the registry is read on each call.
    if (uiMark != 0)
    {
        const std::lock_guard<std::mutex> oGuard(s_poLast->oLock);
        // The store is compared as well as the mark, since after a change of the default store an
        // equal mark would say nothing about the new one.
        if (s_poLast->uiMark == uiMark && s_poLast->uiStore == uiStore)
            return s_poLast->uiStamp;
    }
    DWORD dwType = 0;
    std::vector<std::uint8_t> vb;
    std::uint64_t ui = 0;
    // A missing value, another type or a wrong size leaves ui at 0, meaning no stamp.
    if (oStore.QueryValue(kPrintRoot, kChangeStampValue, dwType, vb) == ERROR_SUCCESS &&
        dwType == REG_QWORD && vb.size() == sizeof ui)
        std::memcpy(&ui, vb.data(), sizeof ui);
    if (uiMark != 0)
    {
        // The lock is not held during the registry read, so two threads may both read. Each then
        // writes its three fields together, and a reader never sees one thread's mark beside
        // another's stamp.
        const std::lock_guard<std::mutex> oGuard(s_poLast->oLock);
        s_poLast->uiStore = uiStore;
        s_poLast->uiMark = uiMark;
        s_poLast->uiStamp = ui;
    }
    return ui;
}

// Makes whatever was kept under the former stamp unusable. If the write fails and the value is
// deleted instead, ReadChangeStamp yields 0 and callers go without kept data until a stamp is
// written again.
void WriteChangeStamp()
{
    const std::uint64_t ui = NewStamp();
    std::uint8_t ab[sizeof ui];
    std::memcpy(ab, &ui, sizeof ui);
    auto& oStore = IRegistryStore::Default();
    // A stamp that cannot be rewritten must not stay: what was kept under it
    // would pass for current.
    if (oStore.SetValue(kPrintRoot, kChangeStampValue, REG_QWORD, ab) != ERROR_SUCCESS)
        oStore.DeleteValue(kPrintRoot, kChangeStampValue);
}

// The record carries no level of its own, and DriverCallScope passes it on as level 3, so only
// level 3 layouts may be stored through KeepDriverRecord.
std::optional<Layout> KeptDriverRecord(std::u16string_view sPrinter, std::uint64_t uiStamp)
{
    return TheKeptRecords().Find(sPrinter, uiStamp);
}

void KeepDriverRecord(std::u16string_view sPrinter, std::uint64_t uiStamp, const Layout& oLayout)
{
    TheKeptRecords().Keep(sPrinter, uiStamp, oLayout);
}

// Opens a printer without going to OpenPrinter when its stored name is already known under
// uiStamp. The stamp must be a current one from ReadChangeStamp, because a hit does not check
// again that the printer exists.
DWORD OpenPrinterUnderStamp(const WCHAR* pPrinterName, std::uint64_t uiStamp, HANDLE* phPrinter)
{
    const std::u16string_view sName =
        pPrinterName != nullptr ? std::u16string_view(pPrinterName) : std::u16string_view();
    // The server and the port and monitor names are opened as they always are.
    if (phPrinter == nullptr || uiStamp == 0 || sName.empty() ||
        sName.find(u',') != std::u16string_view::npos)
        return OpenPrinter(pPrinterName, phPrinter, nullptr);
    // The printers' stored names kept for the process.
    static auto* const s_poNames =
        new KeptUnderStamp<std::u16string>;  // outlives every static destructor
    std::optional<std::u16string> osStored = s_poNames->Find(sName, uiStamp);
    if (osStored)
    {
        // Checked on the kept path too, so an injected failure still takes effect although
        // OpenPrinter is not called.
        if (DWORD dw = Injected(PrintSystemCallEnum::OpenPrinter, sName))
            return Fail(dw);
        *phPrinter = NewHandle(
            HandleEntry{HandleKindEnum::Printer, std::move(*osStored), NormaliseAccess(0)});
        return ERROR_SUCCESS;
    }
    const DWORD dw = OpenPrinter(pPrinterName, phPrinter, nullptr);
    HandleEntry oEntry;
    // What is kept is the name from the new handle's entry, not the caller's spelling, so a later
    // hit gives its handle that same name. Failed opens are not kept and are tried afresh next
    // time.
    if (dw == ERROR_SUCCESS && PrinterOf(*phPrinter, oEntry) == ERROR_SUCCESS)
        s_poNames->Keep(sName, uiStamp, oEntry.sName);
    return dw;
}

// All bits set stands for "no stamp given" and makes the other constructor read the current one.
// Zero could not serve, as it already means that there is no stamp.
DriverCallScope::DriverCallScope(HANDLE hPrinter) : DriverCallScope(hPrinter, ~std::uint64_t{0}) {}

// The outer call's printer is saved in the initialiser list, before the body overwrites
// hCallPrinter.
DriverCallScope::DriverCallScope(HANDLE hPrinter, std::uint64_t uiStamp)
    : m_hOuter(LastProbe().hCallPrinter)
{
    ProbeReading& r = LastProbe();
    // The call state is cleared before anything can return early, so a bad handle or a zero stamp
    // leaves no record from an earlier call behind.
    r.oCallRecord.reset();
    r.hCallPrinter = hPrinter;
    r.uiCallStamp = 0;
    HandleEntry oEntry;
    if (PrinterOf(hPrinter, oEntry) != ERROR_SUCCESS)
        return;
    r.uiCallStamp = uiStamp == ~std::uint64_t{0} ? ReadChangeStamp() : uiStamp;
    if (r.uiCallStamp == 0)
        return;
    if (std::optional<Layout> oKept = KeptDriverRecord(oEntry.sName, r.uiCallStamp))
        r.oCallRecord = ProbeReading::Record{hPrinter, oEntry.sName, true, 3, std::move(*oKept)};
}

}  // namespace printsystem_internal

DWORD GetPrinterDriver(HANDLE hPrinter, const WCHAR* pEnvironment, DWORD dwLevel, BYTE* pDriverInfo,
                       DWORD cbBuf, DWORD* pcbNeeded)
{
    HandleEntry oEntry;
    if (DWORD dw = PrinterOf(hPrinter, oEntry))
        return Fail(dw);
    if (!pcbNeeded)
        return Fail(ERROR_INVALID_PARAMETER);
    if (!EnvironmentOk(pEnvironment))
        return Fail(ERROR_INVALID_ENVIRONMENT);
    // A size of 0 marks an unsupported level. It is reported only further down, so a missing
    // printer or an injected error takes precedence over ERROR_INVALID_LEVEL.
    std::size_t cbRecord = DriverRecordSize(dwLevel);
    // A size probe followed by the fetch reads the printer and driver once.
    ProbeReading& oProbe = LastProbe();
    DWORD dwKept = 0;
    // The record left by a size probe is tried first, then the one held for the current call.
    // Either hit sets dwKept, which is returned before the registry is read here.
    if (cbRecord != 0 && (oProbe.TakeRecord(hPrinter, oEntry.sName, true, dwLevel, pDriverInfo,
                                            cbBuf, pcbNeeded, &dwKept) ||
                          oProbe.TakeCallRecord(hPrinter, oEntry.sName, dwLevel, pDriverInfo, cbBuf,
                                                pcbNeeded, &dwKept)))
        return Fail(dwKept);
    std::u16string sDriver;
    if (!ReadDriverName(oEntry.sName, sDriver))
        return Fail(ERROR_INVALID_PRINTER_NAME);
    Values oDriver;
    bool fDriver = oDriver.Load(DriverKey(sDriver));
    Layout oLayout(cbRecord);
    if (cbRecord && fDriver)
        LayoutDriver(oLayout, 0, dwLevel, sDriver, oDriver);
    // Comes after the layout is built, because an injected ERROR_INSUFFICIENT_BUFFER has to report
    // the size the record would need, as a real one does.
    if (DWORD dw = Injected(PrintSystemCallEnum::GetPrinterDriver, oEntry.sName, dwLevel))
    {
        if (dw == ERROR_INSUFFICIENT_BUFFER)
            *pcbNeeded = oLayout.Size();
        return Fail(dw);
    }
    if (cbRecord == 0)
        return Fail(ERROR_INVALID_LEVEL);
    if (!fDriver)
        return Fail(ERROR_UNKNOWN_PRINTER_DRIVER);
    // Must precede CopyRecord, which is handed the layout by move.
    oProbe.KeepForCall(hPrinter, oEntry.sName, dwLevel, oLayout);
    return Fail(oProbe.CopyRecord(hPrinter, oEntry.sName, true, dwLevel, std::move(oLayout),
                                  pDriverInfo, cbBuf, pcbNeeded));
}

DWORD EnumPrinterDrivers(const WCHAR* pName, const WCHAR* pEnvironment, DWORD dwLevel,
                         BYTE* pDriverInfo, DWORD cbBuf, DWORD* pcbNeeded, DWORD* pcReturned)
{
    if (DWORD dw = Injected(PrintSystemCallEnum::EnumPrinterDrivers, {}, dwLevel))
        return Fail(dw);
    if (pName && *pName)
        return Fail(ERROR_INVALID_NAME);
    if (!EnvironmentOk(pEnvironment))
        return Fail(ERROR_INVALID_ENVIRONMENT);
    std::size_t cbRecord = DriverRecordSize(dwLevel);
    if (cbRecord == 0)
        return Fail(ERROR_INVALID_LEVEL);
    std::vector<std::pair<std::u16string, Values>> vo;
    for (const auto& sDriver : SubKeys(DriversKey()))
    {
        Values o;
        // A driver whose key can no longer be loaded, for instance because it was deleted after
        // the listing, is left out instead of failing the whole call.
        if (o.Load(DriverKey(sDriver)))
            vo.emplace_back(sDriver, std::move(o));
    }
    return Fail(CopyList(
        vo, cbRecord,
        [&](Layout& oLayout, std::size_t i, const auto& oItem)
        { LayoutDriver(oLayout, i, dwLevel, oItem.first, oItem.second); },
        pDriverInfo, cbBuf, pcbNeeded, pcReturned));
}

DWORD GetPrinterDriverDirectory(const WCHAR* pName, const WCHAR* pEnvironment, DWORD dwLevel,
                                BYTE* pDriverDirectory, DWORD cbBuf, DWORD* pcbNeeded)
{
    if (DWORD dw = Injected(PrintSystemCallEnum::GetPrinterDriverDirectory, {}, dwLevel))
        return Fail(dw);
    if (!pcbNeeded)
        return Fail(ERROR_INVALID_PARAMETER);
    if (pName && *pName)
        return Fail(ERROR_INVALID_NAME);
    if (!EnvironmentOk(pEnvironment))
        return Fail(ERROR_INVALID_ENVIRONMENT);
    if (dwLevel != 1)
        return Fail(ERROR_INVALID_LEVEL);
    // This is the overload without parameters, not a recursive call.
    auto vb = StringBytes(GetPrinterDriverDirectory());
    *pcbNeeded = static_cast<DWORD>(vb.size());
    // The size is already stored, so a probe with a null buffer learns it. If 80 bytes are needed,
    // a buffer of 40 fails with 80 reported, and one of exactly 80 succeeds.
    if (!pDriverDirectory || cbBuf < vb.size())
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(pDriverDirectory, vb.data(), vb.size());
    return ERROR_SUCCESS;
}

DWORD AddPrinterDriver(const WCHAR* pName, DWORD dwLevel, const BYTE* pDriverInfo)
{
    LastProbe().Drop();
    // Lives until the function returns, so it is destroyed only after the registry writes,
    // including those in the return expression.
    const ChangeNote oNote;
    if (pName && *pName)
        return Fail(ERROR_INVALID_NAME);
    if (dwLevel != 3 && dwLevel != 6)
        return Fail(ERROR_INVALID_LEVEL);
    if (!pDriverInfo)
        return Fail(ERROR_INVALID_PARAMETER);
    // DRIVER_INFO_6W begins with the fields of DRIVER_INFO_3W.
    const auto& r3 = *reinterpret_cast<const DRIVER_INFO_3W*>(pDriverInfo);
    std::u16string_view sName = View(r3.pName);
    if (DWORD dw = Injected(PrintSystemCallEnum::AddPrinterDriver, sName, dwLevel))
        return Fail(dw);
    // Name, driver, data and configuration file are mandatory. The remaining strings may be null
    // and go through View or fnMulti.
    if (sName.empty() || !r3.pDriverPath || !r3.pDataFile || !r3.pConfigFile)
        return Fail(ERROR_INVALID_PARAMETER);
    if (!EnvironmentOk(r3.pEnvironment))
        return Fail(ERROR_INVALID_ENVIRONMENT);
    // Splits a list of null-terminated strings that ends with an empty one: "a.dll", "b.dll" and a
    // final null give two entries. Each step skips the text and its terminator. A null pointer
    // gives an empty list.
    auto fnMulti = [](const WCHAR* psz, bool fFileNames)
    {
        std::vector<std::u16string> vs;
        while (psz && *psz)
        {
            std::u16string_view s(psz);
            vs.push_back(fFileNames ? FileNameOf(s) : std::u16string(s));
            psz += s.size() + 1;
        }
        return vs;
    };
    std::vector<RegistryValue> vo = {
        Dw(u"Version", 3),
        Sz(u"Driver", FileNameOf(r3.pDriverPath)),
        Sz(u"Data File", FileNameOf(r3.pDataFile)),
        Sz(u"Configuration File", FileNameOf(r3.pConfigFile)),
        Sz(u"Help File", FileNameOf(View(r3.pHelpFile))),
        RegistryValue{u"Dependent Files", REG_MULTI_SZ,
                      MultiBytes(fnMulti(r3.pDependentFiles, true))},
        Sz(u"Monitor", View(r3.pMonitorName)),
        Sz(u"Datatype", View(r3.pDefaultDataType)),
    };
    // The further fields may be read only at level 6; a level 3 caller's structure ends before
    // them.
    if (dwLevel == 6)
    {
        const auto& r6 = *reinterpret_cast<const DRIVER_INFO_6W*>(pDriverInfo);
        std::vector<std::uint8_t> vbDate(8), vbVersion(8);
        std::memcpy(vbDate.data(), &r6.ftDriverDate, 8);
        std::memcpy(vbVersion.data(), &r6.dwlDriverVersion, 8);
        vo.push_back(RegistryValue{u"Previous Names", REG_MULTI_SZ,
                                   MultiBytes(fnMulti(r6.pszzPreviousNames, false))});
        vo.push_back(Sz(u"Manufacturer", View(r6.pszMfgName)));
        vo.push_back(Sz(u"OEM URL", View(r6.pszOEMUrl)));
        vo.push_back(Sz(u"HardwareID", View(r6.pszHardwareID)));
        vo.push_back(Sz(u"Provider", View(r6.pszProvider)));
        vo.push_back(RegistryValue{u"DriverDate", REG_BINARY, vbDate});
        vo.push_back(RegistryValue{u"DriverVersion", REG_QWORD, vbVersion});
    }
    auto& oStore = IRegistryStore::Default();
    std::u16string sKey = DriverKey(sName);
    // Replaces an existing driver of that name as a whole. Without this, adding at level 3 over a
    // level 6 entry would leave the old manufacturer, date and version in place. All argument
    // checks come earlier, so a rejected call leaves the existing entry untouched.
    oStore.DeleteTree(sKey);
    return Fail(static_cast<DWORD>(oStore.SetMultipleValues(sKey, vo)));
}

DWORD DeletePrinterDriver(const WCHAR* pName, const WCHAR* pEnvironment, const WCHAR* pDriverName)
{
    LastProbe().Drop();
    const ChangeNote oNote;
    if (DWORD dw = Injected(PrintSystemCallEnum::DeletePrinterDriver, {}, 0, View(pDriverName)))
        return Fail(dw);
    if (pName && *pName)
        return Fail(ERROR_INVALID_NAME);
    if (!EnvironmentOk(pEnvironment))
        return Fail(ERROR_INVALID_ENVIRONMENT);
    if (!pDriverName || !DriverExists(pDriverName))
        return Fail(ERROR_UNKNOWN_PRINTER_DRIVER);
    // Looks through every printer before deleting. A printer left pointing at a removed driver
    // would get ERROR_UNKNOWN_PRINTER_DRIVER from GetPrinterDriver.
    for (const auto& sPrinter : SubKeys(PrintersKey()))
    {
        Values o;
        // A printer key that cannot be loaded does not hold the driver in use.
        if (o.Load(PrinterKey(sPrinter)) && Same(o.Text(u"Printer Driver"), pDriverName))
            return Fail(ERROR_PRINTER_DRIVER_IN_USE);
    }
    return Fail(static_cast<DWORD>(IRegistryStore::Default().DeleteTree(DriverKey(pDriverName))));
}

}  // namespace platform
