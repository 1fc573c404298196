// The operators of the PCL XL writer for paths, raster patterns, images and
// scan lines.
#include "renderingutilities/watermark/cwmutil.h"
#include "renderingutilities/watermark/pclxlemitter.h"
#include "renderingutilities/watermark/pclxlemitter_internal.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace pclxlemitterinternal;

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

bool PCLXLEmitter::xl_scanline_data(POINTL start, WORD n, const POINTS* pPairs, ByteBuffer& out)
{
    if (n != 0 && pPairs == nullptr)
        return false;
    std::vector<POINTS> vRelative(n);
    LONG lPrevious = start.x;
    for (WORD i = 0; i < n; ++i)
    {
        vRelative[i].x = static_cast<std::int16_t>(pPairs[i].x - lPrevious);
        vRelative[i].y = static_cast<std::int16_t>(pPairs[i].y - pPairs[i].x);
        lPrevious = pPairs[i].y;
    }
    return xl_scanlinerel_data(start, n, vRelative.data(), out);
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
