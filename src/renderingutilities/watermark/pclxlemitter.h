// PCLXLEmitter: a writer of PCL XL, binary binding, little-endian (the stream
// header that opens with ")" announces it; the emitter writes no header).
//
// Token layout:
//   data value     tag byte, then the value low byte first:
//                  C0 ubyte, C1 uint16, C2 uint32, C3 sint16, C4 sint32, C5 real32;
//                  D0..D5 the same as x,y pairs; E0..E5 as boxes of four
//   array          C8 ubyte, C9 uint16, CA uint32, CB sint16, CC sint32, CD real32,
//                  then the count as C0 n (below 256) or C1 lo hi, then the
//                  elements; stream names always take the C1 count
//   attribute      F8 id (id below 256) or F9 lo hi, after its value
//   embedded data  FB len (len up to 255) or FA len32, then the bytes
//   operator       one byte, after its attributes
// Every method appends to the caller's buffer and returns false only when a
// check fails; bytes written before a failing step stay in the buffer. The
// emitter caches the graphics state it has sent: a cached setter that would
// resend the current value writes nothing.
#pragma once

#include "platform/exports.h"
#include "platform/gdi/gditypes.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdint>

/// The PCL XL writer. Plain value type: copies copy the cache. One thread at
/// a time. Never throws except the standard out-of-memory exception.
class QDRENDER_API PCLXLEmitter
{
public:
    /// Conversion of device coordinates into the 16-bit range of the stream.
    struct CONVERSION_CTM
    {
        LONG originX;  ///< the point that becomes the page origin
        LONG originY;
        std::int16_t rotation;  ///< degrees
        float scaleX;           ///< divisor of x (1.0: none)
        float scaleY;           ///< divisor of y
    };

    PCLXLEmitter();

    // Graphics-state cache.
    bool xl_initcgs();
    bool xl_initfontcgs();

    // Data types.
    bool xl_data_ubyte(WORD v, ByteBuffer& out);
    bool xl_data_uint16(WORD v, ByteBuffer& out);
    bool xl_data_uint32(DWORD v, ByteBuffer& out);
    bool xl_data_sint16(std::int16_t v, ByteBuffer& out);
    bool xl_data_sint32(LONG v, ByteBuffer& out);
    bool xl_data_real32(float v, ByteBuffer& out);
    bool xl_data_ubyte_xy(WORD x, WORD y, ByteBuffer& out);
    bool xl_data_uint16_xy(WORD x, WORD y, ByteBuffer& out);
    bool xl_data_uint32_xy(DWORD x, DWORD y, ByteBuffer& out);
    bool xl_data_sint16_xy(std::int16_t x, std::int16_t y, ByteBuffer& out);
    bool xl_data_sint32_xy(LONG x, LONG y, ByteBuffer& out);
    bool xl_data_real32_xy(float x, float y, ByteBuffer& out);
    bool xl_data_ubyte_box(WORD a, WORD b, WORD c, WORD d, ByteBuffer& out);
    bool xl_data_uint16_box(WORD a, WORD b, WORD c, WORD d, ByteBuffer& out);
    bool xl_data_uint32_box(DWORD a, DWORD b, DWORD c, DWORD d, ByteBuffer& out);
    bool xl_data_sint16_box(std::int16_t a, std::int16_t b, std::int16_t c, std::int16_t d,
                            ByteBuffer& out);
    bool xl_data_sint32_box(LONG a, LONG b, LONG c, LONG d, ByteBuffer& out);
    bool xl_data_real32_box(float a, float b, float c, float d, ByteBuffer& out);
    bool xl_data_u16or8_xy(WORD x, WORD y, ByteBuffer& out);
    bool xl_data_u16or8_box(WORD a, WORD b, WORD c, WORD d, ByteBuffer& out);
    bool xl_data_s16or8_xy(std::int16_t x, std::int16_t y, ByteBuffer& out);
    bool xl_data_s16or8_box(std::int16_t a, std::int16_t b, std::int16_t c, std::int16_t d,
                            ByteBuffer& out);

