// Printer: the one object through which the libraries talk to the print
// system about one printer: its handle, its information records and its
// printer data (all printer-data access of the system goes through here).
//
// CRC-guarded printer data (SetCrc32PrinterData), byte for byte:
//   offset 0  u32 little-endian  CRC-32 of the payload (Crc32::GetCrc, seed
//                                0xFFFFFFFF, over the payload bytes only)
//   offset 4  payload
// The value's registry type is the caller's; its size is payload + 4.
#pragma once

#include "platform/exports.h"
#include "platform/printsystem/printsystem.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdint>
#include <map>
#include <vector>

class AttributeBytesIndexedList;

/// The span of one task that asks the print system the same questions again
/// and again (a DEVMODE merge: its data sources ask for the printer's name
/// about 150 times): while one lives on the thread, `Printer::GetPrinterName`
/// reads each handle's name once and answers the kept name from then on. A
/// handle's name does not change while it is open; a handle closed through
/// `Printer` drops its name. Whether a printer's data is mirrored is kept
/// the same way (`Printer::IsPrinterDataMirrored`), until the thread sets the
/// flag. Scopes nest: the outermost one, when it ends,
/// drops what was kept, so that nothing outlives the task. Other classes keep
/// answers for the span too, under its number (`GetSpan`).
class QDSUPPORT_API PrinterFactsScope
{
public:
    PrinterFactsScope();
    ~PrinterFactsScope();
    PrinterFactsScope(const PrinterFactsScope&) = delete;
    PrinterFactsScope& operator=(const PrinterFactsScope&) = delete;

    /// Whether one lives on the calling thread.
    static bool IsOpen();
    /// The number of the calling thread's outermost open scope, never used
    /// for another span of any thread; 0 when none is open.
    static std::uint64_t GetSpan();
};

/// Created on the caller's stack for one question or one short task, mostly
/// around a handle the print system gave the caller (not owned), or opening
/// its own (owned, closed by the destructor). One object belongs to one
/// thread; the port cache is the only shared state and is locked.
///
/// Opening failures throw `ExceptionPrinterFailure` (013:000); the forms that
/// take a printer name catch it and answer false, null or empty. The
/// printer-data members never throw: they answer false or null and leave the
/// print system's code as the thread's last error.
class QDSUPPORT_API Printer
{
public:
    using PRINTER_DEFAULTSW = platform::PRINTER_DEFAULTSW;

    /// The printer-data key of the short forms.
    static constexpr const char16_t* s_pszPrinterDriverData = u"PrinterDriverData";
    /// The print processor of the maker's own driver.
    static constexpr const char16_t* s_pszVelkorPrintProcessor = u"VelkorV5Print";

    Printer();
    /// Wraps a handle that the caller keeps owning.
    explicit Printer(HANDLE hPrinter);
    /// Opens the printer, with PRINTER_ALL_ACCESS when fAllAccess, else with
    /// no defaults. Throws `ExceptionPrinterFailure` when it cannot.
    Printer(const char16_t* pszName, bool fAllAccess);
    virtual ~Printer();
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;

    // --- handles -----------------------------------------------------------
    /// Opens the printer; the new handle replaces (and closes) an owned one.
    /// Throws `ExceptionPrinterFailure` on failure.
    void CreateHandle(const char16_t* pszName, PRINTER_DEFAULTSW* pDefaults);
    void CreateHandle(const char16_t* pszName) { CreateHandle(pszName, nullptr); }
    void CreateAllAccessHandle(const char16_t* pszName);
    /// Reopens the printer that hPrinter names; throws when hPrinter is the
    /// handle this object owns or its name cannot be read.
    void CreateHandle(HANDLE hPrinter, PRINTER_DEFAULTSW* pDefaults);
    void CreateAllAccessHandle(HANDLE hPrinter);
    /// PRINTER_ALL_ACCESS, else no defaults; throws when both fail.
    void CreateGreatestAccessHandleAllowed(const char16_t* pszName);
    /// Like CreateHandle, but answers INVALID_HANDLE_VALUE instead of throwing
    /// (and leaves the object as it was).
    HANDLE TryToCreateHandle(const char16_t* pszName, PRINTER_DEFAULTSW* pDefaults);
    /// The handle, INVALID_HANDLE_VALUE when none; with fReleaseOwnership the
    /// caller takes over closing it.
    HANDLE GetPrinterHandle(bool fReleaseOwnership = false);
    /// Closes an owned handle and stores the new one, owned when fOwned.
    void SetPrinterHandle(HANDLE hPrinter, bool fOwned);
    bool ClosePrinterHandleIfOwned();
    bool IsValidHandle() const { return IsValidHandle(m_hPrinter); }
    static bool IsValidHandle(HANDLE hPrinter);
    /// The handle as a valid one or INVALID_HANDLE_VALUE (0 counts as none).
    static HANDLE TestPrinterHandle(HANDLE hPrinter);

