// The PCL XL writer: data-type tokens, attributes, embedded data, the
// coordinate fitting and the operators with their graphics-state cache.
#include "renderingutilities/watermark/pclxlemitter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <vector>

namespace
{

void Put8(ByteBuffer& out, unsigned v)
{
    out.push_back(static_cast<BYTE>(v));
}

void Put16(ByteBuffer& out, unsigned v)
{
    out.push_back(static_cast<BYTE>(v));
    out.push_back(static_cast<BYTE>(v >> 8));
}

void Put32(ByteBuffer& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<BYTE>(v >> (8 * i)));
}

void PutF(ByteBuffer& out, float f)
{
    std::uint32_t v;
    std::memcpy(&v, &f, 4);
    Put32(out, v);
}

std::vector<char> AnsiBytes(const CVString& s)
{
    std::vector<char> v = s.GetAsMultiByte(0);
    if (!v.empty())
        v.pop_back();  // the terminating zero
    return v;
}

bool InByte(LONG v)
{
    return v >= 0 && v <= 255;
}

}  // namespace

PCLXLEmitter::PCLXLEmitter()
{
    xl_initcgs();
}

bool PCLXLEmitter::xl_initcgs()
{
    m_byColorSpace = 255;
    m_palette.clear();
    m_dwPenWidth = 0xFFFFFFFF;
    m_dwMiterLimit = 0xFFFFFFFF;
    m_sRop = -1;
    m_brush.dwKind = 4;
    m_pen.dwKind = 4;
    m_brush.byPatternSpace = 255;
    m_pen.byPatternSpace = 255;
    m_brush.crRgb = 0;
    m_pen.crRgb = 0;
    m_dwClipState = 4;
    m_byClipMode = 255;
    m_byClipRegion = 255;
    m_byDefaultCtm = 0;
    m_byFillMode = 255;
    m_byLineCap = 255;
    m_byLineJoin = 255;
    m_byPaintTxMode = 255;
    m_bySourceTxMode = 255;
    return xl_initfontcgs();
}

bool PCLXLEmitter::xl_initfontcgs()
{
    m_byFontUndetermined = 1;
    m_sCharAngle = 0;
    m_fCharScaleX = 1.0f;
    m_fCharScaleY = 1.0f;
    m_fCharShearX = 0.0f;
    m_fCharShearY = 0.0f;
    m_fBold = 0.0f;
    m_bySubMode = 0;
    m_byCharAttributes = 0;
    m_sFontName.Empty();
    m_fCharSize = 0.0f;
    m_wSymbolSet = 0;
    return true;
}

// ---------------------------------------------------------------------------
// Data types