    // Arrays: header, whole array, elements only.
    bool xl_data_ubyte_array_hdr(DWORD n, ByteBuffer& out);
    bool xl_data_ubyte_array(DWORD n, const BYTE* p, ByteBuffer& out);
    bool xl_data_ubyte_array_data(DWORD n, const BYTE* p, ByteBuffer& out);
    bool xl_data_uint16_array_hdr(DWORD n, ByteBuffer& out);
    bool xl_data_uint16_array(DWORD n, const WORD* p, ByteBuffer& out);
    bool xl_data_uint16_array_data(DWORD n, const WORD* p, ByteBuffer& out);
    bool xl_data_uint32_array_hdr(DWORD n, ByteBuffer& out);
    bool xl_data_uint32_array(DWORD n, const DWORD* p, ByteBuffer& out);
    bool xl_data_uint32_array_data(DWORD n, const DWORD* p, ByteBuffer& out);
    bool xl_data_sint16_array_hdr(DWORD n, ByteBuffer& out);
    bool xl_data_sint16_array(DWORD n, const std::int16_t* p, ByteBuffer& out);
    bool xl_data_sint16_array_data(DWORD n, const std::int16_t* p, ByteBuffer& out);
    bool xl_data_sint32_array_hdr(DWORD n, ByteBuffer& out);
    bool xl_data_sint32_array(DWORD n, const LONG* p, ByteBuffer& out);
    bool xl_data_sint32_array_data(DWORD n, const LONG* p, ByteBuffer& out);
    bool xl_data_real32_array_hdr(DWORD n, ByteBuffer& out);
    bool xl_data_real32_array(DWORD n, const float* p, ByteBuffer& out);
    bool xl_data_real32_array_data(DWORD n, const float* p, ByteBuffer& out);
    bool xl_data_stream_array_hdr(DWORD n, ByteBuffer& out);
    bool xl_data_stream_array(DWORD n, const BYTE* p, ByteBuffer& out);
    bool xl_data_stream_array_data(DWORD n, const BYTE* p, ByteBuffer& out);

    // Attributes, embedded data and raw puts.
    bool xl_attribute(WORD id, ByteBuffer& out);
    bool xl_embeddeddata_hdr(DWORD len, ByteBuffer& out);
    bool xl_embeddeddata(DWORD len, const BYTE* p, ByteBuffer& out);
    bool xl_embeddeddata_data(DWORD len, const BYTE* p, ByteBuffer& out);
    bool xlputbulkdata(DWORD len, const BYTE* p, ByteBuffer& out);
    bool xl_readimage_data(DWORD len, const BYTE* p, ByteBuffer& out);
    bool xl_tag(WORD v, ByteBuffer& out);
    bool xlputubyte(WORD v, ByteBuffer& out);
    bool xlputuint16(WORD v, ByteBuffer& out);
    bool xlputsint16(std::int16_t v, ByteBuffer& out);
    bool xlputuint32(DWORD v, ByteBuffer& out);
    bool xlputsint32(LONG v, ByteBuffer& out);
    bool xlputreal32(float v, ByteBuffer& out);
    bool xlputstring(const CVString& s, ByteBuffer& out);

    // Coordinates.
    /// Point types that can hold `v`: 1 ubyte, 2 sbyte, 4 uint16, 8 sint16.
    static int xl_make_typemask(int v);
    /// The point type of a mask and its bytes per point (0: none).
    static int xl_get_type(int iMask, unsigned char* pbyType);
    static POINTL xl_convert_point(const CONVERSION_CTM* pConv, POINTL p);
    static POINTL xl_convert_point(const CONVERSION_CTM* pConv, POINTL p, POINTL ref);
    /// Fits the points into 16 bits (in place) and sets the conversion.
    static bool xl_check_range(int iCount, POINTL* pPoints, CONVERSION_CTM* pConv);
    /// Packs the longest run of points that one point type holds.
    static ByteBuffer xl_convert_points_range(long lCount, const POINTL* pPoints,
                                              const CONVERSION_CTM* pConv, unsigned char* pbyType,
                                              long* plNumPoints, POINTL* pLastPoint,
                                              bool* pbRelative, bool bBezier);
    /// Byte-packs 16-bit points; false when some coordinate needs 16 bits.
    static bool xl_point_to_bpoint(WORD nCount, const POINTS* pPoints, unsigned char* pbyType,
                                   ByteBuffer& packed);
    static float fHypot(float a, float b);
    bool xl_set_convctm(const CONVERSION_CTM* pConv, ByteBuffer& out);
    bool xl_restore_convctm(const CONVERSION_CTM* pConv, ByteBuffer& out);
    /// Page rotation, default CTM, origin, scale and rotation of a transform
    /// (eM11, eM12, eM21, eM22, dx, dy).
    bool xl_setcoordinate(int iPaperDirection, const float afTransform[6], ByteBuffer& out);

