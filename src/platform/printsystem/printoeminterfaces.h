// The interfaces between the print system's core driver and a driver's UI
// plug-in: the plug-in's side (IPrintOemCommon, IPrintOemUI, IPrintOemUI2) and
// the helpers the core driver publishes to it (IPrintOemDriverUI,
// IPrintCoreHelper), with their identifiers and request codes. Structures of
// later requests are only declared here; the code that fills them defines
// them.
#pragma once

#include "platform/com/commemory.h"
#include "platform/com/unknown.h"
#include "platform/wintypes.h"

struct DEVMODEW;
struct OEMCUIPPARAM;
struct PROPSHEETUI_INFO;
struct DEVQUERYPRINT_INFO;
using OEMUIOBJ = void;

// The print system's DevMode requests.
inline constexpr DWORD OEMDM_SIZE = 1;
inline constexpr DWORD OEMDM_DEFAULT = 2;
inline constexpr DWORD OEMDM_CONVERT = 3;
inline constexpr DWORD OEMDM_MERGE = 4;

/// The parameters of a DevMode request, as the print system passes them.
struct OEMDMPARAM
{
    DWORD cbSize;
    void* pdriverobj;
    HANDLE hPrinter;
    HANDLE hModule;
    DEVMODEW* pPublicDMIn;
    DEVMODEW* pPublicDMOut;
    void* pOEMDMIn;
    void* pOEMDMOut;
    DWORD cbBufSize;  ///< bytes at pOEMDMOut
};

/// What every plug-in of the core driver answers.
class IPrintOemCommon : public IUnknown
{
public:
    /// A fact of the plug-in by mode (OEMGI_*) into a buffer of `cbSize` bytes;
    /// `*pcbNeeded` gets the size it needs.
    virtual HRESULT GetInfo(DWORD dwMode, void* pBuffer, DWORD cbSize, DWORD* pcbNeeded) = 0;
    /// The private DEVMODE requests (OEMDM_*).
    virtual HRESULT DevMode(DWORD dwMode, OEMDMPARAM* poParam) = 0;
};

/// The UI plug-in, in the core driver's slot order.
class IPrintOemUI : public IPrintOemCommon
{
public:
    virtual HRESULT PublishDriverInterface(IUnknown* poUnknown) = 0;
    virtual HRESULT CommonUIProp(DWORD dwMode, OEMCUIPPARAM* poParam) = 0;
    virtual HRESULT DocumentPropertySheets(PROPSHEETUI_INFO* poInfo, LONG_PTR lParam) = 0;
    virtual HRESULT DevicePropertySheets(PROPSHEETUI_INFO* poInfo, LONG_PTR lParam) = 0;
    virtual HRESULT DevQueryPrintEx(OEMUIOBJ* poUiObject, DEVQUERYPRINT_INFO* poInfo,
                                    DEVMODEW* poPublic, void* pvPrivate) = 0;
    virtual HRESULT DeviceCapabilitiesW(OEMUIOBJ* poUiObject, HANDLE hPrinter,
                                        const WCHAR* pszDeviceName, WORD wCapability,
                                        void* pvOutput, DEVMODEW* poPublic, void* pvPrivate,
                                        DWORD dwOld, DWORD* pdwResult) = 0;
    virtual HRESULT UpgradePrinter(DWORD dwLevel, BYTE* pbUpgradeInfo) = 0;
    virtual HRESULT PrinterEvent(const WCHAR* pszPrinterName, int iDriverEvent, DWORD dwFlags,
                                 LONG_PTR lParam) = 0;
    virtual HRESULT DriverEvent(DWORD dwDriverEvent, DWORD dwLevel, BYTE* pbDriverInfo,
                                LONG_PTR lParam) = 0;
    virtual HRESULT QueryColorProfile(HANDLE hPrinter, OEMUIOBJ* poUiObject, DEVMODEW* poPublic,
                                      void* pvPrivate, ULONG ulQueryMode, void* pvProfileData,
                                      ULONG* pcbProfileData, ULONG* pflProfileData) = 0;
    virtual HRESULT FontInstallerDlgProc(HWND hWnd, UINT uMessage, UINT_PTR wParam,
                                         LONG_PTR lParam) = 0;
    virtual HRESULT UpdateExternalFonts(HANDLE hPrinter, HANDLE hHeap,
                                        const WCHAR* pszCartridges) = 0;
};

