// The print system: printers and their data.
#include "platform/printsystem/printsystem.h"
#include "platform/printsystem/printsystem_internal.h"

#include <map>
#include <mutex>
#include <random>
#include <string>
#include <vector>

namespace platform
{

using namespace printsystem_internal;

// ---------------------------------------------------------------------------
// Printers
// ---------------------------------------------------------------------------

DWORD GetPrinter(HANDLE hPrinter, DWORD dwLevel, BYTE* pPrinter, DWORD cbBuf, DWORD* pcbNeeded)
{
    // PrinterOf turns the handle into its entry, and the printer's name in that entry leads to its
    // key. The values are looked up anew, because a handle does not prove that the printer still
    // exists.
    HandleEntry oEntry;
    if (DWORD dw = PrinterOf(hPrinter, oEntry))
        return Fail(dw);
    if (!pcbNeeded)
        return Fail(ERROR_INVALID_PARAMETER);
    if (DWORD dw = Injected(PrintSystemCallEnum::GetPrinter, oEntry.sName, dwLevel))
    {
        // An injected short buffer must look like a real one, so the record is laid out just to
        // measure it. Other injected codes leave *pcbNeeded untouched.
        if (dw == ERROR_INSUFFICIENT_BUFFER)
        {
            Values o;
            o.Load(PrinterKey(oEntry.sName));
            Layout oLayout(PrinterRecordSize(dwLevel));
            LayoutPrinter(oLayout, 0, dwLevel, oEntry.sName, o);
            *pcbNeeded = oLayout.Size();
        }
        return Fail(dw);
    }
    std::size_t cbRecord = PrinterRecordSize(dwLevel);
    // A size of 0 stands for a level that has no record layout.
    if (cbRecord == 0)
        return Fail(ERROR_INVALID_LEVEL);
    // A size probe followed by the fetch reads the printer once.
    ProbeReading& oProbe = LastProbe();
    DWORD dw = 0;
    // True means that the reading kept by an earlier size probe has answered this call, with its
    // code in dw; the store is then not read. The handle, name and level are passed so that the
    // reading can be matched to the request.
    if (oProbe.TakeRecord(hPrinter, oEntry.sName, false, dwLevel, pPrinter, cbBuf, pcbNeeded, &dw))
        return Fail(dw);
    Values o;
    if (!o.Load(PrinterKey(oEntry.sName)))
        return Fail(ERROR_INVALID_PRINTER_NAME);  // deleted since it was opened
    Layout oLayout(cbRecord);
    LayoutPrinter(oLayout, 0, dwLevel, oEntry.sName, o);
    // The layout is moved into the probe reading, which may keep it for the next fetch, so oLayout
    // must not be used after this call.
    return Fail(oProbe.CopyRecord(hPrinter, oEntry.sName, false, dwLevel, std::move(oLayout),
                                  pPrinter, cbBuf, pcbNeeded));
}

namespace
{

/// A directory object's identity: random, in the registry's text form.
std::u16string NewDirectoryGuid()
{
    // Builds 32 hexadecimal digits with a dash before digits 8, 12, 16 and 20. That gives groups
    // of 8, 4, 4, 4 and 12, and 38 characters with the braces.
    std::random_device oRandom;
    static const char16_t s_szHex[] = u"0123456789ABCDEF";
    std::u16string sGuid = u"{";
    for (int i = 0; i < 32; ++i)
    {
        if (i == 8 || i == 12 || i == 16 || i == 20)
            sGuid += u'-';
        // The low four bits of a fresh random number select one of the 16 digits.
        sGuid += s_szHex[oRandom() & 0xF];
    }
    sGuid += u'}';
    return sGuid;
}

/// The values a level-2 record sets; 0, or the code that refuses it.
DWORD Level2Values(const BYTE* pPrinter, std::vector<RegistryValue>& vo)
{
    const auto& r = *reinterpret_cast<const PRINTER_INFO_2W*>(pPrinter);
    // The checks come before the first push_back, so a refused record leaves vo as it was. A null
    // port or driver passes, because null here means that the stored one stays.
    if (r.pPortName && !FindPort(r.pPortName))
        return ERROR_UNKNOWN_PORT;
    if (r.pDriverName && !DriverExists(r.pDriverName))
        return ERROR_UNKNOWN_PRINTER_DRIVER;
    if (r.pDatatype && *r.pDatatype && !KnownDatatype(r.pDatatype))
        return ERROR_INVALID_DATATYPE;
    // Fields written without a guard, such as the share name and comment, are set even when their
    // pointer is null. Those behind an if keep their stored value instead.
    auto fnText = [&](std::u16string_view sName, const WCHAR* psz)
    { vo.push_back(Sz(sName, View(psz))); };
    fnText(u"Share Name", r.pShareName);
    if (r.pPortName)
        fnText(u"Port", r.pPortName);
    if (r.pDriverName)
        fnText(u"Printer Driver", r.pDriverName);
    fnText(u"Comment", r.pComment);
    fnText(u"Location", r.pLocation);
    fnText(u"Separator File", r.pSepFile);
    if (r.pPrintProcessor)
        fnText(u"Print Processor", r.pPrintProcessor);
    // An empty datatype skips the check above and is stored as empty text; null leaves the stored
    // datatype alone.
    if (r.pDatatype)
        fnText(u"Datatype", r.pDatatype);
    fnText(u"Parameters", r.pParameters);
    // The numeric fields have no way to say "unchanged", so a caller who wants to alter one
    // setting must fill in the others with their current values.
    vo.push_back(Dw(u"Attributes", r.Attributes));
    vo.push_back(Dw(u"Priority", r.Priority));
    vo.push_back(Dw(u"Default Priority", r.DefaultPriority));
    vo.push_back(Dw(u"StartTime", r.StartTime));
    vo.push_back(Dw(u"UntilTime", r.UntilTime));
    // Null keeps the stored device mode here, whereas at level 8 of SetPrinter null deletes it.
    if (r.pDevMode)
        vo.push_back(RegistryValue{u"Default DevMode", REG_BINARY, DevModeBytes(r.pDevMode)});
    return ERROR_SUCCESS;
}

/// The values a level-7 record (publishing in the directory) sets; 0, or the
/// code that refuses it.
DWORD Level7Values(const BYTE* pPrinter, const Values& oOld, std::vector<RegistryValue>& vo)
{
    const auto& r = *reinterpret_cast<const PRINTER_INFO_7W*>(pPrinter);
    // Publishing changes one bit of the attributes, so the rest must be carried over from the old
    // values; a printer without stored attributes starts as a local one.
    DWORD dwAttributes = oOld.Dword(u"Attributes", PRINTER_ATTRIBUTE_LOCAL);
    std::u16string sGuid = oOld.Text(u"ObjectGUID");
    // Unpublishing is tested first and wins if the action also carries the publish bit. It clears
    // the identity, so publishing again later creates a new one.
    if (r.dwAction & DSPRINT_UNPUBLISH)
    {
        dwAttributes &= ~PRINTER_ATTRIBUTE_PUBLISHED;
        sGuid.clear();
    }
    else if (r.dwAction & (DSPRINT_PUBLISH | DSPRINT_UPDATE))
    {
        dwAttributes |= PRINTER_ATTRIBUTE_PUBLISHED;
        // An identity that exists is kept, so publishing twice or updating leaves the directory
        // object the same.
        if (sGuid.empty())
            sGuid = NewDirectoryGuid();
    }
    else
    {
        return ERROR_INVALID_PARAMETER;
    }
    vo.push_back(Dw(u"Action", r.dwAction));
    vo.push_back(Sz(u"ObjectGUID", sGuid));
    vo.push_back(Dw(u"Attributes", dwAttributes));
    return ERROR_SUCCESS;
}

/// The status a printer command sets (a purge deletes the printer's jobs); 0,
/// or the code that refuses it.
DWORD CommandValues(DWORD dwCommand, const Values& oOld, std::u16string_view sPrinter,
                    std::vector<RegistryValue>& vo)
{
    // Starting from the stored status lets pause and resume change just the paused bit. From
    // status 0, a pause gives PRINTER_STATUS_PAUSED and a resume gives 0 again; other bits survive
    // both.
    DWORD dwStatus = oOld.Dword(u"Status");
    switch (dwCommand)
    {
        case PRINTER_CONTROL_PAUSE:
            dwStatus |= PRINTER_STATUS_PAUSED;
            break;
        case PRINTER_CONTROL_RESUME:
            dwStatus &= ~PRINTER_STATUS_PAUSED;
            break;
        case PRINTER_CONTROL_PURGE:
            // The jobs are deleted right here, not along with the values collected in vo. The
            // status itself does not change and is written back as it was.
            for (const auto& oJob : JobsOf(sPrinter))
                IRegistryStore::Default().DeleteTree(
                    Cat({JobsKey(), u"\\", JobKeyName(oJob.dwId)}));
            break;
        default:
            return ERROR_INVALID_PRINTER_COMMAND;
    }
    vo.push_back(Dw(u"Status", dwStatus));
    return ERROR_SUCCESS;
}

}  // namespace

// Works in two stages: the level's record and then the command are turned into values in vo, and
// one SetMultipleValues call writes them together. Level 9 and a null device mode at level 8 act
// on the store directly instead.
DWORD SetPrinter(HANDLE hPrinter, DWORD dwLevel, const BYTE* pPrinter, DWORD dwCommand)
{
    // Drops the reading kept from a size probe; otherwise a fetch after this change could be
    // answered with the state from before it.
    LastProbe().Drop();
    const ChangeNote oNote;
    HandleEntry oEntry;
    if (DWORD dw = PrinterOf(hPrinter, oEntry))
        return Fail(dw);
    if (DWORD dw = Injected(PrintSystemCallEnum::SetPrinter, oEntry.sName, dwLevel))
        return Fail(dw);
    // Level 9 stores a per-user device mode and needs no more than the right to use the printer.
    // The other levels change the printer for everyone and need administer access.
    DWORD dwNeeded = dwLevel == 9 ? PRINTER_ACCESS_USE : PRINTER_ACCESS_ADMINISTER;
    if (!(oEntry.dwAccess & dwNeeded))
        return Fail(ERROR_ACCESS_DENIED);
    const std::u16string sKey = PrinterKey(oEntry.sName);
    Values oOld;
    if (!oOld.Load(sKey))
        return Fail(ERROR_INVALID_PRINTER_NAME);
    auto& oStore = IRegistryStore::Default();
    std::vector<RegistryValue> vo;
    // Level 0 carries a command and no record, so it is the one level at which a null pointer is
    // accepted.
    if (dwLevel != 0 && !pPrinter)
        return Fail(ERROR_INVALID_PARAMETER);
    switch (dwLevel)
    {
        case 0:
            // Without a record and without a command there is nothing to do, and this is refused
            // rather than ignored.
            if (dwCommand == 0)
                return Fail(ERROR_INVALID_PRINTER_COMMAND);
            break;
        case 2:
            if (DWORD dw = Level2Values(pPrinter, vo))
                return Fail(dw);
            break;
        case 5:
        {
            const auto& r = *reinterpret_cast<const PRINTER_INFO_5W*>(pPrinter);
            // As at level 2, a null port keeps the stored one, and a named port must exist.
            if (r.pPortName && !FindPort(r.pPortName))
                return Fail(ERROR_UNKNOWN_PORT);
            if (r.pPortName)
                vo.push_back(Sz(u"Port", r.pPortName));
            vo.push_back(Dw(u"Attributes", r.Attributes));
            vo.push_back(Dw(u"dnsTimeout", r.DeviceNotSelectedTimeout));
            vo.push_back(Dw(u"txTimeout", r.TransmissionRetryTimeout));
            break;
        }
        case 7:
            if (DWORD dw = Level7Values(pPrinter, oOld, vo))
                return Fail(dw);
            break;
        case 8:
        {
            const auto& r = *reinterpret_cast<const PRINTER_INFO_8W*>(pPrinter);
            // A null device mode removes the printer's default one. Having none to remove is no
            // failure, so ERROR_FILE_NOT_FOUND is let through.
            if (r.pDevMode)
                vo.push_back(
                    RegistryValue{u"Default DevMode", REG_BINARY, DevModeBytes(r.pDevMode)});
            else if (LSTATUS l = oStore.DeleteValue(sKey, u"Default DevMode");
                     l != ERROR_SUCCESS && l != ERROR_FILE_NOT_FOUND)
                return Fail(static_cast<DWORD>(l));
            break;
        }
        case 9:
        {
            // The per-user modes share one key, where the value's name is the printer's name.
            // DeletePrinter removes that value again, so both must build the name alike.
            const auto& r = *reinterpret_cast<const PRINTER_INFO_9W*>(pPrinter);
            LSTATUS l = r.pDevMode ? oStore.SetValue(kPerUserDevModes, oEntry.sName, REG_BINARY,
                                                     DevModeBytes(r.pDevMode))
                                   : oStore.DeleteValue(kPerUserDevModes, oEntry.sName);
            // Clearing a mode that was never set counts as success, while the same code from a
            // write is still reported.
            if (l == ERROR_FILE_NOT_FOUND && !r.pDevMode)
                l = ERROR_SUCCESS;
            // Returns at once because nothing of this level belongs in the printer's own key.
            return Fail(static_cast<DWORD>(l));
        }
        default:
            return Fail(ERROR_INVALID_LEVEL);
    }
    // The command comes after the record has been accepted. A purge deletes jobs immediately, so
    // in the other order a refused record would already have cost the printer its jobs.
    if (dwCommand != 0)
        if (DWORD dw = CommandValues(dwCommand, oOld, oEntry.sName, vo))
            return Fail(dw);
    // Reached with no values when level 8 had a null device mode and no command came with it; the
    // deletion above was then the whole change.
    if (vo.empty())
        return ERROR_SUCCESS;
    return Fail(static_cast<DWORD>(oStore.SetMultipleValues(sKey, vo)));
}

DWORD EnumPrinters(DWORD dwFlags, const WCHAR* pName, DWORD dwLevel, BYTE* pPrinterEnum,
                   DWORD cbBuf, DWORD* pcbNeeded, DWORD* pcReturned)
{
    if (DWORD dw = Injected(PrintSystemCallEnum::EnumPrinters, {}, dwLevel))
        return Fail(dw);
    std::size_t cbRecord = PrinterRecordSize(dwLevel);
    // Levels above 5 and level 3 are refused here even if PrinterRecordSize knows a layout for
    // them, so this list of levels is narrower than the one GetPrinter takes.
    if (cbRecord == 0 || dwLevel > 5 || dwLevel == 3)
        return Fail(ERROR_INVALID_LEVEL);
    if (pName && *pName && !(dwFlags & PRINTER_ENUM_NAME))
        return Fail(ERROR_INVALID_NAME);
    std::u16string sDefault;
    // The default printer is looked up once, ahead of the loop. If there is none, sDefault stays
    // empty and no named printer matches it.
    if (dwFlags & PRINTER_ENUM_DEFAULT)
    {
        WCHAR sz[512];
        DWORD cch = 512;
        if (GetDefaultPrinter(sz, &cch) == ERROR_SUCCESS)
            sDefault = sz;
    }
    std::vector<std::pair<std::u16string, Values>> vo;
    for (const auto& sPrinter : SubKeys(PrintersKey()))
    {
        Values o;
        // A printer that vanished between the listing and this read is left out; the enumeration
        // goes on.
        if (!o.Load(PrinterKey(sPrinter)))
            continue;
        // A stored server name is what marks a printer as a connection; AddPrinter writes that
        // value when its record names a server.
        bool fConnection = !o.Text(u"ServerName").empty();
        // The default flag overrides the others: combined with PRINTER_ENUM_LOCAL it still lists
        // just the default printer. Otherwise a connection needs PRINTER_ENUM_CONNECTIONS, and a
        // printer without a server needs the local or name flag.
        bool fWanted = (dwFlags & PRINTER_ENUM_DEFAULT) ? Same(sPrinter, sDefault)
                       : fConnection                    ? (dwFlags & PRINTER_ENUM_CONNECTIONS) != 0
                                     : (dwFlags & (PRINTER_ENUM_LOCAL | PRINTER_ENUM_NAME)) != 0;
        // The loaded values are kept beside the name, so the records are laid out from this
        // reading and the store is not asked again.
        if (fWanted)
            vo.emplace_back(sPrinter, std::move(o));
    }
    DWORD dw = CopyList(
        vo, cbRecord,
        [&](Layout& oLayout, std::size_t i, const auto& oItem)
        { LayoutPrinter(oLayout, i, dwLevel, oItem.first, oItem.second); },
        pPrinterEnum, cbBuf, pcbNeeded, pcReturned);
    return Fail(dw);
}

// Validates the record, creates the printer's key, fills it and returns an open handle with full
// access. The checks come before the key is created, so a refused record leaves no trace in the
// store.
DWORD AddPrinter(const WCHAR* pName, DWORD dwLevel, const BYTE* pPrinter, HANDLE* phPrinter)
{
    const ChangeNote oNote;
    if (pName && *pName)
        return Fail(ERROR_INVALID_NAME);  // remote servers are not reachable
    if (dwLevel != 2)
        return Fail(ERROR_INVALID_LEVEL);
    if (!pPrinter || !phPrinter)
        return Fail(ERROR_INVALID_PARAMETER);
    const auto& r = *reinterpret_cast<const PRINTER_INFO_2W*>(pPrinter);
    std::u16string_view sName = View(r.pPrinterName);
    if (DWORD dw = Injected(PrintSystemCallEnum::AddPrinter, sName, dwLevel))
        return Fail(dw);
    // A name may have up to 220 characters: 220 pass and 221 are refused. The empty name and one
    // containing a comma are refused too.
    if (sName.empty() || sName.find(u',') != sName.npos || sName.size() > 220)
        return Fail(ERROR_INVALID_PRINTER_NAME);
    // Driver and port are required for a new printer. Level 2 of SetPrinter accepts null for both
    // because an existing printer has values to keep.
    if (!r.pDriverName || !DriverExists(r.pDriverName))
        return Fail(ERROR_UNKNOWN_PRINTER_DRIVER);
    if (!r.pPortName || !FindPort(r.pPortName))
        return Fail(ERROR_UNKNOWN_PORT);
    if (r.pDatatype && *r.pDatatype && !KnownDatatype(r.pDatatype))
        return Fail(ERROR_INVALID_DATATYPE);
    auto& oStore = IRegistryStore::Default();
    bool fCreated = false;
    std::u16string sKey = PrinterKey(sName);
    // Creating the key doubles as the test for an existing printer: fCreated stays false if the
    // key was there already, and its values are then left untouched.
    if (LSTATUS l = oStore.CreateKey(sKey, false, KEY_ALL_ACCESS, &fCreated))
        return Fail(static_cast<DWORD>(l));
    if (!fCreated)
        return Fail(ERROR_PRINTER_ALREADY_EXISTS);
    // Gaps in the record get defaults: an empty print processor becomes "winprint", an empty
    // datatype "RAW" and priority 0 becomes 1. The local attribute is always added, and the status
    // starts at 0.
    std::vector<RegistryValue> vo = {
        Sz(u"Name", sName),
        Sz(u"Share Name", View(r.pShareName)),
        Sz(u"Port", r.pPortName),
        Sz(u"Printer Driver", r.pDriverName),
        Sz(u"Comment", View(r.pComment)),
        Sz(u"Location", View(r.pLocation)),
        Sz(u"Separator File", View(r.pSepFile)),
        Sz(u"Print Processor",
           r.pPrintProcessor && *r.pPrintProcessor ? View(r.pPrintProcessor) : u"winprint"),
        Sz(u"Datatype", r.pDatatype && *r.pDatatype ? View(r.pDatatype) : u"RAW"),
        Sz(u"Parameters", View(r.pParameters)),
        Dw(u"Attributes", r.Attributes | PRINTER_ATTRIBUTE_LOCAL),
        Dw(u"Priority", r.Priority ? r.Priority : 1),
        Dw(u"Default Priority", r.DefaultPriority),
        Dw(u"StartTime", r.StartTime),
        Dw(u"UntilTime", r.UntilTime),
        Dw(u"Status", 0),
    };
    // Written just when a server is named, since EnumPrinters takes a non-empty value as the sign
    // of a connection.
    if (r.pServerName && *r.pServerName)
        vo.push_back(Sz(u"ServerName", r.pServerName));
    if (r.pDevMode)
        vo.push_back(RegistryValue{u"Default DevMode", REG_BINARY, DevModeBytes(r.pDevMode)});
    if (LSTATUS l = oStore.SetMultipleValues(sKey, vo))
    {
        // Takes the new key away again. If it stayed, a second attempt would fail with
        // ERROR_PRINTER_ALREADY_EXISTS on a printer that has no values.
        oStore.DeleteTree(sKey);
        return Fail(static_cast<DWORD>(l));
    }
    // The result is not checked, so the printer counts as added even if this subkey could not be
    // made.
    oStore.CreateKey(sKey + u"\\PrinterDriverData", false, KEY_ALL_ACCESS, nullptr);
    *phPrinter = NewHandle(HandleEntry{HandleKindEnum::Printer, std::u16string(sName),
                                       NormaliseAccess(PRINTER_ALL_ACCESS)});
    return ERROR_SUCCESS;
}

// Removes what belongs to the printer from the outside in: its jobs, its per-user device mode and
// finally its own key. The handle is not closed here, so the caller still has to do that.
DWORD DeletePrinter(HANDLE hPrinter)
{
    LastProbe().Drop();
    const ChangeNote oNote;
    HandleEntry oEntry;
    if (DWORD dw = PrinterOf(hPrinter, oEntry))
        return Fail(dw);
    if (DWORD dw = Injected(PrintSystemCallEnum::DeletePrinter, oEntry.sName))
        return Fail(dw);
    if (!(oEntry.dwAccess & PRINTER_ACCESS_ADMINISTER))
        return Fail(ERROR_ACCESS_DENIED);
    auto& oStore = IRegistryStore::Default();
    for (const auto& oJob : JobsOf(oEntry.sName))
        oStore.DeleteTree(Cat({JobsKey(), u"\\", JobKeyName(oJob.dwId)}));
    // Ignored on purpose: a printer need not have a per-user device mode.
    oStore.DeleteValue(kPerUserDevModes, oEntry.sName);
    LSTATUS l = oStore.DeleteTree(PrinterKey(oEntry.sName));
    // A key that is already gone means the printer was deleted after the handle was opened, and
    // callers get the same code for that as from GetPrinter.
    return Fail(l == ERROR_FILE_NOT_FOUND ? ERROR_INVALID_PRINTER_NAME : static_cast<DWORD>(l));
}

// ---------------------------------------------------------------------------
// Printer data
// ---------------------------------------------------------------------------

DWORD GetPrinterDataEx(HANDLE hPrinter, const WCHAR* pKeyName, const WCHAR* pValueName,
                       DWORD* pType, BYTE* pData, DWORD nSize, DWORD* pcbNeeded)
{
    HandleEntry oEntry;
    if (DWORD dw = PrinterOf(hPrinter, oEntry))
        return Fail(dw);
    if (!pcbNeeded)
        return Fail(ERROR_INVALID_PARAMETER);
    std::u16string sPath;
    if (!DataKeyPath(oEntry.sName, View(pKeyName), sPath, false))
        return Fail(ERROR_INVALID_PARAMETER);
    // A size probe that asked for more room leaves its reading for the fetch
    // that follows it at once on the same thread: the pair sees one state of
    // the value, and the store is read once.
    ProbeReading& oProbe = LastProbe();
    DWORD dwType = 0;
    std::vector<std::uint8_t> vb;
    LSTATUS l = ERROR_SUCCESS;
    // A kept reading is used only for the same path and value name. The handle is not compared, so
    // a second handle to the same printer can pick it up as well.
    if (oProbe.fValid && oProbe.sPath == sPath && oProbe.sName == View(pValueName))
    {
        dwType = oProbe.dwType;
        vb.swap(oProbe.vb);
    }
    else
    {
        l = IRegistryStore::Default().QueryValue(sPath, View(pValueName), dwType, vb);
    }
    // A reading serves one call. It is marked valid again below only if this call also turns out
    // to be a probe.
    oProbe.fValid = false;
    // The answer of the store; a probe that asks for more room keeps its
    // reading. The fault hook runs after it, as a writer in another process
    // would, and what it changes drops the reading.
    const bool fMoreRoom = l == ERROR_SUCCESS && (nSize < vb.size() || (!pData && !vb.empty()));
    if (fMoreRoom)
    {
        oProbe.sPath = sPath;
        oProbe.sName = View(pValueName);
        oProbe.dwType = dwType;
        // Copied and not moved, because vb is still needed below for its size.
        oProbe.vb = vb;
        oProbe.fValid = true;
    }
    DWORD dwInjected =
        Injected(PrintSystemCallEnum::GetPrinterDataEx, oEntry.sName, 0, View(pValueName));
    if (dwInjected != ERROR_SUCCESS)
    {
        // Only a request for more room may be followed by a matching fetch, so after any other
        // injected code the reading is dropped.
        if (dwInjected != ERROR_MORE_DATA)
            oProbe.fValid = false;
        // Imitates the store's own answer by reporting the size and type, provided that the value
        // could be read.
        if (dwInjected == ERROR_MORE_DATA && l == ERROR_SUCCESS)
        {
            *pcbNeeded = static_cast<DWORD>(vb.size());
            if (pType)
                *pType = dwType;
        }
        return Fail(dwInjected);
    }
    if (l != ERROR_SUCCESS)
        return Fail(static_cast<DWORD>(l));
    *pcbNeeded = static_cast<DWORD>(vb.size());
    if (pType)
        *pType = dwType;
    // Size and type are already set, so the caller can allocate the right buffer from this
    // failure.
    if (fMoreRoom)
        return Fail(ERROR_MORE_DATA);
    // The guard matters for an empty value, where pData may be null.
    if (!vb.empty())
        std::memcpy(pData, vb.data(), vb.size());
    return ERROR_SUCCESS;
}

namespace
{

// Collects successful printer data writes by printer name, in the order they were made. Both the
// reader and the writer below take oLock before touching the map.
struct WriteLog
{
    std::mutex oLock;
    std::map<std::u16string, std::vector<PrinterDataWrite>> mWrites;
};

WriteLog& TheWriteLog()
{
    // Never deleted, so code that runs during static destruction can still use the log. The
    // initialisation of a local static is thread-safe.
    static WriteLog* s_poLog = new WriteLog;  // lives to the end of the process
    return *s_poLog;
}

void RecordWrite(const std::u16string& sPrinter, std::u16string_view sKey,
                 std::u16string_view sValue, DWORD dwType, const BYTE* pData, DWORD cbData)
{
    WriteLog& r = TheWriteLog();
    const std::lock_guard<std::mutex> oGuard(r.oLock);
    // The bytes are copied because the caller's buffer need not outlive the call.
    r.mWrites[sPrinter].push_back(PrinterDataWrite{
        std::u16string(sKey), std::u16string(sValue), dwType,
        pData ? std::vector<std::uint8_t>(pData, pData + cbData) : std::vector<std::uint8_t>()});
}

}  // namespace

// Returns a copy made under the lock, so later writes do not alter what the caller holds. A
// printer without recorded writes gives an empty list.
std::vector<PrinterDataWrite> GetPrinterDataWrites(std::u16string_view sPrinter)
{
    WriteLog& r = TheWriteLog();
    const std::lock_guard<std::mutex> oGuard(r.oLock);
    const auto it = r.mWrites.find(std::u16string(sPrinter));
    return it == r.mWrites.end() ? std::vector<PrinterDataWrite>() : it->second;
}

DWORD SetPrinterDataEx(HANDLE hPrinter, const WCHAR* pKeyName, const WCHAR* pValueName,
                       DWORD dwType, const BYTE* pData, DWORD cbData)
{
    // Comes before the checks, so even a refused write ends a pending probe and the next read goes
    // to the store.
    LastProbe().Drop();
    HandleEntry oEntry;
    if (DWORD dw = PrinterOf(hPrinter, oEntry))
        return Fail(dw);
    if (DWORD dw =
            Injected(PrintSystemCallEnum::SetPrinterDataEx, oEntry.sName, 0, View(pValueName)))
        return Fail(dw);
    if (!(oEntry.dwAccess & PRINTER_ACCESS_ADMINISTER))
        return Fail(ERROR_ACCESS_DENIED);
    // Null data with a count of 0 is allowed and stores an empty value.
    if (!pData && cbData)
        return Fail(ERROR_INVALID_PARAMETER);
    std::u16string sPath;
    if (!DataKeyPath(oEntry.sName, View(pKeyName), sPath, false))
        return Fail(ERROR_INVALID_PARAMETER);
    // A handle can outlive its printer, so existence is checked again to keep data from being
    // written below a deleted one.
    if (!PrinterExists(oEntry.sName))
        return Fail(ERROR_INVALID_PRINTER_NAME);
    const LSTATUS l = IRegistryStore::Default().SetValue(
        sPath, View(pValueName), dwType, std::span<const std::uint8_t>(pData, cbData));
    // Failed writes stay out of the log, so GetPrinterDataWrites shows just what reached the
    // store.
    if (l == ERROR_SUCCESS)
        RecordWrite(oEntry.sName, View(pKeyName), View(pValueName), dwType, pData, cbData);
    return Fail(static_cast<DWORD>(l));
}

DWORD EnumPrinterDataEx(HANDLE hPrinter, const WCHAR* pKeyName, BYTE* pEnumValues,
                        DWORD cbEnumValues, DWORD* pcbEnumValues, DWORD* pnEnumValues)
{
    HandleEntry oEntry;
    if (DWORD dw = PrinterOf(hPrinter, oEntry))
        return Fail(dw);
    if (!pcbEnumValues || !pnEnumValues)
        return Fail(ERROR_INVALID_PARAMETER);
    std::u16string sPath;
    if (!DataKeyPath(oEntry.sName, View(pKeyName), sPath, false))
        return Fail(ERROR_INVALID_PARAMETER);
    std::vector<std::u16string> vsSubKeys;
    std::vector<RegistryValue> vo;
    // The result is held back until the hook has run, since an injected request for more room
    // needs the size of the finished layout.
    LSTATUS l = IRegistryStore::Default().ListKey(sPath, vsSubKeys, vo);
    using R = PRINTER_ENUM_VALUESW;
    // The fixed records come first, one for each value; names and data are then added to the
    // layout and tied to their pointer fields.
    Layout oLayout(sizeof(R) * vo.size());
    for (std::size_t i = 0; i < vo.size(); ++i)
    {
        R& r = oLayout.At<R>(i);
        // Counts bytes and includes the terminator: a name of 4 characters gives (4 + 1) * 2 = 10.
        r.cbValueName = static_cast<DWORD>((vo[i].sName.size() + 1) * 2);
        r.dwType = vo[i].dwType;
        r.cbData = static_cast<DWORD>(vo[i].vbData.size());
        oLayout.String(QD_FIELD(R, i, pValueName), vo[i].sName);
        oLayout.Block(QD_FIELD(R, i, pData), vo[i].vbData, false);
    }
    if (DWORD dw =
            Injected(PrintSystemCallEnum::EnumPrinterDataEx, oEntry.sName, 0, View(pKeyName)))
    {
        if (dw == ERROR_MORE_DATA)
            *pcbEnumValues = oLayout.Size();
        return Fail(dw);
    }
    if (l != ERROR_SUCCESS)
        return Fail(static_cast<DWORD>(l));
    // If the buffer is too small the caller gets ERROR_MORE_DATA and the needed size, and the
    // count below is set to 0 because no records were delivered.
    DWORD dw = oLayout.CopyTo(pEnumValues, cbEnumValues, pcbEnumValues, ERROR_MORE_DATA);
    *pnEnumValues = dw == ERROR_SUCCESS ? static_cast<DWORD>(vo.size()) : 0;
    return Fail(dw);
}

// Returns the names of the subkeys as one block of terminated strings with a final terminator. As
// in EnumPrinterDataEx, the block is built before the hook runs so that its size can be reported.
DWORD EnumPrinterKey(HANDLE hPrinter, const WCHAR* pKeyName, WCHAR* pSubkey, DWORD cbSubkey,
                     DWORD* pcbSubkey)
{
    HandleEntry oEntry;
    if (DWORD dw = PrinterOf(hPrinter, oEntry))
        return Fail(dw);
    if (!pcbSubkey)
        return Fail(ERROR_INVALID_PARAMETER);
    std::u16string sPath;
    if (!DataKeyPath(oEntry.sName, View(pKeyName), sPath, true))
        return Fail(ERROR_INVALID_PARAMETER);
    std::vector<std::u16string> vs;
    std::vector<RegistryValue> vo;
    LSTATUS l = IRegistryStore::Default().ListKey(sPath, vs, vo);
    // The store lists names in their escaped form; callers get the plain name that they can pass
    // back as a key name.
    for (auto& s : vs)
        s = RegistryPath::UnescapeKeyName(s);
    auto vb = MultiBytes(vs);
    // Without subkeys the block is exactly 2 bytes, one zero character, so even an empty answer
    // needs a buffer.
    if (vs.empty())
        vb.resize(2);  // only the final terminator
    if (DWORD dw = Injected(PrintSystemCallEnum::EnumPrinterKey, oEntry.sName, 0, View(pKeyName)))
    {
        if (dw == ERROR_MORE_DATA)
            *pcbSubkey = static_cast<DWORD>(vb.size());
        return Fail(dw);
    }
    if (l != ERROR_SUCCESS)
        return Fail(static_cast<DWORD>(l));
    *pcbSubkey = static_cast<DWORD>(vb.size());
    // A null buffer is answered like a short one, with the size already set, so probe and fetch
    // work as for the other calls.
    if (!pSubkey || cbSubkey < vb.size())
        return Fail(ERROR_MORE_DATA);
    std::memcpy(pSubkey, vb.data(), vb.size());
    return ERROR_SUCCESS;
}

// Removes one value and leaves its key in place. The write log is not touched, so
// GetPrinterDataWrites still shows earlier writes of a value deleted here.
DWORD DeletePrinterDataEx(HANDLE hPrinter, const WCHAR* pKeyName, const WCHAR* pValueName)
{
    LastProbe().Drop();
    HandleEntry oEntry;
    if (DWORD dw = PrinterOf(hPrinter, oEntry))
        return Fail(dw);
    if (DWORD dw =
            Injected(PrintSystemCallEnum::DeletePrinterDataEx, oEntry.sName, 0, View(pValueName)))
        return Fail(dw);
    if (!(oEntry.dwAccess & PRINTER_ACCESS_ADMINISTER))
        return Fail(ERROR_ACCESS_DENIED);
    std::u16string sPath;
    if (!DataKeyPath(oEntry.sName, View(pKeyName), sPath, false))
        return Fail(ERROR_INVALID_PARAMETER);
    return Fail(static_cast<DWORD>(IRegistryStore::Default().DeleteValue(sPath, View(pValueName))));
}

// Deletes the key with its values and everything below it, unlike DeletePrinterDataEx, which
// removes a single value.
DWORD DeletePrinterKey(HANDLE hPrinter, const WCHAR* pKeyName)
{
    LastProbe().Drop();
    HandleEntry oEntry;
    if (DWORD dw = PrinterOf(hPrinter, oEntry))
        return Fail(dw);
    if (DWORD dw = Injected(PrintSystemCallEnum::DeletePrinterKey, oEntry.sName, 0, View(pKeyName)))
        return Fail(dw);
    if (!(oEntry.dwAccess & PRINTER_ACCESS_ADMINISTER))
        return Fail(ERROR_ACCESS_DENIED);
    std::u16string sPath;
    if (!DataKeyPath(oEntry.sName, View(pKeyName), sPath, false))
        return Fail(ERROR_INVALID_PARAMETER);
    // The store's code is passed on unchanged, whereas DeletePrinter translates a missing key into
    // an invalid printer name.
    return Fail(static_cast<DWORD>(IRegistryStore::Default().DeleteTree(sPath)));
}

}  // namespace platform
