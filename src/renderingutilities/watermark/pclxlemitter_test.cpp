// Tests of the PCL XL writer: the bytes of data types, arrays, attributes and
// embedded data, the coordinate fitting, and the operators with their cache.
#include "renderingutilities/watermark/pclxlemitter.h"

#include "renderingutilities/watermark/cwmutil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace
{

using Bytes = std::vector<BYTE>;

// Runs one case on a newly made emitter and returns the bytes it wrote. The new emitter matters
// because cached setters stay silent when a value was already sent, so a shared one would let an
// earlier case change a later result. A wrong return value is reported but the bytes still come
// back, so a caller that expects false can also check what was left in the buffer.
Bytes Emit(const std::function<bool(PCLXLEmitter&, ByteBuffer&)>& fn, bool bExpected = true)
{
    PCLXLEmitter oEmitter;
    ByteBuffer out;
    EXPECT_EQ(fn(oEmitter, out), bExpected);
    return Bytes(out.begin(), out.end());
}

}  // namespace

// Each row compares the whole token, so a wrong tag, a wrong byte order and a stray extra byte all
// fail. The rows for the "16or8" forms sit at the switch between sizes: 255 still goes as bytes,
// 256 does not, and a negative value takes the signed 16-bit form. One wide coordinate widens the
// whole pair or box, as 300 does in the box row, where the two zeros and the 1 also take two bytes
// each.
TEST(PCLXLEmitterTest, DataTypeTokens)
{
    const struct
    {
        // Used only to label a failure; it has no part in the comparison.
        const char* pszName;
        std::function<bool(PCLXLEmitter&, ByteBuffer&)> fn;
        Bytes oGolden;
    } s_aCases[] = {
        {"ubyte", [](auto& o, auto& b) { return o.xl_data_ubyte(0x1FF, b); }, {0xC0, 0xFF}},
        {"uint16",
         [](auto& o, auto& b) { return o.xl_data_uint16(0x1234, b); },
         {0xC1, 0x34, 0x12}},
        {"uint32",
         [](auto& o, auto& b) { return o.xl_data_uint32(0x01020304, b); },
         {0xC2, 0x04, 0x03, 0x02, 0x01}},
        {"sint16", [](auto& o, auto& b) { return o.xl_data_sint16(-2, b); }, {0xC3, 0xFE, 0xFF}},
        {"sint32",
         [](auto& o, auto& b) { return o.xl_data_sint32(-1, b); },
         {0xC4, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"real32 1.0",
         [](auto& o, auto& b) { return o.xl_data_real32(1.0f, b); },
         {0xC5, 0x00, 0x00, 0x80, 0x3F}},  // IEEE 754 single, low byte first
        {"ubyte_xy", [](auto& o, auto& b) { return o.xl_data_ubyte_xy(1, 2, b); }, {0xD0, 1, 2}},
        {"uint16_xy",
         [](auto& o, auto& b) { return o.xl_data_uint16_xy(600, 600, b); },
         {0xD1, 0x58, 0x02, 0x58, 0x02}},
        {"sint16_xy",
         [](auto& o, auto& b) { return o.xl_data_sint16_xy(-1, 5, b); },
         {0xD3, 0xFF, 0xFF, 0x05, 0x00}},
        {"sint32_xy",
         [](auto& o, auto& b) { return o.xl_data_sint32_xy(1, -1, b); },
         {0xD4, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"ubyte_box",
         [](auto& o, auto& b) { return o.xl_data_ubyte_box(1, 2, 3, 4, b); },
         {0xE0, 1, 2, 3, 4}},
        {"sint16_box",
         [](auto& o, auto& b) { return o.xl_data_sint16_box(1, -1, 256, 0, b); },
         {0xE3, 1, 0, 0xFF, 0xFF, 0x00, 0x01, 0, 0}},
        {"s16or8_xy (-1, 5): sint16",
         [](auto& o, auto& b) { return o.xl_data_s16or8_xy(-1, 5, b); },
         {0xD3, 0xFF, 0xFF, 0x05, 0x00}},
        {"s16or8_xy (255, 0): ubyte",
         [](auto& o, auto& b) { return o.xl_data_s16or8_xy(255, 0, b); },
         {0xD0, 0xFF, 0x00}},
        {"s16or8_xy (256, 0): sint16",
         [](auto& o, auto& b) { return o.xl_data_s16or8_xy(256, 0, b); },
         {0xD3, 0x00, 0x01, 0x00, 0x00}},
        {"u16or8_xy (255, 255): ubyte",
         [](auto& o, auto& b) { return o.xl_data_u16or8_xy(255, 255, b); },
         {0xD0, 0xFF, 0xFF}},
        {"u16or8_xy (256, 1): uint16",
         [](auto& o, auto& b) { return o.xl_data_u16or8_xy(256, 1, b); },
         {0xD1, 0x00, 0x01, 0x01, 0x00}},
        {"u16or8_box",
         [](auto& o, auto& b) { return o.xl_data_u16or8_box(0, 0, 300, 1, b); },
         {0xE1, 0, 0, 0, 0, 0x2C, 0x01, 1, 0}},
        {"attribute 0x4C", [](auto& o, auto& b) { return o.xl_attribute(0x4C, b); }, {0xF8, 0x4C}},
        {"attribute 300",
         [](auto& o, auto& b) { return o.xl_attribute(300, b); },
         {0xF9, 0x2C, 0x01}},
        {"embedded 255",
         [](auto& o, auto& b) { return o.xl_embeddeddata_hdr(255, b); },
         {0xFB, 0xFF}},
        {"embedded 256",
         [](auto& o, auto& b) { return o.xl_embeddeddata_hdr(256, b); },
         {0xFA, 0x00, 0x01, 0x00, 0x00}},
        {"embedded data",
         [](auto& o, auto& b)
         {
             // The length 2 fits one byte, so the short header FB 02 comes first and the two bytes
             // follow unchanged.
             const BYTE ab[] = {7, 8};
             return o.xl_embeddeddata(2, ab, b);
         },
         {0xFB, 0x02, 7, 8}},
        {"uint16 array",
         [](auto& o, auto& b)
         {
             // The count and the elements are sized separately: the count 2 goes as C0 02 although
             // the elements are 16 bits wide. Each element has its low byte first, so 0x0102
             // becomes 02 01.
             const WORD aw[] = {0x0102, 0x0304};
             return o.xl_data_uint16_array(2, aw, b);
         },
         {0xC9, 0xC0, 0x02, 0x02, 0x01, 0x04, 0x03}},
        {"stream array keeps the 16-bit count",
         [](auto& o, auto& b)
         {
             // A count of 1 would fit the one-byte form that the other arrays use; a stream name
             // still needs C1 01 00.
             const BYTE ab[] = {'A'};
             return o.xl_data_stream_array(1, ab, b);
         },
         {0xC8, 0xC1, 0x01, 0x00, 'A'}},
        {"raw string",
         [](auto& o, auto& b) { return o.xlputstring(CVString(u"Ab\u00E9"), b); },
         {'A', 'b', 0xE9}},
        {"raw uint32",
         [](auto& o, auto& b) { return o.xlputuint32(0xA1B2C3D4, b); },
         {0xD4, 0xC3, 0xB2, 0xA1}},
    };
    for (const auto& oCase : s_aCases)
    {
        // The assertion below is the same line for every row, so the trace is what tells which row
        // failed.
        SCOPED_TRACE(oCase.pszName);
        EXPECT_EQ(Emit(oCase.fn), oCase.oGolden);
    }
}

// Checks both sides of the count switch. With 255 elements the header is three bytes (C8 C0 FF),
// 258 in all; with 256 the count needs C1 00 01, so the header is four bytes and the total 260.
TEST(PCLXLEmitterTest, ArrayCountsSwitchToSixteenBitsAt256)
{
    const std::vector<BYTE> v255(255, 1);
    const Bytes o255 =
        Emit([&](auto& o, auto& b) { return o.xl_data_ubyte_array(255, v255.data(), b); });
    // Only the header bytes are compared; the size check that follows covers the number of
    // elements behind them.
    EXPECT_EQ(Bytes(o255.begin(), o255.begin() + 3), (Bytes{0xC8, 0xC0, 0xFF}));
    EXPECT_EQ(o255.size(), 258u);
    const std::vector<BYTE> v256(256, 1);
    const Bytes o256 =
        Emit([&](auto& o, auto& b) { return o.xl_data_ubyte_array(256, v256.data(), b); });
    EXPECT_EQ(Bytes(o256.begin(), o256.begin() + 4), (Bytes{0xC8, 0xC1, 0x00, 0x01}));
    EXPECT_EQ(o256.size(), 260u);
}

TEST(PCLXLEmitterTest, TypeMasksAndTypes)
{
    // The values stand on both sides of each range limit. A mask is the sum of the types that fit:
    // 128 is too large for a signed byte but fits ubyte (1), uint16 (4) and sint16 (8), which
    // gives 13. Values outside -32768 to 65535 fit nothing and give 0.
    static const struct
    {
        int iValue;
        int iMask;
    } s_aMasks[] = {{-32769, 0}, {-32768, 8}, {-129, 8},  {-128, 10}, {-1, 10},
                    {0, 15},     {127, 15},   {128, 13},  {255, 13},  {256, 12},
                    {32767, 12}, {32768, 4},  {65535, 4}, {65536, 0}};
    for (const auto& oCase : s_aMasks)
    {
        SCOPED_TRACE(oCase.iValue);
        EXPECT_EQ(PCLXLEmitter::xl_make_typemask(oCase.iValue), oCase.iMask);
    }
    // The type numbers are 0 ubyte, 1 sbyte, 2 uint16 and 3 sint16, and a point takes two bytes or
    // four. Where several types fit, bytes win over 16-bit values and signed wins over unsigned:
    // mask 15 gives type 1 and mask 12 gives type 3. Mask 4 has uint16 alone, so it gives type 2.
    static const struct
    {
        int iMask;
        int iSize;
        unsigned char byType;
    } s_aTypes[] = {{15, 2, 1}, {13, 2, 0}, {12, 4, 3}, {4, 4, 2}, {8, 4, 3}, {0, 0, 99}};
    for (const auto& oCase : s_aTypes)
    {
        SCOPED_TRACE(oCase.iMask);
        // A value that is no point type. The row for mask 0 expects it back, which shows that the
        // output is left alone when no type fits.
        unsigned char byType = 99;
        EXPECT_EQ(PCLXLEmitter::xl_get_type(oCase.iMask, &byType), oCase.iSize);
        EXPECT_EQ(byType, oCase.byType);
    }
    // Mask 15 does have a type, but with nowhere to store it the size comes back as 0.
    EXPECT_EQ(PCLXLEmitter::xl_get_type(15, nullptr), 0);
}

// Covers the three outcomes of the fitting: moving alone is enough, moving and dividing are both
// needed, or nothing is needed. The points change in place, so later comparisons see the converted
// values, and the conversion holds what is required to undo it.
TEST(PCLXLEmitterTest, CheckRangeCentresAndScalesWidePoints)
{
    {
        // The x range 0 to 40000 exceeds 32767 but is narrow enough once centred. The middle
        // (20000, 5) becomes the origin, the ends land on -20000 and 20000, and the divisors stay
        // 1. The y values are centred too, although they would have fitted as they were.
        POINTL a[] = {{0, 0}, {40000, 10}};
        PCLXLEmitter::CONVERSION_CTM oConv{};
        ASSERT_TRUE(PCLXLEmitter::xl_check_range(2, a, &oConv));
        EXPECT_EQ(a[0].x, -20000);
        EXPECT_EQ(a[0].y, -5);
        EXPECT_EQ(a[1].x, 20000);
        EXPECT_EQ(a[1].y, 5);
        EXPECT_EQ(oConv.originX, 20000);
        EXPECT_EQ(oConv.originY, 5);
        EXPECT_EQ(oConv.scaleX, 1.0f);
    }
    {
        // Centring on 100000 leaves -100000 and 100000, still too wide. Divided by 4 they become
        // -25000 and 25000; a divisor of 3 would leave 33333, past the limit of 32767. Both axes
        // take the same divisor, though y here is 0 throughout, so shapes keep their proportions.
        POINTL a[] = {{0, 0}, {200000, 0}};
        PCLXLEmitter::CONVERSION_CTM oConv{};
        ASSERT_TRUE(PCLXLEmitter::xl_check_range(2, a, &oConv));
        EXPECT_EQ(a[0].x, -25000);
        EXPECT_EQ(a[1].x, 25000);
        EXPECT_EQ(oConv.originX, 100000);
        EXPECT_EQ(oConv.scaleX, 4.0f);
        EXPECT_EQ(oConv.scaleY, 4.0f);
    }
    {
        // Points exactly at the 16-bit limits already fit and must not move.
        POINTL a[] = {{-5, 7}, {32767, -32768}};
        // Filled with other values beforehand, so the checks prove that the conversion is reset to
        // "no change" rather than left as the caller had it.
        PCLXLEmitter::CONVERSION_CTM oConv{9, 9, 9, 2.0f, 2.0f};
        ASSERT_TRUE(PCLXLEmitter::xl_check_range(2, a, &oConv));
        EXPECT_EQ(a[0].x, -5);  // untouched
        EXPECT_EQ(oConv.originX, 0);
        EXPECT_EQ(oConv.scaleX, 1.0f);
    }
    POINTL a[] = {{0, 0}};
    EXPECT_FALSE(PCLXLEmitter::xl_check_range(1, a, nullptr));
}

// Packs one run that can go in either form and one that must stop early. A caller has to read the
// returned count, since a run may cover fewer points than it was given.
TEST(PCLXLEmitterTest, PointRunsPreferTheRelativeFormAtEqualSize)
{
    const POINTL a[] = {{10, 10}, {20, 30}, {100, 127}};
    const PCLXLEmitter::CONVERSION_CTM oConv{0, 0, 0, 1.0f, 1.0f};
    unsigned char byType = 0;
    long lCount = 0;
    // Read and written: it enters as the current point, from which the first difference is taken,
    // and leaves as the last point packed. Here the differences are (10-5, 10-5) = (5, 5), then
    // (10, 20), then (80, 97). They fit signed bytes, as the absolute values do, so both forms
    // need six bytes and the relative one is taken.
    POINTL oLast{5, 5};
    bool bRelative = false;
    const ByteBuffer packed = PCLXLEmitter::xl_convert_points_range(3, a, &oConv, &byType, &lCount,
                                                                    &oLast, &bRelative, false);
    EXPECT_EQ(lCount, 3);
    EXPECT_TRUE(bRelative);
    EXPECT_EQ(byType, 1);  // signed bytes
    EXPECT_EQ(Bytes(packed.begin(), packed.end()), (Bytes{5, 5, 10, 20, 80, 97}));
    EXPECT_EQ(oLast.x, 100);
    EXPECT_EQ(oLast.y, 127);

    // Without relative packing the run stops where one type no longer holds.
    const POINTL b[] = {{1, 1}, {300, 2}, {-70000, 0}};
    // The first point fits every type, but 300 rules out bytes, so the two together go as signed
    // 16-bit values, four bytes a point and eight in all. -70000 fits no type and ends the run
    // after two points. The null last point and null relative flag leave only absolute packing.
    long lAbs = 0;
    const ByteBuffer abs = PCLXLEmitter::xl_convert_points_range(3, b, &oConv, &byType, &lAbs,
                                                                 nullptr, nullptr, false);
    EXPECT_EQ(lAbs, 2);
    EXPECT_EQ(byType, 3);
    EXPECT_EQ(abs.size(), 8u);
    // The same points gave eight bytes just above; without a place for the point count the result
    // is an empty buffer.
    EXPECT_TRUE(PCLXLEmitter::xl_convert_points_range(3, b, &oConv, &byType, nullptr, nullptr,
                                                      nullptr, false)
                    .empty());
}

// Signs do not matter, and a zero side must return the other side exactly. The remaining results
// are compared with a small tolerance because they are rounded floats.
TEST(PCLXLEmitterTest, HypotenuseWithoutSquareRoot)
{
    EXPECT_NEAR(PCLXLEmitter::fHypot(3, 4), 5.0f, 1e-5f);
    EXPECT_EQ(PCLXLEmitter::fHypot(0, -2), 2.0f);
    EXPECT_NEAR(PCLXLEmitter::fHypot(-1, 1), std::sqrt(2.0f), 1e-5f);
}

// Goldens of whole operators, attributes first and the operator byte last. Rows that call a setter
// twice show the cache: the second equal call adds nothing. Origin moves are relative, so one too
// large for 16 bits is split, 40000 into 32767 and 7233. Angles fold into one turn without
// reducing a full turn to zero: 450 gives (450-361) % 360 + 1 = 90, while 720 gives 360 and -361
// gives -1.
TEST(PCLXLEmitterTest, OperatorBytes)
{
    const struct
    {
        const char* pszName;
        std::function<bool(PCLXLEmitter&, ByteBuffer&)> fn;
        // Several rows pin what is left out. A pad of 4 or 0 writes no pad attribute, while a pad
        // of 1 adds C0 01 F8 6E. In the page row, the -1 arguments and the empty media type leave
        // no bytes at all.
        Bytes oGolden;
    } s_aCases[] = {
        {"clip to page once after construction",
         [](auto& o, auto& b) { return o.xl_setcliptopage(b) && o.xl_setcliptopage(b); },
         {0x69}},
        {"ROP twice",
         [](auto& o, auto& b) { return o.xl_setrop(252, b) && o.xl_setrop(252, b); },
         {0xC0, 0xFC, 0xF8, 0x2C, 0x7B}},
        {"gray 128, 0, 0",
         [](auto& o, auto& b)
         {
             // Three calls but two operators: 128 and the first 0 are sent, the second 0 matches
             // the cache. The change to 0 must be sent even though the gray level in the cache
             // starts out as 0, because the cached kind also counts.
             return o.xl_setbrushsource_gray(128, b) && o.xl_setbrushsource_gray(0, b) &&
                    o.xl_setbrushsource_gray(0, b);
         },
         {0xC0, 0x80, 0xF8, 0x09, 0x63, 0xC0, 0x00, 0xF8, 0x09, 0x63}},
        {"RGB brush",
         [](auto& o, auto& b) { return o.xl_setbrushsource_rgb(RGB(1, 2, 3), b); },
         {0xC8, 0xC0, 0x03, 1, 2, 3, 0xF8, 0x0B, 0x63}},
        {"null pen",
         [](auto& o, auto& b) { return o.xl_setpensource_null(b); },
         {0xC0, 0x00, 0xF8, 0x05, 0x79}},
        {"page origin 40000, 0 in two steps",
         [](auto& o, auto& b) { return o.xl_setpageorigin(LONG{40000}, LONG{0}, b); },
         {0xD3, 0xFF, 0x7F, 0x00, 0x00, 0xF8, 0x2A, 0x75,    // 32767, 0
          0xD3, 0x41, 0x1C, 0x00, 0x00, 0xF8, 0x2A, 0x75}},  // 7233, 0
        {"page origin 0, 0 once",
         [](auto& o, auto& b) { return o.xl_setpageorigin(LONG{0}, LONG{0}, b); },
         {0xD3, 0, 0, 0, 0, 0xF8, 0x2A, 0x75}},
        {"rotation 450 sends 90",
         [](auto& o, auto& b) { return o.xl_setpagerotation(450, b); },
         {0xC3, 0x5A, 0x00, 0xF8, 0x29, 0x76}},
        {"rotation 720 sends 360",
         [](auto& o, auto& b) { return o.xl_setpagerotation(720, b); },
         {0xC3, 0x68, 0x01, 0xF8, 0x29, 0x76}},
        {"rotation -361 sends -1",
         [](auto& o, auto& b) { return o.xl_setpagerotation(-361, b); },
         {0xC3, 0xFF, 0xFF, 0xF8, 0x29, 0x76}},
        {"read image with pad 4 omits the pad",
         [](auto& o, auto& b) { return o.xl_readimage_hdr(0, 2, 1, 4, 10, b); },
         {0xC1, 0, 0, 0xF8, 0x6D, 0xC1, 2, 0, 0xF8, 0x63, 0xC0, 1, 0xF8, 0x65, 0xB1, 0xFB, 10}},
        {"read image with pad 0 omits the pad",
         [](auto& o, auto& b) { return o.xl_readimage_hdr(0, 2, 1, 0, 10, b); },
         {0xC1, 0, 0, 0xF8, 0x6D, 0xC1, 2, 0, 0xF8, 0x63, 0xC0, 1, 0xF8, 0x65, 0xB1, 0xFB, 10}},
        {"read image with pad 1",
         [](auto& o, auto& b) { return o.xl_readimage_hdr(0, 2, 1, 1, 10, b); },
         {0xC1, 0,    0,    0xF8, 0x6D, 0xC1, 2,    0,    0xF8, 0x63, 0xC0,
          1,    0xF8, 0x65, 0xC0, 1,    0xF8, 0x6E, 0xB1, 0xFB, 10}},
        {"arc direction 1 is not written",
         [](auto& o, auto& b) {
             // The corners go as one box and the start and end as pairs, all in bytes because
             // every coordinate is below 256. Direction 1 adds no attribute, so the operator 0x91
             // follows the end point directly.
             return o.xl_arcpath({0, 0}, {10, 10}, {1, 1}, {2, 2}, 1, b);
         },
         {0xE0, 0, 0, 10, 10, 0xF8, 0x42, 0xD0, 1, 1, 0xF8, 0x4F, 0xD0, 2, 2, 0xF8, 0x45, 0x91}},
        {"arc direction 0",
         [](auto& o, auto& b) {
             // The same arc with direction 0 gains C0 00 F8 41 just before the operator; the rest
             // is unchanged.
             return o.xl_arcpath({0, 0}, {10, 10}, {1, 1}, {2, 2}, 0, b);
         },
         {0xE0, 0,    0, 10, 10,   0xF8, 0x42, 0xD0, 1,    1,    0xF8,
          0x4F, 0xD0, 2, 2,  0xF8, 0x45, 0xC0, 0,    0xF8, 0x41, 0x91}},
        {"cursor in range",
         [](auto& o, auto& b) {
             // 300 does not fit a byte, so y = 5 is widened with it and the pair goes as signed
             // 16-bit values.
             return o.xl_setcursor({300, 5}, b);
         },
         {0xD3, 0x2C, 0x01, 0x05, 0x00, 0xF8, 0x4C, 0x6B}},
        {"gray palette of 3 bytes goes as 16",
         [](auto& o, auto& b) {
             // The three bytes are filled up with 13 zeros, and the array count says 16, not 3.
             return o.xl_setcolorspace_palette(1, 8, ByteBuffer{1, 2, 3}, b);
         },
         {0xC0, 1, 0xF8, 0x03, 0xC0, 8, 0xF8, 0x02, 0xC8, 0xC0, 16, 1, 2,    3,    0,
          0,    0, 0,    0,    0,    0, 0,    0,    0,    0,    0,  0, 0xF8, 0x06, 0x6A}},
        {"colour space set once",
         [](auto& o, auto& b)
         { return o.xl_setcolorspace_simple(2, b) && o.xl_setcolorspace_simple(2, b); },
         {0xC0, 2, 0xF8, 0x03, 0x6A}},
        {"stream name",
         [](auto& o, auto& b) { return o.xl_execstream(CVString(u"S1"), b); },
         {0xC8, 0xC1, 2, 0, 'S', '1', 0xF8, 0x8B, 0x5E}},
        {"read stream",
         [](auto& o, auto& b) { return o.xl_readstream(0x10, b); },
         {0xC2, 0x10, 0, 0, 0, 0xF8, 0x8C, 0x5C}},
        {"end page without copies", [](auto& o, auto& b) { return o.xl_endpage(0, b); }, {0x44}},
        {"begin session",
         [](auto& o, auto& b) { return o.xl_beginsession(600, 600, 0, 0, b); },
         {0xD1, 0x58, 2, 0x58, 2, 0xF8, 0x89, 0xC0, 0, 0xF8, 0x86, 0xC0, 0, 0xF8, 0x8F, 0x41}},
        {"begin page by code, simplex",
         [](auto& o, auto& b) { return o.xl_beginpage(1, -1, 2, CVString(), -1, 0, false, -1, b); },
         {0xC0, 1, 0xF8, 0x28, 0xC0, 2, 0xF8, 0x25, 0xC0, 0, 0xF8, 0x34, 0x43}},
        {"begin image",
         [](auto& o, auto& b) { return o.xl_beginimage(1, 0, 2, 3, 4, 5, b); },
         {0xC0, 1, 0xF8, 0x64, 0xC0, 0,    0xF8, 0x62, 0xC1, 2, 0,    0xF8, 0x6C,
          0xC1, 3, 0,    0xF8, 0x6B, 0xD1, 4,    0,    5,    0, 0xF8, 0x67, 0xB0}},
        {"empty comment writes nothing",
         [](auto& o, auto& b) { return o.xl_comment(CVString(), b); },
         {}},
        {"one-point POINTS line",
         [](auto& o, auto& b) {
             // A single end point goes as an attribute before the operator, without the point
             // count and embedded data that a run of points carries.
             return o.xl_linepath(POINTS{3, 4}, b);
         },
         {0xD0, 3, 4, 0xF8, 0x45, 0x9B}},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszName);
        EXPECT_EQ(Emit(oCase.fn), oCase.oGolden);
    }
}

// Pens send the same attributes as brushes but end in operator 0x79 instead of 0x63, and they have
// a cache of their own: gray 7 on the brush must not suppress gray 7 on the pen. The scan line
// rows check the difference coding and its choice of width.
TEST(PCLXLEmitterTest, PenSourcesAndScanLineData)
{
    const struct
    {
        const char* pszName;
        std::function<bool(PCLXLEmitter&, ByteBuffer&)> fn;
        Bytes oGolden;
    } s_aCases[] = {
        {"gray pen 128, then 0, then 0 again",
         [](auto& o, auto& b)
         {
             return o.xl_setpensource_gray(128, b) && o.xl_setpensource_gray(0, b) &&
                    o.xl_setpensource_gray(0, b);
         },
         {0xC0, 0x80, 0xF8, 0x09, 0x79, 0xC0, 0x00, 0xF8, 0x09, 0x79}},
        {"RGB pen twice",
         [](auto& o, auto& b) {
             return o.xl_setpensource_rgb(RGB(1, 2, 3), b) &&
                    o.xl_setpensource_rgb(RGB(1, 2, 3), b);
         },
         {0xC8, 0xC0, 0x03, 1, 2, 3, 0xF8, 0x0B, 0x79}},
        {"a gray brush leaves the pen to be sent",
         [](auto& o, auto& b)
         { return o.xl_setbrushsource_gray(7, b) && o.xl_setpensource_gray(7, b); },
         {0xC0, 0x07, 0xF8, 0x09, 0x63, 0xC0, 0x07, 0xF8, 0x09, 0x79}},
        {"scan line runs 12-20 and 25-30 from x 10: byte differences",
         [](auto& o, auto& b)
         {
             // The differences start at x 10: 12-10 = 2, 20-12 = 8, 25-20 = 5, 30-25 = 5. In front
             // of them stand the start point as 16-bit values, the pair count 2 and a byte that is
             // 0 for byte-sized differences, so the embedded length is 12.
             const POINTS a[] = {{12, 20}, {25, 30}};
             return o.xl_scanline_data(POINTL{10, 4}, 2, a, b);
         },
         {0xFB, 12, 3, 10, 0, 4, 0, 2, 0, 0, 2, 8, 5, 5}},
        {"a run of 300: sixteen-bit differences",
         [](auto& o, auto& b)
         {
             // The second difference, 300, is too big for a byte, so both take 16 bits and the
             // byte ahead of them is 2. One pair at double width gives the same length of 12.
             const POINTS a[] = {{0, 300}};
             return o.xl_scanline_data(POINTL{0, 0}, 1, a, b);
         },
         {0xFB, 12, 3, 0, 0, 0, 0, 1, 0, 2, 0, 0, 0x2C, 0x01}},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszName);
        PCLXLEmitter o;
        ByteBuffer b;
        // Unlike the loops that go through Emit, a false return here ends the test before the
        // remaining rows run.
        ASSERT_TRUE(oCase.fn(o, b));
        EXPECT_EQ(Bytes(b.begin(), b.end()), oCase.oGolden);
    }
}

