// Tests of the bitmap file reader: the forms read, the 24-bit result of
// 32-bit pictures, and files that are short, corrupt or too large.
#include "platform/gdi/bitmapfile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

std::vector<std::uint8_t> Bitmap(int w, int h, int iBits, int nPalette = 0,
                                 std::uint32_t uCompression = 0,
                                 std::vector<std::uint32_t> vMasks = {})
{
    const int cbStride = ((w * iBits + 31) / 32) * 4;
    const std::size_t cbHead = 54 + 4 * vMasks.size() + 4 * static_cast<std::size_t>(nPalette);
    std::vector<std::uint8_t> v(
        cbHead + static_cast<std::size_t>(cbStride) * static_cast<std::size_t>(h < 0 ? -h : h), 0);
    const auto Put32 = [&](std::size_t i, std::uint32_t u)
    {
        for (int k = 0; k < 4; ++k)
            v[i + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(u >> (8 * k));
    };
    v[0] = 'B';
    v[1] = 'M';
    Put32(2, static_cast<std::uint32_t>(v.size()));
    Put32(10, static_cast<std::uint32_t>(cbHead));
    Put32(14, 40);
    Put32(18, static_cast<std::uint32_t>(w));
    Put32(22, static_cast<std::uint32_t>(h));
    v[26] = 1;
    v[28] = static_cast<std::uint8_t>(iBits);
    Put32(30, uCompression);
    Put32(46, static_cast<std::uint32_t>(nPalette));
    for (std::size_t i = 0; i < vMasks.size(); ++i)
        Put32(54 + 4 * i, vMasks[i]);
    for (std::size_t i = cbHead; i < v.size(); ++i)
        v[i] = static_cast<std::uint8_t>(i * 13);
    return v;
}

}  // namespace

TEST(BitmapFileTest, FormsAreReadIntoBottomUpRows)
{
    const struct
    {
        const char* pszName;
        std::vector<std::uint8_t> v;
        int iBits;
        std::size_t nPalette;
    } s_aCases[] = {
        {"24-bit", Bitmap(5, 3, 24), 24, 0},
        {"8-bit with 4 colours", Bitmap(4, 2, 8, 4), 8, 4},
        {"1-bit top-down", Bitmap(9, -2, 1, 2), 1, 2},
        {"16-bit 5-5-5", Bitmap(3, 3, 16), 16, 0},
        {"32-bit read as 24-bit", Bitmap(3, 2, 32), 24, 0},
        {"32-bit with masks", Bitmap(3, 2, 32, 0, 3, {0xFF0000, 0xFF00, 0xFF}), 24, 0},
        {"16-bit 5-6-5 read as 24-bit", Bitmap(2, 2, 16, 0, 3, {0xF800, 0x07E0, 0x001F}), 24, 0},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszName);
        platform::PackedDib oDib;
        ASSERT_TRUE(platform::ReadBitmapFile(oCase.v, oDib));
        EXPECT_EQ(oDib.oHeader.biBitCount, oCase.iBits);
        EXPECT_GT(oDib.oHeader.biHeight, 0);
        EXPECT_EQ(oDib.vPalette.size(), oCase.nPalette);
        EXPECT_EQ(oDib.vbBits.size(),
                  static_cast<std::size_t>(oDib.Stride()) * oDib.oHeader.biHeight);
    }
}

TEST(BitmapFileTest, AlphaIsDroppedAndChannelsKept)
{
    std::vector<std::uint8_t> v = Bitmap(1, 1, 32);
    const std::size_t iPixel = v.size() - 4;
    v[iPixel] = 10;      // blue
    v[iPixel + 1] = 20;  // green
    v[iPixel + 2] = 30;  // red
    v[iPixel + 3] = 0;   // alpha: dropped
    platform::PackedDib oDib;
    ASSERT_TRUE(platform::ReadBitmapFile(v, oDib));
    EXPECT_EQ(oDib.vbBits[0], 10);
    EXPECT_EQ(oDib.vbBits[1], 20);
    EXPECT_EQ(oDib.vbBits[2], 30);
}

TEST(BitmapFileTest, ShortCorruptOrHugeFilesAreRefused)
{
    std::vector<std::uint8_t> vShort = Bitmap(8, 8, 24);
    vShort.resize(vShort.size() - 1);
    std::vector<std::uint8_t> vBadOffset = Bitmap(2, 2, 24);
    vBadOffset[10] = 0xFF;
    vBadOffset[11] = 0xFF;
    std::vector<std::uint8_t> vHuge = Bitmap(2, 2, 24);
    vHuge[18] = 0xFF;
    vHuge[19] = 0xFF;
    vHuge[20] = 0xFF;
    vHuge[21] = 0x7F;
    std::vector<std::uint8_t> vPalette = Bitmap(2, 2, 8, 2);
    vPalette[46] = 0;
    vPalette[47] = 1;  // 256 colours claimed, 2 present
    std::vector<std::uint8_t> vRle = Bitmap(2, 2, 8, 2, 1);
    const std::vector<std::vector<std::uint8_t>> vFiles = {
        {},       {'B', 'M'}, vShort,           vBadOffset,       vHuge,
        vPalette, vRle,       Bitmap(0, 2, 24), Bitmap(2, 0, 24), Bitmap(2, 2, 7)};
    for (std::size_t i = 0; i < vFiles.size(); ++i)
    {
        SCOPED_TRACE(i);
        platform::PackedDib oDib;
        oDib.oHeader.biWidth = 77;
        EXPECT_FALSE(platform::ReadBitmapFile(vFiles[i], oDib));
        EXPECT_EQ(oDib.oHeader.biWidth, 77);  // left untouched
    }
}

