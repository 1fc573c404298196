// The exported drawing functions of the watermark library: drawing for
// printing (into an output file in the printer's language), drawing on a
// screen or preview context, and the scaled page preview.
#pragma once

#include "platform/exports.h"
#include "platform/gdi/gdi.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/bytebuffer.h"

/// Draws watermark `iId` of the store `pszStore` for printing into `hFile`
/// in the language of `dwLanguageBits` (0x40 PCL XL, else PCL 5; PostScript
/// with flag 0x4). 1 when drawn; 0 for bad arguments (an identifier below 1,
/// a null context, DEVMODE or store), a section of a newer version, or a
/// failure of the drawing. With N-up inside a RAW stream the caller's DEVMODE
/// orientation is changed as the drawing needs it. `hFile` (when not null or
/// INVALID_HANDLE_VALUE) is closed before the call returns, on every path:
/// the caller must not close it again.
QDRENDER_API int vWmDraw(HANDLE hPrinter, HDC hdc, int iId, DWORD dwFlags, FILETIME oJobTime,
                         DEVMODEW* pDevMode, int iScale, const WCHAR* pszStore, HANDLE hFile,
                         DWORD dwLanguageBits, SIZE oHalftone, ByteBuffer& thresholds,
                         ByteBuffer& tones, int iLast);

/// Draws on a screen or preview context with the graphics calls only.
QDRENDER_API int UIvWmDraw(HANDLE hPrinter, HDC hdc, int iId, DWORD dwFlags, FILETIME oJobTime,
                           DEVMODEW* pDevMode, int iScale, const WCHAR* pszStore, HANDLE hFile);

/// Draws a page preview of watermark `iId` into `oPreview` (device units) for
/// a paper of `oPaper` (tenths of a millimetre), clipped to `pClip` (tenths
/// of a millimetre) when given.
QDRENDER_API int vWmDrawPreview(HDC hdc, HANDLE hPrinter, RECT oPreview, SIZE oPaper,
                                const RECT* pClip, int iId, DWORD dwFlags, const WCHAR* pszStore);
