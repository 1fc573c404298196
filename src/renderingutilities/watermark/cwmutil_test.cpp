// Tests of the image encoders and decoders: golden bytes of run-length,
// delta rows and ASCII85, round trips through the decoders, the pixel
// encoders, halftoning, search, and capacity limits.
#include "renderingutilities/watermark/cwmutil.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace
{

using Bytes = std::vector<BYTE>;

// A capacity of 0 still allocates one byte, so out.data() is a real pointer. A negative result,
// meaning the output did not fit, comes back as an empty vector and cannot be told from empty
// output here.
Bytes Rle(const Bytes& in, int cbCapacity = 1 << 20)
{
    Bytes out(static_cast<std::size_t>(std::max(cbCapacity, 1)));
    const int cb =
        CWmUtil::PostscriptRLE(out.data(), in.data(), static_cast<int>(in.size()), cbCapacity);
    out.resize(cb < 0 ? 0 : static_cast<std::size_t>(cb));
    return out;
}

// Built from the iterator range, so a zero byte in the buffer does not cut the text short.
std::string Text(const ByteBuffer& b)
{
    return std::string(b.begin(), b.end());
}

// The standard fixes the mt19937 sequence, so a seed gives the same bytes on every platform; a
// plain modulo keeps that, where a library distribution would not. A small iRange such as 3 makes
// equal neighbours, and so runs, frequent. iRange must not be 0.
Bytes RandomBytes(std::size_t n, unsigned uSeed, int iRange = 256)
{
    std::mt19937 oRandom(uSeed);
    Bytes v(n);
    for (BYTE& by : v)
        by = static_cast<BYTE>(oRandom() % static_cast<unsigned>(iRange));
    return v;
}

}  // namespace

TEST(CWmUtilTest, RunLengthGoldenBytes)
{
    // A repeat count is 257 minus the run length: 0xFE (254) stands for 3 copies, 0xFD for 4 and
    // 0x81 (129) for 128, the longest run. That is why 130 equal bytes leave two over, which go
    // out as a literal with count byte 0x01.
    const struct
    {
        const char* pszName;
        Bytes oIn;
        Bytes oGolden;
    } s_aCases[] = {
        {"two equal bytes stay literal", {0x41, 0x41, 0x42}, {0x02, 0x41, 0x41, 0x42}},
        {"three equal bytes repeat", {0x41, 0x41, 0x41}, {0xFE, 0x41}},
        {"literal then repeat", {1, 2, 3, 3, 3, 3}, {0x01, 1, 2, 0xFD, 3}},
        {"130 bytes: a 128 run and a literal of two",
         Bytes(130, 0x41),
         {0x81, 0x41, 0x01, 0x41, 0x41}},
        {"one byte", {7}, {0x00, 7}},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszName);
        EXPECT_EQ(Rle(oCase.oIn), oCase.oGolden);
    }
    // A literal longer than 128 bytes is cut into pieces of at most 128.
    Bytes oRamp(300);
    // The cast wraps at 256, so the values restart at 0, but neighbours always differ and no run
    // can begin.
    for (std::size_t i = 0; i < oRamp.size(); ++i)
        oRamp[i] = static_cast<BYTE>(i);
    const Bytes oEncoded = Rle(oRamp);
    // 300 bytes split into 128 + 128 + 44, each piece with a count byte in front: 303 in all. The
    // count bytes sit at 0, 129 and 258, and the last one is 44 - 1 = 43.
    ASSERT_EQ(oEncoded.size(), 303u);
    EXPECT_EQ(oEncoded[0], 127);
    EXPECT_EQ(oEncoded[129], 127);
    EXPECT_EQ(oEncoded[258], 43);
}

