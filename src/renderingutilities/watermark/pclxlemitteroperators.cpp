// The operators of the PCL XL writer and its graphics-state cache.
#include "renderingutilities/watermark/cwmutil.h"
#include "renderingutilities/watermark/pclxlemitter.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

namespace
{

void Op(ByteBuffer& out, unsigned byOperator)
{
    out.push_back(static_cast<BYTE>(byOperator));
}

std::vector<BYTE> AnsiBytes(const CVString& s)
{
    std::vector<char> v = s.GetAsMultiByte(0);
    if (!v.empty())
        v.pop_back();
    return std::vector<BYTE>(v.begin(), v.end());
}

std::int16_t FoldAngle(std::int16_t angle)
{
    if (angle > 360)
        return static_cast<std::int16_t>(((angle - 361) % 360) + 1);
    if (angle < -360)
        return static_cast<std::int16_t>(-(((-angle - 361) % 360) + 1));
    return angle;
}

bool SamePoint(POINTL a, POINTL b)
{
    return a.x == b.x && a.y == b.y;
}

}  // namespace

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

// ---------------------------------------------------------------------------
// Paths

bool PCLXLEmitter::xl_newpath(ByteBuffer& out)
{
    Op(out, 0x85);
    return true;
}
bool PCLXLEmitter::xl_closesubpath(ByteBuffer& out)
{
    Op(out, 0x84);
    return true;
}
bool PCLXLEmitter::xl_paintpath(ByteBuffer& out)
{
    Op(out, 0x86);
    return true;
}

bool PCLXLEmitter::xl_setcursor(POINTL p, ByteBuffer& out)
{
    POINTL oFitted = p;
    CONVERSION_CTM oConv{};
    if (!xl_check_range(1, &oFitted, &oConv) || !xl_set_convctm(&oConv, out))
        return false;
    Point(oFitted, out);
    xl_attribute(0x4C, out);
    Op(out, 0x6B);
    return xl_restore_convctm(&oConv, out);
}

bool PCLXLEmitter::xl_setcursorrel(POINTL p, ByteBuffer& out)
{
    Point({static_cast<std::int16_t>(p.x), static_cast<std::int16_t>(p.y)}, out);
    xl_attribute(0x4C, out);
    Op(out, 0x6C);
    return true;
}

bool PCLXLEmitter::xl_arcpath(POINTL c1, POINTL c2, POINTL start, POINTL end, BYTE byDirection,
                              ByteBuffer& out)
{
    Box(c1, c2, out);
    xl_attribute(0x42, out);
    Point(start, out);
    xl_attribute(0x4F, out);
    Point(end, out);
    xl_attribute(0x45, out);
    if (byDirection != 1)
    {
        xl_data_ubyte(byDirection, out);
        xl_attribute(0x41, out);
    }
    Op(out, 0x91);
    return true;
}

bool PCLXLEmitter::ArcLike(POINTL c1, POINTL c2, POINTL start, POINTL end, BYTE byOperator,
                           ByteBuffer& out)
{
    Box(c1, c2, out);
    xl_attribute(0x42, out);
    Point(start, out);
    xl_attribute(0x4F, out);
    Point(end, out);
    xl_attribute(0x45, out);
    Op(out, byOperator);
    return true;
}

bool PCLXLEmitter::xl_chord(POINTL c1, POINTL c2, POINTL start, POINTL end, ByteBuffer& out)
{
    return ArcLike(c1, c2, start, end, 0x96, out);
}
bool PCLXLEmitter::xl_chordpath(POINTL c1, POINTL c2, POINTL start, POINTL end, ByteBuffer& out)
{
    return ArcLike(c1, c2, start, end, 0x97, out);
}
bool PCLXLEmitter::xl_ellipse(POINTL c1, POINTL c2, ByteBuffer& out)
{
    Box(c1, c2, out);
    xl_attribute(0x42, out);
    Op(out, 0x98);
    return true;
}
bool PCLXLEmitter::xl_ellipsepath(POINTL c1, POINTL c2, ByteBuffer& out)
{
    Box(c1, c2, out);
    xl_attribute(0x42, out);
    Op(out, 0x99);
    return true;
}