// Bytes written before a failing step stay in the buffer, so these checks have to come before the
// first byte. The empty result proves that order as well as the refusal.
TEST(PCLXLEmitterTest, RefusalsWriteNothing)
{
    EXPECT_EQ(Emit([](auto& o, auto& b) { return o.xl_beginstream(CVString(), b); }, false),
              Bytes{});
    // One byte more than the 256 levels of an 8-bit gray palette.
    const ByteBuffer big(257, 1);
    EXPECT_EQ(
        Emit([&](auto& o, auto& b) { return o.xl_setcolorspace_palette(1, 8, big, b); }, false),
        Bytes{});
    EXPECT_EQ(Emit([](auto& o, auto& b) { return o.xl_set_convctm(nullptr, b); }, false), Bytes{});
}

// A page clip means the same whatever the page coordinates are, so it survives a change of scale.
// A rectangle is given in those coordinates, so what was sent no longer describes it once the
// origin moves.
TEST(PCLXLEmitterTest, PageCtmMakesAClipOtherThanThePageUndetermined)
{
    PCLXLEmitter o;
    ByteBuffer b;
    o.xl_setcliptopage(b);
    o.xl_setpagescale(1.0f, 1.0f, b);  // the page clip stays known
    // Empties only the bytes; the cache lives in the emitter, so the next call still knows what
    // was sent before.
    b.clear();
    o.xl_setcliptopage(b);
    EXPECT_TRUE(b.empty());
    o.xl_setcliprectangle(0, {0, 0}, {9, 9}, b);
    o.xl_setpageorigin(std::int16_t{1}, std::int16_t{1}, b);
    b.clear();
    o.xl_setcliptopage(b);
    EXPECT_EQ(Bytes(b.begin(), b.end()), Bytes{0x69});
}