    // --- information ---------------------------------------------------------
    /// The record of the level in this object's buffer (valid until the next
    /// fetch), or null.
    BYTE* GetPrinterInfo(HANDLE hPrinter, DWORD dwLevel);
    BYTE* GetPrinterInfo(DWORD dwLevel) { return GetPrinterInfo(m_hPrinter, dwLevel); }
    BYTE* GetPrinterInfo(const char16_t* pszName, DWORD dwLevel);
    bool SetPrinterInfo(HANDLE hPrinter, DWORD dwLevel, BYTE* pData, DWORD dwCommand);
    /// The cached level: that of the record in the buffer, -1 when none.
    DWORD GetCachedInfoLevel() const { return m_dwCachedInfoLevel; }

    bool GetPrinterName(HANDLE hPrinter, CVString& sName);
    bool GetPrinterName(CVString& sName) { return GetPrinterName(m_hPrinter, sName); }
    bool GetPrintDriverName(HANDLE hPrinter, CVString& sName);
    bool GetPrintDriverName(CVString& sName) { return GetPrintDriverName(m_hPrinter, sName); }
    bool GetShareName(HANDLE hPrinter, CVString& sName);
    bool GetPrintProcessorName(HANDLE hPrinter, CVString& sName);
    bool GetServerName(HANDLE hPrinter, CVString& sName);
    bool GetServerName(CVString& sName) { return GetServerName(m_hPrinter, sName); }
    bool GetPrinterNameInStandardFormForUseAsRegKey(CVString& sKey);
    bool GetPrinterPort(HANDLE hPrinter, CVString& sPort);
    bool GetPrinterPort(CVString& sPort);
    bool UpdatePortCacheAsPortChanged(HANDLE hPrinter);
    bool UpdatePortCacheAsPortChanged();
    bool IsRemotePrinterConnection(HANDLE hPrinter);
    bool IsRemotePrinterConnection() { return IsRemotePrinterConnection(m_hPrinter); }
    bool IsIppPrinter(HANDLE hPrinter);
    static bool IsHiddenGuidPrinter(const char16_t* pszName);
    /// Level 8's (system default) / level 9's (user default, else the system
    /// default) device mode, dmSize + dmDriverExtra bytes. A device mode whose
    /// sizes do not fit in the record's bytes counts as none: level 9 then
    /// falls back to the system default. Throw `ExceptionPrinterFailure` when
    /// there is none or its size is 0.
    static ByteBuffer GetRawSystemDefaultDevmode(HANDLE hPrinter);
    /// The printer's DEVMODE (level 8), read within the record's bytes as
    /// `GetRawSystemDefaultDevmode` reads it; empty, not thrown, when the
    /// printer holds none or its sizes do not fit the record.
    static ByteBuffer GetSystemDefaultDevmodeIfHeld(HANDLE hPrinter);
    static ByteBuffer GetRawUserDefaultDevmode(HANDLE hPrinter);

