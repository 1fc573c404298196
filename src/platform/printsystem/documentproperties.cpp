// The print system's DocumentProperties through the driver's configuration
// module.
#include "platform/printsystem/documentproperties.h"

#include "platform/core/eventcounters.h"
#include "platform/core/lasterror.h"
#include "platform/core/neverdestroyed.h"
#include "platform/modules/moduleloader.h"
#include "platform/printsystem/printsystem.h"
#include "platform/printsystem/printsystem_internal.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform
{

namespace
{

/// The configuration modules loaded so far, by path. The print system keeps a
/// driver's configuration module loaded once it was loaded, as its state (the
/// core driver's and the plug-in's caches) lives as long as the process.
struct LoadedModules
{
    // Guards mModules, and is held during the load itself.
    std::mutex oLock;
    std::map<std::u16string, HMODULE> mModules;
};

LoadedModules& TheLoadedModules()
{
    static NeverDestroyed<LoadedModules> s_oModules;
    return s_oModules.Get();
}

/// The configuration module of a driver's configuration file, loaded once
/// per process; null with the last error set.
HMODULE LoadConfigurationFile(const WCHAR* pszConfigFile)
{
    // A driver that names no configuration file fails like one whose file cannot be loaded.
    if (pszConfigFile == nullptr || *pszConfigFile == 0)
    {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    const std::u16string sPath(pszConfigFile);
    LoadedModules& rModules = TheLoadedModules();
    // Held across LoadLibrary, so a second thread asking for the same path waits and then finds
    // the entry instead of loading again. The mutex is not recursive: code that runs while a
    // module loads must not come back here on the same thread.
    const std::lock_guard<std::mutex> oGuard(rModules.oLock);
    const auto it = rModules.mModules.find(sPath);
    if (it != rModules.mModules.end())
        return it->second;
    HMODULE hModule = LoadLibrary(sPath);
    // A failed load is not remembered, so a later call tries the path again.
    if (hModule == nullptr)
    {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    rModules.mModules.emplace(sPath, hModule);
    return hModule;
}

/// An entry of a configuration module, looked up once per process: the
/// module stays loaded for the process, and so does what it exports.
void* ModuleEntry(HMODULE hModule, const char* pszEntry)
{
    struct Entries
    {
        std::mutex oLock;
        std::map<std::pair<HMODULE, std::string>, void*> mEntries;
    };
    static NeverDestroyed<Entries> s_oEntries;
    Entries& r = s_oEntries.Get();
    // The name is copied into the key, so equal names match whatever pointer they came from, and
    // the same export of two modules gets two entries.
    auto oKey = std::make_pair(hModule, std::string(pszEntry));
    const std::lock_guard<std::mutex> oGuard(r.oLock);
    const auto it = r.mEntries.find(oKey);
    if (it != r.mEntries.end())
        return it->second;
    // A missing export is not stored and is looked up again next time. The callers turn the null
    // into ERROR_NOT_SUPPORTED.
    void* pv = GetProcAddress(hModule, pszEntry);
    if (pv != nullptr)
        r.mEntries.emplace(std::move(oKey), pv);
    return pv;
}

/// The configuration module of the printer's driver, or null with the last
/// error set.
HMODULE LoadConfigurationModule(HANDLE hPrinter)
{
    DWORD cbNeeded = 0;
    // The first call, without a buffer, only asks for the size, so ERROR_INSUFFICIENT_BUFFER is
    // the expected answer here. GetPrinterDriver returns its error code directly.
    DWORD dwError = GetPrinterDriver(hPrinter, nullptr, 3, nullptr, 0, &cbNeeded);
    if (dwError != ERROR_INSUFFICIENT_BUFFER)
    {
        // Success without a buffer means there is no record to read. It becomes
        // ERROR_INVALID_DATA, so that the null result does not come with a success code.
        SetLastError(dwError == ERROR_SUCCESS ? ERROR_INVALID_DATA : dwError);
        return nullptr;
    }
    std::vector<BYTE> vb(cbNeeded);
    dwError = GetPrinterDriver(hPrinter, nullptr, 3, vb.data(), cbNeeded, &cbNeeded);
    if (dwError != ERROR_SUCCESS)
    {
        SetLastError(dwError);
        return nullptr;
    }
    // pConfigFile belongs to the record in vb; LoadConfigurationFile makes its own copy of the
    // path before vb is released.
    return LoadConfigurationFile(reinterpret_cast<const DRIVER_INFO_3W*>(vb.data())->pConfigFile);
}

/// The printer's handle for one call: the caller's, else one opened by name
/// and closed again; with a change stamp read before (not 0), the printer's
/// name is checked once under that stamp.
class CallHandle
{
public:
    CallHandle(HANDLE hPrinter, const WCHAR* pszName, std::uint64_t uiStamp = 0) : m_h(hPrinter)
    {
        // A handle from the caller wins and the name is then not opened. Without a handle and a
        // name, Get returns null, which callers must check before using it.
        if (m_h == nullptr && pszName != nullptr &&
            printsystem_internal::OpenPrinterUnderStamp(pszName, uiStamp, &m_h) == 0)
            m_fOwned = true;
    }
    ~CallHandle()
    {
        // Closes only what the constructor opened; the caller's handle stays open.
        if (m_fOwned)
            ClosePrinter(m_h);
    }
    // A copy would close the same printer handle twice.
    CallHandle(const CallHandle&) = delete;
    CallHandle& operator=(const CallHandle&) = delete;
    HANDLE Get() const { return m_h; }

private:
    HANDLE m_h = nullptr;
    bool m_fOwned = false;
};

}  // namespace

std::vector<BYTE> GetStoredDevmode(HANDLE hPrinter, DWORD dwLevel)
{
    DWORD cbNeeded = 0;
    // Levels 8 and 9 share one layout, a single DEVMODE pointer, so PRINTER_INFO_9W reads both.
    // Every failure in this function gives an empty vector.
    if (GetPrinter(hPrinter, dwLevel, nullptr, 0, &cbNeeded) != ERROR_INSUFFICIENT_BUFFER ||
        cbNeeded < sizeof(PRINTER_INFO_9W))
        return {};
    std::vector<BYTE> vbRecord(cbNeeded);
    if (GetPrinter(hPrinter, dwLevel, vbRecord.data(), cbNeeded, &cbNeeded) != ERROR_SUCCESS)
        return {};
    const auto* poInfo = reinterpret_cast<const PRINTER_INFO_9W*>(vbRecord.data());
    const auto* pb = reinterpret_cast<const BYTE*>(poInfo->pDevMode);
    const BYTE* pbEnd = vbRecord.data() + vbRecord.size();
    // The bytes up to the end of dmDriverExtra, 72 in the platform's layout: the least a DEVMODE
    // needs to state its own size.
    constexpr std::size_t kSizeFields = offsetof(DEVMODEW, dmDriverExtra) + sizeof(WORD);
    if (pb == nullptr || pb < vbRecord.data() || static_cast<std::size_t>(pbEnd - pb) < kSizeFields)
        return {};
    const std::size_t cbWhole =
        std::size_t{poInfo->pDevMode->dmSize} + poInfo->pDevMode->dmDriverExtra;
    // The stated size must fit in what is left of the record. With dmSize 220 and dmDriverExtra
    // 1000, at least 1220 bytes must follow pb, or the result is empty.
    if (cbWhole < kSizeFields || cbWhole > static_cast<std::size_t>(pbEnd - pb))
        return {};
    // Copies the public and the private part together, so the result does not depend on the record
    // buffer.
    return std::vector<BYTE>(pb, pb + cbWhole);
}

HMODULE LoadDriverConfigurationModule(HANDLE hPrinter)
{
    // Checked first, so that a missing printer is reported as such and not as a failure to read
    // its driver.
    if (hPrinter == nullptr)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return LoadConfigurationModule(hPrinter);
}

LONG DocumentProperties(HANDLE hPrinter, const WCHAR* pszDeviceName, DEVMODEW* poOutput,
                        DWORD cbOutput, const DEVMODEW* poInput, DWORD cbInput, DWORD dwMode)
{
    // Declared before the call scope below, and so destroyed after it: a handle opened here stays
    // open until the scope has ended.
    const CallHandle oHandle(hPrinter, pszDeviceName);
    if (oHandle.Get() == nullptr)
    {
        // Replaces whatever code the failed opening left, so callers see one error for a missing
        // printer.
        SetLastError(ERROR_INVALID_HANDLE);
        return -1;
    }
    // The driver record read to find the module also answers the core
    // driver's own reading of it during the call.
    const printsystem_internal::DriverCallScope oCall(oHandle.Get());
    HMODULE hModule = LoadConfigurationModule(oHandle.Get());
    if (hModule == nullptr)
        return -1;
    auto fnAnswer = reinterpret_cast<PFN_QdDrvDocumentProperties>(
        ModuleEntry(hModule, kQdDrvDocumentProperties));
    // Stays -1 when the module has no such export; otherwise the module's own answer is passed on
    // unchanged, its negative values included.
    LONG lAnswer = -1;
    if (fnAnswer == nullptr)
        SetLastError(ERROR_NOT_SUPPORTED);
    else
        lAnswer =
            fnAnswer(oHandle.Get(), pszDeviceName, poOutput, cbOutput, poInput, cbInput, dwMode);
    return lAnswer;
}

std::string DeviceCapabilitiesEventName(WORD wCapability)
{
    return "DeviceCapabilities(" + std::to_string(wCapability) + ")";
}

LONG DeviceCapabilities(const WCHAR* pszDeviceName, WORD wCapability, void* pvOutput,
                        DWORD cbOutput, const DEVMODEW* poDevmode, DWORD cbDevmode)
{
    // Counted before the printer is opened, so a request that fails later is counted too.
    CountEvent(DeviceCapabilitiesEventName(wCapability));
    // One reading of the change stamp serves the printer's opening by name
    // and, as for DocumentProperties, the driver record of the call.
    const std::uint64_t uiStamp = printsystem_internal::ReadChangeStamp();
    // There is no handle parameter here, so the printer is opened by name, and a null name ends in
    // ERROR_INVALID_HANDLE.
    const CallHandle oHandle(nullptr, pszDeviceName, uiStamp);
    if (oHandle.Get() == nullptr)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return -1;
    }
    const printsystem_internal::DriverCallScope oCall(oHandle.Get(), uiStamp);
    HMODULE hModule = LoadConfigurationModule(oHandle.Get());
    if (hModule == nullptr)
        return -1;
    auto fnAnswer = reinterpret_cast<PFN_QdDrvDeviceCapabilities>(
        ModuleEntry(hModule, kQdDrvDeviceCapabilities));
    LONG lAnswer = -1;
    if (fnAnswer == nullptr)
        SetLastError(ERROR_NOT_SUPPORTED);
    else
        lAnswer = fnAnswer(oHandle.Get(), pszDeviceName, wCapability, pvOutput, cbOutput, poDevmode,
                           cbDevmode);
    return lAnswer;
}

HRESULT QueryJobAttributes(HANDLE hPrinter, const DEVMODEW* poDevmode, DWORD cbDevmode,
                           DWORD dwLevel, BYTE* pbInfo, DWORD cbInfo)
{
    if (hPrinter == nullptr)
        return HRESULT_FROM_WIN32(ERROR_INVALID_HANDLE);
    HMODULE hModule = LoadConfigurationModule(hPrinter);
    // The load reports through the last error, which is turned into an HRESULT at once, before
    // another call can change it.
    if (hModule == nullptr)
        return HRESULT_FROM_WIN32(static_cast<LSTATUS>(GetLastError()));
    auto fnAnswer = reinterpret_cast<PFN_QdDrvQueryJobAttributes>(
        ModuleEntry(hModule, kQdDrvQueryJobAttributes));
    const HRESULT hr = fnAnswer == nullptr
                           ? HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED)
                           : fnAnswer(hPrinter, poDevmode, cbDevmode, dwLevel, pbInfo, cbInfo);
    return hr;
}

BOOL RaisePrinterEvent(const WCHAR* pszPrinterName, int iEvent, DWORD dwFlags)
{
    HMODULE hModule = nullptr;
    {
        // The block closes the printer again before the event is raised, so this function holds no
        // handle on it while the driver handles the event. hModule stays usable, as loaded modules
        // are kept for the process.
        const CallHandle oHandle(nullptr, pszPrinterName);
        if (oHandle.Get() == nullptr)
        {
            SetLastError(ERROR_INVALID_PRINTER_NAME);
            return FALSE;
        }
        hModule = LoadConfigurationModule(oHandle.Get());
    }
    if (hModule == nullptr)
        return FALSE;
    auto fnAnswer =
        reinterpret_cast<PFN_QdDrvPrinterEvent>(GetProcAddress(hModule, kQdDrvPrinterEvent));
    if (fnAnswer == nullptr)
    {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    // The driver gets the printer's name, not a handle, and 0 as the event's parameter.
    return fnAnswer(pszPrinterName, iEvent, dwFlags, 0);
}

BOOL UpgradePrinterDriver(const WCHAR* pszPrinterName, DWORD dwLevel)
{
    // Other levels are refused before the printer is opened, since the record built below has the
    // form of levels 1 and 2 only.
    if (pszPrinterName == nullptr || (dwLevel != 1 && dwLevel != 2))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    HMODULE hModule = nullptr;
    // Lives outside the block below because the upgrade record points to strings in it until the
    // driver's answer returns.
    std::vector<BYTE> vbDriver;
    {
        const CallHandle oHandle(nullptr, pszPrinterName);
        if (oHandle.Get() == nullptr)
        {
            SetLastError(ERROR_INVALID_PRINTER_NAME);
            return FALSE;
        }
        hModule = LoadConfigurationModule(oHandle.Get());
        DWORD cbNeeded = 0;
        if (GetPrinterDriver(oHandle.Get(), nullptr, 3, nullptr, 0, &cbNeeded) ==
            ERROR_INSUFFICIENT_BUFFER)
        {
            vbDriver.resize(cbNeeded);
            // A failed reading does not stop the upgrade: the driver is then told the printer's
            // name and an empty folder, and the other members stay zero or null.
            if (GetPrinterDriver(oHandle.Get(), nullptr, 3, vbDriver.data(), cbNeeded, &cbNeeded) !=
                ERROR_SUCCESS)
                vbDriver.clear();
        }
    }
    if (hModule == nullptr)
        return FALSE;
    auto fnAnswer =
        reinterpret_cast<PFN_QdDrvUpgradePrinter>(GetProcAddress(hModule, kQdDrvUpgradePrinter));
    if (fnAnswer == nullptr)
    {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    // The driver is upgraded in place: its old files are those of its folder.
    const auto* poDriver =
        vbDriver.empty() ? nullptr : reinterpret_cast<const DRIVER_INFO_3W*>(vbDriver.data());
    std::u16string sFolder;
    if (poDriver != nullptr && poDriver->pDriverPath != nullptr)
    {
        sFolder = poDriver->pDriverPath;
        // Cuts the file name off: "C:\drv\x.dll" has its last backslash at index 6 and leaves
        // "C:\drv". Without a backslash the search gives npos, on which erase would throw; min
        // turns it into the length, so nothing is cut.
        sFolder.erase(std::min(sFolder.size(), sFolder.find_last_of(u'\\')));
    }
    // The level 1 record consists of the first two members of the level 2 record, so this one
    // structure serves both levels.
    DRIVER_UPGRADE_INFO_2W oInfo{};
    oInfo.pPrinterName = const_cast<WCHAR*>(pszPrinterName);
    // Points into sFolder, which must neither change nor go away before the driver's answer
    // returns.
    oInfo.pOldDriverDirectory = sFolder.data();
    if (poDriver != nullptr)
    {
        oInfo.cVersion = poDriver->cVersion;
        oInfo.pName = poDriver->pName;
        oInfo.pEnvironment = poDriver->pEnvironment;
        oInfo.pDriverPath = poDriver->pDriverPath;
        oInfo.pDataFile = poDriver->pDataFile;
        oInfo.pConfigFile = poDriver->pConfigFile;
        oInfo.pHelpFile = poDriver->pHelpFile;
        oInfo.pDependentFiles = poDriver->pDependentFiles;
        oInfo.pMonitorName = poDriver->pMonitorName;
        oInfo.pDefaultDataType = poDriver->pDefaultDataType;
    }
    return fnAnswer(dwLevel, reinterpret_cast<BYTE*>(&oInfo));
}

BOOL RaiseDriverEvent(const WCHAR* pszDriverName, DWORD dwDriverEvent, LONG_PTR lParam)
{
    DWORD cbNeeded = 0;
    DWORD cReturned = 0;
    // Asks for the size only; its answer is not needed, because a cbNeeded still at 0 is treated
    // below as no installed driver.
    EnumPrinterDrivers(nullptr, nullptr, 3, nullptr, 0, &cbNeeded, &cReturned);
    std::vector<BYTE> vb(cbNeeded);
    if (cbNeeded == 0 || EnumPrinterDrivers(nullptr, nullptr, 3, vb.data(), cbNeeded, &cbNeeded,
                                            &cReturned) != ERROR_SUCCESS)
    {
        SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
        return FALSE;
    }
    const auto* poDrivers = reinterpret_cast<const DRIVER_INFO_3W*>(vb.data());
    const DRIVER_INFO_3W* poDriver = nullptr;
    // Names must match exactly, case included, and a null name matches nothing. The loop does not
    // stop at a match, so among equal names the last record counts.
    for (DWORD i = 0; i < cReturned && pszDriverName != nullptr; ++i)
        if (poDrivers[i].pName != nullptr &&
            std::u16string_view(poDrivers[i].pName) == std::u16string_view(pszDriverName))
            poDriver = &poDrivers[i];
    if (poDriver == nullptr)
    {
        SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
        return FALSE;
    }
    // The path comes from the driver's own record, so the event can be raised for a driver that no
    // printer uses.
    HMODULE hModule = LoadConfigurationFile(poDriver->pConfigFile);
    if (hModule == nullptr)
        return FALSE;
    auto fnAnswer =
        reinterpret_cast<PFN_QdDrvDriverEvent>(GetProcAddress(hModule, kQdDrvDriverEvent));
    if (fnAnswer == nullptr)
    {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    // The driver gets a writable copy of the record, so changes to its members do not reach the
    // list. The copy is shallow: its strings are still those in vb, which lives until the call
    // returns.
    DRIVER_INFO_3W oInfo = *poDriver;
    return fnAnswer(dwDriverEvent, 3, reinterpret_cast<BYTE*>(&oInfo), lParam);
}

HRESULT RunPropertySheets(HANDLE hPrinter, QdPropertySheetRun& roRun)
{
    HMODULE hModule = hPrinter != nullptr ? LoadConfigurationModule(hPrinter) : nullptr;
    if (hModule == nullptr)
        return HRESULT_FROM_WIN32(GetLastError());
    auto fnAnswer =
        reinterpret_cast<PFN_QdDrvPropertySheets>(GetProcAddress(hModule, kQdDrvPropertySheets));
    // Here the missing export is returned as an HRESULT and the last error is not set, unlike in
    // the functions that return BOOL.
    if (fnAnswer == nullptr)
        return HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED);
    // The driver writes its results into the caller's roRun; the return value tells only how the
    // run as a whole went.
    return fnAnswer(hPrinter, &roRun);
}

PFN_QdDrvDocumentEvent GetDocumentEventAnswer(HANDLE hPrinter)
{
    // Reads the driver record and looks the export up on every call. A caller that sends many
    // events can keep the returned pointer, which stays valid because the module is not unloaded.
    HMODULE hModule = hPrinter != nullptr ? LoadConfigurationModule(hPrinter) : nullptr;
    return hModule != nullptr ? reinterpret_cast<PFN_QdDrvDocumentEvent>(
                                    GetProcAddress(hModule, kQdDrvDocumentEvent))
                              : nullptr;
}

int SendDocumentEvent(HANDLE hPrinter, void* hdc, int iEscape, ULONG cbIn, void* pvIn, ULONG cbOut,
                      void* pvOut)
{
    HMODULE hModule = hPrinter != nullptr ? LoadConfigurationModule(hPrinter) : nullptr;
    // A missing printer, module or export all count as a driver that takes no events (0), which
    // callers can tell from DOCUMENTEVENT_FAILURE (-1), an answer of the driver itself.
    if (hModule == nullptr)
        return DOCUMENTEVENT_UNSUPPORTED;
    auto fnAnswer =
        reinterpret_cast<PFN_QdDrvDocumentEvent>(GetProcAddress(hModule, kQdDrvDocumentEvent));
    if (fnAnswer == nullptr)
        return DOCUMENTEVENT_UNSUPPORTED;
    return fnAnswer(hPrinter, hdc, iEscape, cbIn, pvIn, cbOut, pvOut);
}

}  // namespace platform