bool PCLXLEmitter::xl_data_ubyte(WORD v, ByteBuffer& out)
{
    Put8(out, 0xC0);
    Put8(out, v);
    return true;
}
bool PCLXLEmitter::xl_data_uint16(WORD v, ByteBuffer& out)
{
    Put8(out, 0xC1);
    Put16(out, v);
    return true;
}
bool PCLXLEmitter::xl_data_uint32(DWORD v, ByteBuffer& out)
{
    Put8(out, 0xC2);
    Put32(out, v);
    return true;
}
bool PCLXLEmitter::xl_data_sint16(std::int16_t v, ByteBuffer& out)
{
    Put8(out, 0xC3);
    Put16(out, static_cast<WORD>(v));
    return true;
}
bool PCLXLEmitter::xl_data_sint32(LONG v, ByteBuffer& out)
{
    Put8(out, 0xC4);
    Put32(out, static_cast<DWORD>(v));
    return true;
}
bool PCLXLEmitter::xl_data_real32(float v, ByteBuffer& out)
{
    Put8(out, 0xC5);
    PutF(out, v);
    return true;
}
bool PCLXLEmitter::xl_data_ubyte_xy(WORD x, WORD y, ByteBuffer& out)
{
    Put8(out, 0xD0);
    Put8(out, x);
    Put8(out, y);
    return true;
}
bool PCLXLEmitter::xl_data_uint16_xy(WORD x, WORD y, ByteBuffer& out)
{
    Put8(out, 0xD1);
    Put16(out, x);
    Put16(out, y);
    return true;
}
bool PCLXLEmitter::xl_data_uint32_xy(DWORD x, DWORD y, ByteBuffer& out)
{
    Put8(out, 0xD2);
    Put32(out, x);
    Put32(out, y);
    return true;
}
bool PCLXLEmitter::xl_data_sint16_xy(std::int16_t x, std::int16_t y, ByteBuffer& out)
{
    Put8(out, 0xD3);
    Put16(out, static_cast<WORD>(x));
    Put16(out, static_cast<WORD>(y));
    return true;
}
bool PCLXLEmitter::xl_data_sint32_xy(LONG x, LONG y, ByteBuffer& out)
{
    Put8(out, 0xD4);
    Put32(out, static_cast<DWORD>(x));
    Put32(out, static_cast<DWORD>(y));
    return true;
}
bool PCLXLEmitter::xl_data_real32_xy(float x, float y, ByteBuffer& out)
{
    Put8(out, 0xD5);
    PutF(out, x);
    PutF(out, y);
    return true;
}
bool PCLXLEmitter::xl_data_ubyte_box(WORD a, WORD b, WORD c, WORD d, ByteBuffer& out)
{
    Put8(out, 0xE0);
    for (WORD v : {a, b, c, d})
        Put8(out, v);
    return true;
}
bool PCLXLEmitter::xl_data_uint16_box(WORD a, WORD b, WORD c, WORD d, ByteBuffer& out)
{
    Put8(out, 0xE1);
    for (WORD v : {a, b, c, d})
        Put16(out, v);
    return true;
}
bool PCLXLEmitter::xl_data_uint32_box(DWORD a, DWORD b, DWORD c, DWORD d, ByteBuffer& out)
{
    Put8(out, 0xE2);
    for (DWORD v : {a, b, c, d})
        Put32(out, v);
    return true;
}
bool PCLXLEmitter::xl_data_sint16_box(std::int16_t a, std::int16_t b, std::int16_t c,
                                      std::int16_t d, ByteBuffer& out)
{
    Put8(out, 0xE3);
    for (std::int16_t v : {a, b, c, d})
        Put16(out, static_cast<WORD>(v));
    return true;
}
bool PCLXLEmitter::xl_data_sint32_box(LONG a, LONG b, LONG c, LONG d, ByteBuffer& out)
{
    Put8(out, 0xE4);
    for (LONG v : {a, b, c, d})
        Put32(out, static_cast<DWORD>(v));
    return true;
}
bool PCLXLEmitter::xl_data_real32_box(float a, float b, float c, float d, ByteBuffer& out)
{
    Put8(out, 0xE5);
    for (float v : {a, b, c, d})
        PutF(out, v);
    return true;
}

bool PCLXLEmitter::xl_data_u16or8_xy(WORD x, WORD y, ByteBuffer& out)
{
    if (x >= 256 || y >= 256)
        return xl_data_uint16_xy(x, y, out);
    return xl_data_ubyte_xy(x, y, out);
}
bool PCLXLEmitter::xl_data_u16or8_box(WORD a, WORD b, WORD c, WORD d, ByteBuffer& out)
{
    if (a >= 256 || b >= 256 || c >= 256 || d >= 256)
        return xl_data_uint16_box(a, b, c, d, out);
    return xl_data_ubyte_box(a, b, c, d, out);
}
bool PCLXLEmitter::xl_data_s16or8_xy(std::int16_t x, std::int16_t y, ByteBuffer& out)
{
    if (!InByte(x) || !InByte(y))
        return xl_data_sint16_xy(x, y, out);
    return xl_data_ubyte_xy(static_cast<WORD>(x), static_cast<WORD>(y), out);
}
bool PCLXLEmitter::xl_data_s16or8_box(std::int16_t a, std::int16_t b, std::int16_t c,
                                      std::int16_t d, ByteBuffer& out)
{
    if (!InByte(a) || !InByte(b) || !InByte(c) || !InByte(d))
        return xl_data_sint16_box(a, b, c, d, out);
    return xl_data_ubyte_box(static_cast<WORD>(a), static_cast<WORD>(b), static_cast<WORD>(c),
                             static_cast<WORD>(d), out);
}

