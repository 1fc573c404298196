// The stand-in core driver's rendering side: the job items that the UI
// plug-in hands over by private escapes on a job's device context. Hosts and
// tests install it for a driver by name; the platform's device contexts of
// that driver's printers then route their escapes to it.
#pragma once

#include "platform/wintypes.h"

/// Options of the renderer.
inline constexpr DWORD QD_RENDERER_FAIL_FETCHES = 0x1;  ///< every item fetch fails
/// The output is PCL 5 behind a PJL language switch, one form feed a page.
inline constexpr DWORD QD_RENDERER_PCL5 = 0x2;
/// The output is a PCL XL session, each page opened by the session's page
/// attributes.
inline constexpr DWORD QD_RENDERER_PCLXL = 0x4;

/// Installs the renderer for the contexts made from now on for printers of
/// the driver `pszDriverName` (replacing the options of an earlier call).
/// The renderer answers:
///   0xF43574AA  in: item (u32), length n (u32), n bytes, 3 zero bytes: keeps
///               the item for the context
///   0xF43574AB  in: item (u32); out: its length (u32), 0 when it is not set
///   0xF43574AC  in: item (u32); out: the item's bytes, cut or padded with
///               zeros to the output; an item that is not set reads as zeros
/// and keeps, for each context, item 1 = the DEVMODE it was made with
/// (dmSize + dmDriverExtra bytes), and at the start of a document item 11 =
/// 0 and item 16 = the job id. Malformed escapes answer 0. PASSTHROUGH bytes
/// reach the document's output as they are. At the end of a document it
/// writes its output, a small PostScript file (header comments, the page
/// device's size as the context has the page, a landscape page wider than
/// high, the pass-through bytes where they came, a rule and "showpage" for
/// each page,
/// the trailer with the page count) to the document's output file, else to
/// "<system folder>\spool\PRINTERS\<job id as 5 digits>.ps"; nothing for an
/// abandoned document or one whose item 5 reads 1 (its output goes to the
/// port "NUL"). E_POINTER for a null name. The library must stay loaded
/// while such contexts live.
using PFN_QdCoreDriverInstallRenderer = HRESULT (*)(const WCHAR* pszDriverName, DWORD dwOptions);
inline constexpr const char* kQdCoreDriverInstallRenderer = "QdCoreDriverInstallRenderer";

/// Contexts made from now on for the driver get no renderer.
using PFN_QdCoreDriverRemoveRenderer = HRESULT (*)(const WCHAR* pszDriverName);
inline constexpr const char* kQdCoreDriverRemoveRenderer = "QdCoreDriverRemoveRenderer";
