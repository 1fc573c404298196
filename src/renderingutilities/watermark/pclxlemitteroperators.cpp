// The operators of the PCL XL writer and its graphics-state cache: session,
// pages, the page coordinate system, colour, brush and pen, line and fill
// attributes, clipping and raster operations. Paths and images are in
// pclxlemitterpaths.cpp, fonts, text and user streams in pclxlemittertext.cpp.
#include "renderingutilities/watermark/cwmutil.h"
#include "renderingutilities/watermark/pclxlemitter.h"
#include "renderingutilities/watermark/pclxlemitter_internal.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

using namespace pclxlemitterinternal;

// ---------------------------------------------------------------------------
// Helpers

bool PCLXLEmitter::Point(POINTL p, ByteBuffer& out)
{
    if (p.x >= 0 && p.x <= 255 && p.y >= 0 && p.y <= 255)
        return xl_data_ubyte_xy(static_cast<WORD>(p.x), static_cast<WORD>(p.y), out);
    return xl_data_sint16_xy(static_cast<std::int16_t>(p.x), static_cast<std::int16_t>(p.y), out);
}

bool PCLXLEmitter::Box(POINTL c1, POINTL c2, ByteBuffer& out)
{
    return xl_data_s16or8_box(static_cast<std::int16_t>(c1.x), static_cast<std::int16_t>(c1.y),
                              static_cast<std::int16_t>(c2.x), static_cast<std::int16_t>(c2.y),
                              out);
}

bool PCLXLEmitter::PageCtmChanged(bool bDefault)
{
    if (m_dwClipState != 0)
        m_dwClipState = 4;
    m_byDefaultCtm = bDefault ? 1 : 0;
    return true;
}

// ---------------------------------------------------------------------------
// Session, pages, comments

bool PCLXLEmitter::xl_beginsession(WORD xRes, WORD yRes, BYTE byMeasure, BYTE byErrorReport,
                                   ByteBuffer& out)
{
    xl_data_uint16_xy(xRes, yRes, out);
    xl_attribute(0x89, out);
    xl_data_ubyte(byMeasure, out);
    xl_attribute(0x86, out);
    xl_data_ubyte(byErrorReport, out);
    xl_attribute(0x8F, out);
    Op(out, 0x41);
    return true;
}

bool PCLXLEmitter::xl_endsession(ByteBuffer& out)
{
    Op(out, 0x42);
    return true;
}

bool PCLXLEmitter::xl_opendatasource(BYTE bySourceType, BYTE byDataOrg, ByteBuffer& out)
{
    xl_data_ubyte(bySourceType, out);
    xl_attribute(0x88, out);
    xl_data_ubyte(byDataOrg, out);
    xl_attribute(0x82, out);
    Op(out, 0x48);
    return true;
}

bool PCLXLEmitter::xl_closedatasource(ByteBuffer& out)
{
    Op(out, 0x49);
    return true;
}

namespace
{

// The attributes of BeginPage after the media size, and the operator.
void PageTail(PCLXLEmitter& o, const CVString& sMediaType, std::int16_t destination,
              std::int16_t duplexMode, bool bDuplex, std::int16_t duplexSide, ByteBuffer& out)
{
    const std::vector<BYTE> vType = AnsiBytes(sMediaType);
    if (!vType.empty())
    {
        o.xl_data_ubyte_array(static_cast<DWORD>(vType.size()), vType.data(), out);
        o.xl_attribute(0x27, out);
    }
    if (destination >= 0)
    {
        o.xl_data_ubyte(static_cast<WORD>(destination), out);
        o.xl_attribute(0x24, out);
    }
    if (!bDuplex)
    {
        o.xl_data_ubyte(0, out);
        o.xl_attribute(0x34, out);
    }
    else
    {
        o.xl_data_ubyte(static_cast<WORD>(duplexMode), out);
        o.xl_attribute(0x35, out);
        if (duplexSide >= 0)
        {
            o.xl_data_ubyte(static_cast<WORD>(duplexSide), out);
            o.xl_attribute(0x36, out);
        }
    }
    Op(out, 0x43);
}

void PageHead(PCLXLEmitter& o, std::int16_t orientation, std::int16_t mediaSource, ByteBuffer& out)
{
    if (orientation >= 0)
    {
        o.xl_data_ubyte(static_cast<WORD>(orientation), out);
        o.xl_attribute(0x28, out);
    }
    if (mediaSource >= 0)
    {
        o.xl_data_ubyte(static_cast<WORD>(mediaSource), out);
        o.xl_attribute(0x26, out);
    }
}

}  // namespace