// ---------------------------------------------------------------------------
// Arrays

namespace
{

void ArrayHeader(ByteBuffer& out, BYTE byTag, DWORD n)
{
    Put8(out, byTag);
    if (n < 256)
    {
        Put8(out, 0xC0);
        Put8(out, n);
    }
    else
    {
        Put8(out, 0xC1);
        Put16(out, n);
    }
}

void Bytes8(ByteBuffer& out, DWORD n, const BYTE* p)
{
    if (n > 0 && p != nullptr)
        out.insert(out.end(), p, p + n);
}

void Bytes16(ByteBuffer& out, DWORD n, const void* pv)
{
    const auto* p = static_cast<const BYTE*>(pv);
    for (DWORD i = 0; i < n && p != nullptr; ++i)
    {
        WORD w;
        std::memcpy(&w, p + std::size_t{2} * i, 2);
        Put16(out, w);
    }
}

void Bytes32(ByteBuffer& out, DWORD n, const void* pv)
{
    const auto* p = static_cast<const BYTE*>(pv);
    for (DWORD i = 0; i < n && p != nullptr; ++i)
    {
        std::uint32_t v;
        std::memcpy(&v, p + std::size_t{4} * i, 4);
        Put32(out, v);
    }
}

}  // namespace

bool PCLXLEmitter::xl_data_ubyte_array_hdr(DWORD n, ByteBuffer& out)
{
    ArrayHeader(out, 0xC8, n);
    return true;
}
bool PCLXLEmitter::xl_data_ubyte_array(DWORD n, const BYTE* p, ByteBuffer& out)
{
    return xl_data_ubyte_array_hdr(n, out) && xl_data_ubyte_array_data(n, p, out);
}
bool PCLXLEmitter::xl_data_ubyte_array_data(DWORD n, const BYTE* p, ByteBuffer& out)
{
    Bytes8(out, n, p);
    return true;
}
bool PCLXLEmitter::xl_data_uint16_array_hdr(DWORD n, ByteBuffer& out)
{
    ArrayHeader(out, 0xC9, n);
    return true;
}
bool PCLXLEmitter::xl_data_uint16_array(DWORD n, const WORD* p, ByteBuffer& out)
{
    return xl_data_uint16_array_hdr(n, out) && xl_data_uint16_array_data(n, p, out);
}
bool PCLXLEmitter::xl_data_uint16_array_data(DWORD n, const WORD* p, ByteBuffer& out)
{
    Bytes16(out, n, p);
    return true;
}
bool PCLXLEmitter::xl_data_uint32_array_hdr(DWORD n, ByteBuffer& out)
{
    ArrayHeader(out, 0xCA, n);
    return true;
}
bool PCLXLEmitter::xl_data_uint32_array(DWORD n, const DWORD* p, ByteBuffer& out)
{
    return xl_data_uint32_array_hdr(n, out) && xl_data_uint32_array_data(n, p, out);
}
bool PCLXLEmitter::xl_data_uint32_array_data(DWORD n, const DWORD* p, ByteBuffer& out)
{
    Bytes32(out, n, p);
    return true;
}
bool PCLXLEmitter::xl_data_sint16_array_hdr(DWORD n, ByteBuffer& out)
{
    ArrayHeader(out, 0xCB, n);
    return true;
}
bool PCLXLEmitter::xl_data_sint16_array(DWORD n, const std::int16_t* p, ByteBuffer& out)
{
    return xl_data_sint16_array_hdr(n, out) && xl_data_sint16_array_data(n, p, out);
}
bool PCLXLEmitter::xl_data_sint16_array_data(DWORD n, const std::int16_t* p, ByteBuffer& out)
{
    Bytes16(out, n, p);
    return true;
}
bool PCLXLEmitter::xl_data_sint32_array_hdr(DWORD n, ByteBuffer& out)
{
    ArrayHeader(out, 0xCC, n);
    return true;
}
bool PCLXLEmitter::xl_data_sint32_array(DWORD n, const LONG* p, ByteBuffer& out)
{
    return xl_data_sint32_array_hdr(n, out) && xl_data_sint32_array_data(n, p, out);
}
bool PCLXLEmitter::xl_data_sint32_array_data(DWORD n, const LONG* p, ByteBuffer& out)
{
    Bytes32(out, n, p);
    return true;
}
bool PCLXLEmitter::xl_data_real32_array_hdr(DWORD n, ByteBuffer& out)
{
    ArrayHeader(out, 0xCD, n);
    return true;
}
bool PCLXLEmitter::xl_data_real32_array(DWORD n, const float* p, ByteBuffer& out)
{
    return xl_data_real32_array_hdr(n, out) && xl_data_real32_array_data(n, p, out);
}
bool PCLXLEmitter::xl_data_real32_array_data(DWORD n, const float* p, ByteBuffer& out)
{
    for (DWORD i = 0; i < n && p != nullptr; ++i)
        PutF(out, p[i]);
    return true;
}
bool PCLXLEmitter::xl_data_stream_array_hdr(DWORD n, ByteBuffer& out)
{
    Put8(out, 0xC8);
    Put8(out, 0xC1);
    Put16(out, n);
    return true;
}
bool PCLXLEmitter::xl_data_stream_array(DWORD n, const BYTE* p, ByteBuffer& out)
{
    return xl_data_stream_array_hdr(n, out) && xl_data_stream_array_data(n, p, out);
}
bool PCLXLEmitter::xl_data_stream_array_data(DWORD n, const BYTE* p, ByteBuffer& out)
{
    Bytes8(out, n, p);
    return true;
}