TEST(CWmUtilTest, RunLengthRoundTripsAndRespectsItsCapacity)
{
    for (unsigned uSeed = 0; uSeed < 20; ++uSeed)
    {
        SCOPED_TRACE(uSeed);
        // Lengths go from 1 to 1844 bytes. Even seeds draw from three values and exercise runs;
        // odd seeds use the full byte range and give mostly literals.
        const Bytes oIn = RandomBytes(1 + uSeed * 97, uSeed, uSeed % 2 == 0 ? 3 : 256);
        const Bytes oEncoded = Rle(oIn);
        ByteBuffer oDecoded;
        int cbConsumed = 0;
        EXPECT_TRUE(CWmUtil::RunLengthDecode(oEncoded.data(), static_cast<int>(oEncoded.size()),
                                             oDecoded, cbConsumed));
        EXPECT_EQ(Bytes(oDecoded.begin(), oDecoded.end()), oIn);
        EXPECT_EQ(cbConsumed, static_cast<int>(oEncoded.size()));

        // With one byte too few the encoder reports minus the input length and
        // writes nothing past its capacity.
        const int cbTight = static_cast<int>(oEncoded.size()) - 1;
        // Filled with a marker and 16 bytes longer than the full encoding, so that a write past
        // the capacity shows up. Bytes below cbTight are not compared, because the partial output
        // stays there.
        Bytes oGuarded(oEncoded.size() + 16, 0xEE);
        EXPECT_EQ(CWmUtil::PostscriptRLE(oGuarded.data(), oIn.data(), static_cast<int>(oIn.size()),
                                         cbTight),
                  -static_cast<int>(oIn.size()));
        for (std::size_t i = static_cast<std::size_t>(std::max(cbTight, 0)); i < oGuarded.size();
             ++i)
            ASSERT_EQ(oGuarded[i], 0xEE) << i;
    }
}

TEST(CWmUtilTest, RunLengthDecoderEdges)
{
    // The result follows whether output was produced, not whether the data was complete. 00 09 FE
    // gives the byte 9 and true although the last repeat lacks its byte, while 05 01 02 asks for
    // six bytes, finds two, copies none and gives false. The consumed count covers the cut group
    // too.
    const struct
    {
        const char* pszName;
        Bytes oIn;
        Bytes oOut;
        bool bResult;
        int cbConsumed;
    } s_aCases[] = {
        {"repeat", {0xFE, 0x41}, {0x41, 0x41, 0x41}, true, 2},
        {"no operation alone", {0x80}, {}, false, 1},
        {"literal longer than the input", {0x05, 1, 2}, {}, false, 3},
        {"repeat without its byte", {0x00, 9, 0xFE}, {9}, true, 3},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszName);
        ByteBuffer out;
        // Starts at a value no row expects, so a decoder that left it unset would fail the
        // comparison.
        int cbConsumed = -1;
        EXPECT_EQ(CWmUtil::RunLengthDecode(oCase.oIn.data(), static_cast<int>(oCase.oIn.size()),
                                           out, cbConsumed),
                  oCase.bResult);
        EXPECT_EQ(Bytes(out.begin(), out.end()), oCase.oOut);
        EXPECT_EQ(cbConsumed, oCase.cbConsumed);
    }
    ByteBuffer out;
    int cbConsumed = 0;
    // The first run occupies bytes 0 and 1, so the consumed count of 2 is also the index of the
    // second run, still unread.
    const Bytes oTwoRuns = {0xFE, 1, 0xFE, 2};
    EXPECT_TRUE(CWmUtil::RunLengthDecode(oTwoRuns.data(), 4, 2, out, cbConsumed));
    EXPECT_EQ(cbConsumed, 2);  // the limit was reached after the first run
}