bool PCLXLEmitter::xl_beginpage(std::int16_t orientation, std::int16_t mediaSource,
                                std::int16_t mediaSize, const CVString& sMediaType,
                                std::int16_t destination, std::int16_t duplexMode, bool bDuplex,
                                std::int16_t duplexSide, ByteBuffer& out)
{
    PageHead(*this, orientation, mediaSource, out);
    if (mediaSize >= 0)
    {
        xl_data_ubyte(static_cast<WORD>(mediaSize), out);
        xl_attribute(0x25, out);
    }
    PageTail(*this, sMediaType, destination, duplexMode, bDuplex, duplexSide, out);
    return true;
}

bool PCLXLEmitter::xl_beginpage(std::int16_t orientation, std::int16_t mediaSource,
                                const CVString& sMediaSize, const CVString& sMediaType,
                                std::int16_t destination, std::int16_t duplexMode, bool bDuplex,
                                std::int16_t duplexSide, ByteBuffer& out)
{
    PageHead(*this, orientation, mediaSource, out);
    const std::vector<BYTE> vSize = AnsiBytes(sMediaSize);
    if (!vSize.empty())
    {
        xl_data_ubyte_array(static_cast<DWORD>(vSize.size()), vSize.data(), out);
        xl_attribute(0x25, out);
    }
    PageTail(*this, sMediaType, destination, duplexMode, bDuplex, duplexSide, out);
    return true;
}

bool PCLXLEmitter::xl_beginpage(std::int16_t orientation, std::int16_t mediaSource, float fWidth,
                                float fHeight, BYTE byUnits, const CVString& sMediaType,
                                std::int16_t destination, std::int16_t duplexMode, bool bDuplex,
                                std::int16_t duplexSide, ByteBuffer& out)
{
    PageHead(*this, orientation, mediaSource, out);
    xl_data_real32_xy(fWidth, fHeight, out);
    xl_attribute(0x2F, out);
    xl_data_ubyte(byUnits, out);
    xl_attribute(0x30, out);
    PageTail(*this, sMediaType, destination, duplexMode, bDuplex, duplexSide, out);
    return true;
}

bool PCLXLEmitter::xl_endpage(WORD copies, ByteBuffer& out)
{
    if (copies != 0)
    {
        xl_data_uint16(copies, out);
        xl_attribute(0x31, out);
    }
    Op(out, 0x44);
    return true;
}

bool PCLXLEmitter::xl_comment(const CVString& sText, ByteBuffer& out)
{
    const std::vector<BYTE> v = AnsiBytes(sText);
    if (v.empty())
        return true;
    xl_data_ubyte_array(static_cast<DWORD>(v.size()), v.data(), out);
    xl_attribute(0x81, out);
    Op(out, 0x47);
    return true;
}

bool PCLXLEmitter::xl_pushgs(ByteBuffer& out)
{
    Op(out, 0x61);
    return true;
}

bool PCLXLEmitter::xl_popgs(ByteBuffer& out)
{
    Op(out, 0x60);
    return true;
}

// ---------------------------------------------------------------------------
// Page coordinate system

bool PCLXLEmitter::xl_setpagedefaultctm(ByteBuffer& out)
{
    Op(out, 0x74);
    return PageCtmChanged(true);
}

bool PCLXLEmitter::xl_setpageorigin(std::int16_t x, std::int16_t y, ByteBuffer& out)
{
    xl_data_sint16_xy(x, y, out);
    xl_attribute(0x2A, out);
    Op(out, 0x75);
    return PageCtmChanged(false);
}

bool PCLXLEmitter::xl_setpageorigin(LONG x, LONG y, ByteBuffer& out)
{
    long long llX = x;
    long long llY = y;
    do
    {
        const long long llStepX = std::clamp<long long>(llX, -32768, 32767);
        const long long llStepY = std::clamp<long long>(llY, -32768, 32767);
        if (!xl_setpageorigin(static_cast<std::int16_t>(llStepX),
                              static_cast<std::int16_t>(llStepY), out))
            return false;
        llX -= llStepX;
        llY -= llStepY;
    } while (llX != 0 || llY != 0);
    return true;
}