// ---------------------------------------------------------------------------
// Attributes, embedded data, raw puts

bool PCLXLEmitter::xl_attribute(WORD id, ByteBuffer& out)
{
    if (id < 256)
    {
        Put8(out, 0xF8);
        Put8(out, id);
    }
    else
    {
        Put8(out, 0xF9);
        Put16(out, id);
    }
    return true;
}

bool PCLXLEmitter::xl_embeddeddata_hdr(DWORD len, ByteBuffer& out)
{
    if (len <= 255)
    {
        Put8(out, 0xFB);
        Put8(out, len);
    }
    else
    {
        Put8(out, 0xFA);
        Put32(out, len);
    }
    return true;
}
bool PCLXLEmitter::xl_embeddeddata(DWORD len, const BYTE* p, ByteBuffer& out)
{
    return xl_embeddeddata_hdr(len, out) && xl_embeddeddata_data(len, p, out);
}
bool PCLXLEmitter::xl_embeddeddata_data(DWORD len, const BYTE* p, ByteBuffer& out)
{
    Bytes8(out, len, p);
    return true;
}
bool PCLXLEmitter::xlputbulkdata(DWORD len, const BYTE* p, ByteBuffer& out)
{
    return xl_embeddeddata_data(len, p, out);
}
bool PCLXLEmitter::xl_readimage_data(DWORD len, const BYTE* p, ByteBuffer& out)
{
    return xl_embeddeddata_data(len, p, out);
}
bool PCLXLEmitter::xl_tag(WORD v, ByteBuffer& out)
{
    Put8(out, v);
    return true;
}
bool PCLXLEmitter::xlputubyte(WORD v, ByteBuffer& out)
{
    return xl_tag(v, out);
}
bool PCLXLEmitter::xlputuint16(WORD v, ByteBuffer& out)
{
    Put16(out, v);
    return true;
}
bool PCLXLEmitter::xlputsint16(std::int16_t v, ByteBuffer& out)
{
    return xlputuint16(static_cast<WORD>(v), out);
}
bool PCLXLEmitter::xlputuint32(DWORD v, ByteBuffer& out)
{
    Put32(out, v);
    return true;
}
bool PCLXLEmitter::xlputsint32(LONG v, ByteBuffer& out)
{
    return xlputuint32(static_cast<DWORD>(v), out);
}
bool PCLXLEmitter::xlputreal32(float v, ByteBuffer& out)
{
    PutF(out, v);
    return true;
}
bool PCLXLEmitter::xlputstring(const CVString& s, ByteBuffer& out)
{
    const std::vector<char> v = AnsiBytes(s);
    out.insert(out.end(), v.begin(), v.end());
    return true;
}