    // Session, pages and comments.
    bool xl_beginsession(WORD xRes, WORD yRes, BYTE byMeasure, BYTE byErrorReport, ByteBuffer& out);
    bool xl_endsession(ByteBuffer& out);
    bool xl_opendatasource(BYTE bySourceType, BYTE byDataOrg, ByteBuffer& out);
    bool xl_closedatasource(ByteBuffer& out);
    bool xl_beginpage(std::int16_t orientation, std::int16_t mediaSource, std::int16_t mediaSize,
                      const CVString& sMediaType, std::int16_t destination, std::int16_t duplexMode,
                      bool bDuplex, std::int16_t duplexSide, ByteBuffer& out);
    bool xl_beginpage(std::int16_t orientation, std::int16_t mediaSource,
                      const CVString& sMediaSize, const CVString& sMediaType,
                      std::int16_t destination, std::int16_t duplexMode, bool bDuplex,
                      std::int16_t duplexSide, ByteBuffer& out);
    bool xl_beginpage(std::int16_t orientation, std::int16_t mediaSource, float fWidth,
                      float fHeight, BYTE byUnits, const CVString& sMediaType,
                      std::int16_t destination, std::int16_t duplexMode, bool bDuplex,
                      std::int16_t duplexSide, ByteBuffer& out);
    bool xl_endpage(WORD copies, ByteBuffer& out);
    bool xl_comment(const CVString& sText, ByteBuffer& out);
    bool xl_pushgs(ByteBuffer& out);
    bool xl_popgs(ByteBuffer& out);

    // Page coordinate system.
    bool xl_setpagedefaultctm(ByteBuffer& out);
    bool xl_setpageorigin(std::int16_t x, std::int16_t y, ByteBuffer& out);
    bool xl_setpageorigin(LONG x, LONG y, ByteBuffer& out);
    bool xl_setpagerotation(std::int16_t angle, ByteBuffer& out);
    bool xl_setpagescale(float x, float y, ByteBuffer& out);

    // Colour, brush and pen.
    bool xl_setcolorspace_simple(BYTE bySpace, ByteBuffer& out);
    bool xl_setcolorspace_palette(BYTE bySpace, BYTE byDepth, const ByteBuffer& palette,
                                  ByteBuffer& out);
    bool xl_setbrushsource_null(ByteBuffer& out);
    bool xl_setbrushsource_gray(BYTE byLevel, ByteBuffer& out);
    bool xl_setbrushsource_rgb(COLORREF cr, ByteBuffer& out);
    bool xl_setbrushsource_pattern(std::int16_t id, std::int16_t ox, std::int16_t oy, WORD w,
                                   WORD h, ByteBuffer& out);
    bool xl_setpensource_null(ByteBuffer& out);
    bool xl_setpensource_gray(BYTE byLevel, ByteBuffer& out);
    bool xl_setpensource_rgb(COLORREF cr, ByteBuffer& out);
    bool xl_setpensource_pattern(std::int16_t id, std::int16_t ox, std::int16_t oy, WORD w, WORD h,
                                 ByteBuffer& out);
    /// The raster values of a pattern source.
    struct PatternRaster
    {
        BYTE bySpace;
        BYTE byDepth;
        ByteBuffer palette;
        BYTE byColorMapping;
        BYTE byColorDepth;
        WORD wSourceWidth;
        WORD wSourceHeight;
        WORD wDestWidth;
        WORD wDestHeight;
        std::int16_t id;
        BYTE byPersistence;
        BYTE byCompressMode;
        BYTE byPadMultiple;
        ByteBuffer data;
        std::int16_t originX;
        std::int16_t originY;
    };
    bool xl_setpatternbrush(const PatternRaster& oPattern, ByteBuffer& out);
    bool xl_setpatternpen(const PatternRaster& oPattern, ByteBuffer& out);

    // Line and fill attributes.
    bool xl_setfillmode(BYTE byMode, ByteBuffer& out);
    bool xl_setmiterlimit(WORD wLimit, ByteBuffer& out);
    bool xl_setlinecap(BYTE byCap, ByteBuffer& out);
    bool xl_setlinejoin(BYTE byJoin, ByteBuffer& out);
    bool xl_setpenwidth(WORD wWidth, ByteBuffer& out);
    bool xl_setlinedash(ByteBuffer& out);
    bool xl_setlinedash(const ByteBuffer& dash, std::int16_t offset, ByteBuffer& out);