bool PCLXLEmitter::xl_pie(POINTL c1, POINTL c2, POINTL start, POINTL end, ByteBuffer& out)
{
    POINTL aPoints[4] = {c1, c2, start, end};
    CONVERSION_CTM oConv{};
    if (!xl_check_range(4, aPoints, &oConv) || !xl_set_convctm(&oConv, out))
        return false;
    ArcLike(aPoints[0], aPoints[1], aPoints[2], aPoints[3], 0x9E, out);
    return xl_restore_convctm(&oConv, out);
}

bool PCLXLEmitter::FittedBoxOperator(POINTL c1, POINTL c2, BYTE byOperator, ByteBuffer& out)
{
    POINTL aPoints[2] = {c1, c2};
    CONVERSION_CTM oConv{};
    if (!xl_check_range(2, aPoints, &oConv) || !xl_set_convctm(&oConv, out))
        return false;
    Box(aPoints[0], aPoints[1], out);
    xl_attribute(0x42, out);
    Op(out, byOperator);
    return xl_restore_convctm(&oConv, out);
}

bool PCLXLEmitter::xl_rectangle(POINTL c1, POINTL c2, ByteBuffer& out)
{
    return FittedBoxOperator(c1, c2, 0xA0, out);
}
bool PCLXLEmitter::xl_rectanglepath(POINTL c1, POINTL c2, ByteBuffer& out)
{
    return FittedBoxOperator(c1, c2, 0xA1, out);
}

bool PCLXLEmitter::FittedRoundRectangle(POINTL c1, POINTL c2, SIZE ellipse, BYTE byOperator,
                                        ByteBuffer& out)
{
    POINTL aPoints[2] = {c1, c2};
    CONVERSION_CTM oConv{};
    if (!xl_check_range(2, aPoints, &oConv) || !xl_set_convctm(&oConv, out))
        return false;
    Box(aPoints[0], aPoints[1], out);
    xl_attribute(0x42, out);
    const auto wX = static_cast<WORD>(static_cast<float>(ellipse.cx) / oConv.scaleX);
    const auto wY = static_cast<WORD>(static_cast<float>(ellipse.cy) / oConv.scaleY);
    if (wX > 255 || wY > 255)
        xl_data_uint16_xy(wX, wY, out);
    else
        xl_data_ubyte_xy(wX, wY, out);
    xl_attribute(0x44, out);
    Op(out, byOperator);
    return xl_restore_convctm(&oConv, out);
}

bool PCLXLEmitter::xl_roundrectangle(POINTL c1, POINTL c2, SIZE ellipse, ByteBuffer& out)
{
    return FittedRoundRectangle(c1, c2, ellipse, 0xA2, out);
}
bool PCLXLEmitter::xl_roundrectanglepath(POINTL c1, POINTL c2, SIZE ellipse, ByteBuffer& out)
{
    return FittedRoundRectangle(c1, c2, ellipse, 0xA3, out);
}

bool PCLXLEmitter::xl_bezierpath(POINTL c1, POINTL c2, POINTL end, ByteBuffer& out)
{
    Point(c1, out);
    xl_attribute(0x51, out);
    Point(c2, out);
    xl_attribute(0x52, out);
    Point(end, out);
    xl_attribute(0x45, out);
    Op(out, 0x93);
    return true;
}