// ---------------------------------------------------------------------------
// Coordinates

int PCLXLEmitter::xl_make_typemask(int v)
{
    if (v < -32768)
        return 0;
    if (v <= -129)
        return 8;
    if (v <= -1)
        return 10;
    if (v <= 127)
        return 15;
    if (v <= 255)
        return 13;
    if (v <= 32767)
        return 12;
    if (v <= 65535)
        return 4;
    return 0;
}

int PCLXLEmitter::xl_get_type(int iMask, unsigned char* pbyType)
{
    if (pbyType == nullptr)
        return 0;
    if ((iMask & 3) != 0)
    {
        *pbyType = (iMask & 2) != 0 ? 1 : 0;
        return 2;
    }
    if ((iMask & 12) != 0)
    {
        *pbyType = (iMask & 8) != 0 ? 3 : 2;
        return 4;
    }
    return 0;
}

namespace
{

LONG Divide(long long llValue, float fScale)
{
    if (fScale == 1.0f)
        return static_cast<LONG>(llValue);
    return static_cast<LONG>(std::trunc(static_cast<float>(llValue) / fScale));
}

}  // namespace

POINTL PCLXLEmitter::xl_convert_point(const CONVERSION_CTM* pConv, POINTL p)
{
    if (pConv == nullptr)
        return {0, 0};
    return {Divide(static_cast<long long>(p.x) - pConv->originX, pConv->scaleX),
            Divide(static_cast<long long>(p.y) - pConv->originY, pConv->scaleY)};
}

POINTL PCLXLEmitter::xl_convert_point(const CONVERSION_CTM* pConv, POINTL p, POINTL ref)
{
    if (pConv == nullptr)
        return {0, 0};
    return {Divide(static_cast<long long>(p.x) - ref.x, pConv->scaleX),
            Divide(static_cast<long long>(p.y) - ref.y, pConv->scaleY)};
}

bool PCLXLEmitter::xl_check_range(int iCount, POINTL* pPoints, CONVERSION_CTM* pConv)
{
    if (pConv == nullptr)
        return false;
    const auto InRange = [](LONG v) { return v >= -32768 && v <= 32767; };
    bool bAllInRange = true;
    for (int i = 0; i < iCount; ++i)
        bAllInRange = bAllInRange && InRange(pPoints[i].x) && InRange(pPoints[i].y);
    if (bAllInRange || iCount <= 0)
    {
        *pConv = {0, 0, 0, 1.0f, 1.0f};
        return true;
    }
    long long llMinX = pPoints[0].x, llMaxX = pPoints[0].x;
    long long llMinY = pPoints[0].y, llMaxY = pPoints[0].y;
    for (int i = 1; i < iCount; ++i)
    {
        llMinX = std::min<long long>(llMinX, pPoints[i].x);
        llMaxX = std::max<long long>(llMaxX, pPoints[i].x);
        llMinY = std::min<long long>(llMinY, pPoints[i].y);
        llMaxY = std::max<long long>(llMaxY, pPoints[i].y);
    }
    const long long llCentreX = llMinX + (llMaxX - llMinX) / 2;
    const long long llCentreY = llMinY + (llMaxY - llMinY) / 2;
    const long long llWidth = llMaxX - llMinX;
    const long long llHeight = llMaxY - llMinY;
    long long llDivisor = 1;
    if (llWidth > 65535 || llHeight > 65535)
        llDivisor = std::max(llHeight / 65536 + 1, llWidth / 65536 + 1);
    for (int i = 0; i < iCount; ++i)
    {
        pPoints[i].x = static_cast<LONG>((pPoints[i].x - llCentreX) / llDivisor);
        pPoints[i].y = static_cast<LONG>((pPoints[i].y - llCentreY) / llDivisor);
    }
    *pConv = {static_cast<LONG>(llCentreX), static_cast<LONG>(llCentreY), 0,
              static_cast<float>(llDivisor), static_cast<float>(llDivisor)};
    return true;
}

