// The device contexts, fonts and paths of the graphics stand-in. Contexts and
// fonts are heap objects; their handles are their addresses, checked against
// a table of the live ones.
#include "platform/core/text.h"
#include "platform/gdi/bitmapobjects_internal.h"
#include "platform/gdi/gdi.h"
#include "platform/printsystem/documentproperties.h"
#include "platform/printsystem/printsystem.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>

namespace platform
{
namespace
{

// Carries out device context calls without painting: drawing becomes text lines in the context's
// log, and text between BeginPath and EndPath becomes real outline points taken from FreeType. A
// printer context also drives a print job and passes its steps to the driver's document event
// function and to an optional escape responder. Calls turn their handle into an object through the
// Registry's tables, whose lock is not recursive and so is released before a driver or responder
// is called. A path must be ended before it can be read, flattened or painted, and pages need a
// job begun by StartDocW.
struct Font
{
    LOGFONTW oLogFont{};
    FT_Face pFace = nullptr;
    double dEmPixels = 0;  ///< the em height in logical units
};

struct Pen
{
    int iWidth = 1;
    COLORREF cr = 0;
};

struct Brush
{
    bool fPattern = false;
    COLORREF cr = 0;
    std::array<BYTE, 8> abRows{};
};

// The part of a context that SaveDC copies and RestoreDC brings back. The objects are held by
// plain pointer and not owned: a saved copy points at the same pen, brush, font or bitmap, which
// is why DeleteObject has to clear saved states as well as the current one.
struct State
{
    int iMapMode = MM_TEXT;
    POINT oWindowOrigin{0, 0};
    POINT oViewportOrigin{0, 0};
    UINT uiTextAlign = 0;
    int iBkMode = OPAQUE;
    int iRop2 = R2_COPYPEN;
    COLORREF crText = 0;
    int iGraphicsMode = 1;
    Font* poFont = nullptr;
    Pen* poPen = nullptr;       ///< null: the default pen
    Brush* poBrush = nullptr;   ///< null: the default brush
    HGDIOBJ hBitmap = nullptr;  ///< the bitmap selected into a memory context
};

// The facts, path, log and job sit outside State, so SaveDC and RestoreDC leave them alone.
// vPoints and vTypes run in step, one type for each point. bInPath and bPathClosed are never both
// true: BeginPath sets the first, EndPath trades it for the second, and AbortPath clears both.
struct Context
{
    DeviceFacts oFacts;
    State oState;
    std::vector<State> vSaved;
    std::vector<EscapeRecord> vEscapes;
    std::vector<std::string> vLog;
    bool bInPath = false;
    bool bPathClosed = false;
    std::vector<POINT> vPoints;
    std::vector<BYTE> vTypes;
    std::u16string sDevice;                   ///< the printer, for StartDocW
    IEscapeResponder* poResponder = nullptr;  ///< its driver's, fixed at creation
    /// The printer's handle while the context lives, when its driver takes
    /// document events; null otherwise.
    HANDLE hEventPrinter = nullptr;
    PFN_QdDrvDocumentEvent fnEvent = nullptr;  ///< the driver's answer, found once
    /// The events the driver asked for; every event when it answered no list.
    std::set<int> setEvents;
    bool fAllEvents = true;
    bool fInformation = false;
    bool fMemory = false;         ///< made by CreateCompatibleDC: bitmaps may be selected
    std::vector<BYTE> vbDevmode;  ///< the DEVMODE the context works with
    DWORD dwJobId = 0;            ///< the running document's job, 0 outside one
    bool fInPage = false;
    DWORD cPages = 0;
};

// One lock guards all the tables, the shared FreeType library and the font file cache. The
// responders are plain pointers that nothing here frees. A context keeps the one it was created
// with, so a responder has to outlive those contexts even after it has been taken out of
// mResponders.
struct Registry
{
    std::mutex oLock;
    std::set<void*> setContexts;
    std::set<void*> setFonts;
    std::set<void*> setPens;
    std::set<void*> setBrushes;
    FT_Library pLibrary = nullptr;
    std::map<std::string, std::string> mFaceFiles;
    std::map<std::u16string, IEscapeResponder*> mResponders;  ///< by upper-cased driver name
};

Registry& Objects()
{
    static Registry* s_po = new Registry;  // lives to the process end
    return *s_po;
}

// The handle is only compared with the table before the cast, so an unknown one is never followed.
// The lock is released on return: it covers the lookup, not the later use of the context, so a
// context must not be deleted while another thread is still working with it.
Context* ToContext(HDC hdc)
{
    Registry& o = Objects();
    std::lock_guard<std::mutex> oGuard(o.oLock);
    return o.setContexts.count(hdc) != 0 ? static_cast<Context*>(hdc) : nullptr;
}

Font* ToFont(HGDIOBJ h)
{
    Registry& o = Objects();
    std::lock_guard<std::mutex> oGuard(o.oLock);
    return o.setFonts.count(h) != 0 ? static_cast<Font*>(h) : nullptr;
}

// Without a device name the context cannot start a document, because StartDocW refuses an empty
// sDevice. The members are filled in before the address enters the table, so no other thread can
// find a half-made context.
HDC NewContext(const DeviceFacts& oFacts, std::u16string sDevice = {},
               IEscapeResponder* poResponder = nullptr)
{
    auto* po = new Context;
    po->oFacts = oFacts;
    po->sDevice = std::move(sDevice);
    po->poResponder = poResponder;
    Registry& o = Objects();
    std::lock_guard<std::mutex> oGuard(o.oLock);
    o.setContexts.insert(po);
    return po;
}

/// The driver of the printer in the print system; empty when it has none.
std::u16string DriverOfPrinter(const WCHAR* pszPrinter)
{
    HANDLE hPrinter = nullptr;
    if (OpenPrinter(pszPrinter, &hPrinter, nullptr) != ERROR_SUCCESS)
        return {};
    std::u16string sDriver;
    DWORD cbNeeded = 0;
    // The first call passes no buffer and is expected to fail with the size needed; the second
    // fills a buffer of that size. If either answers otherwise, the name stays empty and the
    // printer handle is still closed below.
    if (GetPrinter(hPrinter, 2, nullptr, 0, &cbNeeded) == ERROR_INSUFFICIENT_BUFFER)
    {
        std::vector<BYTE> vb(cbNeeded);
        if (GetPrinter(hPrinter, 2, vb.data(), cbNeeded, &cbNeeded) == ERROR_SUCCESS)
        {
            const auto* poInfo = reinterpret_cast<const PRINTER_INFO_2W*>(vb.data());
            // Copied into a string of its own, because vb ends with this block.
            if (poInfo->pDriverName != nullptr)
                sDriver = poInfo->pDriverName;
        }
    }
    ClosePrinter(hPrinter);
    return sDriver;
}

// Finds the responder registered for the driver, taking the name from the caller or, when that is
// null or empty, from the printer itself. With no responders registered it returns before the
// print system is asked anything.
IEscapeResponder* ResponderOfDriver(const WCHAR* pszDriver, const WCHAR* pszDevice)
{
    Registry& o = Objects();
    {
        std::lock_guard<std::mutex> oGuard(o.oLock);
        // The lock is held for this test only and taken again for the lookup, so that the print
        // system calls in DriverOfPrinter run without it.
        if (o.mResponders.empty())
            return nullptr;
    }
    const std::u16string sDriver = pszDriver != nullptr && *pszDriver != 0
                                       ? std::u16string(pszDriver)
                                       : DriverOfPrinter(pszDevice);
    std::lock_guard<std::mutex> oGuard(o.oLock);
    const auto it = o.mResponders.find(UpperCase(sDriver));
    return it != o.mResponders.end() ? it->second : nullptr;
}

void Log(Context& o, const std::string& s)
{
    o.vLog.push_back(s);
}

// Maps a family name to a font file, asking fontconfig once for a name and answering from
// mFaceFiles afterwards. The lock is dropped during the search, so two threads may look up the
// same new family at once; both then store their result and the later one stays. It takes the
// registry lock itself, so callers must not hold it.
std::string FaceFileFor(const std::string& sFamily)
{
    Registry& o = Objects();
    {
        std::lock_guard<std::mutex> oGuard(o.oLock);
        const auto it = o.mFaceFiles.find(sFamily);
        if (it != o.mFaceFiles.end())
            return it->second;
    }
    std::string sFile;
    // A function-local static runs its initialiser once, even with several threads arriving
    // together. fontconfig is therefore started on the first family missing from the cache, and
    // FcFini is registered only if that start succeeded.
    static const bool s_bFontconfig = []
    {
        const bool bReady = FcInit() != 0;
        if (bReady)
            std::atexit([] { FcFini(); });  // the library's caches go with the process
        return bReady;
    }();
    if (s_bFontconfig)
    {
        FcPattern* pPattern = FcPatternCreate();
        FcPatternAddString(
            pPattern, FC_FAMILY,
            reinterpret_cast<const FcChar8*>(sFamily.empty() ? "sans-serif" : sFamily.c_str()));
        FcPatternAddBool(pPattern, FC_SCALABLE, FcTrue);
        // The substitutions have to come before the match: they add the configured aliases and the
        // default values that FcFontMatch compares with. FcFontMatch gives the nearest font, so an
        // unknown family still normally yields a file.
        FcConfigSubstitute(nullptr, pPattern, FcMatchPattern);
        FcDefaultSubstitute(pPattern);
        FcResult eResult = FcResultNoMatch;
        FcPattern* pMatch = FcFontMatch(nullptr, pPattern, &eResult);
        FcChar8* pszFile = nullptr;
        // pszFile points into pMatch, so the path is copied before the pattern is destroyed below.
        if (pMatch != nullptr && FcPatternGetString(pMatch, FC_FILE, 0, &pszFile) == FcResultMatch)
            sFile = reinterpret_cast<const char*>(pszFile);
        if (pMatch != nullptr)
            FcPatternDestroy(pMatch);
        FcPatternDestroy(pPattern);
    }
    // Reached with no name when fontconfig did not start or found no file. The fallback path is
    // cached under the family too, so the search is not repeated for it.
    if (sFile.empty())
        sFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::lock_guard<std::mutex> oGuard(o.oLock);
    o.mFaceFiles[sFamily] = sFile;
    return sFile;
}

// The outline walk: glyph points in font units (26.6, y up) placed on the
// page.
struct OutlineWalk
{
    Context* po;
    double dScale;    ///< logical units per 26.6 unit
    double dOriginX;  ///< the glyph origin on the baseline, logical units
    double dOriginY;
    double dCos;
    double dSin;
    bool bOpen = false;
    FT_Vector oLast{};