TEST(PngFileTest, PicturesOfEveryDepthComeBackThroughLibpng)
{
    // Each picture's pixels as RGB, row by row from the top, read back by
    // libpng from what was written.
    const struct
    {
        const char* pszName;
        std::vector<std::uint8_t> v;
    } s_aCases[] = {
        {"24-bit", Bitmap(5, 3, 24)},
        {"16-bit 5-5-5", Bitmap(3, 3, 16)},
        {"1-bit top-down", Bitmap(9, -2, 1, 2)},
        {"4-bit", Bitmap(7, 2, 4, 16)},
        {"8-bit", Bitmap(4, 2, 8, 256)},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszName);
        platform::PackedDib oDib;
        ASSERT_TRUE(platform::ReadBitmapFile(oCase.v, oDib));
        std::vector<std::uint8_t> vbPng;
        ASSERT_TRUE(platform::WritePngFile(oDib, vbPng));
        ASSERT_EQ(std::memcmp(vbPng.data(), "\x89PNG\r\n\x1A\n", 8), 0);
        platform::PackedDib oBack;
        ASSERT_TRUE(platform::ReadPictureFile(vbPng, oBack));
        ASSERT_EQ(oBack.oHeader.biWidth, oDib.oHeader.biWidth);
        ASSERT_EQ(oBack.oHeader.biHeight, oDib.oHeader.biHeight);
        for (int y = 0; y < oDib.oHeader.biHeight; ++y)
            for (int x = 0; x < oDib.oHeader.biWidth; ++x)
            {
                // Byte offsets of the row and the pixel.
                const auto uRow = static_cast<std::size_t>(y);
                const auto uPixel = static_cast<std::size_t>(x);
                const std::uint8_t* pbRow = oDib.vbBits.data() + oDib.Stride() * uRow;
                std::uint8_t abExpected[3] = {};  // blue, green, red
                const int iBits = oDib.oHeader.biBitCount;
                if (iBits == 24)
                    std::memcpy(abExpected, pbRow + 3 * uPixel, 3);
                else if (iBits == 16)
                {
                    const int iPixel = pbRow[2 * uPixel] | (pbRow[2 * uPixel + 1] << 8);
                    const int aiShift[3] = {0, 5, 10};
                    for (int c = 0; c < 3; ++c)
                    {
                        const int i5 = (iPixel >> aiShift[c]) & 0x1F;
                        abExpected[c] = static_cast<std::uint8_t>(i5 * 255 / 31);
                    }
                }
                else
                {
                    const int iPerByte = 8 / iBits;
                    const int iIndex = (pbRow[x / iPerByte] >> (8 - iBits * (x % iPerByte + 1))) &
                                       ((1 << iBits) - 1);
                    const RGBQUAD& o = oDib.vPalette[static_cast<std::size_t>(iIndex)];
                    abExpected[0] = o.rgbBlue;
                    abExpected[1] = o.rgbGreen;
                    abExpected[2] = o.rgbRed;
                }
                const std::uint8_t* pbBack =
                    oBack.vbBits.data() + oBack.Stride() * uRow + 3 * uPixel;
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(pbBack[c], abExpected[c], iBits == 16 ? 4 : 0)
                        << "pixel " << x << "," << y << " channel " << c;
            }
    }
}

TEST(PngFileTest, PicturesItCannotWriteAreRefused)
{
    platform::PackedDib oDib;
    ASSERT_TRUE(platform::ReadBitmapFile(Bitmap(4, 2, 8, 4), oDib));
    std::vector<std::uint8_t> vbPng = {1, 2, 3};
    // Index bytes beyond the four colours of the table.
    EXPECT_FALSE(platform::WritePngFile(oDib, vbPng));
    platform::PackedDib oEmpty;
    EXPECT_FALSE(platform::WritePngFile(oEmpty, vbPng));
    ASSERT_TRUE(platform::ReadBitmapFile(Bitmap(3, 2, 24), oDib));
    oDib.vbBits.resize(4);
    EXPECT_FALSE(platform::WritePngFile(oDib, vbPng));
    EXPECT_EQ(vbPng, (std::vector<std::uint8_t>{1, 2, 3}));
}