ByteBuffer PCLXLEmitter::xl_convert_points_range(long lCount, const POINTL* pPoints,
                                                 const CONVERSION_CTM* pConv,
                                                 unsigned char* pbyType, long* plNumPoints,
                                                 POINTL* pLastPoint, bool* pbRelative, bool bBezier)
{
    ByteBuffer packed;
    if (plNumPoints == nullptr)
        return packed;
    const long lLimit = std::min<long>(std::max<long>(lCount, 0), 65535);
    const bool bRelativeAllowed = pbRelative != nullptr;
    POINTL oWork = pLastPoint != nullptr ? *pLastPoint : POINTL{0, 0};
    int iAbsMask = 15;
    int iRelMask = 15;
    long lScanned = 0;
    for (long i = 0; i < lLimit; ++i)
    {
        const POINTL oAbs = xl_convert_point(pConv, pPoints[i]);
        const int iAbs = xl_make_typemask(oAbs.x) & xl_make_typemask(oAbs.y);
        if (!bRelativeAllowed)
        {
            if ((iAbs & iAbsMask) == 0)
                break;
            iAbsMask &= iAbs;
        }
        else
        {
            const POINTL oRel = xl_convert_point(pConv, pPoints[i], oWork);
            const int iRel = xl_make_typemask(oRel.x) & xl_make_typemask(oRel.y);
            if ((iAbs & iAbsMask) == 0 && (iRel & iRelMask) == 0)
                break;
            iAbsMask &= iAbs;
            iRelMask &= iRel;
        }
        ++lScanned;
        if (!bBezier || i % 3 == 2)
            oWork = pPoints[i];
    }
    *plNumPoints = lScanned;
    if (lScanned == 0)
    {
        if (pbyType != nullptr)
            *pbyType = 255;
        return packed;
    }

    unsigned char byAbsType = 0;
    unsigned char byRelType = 0;
    const int iAbsSize = xl_get_type(iAbsMask, &byAbsType);
    bool bRelative = false;
    unsigned char byType = byAbsType;
    int iSize = iAbsSize;
    if (bRelativeAllowed)
    {
        const int iRelSize = xl_get_type(iRelMask, &byRelType);
        if (iAbsSize == 0 && iRelSize == 0)
        {
            *plNumPoints = -1;
            return packed;
        }
        if (iAbsSize == 0 || (iRelSize != 0 && iRelSize <= iAbsSize))
        {
            bRelative = true;
            byType = byRelType;
            iSize = iRelSize;
        }
        *pbRelative = bRelative;
    }
    else if (iAbsSize == 0)
    {
        *plNumPoints = -1;
        return packed;
    }
    if (pbyType != nullptr)
        *pbyType = byType;

    POINTL oLast = pLastPoint != nullptr ? *pLastPoint : POINTL{0, 0};
    packed.reserve(static_cast<std::size_t>(lScanned) * static_cast<std::size_t>(iSize));
    for (long i = 0; i < lScanned; ++i)
    {
        const POINTL oPoint = bRelative ? xl_convert_point(pConv, pPoints[i], oLast)
                                        : xl_convert_point(pConv, pPoints[i]);
        if (iSize == 2)
        {
            Put8(packed, static_cast<unsigned>(oPoint.x));
            Put8(packed, static_cast<unsigned>(oPoint.y));
        }
        else
        {
            Put16(packed, static_cast<unsigned>(oPoint.x));
            Put16(packed, static_cast<unsigned>(oPoint.y));
        }
        if (!bBezier || i % 3 == 2)
            oLast = pPoints[i];
    }
    if (pLastPoint != nullptr)
        *pLastPoint = oLast;
    return packed;
}