    // Scales a point, turns it by the text angle and rounds it to whole logical units. Unturned,
    // cos is 1 and sin is 0, so a point 10 along and 5 up from an origin of (100, 200) lands at
    // (110, 195). Turned by 90 degrees, cos is 0 and sin is 1, and the same point lands at (95,
    // 190).
    POINT Place(const FT_Vector* p) const
    {
        const double u = p->x * dScale;
        const double v = p->y * dScale;
        // Along the baseline (cos, -sin) and up from it (-sin, -cos), y down.
        return {static_cast<LONG>(std::lround(dOriginX + u * dCos - v * dSin)),
                static_cast<LONG>(std::lround(dOriginY - u * dSin - v * dCos))};
    }
    void Add(const FT_Vector* p, BYTE byType)
    {
        po->vPoints.push_back(Place(p));
        po->vTypes.push_back(byType);
        oLast = *p;
    }
    // Marks the last point of the open figure as closing it. bOpen keeps a second call, or a glyph
    // without contours such as a space, from marking a point that belongs to an earlier glyph.
    void Close()
    {
        if (bOpen && !po->vTypes.empty())
            po->vTypes.back() |= PT_CLOSEFIGURE;
        bOpen = false;
    }
};

// FreeType reports where a contour begins but not where it ends, so starting one closes the one
// before. The last contour of a glyph has no successor and is closed by TextOutW. Returning 0 lets
// FreeType go on; any other value would stop the walk.
int MoveTo(const FT_Vector* p, void* pv)
{
    auto* pw = static_cast<OutlineWalk*>(pv);
    pw->Close();
    pw->Add(p, PT_MOVETO);
    pw->bOpen = true;
    return 0;
}

int LineTo(const FT_Vector* p, void* pv)
{
    static_cast<OutlineWalk*>(pv)->Add(p, PT_LINETO);
    return 0;
}

// The path has no type for a quadratic curve, so it is raised to a cubic one of the same shape.
// For x values of 0 at the start, 30 at the control point and 60 at the end, c1 is 20 and c2 is 60
// + 2 * (30 - 60) / 3 = 40.
int ConicTo(const FT_Vector* c, const FT_Vector* p, void* pv)
{
    auto* pw = static_cast<OutlineWalk*>(pv);
    // Copied before the first Add, which overwrites oLast.
    const FT_Vector p0 = pw->oLast;
    // The quadratic curve as a cubic one: control points two thirds of the
    // way to the quadratic control point.
    const FT_Vector c1{p0.x + (2 * (c->x - p0.x)) / 3, p0.y + (2 * (c->y - p0.y)) / 3};
    const FT_Vector c2{p->x + (2 * (c->x - p->x)) / 3, p->y + (2 * (c->y - p->y)) / 3};
    pw->Add(&c1, PT_BEZIERTO);
    pw->Add(&c2, PT_BEZIERTO);
    pw->Add(p, PT_BEZIERTO);
    return 0;
}

// The three points are added in order as one group. FlattenPath relies on that grouping: it reads
// a curve as three PT_BEZIERTO entries and takes the start from the point before them.
int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* p, void* pv)
{
    auto* pw = static_cast<OutlineWalk*>(pv);
    pw->Add(c1, PT_BEZIERTO);
    pw->Add(c2, PT_BEZIERTO);
    pw->Add(p, PT_BEZIERTO);
    return 0;
}

// The advance of a character in logical units.
double Advance(Font& oFont, char16_t ch)
{
    // Fonts are loaded at a fixed size of 64 pixels to the em, with advances in 1/64 pixel, so the
    // first division gives pixels and the rest scales to the font's own em. An advance of 2048 is
    // 32 pixels, half an em; with dEmPixels 16 that makes 8 logical units. A character that fails
    // to load counts as 0 wide.
    if (FT_Load_Char(oFont.pFace, ch, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) != 0)
        return 0;
    return oFont.pFace->glyph->advance.x / 64.0 * oFont.dEmPixels / 64.0;
}

}  // namespace

HDC CreateContextWithFacts(const DeviceFacts& oFacts)
{
    return NewContext(oFacts);
}