TEST(CWmUtilTest, DeltaRowGoldenBytes)
{
    Bytes oSeed(300, 0);
    // Byte 40 does not fit the five offset bits: 0x1F holds 31 and the extension byte adds 9. In
    // the two-group row 0x22 means two bytes at offset 2; that group ends at 4, so position 10 is
    // coded as 6. A command carries at most eight bytes, hence 0xE0 and then 0x00 for nine. Offset
    // 286 is 31 + 255 + 0: the closing 0 is required, because 255 says that more follows.
    const struct
    {
        const char* pszName;
        std::vector<std::pair<int, BYTE>> vChanges;
        Bytes oGolden;
    } s_aCases[] = {
        {"one byte at 40", {{40, 0xAB}}, {0x1F, 0x09, 0xAB}},
        {"one byte at 0", {{0, 0x01}}, {0x00, 0x01}},
        {"two groups", {{2, 5}, {3, 6}, {10, 7}}, {0x22, 5, 6, 0x06, 7}},
        {"nine bytes make two commands",
         {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}},
         {0xE0, 1, 1, 1, 1, 1, 1, 1, 1, 0x00, 1}},
        {"offset 286 takes 255 and 0", {{286, 9}}, {0x1F, 0xFF, 0x00, 9}},
        {"offset 290", {{290, 9}}, {0x1F, 0xFF, 0x04, 9}},
        {"equal row", {}, {}},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszName);
        Bytes oRow = oSeed;
        for (const auto& [iAt, byValue] : oCase.vChanges)
            oRow[static_cast<std::size_t>(iAt)] = byValue;
        Bytes out(400);
        const int cb = CWmUtil::DeltaRowEncoder(out.data(), oRow.data(), oSeed.data(), 300, 400);
        // Stops the test here on a negative count, which the cast below would turn into a huge
        // size.
        ASSERT_GE(cb, 0);
        out.resize(static_cast<std::size_t>(cb));
        EXPECT_EQ(out, oCase.oGolden);
        // Decoding edits the row in place, so it has to start as a copy of the seed row; bytes
        // that no command names keep the seed's value.
        Bytes oDecoded = oSeed;
        EXPECT_TRUE(CWmUtil::DecodeDeltaRow(out.data(), cb, oDecoded.data(), 300));
        EXPECT_EQ(oDecoded, oRow);
    }
    Bytes oRow = oSeed;
    oRow[290] = 9;
    Bytes oGuarded(8, 0xEE);
    // The encoding 1F FF 04 09 needs four bytes and gets two. The result is minus the row length,
    // not minus the size needed, and index 2 is the first byte beyond the capacity.
    EXPECT_EQ(CWmUtil::DeltaRowEncoder(oGuarded.data(), oRow.data(), oSeed.data(), 300, 2), -300);
    EXPECT_EQ(oGuarded[2], 0xEE);
}

TEST(CWmUtilTest, DeltaRowDecoderStopsAtTheRowEnd)
{
    Bytes oRow(4, 0);
    const Bytes oPast = {0x05, 1, 0x00, 2};  // offset 5 in a row of 4, more data after it
    EXPECT_FALSE(CWmUtil::DecodeDeltaRow(oPast.data(), 4, oRow.data(), 4));
    // 0x62 is (4 - 1) << 5 | 2. Only two of the four bytes fit in the row; the rest are dropped
    // and the result is still true, unlike an offset that lies beyond the row.
    const Bytes oCut = {0x62, 1, 2, 3, 4};  // four bytes at 2: cut at the row end
    EXPECT_TRUE(CWmUtil::DecodeDeltaRow(oCut.data(), 5, oRow.data(), 4));
    EXPECT_EQ(oRow, (Bytes{0, 0, 1, 2}));
    // 255 announces another extension byte but the data ends; the decoder takes this as the end of
    // the row and returns true.
    const Bytes oInsideExtension = {0x1F, 0xFF};
    EXPECT_TRUE(CWmUtil::DecodeDeltaRow(oInsideExtension.data(), 2, oRow.data(), 4));
    ByteBuffer oEmpty;
    ByteBuffer oShortRow(2, 0);
    // The row buffer must already hold cbRow bytes: zero bytes for a row of 1, or two for a row of
    // 3, are refused.
    EXPECT_FALSE(CWmUtil::DecodeDeltaRow(ByteBuffer{0x00, 1}, oEmpty, 1));
    EXPECT_FALSE(CWmUtil::DecodeDeltaRow(ByteBuffer{0x00, 1}, oShortRow, 3));
}