// The same gray level is sent again after the colour space changes, because a source belongs to
// the space it was set in. The five bytes are the value (2), its attribute (2) and the operator.
TEST(PCLXLEmitterTest, ColourSpaceChangeForgetsTheBrush)
{
    PCLXLEmitter o;
    ByteBuffer b;
    o.xl_setbrushsource_gray(5, b);
    o.xl_setcolorspace_simple(1, b);
    b.clear();
    o.xl_setbrushsource_gray(5, b);
    EXPECT_EQ(b.size(), 5u);
}

// Follows a run that no 16-bit type can hold from start to end: the origin moves to the first
// point, the points go relative to it, and the origin moves back so that later coordinates keep
// their meaning. The steps differ because the limits do: 3 x 32767 + 1699 = 100000 going out, 3 x
// 32768 + 1696 = 100000 coming back.
TEST(PCLXLEmitterTest, FarLineRunMovesThePageOriginThereAndBack)
{
    PCLXLEmitter o;
    ByteBuffer b;
    const POINTL a[] = {{100000, 0}, {100010, 5}};
    // From here the first difference would be 100000, too large for any point type, so the run
    // goes in absolute form, as (0, 0) and (10, 5) from the moved origin.
    POINTL oLast{0, 0};
    ASSERT_TRUE(o.xl_linepath(2, a, &oLast, b));
    const Bytes oGolden = {
        0xD3, 0xFF, 0x7F, 0,    0,    0xF8, 0x2A, 0x75,  // origin 32767, 0
        0xD3, 0xFF, 0x7F, 0,    0,    0xF8, 0x2A, 0x75,  // 32767
        0xD3, 0xFF, 0x7F, 0,    0,    0xF8, 0x2A, 0x75,  // 32767
        0xD3, 0xA3, 0x06, 0,    0,    0xF8, 0x2A, 0x75,  // 1699: 100000 in all
        0xC1, 2,    0,    0xF8, 0x4D,                    // two points
        0xC0, 1,    0xF8, 0x50,                          // signed bytes win at equal size
        0x9B, 0xFB, 4,    0,    0,    10,   5,           // LinePath, absolute from the new origin
        0xD3, 0x00, 0x80, 0,    0,    0xF8, 0x2A, 0x75,  // back: -32768
        0xD3, 0x00, 0x80, 0,    0,    0xF8, 0x2A, 0x75, 0xD3, 0x00, 0x80, 0,
        0,    0xF8, 0x2A, 0x75, 0xD3, 0x60, 0xF9, 0,    0,    0xF8, 0x2A, 0x75,  // -1696
    };
    EXPECT_EQ(Bytes(b.begin(), b.end()), oGolden);
    // The last point is reported in the caller's coordinates, not as the 10 that was written.
    EXPECT_EQ(oLast.x, 100010);
}