namespace
{

/// The DEVMODE's fields through dmDriverExtra.
constexpr DWORD s_cbSizeFields = offsetof(DEVMODEW, dmDriverExtra) + sizeof(WORD);
/// The DEVMODE's fields that make a context's facts, through dmYResolution.
constexpr DWORD s_cbFactFields = offsetof(DEVMODEW, dmYResolution) + sizeof(short);

/// The bytes of the DEVMODE that may be read: its dmSize + dmDriverExtra, and
/// never more than the `cbReceived` bytes its caller holds (0: not known,
/// the DEVMODE's own claim). 0 when none may be, and for a DEVMODE whose
/// dmSize ends before its own size fields: a copy of what it claims would not
/// hold the fields that tell its size.
DWORD ReadableSize(const DEVMODEW* pDevMode, DWORD cbReceived)
{
    if (pDevMode == nullptr || (cbReceived != 0 && cbReceived < s_cbSizeFields) ||
        pDevMode->dmSize < s_cbSizeFields)
        return 0;
    // Widened to DWORD before adding, so the sum of two 16-bit sizes cannot wrap. With dmSize 220,
    // dmDriverExtra 100 and 250 bytes received, 320 is claimed and 250 is returned.
    const DWORD cbClaimed = static_cast<DWORD>(pDevMode->dmSize) + pDevMode->dmDriverExtra;
    return cbReceived == 0 ? cbClaimed : std::min(cbClaimed, cbReceived);
}

/// The facts of a printer's context for the DEVMODE; those of no DEVMODE when
/// its readable bytes (see ReadableSize) end before the fields they come from.
/// A paper given by number alone has the size the context's driver (its
/// responder, when it has one) gives that number.
DeviceFacts FactsOf(const DEVMODEW* pDevMode, DWORD cbReceived, IEscapeResponder* poResponder,
                    const std::u16string& sDevice)
{
    DeviceFacts oFacts;
    if (ReadableSize(pDevMode, cbReceived) >= s_cbFactFields)
    {
        // dmPrintQuality may hold a negative quality code instead of a resolution, and the larger
        // of the two fields passes over it. Quality -4 with dmYResolution 600 gives 600; if
        // neither is positive, the resolution of a default DeviceFacts stays.
        const int iDpi = std::max<int>(pDevMode->dmPrintQuality, pDevMode->dmYResolution);
        if (iDpi > 0)
            oFacts.iDpiX = oFacts.iDpiY = iDpi;
        // Paper is measured in tenths of a millimetre; these are the sizes used when nothing below
        // supplies a better one. An explicit width and length win, but only with both flags set
        // and both values positive. Otherwise a paper number is put to the responder, whose answer
        // is taken only if both of its sizes are positive.
        int iWidth = 2159;
        int iLength = 2794;
        if ((pDevMode->dmFields & 0x8) != 0 && (pDevMode->dmFields & 0x4) != 0 &&
            pDevMode->dmPaperWidth > 0 && pDevMode->dmPaperLength > 0)
        {
            iWidth = pDevMode->dmPaperWidth;
            iLength = pDevMode->dmPaperLength;
        }
        else if ((pDevMode->dmFields & 0x2) != 0 && poResponder != nullptr)
        {
            int iPaperWidth = 0;
            int iPaperLength = 0;
            if (poResponder->GetPaperSize(sDevice.c_str(), pDevMode->dmPaperSize, iPaperWidth,
                                          iPaperLength) &&
                iPaperWidth > 0 && iPaperLength > 0)
            {
                iWidth = iPaperWidth;
                iLength = iPaperLength;
            }
        }
        // Swapped after the paper is settled, so landscape applies equally to the default, an
        // explicit size and a size from the responder.
        if (pDevMode->dmOrientation == 2)
            std::swap(iWidth, iLength);
        // There are 254 tenths of a millimetre to the inch. At 600 dpi the default paper becomes
        // 2159 * 600 / 254 = 5100 by 2794 * 600 / 254 = 6600 pixels, and each offset is 600 / 6 =
        // 100.
        oFacts.iPhysicalWidth = iWidth * oFacts.iDpiX / 254;
        oFacts.iPhysicalHeight = iLength * oFacts.iDpiY / 254;
        oFacts.iOffsetX = oFacts.iDpiX / 6;  // a sixth of an inch on each side
        oFacts.iOffsetY = oFacts.iDpiY / 6;
        oFacts.bColour = pDevMode->dmColor == 2;
    }
    return oFacts;
}

/// A copy of the DEVMODE's readable bytes (see ReadableSize).
std::vector<BYTE> DevmodeBytes(const DEVMODEW* pDevMode, DWORD cbReceived = 0)
{
    const DWORD cb = ReadableSize(pDevMode, cbReceived);
    if (cb == 0)
        return {};
    const auto* pb = reinterpret_cast<const BYTE*>(pDevMode);
    return std::vector<BYTE>(pb, pb + cb);
}

// Events that hand a DEVMODE or a DOCINFO over pass the address of a pointer
// to it, and the size of that pointer.
constexpr ULONG s_cbPointer = sizeof(void*);

/// Sends a document event of the context to its driver when the driver takes
/// it: every driver gets CREATEDCPRE, the others only when its filter names
/// them. SUCCESS for an event the driver does not take.
int SendEvent(Context& ro, HDC hdc, int iEvent, ULONG cbIn, void* pvIn, ULONG cbOut, void* pvOut)
{
    if (ro.hEventPrinter == nullptr)
        return DOCUMENTEVENT_SUCCESS;
    if (iEvent != DOCUMENTEVENT_CREATEDCPRE && !ro.fAllEvents && ro.setEvents.count(iEvent) == 0)
        return DOCUMENTEVENT_SUCCESS;
    return ro.fnEvent(ro.hEventPrinter, hdc, iEvent, cbIn, pvIn, cbOut, pvOut);
}

/// Asks the driver once which events it wants. A driver that answers no list
/// gets every event.
void QueryFilter(Context& ro)
{
    constexpr UINT kSlots = 32;
    // The buffer is the filter's header followed by room for 32 event numbers. It starts zeroed,
    // so a driver that answers SUCCESS without writing anything leaves cElementsReturned at 0 and
    // is treated as having given no list.
    std::vector<BYTE> vb(offsetof(DOCEVENT_FILTER, aDocEventCall) + kSlots * sizeof(DWORD), 0);
    auto* poFilter = reinterpret_cast<DOCEVENT_FILTER*>(vb.data());
    poFilter->cbSize = static_cast<UINT>(vb.size());
    poFilter->cElementsAllocated = kSlots;
    const int iAnswer = ro.fnEvent(ro.hEventPrinter, nullptr, DOCUMENTEVENT_QUERYFILTER, 0, nullptr,
                                   static_cast<ULONG>(vb.size()), poFilter);
    // A count above kSlots is also treated as no list, which keeps the loop below inside the
    // buffer. Returning here leaves fAllEvents true, so the driver receives all events.
    if (iAnswer != DOCUMENTEVENT_SUCCESS || poFilter->cElementsReturned == 0 ||
        poFilter->cElementsReturned > kSlots)
        return;
    ro.fAllEvents = false;
    for (UINT i = 0; i < poFilter->cElementsReturned; ++i)
        ro.setEvents.insert(static_cast<int>(poFilter->aDocEventCall[i]));
}

/// `cbDevMode`: the bytes of the application's DEVMODE its caller holds, 0
/// when not known.
HDC MakePrinterContext(const WCHAR* pszDriver, const WCHAR* pszDevice, const DEVMODEW* pDevMode,
                       DWORD cbDevMode, bool fInformation)
{
    if (pszDevice == nullptr || *pszDevice == 0)
        return nullptr;
    // A printer whose driver takes document events: the context holds a
    // handle of its own for them while it lives.
    Context oEvents;
    // The condition also stores fnEvent. A printer that opens but has no event function gets its
    // handle closed and set to null, the mark SendEvent uses for a context without events.
    if (OpenPrinter(pszDevice, &oEvents.hEventPrinter, nullptr) == ERROR_SUCCESS &&
        (oEvents.fnEvent = GetDocumentEventAnswer(oEvents.hEventPrinter)) == nullptr)
    {
        ClosePrinter(oEvents.hEventPrinter);
        oEvents.hEventPrinter = nullptr;
    }
    if (oEvents.hEventPrinter == nullptr)
        oEvents.fAllEvents = false;
    DEVMODEW* pDriverDevmode = nullptr;
    if (oEvents.hEventPrinter != nullptr)
    {
        QueryFilter(oEvents);
        DOCEVENT_CREATEDCPRE oPre{pszDriver, pszDevice, const_cast<DEVMODEW*>(pDevMode),
                                  fInformation ? TRUE : FALSE, cbDevMode};
        if (SendEvent(oEvents, nullptr, DOCUMENTEVENT_CREATEDCPRE, sizeof oPre, &oPre, s_cbPointer,
                      &pDriverDevmode) == DOCUMENTEVENT_FAILURE)
        {
            // Context has no destructor that closes the handle, so this exit has to do it.
            ClosePrinter(oEvents.hEventPrinter);
            return nullptr;
        }
    }
    // The driver's DEVMODE is its own whole; the application's is read only
    // within the bytes it handed over.
    const DEVMODEW* pUsed = pDriverDevmode != nullptr ? pDriverDevmode : pDevMode;
    // A size of 0 makes ReadableSize go by the DEVMODE's own sizes. The application's byte count
    // says nothing about a DEVMODE the driver allocated, so it must not be carried over to it.
    const DWORD cbUsed = pDriverDevmode != nullptr ? 0 : cbDevMode;
    IEscapeResponder* poResponder = ResponderOfDriver(pszDriver, pszDevice);
    HDC hdc = NewContext(FactsOf(pUsed, cbUsed, poResponder, pszDevice), pszDevice, poResponder);
    Context& ro = *static_cast<Context*>(hdc);
    // The new context takes over the printer handle, and DeleteDC closes it. oEvents goes out of
    // scope without touching it.
    ro.hEventPrinter = oEvents.hEventPrinter;
    ro.fnEvent = oEvents.fnEvent;
    ro.setEvents = std::move(oEvents.setEvents);
    ro.fAllEvents = oEvents.fAllEvents;
    ro.fInformation = fInformation;
    ro.vbDevmode = DevmodeBytes(pUsed, cbUsed);
    if (poResponder != nullptr)
        poResponder->OnCreateContext(hdc, pUsed);
    // The driver's DEVMODE was copied above: at CREATEDCPOST the driver may
    // free it.
    SendEvent(ro, hdc, DOCUMENTEVENT_CREATEDCPOST, s_cbPointer, &pDriverDevmode, 0, nullptr);
    return hdc;
}

}  // namespace

HDC CreateDCW(const WCHAR* pszDriver, const WCHAR* pszDevice, const WCHAR*,
              const DEVMODEW* pDevMode)
{
    return MakePrinterContext(pszDriver, pszDevice, pDevMode, 0, false);
}