    // Clipping and raster operations.
    bool xl_setclipreplace(BYTE byRegion, ByteBuffer& out);
    bool xl_setclipintersect(BYTE byRegion, ByteBuffer& out);
    bool xl_setcliprectangle(BYTE byRegion, POINTL c1, POINTL c2, ByteBuffer& out);
    bool xl_setcliptopage(ByteBuffer& out);
    bool xl_setpathtoclip(ByteBuffer& out);
    bool xl_setclipmode(BYTE byMode, ByteBuffer& out);
    bool xl_setpainttxmode(BYTE byMode, ByteBuffer& out);
    bool xl_setsourcetxmode(BYTE byMode, ByteBuffer& out);
    bool xl_setrop(BYTE byRop, ByteBuffer& out);
    bool xl_setcolortreatment(BYTE byValue, ByteBuffer& out);
    bool xl_setcolortrapping(BYTE byValue, ByteBuffer& out);
    bool xl_setadaptivehalftoning(BYTE byValue, WORD wAttribute, ByteBuffer& out);
    bool xl_setadaptivehalftoning_text_vector_raster(BYTE t, BYTE v, BYTE r, ByteBuffer& out);
    bool xl_sethalftonemethod(BYTE byValue, WORD wAttribute, ByteBuffer& out);
    bool xl_sethalftonemethod(WORD x, WORD y, WORD wAttribute, ByteBuffer& out);
    bool xl_sethalftonemethod_text_vector_raster(BYTE t, BYTE v, BYTE r, ByteBuffer& out);
    bool xl_setneutralaxis(BYTE byValue, WORD wAttribute, ByteBuffer& out);
    bool xl_setneutralaxis_text_vector_raster(BYTE t, BYTE v, BYTE r, ByteBuffer& out);

    // Paths.
    bool xl_newpath(ByteBuffer& out);
    bool xl_closesubpath(ByteBuffer& out);
    bool xl_paintpath(ByteBuffer& out);
    bool xl_setcursor(POINTL p, ByteBuffer& out);
    bool xl_setcursorrel(POINTL p, ByteBuffer& out);
    bool xl_arcpath(POINTL c1, POINTL c2, POINTL start, POINTL end, BYTE byDirection,
                    ByteBuffer& out);
    bool xl_chord(POINTL c1, POINTL c2, POINTL start, POINTL end, ByteBuffer& out);
    bool xl_chordpath(POINTL c1, POINTL c2, POINTL start, POINTL end, ByteBuffer& out);
    bool xl_ellipse(POINTL c1, POINTL c2, ByteBuffer& out);
    bool xl_ellipsepath(POINTL c1, POINTL c2, ByteBuffer& out);
    bool xl_pie(POINTL c1, POINTL c2, POINTL start, POINTL end, ByteBuffer& out);
    bool xl_rectangle(POINTL c1, POINTL c2, ByteBuffer& out);
    bool xl_rectanglepath(POINTL c1, POINTL c2, ByteBuffer& out);
    bool xl_roundrectangle(POINTL c1, POINTL c2, SIZE ellipse, ByteBuffer& out);
    bool xl_roundrectanglepath(POINTL c1, POINTL c2, SIZE ellipse, ByteBuffer& out);
    bool xl_bezierpath(POINTL c1, POINTL c2, POINTL end, ByteBuffer& out);
    bool xl_bezierpath(WORD n, const ByteBuffer& packed, unsigned char byType, bool bRelative,
                       ByteBuffer& out);
    bool xl_bezierpath(WORD n, const POINTS* pPoints, ByteBuffer& out);
    bool xl_bezierpath(long n, const POINTL* pPoints, POINTL* pLastPoint, ByteBuffer& out);
    bool xl_linepath(POINTS end, ByteBuffer& out);
    bool xl_linepath(WORD n, const ByteBuffer& packed, unsigned char byType, bool bRelative,
                     ByteBuffer& out);
    bool xl_linepath(WORD n, const POINTS* pPoints, ByteBuffer& out);
    bool xl_linepath(long n, const POINTL* pPoints, POINTL* pLastPoint, ByteBuffer& out);