// A curve takes three points, two controls and an end, so only multiples of three can be sent in
// full.
TEST(PCLXLEmitterTest, BezierRunsGoInWholeCurves)
{
    PCLXLEmitter o;
    ByteBuffer b;
    const POINTL a[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}};
    POINTL oLast{0, 0};
    EXPECT_FALSE(o.xl_bezierpath(7, a, &oLast, b));  // the seventh point is no curve
    EXPECT_EQ(oLast.x, 6);
    b.clear();
    // The failed call advanced this to the sixth point; it is put back so that the first
    // difference is again taken from 0, 0.
    oLast = {0, 0};
    ASSERT_TRUE(o.xl_bezierpath(6, a, &oLast, b));
    EXPECT_EQ(b[0], 0xC1);
    EXPECT_EQ(b[1], 6);
    // Index 9 is the operator: the point count with its attribute fills bytes 0 to 4, and the
    // point type with its attribute bytes 5 to 8.
    EXPECT_EQ(b[9], 0x95);  // BezierRelPath: relative at equal size
}

// The divisors are tried as 4, 3, 2 and then 1, so 9 gives 3, 10 gives 2 and 7 falls through to 1.
// An empty row counts as a multiple of 4.
TEST(PCLXLEmitterTest, PadMultiples)
{
    static const struct
    {
        WORD w;
        BYTE by;
    } s_aCases[] = {{8, 4}, {9, 3}, {10, 2}, {7, 1}, {0, 4}};
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.w);
        EXPECT_EQ(PCLXLEmitter::DeterminePadMultipleBytes(oCase.w), oCase.by);
    }
}