HDC CreateDCW(const WCHAR* pszDriver, const WCHAR* pszDevice, const WCHAR*,
              const DEVMODEW* pDevMode, DWORD cbDevMode)
{
    // The size is passed on only together with a DEVMODE; with a null one there is nothing to
    // measure.
    return MakePrinterContext(pszDriver, pszDevice, pDevMode, pDevMode == nullptr ? 0 : cbDevMode,
                              false);
}

HDC CreateICW(const WCHAR* pszDriver, const WCHAR* pszDevice, const WCHAR*,
              const DEVMODEW* pDevMode)
{
    return MakePrinterContext(pszDriver, pszDevice, pDevMode, 0, true);
}

HDC CreateICW(const WCHAR* pszDriver, const WCHAR* pszDevice, const WCHAR*,
              const DEVMODEW* pDevMode, DWORD cbDevMode)
{
    return MakePrinterContext(pszDriver, pszDevice, pDevMode, pDevMode == nullptr ? 0 : cbDevMode,
                              true);
}

// Stricter than creation: a DEVMODE that claims more than the bytes received is refused outright
// rather than read in part. That allows the other overload to go by the DEVMODE's own sizes. A
// null DEVMODE passes through.
HDC ResetDCW(HDC hdc, const DEVMODEW* pDevMode, DWORD cbDevMode)
{
    if (pDevMode != nullptr &&
        (cbDevMode < s_cbSizeFields || pDevMode->dmSize < s_cbSizeFields ||
         static_cast<DWORD>(pDevMode->dmSize) + pDevMode->dmDriverExtra > cbDevMode))
        return nullptr;
    return ResetDCW(hdc, pDevMode);
}

// Replaces the facts and the stored DEVMODE of a context while the handle, drawing state, log and
// any running job stay as they are. The driver may refuse at RESETDCPRE, before anything has
// changed, or supply a DEVMODE of its own, which then takes precedence. With none from either side
// the facts are kept, yet RESETDCPOST is still sent.
HDC ResetDCW(HDC hdc, const DEVMODEW* pDevMode)
{
    Context* po = ToContext(hdc);
    if (po == nullptr)
        return nullptr;
    DEVMODEW* pApplication = const_cast<DEVMODEW*>(pDevMode);
    DEVMODEW* pDriverDevmode = nullptr;
    if (SendEvent(*po, hdc, DOCUMENTEVENT_RESETDCPRE, s_cbPointer, &pApplication, s_cbPointer,
                  &pDriverDevmode) == DOCUMENTEVENT_FAILURE)
        return nullptr;
    const DEVMODEW* pUsed = pDriverDevmode != nullptr ? pDriverDevmode : pDevMode;
    if (pUsed != nullptr)
    {
        // Both copies are made before RESETDCPOST, after which the driver's DEVMODE is no longer
        // read.
        po->oFacts = FactsOf(pUsed, 0, po->poResponder, po->sDevice);
        po->vbDevmode = DevmodeBytes(pUsed);
    }
    SendEvent(*po, hdc, DOCUMENTEVENT_RESETDCPOST, s_cbPointer, &pDriverDevmode, 0, nullptr);
    return hdc;
}

std::vector<BYTE> GetContextDevmode(HDC hdc)
{
    Context* po = ToContext(hdc);
    return po != nullptr ? po->vbDevmode : std::vector<BYTE>{};
}

// Names are upper-cased here and in ResponderOfDriver, so case does not matter. A null responder
// removes the entry. Either change affects contexts created afterwards, since a context looks its
// responder up once.
void SetEscapeResponder(std::u16string_view sDriverName, IEscapeResponder* poResponder)
{
    Registry& o = Objects();
    std::lock_guard<std::mutex> oGuard(o.oLock);
    if (poResponder != nullptr)
        o.mResponders[UpperCase(sDriverName)] = poResponder;
    else
        o.mResponders.erase(UpperCase(sDriverName));
}

// Ends the context in the reverse of its creation. The job is aborted first, while the context can
// still send events, and DELETEDC goes out before the printer handle it travels with is closed.
// Selected pens, brushes, fonts and bitmaps are not freed, as the context does not own them.
bool DeleteDC(HDC hdc)
{
    Context* po = ToContext(hdc);
    if (po == nullptr)
        return false;
    // A document left running is abandoned, as its application ended it.
    if (po->dwJobId != 0)
        AbortDoc(hdc);
    SendEvent(*po, hdc, DOCUMENTEVENT_DELETEDC, 0, nullptr, 0, nullptr);
    if (po->hEventPrinter != nullptr)
        ClosePrinter(po->hEventPrinter);
    if (po->poResponder != nullptr)
        po->poResponder->OnDeleteContext(hdc);
    // Locked only now: AbortDoc above looks the handle up again through ToContext, and a responder
    // may do the same, which would deadlock on a lock already held.
    Registry& o = Objects();
    std::lock_guard<std::mutex> oGuard(o.oLock);
    if (o.setContexts.erase(hdc) == 0)
        return false;
    delete static_cast<Context*>(hdc);
    return true;
}

int GetDeviceCaps(HDC hdc, int iIndex)
{
    Context* po = ToContext(hdc);
    if (po == nullptr)
        return 0;
    const DeviceFacts& f = po->oFacts;
    switch (iIndex)
    {
        case TECHNOLOGY:
            return f.iTechnology;
        case HORZRES:
        case DESKTOPHORZRES:
            // The printable width is the physical width less the offset on both sides: 5100 - 2 *
            // 100 = 4900 at 600 dpi on the default paper. An index not listed answers 0, the same
            // as an unknown context.
            return f.iPhysicalWidth - 2 * f.iOffsetX;
        case VERTRES:
        case DESKTOPVERTRES:
            return f.iPhysicalHeight - 2 * f.iOffsetY;
        case LOGPIXELSX:
            return f.iDpiX;
        case LOGPIXELSY:
            return f.iDpiY;
        case PHYSICALWIDTH:
            return f.iPhysicalWidth;
        case PHYSICALHEIGHT:
            return f.iPhysicalHeight;
        case PHYSICALOFFSETX:
            return f.iOffsetX;
        case PHYSICALOFFSETY:
            return f.iOffsetY;
        default:
            return 0;
    }
}

int ExtEscape(HDC hdc, int iCode, int cbIn, const void* pvIn, int cbOut, void* pvOut)
{
    Context* po = ToContext(hdc);
    if (po == nullptr)
        return 0;
    EscapeRecord oRecord{iCode, {}};
    if (pvIn != nullptr && cbIn > 0)
        oRecord.vbData.assign(static_cast<const BYTE*>(pvIn),
                              static_cast<const BYTE*>(pvIn) + cbIn);
    // Recorded before the responder is asked, so GetEscapes shows the escape whatever the answer
    // is. The input is copied, since the caller's buffer need not outlast the call. Without a
    // responder an escape counts as done and returns 1.
    po->vEscapes.push_back(std::move(oRecord));
    if (po->poResponder != nullptr)
        return po->poResponder->OnEscape(hdc, iCode, cbIn, pvIn, cbOut, pvOut);
    return 1;
}

// Starts a job and returns its id, or -1. Contexts without a device name and information contexts
// cannot print. The printer is opened only for the call that starts the job; later steps open it
// again by name and find the job by dwJobId.
int StartDocW(HDC hdc, const DOCINFOW* pInfo)
{
    Context* po = ToContext(hdc);
    if (po == nullptr || po->sDevice.empty() || po->fInformation)
        return -1;
    // The driver sees the description and may change it (hide the name).
    DOCINFOW oInfo{sizeof oInfo, nullptr, nullptr, nullptr, 0};
    if (pInfo != nullptr)
        oInfo = *pInfo;
    // The driver receives the address of this pointer and can edit oInfo through it. The edits
    // count because the job below is started from oInfo, while the caller's own DOCINFOW is left
    // as it was.
    DOCINFOW* poInfo = &oInfo;
    if (SendEvent(*po, hdc, DOCUMENTEVENT_STARTDOC, s_cbPointer, &poInfo, 0, nullptr) ==
        DOCUMENTEVENT_FAILURE)
        return -1;
    HANDLE hPrinter = nullptr;
    if (OpenPrinter(po->sDevice.c_str(), &hPrinter, nullptr) != ERROR_SUCCESS)
        return -1;
    DWORD dwJobId = 0;
    const DWORD dwError =
        StartDocPrinter(hPrinter, oInfo.lpszDocName, oInfo.lpszDatatype, &dwJobId);
    ClosePrinter(hPrinter);
    if (dwError != ERROR_SUCCESS || dwJobId > 0x7FFFFFFF)
        return -1;
    // Set before the responder and STARTDOCPOST hear of the job. A nonzero dwJobId is what marks a
    // document as running, and AbortDoc below would do nothing without it.
    po->dwJobId = dwJobId;
    po->cPages = 0;
    Log(*po, "startdoc " + std::to_string(dwJobId));
    if (po->poResponder != nullptr)
        po->poResponder->OnStartDoc(hdc, dwJobId, oInfo.lpszOutput);
    if (SendEvent(*po, hdc, DOCUMENTEVENT_STARTDOCPOST, sizeof dwJobId, &dwJobId, 0, nullptr) ==
        DOCUMENTEVENT_FAILURE)
    {
        AbortDoc(hdc);
        return -1;
    }
    return static_cast<int>(dwJobId);
}

