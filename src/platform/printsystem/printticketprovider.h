// The print-ticket provider of a printer's core driver: the object the print
// system's ticket services create through the driver's configuration module
// (its DllGetClassObject for CLSID_PTPROVIDER, interface
// IID_IPrintTicketProvider) to turn tickets into DEVMODEs and back and to
// validate them. The core driver answers through its UI plug-in's own
// provider (IPrintOemPrintTicketProvider). Tickets and capabilities travel
// as the bytes of their XML (UTF-8, or what their byte-order mark and
// declaration say); whatever is answered through an out pointer is task
// memory (CoTaskMemAlloc) that the caller frees, and so is every BSTR of an
// answered namespace list (SysFreeString each, then CoTaskMemFree of the
// array).
#pragma once

#include "platform/com/commemory.h"
#include "platform/com/guid.h"
#include "platform/com/unknown.h"
#include "platform/wintypes.h"

struct DEVMODEW;

namespace platform
{

class IPrintTicketProvider : public IUnknown
{
public:
    /// The Print Schema versions the driver answers for the printer.
    virtual HRESULT GetSupportedVersions(HANDLE hPrinter, int** ppVersions, int* pcVersions) = 0;
    /// Binds the printer for the schema version (the driver loads its
    /// plug-ins); answers the namespaces the driver writes. The printer
    /// handle stays the caller's and must outlive the binding.
    virtual HRESULT BindPrinter(HANDLE hPrinter, int iVersion, DWORD* pdwOptions,
                                DWORD* pdwDevmodeFlags, int* pcNamespaces, BSTR** ppNamespaces) = 0;
    /// The namespace of the driver's own keywords.
    virtual HRESULT QueryDeviceNamespace(BSTR* pbstrNamespace) = 0;
    /// The DEVMODE of the ticket over the base DEVMODE (`cbDevmodeIn` bytes
    /// received): a new DEVMODE in task memory.
    virtual HRESULT ConvertPrintTicketToDevMode(const BYTE* pbTicket, DWORD cbTicket,
                                                ULONG cbDevmodeIn, const DEVMODEW* poDevmodeIn,
                                                ULONG* pcbDevmodeOut, DEVMODEW** ppDevmodeOut) = 0;
    /// The ticket of the DEVMODE (`cbDevmode` bytes received) written into
    /// the given ticket (none: an empty one): a new ticket in task memory.
    virtual HRESULT ConvertDevModeToPrintTicket(ULONG cbDevmode, const DEVMODEW* poDevmode,
                                                const BYTE* pbTicket, DWORD cbTicket,
                                                BYTE** ppbTicketOut, DWORD* pcbTicketOut) = 0;
    /// The printer's capabilities for the ticket (none: the defaults).
    virtual HRESULT GetPrintCapabilities(const BYTE* pbTicket, DWORD cbTicket,
                                         BYTE** ppbCapabilities, DWORD* pcbCapabilities) = 0;
    /// The ticket made consistent: S_PT_NO_CONFLICT or S_PT_CONFLICT_RESOLVED.
    virtual HRESULT ValidatePrintTicket(const BYTE* pbTicket, DWORD cbTicket, BYTE** ppbTicketOut,
                                        DWORD* pcbTicketOut) = 0;
};

}  // namespace platform

/// The print system's class of a core driver's print-ticket provider.
inline constexpr GUID CLSID_PTPROVIDER =
    platform::ParseGuid("{46AC151B-8490-4531-96CC-55BF2BF19E11}");
inline constexpr GUID IID_IPrintTicketProvider =
    platform::ParseGuid("{BB5116DB-0A23-4C3A-A6B6-89E5558DFB5D}");