bool PCLXLEmitter::xl_setpagerotation(std::int16_t angle, ByteBuffer& out)
{
    xl_data_sint16(FoldAngle(angle), out);
    xl_attribute(0x29, out);
    Op(out, 0x76);
    return PageCtmChanged(false);
}

bool PCLXLEmitter::xl_setpagescale(float x, float y, ByteBuffer& out)
{
    xl_data_real32_xy(x, y, out);
    xl_attribute(0x2B, out);
    Op(out, 0x77);
    return PageCtmChanged(false);
}

// ---------------------------------------------------------------------------
// Colour, brush and pen

bool PCLXLEmitter::xl_setcolorspace_simple(BYTE bySpace, ByteBuffer& out)
{
    if (bySpace == m_byColorSpace && m_palette.empty())
        return true;
    xl_data_ubyte(bySpace, out);
    xl_attribute(0x03, out);
    Op(out, 0x6A);
    if (bySpace != m_byColorSpace)
    {
        m_brush.dwKind = 4;
        m_pen.dwKind = 4;
    }
    m_byColorSpace = bySpace;
    m_palette.clear();
    return true;
}

bool PCLXLEmitter::xl_setcolorspace_palette(BYTE bySpace, BYTE byDepth, const ByteBuffer& palette,
                                            ByteBuffer& out)
{
    // Palettes go in one of three fixed lengths.
    const std::size_t cb = palette.size();
    std::size_t cbPadded;
    if (bySpace == 2)
        cbPadded = cb < 7 ? 6 : cb <= 48 ? 48 : cb <= 768 ? 768 : 0;
    else
        cbPadded = cb < 3 ? 2 : cb <= 16 ? 16 : cb <= 256 ? 256 : 0;
    if (cbPadded == 0)
        return false;
    ByteBuffer padded(palette);
    padded.resize(std::max(cbPadded, cb), 0);
    if (bySpace == m_byColorSpace && byDepth == m_byPaletteDepth && padded == m_palette)
        return true;
    xl_data_ubyte(bySpace, out);
    xl_attribute(0x03, out);
    xl_data_ubyte(byDepth, out);
    xl_attribute(0x02, out);
    xl_data_ubyte_array(static_cast<DWORD>(padded.size()), padded.data(), out);
    xl_attribute(0x06, out);
    Op(out, 0x6A);
    if (bySpace != m_byColorSpace)
    {
        m_brush.dwKind = 4;
        m_pen.dwKind = 4;
    }
    m_byColorSpace = bySpace;
    m_byPaletteDepth = byDepth;
    m_palette = padded;
    return true;
}

bool PCLXLEmitter::SourceNull(WORD wAttribute, BYTE byOperator, bool bBrush, ByteBuffer& out)
{
    SourceCache& oCache = bBrush ? m_brush : m_pen;
    if (oCache.dwKind == 0)
        return true;
    xl_data_ubyte(0, out);
    xl_attribute(wAttribute, out);
    Op(out, byOperator);
    oCache.dwKind = 0;
    return true;
}

bool PCLXLEmitter::SourceGray(BYTE byLevel, BYTE byOperator, bool bBrush, ByteBuffer& out)
{
    SourceCache& oCache = bBrush ? m_brush : m_pen;
    if (oCache.dwKind == 1 && oCache.byGray == byLevel)
        return true;
    xl_data_ubyte(byLevel, out);
    xl_attribute(0x09, out);
    Op(out, byOperator);
    oCache.dwKind = 1;
    oCache.byGray = byLevel;
    return true;
}

bool PCLXLEmitter::SourceRgb(COLORREF cr, BYTE byOperator, bool bBrush, ByteBuffer& out)
{
    SourceCache& oCache = bBrush ? m_brush : m_pen;
    cr &= 0xFFFFFF;
    if (oCache.dwKind == 2 && oCache.crRgb == cr)
        return true;
    const BYTE abRgb[3] = {GetRValue(cr), GetGValue(cr), GetBValue(cr)};
    xl_data_ubyte_array(3, abRgb, out);
    xl_attribute(0x0B, out);
    Op(out, byOperator);
    oCache.dwKind = 2;
    oCache.crRgb = cr;
    return true;
}