// Needs a running document and no open page. The driver is asked first, so a page it refuses is
// neither counted nor opened. cPages therefore holds the pages actually begun, the number EndDoc
// reports.
int StartPage(HDC hdc)
{
    Context* po = ToContext(hdc);
    if (po == nullptr || po->dwJobId == 0 || po->fInPage)
        return 0;
    if (SendEvent(*po, hdc, DOCUMENTEVENT_STARTPAGE, 0, nullptr, 0, nullptr) ==
        DOCUMENTEVENT_FAILURE)
        return 0;
    po->fInPage = true;
    ++po->cPages;
    if (po->poResponder != nullptr)
        po->poResponder->OnPage(hdc, false);
    return 1;
}

int EndPage(HDC hdc)
{
    Context* po = ToContext(hdc);
    if (po == nullptr || !po->fInPage)
        return 0;
    // The page is over from here on, even if the driver then answers ENDPAGE with FAILURE and the
    // call returns 0. The responder hears of the end before the driver's event function does.
    po->fInPage = false;
    if (po->poResponder != nullptr)
        po->poResponder->OnPage(hdc, true);
    if (SendEvent(*po, hdc, DOCUMENTEVENT_ENDPAGE, 0, nullptr, 0, nullptr) == DOCUMENTEVENT_FAILURE)
        return 0;
    return 1;
}

// Finishes the job: an open page is ended first, then ENDDOC and the responder follow, and only
// then is the print system told with the page count. dwJobId is cleared after those steps, so they
// still see a running document, whereas ENDDOCPOST arrives when it is over.
int EndDoc(HDC hdc)
{
    Context* po = ToContext(hdc);
    if (po == nullptr || po->dwJobId == 0)
        return -1;
    if (po->fInPage)
        EndPage(hdc);
    SendEvent(*po, hdc, DOCUMENTEVENT_ENDDOC, 0, nullptr, 0, nullptr);
    if (po->poResponder != nullptr)
        po->poResponder->OnEndDoc(hdc, false);
    // A job the driver deleted while it ran stays deleted.
    HANDLE hPrinter = nullptr;
    if (OpenPrinter(po->sDevice.c_str(), &hPrinter, nullptr) == ERROR_SUCCESS)
    {
        EndDocPrinter(hPrinter, po->dwJobId, po->cPages);
        ClosePrinter(hPrinter);
    }
    Log(*po, "enddoc " + std::to_string(po->dwJobId));
    po->dwJobId = 0;
    SendEvent(*po, hdc, DOCUMENTEVENT_ENDDOCPOST, 0, nullptr, 0, nullptr);
    return 1;
}

// Drops the job by deleting it from the printer instead of ending it. An open page is simply
// forgotten, with no ENDPAGE event and no OnPage call. The responder gets the same OnEndDoc as for
// a normal end, with true to mark the abort.
int AbortDoc(HDC hdc)
{
    Context* po = ToContext(hdc);
    if (po == nullptr || po->dwJobId == 0)
        return -1;
    po->fInPage = false;
    SendEvent(*po, hdc, DOCUMENTEVENT_ABORTDOC, 0, nullptr, 0, nullptr);
    if (po->poResponder != nullptr)
        po->poResponder->OnEndDoc(hdc, true);
    HANDLE hPrinter = nullptr;
    if (OpenPrinter(po->sDevice.c_str(), &hPrinter, nullptr) == ERROR_SUCCESS)
    {
        SetJob(hPrinter, po->dwJobId, 0, nullptr, JOB_CONTROL_DELETE);
        ClosePrinter(hPrinter);
    }
    Log(*po, "abortdoc " + std::to_string(po->dwJobId));
    po->dwJobId = 0;
    return 1;
}

std::vector<EscapeRecord> GetEscapes(HDC hdc)
{
    Context* po = ToContext(hdc);
    return po != nullptr ? po->vEscapes : std::vector<EscapeRecord>{};
}

std::vector<std::string> GetDrawingLog(HDC hdc)
{
    Context* po = ToContext(hdc);
    return po != nullptr ? po->vLog : std::vector<std::string>{};
}

int SaveDC(HDC hdc)
{
    Context* po = ToContext(hdc);
    if (po == nullptr)
        return 0;
    po->vSaved.push_back(po->oState);
    // The depth after the push serves as the number of this save, counted from 1, which leaves 0
    // free to mean failure.
    return static_cast<int>(po->vSaved.size());
}

bool RestoreDC(HDC hdc, int iSaved)
{
    Context* po = ToContext(hdc);
    if (po == nullptr || po->vSaved.empty())
        return false;
    // A negative value counts back from the last save.
    const int iIndex = iSaved < 0 ? static_cast<int>(po->vSaved.size()) + iSaved : iSaved - 1;
    if (iIndex < 0 || iIndex >= static_cast<int>(po->vSaved.size()))
        return false;
    po->oState = po->vSaved[static_cast<std::size_t>(iIndex)];
    // The restored save is dropped together with all later ones, so its number cannot be used
    // again until another SaveDC reaches that depth.
    po->vSaved.resize(static_cast<std::size_t>(iIndex));
    return true;
}

int SetMapMode(HDC hdc, int iMode)
{
    Context* po = ToContext(hdc);
    if (po == nullptr)
        return 0;
    // Like the other setters of a single value below, it stores the new one and returns the old,
    // with 0 for an unknown context. TextOutW places points at the x and y it is given, so map
    // mode and origins do not move them.
    return std::exchange(po->oState.iMapMode, iMode);
}

bool SetWindowOrgEx(HDC hdc, int x, int y, POINT* pOld)
{
    Context* po = ToContext(hdc);
    if (po == nullptr)
        return false;
    if (pOld != nullptr)
        *pOld = po->oState.oWindowOrigin;
    po->oState.oWindowOrigin = {x, y};
    return true;
}

bool SetViewportOrgEx(HDC hdc, int x, int y, POINT* pOld)
{
    Context* po = ToContext(hdc);
    if (po == nullptr)
        return false;
    if (pOld != nullptr)
        *pOld = po->oState.oViewportOrigin;
    po->oState.oViewportOrigin = {x, y};
    return true;
}

bool OffsetViewportOrgEx(HDC hdc, int dx, int dy, POINT* pOld)
{
    Context* po = ToContext(hdc);
    if (po == nullptr)
        return false;
    if (pOld != nullptr)
        *pOld = po->oState.oViewportOrigin;
    po->oState.oViewportOrigin.x += dx;
    po->oState.oViewportOrigin.y += dy;
    return true;
}

UINT SetTextAlign(HDC hdc, UINT uiAlign)
{
    Context* po = ToContext(hdc);
    return po == nullptr ? 0 : std::exchange(po->oState.uiTextAlign, uiAlign);
}

int SetBkMode(HDC hdc, int iMode)
{
    Context* po = ToContext(hdc);
    return po == nullptr ? 0 : std::exchange(po->oState.iBkMode, iMode);
}

int SetROP2(HDC hdc, int iRop)
{
    Context* po = ToContext(hdc);
    return po == nullptr ? 0 : std::exchange(po->oState.iRop2, iRop);
}

COLORREF SetTextColor(HDC hdc, COLORREF cr)
{
    Context* po = ToContext(hdc);
    return po == nullptr ? 0 : std::exchange(po->oState.crText, cr);
}

int SetGraphicsMode(HDC hdc, int iMode)
{
    Context* po = ToContext(hdc);
    return po == nullptr ? 0 : std::exchange(po->oState.iGraphicsMode, iMode);
}

// The transform goes to the log and not into State, so it does not affect the points TextOutW
// collects, and RestoreDC does not undo it. IntersectClipRect treats its rectangle the same way.
bool ModifyWorldTransformRight(HDC hdc, const float afTransform[6])
{
    Context* po = ToContext(hdc);
    if (po == nullptr)
        return false;
    char sz[160];
    std::snprintf(sz, sizeof(sz), "transform %.4f %.4f %.4f %.4f %.1f %.1f", afTransform[0],
                  afTransform[1], afTransform[2], afTransform[3], afTransform[4], afTransform[5]);
    Log(*po, sz);
    return true;
}