    // --- printer data (the wrappers of the print system's calls) --------------
    /// The value's payload in this object's data buffer, or null (missing, or
    /// any error; the code is the last error).
    BYTE*
    Ombrel_cannot_use_GetPrinterDataEx_use_GetPrinterDataExMandatoryWrapper_in_Printer_class_instead(
        HANDLE hPrinter, const char16_t* pszKey, const char16_t* pszValue);
    BYTE*
    Ombrel_cannot_use_GetPrinterDataEx_use_GetPrinterDataExMandatoryWrapper_in_Printer_class_instead(
        const char16_t* pszPrinterName, const char16_t* pszKey, const char16_t* pszValue);
    BYTE*
    Ombrel_cannot_use_GetPrinterDataEx_use_GetPrinterDataExMandatoryWrapper_in_Printer_class_instead(
        const char16_t* pszKey, const char16_t* pszValue);
    /// The same under "PrinterDriverData".
    BYTE*
    Ombrel_cannot_use_GetPrinterData_use_GetPrinterDataMandatoryWrapper_in_Printer_class_instead(
        HANDLE hPrinter, const char16_t* pszValue);
    BYTE*
    Ombrel_cannot_use_GetPrinterData_use_GetPrinterDataMandatoryWrapper_in_Printer_class_instead(
        const char16_t* pszValue);
    /// Copies the payload out; false when missing.
    bool
    Ombrel_cannot_use_GetPrinterData_use_GetPrinterDataMandatoryWrapper_in_Printer_class_instead(
        const char16_t* pszValue, ByteBuffer& oData);
    /// The value as text (empty when missing).
    CVString GetPrinterDataString(const char16_t* pszKey, const char16_t* pszValue);
    /// REG_SZ under "PrinterDriverData"; false on any error.
    bool SetPrinterDataString(HANDLE hPrinter, const char16_t* pszValue, const CVString& sText);
    bool SetPrinterDataString(const char16_t* pszValue, const CVString& sText);
    bool
    Ombrel_cannot_use_SetPrinterDataEx_use_SetPrinterDataExMandatoryWrapper_in_Printer_class_instead(
        HANDLE hPrinter, const char16_t* pszKey, const char16_t* pszValue, DWORD dwType,
        const BYTE* pbData, DWORD cbData);
    bool
    Ombrel_cannot_use_SetPrinterDataEx_use_SetPrinterDataExMandatoryWrapper_in_Printer_class_instead(
        const char16_t* pszPrinterName, const char16_t* pszKey, const char16_t* pszValue,
        DWORD dwType, const BYTE* pbData, DWORD cbData);
    bool
    Ombrel_cannot_use_SetPrinterDataEx_use_SetPrinterDataExMandatoryWrapper_in_Printer_class_instead(
        const char16_t* pszKey, const char16_t* pszValue, DWORD dwType, const BYTE* pbData,
        DWORD cbData);
    bool
    Ombrel_cannot_use_SetPrinterData_use_SetPrinterDataMandatoryWrapper_in_Printer_class_instead(
        HANDLE hPrinter, const char16_t* pszValue, DWORD dwType, const BYTE* pbData, DWORD cbData);
    bool
    Ombrel_cannot_use_SetPrinterData_use_SetPrinterDataMandatoryWrapper_in_Printer_class_instead(
        const char16_t* pszValue, DWORD dwType, const BYTE* pbData, DWORD cbData);
    bool ZeroOutPrinterData(HANDLE hPrinter, const char16_t* pszKey, const char16_t* pszValue,
                            DWORD dwType);
    bool
    Ombrel_cannot_use_DeletePrinterDataEx_use_DeletePrinterDataExMandatoryWrapper_in_Printer_class_instead(
        HANDLE hPrinter, const char16_t* pszKey, const char16_t* pszValue);
    bool
    Ombrel_cannot_use_DeletePrinterDataEx_use_DeletePrinterDataExMandatoryWrapper_in_Printer_class_instead(
        const char16_t* pszPrinterName, const char16_t* pszKey, const char16_t* pszValue);
    bool
    Ombrel_cannot_use_DeletePrinterData_use_DeletePrinterDataMandatoryWrapper_in_Printer_class_instead(
        HANDLE hPrinter, const char16_t* pszValue);
    bool
    Ombrel_cannot_use_DeletePrinterData_use_DeletePrinterDataMandatoryWrapper_in_Printer_class_instead(
        const char16_t* pszValue);
    /// The value names of the key in order; false when none could be read.
    bool
    Ombrel_cannot_use_EnumPrinterDataEx_use_EnumPrinterDataExMandatoryWrapper_in_Printer_class_instead(
        HANDLE hPrinter, const char16_t* pszKey, std::vector<CVString>& vsNames);
    /// The subkey names of the key in order.
    bool EnumPrinterKeyW(HANDLE hPrinter, const char16_t* pszKey, std::vector<CVString>& vsNames);

    /// CRC-guarded values under "PrinterDriverData" (layout above). A stored
    /// value shorter than its CRC, or with a wrong CRC, reads as absent.
    BYTE* GetCrc32PrinterData(HANDLE hPrinter, const char16_t* pszValue);
    BYTE* GetCrc32PrinterData(const char16_t* pszPrinterName, const char16_t* pszValue);
    BYTE* GetCrc32PrinterData(const char16_t* pszValue);
    bool SetCrc32PrinterData(HANDLE hPrinter, const char16_t* pszValue, DWORD dwType,
                             const BYTE* pbData, DWORD cbData);
    bool SetCrc32PrinterData(const char16_t* pszPrinterName, const char16_t* pszValue, DWORD dwType,
                             const BYTE* pbData, DWORD cbData);
    bool SetCrc32PrinterData(const char16_t* pszValue, DWORD dwType, const BYTE* pbData,
                             DWORD cbData);
    BYTE* GetCrc32PrinterDataPtr();
    DWORD GetCrc32PrinterDataSize() const;
    DWORD GetPrinterDataSize() const { return static_cast<DWORD>(m_vbPrinterData.size()); }
    BYTE* GetPrinterDataPtr() { return m_vbPrinterData.empty() ? nullptr : m_vbPrinterData.data(); }
    DWORD GetPrinterDataType() const { return m_dwPrinterDataType; }