TEST(CWmUtilTest, DeltaRowsOfTheXlForm)
{
    CWmUtil oUtil;
    oUtil.InitializeDecodeDeltaRowXL();
    // Row 1: byte 1 becomes 7; row 2: repeats; row 3: byte 0 becomes 5.
    const Bytes oData = {2, 0, 0x01, 7, 0, 0, 2, 0, 0x00, 5};
    // The 0xEE fill proves that the zeros expected below were written by the decoder. Each row's
    // data is preceded by its length in two bytes, low byte first, and a length of 0 repeats the
    // row before. The first row is decoded against zeros.
    Bytes out(9, 0xEE);
    EXPECT_TRUE(oUtil.DecodeDeltaRowXL(oData.data(), 10, out.data(), 9, 3));
    EXPECT_EQ(out, (Bytes{0, 7, 0, 0, 7, 0, 5, 7, 0}));
    // The seed row is a member and outlives the call, so it is cleared before an unrelated image.
    // The next data claims nine bytes for its row and holds one, which fails.
    oUtil.InitializeDecodeDeltaRowXL();
    const Bytes oTooLong = {9, 0, 0x01};
    EXPECT_FALSE(oUtil.DecodeDeltaRowXL(oTooLong.data(), 3, out.data(), 9, 3));
}

TEST(CWmUtilTest, Ascii85GoldenTexts)
{
    // A group of n bytes, n below 4, is padded with zeros and gives n + 1 digits, so one zero byte
    // is "!!"; the short form z is used only for a full group. bFinal adds the "~>" marker, while
    // the line end is written either way.
    const struct
    {
        const char* pszName;
        Bytes oIn;
        bool bFinal;
        const char* pszGolden;
    } s_aCases[] = {
        {"one zero byte", {0x00}, true, "!!~>\r\n"},
        {"four zero bytes", {0, 0, 0, 0}, true, "z~>\r\n"},
        {"abc", {'a', 'b', 'c'}, false, "@:E^\r\n"},
        {"Man ", {'M', 'a', 'n', ' '}, true, "9jqo^~>\r\n"},
        {"empty", {}, true, "~>\r\n"},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszName);
        ByteBuffer out;
        CWmUtil::ASCII85Encode(out, oCase.oIn.data(), static_cast<int>(oCase.oIn.size()),
                               oCase.bFinal);
        EXPECT_EQ(Text(out), oCase.pszGolden);
    }
    ByteBuffer oZero;
    // The z comes from DoHex85 itself, with neither line end nor marker.
    CWmUtil::DoHex85(oZero, 0, 4);
    EXPECT_EQ(Text(oZero), "z");
}

TEST(CWmUtilTest, Ascii85BlocksBreakLinesEveryTwentyGroups)
{
    // 41 full groups and a rest of two bytes. The value is not zero, so no group shrinks to z and
    // each full one takes exactly five characters, which makes the positions of the breaks
    // computable.
    const Bytes oIn(4 * 41 + 2, 0x11);
    ByteBuffer out;
    CWmUtil::ASCII85EncodeBlock(out, oIn.data(), static_cast<int>(oIn.size()));
    const std::string s = Text(out);
    // 41 full groups: breaks after the 1st, the 21st and the 41st.
    EXPECT_EQ(s.find("\r\n"), 5u);
    // The first break takes positions 5 and 6, so the second group starts at 7 and twenty groups
    // of five characters bring the next break to 107.
    EXPECT_EQ(s.find("\r\n", 6), 7u + 20 * 5);
    EXPECT_EQ(s.substr(s.size() - 2), "~>");
}