bool IntersectClipRect(HDC hdc, int iLeft, int iTop, int iRight, int iBottom)
{
    Context* po = ToContext(hdc);
    if (po == nullptr)
        return false;
    char sz[96];
    std::snprintf(sz, sizeof(sz), "clip %d %d %d %d", iLeft, iTop, iRight, iBottom);
    Log(*po, sz);
    return true;
}

// Opens a FreeType face for the family and works out the em height that text is scaled by. The
// face is loaded at one fixed size whatever height is asked for, and dEmPixels carries the real
// size into Advance, the metrics and TextOutW.
HGDIOBJ CreateFontIndirectW(const LOGFONTW* pFont)
{
    if (pFont == nullptr)
        return nullptr;
    Registry& o = Objects();
    // The search stops at the end of the array, so a face name that fills all of lfFaceName
    // without a terminator is still read within bounds.
    const std::u16string_view sFace(
        pFont->lfFaceName,
        std::find(pFont->lfFaceName, pFont->lfFaceName + LF_FACESIZE, u'\0') - pFont->lfFaceName);
    const std::string sFile = FaceFileFor(Utf16ToUtf8(sFace));
    auto poFont = std::make_unique<Font>();
    poFont->oLogFont = *pFont;
    {
        // The library is started by the first font and shared by later ones, so starting it and
        // opening a face both happen under the lock. FaceFileFor takes the same lock and therefore
        // has to be called before this block.
        std::lock_guard<std::mutex> oGuard(o.oLock);
        if (o.pLibrary == nullptr && FT_Init_FreeType(&o.pLibrary) != 0)
            return nullptr;
        if (FT_New_Face(o.pLibrary, sFile.c_str(), 0, &poFont->pFace) != 0)
            return nullptr;
    }
    FT_Face pFace = poFont->pFace;
    double dEm = std::abs(pFont->lfHeight);
    // A negative height is already the em height and only loses its sign. A positive one is scaled
    // down from the cell: with 2048 units to the em, ascender 1900 and descender -500, a height of
    // 20 gives 20 * 2048 / 2400, about 17.07.
    if (pFont->lfHeight > 0 && pFace->units_per_EM > 0)
    {
        // A positive height is the cell (ascent and descent) height.
        const double dCell = static_cast<double>(pFace->ascender - pFace->descender);
        if (dCell > 0)
            dEm = dEm * pFace->units_per_EM / dCell;
    }
    // A height of 0 asks for a default size; it also must not reach the scaling, where text would
    // shrink to nothing.
    if (dEm == 0)
        dEm = 16;
    // The size set next is 64 points at 72 dpi, so 64 pixels or 4096 units of 1/64 pixel to the
    // em. The 64.0 * 64.0 in TextOutW and the two divisions in Advance undo exactly this size, so
    // the three have to change together.
    poFont->dEmPixels = dEm;
    // Outlines come at 64 units per logical unit's 1/64: em = 64 x 64 units.
    FT_Set_Char_Size(pFace, 0, FT_F26Dot6{64} * 64, 72, 72);
    Font* pRaw = poFont.release();
    std::lock_guard<std::mutex> oGuard(o.oLock);
    o.setFonts.insert(pRaw);
    return pRaw;
}

HGDIOBJ CreatePen(int iStyle, int iWidth, COLORREF cr)
{
    if (iStyle != PS_SOLID)
        return nullptr;
    // A width of 0 or less becomes 1, the width of a default Pen. Styles other than PS_SOLID were
    // refused above.
    auto* po = new Pen{std::max(iWidth, 1), cr};
    Registry& o = Objects();
    std::lock_guard<std::mutex> oGuard(o.oLock);
    o.setPens.insert(po);
    return po;
}

HGDIOBJ CreateSolidBrush(COLORREF cr)
{
    auto* po = new Brush{false, cr, {}};
    Registry& o = Objects();
    std::lock_guard<std::mutex> oGuard(o.oLock);
    o.setBrushes.insert(po);
    return po;
}

HGDIOBJ CreateMonochromePatternBrush(const BYTE (&abRows)[8])
{
    auto* po = new Brush{true, 0, {}};
    std::copy(std::begin(abRows), std::end(abRows), po->abRows.begin());
    Registry& o = Objects();
    std::lock_guard<std::mutex> oGuard(o.oLock);
    o.setBrushes.insert(po);
    return po;
}

// Finds out what kind of object the handle names by trying the tables in turn, then swaps it into
// the matching slot. Null comes back both when the handle is refused and when nothing of that kind
// had been selected, so it does not by itself mean failure.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ hObject)
{
    Context* po = ToContext(hdc);
    if (po == nullptr)
        return nullptr;
    LONG iWidth = 0;
    LONG iHeight = 0;
    WORD wBits = 0;
    // Bitmaps go into memory contexts alone; for another context the handle falls through to the
    // tables below, which do not hold it. The bitmap table has its own lock, which is not held
    // together with the registry's here.
    if (po->fMemory && gdiinternal::GetBitmapSize(hObject, iWidth, iHeight, wBits))
        return std::exchange(po->oState.hBitmap, hObject);
    {
        // The block ends before ToFont is called, because ToFont takes the same lock.
        Registry& o = Objects();
        std::lock_guard<std::mutex> oGuard(o.oLock);
        if (o.setPens.count(hObject) != 0)
            return std::exchange(po->oState.poPen, static_cast<Pen*>(hObject));
        if (o.setBrushes.count(hObject) != 0)
            return std::exchange(po->oState.poBrush, static_cast<Brush*>(hObject));
    }
    Font* poFont = ToFont(hObject);
    if (poFont == nullptr)
        return nullptr;
    return std::exchange(po->oState.poFont, poFont);
}

namespace
{

/// The current and saved states of every live context, so that none keeps
/// an object that is gone. Called under the registry's lock.
std::vector<State*> EveryState(Registry& o)
{
    std::vector<State*> vpo;
    for (void* pv : o.setContexts)
    {
        auto* po = static_cast<Context*>(pv);
        vpo.push_back(&po->oState);
        for (State& oSaved : po->vSaved)
            vpo.push_back(&oSaved);
    }
    return vpo;
}

}  // namespace

// Removes the object from its table, clears it from the current and saved states of the live
// contexts, and frees it. A deleted object may thus still be selected: the context falls back to
// having none. The registry lock is held throughout, with the bitmap lock taken inside it by
// DeleteBitmap, so code holding the bitmap lock must not ask for the registry's.
bool DeleteObject(HGDIOBJ hObject)
{
    Registry& o = Objects();
    std::lock_guard<std::mutex> oGuard(o.oLock);
    if (gdiinternal::DeleteBitmap(hObject))
    {
        for (State* po : EveryState(o))
        {
            if (po->hBitmap == hObject)
                po->hBitmap = nullptr;
        }
        return true;
    }
    if (o.setPens.erase(hObject) != 0)
    {
        for (State* po : EveryState(o))
        {
            if (po->poPen == hObject)
                po->poPen = nullptr;
        }
        delete static_cast<Pen*>(hObject);
        return true;
    }
    if (o.setBrushes.erase(hObject) != 0)
    {
        for (State* po : EveryState(o))
        {
            if (po->poBrush == hObject)
                po->poBrush = nullptr;
        }
        delete static_cast<Brush*>(hObject);
        return true;
    }
    if (o.setFonts.erase(hObject) == 0)
        return false;
    auto* poFont = static_cast<Font*>(hObject);
    // The face belongs to the font and is given back to FreeType under the lock that also guards
    // opening faces.
    FT_Done_Face(poFont->pFace);
    for (State* po : EveryState(o))
    {
        if (po->poFont == poFont)
            po->poFont = nullptr;
    }
    delete poFont;
    return true;
}