bool PCLXLEmitter::PackedPath(WORD n, const ByteBuffer& packed, unsigned char byType,
                              bool bRelative, BYTE byAbsolute, BYTE byRelative, ByteBuffer& out)
{
    xl_data_uint16(n, out);
    xl_attribute(0x4D, out);
    xl_data_ubyte(byType, out);
    xl_attribute(0x50, out);
    Op(out, bRelative ? byRelative : byAbsolute);
    const DWORD cbPoint = byType <= 1 ? 2 : byType <= 3 ? 4 : 0;
    const DWORD cb = static_cast<DWORD>(n) * cbPoint;
    xl_embeddeddata_hdr(cb, out);
    xl_embeddeddata_data(std::min<DWORD>(cb, static_cast<DWORD>(packed.size())), packed.data(),
                         out);
    return true;
}

bool PCLXLEmitter::xl_bezierpath(WORD n, const ByteBuffer& packed, unsigned char byType,
                                 bool bRelative, ByteBuffer& out)
{
    return PackedPath(n, packed, byType, bRelative, 0x93, 0x95, out);
}

bool PCLXLEmitter::PointsPath(WORD n, const POINTS* pPoints, BYTE byOperator, ByteBuffer& out)
{
    ByteBuffer packed;
    unsigned char byType = 0;
    if (!xl_point_to_bpoint(n, pPoints, &byType, packed))
    {
        packed.clear();
        byType = 3;
        for (WORD i = 0; i < n; ++i)
        {
            xlputsint16(pPoints[i].x, packed);
            xlputsint16(pPoints[i].y, packed);
        }
    }
    return PackedPath(n, packed, byType, false, byOperator, byOperator, out);
}

bool PCLXLEmitter::xl_bezierpath(WORD n, const POINTS* pPoints, ByteBuffer& out)
{
    return PointsPath(n, pPoints, 0x93, out);
}

bool PCLXLEmitter::xl_linepath(POINTS end, ByteBuffer& out)
{
    Point({end.x, end.y}, out);
    xl_attribute(0x45, out);
    Op(out, 0x9B);
    return true;
}

bool PCLXLEmitter::xl_linepath(WORD n, const ByteBuffer& packed, unsigned char byType,
                               bool bRelative, ByteBuffer& out)
{
    return PackedPath(n, packed, byType, bRelative, 0x9B, 0x9D, out);
}

bool PCLXLEmitter::xl_linepath(WORD n, const POINTS* pPoints, ByteBuffer& out)
{
    if (n == 1)
        return xl_linepath(pPoints[0], out);
    return PointsPath(n, pPoints, 0x9B, out);
}

bool PCLXLEmitter::xl_linepath(long n, const POINTL* pPoints, POINTL* pLastPoint, ByteBuffer& out)
{
    CONVERSION_CTM oConv{0, 0, 0, 1.0f, 1.0f};
    long i = 0;
    while (i < n)
    {
        unsigned char byType = 255;
        long lRun = 0;
        bool bRelative = false;
        const ByteBuffer packed = xl_convert_points_range(n - i, pPoints + i, &oConv, &byType,
                                                          &lRun, pLastPoint, &bRelative, false);
        if (lRun < 0)
            return false;
        if (lRun == 0)
        {
            // The next point is out of every range: it becomes the origin.
            if (oConv.originX == pPoints[i].x && oConv.originY == pPoints[i].y)
                return false;
            oConv.originX = pPoints[i].x;
            oConv.originY = pPoints[i].y;
            continue;
        }
        if (!xl_set_convctm(&oConv, out) ||
            !xl_linepath(static_cast<WORD>(lRun), packed, byType, bRelative, out) ||
            !xl_restore_convctm(&oConv, out))
            return false;
        i += lRun;
    }
    return true;
}