    // Raster patterns, images and scan lines.
    bool xl_beginrastpattern(BYTE byColorMapping, BYTE byColorDepth, WORD wSourceWidth,
                             WORD wSourceHeight, WORD wDestWidth, WORD wDestHeight, std::int16_t id,
                             BYTE byPersistence, ByteBuffer& out);
    bool xl_readrastpattern_hdr(WORD wStartLine, WORD wBlockHeight, BYTE byCompressMode,
                                BYTE byPadMultiple, DWORD len, ByteBuffer& out);
    bool xl_readrastpattern(WORD wStartLine, WORD wBlockHeight, BYTE byCompressMode,
                            BYTE byPadMultiple, const ByteBuffer& data, ByteBuffer& out);
    bool xl_readrastpattern_data(const ByteBuffer& data, ByteBuffer& out);
    bool xl_endrastpattern(ByteBuffer& out);
    bool xl_beginimage(BYTE byColorMapping, BYTE byColorDepth, WORD wSourceWidth,
                       WORD wSourceHeight, WORD wDestWidth, WORD wDestHeight, ByteBuffer& out);
    bool xl_readimage_hdr(WORD wStartLine, WORD wBlockHeight, BYTE byCompressMode,
                          BYTE byPadMultiple, DWORD len, ByteBuffer& out);
    bool xl_readimage(WORD wStartLine, WORD wBlockHeight, BYTE byCompressMode, BYTE byPadMultiple,
                      DWORD len, const BYTE* pData, ByteBuffer& out);
    bool xl_endimage(ByteBuffer& out);
    bool xl_beginscan(ByteBuffer& out);
    bool xl_endscan(ByteBuffer& out);
    bool xl_scanlinerel(WORD n, ByteBuffer& out);
    bool xl_scanlinerel_data(POINTL start, WORD n, const POINTS* pPairs, ByteBuffer& out);
    /// The scan line's embedded data from `n` pairs of absolute x values (the
    /// start and the end of each run): each value as its difference from the
    /// one before it, the first from the start point's x, through
    /// `xl_scanlinerel_data`.
    bool xl_scanline_data(POINTL start, WORD n, const POINTS* pPairs, ByteBuffer& out);
    /// Encodes `wRows` rows of `wRowLength` pixels for ReadImage: with both
    /// flags, delta rows of 3 x `wRowLength` bytes against the row before
    /// (a zero row first), each as a 16-bit length and its commands (the form
    /// DecodeDeltaRowXL reads); otherwise each row padded with zero bytes to a
    /// multiple of 4 and run-length encoded. Appends to `out`.
    bool Compress(bool bDelta, bool bColour, WORD wRowLength, WORD wRows, const BYTE* pbRows,
                  ByteBuffer& out);
    /// 4 for rows of a multiple of 4 bytes, else 3, 2 or 1 likewise.
    static BYTE DeterminePadMultipleBytes(WORD wRowBytes);

    // Fonts and text.
    bool xl_BeginFontHeader(const CVString& sName, ByteBuffer& out);
    bool xl_ReadFontHeader(WORD len, const BYTE* pData, ByteBuffer& out);
    bool xl_EndFontHeader(ByteBuffer& out);
    bool xl_BeginChar(const CVString& sName, ByteBuffer& out);
    bool xl_ReadChar(WORD wCode, DWORD len, const BYTE* pData, ByteBuffer& out);
    bool xl_EndChar(ByteBuffer& out);
    bool xl_RemoveFont(const CVString& sName, ByteBuffer& out);
    bool xl_SetFont(const CVString& sName, float fSize, WORD wSymbolSet, ByteBuffer& out);
    bool xl_SetCharAngle(WORD wAngle, ByteBuffer& out);
    bool xl_SetCharScale(float x, float y, ByteBuffer& out);
    bool xl_SetCharShear(float x, float y, ByteBuffer& out);
    bool xl_SetCharBoldValue(float fBold, ByteBuffer& out);
    bool xl_SetCharSubMode(WORD n, const BYTE* pModes, ByteBuffer& out);
    bool xl_SetCharAttributes(BYTE byWritingMode, ByteBuffer& out);
    bool xl_Text(WORD n, const WORD* pCodes, const std::int16_t* pXSpacing,
                 const std::int16_t* pYSpacing, ByteBuffer& out);
    bool xl_Text(const CVString& sText, const std::int16_t* pXSpacing,
                 const std::int16_t* pYSpacing, ByteBuffer& out);
    bool xl_TextPath(WORD n, const WORD* pCodes, const std::int16_t* pXSpacing,
                     const std::int16_t* pYSpacing, ByteBuffer& out);