bool GetTextMetricsW(HDC hdc, TEXTMETRICW* pMetrics)
{
    Context* po = ToContext(hdc);
    if (po == nullptr || pMetrics == nullptr || po->oState.poFont == nullptr)
        return false;
    const Font& oFont = *po->oState.poFont;
    // Ascender and descender are in the font's design units, so they need this factor and not the
    // one for loaded glyphs. With em 16 and 2048 units, an ascender of 1900 gives 15 and a
    // descender of -500 gives 4; the height is 19 and the internal leading 19 - 16 = 3.
    const double dUnit = oFont.dEmPixels / oFont.pFace->units_per_EM;
    *pMetrics = TEXTMETRICW{};
    pMetrics->tmAscent = static_cast<LONG>(std::lround(oFont.pFace->ascender * dUnit));
    pMetrics->tmDescent = static_cast<LONG>(std::lround(-oFont.pFace->descender * dUnit));
    pMetrics->tmHeight = pMetrics->tmAscent + pMetrics->tmDescent;
    pMetrics->tmInternalLeading =
        std::max<LONG>(0, pMetrics->tmHeight - static_cast<LONG>(std::lround(oFont.dEmPixels)));
    // The two widths are taken from the em, half of it and all of it, and not measured from
    // glyphs.
    pMetrics->tmAveCharWidth = static_cast<LONG>(std::lround(oFont.dEmPixels / 2));
    pMetrics->tmMaxCharWidth = static_cast<LONG>(std::lround(oFont.dEmPixels));
    pMetrics->tmWeight = oFont.oLogFont.lfWeight;
    return true;
}

bool GetTextExtentPoint32W(HDC hdc, const WCHAR* pszText, int cch, SIZE* pSize)
{
    Context* po = ToContext(hdc);
    if (po == nullptr || pSize == nullptr || cch < 0 || (pszText == nullptr && cch > 0) ||
        po->oState.poFont == nullptr)
        return false;
    Font& oFont = *po->oState.poFont;
    double dWidth = 0;
    // The advances are added unrounded and rounded once at the end, so small errors do not pile up
    // over a long text. Empty text is valid: its width is 0 and its height that of the font.
    for (int i = 0; i < cch; ++i)
        dWidth += Advance(oFont, pszText[i]);
    const double dUnit = oFont.dEmPixels / oFont.pFace->units_per_EM;
    pSize->cx = static_cast<LONG>(std::lround(dWidth));
    // Ascent and descent are rounded separately, as in GetTextMetricsW, so cy equals tmHeight for
    // the same font.
    pSize->cy = static_cast<LONG>(std::lround(oFont.pFace->ascender * dUnit) +
                                  std::lround(-oFont.pFace->descender * dUnit));
    return true;
}

// Measures one line, shortens it with an ellipsis if asked, then either reports its width in pRect
// or logs it. A negative cch means the text is null-terminated. The result is the text height;
// only the right edge of pRect is ever changed, and only with DT_CALCRECT.
int DrawTextW(HDC hdc, WCHAR* pszText, int cch, RECT* pRect, UINT uiFormat)
{
    Context* po = ToContext(hdc);
    if (po == nullptr || pszText == nullptr || pRect == nullptr || po->oState.poFont == nullptr)
        return 0;
    if (cch < 0)
        cch = static_cast<int>(std::char_traits<char16_t>::length(pszText));
    const LONG lAvailable = pRect->right - pRect->left;
    SIZE oSize{};
    GetTextExtentPoint32W(hdc, pszText, cch, &oSize);
    std::u16string sShown(pszText, static_cast<std::size_t>(cch));
    if (oSize.cx > lAvailable && (uiFormat & DT_END_ELLIPSIS) != 0)
    {
        // The longest start that fits with the ellipsis; at least the ellipsis.
        int cchKept = cch;
        SIZE oTry{};
        // Drops one character a turn and measures the rest together with the dots, because the
        // dots take up width too. The loop stops at 0 characters even if the dots alone are too
        // wide, and oTry then holds the size of what is shown.
        do
        {
            --cchKept;
            std::u16string sTry(pszText, static_cast<std::size_t>(cchKept));
            sTry += u"...";
            GetTextExtentPoint32W(hdc, sTry.data(), static_cast<int>(sTry.size()), &oTry);
        } while (cchKept > 0 && oTry.cx > lAvailable);
        sShown.assign(pszText, static_cast<std::size_t>(cchKept));
        sShown += u"...";
        oSize = oTry;
        // Writes back into the caller's buffer. At least one character was dropped and three dots
        // and a terminator are added, so the buffer needs room for up to cch + 3 characters.
        if ((uiFormat & DT_MODIFYSTRING) != 0)
        {
            std::copy(sShown.begin(), sShown.end(), pszText);
            pszText[sShown.size()] = u'\0';
        }
    }
    if ((uiFormat & DT_CALCRECT) != 0)
        pRect->right = pRect->left + oSize.cx;
    else
        Log(*po, "text " + Utf16ToUtf8(sShown));
    return oSize.cy;
}

// Starts an empty path and discards whatever was collected before, finished or not. From here
// until EndPath, TextOutW adds outlines instead of writing to the log.
bool BeginPath(HDC hdc)
{
    Context* po = ToContext(hdc);
    if (po == nullptr)
        return false;
    po->bInPath = true;
    po->bPathClosed = false;
    po->vPoints.clear();
    po->vTypes.clear();
    return true;
}

bool EndPath(HDC hdc)
{
    Context* po = ToContext(hdc);
    if (po == nullptr || !po->bInPath)
        return false;
    po->bInPath = false;
    po->bPathClosed = true;
    return true;
}

bool AbortPath(HDC hdc)
{
    Context* po = ToContext(hdc);
    if (po == nullptr)
        return false;
    po->bInPath = false;
    po->bPathClosed = false;
    po->vPoints.clear();
    po->vTypes.clear();
    return true;
}

// Outside a path the text is only logged, and no font is needed. Inside one, the glyph outlines
// are added to the context's path, so a selected font is required. Characters are laid along a
// baseline turned by lfEscapement, with dPen as the distance covered so far.
bool TextOutW(HDC hdc, int x, int y, const WCHAR* pszText, int cch)
{
    Context* po = ToContext(hdc);
    if (po == nullptr || pszText == nullptr || cch < 0)
        return false;
    if (!po->bInPath)
    {
        Log(*po,
            "text " + Utf16ToUtf8(std::u16string_view(pszText, static_cast<std::size_t>(cch))));
        return true;
    }
    Font* poFont = po->oState.poFont;
    if (poFont == nullptr)
        return false;
    // lfEscapement counts tenths of a degree, so 1800 is half a turn and 900 gives pi / 2, text
    // running up the page.
    const double dAngle = poFont->oLogFont.lfEscapement * 3.14159265358979 / 1800.0;
    const double dCos = std::cos(dAngle);
    const double dSin = std::sin(dAngle);
    double dWidth = 0;
    // The whole width must be known before the first glyph is placed, since centring moves the
    // start back by half of it. That takes a pass of its own, because a face holds one loaded
    // glyph at a time.
    for (int i = 0; i < cch; ++i)
        dWidth += Advance(*poFont, pszText[i]);
    double dPen = 0;
    // The alignment constants share bits, so the masked value is compared with the whole constant;
    // a test for nonzero would also take right alignment for centred.
    if ((po->oState.uiTextAlign & TA_CENTER) == TA_CENTER)
        dPen = -dWidth / 2;
    double dRise = 0;  // baseline alignment is the reference; top alignment moves down
    if ((po->oState.uiTextAlign & TA_BASELINE) != TA_BASELINE)
        dRise = poFont->pFace->ascender * poFont->dEmPixels / poFont->pFace->units_per_EM;
    const double dScale = poFont->dEmPixels / (64.0 * 64.0);
    FT_Outline_Funcs oFuncs{};
    oFuncs.move_to = MoveTo;
    oFuncs.line_to = LineTo;
    oFuncs.conic_to = ConicTo;
    oFuncs.cubic_to = CubicTo;
    for (int i = 0; i < cch; ++i)
    {
        // A character that cannot be loaded is skipped and does not move the pen, which agrees
        // with the width of 0 that Advance gives it.
        if (FT_Load_Char(poFont->pFace, pszText[i], FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) != 0)
            continue;
        OutlineWalk oWalk{po, dScale, 0, 0, dCos, dSin};
        // The pen moves the origin along the turned baseline and dRise moves it at right angles to
        // that. Unturned, this is (x + dPen, y + dRise): with top alignment the baseline lies one
        // ascent below y.
        oWalk.dOriginX = x + dPen * dCos + dRise * dSin;
        oWalk.dOriginY = y - dPen * dSin + dRise * dCos;
        FT_Outline_Decompose(&poFont->pFace->glyph->outline, &oFuncs, &oWalk);
        // Closes the last contour, for which no further MoveTo comes.
        oWalk.Close();
        dPen += poFont->pFace->glyph->advance.x * dScale;
    }
    return true;
}