bool PCLXLEmitter::xl_bezierpath(long n, const POINTL* pPoints, POINTL* pLastPoint, ByteBuffer& out)
{
    CONVERSION_CTM oConv{0, 0, 0, 1.0f, 1.0f};
    bool bRetried = false;
    long i = 0;
    while (i < n)
    {
        unsigned char byType = 255;
        long lRun = 0;
        bool bRelative = false;
        POINTL oLast = pLastPoint != nullptr ? *pLastPoint : POINTL{0, 0};
        const ByteBuffer packed = xl_convert_points_range(n - i, pPoints + i, &oConv, &byType,
                                                          &lRun, &oLast, &bRelative, true);
        if (lRun >= 3)
        {
            const long lCurves = lRun - lRun % 3;
            // Pack exactly the whole curves, so that the last point is a curve end.
            POINTL oCurveLast = pLastPoint != nullptr ? *pLastPoint : POINTL{0, 0};
            long lPacked = 0;
            const ByteBuffer curves = xl_convert_points_range(
                lCurves, pPoints + i, &oConv, &byType, &lPacked, &oCurveLast, &bRelative, true);
            if (lPacked != lCurves || !xl_set_convctm(&oConv, out) ||
                !xl_bezierpath(static_cast<WORD>(lCurves), curves, byType, bRelative, out) ||
                !xl_restore_convctm(&oConv, out))
                return false;
            if (pLastPoint != nullptr)
                *pLastPoint = oCurveLast;
            i += lCurves;
            bRetried = false;
            continue;
        }
        if (packed.empty() || bRetried)
            return false;
        POINTL aNext[3];
        const long lNext = std::min<long>(3, n - i);
        std::copy_n(pPoints + i, lNext, aNext);
        if (!xl_check_range(static_cast<int>(lNext), aNext, &oConv))
            return false;
        bRetried = true;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Raster patterns, images, scan lines

bool PCLXLEmitter::xl_beginrastpattern(BYTE byColorMapping, BYTE byColorDepth, WORD wSourceWidth,
                                       WORD wSourceHeight, WORD wDestWidth, WORD wDestHeight,
                                       std::int16_t id, BYTE byPersistence, ByteBuffer& out)
{
    xl_data_ubyte(byColorMapping, out);
    xl_attribute(0x64, out);
    xl_data_ubyte(byColorDepth, out);
    xl_attribute(0x62, out);
    xl_data_uint16(wSourceWidth, out);
    xl_attribute(0x6C, out);
    xl_data_uint16(wSourceHeight, out);
    xl_attribute(0x6B, out);
    xl_data_uint16_xy(wDestWidth, wDestHeight, out);
    xl_attribute(0x67, out);
    xl_data_sint16(id, out);
    xl_attribute(0x69, out);
    xl_data_ubyte(byPersistence, out);
    xl_attribute(0x68, out);
    Op(out, 0xB3);
    return true;
}

namespace
{

void ReadHeader(PCLXLEmitter& o, WORD wStartLine, WORD wBlockHeight, BYTE byCompressMode,
                BYTE byPadMultiple, DWORD len, BYTE byOperator, ByteBuffer& out)
{
    o.xl_data_uint16(wStartLine, out);
    o.xl_attribute(0x6D, out);
    o.xl_data_uint16(wBlockHeight, out);
    o.xl_attribute(0x63, out);
    o.xl_data_ubyte(byCompressMode, out);
    o.xl_attribute(0x65, out);
    if (byPadMultiple != 0 && byPadMultiple != 4)
    {
        o.xl_data_ubyte(byPadMultiple, out);
        o.xl_attribute(0x6E, out);
    }
    Op(out, byOperator);
    o.xl_embeddeddata_hdr(len, out);
}

}  // namespace

bool PCLXLEmitter::xl_readrastpattern_hdr(WORD wStartLine, WORD wBlockHeight, BYTE byCompressMode,
                                          BYTE byPadMultiple, DWORD len, ByteBuffer& out)
{
    ReadHeader(*this, wStartLine, wBlockHeight, byCompressMode, byPadMultiple, len, 0xB4, out);
    return true;
}

bool PCLXLEmitter::xl_readrastpattern(WORD wStartLine, WORD wBlockHeight, BYTE byCompressMode,
                                      BYTE byPadMultiple, const ByteBuffer& data, ByteBuffer& out)
{
    return xl_readrastpattern_hdr(wStartLine, wBlockHeight, byCompressMode, byPadMultiple,
                                  static_cast<DWORD>(data.size()), out) &&
           xl_readrastpattern_data(data, out);
}

bool PCLXLEmitter::xl_readrastpattern_data(const ByteBuffer& data, ByteBuffer& out)
{
    out.insert(out.end(), data.begin(), data.end());
    return true;
}

bool PCLXLEmitter::xl_endrastpattern(ByteBuffer& out)
{
    Op(out, 0xB5);
    return true;
}

bool PCLXLEmitter::xl_beginimage(BYTE byColorMapping, BYTE byColorDepth, WORD wSourceWidth,
                                 WORD wSourceHeight, WORD wDestWidth, WORD wDestHeight,
                                 ByteBuffer& out)
{
    xl_data_ubyte(byColorMapping, out);
    xl_attribute(0x64, out);
    xl_data_ubyte(byColorDepth, out);
    xl_attribute(0x62, out);
    xl_data_uint16(wSourceWidth, out);
    xl_attribute(0x6C, out);
    xl_data_uint16(wSourceHeight, out);
    xl_attribute(0x6B, out);
    xl_data_uint16_xy(wDestWidth, wDestHeight, out);
    xl_attribute(0x67, out);
    Op(out, 0xB0);
    return true;
}

bool PCLXLEmitter::xl_readimage_hdr(WORD wStartLine, WORD wBlockHeight, BYTE byCompressMode,
                                    BYTE byPadMultiple, DWORD len, ByteBuffer& out)
{
    ReadHeader(*this, wStartLine, wBlockHeight, byCompressMode, byPadMultiple, len, 0xB1, out);
    return true;
}

bool PCLXLEmitter::xl_readimage(WORD wStartLine, WORD wBlockHeight, BYTE byCompressMode,
                                BYTE byPadMultiple, DWORD len, const BYTE* pData, ByteBuffer& out)
{
    return xl_readimage_hdr(wStartLine, wBlockHeight, byCompressMode, byPadMultiple, len, out) &&
           xl_readimage_data(len, pData, out);
}

bool PCLXLEmitter::xl_endimage(ByteBuffer& out)
{
    Op(out, 0xB2);
    return true;
}

bool PCLXLEmitter::xl_beginscan(ByteBuffer& out)
{
    Op(out, 0xB6);
    return true;
}

bool PCLXLEmitter::xl_endscan(ByteBuffer& out)
{
    Op(out, 0xB8);
    return true;
}

bool PCLXLEmitter::xl_scanlinerel(WORD n, ByteBuffer& out)
{
    if (n >= 2)
    {
        xl_data_uint16(n, out);
        xl_attribute(0x73, out);
    }
    Op(out, 0xB9);
    return true;
}

bool PCLXLEmitter::xl_scanlinerel_data(POINTL start, WORD n, const POINTS* pPairs, ByteBuffer& out)
{
    bool bWide = false;
    for (WORD i = 0; i < n; ++i)
        bWide =
            bWide || static_cast<WORD>(pPairs[i].x) >= 256 || static_cast<WORD>(pPairs[i].y) >= 256;
    ByteBuffer data;
    xlputubyte(3, data);
    xlputuint16(static_cast<WORD>(start.x), data);
    xlputuint16(static_cast<WORD>(start.y), data);
    xlputuint16(n, data);
    xlputubyte(bWide ? 2 : 0, data);
    for (WORD i = 0; i < n; ++i)
    {
        if (bWide)
        {
            xlputsint16(pPairs[i].x, data);
            xlputsint16(pPairs[i].y, data);
        }
        else
        {
            xlputubyte(static_cast<WORD>(pPairs[i].x), data);
            xlputubyte(static_cast<WORD>(pPairs[i].y), data);
        }
    }
    return xl_embeddeddata(static_cast<DWORD>(data.size()), data.data(), out);
}

bool PCLXLEmitter::Compress(bool bDelta, bool bColour, WORD wRowLength, WORD wRows,
                            const BYTE* pbRows, ByteBuffer& out)
{
    if (pbRows == nullptr)
        return wRows == 0;
    if (bDelta && bColour)
    {
        const int cbRow = 3 * wRowLength;
        std::vector<BYTE> vSeed(static_cast<std::size_t>(cbRow), 0);
        std::vector<BYTE> vEncoded(static_cast<std::size_t>(cbRow) * 2 + 16);
        for (WORD y = 0; y < wRows; ++y)
        {
            const BYTE* pbRow = pbRows + static_cast<std::size_t>(y) * cbRow;
            const int cb = CWmUtil::DeltaRowEncoder(vEncoded.data(), pbRow, vSeed.data(), cbRow,
                                                    static_cast<int>(vEncoded.size()));
            if (cb < 0 || cb > 32767)
                return false;
            xlputuint16(static_cast<WORD>(cb), out);
            out.insert(out.end(), vEncoded.begin(), vEncoded.begin() + cb);
            std::copy(pbRow, pbRow + cbRow, vSeed.begin());
        }
        return true;
    }
    const int cbRow = bColour ? 3 * wRowLength : wRowLength;
    const int cbPadded = (cbRow + 3) / 4 * 4;
    std::vector<BYTE> vRow(static_cast<std::size_t>(cbPadded), 0);
    std::vector<BYTE> vEncoded(static_cast<std::size_t>(cbPadded) * 2 + 16);
    for (WORD y = 0; y < wRows; ++y)
    {
        std::copy_n(pbRows + static_cast<std::size_t>(y) * cbRow, cbRow, vRow.begin());
        const int cb = CWmUtil::PostscriptRLE(vEncoded.data(), vRow.data(), cbPadded,
                                              static_cast<int>(vEncoded.size()));
        if (cb < 0)
            return false;
        out.insert(out.end(), vEncoded.begin(), vEncoded.begin() + cb);
    }
    return true;
}

BYTE PCLXLEmitter::DeterminePadMultipleBytes(WORD wRowBytes)
{
    if (wRowBytes % 4 == 0)
        return 4;
    if (wRowBytes % 3 == 0)
        return 3;
    if (wRowBytes % 2 == 0)
        return 2;
    return 1;
}

// ---------------------------------------------------------------------------
// Fonts and text

bool PCLXLEmitter::FontNameOperator(const CVString& sName, BYTE byOperator, bool bFormat,
                                    ByteBuffer& out)
{
    const std::vector<BYTE> v = AnsiBytes(sName);
    if (v.empty())
        return false;
    xl_data_ubyte_array(static_cast<DWORD>(v.size()), v.data(), out);
    xl_attribute(0xA8, out);
    if (bFormat)
    {
        xl_data_ubyte(0, out);
        xl_attribute(0xA9, out);
    }
    Op(out, byOperator);
    return true;
}

bool PCLXLEmitter::xl_BeginFontHeader(const CVString& sName, ByteBuffer& out)
{
    return FontNameOperator(sName, 0x4F, true, out);
}

bool PCLXLEmitter::xl_ReadFontHeader(WORD len, const BYTE* pData, ByteBuffer& out)
{
    xl_data_uint16(len, out);
    xl_attribute(0xA7, out);
    Op(out, 0x50);
    return xl_embeddeddata(len, pData, out);
}

bool PCLXLEmitter::xl_EndFontHeader(ByteBuffer& out)
{
    Op(out, 0x51);
    return true;
}

bool PCLXLEmitter::xl_BeginChar(const CVString& sName, ByteBuffer& out)
{
    return FontNameOperator(sName, 0x52, false, out);
}

bool PCLXLEmitter::xl_ReadChar(WORD wCode, DWORD len, const BYTE* pData, ByteBuffer& out)
{
    xl_data_uint16(wCode, out);
    xl_attribute(0xA2, out);
    xl_data_uint32(len, out);
    xl_attribute(0xA3, out);
    Op(out, 0x53);
    return xl_embeddeddata(len, pData, out);
}

bool PCLXLEmitter::xl_EndChar(ByteBuffer& out)
{
    Op(out, 0x54);
    return true;
}

bool PCLXLEmitter::xl_RemoveFont(const CVString& sName, ByteBuffer& out)
{
    return FontNameOperator(sName, 0x55, false, out);
}

bool PCLXLEmitter::xl_SetFont(const CVString& sName, float fSize, WORD wSymbolSet, ByteBuffer& out)
{
    if (m_byFontUndetermined == 0 && m_sFontName.Compare(sName) == 0 && m_fCharSize == fSize &&
        m_wSymbolSet == wSymbolSet)
        return true;
    m_sFontName = sName;
    m_fCharSize = fSize;
    m_wSymbolSet = wSymbolSet;
    const std::vector<BYTE> v = AnsiBytes(sName);
    xl_data_ubyte_array(static_cast<DWORD>(v.size()), v.data(), out);
    xl_attribute(0xA8, out);
    xl_data_real32(fSize, out);
    xl_attribute(0xA6, out);
    xl_data_uint16(wSymbolSet, out);
    xl_attribute(0xAA, out);
    Op(out, 0x6F);
    return true;
}

bool PCLXLEmitter::xl_SetCharAngle(WORD wAngle, ByteBuffer& out)
{
    if (m_byFontUndetermined == 0 && m_sCharAngle == static_cast<std::int16_t>(wAngle))
        return true;
    m_sCharAngle = static_cast<std::int16_t>(wAngle);
    xl_data_uint16(wAngle, out);
    xl_attribute(0xA1, out);
    Op(out, 0x64);
    return true;
}

bool PCLXLEmitter::AngleAgain(ByteBuffer& out)
{
    if (m_byFontUndetermined != 0)
        return true;
    xl_data_uint16(static_cast<WORD>(m_sCharAngle), out);
    xl_attribute(0xA1, out);
    Op(out, 0x64);
    return true;
}

bool PCLXLEmitter::xl_SetCharScale(float x, float y, ByteBuffer& out)
{
    if (m_byFontUndetermined == 0 && m_fCharScaleX == x && m_fCharScaleY == y)
        return true;
    m_fCharScaleX = x;
    m_fCharScaleY = y;
    xl_data_real32_xy(x, y, out);
    xl_attribute(0xA4, out);
    Op(out, 0x65);
    return AngleAgain(out);
}

bool PCLXLEmitter::xl_SetCharShear(float x, float y, ByteBuffer& out)
{
    if (m_byFontUndetermined == 0 && m_fCharShearX == x && m_fCharShearY == y)
        return true;
    m_fCharShearX = x;
    m_fCharShearY = y;
    xl_data_real32_xy(x, y, out);
    xl_attribute(0xA5, out);
    Op(out, 0x66);
    return AngleAgain(out);
}

bool PCLXLEmitter::xl_SetCharBoldValue(float fBold, ByteBuffer& out)
{
    if (m_byFontUndetermined == 0 && m_fBold == fBold)
        return true;
    m_fBold = fBold;
    xl_data_real32(fBold, out);
    xl_attribute(0xB1, out);
    Op(out, 0x7D);
    return true;
}

bool PCLXLEmitter::xl_SetCharSubMode(WORD n, const BYTE* pModes, ByteBuffer& out)
{
    const BYTE byFirst = (n > 0 && pModes != nullptr) ? pModes[0] : 0;
    if (m_byFontUndetermined == 0 && m_bySubMode == byFirst)
        return true;
    m_bySubMode = byFirst;
    xl_data_ubyte_array(n, pModes, out);
    xl_attribute(0xAC, out);
    Op(out, 0x81);
    return true;
}

bool PCLXLEmitter::xl_SetCharAttributes(BYTE byWritingMode, ByteBuffer& out)
{
    if (m_byFontUndetermined == 0 && m_byCharAttributes == byWritingMode)
        return true;
    m_byCharAttributes = byWritingMode;
    xl_data_ubyte(byWritingMode, out);
    xl_attribute(0xAD, out);
    Op(out, 0x56);
    return true;
}

bool PCLXLEmitter::TextOperator(DWORD n, const BYTE* pBytes, bool bWide, const std::int16_t* pX,
                                const std::int16_t* pY, BYTE byOperator, ByteBuffer& out)
{
    if (bWide)
    {
        xl_data_uint16_array_hdr(n, out);
        for (DWORD i = 0; i < n; ++i)
        {
            out.push_back(
                pBytes[std::size_t{2} * i]);  // the codes as they lie in memory, low byte first
            out.push_back(pBytes[2 * i + 1]);
        }
    }
    else
    {
        xl_data_ubyte_array(n, pBytes, out);
    }
    xl_attribute(0xAB, out);
    if (pX != nullptr)
    {
        xl_data_sint16_array(n, pX, out);
        xl_attribute(0xAF, out);
    }
    if (pY != nullptr)
    {
        xl_data_sint16_array(n, pY, out);
        xl_attribute(0xB0, out);
    }
    Op(out, byOperator);
    m_byFontUndetermined = 0;
    return true;
}

bool PCLXLEmitter::xl_Text(WORD n, const WORD* pCodes, const std::int16_t* pXSpacing,
                           const std::int16_t* pYSpacing, ByteBuffer& out)
{
    return TextOperator(n, reinterpret_cast<const BYTE*>(pCodes), true, pXSpacing, pYSpacing, 0xA8,
                        out);
}

bool PCLXLEmitter::xl_Text(const CVString& sText, const std::int16_t* pXSpacing,
                           const std::int16_t* pYSpacing, ByteBuffer& out)
{
    const std::vector<BYTE> v = AnsiBytes(sText);
    return TextOperator(static_cast<DWORD>(v.size()), v.data(), false, pXSpacing, pYSpacing, 0xA8,
                        out);
}

bool PCLXLEmitter::xl_TextPath(WORD n, const WORD* pCodes, const std::int16_t* pXSpacing,
                               const std::int16_t* pYSpacing, ByteBuffer& out)
{
    return TextOperator(n, reinterpret_cast<const BYTE*>(pCodes), true, pXSpacing, pYSpacing, 0xA9,
                        out);
}

// ---------------------------------------------------------------------------
// User streams

bool PCLXLEmitter::StreamNameOperator(const CVString& sName, BYTE byOperator, ByteBuffer& out)
{
    const std::vector<BYTE> v = AnsiBytes(sName);
    if (v.empty())
        return false;
    xl_data_stream_array(static_cast<DWORD>(v.size()), v.data(), out);
    xl_attribute(0x8B, out);
    Op(out, byOperator);
    return true;
}

bool PCLXLEmitter::xl_beginstream(const CVString& sName, ByteBuffer& out)
{
    return StreamNameOperator(sName, 0x5B, out);
}

bool PCLXLEmitter::xl_readstream(DWORD len, ByteBuffer& out)
{
    xl_data_uint32(len, out);
    xl_attribute(0x8C, out);
    Op(out, 0x5C);
    return true;
}

bool PCLXLEmitter::xl_endstream(ByteBuffer& out)
{
    Op(out, 0x5D);
    return true;
}

bool PCLXLEmitter::xl_execstream(const CVString& sName, ByteBuffer& out)
{
    return StreamNameOperator(sName, 0x5E, out);
}

bool PCLXLEmitter::xl_removestream(const CVString& sName, ByteBuffer& out)
{
    return StreamNameOperator(sName, 0x5F, out);
}