/// The UI plug-in's later slots.
class IPrintOemUI2 : public IPrintOemUI
{
public:
    virtual HRESULT QueryJobAttributes(HANDLE hPrinter, DEVMODEW* poDevmode, DWORD dwLevel,
                                       BYTE* pbAttributeInfo) = 0;
    /// Whether the plug-in replaces the standard pages of mode `dwMode`
    /// (OEMCUIP_*): S_OK yes, E_NOTIMPL no.
    virtual HRESULT HideStandardUI(DWORD dwMode) = 0;
    virtual HRESULT DocumentEvent(HANDLE hPrinter, HANDLE hdc, int iEscape, ULONG cbIn, void* pvIn,
                                  ULONG cbOut, void* pvOut, int* piResult) = 0;
};

/// The core driver's settings helper for the older plug-ins.
class IPrintOemDriverUI : public IUnknown
{
public:
    virtual HRESULT DrvGetDriverSetting(void* pci, const char* pszFeature, void* pOutput,
                                        DWORD cbSize, DWORD* pcbNeeded,
                                        DWORD* pdwOptionsReturned) = 0;
    virtual HRESULT DrvUpgradeRegistrySetting(HANDLE hPrinter, const char* pszFeature,
                                              const char* pszOption) = 0;
    virtual HRESULT DrvUpdateUISetting(void* pci, void* pOptItem, DWORD dwPreviousSelection,
                                       DWORD dwMode) = 0;
};

/// One feature keyword and its option keyword, as IPrintCoreHelper takes them.
struct PRINT_FEATURE_OPTION
{
    const char* pszFeature;
    const char* pszOption;
};

/// The core driver's feature and option helper.
class IPrintCoreHelper : public IUnknown
{
public:
    /// The option of a feature in the given DEVMODE (null: the current one).
    virtual HRESULT GetOption(const DEVMODEW* poDevmode, DWORD cbSize, const char* pszFeature,
                              const char** ppszOption) = 0;
    /// Sets `cPairs` feature-option pairs in the given DEVMODE (null: the
    /// current one); `*pcPairsWritten` gets how many were set and
    /// `*pdwResult` the conflict status.
    virtual HRESULT SetOptions(DEVMODEW* poDevmode, DWORD cbSize, BOOL fResolveConflicts,
                               const PRINT_FEATURE_OPTION* paPairs, DWORD cPairs,
                               DWORD* pcPairsWritten, DWORD* pdwResult) = 0;
    /// The feature keywords of the driver; the array stays the helper's.
    virtual HRESULT EnumFeatures(const char* const** pppszFeatures, DWORD* pcFeatures) = 0;
};

/// The object of a UI plug-in that adjusts a page of the XPS path: its
/// imageable area, image compression and resolution.
class IPrintOemUIMXDC : public IUnknown
{
public:
    /// Shrinks or keeps `poImageableArea` for the DEVMODE of `cbDevmode`
    /// bytes and its private block of `cbPrivate` bytes.
    virtual HRESULT AdjustImageableArea(HANDLE hPrinter, DWORD cbDevmode, const DEVMODEW* poDevmode,
                                        DWORD cbPrivate, const void* pvPrivate,
                                        RECT* poImageableArea) = 0;
    virtual HRESULT AdjustImageCompression(HANDLE hPrinter, DWORD cbDevmode,
                                           const DEVMODEW* poDevmode, DWORD cbPrivate,
                                           const void* pvPrivate, LONG* plCompression) = 0;
    virtual HRESULT AdjustDPI(HANDLE hPrinter, DWORD cbDevmode, const DEVMODEW* poDevmode,
                              DWORD cbPrivate, const void* pvPrivate, LONG* plDpi) = 0;
};

