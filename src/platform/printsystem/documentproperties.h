// The print system's calls that a driver's configuration module answers:
// DocumentProperties builds, merges and sizes a printer's DEVMODE;
// DeviceCapabilities answers one capability of the printer. The print
// system loads the module that the printer's driver names as its
// configuration file (and keeps it loaded for the process) and calls its
// answer; the module (a core driver) drives the driver's UI plug-in.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform
{

/// The configuration module of the printer's driver (the core driver that
/// answers the calls below), loaded on first use and kept for the process;
/// null with the last error: ERROR_INVALID_HANDLE without a printer,
/// ERROR_MOD_NOT_FOUND when the driver names none or it cannot be loaded, or
/// the print system's code for the driver's entry. Not to be freed.
QDPLATFORM_API HMODULE LoadDriverConfigurationModule(HANDLE hPrinter);

// The modes of DocumentProperties (bits).
inline constexpr DWORD DM_UPDATE = 1;
inline constexpr DWORD DM_OUT_BUFFER = 2;  ///< write the DEVMODE into the output buffer
inline constexpr DWORD DM_IN_PROMPT = 4;   ///< ask the user (no one is asked here)
inline constexpr DWORD DM_IN_BUFFER = 8;   ///< merge the input DEVMODE

/// The success answer of DocumentProperties with DM_OUT_BUFFER.
inline constexpr LONG IDOK = 1;

/// The configuration module's answer to DocumentProperties, exported as
/// kQdDrvDocumentProperties: the same arguments and answers as the print
/// system's call, with a printer handle that is never null.
using PFN_QdDrvDocumentProperties = LONG (*)(HANDLE hPrinter, const WCHAR* pszDeviceName,
                                             DEVMODEW* poOutput, DWORD cbOutput,
                                             const DEVMODEW* poInput, DWORD cbInput, DWORD dwMode);
inline constexpr const char* kQdDrvDocumentProperties = "QdDrvDocumentProperties";

/// The events (platform::CountEvent) a driver counts when its answer leaves
/// out what the caller's DEVMODE gave; each name says why. The answer is
/// still the merged DEVMODE: a caller reads the counts to say so.
inline constexpr const char* kDevmodeInputWithoutFields =
    "DEVMODE input refused: its dmSize ends before dmFields, so it sets no public field";
inline constexpr const char* kDevmodeInputBlockNotFound =
    "DEVMODE input's private part refused: its dmDriverExtra does not hold the driver's own "
    "area and the plug-in's block where this driver puts them";
inline constexpr const char* kDevmodeInputBlockNotOwn =
    "DEVMODE input's private part refused: the plug-in's block there does not bear this "
    "driver's signature";
inline constexpr const char* kDevmodeInputBlockDamaged =
    "DEVMODE input's private part refused: the plug-in's block's check sum does not match its "
    "entries";
/// A driver that refuses the whole input, and fails the call, counts this.
inline constexpr const char* kDevmodeInputCutShort =
    "DEVMODE input refused: it is cut short, holding fewer bytes than its dmSize and "
    "dmDriverExtra give";
inline constexpr const char* kaszDevmodeInputRefusals[] = {
    kDevmodeInputWithoutFields, kDevmodeInputBlockNotFound, kDevmodeInputBlockNotOwn,
    kDevmodeInputBlockDamaged, kDevmodeInputCutShort};

/// The DEVMODE stored for the printer at level 9 (the user's default) or 8
/// (the printer's), when the record holds one that lies within it and holds
/// its own stated size; empty otherwise. What a DEVMODE request without an
/// input starts from.
QDPLATFORM_API std::vector<BYTE> GetStoredDevmode(HANDLE hPrinter, DWORD dwLevel);

/// The printer's DEVMODE by mode. Mode 0: the bytes the printer's DEVMODE
/// needs. DM_OUT_BUFFER: the printer's default DEVMODE, with DM_IN_BUFFER the
/// input merged into it, written into the output; IDOK. Input and output may
/// be the same buffer. `cbOutput` and `cbInput` are the bytes the caller
/// holds: nothing is read or written beyond them. A negative answer is a
/// failure, with the last error: ERROR_INSUFFICIENT_BUFFER for an output
/// smaller than needed, ERROR_INVALID_PARAMETER for an input that does not
/// hold its own size fields or the bytes they give (the driver counts
/// kDevmodeInputCutShort then), ERROR_INVALID_HANDLE without a printer,
/// ERROR_MOD_NOT_FOUND when the configuration module cannot be loaded and
/// ERROR_NOT_SUPPORTED when it has no answer. A null handle opens the printer
/// `pszDeviceName` for the call.
QDPLATFORM_API LONG DocumentProperties(HANDLE hPrinter, const WCHAR* pszDeviceName,
                                       DEVMODEW* poOutput, DWORD cbOutput, const DEVMODEW* poInput,
                                       DWORD cbInput, DWORD dwMode);

/// The configuration module's answer to DeviceCapabilities, exported as
/// kQdDrvDeviceCapabilities: the count (or value) of the capability, -1 on
/// failure with the last error; with an output buffer of `cbOutput` bytes the
/// array is written into it.
using PFN_QdDrvDeviceCapabilities = LONG (*)(HANDLE hPrinter, const WCHAR* pszDeviceName,
                                             WORD wCapability, void* pvOutput, DWORD cbOutput,
                                             const DEVMODEW* poDevmode, DWORD cbDevmode);
inline constexpr const char* kQdDrvDeviceCapabilities = "QdDrvDeviceCapabilities";

/// One capability of the printer `pszDeviceName` for the DEVMODE (null: the
/// printer's default). Without an output buffer: the count of the array (or
/// the value); with one, the array is written into the `cbOutput` bytes held
/// and the count answered. -1 on failure with the last error:
/// ERROR_INSUFFICIENT_BUFFER when the array does not fit, ERROR_NOT_SUPPORTED
/// for a capability neither the core driver nor the plug-in answers, and the
/// codes of DocumentProperties for the printer and its module.
QDPLATFORM_API LONG DeviceCapabilities(const WCHAR* pszDeviceName, WORD wCapability, void* pvOutput,
                                       DWORD cbOutput, const DEVMODEW* poDevmode, DWORD cbDevmode);

/// The event (core/eventcounters.h) that every DeviceCapabilities call of the
/// capability counts, so that hosts and tests see who asked the driver what:
/// "DeviceCapabilities(<number>)".
QDPLATFORM_API std::string DeviceCapabilitiesEventName(WORD wCapability);

/// The configuration module's answer to a job-attribute query, exported as
/// kQdDrvQueryJobAttributes: an HRESULT; the record of the level is written
/// into the `cbInfo` bytes at `pbInfo`.
using PFN_QdDrvQueryJobAttributes = HRESULT (*)(HANDLE hPrinter, const DEVMODEW* poDevmode,
                                                DWORD cbDevmode, DWORD dwLevel, BYTE* pbInfo,
                                                DWORD cbInfo);
inline constexpr const char* kQdDrvQueryJobAttributes = "QdDrvQueryJobAttributes";

/// The job attributes (pages per side, copies, collation and the rest of the
/// level's record) the printer's driver gives a job of the DEVMODE (null:
/// the default), as the print processor asks them. E_INVALIDARG for a record
/// too small for the level, HRESULT_FROM_WIN32 of the module's load failure.
QDPLATFORM_API HRESULT QueryJobAttributes(HANDLE hPrinter, const DEVMODEW* poDevmode,
                                          DWORD cbDevmode, DWORD dwLevel, BYTE* pbInfo,
                                          DWORD cbInfo);

/// The configuration module's answer to a printer event, exported as
/// kQdDrvPrinterEvent: the plug-in told of the event (the print system's
/// printer-event codes); TRUE when it succeeded.
using PFN_QdDrvPrinterEvent = BOOL (*)(const WCHAR* pszPrinterName, int iEvent, DWORD dwFlags,
                                       LONG_PTR lParam);
inline constexpr const char* kQdDrvPrinterEvent = "QdDrvPrinterEvent";
/// Raises the printer event `iEvent` for the printer `pszPrinterName`
/// through its driver's configuration module, as the print system does
/// after adding, before deleting and on connecting a printer. FALSE with the
/// last error when the printer or its module is missing, or the driver
/// failed the event.
QDPLATFORM_API BOOL RaisePrinterEvent(const WCHAR* pszPrinterName, int iEvent, DWORD dwFlags);

/// The configuration module's answer to a printer's driver upgrade, exported
/// as kQdDrvUpgradePrinter: the record of the level (1 or 2, whose first
/// member is the printer's name) handed to the plug-in; TRUE when it
/// succeeded.
using PFN_QdDrvUpgradePrinter = BOOL (*)(DWORD dwLevel, BYTE* pbUpgradeInfo);
inline constexpr const char* kQdDrvUpgradePrinter = "QdDrvUpgradePrinter";
/// Tells the printer's driver that it was upgraded in place (the old driver
/// folder is its own), as the print system does after a driver update: a
/// record of level 1 or 2 with the driver's files. FALSE with the last error
/// for another level, a missing printer or module, or a failed upgrade.
QDPLATFORM_API BOOL UpgradePrinterDriver(const WCHAR* pszPrinterName, DWORD dwLevel);

/// One core driver item of a property sheet run without a window, after the
/// plug-in saw it.
struct QdPropertySheetItem
{
    WCHAR szName[40];  ///< empty for a resource-identifier name
    WORD wResourceName;
    BYTE bDmPubId;
    DWORD dwFlags;
};
/// One call of the common property sheet's function.
struct QdPropertySheetCall
{
    ULONG_PTR uSheet;
    UINT uFunction;
    LONG_PTR lParam1;
    LONG_PTR lParam2;
};
/// A property sheet of the printer's driver run without a window: the core
/// driver's item list handed to the plug-in's CommonUIProp, then its
/// property-sheet slot for INIT (with `lParam`), SET_RESULT and DESTROY.
struct QdPropertySheetRun
{
    BOOL fDevice = FALSE;         ///< the printer-properties sheet
    BOOL fHideDeviceTab = FALSE;  ///< the item list holds "#HIDE_DEV_SET_TAB#"
    /// The user may not change what the sheet shows: the printer's handle
    /// was opened for use only (the printer sheet is told DPS_NOPERMISSION,
    /// the document sheet DM_NOPERMISSION).
    BOOL fNoPermission = FALSE;
    LONG_PTR lParam = 0;  ///< the parameter of INIT
    /// In: the dialog's DEVMODE (none: the driver's default); out: the
    /// DEVMODE the sheet left, `cbDevmode` bytes of `cbCapacity`.
    BYTE* pbDevmode = nullptr;
    DWORD cbDevmode = 0;
    DWORD cbCapacity = 0;
    HRESULT hrInit = E_FAIL;
    HRESULT hrSetResult = E_FAIL;
    HRESULT hrDestroy = E_FAIL;
    DWORD cItems = 0;
    QdPropertySheetItem aoItems[8]{};
    DWORD cCalls = 0;
    QdPropertySheetCall aoCalls[8]{};
};
/// The configuration module's property sheet without a window, exported as
/// kQdDrvPropertySheets: S_OK once the three requests were made, else the
/// failure that stopped them.
using PFN_QdDrvPropertySheets = HRESULT (*)(HANDLE hPrinter, QdPropertySheetRun* poRun);
inline constexpr const char* kQdDrvPropertySheets = "QdDrvPropertySheets";
/// Runs the document or printer property sheet of the printer's driver
/// without a window, as the print system's dialogs ask it.
QDPLATFORM_API HRESULT RunPropertySheets(HANDLE hPrinter, QdPropertySheetRun& roRun);

/// The driver events the print system sends a driver's configuration module.
inline constexpr DWORD DRIVER_EVENT_INITIALIZE = 1;
inline constexpr DWORD DRIVER_EVENT_DELETE = 2;
/// The configuration module's answer to a driver event, exported as
/// kQdDrvDriverEvent: the driver's DRIVER_INFO record of the level handed to
/// the plug-in; TRUE when it succeeded.
using PFN_QdDrvDriverEvent = BOOL (*)(DWORD dwDriverEvent, DWORD dwLevel, BYTE* pbDriverInfo,
                                      LONG_PTR lParam);
inline constexpr const char* kQdDrvDriverEvent = "QdDrvDriverEvent";
/// Raises the driver event for the installed driver `pszDriverName` through
/// its configuration module with its DRIVER_INFO_3 record, as the print
/// system does after installing and before deleting a driver. FALSE with the
/// last error for an unknown driver, a missing module or a failed event.
QDPLATFORM_API BOOL RaiseDriverEvent(const WCHAR* pszDriverName, DWORD dwDriverEvent,
                                     LONG_PTR lParam);
// The document events that the graphics layer sends a printer driver's
// configuration module for the device contexts of its printers (the
// platform's codes; the high word of an event is a flag that receivers
// ignore).
inline constexpr int DOCUMENTEVENT_CREATEDCPRE = 1;
inline constexpr int DOCUMENTEVENT_CREATEDCPOST = 2;
inline constexpr int DOCUMENTEVENT_RESETDCPRE = 3;
inline constexpr int DOCUMENTEVENT_RESETDCPOST = 4;
inline constexpr int DOCUMENTEVENT_STARTDOC = 5;  ///< also named STARTDOCPRE
inline constexpr int DOCUMENTEVENT_STARTPAGE = 6;
inline constexpr int DOCUMENTEVENT_ENDPAGE = 7;
inline constexpr int DOCUMENTEVENT_ENDDOC = 8;  ///< also named ENDDOCPRE
inline constexpr int DOCUMENTEVENT_ABORTDOC = 9;
inline constexpr int DOCUMENTEVENT_DELETEDC = 10;
inline constexpr int DOCUMENTEVENT_ESCAPE = 11;
inline constexpr int DOCUMENTEVENT_ENDDOCPOST = 12;
inline constexpr int DOCUMENTEVENT_STARTDOCPOST = 13;
inline constexpr int DOCUMENTEVENT_QUERYFILTER = 14;
/// The XPS pipeline's events (the same numbers on the XPS path).
inline constexpr int DOCUMENTEVENT_XPS_ADDFIXEDDOCUMENTSEQUENCEPRE = 1;
inline constexpr int DOCUMENTEVENT_XPS_ADDFIXEDPAGEEPRE = 3;
inline constexpr int DOCUMENTEVENT_XPS_CANCELJOB = 6;
inline constexpr int DOCUMENTEVENT_XPS_ADDFIXEDDOCUMENTSEQUENCEPRINTTICKETPRE = 7;
inline constexpr int DOCUMENTEVENT_XPS_ADDFIXEDDOCUMENTPRINTTICKETPRE = 8;
inline constexpr int DOCUMENTEVENT_XPS_ADDFIXEDPAGEPRINTTICKETPRE = 9;
/// Answers of a document event.
inline constexpr int DOCUMENTEVENT_SUCCESS = 1;
inline constexpr int DOCUMENTEVENT_UNSUPPORTED = 0;
inline constexpr int DOCUMENTEVENT_FAILURE = -1;

/// The answer to QUERYFILTER, reached through the output pointer: the events
/// the driver wants, in `aDocEventCall`. A receiver writes the list only when
/// `cElementsAllocated` holds it, else only `cElementsNeeded`.
struct DOCEVENT_FILTER
{
    UINT cbSize;
    UINT cElementsAllocated;
    UINT cElementsNeeded;
    UINT cElementsReturned;
    DWORD aDocEventCall[1];  ///< cElementsAllocated entries
};

/// The input of CREATEDCPRE: the context's driver and device names, the
/// application's DEVMODE (or null) and whether an information context is
/// made, then the number of bytes of that DEVMODE the application handed
/// over (0 when it is not known: a reader then has only the DEVMODE's own
/// dmSize + dmDriverExtra). A record given with an input size smaller than
/// the whole record has no byte count. The output is a DEVMODE pointer to
/// set (null keeps the application's).
struct DOCEVENT_CREATEDCPRE
{
    const WCHAR* pszDriver;
    const WCHAR* pszDevice;
    DEVMODEW* pdm;
    BOOL bIC;
    DWORD cbDevmode = 0;
};

/// The typed values of the XPS path's property collections.
enum EPrintPropertyType : int
{
    kPropertyTypeString = 1,
    kPropertyTypeInt32 = 2,
    kPropertyTypeInt64 = 3,
    kPropertyTypeByte = 4,
    kPropertyTypeTime = 5,
    kPropertyTypeDevMode = 6,
    kPropertyTypeSD = 7,
    kPropertyTypeNotificationReply = 8,
    kPropertyTypeNotificationOptions = 9,
    kPropertyTypeBuffer = 10,
};

struct PrintPropertyValue
{
    EPrintPropertyType ePropertyType;
    union
    {
        BYTE propertyByte;
        WCHAR* propertyString;
        LONG propertyInt32;
        std::int64_t propertyInt64;
        struct
        {
            DWORD cbBuf;
            void* pBuf;
        } propertyBlob;
    } value;
};

/// One named property: 32 bytes, the name pointer and the typed value.
struct PrintNamedProperty
{
    WCHAR* propertyName;
    PrintPropertyValue propertyValue;
};
static_assert(sizeof(PrintNamedProperty) == 32, "the platform's layout of a named property");

/// The input of the XPS path's events that carry job properties and print
/// tickets.
struct PrintPropertiesCollection
{
    ULONG ulNumberOfProperties;
    PrintNamedProperty* propertiesCollection;
};

/// The configuration module's answer to a document event, exported as
/// kQdDrvDocumentEvent: one of the DOCUMENTEVENT_ answers.
using PFN_QdDrvDocumentEvent = int (*)(HANDLE hPrinter, void* hdc, int iEscape, ULONG cbIn,
                                       void* pvIn, ULONG cbOut, void* pvOut);
inline constexpr const char* kQdDrvDocumentEvent = "QdDrvDocumentEvent";

/// The document-event answer of the printer's driver: its configuration
/// module's export (the module stays loaded for the process); null when the
/// module is missing or has none, so that the driver takes no events.
QDPLATFORM_API PFN_QdDrvDocumentEvent GetDocumentEventAnswer(HANDLE hPrinter);
/// Sends one document event to the configuration module of the printer's
/// driver. DOCUMENTEVENT_UNSUPPORTED when the module is missing or has no
/// answer.
QDPLATFORM_API int SendDocumentEvent(HANDLE hPrinter, void* hdc, int iEscape, ULONG cbIn,
                                     void* pvIn, ULONG cbOut, void* pvOut);
}  // namespace platform
