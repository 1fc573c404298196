// The print system's ticket services: a printer's driver turns print tickets
// into DEVMODEs and back, merges a delta ticket over a base and validates the
// result. Opening a provider loads the driver's configuration module (the
// core driver), creates its print-ticket provider (printticketprovider.h)
// and binds the printer; the core driver answers through the UI plug-in's
// own provider.
//
// Tickets are the bytes of their XML as received (UTF-8, or what their
// byte-order mark and declaration say), each with its count: nothing is
// read beyond it. What is answered through an out pointer is task memory
// that the caller frees (CoTaskMemFree, or PTReleaseMemory); an error
// message is a BSTR (SysFreeString). Handles are checked against the
// providers open in the process; an unknown one is refused.
#pragma once

#include "platform/com/commemory.h"
#include "platform/exports.h"
#include "platform/wintypes.h"

struct DEVMODEW;

namespace platform
{

/// An open ticket provider of one printer.
using HPTPROVIDER = HANDLE;

// The scopes of a ticket: a wider scope has the larger number.
inline constexpr DWORD kTicketScopePage = 0;
inline constexpr DWORD kTicketScopeDocument = 1;
inline constexpr DWORD kTicketScopeJob = 2;

// The DEVMODE a ticket is converted over.
inline constexpr DWORD kUserDefaultDevmode = 0;
inline constexpr DWORD kPrinterDefaultDevmode = 1;

/// Opens the printer's ticket provider for the schema version (1). S_OK and
/// the handle; HRESULT_FROM_WIN32 of the print system's code for a printer
/// that cannot be opened or a configuration module that cannot be loaded;
/// the driver's failure otherwise (E_NOTIMPL for a module without a
/// provider, a version it does not answer).
QDPLATFORM_API HRESULT PTOpenProvider(const WCHAR* pszPrinterName, DWORD dwVersion,
                                      HPTPROVIDER* phProvider);

/// Closes the provider: S_OK, or HRESULT_FROM_WIN32(ERROR_INVALID_HANDLE)
/// for a handle that is not open.
QDPLATFORM_API HRESULT PTCloseProvider(HPTPROVIDER hProvider);

/// The effective ticket of the delta over the base for the scope: the
/// delta's settings of the scope and the narrower ones merged over the base
/// element by element (printticketmerge.h), whoever owns them, and the
/// result validated by the driver; a setting of the delta that the driver
/// drops gives way to the base's own; a DEVMODE snapshot that stands for the
/// job is then made again from the merged settings. No delta (null or no
/// bytes): the base validated. S_PT_NO_CONFLICT, or S_PT_CONFLICT_RESOLVED when the driver
/// changed a setting; E_PRINTTICKET_FORMAT (and an error message) for a
/// ticket that is not a Print Schema ticket or is larger than the merge
/// reads; E_INVALIDARG for a scope outside 0-2; the driver's failure.
QDPLATFORM_API HRESULT PTMergeAndValidatePrintTicket(HPTPROVIDER hProvider, const BYTE* pbBase,
                                                     DWORD cbBase, const BYTE* pbDelta,
                                                     DWORD cbDelta, DWORD dwScope, BYTE** ppbResult,
                                                     DWORD* pcbResult, BSTR* pbstrErrorMessage);

/// The DEVMODE of the ticket over the printer's default DEVMODE: the
/// ticket's own DEVMODE where the driver accepts it (S_OK), else the default
/// (S_FALSE), with the ticket's valid public settings applied.
/// E_PRINTTICKET_FORMAT (and an error message) for no ticket.
QDPLATFORM_API HRESULT PTConvertPrintTicketToDevMode(HPTPROVIDER hProvider, const BYTE* pbTicket,
                                                     DWORD cbTicket, DWORD dwBaseType,
                                                     DWORD dwScope, ULONG* pcbDevmode,
                                                     DEVMODEW** ppDevmode, BSTR* pbstrErrorMessage);

/// The ticket of the DEVMODE (`cbDevmode` bytes received).
QDPLATFORM_API HRESULT PTConvertDevModeToPrintTicket(HPTPROVIDER hProvider, ULONG cbDevmode,
                                                     const DEVMODEW* poDevmode, DWORD dwScope,
                                                     BYTE** ppbTicket, DWORD* pcbTicket);

/// The printer's capabilities for the ticket (none: for its defaults).
QDPLATFORM_API HRESULT PTGetPrintCapabilities(HPTPROVIDER hProvider, const BYTE* pbTicket,
                                              DWORD cbTicket, BYTE** ppbCapabilities,
                                              DWORD* pcbCapabilities, BSTR* pbstrErrorMessage);

/// Frees what a call above answered.
QDPLATFORM_API HRESULT PTReleaseMemory(void* pv);

}  // namespace platform
