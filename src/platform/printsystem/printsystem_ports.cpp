// The print system: ports, monitors and print processors.
#include "platform/printsystem/printsystem.h"
#include "platform/printsystem/printsystem_internal.h"

namespace platform
{

using namespace printsystem_internal;

// ---------------------------------------------------------------------------
// Ports, monitors, print processors
// ---------------------------------------------------------------------------

DWORD EnumPorts(const WCHAR* pName, DWORD dwLevel, BYTE* pPorts, DWORD cbBuf, DWORD* pcbNeeded,
                DWORD* pcReturned)
{
    // A code from the fault hook is returned before the name and level checks, so an injected
    // failure shows even for a call that would otherwise be refused.
    if (DWORD dw = Injected(PrintSystemCallEnum::EnumPorts, {}, dwLevel))
        return Fail(dw);
    // Null and an empty string both mean the local machine; any other server name is refused.
    if (pName && *pName)
        return Fail(ERROR_INVALID_NAME);
    if (dwLevel != 1 && dwLevel != 2)
        return Fail(ERROR_INVALID_LEVEL);
    auto vo = AllPorts();
    // The record size and the branch inside the callback must follow the same level. Writing
    // PORT_INFO_2W fields into slots sized for PORT_INFO_1W would run into the next record.
    return Fail(CopyList(
        vo, dwLevel == 1 ? sizeof(PORT_INFO_1W) : sizeof(PORT_INFO_2W),
        [&](Layout& oLayout, std::size_t i, const PortRecord& o)
        {
            if (dwLevel == 1)
            {
                oLayout.String(QD_FIELD(PORT_INFO_1W, i, pName), o.sName);
                return;
            }
            using R = PORT_INFO_2W;
            // Each port is reported as writable, whichever monitor owns it.
            oLayout.At<R>(i).fPortType = PORT_TYPE_WRITE;
            oLayout.String(QD_FIELD(R, i, pPortName), o.sName);
            oLayout.String(QD_FIELD(R, i, pMonitorName), o.sMonitor);
            oLayout.String(QD_FIELD(R, i, pDescription), o.sDescription);
        },
        pPorts, cbBuf, pcbNeeded, pcReturned));
}

// Merges the built-in monitor with the subkeys of the monitors key. The map is keyed by the folded
// name, so names that fold alike give one entry, and the result comes out ordered by that folded
// name.
DWORD EnumMonitors(const WCHAR* pName, DWORD dwLevel, BYTE* pMonitors, DWORD cbBuf,
                   DWORD* pcbNeeded, DWORD* pcReturned)
{
    if (DWORD dw = Injected(PrintSystemCallEnum::EnumMonitors, {}, dwLevel))
        return Fail(dw);
    if (pName && *pName)
        return Fail(ERROR_INVALID_NAME);
    if (dwLevel != 1)
        return Fail(ERROR_INVALID_LEVEL);
    // Seeding the map keeps "Local Port" in the list even when the store has no key for it.
    std::map<std::u16string, std::u16string> map{
        {RegistryPath::Fold(u"Local Port"), u"Local Port"}};
    // Assignment replaces an entry with the same folded name, so the spelling found in the store
    // wins over the built-in one.
    for (const auto& s : SubKeys(MonitorsKey()))
        map[RegistryPath::Fold(s)] = s;
    std::vector<std::u16string> vs;
    vs.reserve(map.size());
    for (auto& [sKey, s] : map)
        vs.push_back(s);
    return Fail(CopyList(
        vs, sizeof(MONITOR_INFO_1W),
        [&](Layout& oLayout, std::size_t i, const std::u16string& s)
        { oLayout.String(QD_FIELD(MONITOR_INFO_1W, i, pName), s); },
        pMonitors, cbBuf, pcbNeeded, pcReturned));
}

// Creates the port's key below its monitor's "Ports" key and writes each pair as a string value.
// Adding a port again under the same monitor replaces it completely; old values are not merged
// with the new ones.
DWORD AddPortWithValues(const WCHAR* pMonitorName, const WCHAR* pPortName,
                        const std::vector<std::pair<std::u16string, std::u16string>>& voValues)
{
    if (DWORD dw = Injected(PrintSystemCallEnum::AddPort, View(pPortName)))
        return Fail(dw);
    if (!pMonitorName || !*pMonitorName || !pPortName || !*pPortName)
        return Fail(ERROR_INVALID_PARAMETER);
    // Each name goes through KeyName on its own, before the separators are added, so that the path
    // keeps its fixed depth: monitor, "Ports", port.
    std::u16string sMonitorKey = Cat({MonitorsKey(), u"\\", KeyName(pMonitorName)});
    std::u16string sKey = Cat({sMonitorKey, u"\\Ports\\", KeyName(pPortName)});
    auto& oStore = IRegistryStore::Default();
    // Port names are unique across monitors. A port held by "USB Monitor" may be added again under
    // "USB Monitor", but under "Local Port" the call returns ERROR_ALREADY_EXISTS.
    if (auto o = FindPort(pPortName); o && !Same(o->sMonitor, pMonitorName))
        return Fail(ERROR_ALREADY_EXISTS);
    // Clears what an earlier port of this name left behind. The result is ignored because a new
    // port has no key to delete.
    oStore.DeleteTree(sKey);
    if (LSTATUS l = oStore.CreateKey(sKey, false, KEY_ALL_ACCESS, nullptr))
        return Fail(static_cast<DWORD>(l));
    std::vector<RegistryValue> vo;
    vo.reserve(voValues.size());
    for (const auto& [sName, sValue] : voValues)
        vo.push_back(Sz(sName, sValue));
    // A port needs no values of its own: with an empty list the key alone is the port, and the
    // write is skipped.
    return Fail(
        static_cast<DWORD>(vo.empty() ? ERROR_SUCCESS : oStore.SetMultipleValues(sKey, vo)));
}

// FindPort supplies the full key of the port, so the caller need not know which monitor holds it.
DWORD DeletePort(const WCHAR* pPortName)
{
    if (DWORD dw = Injected(PrintSystemCallEnum::DeletePort, View(pPortName)))
        return Fail(dw);
    auto o = pPortName ? FindPort(pPortName) : std::nullopt;
    // A record from FindPort can have an empty key. Such a port has nothing in the store to delete
    // and is answered like one that does not exist.
    if (!o || o->sKey.empty())
        return Fail(ERROR_UNKNOWN_PORT);
    return Fail(static_cast<DWORD>(IRegistryStore::Default().DeleteTree(o->sKey)));
}

namespace
{

// AddWsdDevice writes and FindWsdDeviceHost reads through this one path, so a change here must
// suit both.
std::u16string WsdDeviceKey(std::u16string_view sDeviceId)
{
    return Cat({MonitorsKey(), u"\\WSD Port\\Devices\\", KeyName(sDeviceId)});
}

// The host of a transport address "http://host[:port]/path" or
// "https://[v6]:port/path"; empty for any other text.
std::u16string HostOfAddress(std::u16string_view sAddress)
{
    for (std::u16string_view sScheme : {u"http://", u"https://"})
    {
        // The size test demands at least one character after the scheme, which makes the front()
        // call below valid. The scheme is compared without regard to case.
        if (sAddress.size() <= sScheme.size() ||
            UpperCase(sAddress.substr(0, sScheme.size())) != UpperCase(sScheme))
            continue;
        std::u16string_view sRest = sAddress.substr(sScheme.size());
        // A bracketed host contains colons itself, so it must be cut at the bracket and not at the
        // first colon. For the rest "[a::b]:80/p" uClose is 5 and substr(1, 4) gives "a::b".
        if (sRest.front() == u'[')
        {
            const std::size_t uClose = sRest.find(u']');
            // A missing closing bracket and the empty pair "[]", where uClose is 1, both count as
            // no host.
            return uClose == std::u16string_view::npos || uClose == 1
                       ? std::u16string()
                       : std::u16string(sRest.substr(1, uClose - 1));
        }
        // The first delimiter ends the host: "printer:80/wsd" stops at index 7 and leaves
        // "printer".
        const std::size_t uEnd = sRest.find_first_of(u":/?#@");
        if (uEnd != std::u16string_view::npos && sRest[uEnd] == u'@')
            return std::u16string();  // user information is no part of a device's address
        // Without a delimiter uEnd is npos and the whole rest is the host. A rest that starts with
        // a delimiter, such as "/path", gives an empty host.
        return std::u16string(sRest.substr(0, uEnd));
    }
    return std::u16string();
}

}  // namespace

// Stores the device's values as strings under its own key. FindWsdDeviceHost later reads the
// "XAddrs" value from there, so a device stored without it is found but has no host.
DWORD AddWsdDevice(const WCHAR* pszDeviceId,
                   const std::vector<std::pair<std::u16string, std::u16string>>& voValues)
{
    if (!pszDeviceId || !*pszDeviceId)
        return Fail(ERROR_INVALID_PARAMETER);
    const std::u16string sKey = WsdDeviceKey(pszDeviceId);
    auto& oStore = IRegistryStore::Default();
    // Removes the earlier record first, so that values absent from the new list do not survive.
    oStore.DeleteTree(sKey);
    if (LSTATUS l = oStore.CreateKey(sKey, false, KEY_ALL_ACCESS, nullptr))
        return Fail(static_cast<DWORD>(l));
    std::vector<RegistryValue> vo;
    vo.reserve(voValues.size());
    for (const auto& [sName, sValue] : voValues)
        vo.push_back(Sz(sName, sValue));
    return Fail(
        static_cast<DWORD>(vo.empty() ? ERROR_SUCCESS : oStore.SetMultipleValues(sKey, vo)));
}

// Walks the device's space-separated address list and takes the first entry that HostOfAddress can
// read. sHost is assigned on success alone; on failure the caller's text stays as it was.
DWORD FindWsdDeviceHost(const WCHAR* pszDeviceId, std::u16string& sHost)
{
    if (!pszDeviceId || !*pszDeviceId)
        return Fail(ERROR_INVALID_PARAMETER);
    Values oValues;
    if (!oValues.Load(WsdDeviceKey(pszDeviceId)))
        return Fail(ERROR_FILE_NOT_FOUND);
    // A missing value is treated as an empty list: the loop does not run and the call ends with
    // ERROR_FILE_NOT_FOUND.
    const std::u16string sAddresses = oValues.String(u"XAddrs").value_or(u"");
    std::size_t uStart = 0;
    // Repeated spaces do no harm. In "x  y" the pieces are "x", an empty one at index 2 and "y";
    // the empty piece yields no host and is passed over. After the last piece uStart is 5, past
    // the size of 4, which ends the loop.
    while (uStart < sAddresses.size())
    {
        std::size_t uEnd = sAddresses.find(u' ', uStart);
        if (uEnd == std::u16string::npos)
            uEnd = sAddresses.size();
        std::u16string sFound =
            HostOfAddress(std::u16string_view(sAddresses).substr(uStart, uEnd - uStart));
        if (!sFound.empty())
        {
            sHost = std::move(sFound);
            return ERROR_SUCCESS;
        }
        uStart = uEnd + 1;
    }
    return Fail(ERROR_FILE_NOT_FOUND);
}

// Reports on two channels. The return value tells whether the call itself was accepted, while
// *pdwStatus carries the outcome of the data request. A missing value or a short buffer therefore
// returns ERROR_SUCCESS with the failure in *pdwStatus, and callers have to check both. The data
// name is used directly as the name of a value in the port's key.
DWORD XcvData(HANDLE hXcv, const WCHAR* pszDataName, const BYTE* /*pInputData*/,
              DWORD /*cbInputData*/, BYTE* pOutputData, DWORD cbOutputData, DWORD* pcbOutputNeeded,
              DWORD* pdwStatus)
{
    auto oEntry = Lookup(hXcv);
    if (!oEntry ||
        (oEntry->eKind != HandleKindEnum::XcvPort && oEntry->eKind != HandleKindEnum::XcvMonitor))
        return Fail(ERROR_INVALID_HANDLE);
    if (!pcbOutputNeeded || !pdwStatus || !pszDataName)
        return Fail(ERROR_INVALID_PARAMETER);
    // The hook runs before an output is written, so an injected failure leaves *pcbOutputNeeded
    // and *pdwStatus as the caller set them.
    if (DWORD dw = Injected(PrintSystemCallEnum::XcvData, oEntry->sName, 0, pszDataName))
        return Fail(dw);
    *pcbOutputNeeded = 0;
    // A monitor handle names no port whose values could be read, so each data name gets the same
    // answer.
    if (oEntry->eKind == HandleKindEnum::XcvMonitor)
    {
        *pdwStatus = ERROR_NOT_SUPPORTED;
        return ERROR_SUCCESS;
    }
    auto oPort = FindPort(oEntry->sName);
    Values oValues;
    std::optional<std::u16string> sValue;
    // A port that is gone, one without a key and a key that does not load all leave sValue unset
    // and share the ERROR_FILE_NOT_FOUND status below.
    if (oPort && !oPort->sKey.empty() && oValues.Load(oPort->sKey))
        sValue = oValues.String(pszDataName);
    if (!sValue)
    {
        *pdwStatus = ERROR_FILE_NOT_FOUND;
        return ERROR_SUCCESS;
    }
    auto vb = StringBytes(*sValue);
    *pcbOutputNeeded = static_cast<DWORD>(vb.size());
    // The needed size is already stored at this point, so a caller can pass a null buffer to learn
    // the size and then call again.
    if (!pOutputData || cbOutputData < vb.size())
    {
        *pdwStatus = ERROR_INSUFFICIENT_BUFFER;
        return ERROR_SUCCESS;
    }
    std::memcpy(pOutputData, vb.data(), vb.size());
    *pdwStatus = ERROR_SUCCESS;
    return ERROR_SUCCESS;
}

namespace
{

// The hardware ID is not passed through KeyName, so a backslash in it separates keys. An ID such
// as USB\X lands at Enum\USB\X, the bus and device levels that ReenumeratePnpDevices walks.
std::u16string PnpDeviceKey(std::u16string_view sHardwareId)
{
    return Cat({u"HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Enum\\", sHardwareId});
}

}  // namespace

// Records a device as string values plus a "Present" flag. UpdateDriverForPlugAndPlayDevices reads
// "Driver", "Port" and "FriendlyName" from this record.
DWORD AddPnpDevice(const WCHAR* pszHardwareId,
                   const std::vector<std::pair<std::u16string, std::u16string>>& voValues,
                   bool fPresent)
{
    if (!pszHardwareId || !*pszHardwareId)
        return Fail(ERROR_INVALID_PARAMETER);
    const std::u16string sKey = PnpDeviceKey(pszHardwareId);
    auto& oStore = IRegistryStore::Default();
    oStore.DeleteTree(sKey);
    std::vector<RegistryValue> vo;
    vo.reserve(voValues.size());
    for (const auto& [sName, sValue] : voValues)
        vo.push_back(Sz(sName, sValue));
    // Added after the caller's pairs, and it means the list is never empty, so the write needs no
    // check for that.
    vo.push_back(Dw(u"Present", fPresent ? 1 : 0));
    return Fail(static_cast<DWORD>(oStore.SetMultipleValues(sKey, vo)));
}

// Turns a recorded device into a print queue: it checks the package and driver, adds the port if
// needed, and then adds a printer unless a matching one exists. Failures hand their code to Fail
// and then return FALSE through the comma operator, since the function's own result is a BOOL and
// not the code.
BOOL UpdateDriverForPlugAndPlayDevices(HWND /*hParent*/, const WCHAR* pszHardwareId,
                                       const WCHAR* pszInfPath, DWORD /*dwFlags*/,
                                       BOOL* pfRebootRequired)
{
    // Cleared before the checks so that the caller gets a defined value on failure as well.
    if (pfRebootRequired)
        *pfRebootRequired = FALSE;
    if (!pszHardwareId || !*pszHardwareId || !pszInfPath || !*pszInfPath)
        return Fail(ERROR_INVALID_PARAMETER), FALSE;
    Values oValues;
    // A device recorded as not present gets the same answer as an unknown one.
    if (!oValues.Load(PnpDeviceKey(pszHardwareId)) || oValues.Dword(u"Present") == 0)
        return Fail(ERROR_NO_SUCH_DEVINST), FALSE;
    // The driver package must be there; the driver it names is the device's.
    std::filesystem::path oInf;
    std::error_code oError;
    // The overload taking an error_code reports a file system error through its argument and
    // returns false, where the other would throw. Both cases end as a file that is not found.
    if (MapWindowsPath(pszInfPath, oInf) != ERROR_SUCCESS ||
        !std::filesystem::is_regular_file(oInf, oError))
        return Fail(ERROR_FILE_NOT_FOUND), FALSE;
    // Missing "Driver" and "Port" values become empty text and are refused below, while a missing
    // friendly name falls back to the hardware ID.
    const std::u16string sDriver = oValues.String(u"Driver").value_or(u"");
    const std::u16string sPort = oValues.String(u"Port").value_or(u"");
    std::u16string sName = oValues.String(u"FriendlyName").value_or(pszHardwareId);
    // The driver is checked before a port is added, so a refusal here leaves no new port behind.
    if (sDriver.empty() || !DriverExists(sDriver))
        return Fail(ERROR_UNKNOWN_PRINTER_DRIVER), FALSE;
    if (sPort.empty())
        return Fail(ERROR_UNKNOWN_PORT), FALSE;
    if (!FindPort(sPort))
        if (DWORD dw = AddPortWithValues(u"USB Monitor", sPort.c_str(), {}))
            return Fail(dw), FALSE;
    // The device's queue, once: a printer of the device's driver on its port.
    for (const auto& sPrinter : SubKeys(Cat({kPrintRoot, u"\\Printers"})))
    {
        // Both port and driver must match. Calling again for the same device finds the queue made
        // earlier and succeeds without adding a second one.
        Values oPrinter;
        if (oPrinter.Load(PrinterKey(sPrinter)) && Same(oPrinter.Text(u"Port"), sPort) &&
            Same(oPrinter.Text(u"Printer Driver"), sDriver))
            return TRUE;
    }
    // The base name is kept apart so that suffixes do not pile up. If "X" and "X (Copy 1)" are
    // taken, the next try is "X (Copy 2)" and not "X (Copy 1) (Copy 2)".
    const std::u16string sBase = sName;
    for (int i = 1; PrinterExists(sName); ++i)
        sName = sBase + u" (Copy " + std::u16string(Utf8ToUtf16(std::to_string(i))) + u")";
    PRINTER_INFO_2W r{};
    // The record's text fields point to writable characters, so the texts are held in local
    // strings. These must stay alive and unchanged until AddPrinter returns.
    std::u16string sProcessor = u"winprint", sDatatype = u"RAW";
    std::u16string sDriverText = sDriver, sPortText = sPort;
    r.pPrinterName = sName.data();
    r.pPortName = sPortText.data();
    r.pDriverName = sDriverText.data();
    r.pPrintProcessor = sProcessor.data();
    r.pDatatype = sDatatype.data();
    r.Attributes = PRINTER_ATTRIBUTE_LOCAL;
    HANDLE hPrinter = nullptr;
    if (DWORD dw = AddPrinter(nullptr, 2, reinterpret_cast<const BYTE*>(&r), &hPrinter))
        return Fail(dw), FALSE;
    // AddPrinter returns an open handle, but only the queue is wanted here.
    ClosePrinter(hPrinter);
    return TRUE;
}

// Marks each device found two levels below Enum as present, which lets
// UpdateDriverForPlugAndPlayDevices accept those recorded as absent. The first failed write ends
// the walk; devices handled before it stay marked.
DWORD ReenumeratePnpDevices()
{
    auto& oStore = IRegistryStore::Default();
    const std::u16string sEnum = u"HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Enum";
    for (const auto& sBus : SubKeys(sEnum))
        for (const auto& sDevice : SubKeys(Cat({sEnum, u"\\", KeyName(sBus)})))
        {
            const std::u16string sKey = Cat({sEnum, u"\\", KeyName(sBus), u"\\", KeyName(sDevice)});
            const RegistryValue oPresent = Dw(u"Present", 1);
            if (LSTATUS l = oStore.SetValue(sKey, oPresent.sName, oPresent.dwType, oPresent.vbData))
                return Fail(static_cast<DWORD>(l));
        }
    return ERROR_SUCCESS;
}

DWORD EnumPrintProcessors(const WCHAR* pName, const WCHAR* pEnvironment, DWORD dwLevel,
                          BYTE* pPrintProcessorInfo, DWORD cbBuf, DWORD* pcbNeeded,
                          DWORD* pcReturned)
{
    if (DWORD dw = Injected(PrintSystemCallEnum::EnumPrintProcessors, {}, dwLevel))
        return Fail(dw);
    if (pName && *pName)
        return Fail(ERROR_INVALID_NAME);
    // The environment is checked before the level, so a call with both wrong reports the
    // environment.
    if (!EnvironmentOk(pEnvironment))
        return Fail(ERROR_INVALID_ENVIRONMENT);
    if (dwLevel != 1)
        return Fail(ERROR_INVALID_LEVEL);
    // Works as in EnumMonitors: "winprint" is listed even without a key, and a stored name that
    // folds alike replaces its spelling.
    std::map<std::u16string, std::u16string> map{{RegistryPath::Fold(u"winprint"), u"winprint"}};
    for (const auto& s : SubKeys(ProcessorsKey()))
        map[RegistryPath::Fold(s)] = s;
    std::vector<std::u16string> vs;
    vs.reserve(map.size());
    for (auto& [sKey, s] : map)
        vs.push_back(s);
    return Fail(CopyList(
        vs, sizeof(PRINTPROCESSOR_INFO_1W),
        [&](Layout& oLayout, std::size_t i, const std::u16string& s)
        { oLayout.String(QD_FIELD(PRINTPROCESSOR_INFO_1W, i, pName), s); },
        pPrintProcessorInfo, cbBuf, pcbNeeded, pcReturned));
}

// Registers a processor by writing a single value; the file itself is neither opened nor copied
// here. EnumPrintProcessors then lists the new key, and registering the same name again overwrites
// its driver.
DWORD AddPrintProcessor(const WCHAR* pName, const WCHAR* pEnvironment, const WCHAR* pPathName,
                        const WCHAR* pPrintProcessorName)
{
    if (DWORD dw =
            Injected(PrintSystemCallEnum::AddPrintProcessor, {}, 0, View(pPrintProcessorName)))
        return Fail(dw);
    if (pName && *pName)
        return Fail(ERROR_INVALID_NAME);
    if (!EnvironmentOk(pEnvironment))
        return Fail(ERROR_INVALID_ENVIRONMENT);
    if (!pPrintProcessorName || !*pPrintProcessorName)
        return Fail(ERROR_INVALID_PARAMETER);
    // Just the file name part of the path is kept, so the folder the caller gave is not recorded.
    return Fail(static_cast<DWORD>(IRegistryStore::Default().SetValue(
        Cat({ProcessorsKey(), u"\\", KeyName(pPrintProcessorName)}), u"Driver", REG_SZ,
        StringBytes(FileNameOf(View(pPathName))))));
}

}  // namespace platform