bool PCLXLEmitter::SourcePattern(std::int16_t id, std::int16_t ox, std::int16_t oy, WORD w, WORD h,
                                 BYTE byOperator, ByteBuffer& out)
{
    xl_data_sint16(id, out);
    xl_attribute(0x08, out);
    if (ox != 0 || oy != 0)
    {
        xl_data_sint16_xy(ox, oy, out);
        xl_attribute(0x0C, out);
    }
    if (w != 0 && h != 0)
    {
        xl_data_uint16_xy(w, h, out);
        xl_attribute(0x0D, out);
    }
    Op(out, byOperator);
    return true;
}

bool PCLXLEmitter::xl_setbrushsource_null(ByteBuffer& out)
{
    return SourceNull(0x04, 0x63, true, out);
}
bool PCLXLEmitter::xl_setbrushsource_gray(BYTE byLevel, ByteBuffer& out)
{
    return SourceGray(byLevel, 0x63, true, out);
}
bool PCLXLEmitter::xl_setbrushsource_rgb(COLORREF cr, ByteBuffer& out)
{
    return SourceRgb(cr, 0x63, true, out);
}
bool PCLXLEmitter::xl_setbrushsource_pattern(std::int16_t id, std::int16_t ox, std::int16_t oy,
                                             WORD w, WORD h, ByteBuffer& out)
{
    return SourcePattern(id, ox, oy, w, h, 0x63, out);
}
bool PCLXLEmitter::xl_setpensource_null(ByteBuffer& out)
{
    return SourceNull(0x05, 0x79, false, out);
}
bool PCLXLEmitter::xl_setpensource_gray(BYTE byLevel, ByteBuffer& out)
{
    return SourceGray(byLevel, 0x79, false, out);
}
bool PCLXLEmitter::xl_setpensource_rgb(COLORREF cr, ByteBuffer& out)
{
    return SourceRgb(cr, 0x79, false, out);
}
bool PCLXLEmitter::xl_setpensource_pattern(std::int16_t id, std::int16_t ox, std::int16_t oy,
                                           WORD w, WORD h, ByteBuffer& out)
{
    return SourcePattern(id, ox, oy, w, h, 0x79, out);
}

bool PCLXLEmitter::PatternSource(const PatternRaster& o, bool bBrush, ByteBuffer& out)
{
    SourceCache& oCache = bBrush ? m_brush : m_pen;
    if (oCache.dwKind == 3 && oCache.byPatternSpace == o.bySpace &&
        oCache.byPatternDepth == o.byDepth && oCache.patternPalette == o.palette &&
        oCache.patternData == o.data)
        return true;
    const bool bSpace = o.palette.empty()
                            ? xl_setcolorspace_simple(o.bySpace, out)
                            : xl_setcolorspace_palette(o.bySpace, o.byDepth, o.palette, out);
    if (!bSpace ||
        !xl_beginrastpattern(o.byColorMapping, o.byColorDepth, o.wSourceWidth, o.wSourceHeight,
                             o.wDestWidth, o.wDestHeight, o.id, o.byPersistence, out) ||
        !xl_readrastpattern(0, o.wSourceHeight, o.byCompressMode, o.byPadMultiple, o.data, out) ||
        !xl_endrastpattern(out) ||
        !SourcePattern(o.id, o.originX, o.originY, 0, 0, bBrush ? 0x63 : 0x79, out))
        return false;
    oCache.dwKind = 3;
    oCache.byPatternSpace = o.bySpace;
    oCache.byPatternDepth = o.byDepth;
    oCache.patternPalette = o.palette;
    oCache.patternData = o.data;
    return true;
}

bool PCLXLEmitter::xl_setpatternbrush(const PatternRaster& oPattern, ByteBuffer& out)
{
    return PatternSource(oPattern, true, out);
}

bool PCLXLEmitter::xl_setpatternpen(const PatternRaster& oPattern, ByteBuffer& out)
{
    return PatternSource(oPattern, false, out);
}