int GetPath(HDC hdc, POINT* pPoints, BYTE* pTypes, int nSize)
{
    Context* po = ToContext(hdc);
    if (po == nullptr || !po->bPathClosed)
        return -1;
    const int n = static_cast<int>(po->vPoints.size());
    // A missing buffer or a size of 0 asks for the number of points, so callers can size both
    // arrays and call again. A buffer that is too small gets -1 and nothing is written. Reading
    // does not use the path up.
    if (pPoints == nullptr || pTypes == nullptr || nSize == 0)
        return n;
    if (nSize < n)
        return -1;
    std::copy(po->vPoints.begin(), po->vPoints.end(), pPoints);
    std::copy(po->vTypes.begin(), po->vTypes.end(), pTypes);
    return n;
}

// Replaces each curve by eight straight lines and copies the other points unchanged. One move and
// one curve, 4 points, become 1 + 8 = 9. The path stays ended, so it can still be read or painted.
bool FlattenPath(HDC hdc)
{
    Context* po = ToContext(hdc);
    if (po == nullptr || !po->bPathClosed)
        return false;
    std::vector<POINT> vPoints;
    std::vector<BYTE> vTypes;
    for (std::size_t i = 0; i < po->vPoints.size(); ++i)
    {
        const BYTE byType = po->vTypes[i];
        // The close flag is masked off before the type is compared, since it may be set on a
        // curve's point. The other tests make sure that both further points and a start point
        // exist.
        if ((byType & ~PT_CLOSEFIGURE) == PT_BEZIERTO && i + 2 < po->vPoints.size() && i > 0)
        {
            // The start is the last point already written, which is the end of the previous line
            // or curve.
            const POINT p0 = vPoints.back();
            const POINT c1 = po->vPoints[i], c2 = po->vPoints[i + 1], p3 = po->vPoints[i + 2];
            // The close flag sits on the curve's end point and moves to the last of the eight
            // lines; on an earlier one it would end the figure too soon.
            const BYTE byClose = po->vTypes[i + 2] & PT_CLOSEFIGURE;
            constexpr int s_nSteps = 8;
            for (int k = 1; k <= s_nSteps; ++k)
            {
                // The cubic Bezier formula at t = k / 8. Starting at k = 1 avoids repeating the
                // start point, and at k = 8 s is 0, so the last line ends exactly on p3.
                const double t = static_cast<double>(k) / s_nSteps, s = 1 - t;
                const double dX = s * s * s * p0.x + 3 * s * s * t * c1.x + 3 * s * t * t * c2.x +
                                  t * t * t * p3.x;
                const double dY = s * s * s * p0.y + 3 * s * s * t * c1.y + 3 * s * t * t * c2.y +
                                  t * t * t * p3.y;
                vPoints.push_back(
                    {static_cast<LONG>(std::lround(dX)), static_cast<LONG>(std::lround(dY))});
                vTypes.push_back(static_cast<BYTE>(PT_LINETO | (k == s_nSteps ? byClose : 0)));
            }
            // Steps over the two further points of the curve; the loop's own increment passes the
            // first.
            i += 2;
            continue;
        }
        vPoints.push_back(po->vPoints[i]);
        vTypes.push_back(byType);
    }
    po->vPoints = std::move(vPoints);
    po->vTypes = std::move(vTypes);
    return true;
}

namespace
{

/// A path painted with the pen (bStroke) and the brush (bFill) the context
/// has selected; the log names a selected pen and brush after the rest.
bool PaintPath(HDC hdc, const char* pszHow, bool bStroke, bool bFill)
{
    Context* po = ToContext(hdc);
    if (po == nullptr || !po->bPathClosed)
        return false;
    char sz[128];
    std::snprintf(sz, sizeof(sz), "%s points %zu rop %d bk %d colour %06X", pszHow,
                  po->vPoints.size(), po->oState.iRop2, po->oState.iBkMode,
                  static_cast<unsigned>(po->oState.crText));
    std::string sLine = sz;
    if (bStroke && po->oState.poPen != nullptr)
    {
        std::snprintf(sz, sizeof(sz), " pen %d %06X", po->oState.poPen->iWidth,
                      static_cast<unsigned>(po->oState.poPen->cr));
        sLine += sz;
    }
    if (bFill && po->oState.poBrush != nullptr)
    {
        const Brush& oBrush = *po->oState.poBrush;
        if (oBrush.fPattern)
        {
            sLine += " brush pattern ";
            // The eight rows are written as two hex digits each, 16 in all, from the first row to
            // the last.
            for (BYTE b : oBrush.abRows)
            {
                std::snprintf(sz, sizeof(sz), "%02X", static_cast<unsigned>(b));
                sLine += sz;
            }
        }
        else
        {
            std::snprintf(sz, sizeof(sz), " brush solid %06X", static_cast<unsigned>(oBrush.cr));
            sLine += sz;
        }
    }
    Log(*po, sLine);
    po->bPathClosed = false;
    po->vPoints.clear();
    po->vTypes.clear();
    return true;
}

}  // namespace

bool StrokePath(HDC hdc)
{
    return PaintPath(hdc, "stroke", true, false);
}

bool FillPath(HDC hdc)
{
    return PaintPath(hdc, "fill", false, true);
}

bool StrokeAndFillPath(HDC hdc)
{
    return PaintPath(hdc, "strokefill", true, true);
}

// Logs the target rectangle and the raster operation; the pixels and the source rectangle are not
// read. The result is the number of rows in the DIB, its sign removed because a top-down DIB has a
// negative height.
int StretchDIBits(HDC hdc, int xDest, int yDest, int cxDest, int cyDest, int, int, int, int,
                  const void*, const BITMAPINFOHEADER* pInfo, UINT, DWORD dwRop)
{
    Context* po = ToContext(hdc);
    if (po == nullptr || pInfo == nullptr)
        return 0;
    char sz[128];
    std::snprintf(sz, sizeof(sz), "bitmap %d %d %d %d rop %08X", xDest, yDest, cxDest, cyDest,
                  static_cast<unsigned>(dwRop));
    Log(*po, sz);
    return std::abs(pInfo->biHeight);
}

// A null handle means a context like the screen, while an unknown one is an error. The facts are
// copied, so a later ResetDCW on the original does not reach the memory context. It gets no device
// name or responder and cannot start a document.
HDC CreateCompatibleDC(HDC hdc)
{
    DeviceFacts oFacts = ScreenFacts();
    if (hdc != nullptr)
    {
        const Context* po = ToContext(hdc);
        if (po == nullptr)
            return nullptr;
        oFacts = po->oFacts;
    }
    HDC hMemory = NewContext(oFacts);
    static_cast<Context*>(hMemory)->fMemory = true;
    return hMemory;
}

bool TransparentBlt(HDC hdcDest, int xDest, int yDest, int cxDest, int cyDest, HDC hdcSrc, int xSrc,
                    int ySrc, int cxSrc, int cySrc, UINT crTransparent)
{
    Context* poDest = ToContext(hdcDest);
    const Context* poSrc = ToContext(hdcSrc);
    LONG iWidth = 0;
    LONG iHeight = 0;
    WORD wBits = 0;
    // The source must be a context with a live bitmap selected. A source without one has a null
    // hBitmap, which is never in the bitmap table, so it is refused here too.
    if (poDest == nullptr || poSrc == nullptr ||
        !gdiinternal::GetBitmapSize(poSrc->oState.hBitmap, iWidth, iHeight, wBits))
        return false;
    // Widths as wide as the numbers go: the sums are made in 64 bits.
    if (cxDest < 0 || cyDest < 0 || cxSrc < 0 || cySrc < 0 || xSrc < 0 || ySrc < 0 ||
        std::int64_t{xSrc} + cxSrc > iWidth || std::int64_t{ySrc} + cySrc > iHeight)
        return false;
    // Both rectangles, the bitmap's size and the transparent colour go into the target's log, with
    // the colour in the order red, green, blue. Empty rectangles pass the tests above and are
    // logged as well.
    char sz[160];
    std::snprintf(sz, sizeof(sz),
                  "transparent bitmap %d %d %d %d from %d %d %d %d of %ldx%ld colour %02X%02X%02X",
                  xDest, yDest, cxDest, cyDest, xSrc, ySrc, cxSrc, cySrc, static_cast<long>(iWidth),
                  static_cast<long>(iHeight), GetRValue(crTransparent), GetGValue(crTransparent),
                  GetBValue(crTransparent));
    Log(*poDest, sz);
    return true;
}

// Uses the same search and cache as CreateFontIndirectW, so the path returned is the file a font
// of that name is opened from.
std::string FindFontFile(std::u16string_view sFaceName)
{
    return FaceFileFor(Utf16ToUtf8(sFaceName));
}

}  // namespace platform
