// Picture files made by outside encoders (cjpeg for JPEG, a PNG written with
// zlib's deflate) read by the picture reader into 24-bit DIBs.
#include "platform/gdi/bitmapfile.h"
#include "support/testfolder.h"
#include "support/toolrunner.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using toolrunner::IsToolInstalled;
using toolrunner::Quoted;
using toolrunner::RunTool;

namespace
{

// Reads pictures with known pixels through platform::ReadPictureFile and checks the size, bit
// depth and colours of the DIB it fills. The JPEG comes from cjpeg by way of files in a fresh
// folder, while the PNG is put together in memory by MakePng, which uses Chunk for each of its
// parts. Both tests then offer cut, damaged or foreign data to the reader, reusing the DIB of the
// good read.
std::vector<std::uint8_t> ReadAll(const std::filesystem::path& oPath)
{
    std::ifstream oIn(oPath, std::ios::binary);
    std::ostringstream oText;
    oText << oIn.rdbuf();
    const std::string s = oText.str();
    return std::vector<std::uint8_t>(s.begin(), s.end());
}

// Appends length, type, data and checksum. The length counts the data alone, while the CRC covers
// type and data; an IHDR with 13 data bytes therefore takes 4 + 4 + 13 + 4 = 25 bytes.
void Chunk(std::string& sPng, const char* pszType, const std::string& sData)
{
    const auto Put32 = [&](std::uint32_t u)
    {
        // PNG numbers are stored with the high byte first.
        for (int k = 3; k >= 0; --k)
            sPng += static_cast<char>(u >> (8 * k));
    };
    Put32(static_cast<std::uint32_t>(sData.size()));
    const std::string sBody = std::string(pszType) + sData;
    sPng += sBody;
    Put32(static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(sBody.data()), static_cast<uInt>(sBody.size()))));
}

// An 8-bit RGBA PNG of w x h: red rising to the right, alpha 128.
std::vector<std::uint8_t> MakePng(int w, int h)
{
    // Each row takes 1 + 4 * w bytes, so 16 x 4 gives 260. The width must be at least 2, because
    // the red ramp divides by w - 1; at w = 16 red is x * 17 and ends at 255.
    std::string sRaw;
    for (int y = 0; y < h; ++y)
    {
        sRaw += '\0';  // no filter
        for (int x = 0; x < w; ++x)
        {
            sRaw += static_cast<char>(x * 255 / (w - 1));
            sRaw += static_cast<char>(y);
            sRaw += static_cast<char>(50);
            sRaw += static_cast<char>(128);
        }
    }
    // cb goes into compress as the room available and comes out as the length used, so the string
    // is cut to it afterwards.
    uLongf cb = compressBound(static_cast<uLong>(sRaw.size()));
    std::string sZ(cb, '\0');
    compress(reinterpret_cast<Bytef*>(sZ.data()), &cb, reinterpret_cast<const Bytef*>(sRaw.data()),
             static_cast<uLong>(sRaw.size()));
    sZ.resize(cb);
    std::string sPng = "\x89PNG\r\n\x1A\n";
    std::string sHeader;
    for (const std::uint32_t u : {static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h)})
        for (int k = 3; k >= 0; --k)
            sHeader += static_cast<char>(u >> (8 * k));
    // Bit depth 8, colour type 6 (RGBA), then compression, filter and interlace methods 0. The
    // explicit length is needed because the literal holds zero bytes, at which a plain conversion
    // would stop.
    sHeader += std::string("\x08\x06\x00\x00\x00", 5);
    Chunk(sPng, "IHDR", sHeader);
    Chunk(sPng, "IDAT", sZ);
    Chunk(sPng, "IEND", "");
    return std::vector<std::uint8_t>(sPng.begin(), sPng.end());
}

}  // namespace

TEST(PictureFileToolTest, JpegFromCjpegIsRead)
{
    ASSERT_TRUE(IsToolInstalled("cjpeg"));
    const std::filesystem::path oFolder = testfolder::FreshFolder("pictures");
    std::string sPpm = "P6\n40 30\n255\n";
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            sPpm += std::string{static_cast<char>(200), static_cast<char>(x * 6),
                                static_cast<char>(20)};
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // before cjpeg opens it.
    std::ofstream(oFolder / "in.ppm", std::ios::binary) << sPpm;
    ASSERT_EQ(RunTool("cjpeg -quality 95 -outfile " + Quoted(oFolder / "in.jpg") + " " +
                      Quoted(oFolder / "in.ppm"))
                  .iExitCode,
              0);
    platform::PackedDib oDib;
    ASSERT_TRUE(platform::ReadPictureFile(ReadAll(oFolder / "in.jpg"), oDib));
    EXPECT_EQ(oDib.oHeader.biWidth, 40);
    EXPECT_EQ(oDib.oHeader.biHeight, 30);
    EXPECT_EQ(oDib.oHeader.biBitCount, 24);
    // Bottom-up BGR: the last row in memory is the top of the picture.
    const std::uint8_t* p =
        oDib.vbBits.data() + std::size_t{29} * oDib.Stride() + std::size_t{3} * 20;
    // Column 20 was written as 200, 20 * 6 = 120 and 20; the margin of 8 allows for the JPEG loss.
    EXPECT_NEAR(p[2], 200, 8);  // red
    EXPECT_NEAR(p[1], 120, 8);  // green
    EXPECT_NEAR(p[0], 20, 8);   // blue
    std::vector<std::uint8_t> vCut = ReadAll(oFolder / "in.jpg");
    vCut.resize(vCut.size() / 3);
    // Only the first 20 bytes are offered. The reader may refuse them; the check fails if it
    // reports success with a width other than 40.
    EXPECT_FALSE(platform::ReadPictureFile(
                     std::vector<std::uint8_t>(vCut.begin(), vCut.begin() + 20), oDib) &&
                 oDib.oHeader.biWidth != 40);
}

TEST(PictureFileToolTest, PngWithAlphaIsReadAsRgb)
{
    platform::PackedDib oDib;
    ASSERT_TRUE(platform::ReadPictureFile(MakePng(16, 4), oDib));
    EXPECT_EQ(oDib.oHeader.biWidth, 16);
    EXPECT_EQ(oDib.oHeader.biHeight, 4);
    EXPECT_EQ(oDib.oHeader.biBitCount, 24);
    const std::uint8_t* pTop =
        oDib.vbBits.data() + std::size_t{3} * oDib.Stride();  // picture row 0
    // Red stays at 255 although alpha is 128, so the alpha channel is dropped and not blended into
    // the colour.
    EXPECT_EQ(pTop[3 * 15 + 2], 255);                         // red at the right edge
    EXPECT_EQ(pTop[3 * 15 + 1], 0);                           // green of row 0
    std::vector<std::uint8_t> vDamaged = MakePng(16, 4);
    // The signature takes 8 bytes and IHDR 25, so IDAT starts at 33 with its length and byte 40 is
    // the last letter of its type.
    vDamaged[40] ^= 0xFF;
    EXPECT_FALSE(platform::ReadPictureFile(vDamaged, oDib) && oDib.oHeader.biWidth != 16);
    // These four bytes begin neither a JPEG nor a PNG, and the reader must refuse them.
    EXPECT_FALSE(platform::ReadPictureFile(std::vector<std::uint8_t>{'G', 'I', 'F', '8'}, oDib));
}