namespace
{

// One operator with a single unsigned-byte attribute.
bool OneByteOperator(PCLXLEmitter& o, BYTE byValue, WORD wAttribute, BYTE byOperator,
                     ByteBuffer& out)
{
    o.xl_data_ubyte(byValue, out);
    o.xl_attribute(wAttribute, out);
    Op(out, byOperator);
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Line and fill attributes

bool PCLXLEmitter::xl_setfillmode(BYTE byMode, ByteBuffer& out)
{
    if (m_byFillMode == byMode)
        return true;
    m_byFillMode = byMode;
    return OneByteOperator(*this, byMode, 0x46, 0x6E, out);
}

bool PCLXLEmitter::xl_setmiterlimit(WORD wLimit, ByteBuffer& out)
{
    if (m_dwMiterLimit == wLimit)
        return true;
    m_dwMiterLimit = wLimit;
    xl_data_uint16(wLimit, out);
    xl_attribute(0x49, out);
    Op(out, 0x73);
    return true;
}

bool PCLXLEmitter::xl_setlinecap(BYTE byCap, ByteBuffer& out)
{
    if (m_byLineCap == byCap)
        return true;
    m_byLineCap = byCap;
    return OneByteOperator(*this, byCap, 0x47, 0x71, out);
}

bool PCLXLEmitter::xl_setlinejoin(BYTE byJoin, ByteBuffer& out)
{
    if (m_byLineJoin == byJoin)
        return true;
    m_byLineJoin = byJoin;
    return OneByteOperator(*this, byJoin, 0x48, 0x72, out);
}

bool PCLXLEmitter::xl_setpenwidth(WORD wWidth, ByteBuffer& out)
{
    if (m_dwPenWidth == wWidth)
        return true;
    m_dwPenWidth = wWidth;
    xl_data_uint16(wWidth, out);
    xl_attribute(0x4B, out);
    Op(out, 0x7A);
    return true;
}

bool PCLXLEmitter::xl_setlinedash(ByteBuffer& out)
{
    if (m_dash.empty())
        return true;
    m_dash.clear();
    m_sDashOffset = 0;
    xl_data_ubyte(0, out);
    xl_attribute(0x4E, out);
    Op(out, 0x70);
    return true;
}

bool PCLXLEmitter::xl_setlinedash(const ByteBuffer& dash, std::int16_t offset, ByteBuffer& out)
{
    if (dash.empty())
        return xl_setlinedash(out);
    if (dash == m_dash && offset == m_sDashOffset)
        return true;
    m_dash = dash;
    m_sDashOffset = offset;
    const DWORD n = static_cast<DWORD>(dash.size() / 2);
    xl_data_uint16_array_hdr(n, out);
    for (DWORD i = 0; i < n; ++i)
    {
        out.push_back(dash[std::size_t{2} * i]);
        out.push_back(dash[2 * i + 1]);
    }
    xl_attribute(0x4A, out);
    if (offset != 0)
    {
        xl_data_uint16(static_cast<WORD>(offset), out);
        xl_attribute(0x43, out);
    }
    Op(out, 0x70);
    return true;
}

// ---------------------------------------------------------------------------
// Clipping and raster operations

bool PCLXLEmitter::xl_setclipreplace(BYTE byRegion, ByteBuffer& out)
{
    xl_data_ubyte(byRegion, out);
    xl_attribute(0x53, out);
    Op(out, 0x62);
    m_dwClipState = 2;
    m_byClipRegion = byRegion;
    return true;
}

bool PCLXLEmitter::xl_setclipintersect(BYTE byRegion, ByteBuffer& out)
{
    xl_data_ubyte(byRegion, out);
    xl_attribute(0x53, out);
    Op(out, 0x67);
    m_dwClipState = 3;
    m_byClipRegion = byRegion;
    return true;
}

bool PCLXLEmitter::xl_setcliprectangle(BYTE byRegion, POINTL c1, POINTL c2, ByteBuffer& out)
{
    if (m_dwClipState == 1 && m_byClipRegion == byRegion && SamePoint(m_clipCorner1, c1) &&
        SamePoint(m_clipCorner2, c2))
        return true;
    xl_data_ubyte(byRegion, out);
    xl_attribute(0x53, out);
    Box(c1, c2, out);
    xl_attribute(0x42, out);
    Op(out, 0x68);
    m_dwClipState = 1;
    m_byClipRegion = byRegion;
    m_clipCorner1 = c1;
    m_clipCorner2 = c2;
    return true;
}

bool PCLXLEmitter::xl_setcliptopage(ByteBuffer& out)
{
    if (m_dwClipState == 0)
        return true;
    Op(out, 0x69);
    m_dwClipState = 0;
    return true;
}

bool PCLXLEmitter::xl_setpathtoclip(ByteBuffer& out)
{
    Op(out, 0x80);
    return true;
}

bool PCLXLEmitter::xl_setclipmode(BYTE byMode, ByteBuffer& out)
{
    if (m_byClipMode == byMode)
        return true;
    m_byClipMode = byMode;
    return OneByteOperator(*this, byMode, 0x54, 0x7F, out);
}

bool PCLXLEmitter::xl_setpainttxmode(BYTE byMode, ByteBuffer& out)
{
    if (m_byPaintTxMode == byMode)
        return true;
    m_byPaintTxMode = byMode;
    return OneByteOperator(*this, byMode, 0x2D, 0x78, out);
}

bool PCLXLEmitter::xl_setsourcetxmode(BYTE byMode, ByteBuffer& out)
{
    if (m_bySourceTxMode == byMode)
        return true;
    m_bySourceTxMode = byMode;
    return OneByteOperator(*this, byMode, 0x2D, 0x7C, out);
}

bool PCLXLEmitter::xl_setrop(BYTE byRop, ByteBuffer& out)
{
    if (m_sRop == byRop)
        return true;
    m_sRop = byRop;
    return OneByteOperator(*this, byRop, 0x2C, 0x7B, out);
}

namespace
{

bool ThreeObjectTypes(PCLXLEmitter& o, BYTE t, BYTE v, BYTE r, BYTE byOperator, ByteBuffer& out)
{
    o.xl_data_ubyte(t, out);
    o.xl_attribute(0x1E, out);
    o.xl_data_ubyte(v, out);
    o.xl_attribute(0x1F, out);
    o.xl_data_ubyte(r, out);
    o.xl_attribute(0x20, out);
    Op(out, byOperator);
    return true;
}

}  // namespace

bool PCLXLEmitter::xl_setcolortreatment(BYTE byValue, ByteBuffer& out)
{
    return OneByteOperator(*this, byValue, 0x78, 0x58, out);
}
bool PCLXLEmitter::xl_setcolortrapping(BYTE byValue, ByteBuffer& out)
{
    return OneByteOperator(*this, byValue, 0x1D, 0x92, out);
}
bool PCLXLEmitter::xl_setadaptivehalftoning(BYTE byValue, WORD wAttribute, ByteBuffer& out)
{
    return OneByteOperator(*this, byValue, wAttribute, 0x94, out);
}
bool PCLXLEmitter::xl_setadaptivehalftoning_text_vector_raster(BYTE t, BYTE v, BYTE r,
                                                               ByteBuffer& out)
{
    return ThreeObjectTypes(*this, t, v, r, 0x94, out);
}
bool PCLXLEmitter::xl_sethalftonemethod(BYTE byValue, WORD wAttribute, ByteBuffer& out)
{
    return OneByteOperator(*this, byValue, wAttribute, 0x6D, out);
}
bool PCLXLEmitter::xl_sethalftonemethod(WORD x, WORD y, WORD wAttribute, ByteBuffer& out)
{
    xl_data_uint16_xy(x, y, out);
    xl_attribute(wAttribute, out);
    Op(out, 0x6D);
    return true;
}
bool PCLXLEmitter::xl_sethalftonemethod_text_vector_raster(BYTE t, BYTE v, BYTE r, ByteBuffer& out)
{
    return ThreeObjectTypes(*this, t, v, r, 0x6D, out);
}
bool PCLXLEmitter::xl_setneutralaxis(BYTE byValue, WORD wAttribute, ByteBuffer& out)
{
    return OneByteOperator(*this, byValue, wAttribute, 0x7E, out);
}
bool PCLXLEmitter::xl_setneutralaxis_text_vector_raster(BYTE t, BYTE v, BYTE r, ByteBuffer& out)
{
    return ThreeObjectTypes(*this, t, v, r, 0x7E, out);
}