TEST(CWmUtilTest, Ascii85Decoding)
{
    CWmUtil oUtil;
    // The decoder knows the digits '!' to 'u' and z, and skips line ends and tabs. The "~>" marker
    // is out of range, so callers must strip it first. One digit left over cannot make a byte (n
    // digits give n - 1), and empty text also counts as a failure.
    const struct
    {
        const char* pszName;
        std::string sText;
        bool bResult;
        Bytes oOut;
    } s_aCases[] = {
        {"abc", "\x40\x3A\x45\x5E", true, {'a', 'b', 'c'}},
        {"with the end marker", "\x40\x3A\x45\x5E~>", false, {}},
        {"z and line ends", "z\r\n\t9jqo^", true, {0, 0, 0, 0, 'M', 'a', 'n', ' '}},
        {"one digit left", "9jqo^!", false, {}},
        {"character out of range", "9jq{o", false, {}},
        {"empty", "", false, {}},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszName);
        // Old content shows that the output is replaced on success and emptied on failure. The
        // same oUtil serves all rows, so a failed decode must not affect the next one.
        ByteBuffer out{1, 2, 3};
        EXPECT_EQ(
            oUtil.ASCII85Decode(oCase.sText.data(), static_cast<int>(oCase.sText.size()), out),
            oCase.bResult);
        EXPECT_EQ(Bytes(out.begin(), out.end()), oCase.oOut);
    }
    for (unsigned uSeed = 0; uSeed < 10; ++uSeed)
    {
        // The lengths 1, 14, 27, 40 and so on leave every remainder modulo 4, so full and partial
        // last groups are both covered.
        const Bytes oIn = RandomBytes(uSeed * 13 + 1, uSeed);
        ByteBuffer text;
        // Encoded without the final marker, because the decoder would reject it.
        CWmUtil::ASCII85Encode(text, oIn.data(), static_cast<int>(oIn.size()), false);
        ByteBuffer out;
        EXPECT_TRUE(oUtil.ASCII85Decode(text.data(), static_cast<int>(text.size()), out));
        EXPECT_EQ(Bytes(out.begin(), out.end()), oIn);
    }
}

TEST(CWmUtilTest, JpegSettingsAreClamped)
{
    CWmUtil oUtil;
    // The range is 1 to 100, so this setter cannot store 0. Quality allows 0 to 100 and the DCT
    // method 0 to 2, and the constructor applies the same limits to quality and smoothing.
    oUtil.SetJpegSmoothing(0);
    EXPECT_EQ(oUtil.GetJpegSmoothing(), 1);
    oUtil.SetJpegSmoothing(500);
    EXPECT_EQ(oUtil.GetJpegSmoothing(), 100);
    oUtil.SetJpegQuality(150);
    EXPECT_EQ(oUtil.GetJpegQuality(), 100);
    oUtil.SetJpegQuality(-1);
    EXPECT_EQ(oUtil.GetJpegQuality(), 0);
    oUtil.SetJpegDCTMethod(-3);
    EXPECT_EQ(oUtil.GetJpegDCTMethod(), 0);
    oUtil.SetJpegDCTMethod(7);
    EXPECT_EQ(oUtil.GetJpegDCTMethod(), 2);
    EXPECT_EQ(CWmUtil(1, 0, 300, 0).GetJpegQuality(), 100);
    EXPECT_EQ(CWmUtil(1, 0, 300, 0).GetJpegSmoothing(), 1);
}