// Checks both encodings by decoding them again instead of by golden bytes, so the encoder may
// choose other commands as long as the rows come back.
TEST(PCLXLEmitterTest, CompressedRowsDecodeBackToTheRows)
{
    const int iWidth = 7, nRows = 5;
    std::vector<BYTE> vRows(static_cast<std::size_t>(iWidth) * 3 * nRows);
    // Each row of 21 bytes starts with nine equal ones, which repeat from row to row, followed by
    // values that change along the row and between rows. Both encoders thus meet repeated as well
    // as changing data.
    for (std::size_t i = 0; i < vRows.size(); ++i)
        vRows[i] = static_cast<BYTE>((i % 21) < 9 ? 200 : i * 7);
    PCLXLEmitter o;
    ByteBuffer delta;
    // The width is given in pixels, while the decoder below takes the row length in bytes, 7 x 3 =
    // 21.
    ASSERT_TRUE(o.Compress(true, true, iWidth, nRows, vRows.data(), delta));
    CWmUtil oUtil;
    oUtil.InitializeDecodeDeltaRowXL();
    // Sized for all five rows, 105 bytes, before the decoder is called.
    ByteBuffer decoded(vRows.size(), 0);
    ASSERT_TRUE(oUtil.DecodeDeltaRowXL(delta, decoded, iWidth * 3));
    EXPECT_EQ(Bytes(decoded.begin(), decoded.end()), vRows);

    ByteBuffer rle;
    ASSERT_TRUE(o.Compress(false, true, iWidth, nRows, vRows.data(), rle));
    ByteBuffer unpacked;
    // The call needs a place for this count; the test does not look at it.
    int cbConsumed = 0;
    ASSERT_TRUE(CWmUtil::RunLengthDecode(rle, unpacked, cbConsumed));
    ASSERT_EQ(unpacked.size(), 24u * nRows);  // rows of 21 bytes padded to 24
    // The strides differ, 21 bytes in the source and 24 in the padded output. Only the first 21
    // bytes of each row are compared; the three padding bytes are covered by the size check alone.
    for (int y = 0; y < nRows; ++y)
        EXPECT_TRUE(std::equal(vRows.begin() + std::ptrdiff_t{21} * y,
                               vRows.begin() + std::ptrdiff_t{21} * (y + 1),
                               unpacked.begin() + std::ptrdiff_t{24} * y));
}
