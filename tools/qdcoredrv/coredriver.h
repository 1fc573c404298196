// The stand-in core driver: the print system's UI module that a printer's
// driver names as its configuration file. It finds the driver's UI plug-in
// among the dependent files, creates the plug-in object through the plug-in's
// COM entry and drives it as the print system's core driver does. Hosts load
// it by its module name ("qdcoredrv.dll") and call its one export.
#pragma once

#include "platform/wintypes.h"

/// One call of the sequence as it happened: the call, its status and what it
/// answered (text for people, also given to --json output).
using QdCoreDriverReport = void (*)(void* pvContext, const char* pszCall, HRESULT hr,
                                    const char* pszAnswer);

/// The load sequence on the printer `pszPrinter`: the plug-in is loaded, its
/// factory for the OEM UI class obtained, the plug-in object created for
/// IPrintOemUI2 (else IPrintOemUI), its signature, version and requested
/// helpers read, a driver UI helper and then a core helper published, the
/// private DEVMODE size and HideStandardUI(1) asked; everything is released
/// and the plug-in unloaded once it answers that it may be. Each call is
/// reported in order. The result is the first failing status, else S_OK; a
/// failure of the print system's own calls comes as HRESULT_FROM_WIN32.
using PFN_QdCoreDriverLoadPlugin = HRESULT (*)(const WCHAR* pszPrinter, QdCoreDriverReport fnReport,
                                               void* pvContext);
inline constexpr const char* kQdCoreDriverLoadPlugin = "QdCoreDriverLoadPlugin";

/// The status a core driver reports when the plug-in refused to be unloaded
/// or its owner thread did not end in time.
inline constexpr HRESULT QD_E_UNLOAD_REFUSED = static_cast<HRESULT>(0x80040200);
