// The print system (spooler) of the machine: printers and their handles,
// printer information levels, printer data, drivers and their files, ports and
// port monitors, print processors, forms and jobs. Everything lives in the
// machine's registry store (platform/registry), printer data as a subtree of
// the printer's key, so that several processes share one print system.
//
// Store layout (HKEY_LOCAL_MACHINE, below "SYSTEM\CurrentControlSet\Control\Print"):
//   Printers\<name>                the printer's fields as values ("Name",
//                                  "Share Name", "Port", "Printer Driver",
//                                  "Print Processor", "Datatype", "Comment",
//                                  "Location", "Parameters", "Separator File",
//                                  "Attributes", "Priority", "Default Priority",
//                                  "StartTime", "UntilTime", "Status",
//                                  "Default DevMode", "ObjectGUID", "Action",
//                                  "ServerName", "AdministerUsers"); its
//                                  subkeys are the printer-data keys
//                                  ("PrinterDriverData", ...)
//   Environments\Windows x64\Drivers\Version-3\<driver>
//                                  "Driver", "Data File", "Configuration File",
//                                  "Help File", "Dependent Files" (multi-string),
//                                  "Monitor", "Datatype", "Previous Names",
//                                  "Manufacturer", "OEM URL", "HardwareID",
//                                  "Provider", "DriverDate" (FILETIME, 8 bytes),
//                                  "DriverVersion" (QWORD), "Version"
//   Environments\Windows x64\Print Processors\<name>
//   Monitors\<monitor>             "Driver"; Ports\<port>: the monitor's port
//                                  values ("IPAddress", "HostName", "Description", ...)
//   Forms                          one value per form (FORM_INFO_1 numbers)
//   Jobs\<printer>\<id>            the job's fields; "NextJobId" on "Jobs"
// The per-user default device mode (level 9) is HKEY_CURRENT_USER
// "Printers\DevModePerUser", one value per printer; the default printer is
// HKEY_CURRENT_USER "Software\Microsoft\Windows NT\CurrentVersion\Windows",
// value "Device" ("<printer>,winspool,<port>"). Names taken from callers are
// escaped into single key names (RegistryPath::EscapeKeyName).
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform
{

// Access rights of printer and server handles.
inline constexpr DWORD SERVER_ACCESS_ADMINISTER = 0x00000001;
inline constexpr DWORD SERVER_ACCESS_ENUMERATE = 0x00000002;
inline constexpr DWORD PRINTER_ACCESS_ADMINISTER = 0x00000004;
inline constexpr DWORD PRINTER_ACCESS_USE = 0x00000008;
inline constexpr DWORD PRINTER_ACCESS_MANAGE_LIMITED = 0x00000040;
inline constexpr DWORD PRINTER_ALL_ACCESS = 0x000F000C;
inline constexpr DWORD SERVER_ALL_ACCESS = 0x000F0003;

// Printer attributes (PRINTER_INFO_2 Attributes); stored, never renumber.
inline constexpr DWORD PRINTER_ATTRIBUTE_QUEUED = 0x00000001;
inline constexpr DWORD PRINTER_ATTRIBUTE_DIRECT = 0x00000002;
inline constexpr DWORD PRINTER_ATTRIBUTE_DEFAULT = 0x00000004;
inline constexpr DWORD PRINTER_ATTRIBUTE_SHARED = 0x00000008;
inline constexpr DWORD PRINTER_ATTRIBUTE_NETWORK = 0x00000010;
inline constexpr DWORD PRINTER_ATTRIBUTE_HIDDEN = 0x00000020;
inline constexpr DWORD PRINTER_ATTRIBUTE_LOCAL = 0x00000040;
inline constexpr DWORD PRINTER_ATTRIBUTE_DO_COMPLETE_FIRST = 0x00000200;
inline constexpr DWORD PRINTER_ATTRIBUTE_PUBLISHED = 0x00002000;

// Flags of EnumPrinters.
inline constexpr DWORD PRINTER_ENUM_DEFAULT = 0x00000001;
inline constexpr DWORD PRINTER_ENUM_LOCAL = 0x00000002;
inline constexpr DWORD PRINTER_ENUM_CONNECTIONS = 0x00000004;
inline constexpr DWORD PRINTER_ENUM_NAME = 0x00000008;
inline constexpr DWORD PRINTER_ENUM_NETWORK = 0x00000040;

// Commands of SetPrinter (level 0, or with any level).
inline constexpr DWORD PRINTER_CONTROL_PAUSE = 1;
inline constexpr DWORD PRINTER_CONTROL_RESUME = 2;
inline constexpr DWORD PRINTER_CONTROL_PURGE = 3;
inline constexpr DWORD PRINTER_STATUS_PAUSED = 0x00000001;

// Actions of PRINTER_INFO_7.
inline constexpr DWORD DSPRINT_PUBLISH = 0x00000001;
inline constexpr DWORD DSPRINT_UPDATE = 0x00000002;
inline constexpr DWORD DSPRINT_UNPUBLISH = 0x00000004;

// Job commands and positions.
inline constexpr DWORD JOB_CONTROL_PAUSE = 1;
inline constexpr DWORD JOB_CONTROL_RESUME = 2;
inline constexpr DWORD JOB_CONTROL_CANCEL = 3;
inline constexpr DWORD JOB_CONTROL_DELETE = 5;
inline constexpr DWORD JOB_POSITION_UNSPECIFIED = 0;
inline constexpr DWORD JOB_STATUS_PAUSED = 0x00000001;
inline constexpr DWORD JOB_STATUS_DELETING = 0x00000004;
inline constexpr DWORD JOB_STATUS_PRINTED = 0x00000080;

// Form flags.
inline constexpr DWORD FORM_USER = 0x00000000;
inline constexpr DWORD FORM_BUILTIN = 0x00000001;
inline constexpr DWORD FORM_PRINTER = 0x00000002;

// Port types of PORT_INFO_2.
inline constexpr DWORD PORT_TYPE_WRITE = 0x0001;
inline constexpr DWORD PORT_TYPE_READ = 0x0002;
inline constexpr DWORD PORT_TYPE_REDIRECTED = 0x0004;
inline constexpr DWORD PORT_TYPE_NET_ATTACHED = 0x0008;

// Codes of the print system beyond the registry's.
inline constexpr DWORD ERROR_INVALID_LEVEL = 124;
inline constexpr DWORD ERROR_IO_PENDING = 997;
inline constexpr DWORD ERROR_INVALID_PRINTER_NAME = 1801;
inline constexpr DWORD ERROR_PRINTER_ALREADY_EXISTS = 1802;
inline constexpr DWORD ERROR_INVALID_PRINTER_COMMAND = 1803;
inline constexpr DWORD ERROR_INVALID_DATATYPE = 1804;
inline constexpr DWORD ERROR_UNKNOWN_PRINTER_DRIVER = 1797;
inline constexpr DWORD ERROR_UNKNOWN_PORT = 1796;
inline constexpr DWORD ERROR_UNKNOWN_PRINTPROCESSOR = 1798;
inline constexpr DWORD ERROR_INVALID_FORM_NAME = 1902;
inline constexpr DWORD ERROR_INVALID_ENVIRONMENT = 1805;
inline constexpr DWORD ERROR_PRINTER_DRIVER_IN_USE = 3001;
inline constexpr DWORD ERROR_INVALID_PRINTER_STATE = 1906;
inline constexpr DWORD ERROR_FILE_EXISTS_PRINT = 80;
inline constexpr DWORD ERROR_INVALID_FLAGS = 1004;

/// The defaults a printer is opened with (any pointer may be null).
struct PRINTER_DEFAULTSW
{
    WCHAR* pDatatype;
    DEVMODEW* pDevMode;
    DWORD DesiredAccess;
};

// Printer information records. As the print system hands them out, each
// record's strings and device mode lie in the caller's buffer after the
// record(s); the pointers point there. A null pointer is an absent field.
struct PRINTER_INFO_1W
{
    DWORD Flags;
    WCHAR* pDescription;  ///< "<name>,<driver>,<location>"
    WCHAR* pName;
    WCHAR* pComment;
};

struct PRINTER_INFO_2W
{
    WCHAR* pServerName;  ///< null for a local printer
    WCHAR* pPrinterName;
    WCHAR* pShareName;
    WCHAR* pPortName;
    WCHAR* pDriverName;
    WCHAR* pComment;
    WCHAR* pLocation;
    DEVMODEW* pDevMode;  ///< the printer's default device mode, null when none
    WCHAR* pSepFile;
    WCHAR* pPrintProcessor;
    WCHAR* pDatatype;
    WCHAR* pParameters;
    void* pSecurityDescriptor;  ///< always null here
    DWORD Attributes;
    DWORD Priority;
    DWORD DefaultPriority;
    DWORD StartTime;
    DWORD UntilTime;
    DWORD Status;
    DWORD cJobs;
    DWORD AveragePPM;
};

struct PRINTER_INFO_4W
{
    WCHAR* pPrinterName;
    WCHAR* pServerName;
    DWORD Attributes;
};

struct PRINTER_INFO_5W
{
    WCHAR* pPrinterName;
    WCHAR* pPortName;
    DWORD Attributes;
    DWORD DeviceNotSelectedTimeout;
    DWORD TransmissionRetryTimeout;
};

struct PRINTER_INFO_7W
{
    WCHAR* pszObjectGUID;
    DWORD dwAction;
};

struct PRINTER_INFO_8W  ///< also level 9, the per-user default
{
    DEVMODEW* pDevMode;
};
using PRINTER_INFO_9W = PRINTER_INFO_8W;

/// One value of EnumPrinterDataEx: name and data lie in the caller's buffer.
struct PRINTER_ENUM_VALUESW
{
    WCHAR* pValueName;
    DWORD cbValueName;  ///< bytes of the name with its terminator
    DWORD dwType;
    BYTE* pData;
    DWORD cbData;
};

// Driver information records (levels 1, 2, 3 and 6).
struct DRIVER_INFO_1W
{
    WCHAR* pName;
};

struct DRIVER_INFO_2W
{
    DWORD cVersion;
    WCHAR* pName;
    WCHAR* pEnvironment;
    WCHAR* pDriverPath;  ///< full Windows-form paths in the driver directory
    WCHAR* pDataFile;
    WCHAR* pConfigFile;
};

struct DRIVER_INFO_3W
{
    DWORD cVersion;
    WCHAR* pName;
    WCHAR* pEnvironment;
    WCHAR* pDriverPath;
    WCHAR* pDataFile;
    WCHAR* pConfigFile;
    WCHAR* pHelpFile;
    WCHAR* pDependentFiles;  ///< full paths, each zero-terminated, then an empty one
    WCHAR* pMonitorName;
    WCHAR* pDefaultDataType;
};

struct DRIVER_INFO_6W
{
    DWORD cVersion;
    WCHAR* pName;
    WCHAR* pEnvironment;
    WCHAR* pDriverPath;
    WCHAR* pDataFile;
    WCHAR* pConfigFile;
    WCHAR* pHelpFile;
    WCHAR* pDependentFiles;
    WCHAR* pMonitorName;
    WCHAR* pDefaultDataType;
    WCHAR* pszzPreviousNames;
    FILETIME ftDriverDate;
    ULONGLONG dwlDriverVersion;
    WCHAR* pszMfgName;
    WCHAR* pszOEMUrl;
    WCHAR* pszHardwareID;
    WCHAR* pszProvider;
};

/// The record of a driver upgrade (level 1): the printer and the folder of
/// the driver's old files.
struct DRIVER_UPGRADE_INFO_1W
{
    WCHAR* pPrinterName;
    WCHAR* pOldDriverDirectory;
};

/// Level 2: level 1's members, then the new driver's.
struct DRIVER_UPGRADE_INFO_2W
{
    WCHAR* pPrinterName;
    WCHAR* pOldDriverDirectory;
    DWORD cVersion;
    WCHAR* pName;
    WCHAR* pEnvironment;
    WCHAR* pDriverPath;
    WCHAR* pDataFile;
    WCHAR* pConfigFile;
    WCHAR* pHelpFile;
    WCHAR* pDependentFiles;
    WCHAR* pMonitorName;
    WCHAR* pDefaultDataType;
    WCHAR* pszzPreviousNames;
};

struct PORT_INFO_1W
{
    WCHAR* pName;
};

struct PORT_INFO_2W
{
    WCHAR* pPortName;
    WCHAR* pMonitorName;
    WCHAR* pDescription;
    DWORD fPortType;
    DWORD Reserved;
};

struct MONITOR_INFO_1W
{
    WCHAR* pName;
};

struct PRINTPROCESSOR_INFO_1W
{
    WCHAR* pName;
};

struct RECTL
{
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

/// A form: size and imageable area in thousandths of a millimetre.
struct FORM_INFO_1W
{
    DWORD Flags;
    WCHAR* pName;
    SIZE Size;
    RECTL ImageableArea;
};

struct JOB_INFO_1W
{
    DWORD JobId;
    WCHAR* pPrinterName;
    WCHAR* pMachineName;
    WCHAR* pUserName;
    WCHAR* pDocument;
    WCHAR* pDatatype;
    WCHAR* pStatus;
    DWORD Status;
    DWORD Priority;
    DWORD Position;
    DWORD TotalPages;
    DWORD PagesPrinted;
    SYSTEMTIME Submitted;
};

struct JOB_INFO_2W
{
    DWORD JobId;
    WCHAR* pPrinterName;
    WCHAR* pMachineName;
    WCHAR* pUserName;
    WCHAR* pDocument;
    WCHAR* pNotifyName;
    WCHAR* pDatatype;
    WCHAR* pPrintProcessor;
    WCHAR* pParameters;  ///< free text of the job's client (client job data)
    WCHAR* pDriverName;
    DEVMODEW* pDevMode;
    WCHAR* pStatus;
    void* pSecurityDescriptor;
    DWORD Status;
    DWORD Priority;
    DWORD Position;
    DWORD StartTime;
    DWORD UntilTime;
    DWORD TotalPages;
    DWORD Size;
    SYSTEMTIME Submitted;
    DWORD Time;
    DWORD PagesPrinted;
};

// ---------------------------------------------------------------------------
// Every function below is safe to call from any thread and never throws. Each
// answers a Windows status code (ERROR_SUCCESS on success) and leaves a failing
// code as the thread's last error (platform::GetLastError) too, as the print
// system's BOOL functions do. Outputs are left unchanged on failure unless
// said otherwise. Handles are process-wide; a handle that is not open (null,
// INVALID_HANDLE_VALUE, closed) answers ERROR_INVALID_HANDLE.
//
// Size-probe protocol: record-returning calls (GetPrinter, GetPrinterDriver,
// the Enum* calls, GetForm, GetJob) answer ERROR_INSUFFICIENT_BUFFER with
// *pcbNeeded set when the buffer (null allowed with cbBuf 0) is too small;
// the value calls (GetPrinterDataEx, EnumPrinterDataEx, EnumPrinterKey) answer
// ERROR_MORE_DATA instead. A value may change between a probe and the read
// that follows it; callers retry while the answer asks for more room.
// ---------------------------------------------------------------------------

/// Opens a printer ("<name>", "\\<server>\<name>" for a connection), the
/// server (null or empty name; needs no printer), or a port monitor's
/// configuration channel (",XcvPort <port>", ",XcvMonitor <monitor>").
/// Without defaults (or DesiredAccess 0) the handle gets PRINTER_ACCESS_USE.
/// Administering rights are granted only to the users that the printer's
/// "AdministerUsers" multi-string lists (missing or empty: every user); others
/// get ERROR_ACCESS_DENIED. ERROR_INVALID_PRINTER_NAME for an unknown printer.
QDPLATFORM_API DWORD OpenPrinter(const WCHAR* pPrinterName, HANDLE* phPrinter,
                                 const PRINTER_DEFAULTSW* pDefault);
/// Closes a handle.
QDPLATFORM_API DWORD ClosePrinter(HANDLE hPrinter);
/// Number of handles open in this process.
QDPLATFORM_API std::size_t GetOpenPrinterHandleCount();

/// Printer information of level 1, 2, 4, 5, 7, 8 or 9 (ERROR_INVALID_LEVEL
/// otherwise).
QDPLATFORM_API DWORD GetPrinter(HANDLE hPrinter, DWORD dwLevel, BYTE* pPrinter, DWORD cbBuf,
                                DWORD* pcbNeeded);
/// Changes a printer: level 2, 5, 7, 8 or 9 with the record, or level 0 with
/// a command (pause, resume, purge). Needs PRINTER_ACCESS_ADMINISTER (level 9
/// only PRINTER_ACCESS_USE).
QDPLATFORM_API DWORD SetPrinter(HANDLE hPrinter, DWORD dwLevel, const BYTE* pPrinter,
                                DWORD dwCommand);
/// Enumerates printers of level 1, 2, 4 or 5 in name order; *pcReturned counts.
QDPLATFORM_API DWORD EnumPrinters(DWORD dwFlags, const WCHAR* pName, DWORD dwLevel,
                                  BYTE* pPrinterEnum, DWORD cbBuf, DWORD* pcbNeeded,
                                  DWORD* pcReturned);
/// Adds a printer from a level-2 record (name, port, driver required; print
/// processor "winprint" and data type "RAW" when absent) and opens it with
/// PRINTER_ALL_ACCESS. ERROR_PRINTER_ALREADY_EXISTS, ERROR_UNKNOWN_PRINTER_DRIVER,
/// ERROR_UNKNOWN_PORT.
QDPLATFORM_API DWORD AddPrinter(const WCHAR* pName, DWORD dwLevel, const BYTE* pPrinter,
                                HANDLE* phPrinter);
/// Removes the printer, its data and its jobs. Needs the printer's
/// administering right.
QDPLATFORM_API DWORD DeletePrinter(HANDLE hPrinter);

/// Printer data of key pKeyName ("PrinterDriverData" or any other, nested
/// keys separated by backslashes) and value pValueName. pType may be null.
/// ERROR_FILE_NOT_FOUND when the key or the value is missing; ERROR_MORE_DATA
/// with *pcbNeeded when the value does not fit.
QDPLATFORM_API DWORD GetPrinterDataEx(HANDLE hPrinter, const WCHAR* pKeyName,
                                      const WCHAR* pValueName, DWORD* pType, BYTE* pData,
                                      DWORD nSize, DWORD* pcbNeeded);
/// Writes printer data, creating the key; needs PRINTER_ACCESS_ADMINISTER.
QDPLATFORM_API DWORD SetPrinterDataEx(HANDLE hPrinter, const WCHAR* pKeyName,
                                      const WCHAR* pValueName, DWORD dwType, const BYTE* pData,
                                      DWORD cbData);
/// One successful SetPrinterDataEx as the print system recorded it.
struct PrinterDataWrite
{
    std::u16string sKey;
    std::u16string sValue;
    DWORD dwType = 0;
    std::vector<std::uint8_t> vbData;
};
/// The printer data written to the printer `sPrinter` by this process, in the
/// order of the writes (a value written twice comes twice), so that a host
/// can show what an installation wrote and in which order.
QDPLATFORM_API std::vector<PrinterDataWrite> GetPrinterDataWrites(std::u16string_view sPrinter);
/// Every value of the key as PRINTER_ENUM_VALUESW records followed by their
/// names and data, in the order of their creation; *pnEnumValues counts them.
QDPLATFORM_API DWORD EnumPrinterDataEx(HANDLE hPrinter, const WCHAR* pKeyName, BYTE* pEnumValues,
                                       DWORD cbEnumValues, DWORD* pcbEnumValues,
                                       DWORD* pnEnumValues);
/// The subkey names of the key as one multi-string (each zero-terminated,
/// then one more zero); an empty key name lists the printer's top keys.
/// ERROR_FILE_NOT_FOUND for a missing key; a key without subkeys answers
/// ERROR_SUCCESS with two bytes (the final zero) needed.
QDPLATFORM_API DWORD EnumPrinterKey(HANDLE hPrinter, const WCHAR* pKeyName, WCHAR* pSubkey,
                                    DWORD cbSubkey, DWORD* pcbSubkey);
/// Removes one value; needs PRINTER_ACCESS_ADMINISTER.
QDPLATFORM_API DWORD DeletePrinterDataEx(HANDLE hPrinter, const WCHAR* pKeyName,
                                         const WCHAR* pValueName);
/// Removes a key with its subkeys and values; needs PRINTER_ACCESS_ADMINISTER.
QDPLATFORM_API DWORD DeletePrinterKey(HANDLE hPrinter, const WCHAR* pKeyName);

/// The driver of the printer, level 1, 2, 3 or 6. Environment null or
/// "Windows x64".
QDPLATFORM_API DWORD GetPrinterDriver(HANDLE hPrinter, const WCHAR* pEnvironment, DWORD dwLevel,
                                      BYTE* pDriverInfo, DWORD cbBuf, DWORD* pcbNeeded);
/// The installed drivers, level 1, 2, 3 or 6, in name order.
QDPLATFORM_API DWORD EnumPrinterDrivers(const WCHAR* pName, const WCHAR* pEnvironment,
                                        DWORD dwLevel, BYTE* pDriverInfo, DWORD cbBuf,
                                        DWORD* pcbNeeded, DWORD* pcReturned);
/// "C:\Windows\System32\spool\DRIVERS\x64" as a zero-terminated text (level 1;
/// cbBuf in bytes; ERROR_INSUFFICIENT_BUFFER with *pcbNeeded). The driver
/// files of the version-3 drivers lie in its "3" folder.
QDPLATFORM_API DWORD GetPrinterDriverDirectory(const WCHAR* pName, const WCHAR* pEnvironment,
                                               DWORD dwLevel, BYTE* pDriverDirectory, DWORD cbBuf,
                                               DWORD* pcbNeeded);
/// Installs a driver from a level-3 or level-6 record. File fields may be file
/// names or full paths; only the file name is kept (the files belong in the
/// driver directory's "3" folder). Replaces a driver of the same name.
QDPLATFORM_API DWORD AddPrinterDriver(const WCHAR* pName, DWORD dwLevel, const BYTE* pDriverInfo);
/// Removes a driver; ERROR_PRINTER_DRIVER_IN_USE while a printer uses it.
QDPLATFORM_API DWORD DeletePrinterDriver(const WCHAR* pName, const WCHAR* pEnvironment,
                                         const WCHAR* pDriverName);

/// The ports of every monitor, level 1 or 2, in name order.
QDPLATFORM_API DWORD EnumPorts(const WCHAR* pName, DWORD dwLevel, BYTE* pPorts, DWORD cbBuf,
                               DWORD* pcbNeeded, DWORD* pcReturned);
/// The port monitors, level 1.
QDPLATFORM_API DWORD EnumMonitors(const WCHAR* pName, DWORD dwLevel, BYTE* pMonitors, DWORD cbBuf,
                                  DWORD* pcbNeeded, DWORD* pcReturned);
/// Adds a port of a monitor (the monitor is created when missing) with its
/// values ("IPAddress", "HostName", "Description", ... as REG_SZ), replacing
/// the values of an existing port. The platform's own form of adding ports.
QDPLATFORM_API DWORD
AddPortWithValues(const WCHAR* pMonitorName, const WCHAR* pPortName,
                  const std::vector<std::pair<std::u16string, std::u16string>>& voValues);
/// Removes a port; ERROR_UNKNOWN_PORT when there is none.
QDPLATFORM_API DWORD DeletePort(const WCHAR* pPortName);
/// The configuration channel of a port (a handle opened on ",XcvPort <port>"):
/// pszDataName names a value of the port's key ("HostName", "IPAddress",
/// "DeviceID", ...); the text goes to pOutputData (cbOutputData bytes) with
/// *pcbOutputNeeded; *pdwStatus is ERROR_SUCCESS, ERROR_FILE_NOT_FOUND for a
/// value the port lacks, or ERROR_INSUFFICIENT_BUFFER. The answer is the
/// channel's: ERROR_SUCCESS once the request was delivered.
QDPLATFORM_API DWORD XcvData(HANDLE hXcv, const WCHAR* pszDataName, const BYTE* pInputData,
                             DWORD cbInputData, BYTE* pOutputData, DWORD cbOutputData,
                             DWORD* pcbOutputNeeded, DWORD* pdwStatus);

/// Records a device that the Web Services for Devices port monitor found, by
/// its device id (the "DeviceID" of its "WSD-" port), with its values
/// ("XAddrs": the transport addresses it announced, separated by spaces;
/// others are kept as given); a device recorded before is replaced. Kept in
/// HKLM "...\Print\Monitors\WSD Port\Devices\<id>".
QDPLATFORM_API DWORD
AddWsdDevice(const WCHAR* pszDeviceId,
             const std::vector<std::pair<std::u16string, std::u16string>>& voValues);
/// The host of a recorded device: that of the first "http://" or "https://"
/// address of its "XAddrs" ("[...]" of an IPv6 address without its brackets).
/// ERROR_FILE_NOT_FOUND, sHost unchanged, for an unknown device or one
/// without such an address.
QDPLATFORM_API DWORD FindWsdDeviceHost(const WCHAR* pszDeviceId, std::u16string& sHost);

// ---- plug-and-play devices ----------------------------------------------------
// The device manager's list of devices, in HKLM
// "SYSTEM\CurrentControlSet\Enum\<hardware id>" ("USBPRINT\<id>"): each with its
// "FriendlyName", the "Driver" that its driver package installs, its "Port"
// ("USB001") and whether it is "Present" (a device plugged in since the device
// tree was last enumerated is not, until it is enumerated again).

/// The device manager could not find the device (a SetupAPI code).
inline constexpr DWORD ERROR_NO_SUCH_DEVINST = 0xE000020B;
/// UpdateDriverForPlugAndPlayDevices: install even when the driver is not better.
inline constexpr DWORD INSTALLFLAG_FORCE = 0x00000001;

/// Records a device with its values (texts), present or not; replaces one
/// recorded before.
QDPLATFORM_API DWORD
AddPnpDevice(const WCHAR* pszHardwareId,
             const std::vector<std::pair<std::u16string, std::u16string>>& voValues, bool fPresent);
/// Sets up the device of the hardware id from the driver package at
/// `pszInfPath`: its driver (which must be installed: the package's files are
/// not read here) on its port (added to "USB Monitor" when missing), as a
/// printer named after the device (" (Copy n)" added when taken), unless a
/// printer of that driver is on that port already. FALSE with the last error
/// ERROR_NO_SUCH_DEVINST for a device that is not present,
/// ERROR_FILE_NOT_FOUND without the package, ERROR_UNKNOWN_PRINTER_DRIVER,
/// ERROR_UNKNOWN_PORT; *pfRebootRequired is always FALSE.
QDPLATFORM_API BOOL UpdateDriverForPlugAndPlayDevices(HWND hParent, const WCHAR* pszHardwareId,
                                                      const WCHAR* pszInfPath, DWORD dwFlags,
                                                      BOOL* pfRebootRequired);
/// Enumerates the device tree again from its root: every recorded device is
/// present afterwards (the four calls of the configuration manager, connect,
/// locate the root, re-enumerate, disconnect, in one).
QDPLATFORM_API DWORD ReenumeratePnpDevices();

/// The print processors, level 1: "winprint" and every installed one.
QDPLATFORM_API DWORD EnumPrintProcessors(const WCHAR* pName, const WCHAR* pEnvironment,
                                         DWORD dwLevel, BYTE* pPrintProcessorInfo, DWORD cbBuf,
                                         DWORD* pcbNeeded, DWORD* pcReturned);
/// Installs a print processor by name.
QDPLATFORM_API DWORD AddPrintProcessor(const WCHAR* pName, const WCHAR* pEnvironment,
                                       const WCHAR* pPathName, const WCHAR* pPrintProcessorName);

/// The forms of the server (built-in ones and added ones), level 1, in name
/// order. hPrinter may be a printer or the server handle.
QDPLATFORM_API DWORD EnumForms(HANDLE hPrinter, DWORD dwLevel, BYTE* pForm, DWORD cbBuf,
                               DWORD* pcbNeeded, DWORD* pcReturned);
/// One form by name; ERROR_INVALID_FORM_NAME when there is none.
QDPLATFORM_API DWORD GetForm(HANDLE hPrinter, const WCHAR* pFormName, DWORD dwLevel, BYTE* pForm,
                             DWORD cbBuf, DWORD* pcbNeeded);
/// Adds a user form; ERROR_FILE_EXISTS when a form of that name exists.
QDPLATFORM_API DWORD AddForm(HANDLE hPrinter, DWORD dwLevel, const BYTE* pForm);
/// Removes a user form; built-in forms answer ERROR_ACCESS_DENIED.
QDPLATFORM_API DWORD DeleteForm(HANDLE hPrinter, const WCHAR* pFormName);

/// Starts a job on the printer for the calling thread's effective user:
/// *pdwJobId gets its number (unique on the machine, from 1).
QDPLATFORM_API DWORD StartDocPrinter(HANDLE hPrinter, const WCHAR* pDocName, const WCHAR* pDatatype,
                                     DWORD* pdwJobId);
/// Ends the job that StartDocPrinter started: it is complete, marked
/// JOB_STATUS_PRINTED with `dwPages` pages. ERROR_INVALID_PARAMETER for a job
/// the printer does not hold (one deleted while it ran).
QDPLATFORM_API DWORD EndDocPrinter(HANDLE hPrinter, DWORD dwJobId, DWORD dwPages);
/// A job, level 1 or 2; ERROR_INVALID_PARAMETER for an unknown job id.
QDPLATFORM_API DWORD GetJob(HANDLE hPrinter, DWORD dwJobId, DWORD dwLevel, BYTE* pJob, DWORD cbBuf,
                            DWORD* pcbNeeded);
/// Changes a job: level 1 or 2 record fields (document, parameters, status
/// text, priority, pages; position JOB_POSITION_UNSPECIFIED keeps the place)
/// and/or a command (pause, resume, cancel, delete); level 0 with a command.
QDPLATFORM_API DWORD SetJob(HANDLE hPrinter, DWORD dwJobId, DWORD dwLevel, const BYTE* pJob,
                            DWORD dwCommand);
/// The printer's jobs from position dwFirstJob, at most dwNoJobs, level 1 or 2.
QDPLATFORM_API DWORD EnumJobs(HANDLE hPrinter, DWORD dwFirstJob, DWORD dwNoJobs, DWORD dwLevel,
                              BYTE* pJob, DWORD cbBuf, DWORD* pcbNeeded, DWORD* pcReturned);

/// The calling user's default printer (*pcchBuffer in characters, with the
/// terminator); ERROR_FILE_NOT_FOUND when none is set, ERROR_INSUFFICIENT_BUFFER.
QDPLATFORM_API DWORD GetDefaultPrinter(WCHAR* pszBuffer, DWORD* pcchBuffer);
/// Makes the printer the calling user's default; null or empty: the first printer.
QDPLATFORM_API DWORD SetDefaultPrinter(const WCHAR* pszPrinter);

// The spooler's impersonation calls (RevertToPrinterSelf,
// ImpersonatePrinterClient) are the identity service's: platform/identity/identity.h.

/// The calls of the print system, as the fault hook sees them.
enum class PrintSystemCallEnum
{
    OpenPrinter,
    ClosePrinter,
    GetPrinter,
    SetPrinter,
    EnumPrinters,
    AddPrinter,
    DeletePrinter,
    GetPrinterDataEx,
    SetPrinterDataEx,
    EnumPrinterDataEx,
    EnumPrinterKey,
    DeletePrinterDataEx,
    DeletePrinterKey,
    GetPrinterDriver,
    EnumPrinterDrivers,
    GetPrinterDriverDirectory,
    AddPrinterDriver,
    DeletePrinterDriver,
    EnumPorts,
    EnumMonitors,
    AddPort,
    DeletePort,
    XcvData,
    EnumPrintProcessors,
    AddPrintProcessor,
    EnumForms,
    GetForm,
    AddForm,
    DeleteForm,
    StartDocPrinter,
    GetJob,
    SetJob,
    EnumJobs,
    GetDefaultPrinter,
    SetDefaultPrinter,
    EndDocPrinter,
};

/// One call as the fault hook sees it: which call, the printer it concerns
/// (empty for server-wide calls), the level and the value or key name where
/// the call has one.
struct PrintSystemCall
{
    PrintSystemCallEnum eCall;
    std::u16string_view sPrinter;
    DWORD dwLevel;
    std::u16string_view sName;
};

/// Answers ERROR_SUCCESS to let a call run, any other code to make it fail
/// with that code before it touches the store (a size probe too). For
/// ERROR_MORE_DATA and ERROR_INSUFFICIENT_BUFFER the needed size is the one
/// the real call would give.
using PrintSystemFaultHook = std::function<DWORD(const PrintSystemCall&)>;

/// Installs the hook for every thread of the process (empty: none). For tests.
QDPLATFORM_API void SetPrintSystemFaultHookForTesting(PrintSystemFaultHook fnHook);

}  // namespace platform