TEST(CWmUtilTest, PixelEncoders)
{
    // Same layout as LOGPALETTE, which declares only one entry; the cast below relies on that.
    // Green and blue are zero, so the gray results equal the red values.
    struct
    {
        WORD palVersion;
        WORD palNumEntries;
        PALETTEENTRY aEntries[5];
    } oPalette = {
        0x300, 5, {{10, 0, 0, 0}, {20, 0, 0, 0}, {30, 0, 0, 0}, {40, 0, 0, 0}, {50, 0, 0, 0}}};
    const auto* pPalette = reinterpret_cast<const LOGPALETTE*>(&oPalette);
    CWmUtil oUtil;
    BYTE ab[32] = {};
    const BYTE abIndexes[5] = {4, 3, 2, 1, 0};
    EXPECT_EQ(oUtil.Encode8Bpp(abIndexes, 5, ab, pPalette, 0), 5);
    EXPECT_EQ(Bytes(ab, ab + 5), (Bytes{50, 40, 30, 20, 10}));

    // The high half of each byte is the left pixel.
    const BYTE abFour[2] = {0x12, 0x30};  // 4-bit indexes 1, 2, 3, 0
    EXPECT_EQ(oUtil.EncodeImage(abFour, 4, ab, 4, pPalette, 0), 4);
    EXPECT_EQ(Bytes(ab, ab + 4), (Bytes{20, 30, 40, 10}));

    // cbRow counts bytes here, not pixels as in Encode8Bpp. The lone byte 7 is taken as blue with
    // green and red 0, so the output needs room for three pixels, nine bytes.
    const BYTE abBgr[7] = {1, 2, 3, 4, 5, 6, 7};  // two pixels and a partial one
    EXPECT_EQ(oUtil.Encode24Bpp(abBgr, 7, ab, 1), 9);
    EXPECT_EQ(Bytes(ab, ab + 9), (Bytes{3, 2, 1, 6, 5, 4, 0, 0, 7}));
    EXPECT_EQ(oUtil.Encode24Bpp(abBgr, 3, ab, 0), 1);
    EXPECT_EQ(ab[0], 1);  // gray without true gray: the blue byte
    // The flag stays set on oUtil, but the colour conversions further down do not depend on it.
    // Blue has weight 2 of 16, so full blue gives 510 >> 4 = 31.
    oUtil.SetTrueGray(1);
    const BYTE abWhiteBlue[3] = {255, 0, 0};
    oUtil.Encode24Bpp(abWhiteBlue, 3, ab, 0);
    EXPECT_EQ(ab[0], (2 * 255) >> 4);

    // 32 bits: composed over white by alpha.
    const BYTE abArgb[8] = {0, 0, 0, 0, 0, 0, 255, 255};  // transparent black, opaque red
    EXPECT_EQ(oUtil.Encode32Bpp(abArgb, 8, ab, 1), 6);
    EXPECT_EQ(Bytes(ab, ab + 6), (Bytes{255, 255, 255, 255, 0, 0}));

    // Low byte first: 0x7C00 has the five red bits set, and the full value 31 widens to 255, not
    // to 248.
    const BYTE ab555[2] = {0x00, 0x7C};  // full red
    EXPECT_EQ(oUtil.Encode16Bpp(ab555, 1, ab, 1), 3);
    EXPECT_EQ(Bytes(ab, ab + 3), (Bytes{255, 0, 0}));
}

TEST(CWmUtilTest, HalftoningUsesTheMatrixAndTheTransferTable)
{
    // 8-bit gray image of 3 x 2 pixels (rows padded to 4 bytes), levels 0, 128, 255.
    const BYTE abImage[8] = {0, 128, 255, 0, 128, 0, 200, 0};
    struct
    {
        WORD palVersion;
        WORD palNumEntries;
        PALETTEENTRY aEntries[256];
    } oGray{0x300, 256, {}};
    // An identity palette, so each index is its own gray level.
    for (int i = 0; i < 256; ++i)
        oGray.aEntries[i] = {static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
    // Stored row by row: 100, 200, then 50, 150. An output bit is 1 when 255 minus the level
    // reaches the cell, so dark pixels give 1. The third pixel wraps to the first column: 255 -
    // 255 = 0 is below 100 and gives 0.
    const BYTE abMatrix[4] = {100, 200, 50, 150};  // 2 x 2
    // One byte a row, preset to 1 bits as HalfToneImage expects from its caller.
    BYTE abOut[2] = {0xFF, 0xFF};
    CWmUtil oUtil;
    oUtil.HalfToneImage(abImage, reinterpret_cast<const LOGPALETTE*>(&oGray), 8, 3, 2, 2, 2,
                        abMatrix, nullptr, abOut, 1);
    // Row 0: 255-0=255>=100 -> 1; 127>=200 -> 0; 255 -> 0; partial byte in the low bits: 100b.
    EXPECT_EQ(abOut[0], 0x04);
    // Row 1 goes on with the count-down of row 0 for its first pixel (cell 200:
    // 127 >= 200 -> 0), then uses the new matrix row from its first column
    // (255 >= 50 -> 1, 55 >= 150 -> 0).
    EXPECT_EQ(abOut[1], 0x02);
}

TEST(CWmUtilTest, HexCharactersAndStrings)
{
    static const struct
    {
        char ch;
        bool bResult;
        BYTE byValue;
    } s_aCases[] = {{'0', true, 0}, {'9', true, 9}, {'A', true, 10}, {'f', true, 15},
                    {':', true, 3}, {'@', true, 9}, {'G', false, 0}, {' ', false, 0}};
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.ch);
        // Preset to a value no row expects, which shows that a rejected character stores 0 instead
        // of leaving the output alone.
        BYTE by = 77;
        EXPECT_EQ(CWmUtil::ConvertSingleHexCharToValue(oCase.ch, by), oCase.bResult);
        EXPECT_EQ(by, oCase.byValue);
    }
    ByteBuffer out;
    // The result counts the characters read, with the brackets and the skipped space, not the two
    // bytes produced.
    EXPECT_EQ(CWmUtil::ReadHexString("<0a 1B>", 7, 10, out), 7);
    EXPECT_EQ(Bytes(out.begin(), out.end()), (Bytes{0x0A, 0x1B}));
    // Three digits cannot form whole bytes. The buffer still holds 0A 1B from the call before, so
    // the empty check proves that a failure clears it.
    EXPECT_EQ(CWmUtil::ReadHexString("0a1", 3, 10, out), 0);
    EXPECT_TRUE(out.empty());
}