/// The print-ticket provider of a UI plug-in, which the core driver's own
/// provider asks to convert, complete and validate tickets. Tickets and
/// capabilities travel as the bytes of their XML (UTF-8, or what their
/// byte-order mark and declaration say); a ticket, DEVMODE or array answered
/// through an out pointer is task memory (CoTaskMemAlloc) that the caller
/// frees, and so is every BSTR of an answered namespace list
/// (SysFreeString each, then CoTaskMemFree of the array).
class IPrintOemPrintTicketProvider : public IUnknown
{
public:
    /// The Print Schema versions the provider answers for the printer.
    virtual HRESULT GetSupportedVersions(HANDLE hPrinter, int** ppVersions, int* pcVersions) = 0;
    /// Binds the printer for the schema version; answers the namespaces the
    /// provider writes.
    virtual HRESULT BindPrinter(HANDLE hPrinter, int iVersion, DWORD* pdwOptions, int* pcNamespaces,
                                BSTR** ppNamespaces) = 0;
    /// Keeps the core driver's helper (one reference held).
    virtual HRESULT PublishPrintTicketHelperInterface(IUnknown* poHelper) = 0;
    /// The namespace of the provider's own keywords.
    virtual HRESULT QueryDeviceDefaultNamespace(BSTR* pbstrNamespace) = 0;
    /// The DEVMODE of the ticket over the base DEVMODE (`cbDevmodeIn` bytes
    /// received): a new DEVMODE in task memory.
    virtual HRESULT ConvertPrintTicketToDevMode(const BYTE* pbTicket, DWORD cbTicket,
                                                ULONG cbDevmodeIn, const DEVMODEW* poDevmodeIn,
                                                ULONG* pcbDevmodeOut, DEVMODEW** ppDevmodeOut) = 0;
    /// The ticket of the DEVMODE (`cbDevmode` bytes received) written into the
    /// given ticket (none: an empty one): a new ticket in task memory.
    virtual HRESULT ConvertDevModeToPrintTicket(ULONG cbDevmode, const DEVMODEW* poDevmode,
                                                const BYTE* pbTicket, DWORD cbTicket,
                                                BYTE** ppbTicketOut, DWORD* pcbTicketOut) = 0;
    /// The capabilities completed with the provider's own for the ticket.
    virtual HRESULT CompletePrintCapabilities(const BYTE* pbTicket, DWORD cbTicket,
                                              const BYTE* pbCapabilities, DWORD cbCapabilities,
                                              BYTE** ppbCapabilitiesOut,
                                              DWORD* pcbCapabilitiesOut) = 0;
    /// The ticket with its intent options expanded.
    virtual HRESULT ExpandIntentOptions(const BYTE* pbTicket, DWORD cbTicket, BYTE** ppbTicketOut,
                                        DWORD* pcbTicketOut) = 0;
    /// The ticket made consistent: S_PT_NO_CONFLICT or S_PT_CONFLICT_RESOLVED.
    virtual HRESULT ValidatePrintTicket(const BYTE* pbTicket, DWORD cbTicket, BYTE** ppbTicketOut,
                                        DWORD* pcbTicketOut) = 0;
};

/// The answers of ticket validation.
inline constexpr HRESULT S_PT_NO_CONFLICT = 0x00040001;
inline constexpr HRESULT S_PT_CONFLICT_RESOLVED = 0x00040002;
/// A ticket that is no Print Schema ticket.
inline constexpr HRESULT E_PRINTTICKET_FORMAT = static_cast<HRESULT>(0x80040003);

/// The extension of an OPTITEM: the module whose string resources its
/// resource-id names come from.
struct OIEXT
{
    WORD cbSize;
    WORD Flags;
    HMODULE hInstCaller;
    const WCHAR* pHelpFile;
    ULONG_PTR dwReserved[4];
};

/// One item of the common property sheet's item list, with the fields the
/// plug-in reads and writes. `pName` is a text pointer, or a string resource
/// id when its value is at most 0xFFFF.
struct OPTITEM
{
    WORD cbSize;
    BYTE Level;
    BYTE DlgPageIdx;
    DWORD Flags;
    ULONG_PTR UserData;
    const WCHAR* pName;
    LONG Sel;
    void* pExtChkBox;
    void* pOptType;
    DWORD HelpIndex;
    BYTE DMPubID;
    BYTE UserItemID;
    WORD wReserved;
    OIEXT* pOIExt;
    ULONG_PTR dwReserved[3];
};

// OPTITEM flags.
inline constexpr DWORD OPTIF_HIDE = 0x2;
inline constexpr DWORD OPTIF_CHANGED = 0x8;
inline constexpr DWORD OPTIF_ECB_CHECKED = 0x40;
inline constexpr DWORD OPTIF_EXT_DISABLED = 0x100;

/// The common property sheet's request to the plug-in, with the fields the
/// plug-in uses.
struct OEMCUIPPARAM
{
    DWORD cbSize;
    OEMUIOBJ* poemuiobj;
    HANDLE hPrinter;
    const WCHAR* pPrinterName;
    HANDLE hModule;
    HANDLE hOEMHeap;
    DEVMODEW* pPublicDM;
    void* pOEMDM;
    DWORD dwFlags;
    OPTITEM* pDrvOptItems;
    DWORD cDrvOptItems;
    OPTITEM* pOEMOptItems;
    DWORD cOEMOptItems;
    void* pOEMUserData;
    void* OEMCUIPCallback;
};

/// The common property sheet's function (CPSFUNC_*) for the sheet handle.
using PFNCOMPROPSHEET = LONG_PTR (*)(HANDLE hComPropSheet, UINT uFunction, LONG_PTR lParam1,
                                     LONG_PTR lParam2);
