// The graphics device interface stand-in: device and information contexts
// that carry a device's facts (resolution, page size, technology, colour)
// and record what is drawn on them; fonts with metrics and glyph outlines
// (FreeType, a face found through fontconfig); paths made from text; the
// escapes that drivers and renderers exchange, recorded and, when the
// context was made with an output file handle, written to it; the life of a
// printer's context and its document (creation, reset, document, pages,
// deletion), told to the configuration module of the printer's driver as
// document events and made into a job of the print system; bitmap objects
// from picture files, drawn through memory contexts. Only what the drivers,
// the watermark drawing and the window helpers use is here.
#pragma once

#include "platform/exports.h"
#include "platform/gdi/gditypes.h"
#include "platform/wintypes.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using HDC = void*;
using HGDIOBJ = void*;
using HBITMAP = void*;

namespace platform
{

/// Device capability indexes (the Windows numbers).
inline constexpr int TECHNOLOGY = 2;
inline constexpr int HORZRES = 8;
inline constexpr int VERTRES = 10;
inline constexpr int LOGPIXELSX = 88;
inline constexpr int LOGPIXELSY = 90;
inline constexpr int PHYSICALWIDTH = 110;
inline constexpr int PHYSICALHEIGHT = 111;
inline constexpr int PHYSICALOFFSETX = 112;
inline constexpr int PHYSICALOFFSETY = 113;
inline constexpr int DESKTOPVERTRES = 117;
inline constexpr int DESKTOPHORZRES = 118;
/// TECHNOLOGY answers.
inline constexpr int DT_RASDISPLAY = 1;
inline constexpr int DT_RASPRINTER = 2;

/// Path point types.
inline constexpr BYTE PT_CLOSEFIGURE = 0x01;
inline constexpr BYTE PT_LINETO = 0x02;
inline constexpr BYTE PT_BEZIERTO = 0x04;
inline constexpr BYTE PT_MOVETO = 0x06;

/// Mapping modes, background modes, text alignment, raster operations.
inline constexpr int MM_TEXT = 1;
inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;
inline constexpr UINT TA_CENTER = 6;
inline constexpr UINT TA_BASELINE = 24;
inline constexpr int R2_MASKPEN = 9;
inline constexpr int R2_COPYPEN = 13;
inline constexpr int GM_ADVANCED = 2;
/// Pen styles: solid lines only.
inline constexpr int PS_SOLID = 0;

/// The facts of a device, fixed when its context is made.
struct DeviceFacts
{
    int iTechnology = DT_RASPRINTER;
    int iDpiX = 600;
    int iDpiY = 600;
    int iPhysicalWidth = 5100;   ///< pixels
    int iPhysicalHeight = 6600;  ///< pixels
    int iOffsetX = 100;          ///< unprintable margin, pixels
    int iOffsetY = 100;
    bool bColour = true;
};

/// One escape sent to a context.
struct EscapeRecord
{
    int iCode;
    std::vector<BYTE> vbData;
};

/// PASSTHROUGH: the input is a 16-bit count and that many bytes, which reach
/// the device's output as they are.
inline constexpr int PASSTHROUGH = 19;

/// A document's description for StartDocW (the fields the print system uses).
struct DOCINFOW
{
    int cbSize;
    const WCHAR* lpszDocName;
    const WCHAR* lpszOutput;
    const WCHAR* lpszDatatype;
    DWORD fwType;
};

/// The rendering side of a printer driver: it learns of the contexts made for
/// the driver's printers and answers their escapes. Called on the caller's
/// thread, outside the layer's locks; it must outlive its installation.
class IEscapeResponder
{
public:
    virtual ~IEscapeResponder() = default;
    /// A context was made with this DEVMODE (null when none was given). An
    /// application's DEVMODE may claim more bytes than it holds: the bytes
    /// to read are the context's copy, `GetContextDevmode`.
    virtual void OnCreateContext(HDC hdc, const DEVMODEW* pDevMode) = 0;
    /// A document started on the context as job `dwJobId`; `pszOutput` is the
    /// file the document's output goes to (null: the printer's).
    virtual void OnStartDoc(HDC hdc, DWORD dwJobId, const WCHAR* pszOutput) = 0;
    /// A page starts or ends on the context.
    virtual void OnPage(HDC hdc, bool fEnd) = 0;
    /// The document ended: completed, or aborted (its output is dropped).
    virtual void OnEndDoc(HDC hdc, bool fAborted) = 0;
    /// The escape, already recorded; its answer is ExtEscape's.
    virtual int OnEscape(HDC hdc, int iCode, int cbIn, const void* pvIn, int cbOut,
                         void* pvOut) = 0;
    /// The context is being deleted.
    virtual void OnDeleteContext(HDC hdc) = 0;
    /// The size in tenths of a millimetre (portrait) of the paper `sPaper`
    /// (a DEVMODE's dmPaperSize) of the printer `pszDevice`, as the driver
    /// lays its page out; false for a paper the driver does not know by its
    /// number. A context whose DEVMODE gives its paper by number alone has
    /// this page. The default knows none.
    virtual bool GetPaperSize(const WCHAR* /*pszDevice*/, short /*sPaper*/, int& /*riWidth*/,
                              int& /*riLength*/)
    {
        return false;
    }
};

/// Installs the responder of the driver named `sDriverName` (compared without
/// regard to case) for the contexts made from now on; null removes it. The
/// contexts made before keep the responder they got.
QDPLATFORM_API void SetEscapeResponder(std::u16string_view sDriverName,
                                       IEscapeResponder* poResponder);

/// Makes a printer context for `pDevMode` (resolution from dmPrintQuality or
/// dmYResolution, paper from dmPaperWidth and dmPaperLength in tenths of a
/// millimetre, else the driver's size of the paper dmPaperSize names (its
/// responder's `GetPaperSize`), Letter when neither gives one, orientation 2
/// exchanging width and height, colour from dmColor). Null for an empty device name. The
/// context's driver is `pszDriver`, or, when that is null or empty, the
/// driver of the printer `pszDevice` in the print system; the responder
/// installed for that driver serves the context.
QDPLATFORM_API HDC CreateDCW(const WCHAR* pszDriver, const WCHAR* pszDevice, const WCHAR* pszOutput,
                             const DEVMODEW* pDevMode);
/// As CreateDCW for a DEVMODE of which the caller holds `cbDevMode` bytes:
/// nothing beyond them is read, and the driver is told their number at
/// CREATEDCPRE. The form without it reads the DEVMODE's own dmSize +
/// dmDriverExtra.
QDPLATFORM_API HDC CreateDCW(const WCHAR* pszDriver, const WCHAR* pszDevice, const WCHAR* pszOutput,
                             const DEVMODEW* pDevMode, DWORD cbDevMode);
/// As CreateDCW, for an information context: the driver is told so, and no
/// document can be started on it.
QDPLATFORM_API HDC CreateICW(const WCHAR* pszDriver, const WCHAR* pszDevice, const WCHAR* pszOutput,
                             const DEVMODEW* pDevMode);
QDPLATFORM_API HDC CreateICW(const WCHAR* pszDriver, const WCHAR* pszDevice, const WCHAR* pszOutput,
                             const DEVMODEW* pDevMode, DWORD cbDevMode);
/// The facts of the screen: a display of 1920 by 1080 pixels at 96 dots an
/// inch, without margins.
inline DeviceFacts ScreenFacts()
{
    DeviceFacts oScreen;
    oScreen.iTechnology = DT_RASDISPLAY;
    oScreen.iDpiX = oScreen.iDpiY = 96;
    oScreen.iPhysicalWidth = 1920;
    oScreen.iPhysicalHeight = 1080;
    oScreen.iOffsetX = oScreen.iOffsetY = 0;
    return oScreen;
}
/// Makes a context with the given facts (screens, previews and tests).
QDPLATFORM_API HDC CreateContextWithFacts(const DeviceFacts& oFacts);
QDPLATFORM_API bool DeleteDC(HDC hdc);
QDPLATFORM_API int GetDeviceCaps(HDC hdc, int iIndex);

/// Escapes: recorded on the context; 0 for an unknown context. The answer is
/// the responder's when the context has one, else 1.
QDPLATFORM_API int ExtEscape(HDC hdc, int iCode, int cbIn, const void* pvIn, int cbOut,
                             void* pvOut);
/// Starts a job for the document on the context's printer (the print
/// system's StartDocPrinter) and tells the responder; the job id, or -1 when
/// the context has no printer (or is an information context), the driver
/// refused the document or the job cannot be started. The driver gets
/// STARTDOC with the description, which it may change, before the job is
/// made and STARTDOCPOST with the job id after. A document started while
/// another runs leaves the earlier job as it stands.
QDPLATFORM_API int StartDocW(HDC hdc, const DOCINFOW* pInfo);
/// Starts a page of the document; a positive answer, else 0 (no document).
QDPLATFORM_API int StartPage(HDC hdc);
/// Ends the page; a positive answer, else 0 (no page).
QDPLATFORM_API int EndPage(HDC hdc);
/// Ends the document: its job is complete in the print system. A positive
/// answer, else -1 (no document).
QDPLATFORM_API int EndDoc(HDC hdc);
/// Abandons the document: its job is deleted. A positive answer, else -1.
QDPLATFORM_API int AbortDoc(HDC hdc);
/// Gives the context a new DEVMODE between pages (its facts follow it); the
/// context, or null when the context is unknown or the driver refused.
QDPLATFORM_API HDC ResetDCW(HDC hdc, const DEVMODEW* pDevMode);
/// As ResetDCW for a DEVMODE of which the caller holds `cbDevMode` bytes; a
/// DEVMODE whose bytes do not hold its size fields or its dmSize +
/// dmDriverExtra, or whose dmSize ends before its size fields, is refused
/// (null) before the driver sees it.
QDPLATFORM_API HDC ResetDCW(HDC hdc, const DEVMODEW* pDevMode, DWORD cbDevMode);
/// The DEVMODE the context works with (the driver's answer to its creation
/// or reset, else the caller's); empty when it has none, as for a caller's
/// DEVMODE whose dmSize ends before its own size fields. A copy that is not
/// empty always holds the size fields.
QDPLATFORM_API std::vector<BYTE> GetContextDevmode(HDC hdc);
/// What the context received, in order (tests and the capture's renderer).
QDPLATFORM_API std::vector<EscapeRecord> GetEscapes(HDC hdc);
/// The drawing calls the context received, as text lines (tests).
QDPLATFORM_API std::vector<std::string> GetDrawingLog(HDC hdc);

// State.
QDPLATFORM_API int SaveDC(HDC hdc);
QDPLATFORM_API bool RestoreDC(HDC hdc, int iSaved);
QDPLATFORM_API int SetMapMode(HDC hdc, int iMode);
QDPLATFORM_API bool SetWindowOrgEx(HDC hdc, int x, int y, POINT* pOld);
QDPLATFORM_API bool SetViewportOrgEx(HDC hdc, int x, int y, POINT* pOld);
QDPLATFORM_API bool OffsetViewportOrgEx(HDC hdc, int dx, int dy, POINT* pOld);
QDPLATFORM_API UINT SetTextAlign(HDC hdc, UINT uiAlign);
QDPLATFORM_API int SetBkMode(HDC hdc, int iMode);
QDPLATFORM_API int SetROP2(HDC hdc, int iRop);
QDPLATFORM_API COLORREF SetTextColor(HDC hdc, COLORREF cr);
QDPLATFORM_API int SetGraphicsMode(HDC hdc, int iMode);
/// Multiplies the world transform on the right (eM11, eM12, eM21, eM22, dx, dy).
QDPLATFORM_API bool ModifyWorldTransformRight(HDC hdc, const float afTransform[6]);
QDPLATFORM_API bool IntersectClipRect(HDC hdc, int iLeft, int iTop, int iRight, int iBottom);

// Fonts.
/// A font for the logical font; null when no face can be loaded.
QDPLATFORM_API HGDIOBJ CreateFontIndirectW(const LOGFONTW* pFont);
// Pens and brushes: what a path's painting uses (StrokePath the pen,
// FillPath the brush, StrokeAndFillPath both); the drawing log names them.
/// A pen of the style (PS_SOLID only: null for any other), the width in
/// logical units and the colour.
QDPLATFORM_API HGDIOBJ CreatePen(int iStyle, int iWidth, COLORREF cr);
QDPLATFORM_API HGDIOBJ CreateSolidBrush(COLORREF cr);
/// A brush of an 8 x 8 monochrome pattern, one byte a row from the top, as
/// a pattern brush over a monochrome bitmap of those rows paints: a bit of 0
/// in the text colour, a bit of 1 in the background.
QDPLATFORM_API HGDIOBJ CreateMonochromePatternBrush(const BYTE (&abRows)[8]);
/// Selects a font, a pen or a brush into the context, or a bitmap object
/// into a memory context; the previous one of its kind (or null).
QDPLATFORM_API HGDIOBJ SelectObject(HDC hdc, HGDIOBJ hObject);
QDPLATFORM_API bool DeleteObject(HGDIOBJ hObject);
QDPLATFORM_API bool GetTextMetricsW(HDC hdc, TEXTMETRICW* pMetrics);

// Text measuring.
/// The width of the text in the selected font (the sum of its characters'
/// advances, in logical units) and the font's height. False without a font.
QDPLATFORM_API bool GetTextExtentPoint32W(HDC hdc, const WCHAR* pszText, int cch, SIZE* pSize);

// Formats of DrawTextW.
inline constexpr UINT DT_LEFT = 0x00000000;
inline constexpr UINT DT_SINGLELINE = 0x00000020;
inline constexpr UINT DT_CALCRECT = 0x00000400;
inline constexpr UINT DT_NOPREFIX = 0x00000800;
inline constexpr UINT DT_END_ELLIPSIS = 0x00008000;
inline constexpr UINT DT_MODIFYSTRING = 0x00010000;

/// Lays one line of text out in the rectangle, measured as
/// GetTextExtentPoint32W measures it (a "&" as a character of its own). With
/// DT_END_ELLIPSIS a text wider than the rectangle is cut to the longest start
/// that fits with "..." after it; DT_MODIFYSTRING writes that into the buffer,
/// which must hold cch + 4 characters (the result is terminated). DT_CALCRECT
/// sets the rectangle's right edge to the width laid out. Records "text" as
/// TextOutW does outside a path. The height of the line; 0 without a font.
QDPLATFORM_API int DrawTextW(HDC hdc, WCHAR* pszText, int cch, RECT* pRect, UINT uiFormat);

// Paths.
QDPLATFORM_API bool BeginPath(HDC hdc);
QDPLATFORM_API bool EndPath(HDC hdc);
QDPLATFORM_API bool AbortPath(HDC hdc);
/// Outside a path: records the text. Inside: adds the glyph outlines of the
/// selected font at the reference point (x, y), rotated by the font's
/// escapement, placed by the text alignment.
QDPLATFORM_API bool TextOutW(HDC hdc, int x, int y, const WCHAR* pszText, int cch);
/// The closed path's points in logical units: the count; with null arrays or
/// a count of 0 only the count; -1 when the path is not closed or the arrays
/// are too small.
QDPLATFORM_API int GetPath(HDC hdc, POINT* pPoints, BYTE* pTypes, int nSize);
/// Turns the path's curves into lines.
QDPLATFORM_API bool FlattenPath(HDC hdc);
/// Painting the path (recorded; the path is consumed).
QDPLATFORM_API bool StrokePath(HDC hdc);
QDPLATFORM_API bool FillPath(HDC hdc);
QDPLATFORM_API bool StrokeAndFillPath(HDC hdc);

/// Records a bitmap drawn into the rectangle (StretchDIBits of a screen).
QDPLATFORM_API int StretchDIBits(HDC hdc, int xDest, int yDest, int cxDest, int cyDest, int xSrc,
                                 int ySrc, int cxSrc, int cySrc, const void* pvBits,
                                 const BITMAPINFOHEADER* pInfo, UINT uiUsage, DWORD dwRop);

// Bitmaps.
inline constexpr UINT IMAGE_BITMAP = 0;
inline constexpr UINT LR_LOADFROMFILE = 0x00000010;

/// A bitmap object of the picture file at the Windows-form path `pszName`
/// (IMAGE_BITMAP with LR_LOADFROMFILE only; read as `LoadPictureFile` reads,
/// so PNG and JPEG files load too), in its own size (`cx` and `cy` 0); null
/// for anything else or a file that does not read. The module is not used:
/// bitmaps come from files alone. DeleteObject frees it.
QDPLATFORM_API HBITMAP LoadImageW(HINSTANCE hInstance, const WCHAR* pszName, UINT uiType, int cx,
                                  int cy, UINT uiFlags);
/// Describes a bitmap object: with `pv` null the size of the description
/// (sizeof(BITMAP)), else fills a BITMAP of `cb` bytes or more and answers
/// its size; 0 for another object or a smaller buffer.
QDPLATFORM_API int GetObjectW(HGDIOBJ hObject, int cb, void* pv);
/// A memory context with the facts of `hdc` (null: the screen's, 96 dots an
/// inch), into which a bitmap object can be selected; DeleteDC deletes it.
QDPLATFORM_API HDC CreateCompatibleDC(HDC hdc);
/// Records the part (xSrc, ySrc, cxSrc, cySrc) of the bitmap selected into
/// the memory context `hdcSrc` drawn into the rectangle of `hdcDest`, with
/// the pixels of colour `crTransparent` left out: "transparent bitmap x y cx
/// cy from x y cx cy of WxH colour RRGGBB". False (nothing recorded) for an
/// unknown context, no bitmap selected, a negative size or a part outside
/// the bitmap.
QDPLATFORM_API bool TransparentBlt(HDC hdcDest, int xDest, int yDest, int cxDest, int cyDest,
                                   HDC hdcSrc, int xSrc, int ySrc, int cxSrc, int cySrc,
                                   UINT crTransparent);

/// The file of the font face used for `sFaceName` (tests and diagnostics).
QDPLATFORM_API std::string FindFontFile(std::u16string_view sFaceName);

}  // namespace platform