bool PCLXLEmitter::xl_point_to_bpoint(WORD nCount, const POINTS* pPoints, unsigned char* pbyType,
                                      ByteBuffer& packed)
{
    // Every coordinate in 0..255: unsigned bytes; else every one in
    // -128..127: signed bytes; else the caller sends 16-bit points.
    bool bUnsigned = true;
    bool bSigned = true;
    for (WORD i = 0; i < nCount; ++i)
    {
        for (const std::int16_t v : {pPoints[i].x, pPoints[i].y})
        {
            bUnsigned = bUnsigned && v >= 0 && v <= 255;
            bSigned = bSigned && v >= -128 && v <= 127;
        }
    }
    if (!bUnsigned && !bSigned)
        return false;
    if (pbyType != nullptr)
        *pbyType = bUnsigned ? 0 : 1;
    for (WORD i = 0; i < nCount; ++i)
    {
        Put8(packed, static_cast<unsigned>(pPoints[i].x));
        Put8(packed, static_cast<unsigned>(pPoints[i].y));
    }
    return true;
}

float PCLXLEmitter::fHypot(float a, float b)
{
    float p = std::max(std::fabs(a), std::fabs(b));
    float q = std::min(std::fabs(a), std::fabs(b));
    if (q == 0.0f)
        return p;
    for (int i = 0; i < 3; ++i)
    {
        const float r = (q / p) * (q / p);
        const float s = r / (4.0f + r);
        p = p + 2.0f * p * s;
        q = q * s;
    }
    return p;
}

bool PCLXLEmitter::xl_set_convctm(const CONVERSION_CTM* pConv, ByteBuffer& out)
{
    if (pConv == nullptr)
        return false;
    if (pConv->originX != 0 || pConv->originY != 0)
    {
        if (!xl_setpageorigin(pConv->originX, pConv->originY, out))
            return false;
    }
    if (pConv->rotation != 0 && !xl_setpagerotation(pConv->rotation, out))
        return false;
    if (!(pConv->scaleX == 1.0f && pConv->scaleY == 1.0f) &&
        !xl_setpagescale(pConv->scaleX, pConv->scaleY, out))
        return false;
    return true;
}

bool PCLXLEmitter::xl_restore_convctm(const CONVERSION_CTM* pConv, ByteBuffer& out)
{
    if (pConv == nullptr)
        return false;
    if (!(pConv->scaleX == 1.0f && pConv->scaleY == 1.0f) &&
        !xl_setpagescale(1.0f / pConv->scaleX, 1.0f / pConv->scaleY, out))
        return false;
    if (pConv->rotation != 0 &&
        !xl_setpagerotation(static_cast<std::int16_t>(-pConv->rotation), out))
        return false;
    if (pConv->originX != 0 || pConv->originY != 0)
        return xl_setpageorigin(static_cast<LONG>(-static_cast<long long>(pConv->originX)),
                                static_cast<LONG>(-static_cast<long long>(pConv->originY)), out);
    return true;
}

bool PCLXLEmitter::xl_setcoordinate(int iPaperDirection, const float afTransform[6],
                                    ByteBuffer& out)
{
    const float m11 = afTransform[0], m12 = afTransform[1];
    const float m21 = afTransform[2], m22 = afTransform[3];
    std::int16_t sSecond = 0;
    float fScaleX, fScaleY;
    if (m12 == 0.0f && m21 == 0.0f)
    {
        sSecond = (m11 < 0.0f && m22 < 0.0f) ? 180 : 0;
        fScaleX = std::fabs(m11);
        fScaleY = std::fabs(m22);
    }
    else if (m11 == 0.0f && m22 == 0.0f)
    {
        sSecond = (m12 > 0.0f && m21 < 0.0f) ? 270 : 90;
        fScaleX = std::fabs(m12);
        fScaleY = std::fabs(m21);
    }
    else
    {
        fScaleX = fHypot(m11, m12);
        fScaleY = fHypot(m21, m22);
    }
    std::int16_t sFirst = 0;
    switch (iPaperDirection)
    {
        case 2:
            sFirst = 180;
            break;
        case 3:
            sFirst = 90;
            break;
        case 4:
            sFirst = 270;
            break;
        default:
            break;
    }
    return xl_setpagerotation(sFirst, out) && xl_setpagedefaultctm(out) &&
           xl_setpageorigin(static_cast<LONG>(afTransform[4]), static_cast<LONG>(afTransform[5]),
                            out) &&
           xl_setpagescale(fScaleX, fScaleY, out) && xl_setpagerotation(sSecond, out);
}