/// The common property sheet's function that removes the sheet page of the
/// handle given in its first parameter.
inline constexpr UINT CPSFUNC_DELETE_HCOMPROPSHEET = 6;

/// A property-sheet request of the core driver UI to the plug-in.
struct PROPSHEETUI_INFO
{
    WORD cbSize;
    WORD Version;
    WORD Flags;
    WORD Reason;
    HANDLE hComPropSheet;
    PFNCOMPROPSHEET pfnComPropSheet;
    LONG_PTR lParamInit;  ///< an OEMUIPSPARAM
    ULONG_PTR UserData;
    ULONG_PTR Result;
};
inline constexpr WORD PROPSHEETUI_INFO_VERSION = 0x100;
// PROPSHEETUI_INFO reasons.
inline constexpr WORD PROPSHEETUI_REASON_INIT = 0;
inline constexpr WORD PROPSHEETUI_REASON_GET_INFO_HEADER = 1;
inline constexpr WORD PROPSHEETUI_REASON_DESTROY = 2;
inline constexpr WORD PROPSHEETUI_REASON_SET_RESULT = 3;
inline constexpr WORD PROPSHEETUI_REASON_GET_ICON = 4;
inline constexpr WORD PROPSHEETUI_REASON_BEFORE_INIT = 5;

/// The plug-in's part of a property-sheet request.
struct OEMUIPSPARAM
{
    DWORD cbSize;
    OEMUIOBJ* poemuiobj;
    HANDLE hPrinter;
    WCHAR* pPrinterName;
    HANDLE hModule;
    HANDLE hOEMHeap;
    DEVMODEW* pPublicDM;
    void* pOEMDM;
    void* pOEMUserData;
    DWORD dwFlags;  ///< DM_NOPERMISSION (document), DPS_NOPERMISSION (device)
    void* pOemEntry;
};
/// OEMUIPSPARAM flags: the user may not change the document settings, or the
/// printer's.
inline constexpr DWORD DM_NOPERMISSION = 0x20;
inline constexpr DWORD DPS_NOPERMISSION = 0x1;

// Class identifiers of the core driver's plug-ins.
inline constexpr GUID CLSID_OEMUI = platform::ParseGuid("{ABCE80D7-9F46-11D1-882A-00C04FB961EC}");
inline constexpr GUID CLSID_OEMPTPROVIDER =
    platform::ParseGuid("{91723892-45D2-48E2-9EC9-562379DAF992}");

// Interface identifiers.
inline constexpr GUID IID_IPrintOemCommon =
    platform::ParseGuid("{7F42285E-91D5-11D1-8820-00C04FB961EC}");
inline constexpr GUID IID_IPrintOemUI =
    platform::ParseGuid("{C6A7A9D0-774C-11D1-947F-00A0C90640B8}");
inline constexpr GUID IID_IPrintOemUI2 =
    platform::ParseGuid("{292515F9-B54B-489B-9275-BAB56821395E}");
inline constexpr GUID IID_IPrintOemDriverUI =
    platform::ParseGuid("{92B05D50-78BC-11D1-9480-00A0C90640B8}");
inline constexpr GUID IID_IPrintCoreHelper =
    platform::ParseGuid("{A89EC53E-3905-49C6-9C1A-C0A88117FDB6}");
inline constexpr GUID IID_IPrintOemUIMXDC =
    platform::ParseGuid("{7349D725-E2C1-4DCA-AFB5-C13E91BC9306}");
inline constexpr GUID IID_IPrintOemPrintTicketProvider =
    platform::ParseGuid("{BCF5E011-F60A-49FF-AB2F-E06F4ABDF281}");

// GetInfo modes.
inline constexpr DWORD OEMGI_GETSIGNATURE = 1;
inline constexpr DWORD OEMGI_GETINTERFACEVERSION = 2;
inline constexpr DWORD OEMGI_GETVERSION = 3;
inline constexpr DWORD OEMGI_GETPUBLISHERINFO = 4;
inline constexpr DWORD OEMGI_GETREQUESTEDHELPERINTERFACES = 5;
/// The helper bit of OEMGI_GETREQUESTEDHELPERINTERFACES: IPrintCoreHelper.
inline constexpr DWORD OEMPUBLISH_IPRINTCOREHELPER = 1;

// HideStandardUI and CommonUIProp modes.
inline constexpr DWORD OEMCUIP_DOCPROP = 1;
inline constexpr DWORD OEMCUIP_PRNPROP = 2;