    // User streams.
    bool xl_beginstream(const CVString& sName, ByteBuffer& out);
    bool xl_readstream(DWORD len, ByteBuffer& out);
    bool xl_endstream(ByteBuffer& out);
    bool xl_execstream(const CVString& sName, ByteBuffer& out);
    bool xl_removestream(const CVString& sName, ByteBuffer& out);

private:
    bool Point(POINTL p, ByteBuffer& out);
    bool Box(POINTL c1, POINTL c2, ByteBuffer& out);
    bool PageCtmChanged(bool bDefault);
    bool SourceNull(WORD wAttribute, BYTE byOperator, bool bBrush, ByteBuffer& out);
    bool SourceGray(BYTE byLevel, BYTE byOperator, bool bBrush, ByteBuffer& out);
    bool SourceRgb(COLORREF cr, BYTE byOperator, bool bBrush, ByteBuffer& out);
    bool SourcePattern(std::int16_t id, std::int16_t ox, std::int16_t oy, WORD w, WORD h,
                       BYTE byOperator, ByteBuffer& out);
    bool PatternSource(const PatternRaster& oPattern, bool bBrush, ByteBuffer& out);
    bool StreamNameOperator(const CVString& sName, BYTE byOperator, ByteBuffer& out);
    bool FontNameOperator(const CVString& sName, BYTE byOperator, bool bFormat, ByteBuffer& out);
    bool FittedBoxOperator(POINTL c1, POINTL c2, BYTE byOperator, ByteBuffer& out);
    bool FittedRoundRectangle(POINTL c1, POINTL c2, SIZE ellipse, BYTE byOperator, ByteBuffer& out);
    bool ArcLike(POINTL c1, POINTL c2, POINTL start, POINTL end, BYTE byOperator, ByteBuffer& out);
    bool PackedPath(WORD n, const ByteBuffer& packed, unsigned char byType, bool bRelative,
                    BYTE byAbsolute, BYTE byRelative, ByteBuffer& out);
    bool PointsPath(WORD n, const POINTS* pPoints, BYTE byOperator, ByteBuffer& out);
    bool TextOperator(DWORD n, const BYTE* pBytes, bool bWide, const std::int16_t* pX,
                      const std::int16_t* pY, BYTE byOperator, ByteBuffer& out);
    bool AngleAgain(ByteBuffer& out);

    /// What was last sent of a brush or a pen.
    struct SourceCache
    {
        DWORD dwKind = 4;  ///< 0 null, 1 gray, 2 RGB, 3 pattern, 4 undetermined
        BYTE byPatternSpace = 255;
        BYTE byPatternDepth = 0;
        ByteBuffer patternPalette;
        COLORREF crRgb = 0;
        BYTE byGray = 0;
        ByteBuffer patternData;
    };

    BYTE m_byFillMode = 255;
    DWORD m_dwMiterLimit = 0xFFFFFFFF;
    BYTE m_byLineCap = 255;
    BYTE m_byLineJoin = 255;
    BYTE m_byPaintTxMode = 255;
    BYTE m_bySourceTxMode = 255;
    std::int16_t m_sRop = -1;
    BYTE m_byDefaultCtm = 0;
    BYTE m_byFontUndetermined = 1;
    std::int16_t m_sCharAngle = 0;
    float m_fCharScaleX = 1.0f;
    float m_fCharScaleY = 1.0f;
    float m_fCharShearX = 0.0f;
    float m_fCharShearY = 0.0f;
    float m_fBold = 0.0f;
    BYTE m_bySubMode = 0;
    BYTE m_byCharAttributes = 0;
    CVString m_sFontName;
    float m_fCharSize = 0.0f;
    WORD m_wSymbolSet = 0;
    BYTE m_byColorSpace = 255;
    BYTE m_byPaletteDepth = 0;
    ByteBuffer m_palette;
    DWORD m_dwClipState = 4;  ///< 0 page, 1 rectangle, 2 replaced, 3 intersected, 4 undetermined
    BYTE m_byClipMode = 255;
    BYTE m_byClipRegion = 255;
    POINTL m_clipCorner1{};
    POINTL m_clipCorner2{};
    SourceCache m_brush;
    ByteBuffer m_dash;  ///< 16-bit values
    std::int16_t m_sDashOffset = 0;
    SourceCache m_pen;
    DWORD m_dwPenWidth = 0xFFFFFFFF;
};