TEST(CWmUtilTest, SubBufferSearch)
{
    const ByteBuffer hay{'a', 'a', 'b', 'a', 'a', 'b', 'c'};
    // "ab" occurs at 1 and 4. Backwards, the nearest match at or before the start wins: 4 from 6,
    // and 1 from 3; the result is the match's first index in both directions. In the wildcard
    // search a zero byte in the needle matches any byte, so those needles are built with an
    // explicit length, or the string would end at the zero.
    const struct
    {
        std::string sNeedle;
        int iStart;
        bool bBackwards;
        bool bWildCard;
        int iResult;
    } s_aCases[] = {
        {"ab", 0, false, false, 1},
        {"ab", 2, false, false, 4},
        {"aab", 0, false, false, 0},
        {"ab", 6, true, false, 4},
        {"ab", 3, true, false, 1},
        {"abc", 6, true, false, 4},
        {"zz", 0, false, false, -1},
        {std::string("a\0c", 3), 0, false, true, 4},
        {std::string("a\0c", 3), 0, false, false, -1},
        {"aabaabcd", 0, false, false, -1},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.sNeedle);
        const ByteBuffer needle(oCase.sNeedle.begin(), oCase.sNeedle.end());
        EXPECT_EQ(
            oCase.bWildCard
                ? CWmUtil::FindSubBufferWithWildCard(hay, needle, oCase.iStart, oCase.bBackwards)
                : CWmUtil::FindSubBuffer(hay, needle, oCase.iStart, oCase.bBackwards),
            oCase.iResult);
    }
    // An empty needle, a negative start and a start equal to the size (7) all give -1, not a match
    // or a clamped start.
    EXPECT_EQ(CWmUtil::FindSubBuffer(hay, ByteBuffer{}, 0, false), -1);
    EXPECT_EQ(CWmUtil::FindSubBuffer(hay, ByteBuffer{'a'}, -1, false), -1);
    EXPECT_EQ(CWmUtil::FindSubBuffer(hay, ByteBuffer{'a'}, 7, false), -1);
}

TEST(CWmUtilTest, LzwOfOneByteAndOfNothing)
{
    ByteBuffer out;
    const BYTE by = 0x41;
    // 0x041 and the end code 0x101, nine bits each: 0010 0000 1100 0000 01(00 0000)
    EXPECT_EQ(CWmUtil::PostscriptLZW(&by, 1, out), 3);
    EXPECT_EQ(Bytes(out.begin(), out.end()), (Bytes{0x20, 0xC0, 0x40}));
    // Empty input gives 0 bytes, without even the end code.
    EXPECT_EQ(CWmUtil::PostscriptLZW(&by, 0, out), 0);
    BYTE abSmall[2];
    const Bytes oIn = RandomBytes(100, 3);
    // Too small an output gives -1 here, whereas PostscriptRLE returns minus the input length;
    // callers should test for a negative value.
    EXPECT_EQ(CWmUtil::PostscriptLZW(abSmall, oIn.data(), 100, 2), -1);
}