    /// The only callers of the print system's printer-data calls; each adds
    /// the registry fallback for mirrored printer data and answers the code.
    static DWORD GetPrinterDataExMandatoryWrapper(HANDLE hPrinter, const char16_t* pszKey,
                                                  const char16_t* pszValue, DWORD* pdwType,
                                                  BYTE* pbData, DWORD cbData, DWORD* pcbNeeded);
    static DWORD SetPrinterDataExMandatoryWrapper(HANDLE hPrinter, const char16_t* pszKey,
                                                  const char16_t* pszValue, DWORD dwType,
                                                  const BYTE* pbData, DWORD cbData);
    static DWORD EnumPrinterDataExMandatoryWrapper(HANDLE hPrinter, const char16_t* pszKey,
                                                   BYTE* pbData, DWORD cbData, DWORD* pcbNeeded,
                                                   DWORD* pcValues);
    static DWORD DeletePrinterDataExMandatoryWrapper(HANDLE hPrinter, const char16_t* pszKey,
                                                     const char16_t* pszValue);

    // --- mirroring ------------------------------------------------------------------
    /// The per-machine registry path of the printer's mirrored data.
    static CVString GetRegPathForMirroredPrinterData(HANDLE hPrinter);
    static bool IsPrinterDataMirrored(const CVString& sPath);
    static bool SetFlagToEnablePrinterDriverDataMirroring(HANDLE hPrinter, bool fEnable);

    // --- print processor ---------------------------------------------------------
    static bool IsPrintProcessorInstalled(const CVString& sName);
    bool IsPrintProcessorInstalled(const CVString& sName, HANDLE hPrinter);
    bool IsUsingVelkorOmbrelPrintProcessor(HANDLE hPrinter);
    bool IsUsingWinPrintPrintProcessor(HANDLE hPrinter);
    bool IsUsingMs_XpsPrintProcessor(HANDLE hPrinter);
    bool SetPrintProcessorName(HANDLE hPrinter, const CVString& sName);

    // --- cache flags ------------------------------------------------------------------
    /// Raises the counter "1stLevelDmMemCacheDirty" by 1 under the user's key
    /// of the printer; every process's first-level buckets compare it.
    static bool Invalidate1stLevelDevmodeCache(HANDLE hPrinter);
    /// Both device-mode cache flags; answers false (see the definition).
    static bool InvalidateAllDevmodeAndPrintTicketProviderCaches(HANDLE hPrinter);
    /// "PtPcCachesDirty" = 1 under the same key.
    static bool InvalidatePrintTicketProviderCaches(HANDLE hPrinter);
    bool TestWritePermissionToPrinterDataFolder(HANDLE hPrinter);

    // --- ports and address (printerport.cpp) -----------------------------------------
    bool GetIPOrHostNameFromTcpMon(HANDLE hPrinter, CVString& sAddress);
    bool GetIPOrHostNameFromTcpMon(const char16_t* pszName, CVString& sAddress);
    bool GetIPOrHostNameFromTcpMon(CVString& sAddress);
    bool GetCurrentPrinterIPOrHost(HANDLE hPrinter, CVString& sAddress,
                                   AttributeBytesIndexedList* poSettings);

    // --- operations (printeroperations.cpp) ---------------------------------------------
    bool GetPrinterIPOrHostFromPort(HANDLE hPrinter, HINSTANCE hModule, CVString& sAddress,
                                    CVString& sPortKind);
    bool GetPrinterIPOrHostFromPort(HANDLE hPrinter, CVString& sAddress, CVString& sPortKind)
    {
        return GetPrinterIPOrHostFromPort(hPrinter, nullptr, sAddress, sPortKind);
    }
    CVString GetPrinterProductUniqueIdFromIniFile();
    bool IsVelkorRoamlineDriver();
    CVString GetPrinterModelIdFromIniFile();
    DWORD GetPrinterModelVersion();
    bool RepublishInformation(HANDLE hPrinter);
    bool RepublishInformation(const char16_t* pszName);
    bool RepublishInformation();
    /// Asks the printer's driver for its input bins (DeviceCapabilities,
    /// DC_BINS) by the printer's name, so that the driver fills its device
    /// capability and product data caches before a dialog needs them; an
    /// empty name is taken from the handle. The answer is not used.
    void EnsureThatDeviceCapabilitiesAndInfoNuggetCachesAreReady(HANDLE hPrinter,
                                                                 const CVString& sName);
    static bool EnumeratePrinters(DWORD dwFlags, DWORD dwLevel, ByteBuffer& oData,
                                  DWORD* pdwReturned);
    static DWORD EnumLocalPrinters(ByteBuffer& oData);
    static DWORD EnumLocalAndNetworkPrinters(ByteBuffer& oData);
    static bool IsPrintDriverInstalledMultipleTimes(const CVString& sDriverName);
    int AddLocalPrinter(CVString& sName, const CVString& sDriverName, CVString& sPortName,
                        bool fMakeDefault, bool fShared);
    /// Adds a printer of a USB device: on the USB port of a local printer whose
    /// driver name contains sDriverFragment, after installing the driver from
    /// the INF path; without such a printer, by setting the device
    /// "USBPRINT\<hardware id>" up through the plug-and-play device list (once
    /// more after enumerating the device tree again when it is not found).
    /// Status 2 when the object then holds the new printer (shared, default
    /// when asked), 1 when the set-up added no printer, 0 on failure.
    int AddUSBPrinter(CVString& sName, const CVString& sDriverFragment, const CVString& sInfPath,
                      const CVString& sDriverName, const CVString& sHardwareId, bool fMakeDefault,
                      bool fShared);
    /// Prints the system's test page on the object's printer: a job "Test
    /// Page" of one page submitted to the print system for the calling
    /// thread's effective user. True when the job was submitted with its page.
    bool PrintTestPage();
    bool SharePrinter(CVString& sShareName);
    bool UnSharePrinter();
    bool IsPrinterShared();
    /// Whether the printer has a separator page file set.
    bool IsMSSeparatorPageSelected();
    /// The names of the printer's input trays, in the driver's order, as
    /// the print system's device capabilities give them (DC_BINNAMES, at
    /// most 24 characters each). False when the printer answers none.
    bool GetSupportedTrays(std::vector<CVString>& vsTrays);

    /// The fixed product id of the maker's mobile driver.
    static constexpr const char16_t* s_pszRoamlineProductId = u"VKRL";

protected:
    /// Fetches a value into oBuffer with up to five retries while the print
    /// system asks for more room; answers the last code.
    DWORD CallGetPrinterDataExWithRetries(HANDLE hPrinter, const char16_t* pszKey,
                                          const char16_t* pszValue, DWORD* pdwType,
                                          std::vector<BYTE>& oBuffer);

private:
    /// The device mode of the level-8 or level-9 record, as many bytes as
    /// its dmSize and dmDriverExtra say; `fRecord` tells whether the record
    /// holds one. A device mode whose sizes reach beyond the record's bytes
    /// (or that cannot hold its own size fields) counts as none.
    static ByteBuffer DevModeOfLevel(HANDLE hPrinter, DWORD dwLevel, bool& fRecord);
    BYTE* GetPrinterInfo2AndConvertToPrinterInfo5(HANDLE hPrinter);
    BYTE* GetPrinterInfo2AndConvertToPrinterInfo9(HANDLE hPrinter);
    /// Runs fn once more while impersonating the logged-in user, for IPP
    /// printers that answer only the user; false when that is not possible.
    template <typename Fn>
    bool RetryAsLoggedInUser(HANDLE hPrinter, bool& fReentry, Fn fn);
    void ClearInfoBuffer();
    bool GetMonitorsSubKeyPath(HKEY hRoot, HINSTANCE hModule, CVString& sPath);
    bool GetIPOrHostNameFromTcpMon(HANDLE hPrinter, CVString& sAddress,
                                   const platform::PRINTER_INFO_2W* pInfo);
    /// The plug-and-play branch of AddUSBPrinter.
    int AddPlugAndPlayPrinter(const CVString& sInfPath, const CVString& sHardwareId,
                              bool fMakeDefault, bool fShared);

    HANDLE m_hPrinter = nullptr;
    bool m_fOwnsHandle = false;
    DWORD m_dwCachedInfoLevel = static_cast<DWORD>(-1);
    std::vector<BYTE> m_vbInfo;      ///< the last information record fetched
    bool m_fInGetInfoRetry = false;  ///< guards the impersonated retry of GetPrinterInfo
    bool m_fInSetInfoRetry = false;  ///< guards that of SetPrinterInfo
    DWORD m_dwPrinterDataType = static_cast<DWORD>(-1);
    std::vector<BYTE> m_vbPrinterData;  ///< payload of the last value fetched or written
};
