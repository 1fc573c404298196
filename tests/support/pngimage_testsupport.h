// A PNG reader for tests that look at rendered pages: 8-bit grey, RGB and
// RGBA images without interlace, as page renderers write them, decoded over
// zlib into RGB pixels.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace testsupport
{

// Turns the bytes of a PNG file into RGB pixels that a test can probe by position. DecodePng walks
// the chunks for the header and the compressed data, inflates that data in one go, undoes the row
// filters from top to bottom and lastly blends grey or alpha into RGB over white. The image gets
// its size only in that last stage, so a file refused at an earlier step comes back with Empty()
// true. At and IsWhite do no range check: callers keep x and y inside the width and height.
struct PngImage
{
    int iWidth = 0;
    int iHeight = 0;
    /// Three bytes a pixel, rows from the top.
    std::vector<std::uint8_t> vbRgb;

    bool Empty() const { return iWidth == 0 || iHeight == 0; }
    const std::uint8_t* At(int x, int y) const
    {
        return vbRgb.data() + (static_cast<std::size_t>(y) * iWidth + x) * 3;
    }
    bool IsWhite(int x, int y) const
    {
        const std::uint8_t* p = At(x, y);
        return p[0] == 255 && p[1] == 255 && p[2] == 255;
    }
};

namespace detail
{

// The casts to an unsigned byte come first because char may be signed, and 0xFF would otherwise
// spread ones over the higher bits. Bytes 0, 0, 1, 2 give 258. The caller guarantees that i + 3 is
// inside the string.
inline std::uint32_t BigEndian32(const std::string& s, std::size_t i)
{
    return (static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[i])) << 24) |
           (static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[i + 1])) << 16) |
           (static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[i + 2])) << 8) |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[i + 3]));
}

// Picks whichever of left, above and upper left is nearest to a + b - c; ties go to a, then b.
// With a = 100, b = 120, c = 90 the estimate is 130, the distances are 30, 10 and 40, and b wins.
inline int Paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
}

}  // namespace detail

/// The image of the PNG file's bytes; empty when they are no PNG this reader
/// takes.
inline PngImage DecodePng(const std::string& sFile)
{
    static const char s_achSignature[] = "\x89PNG\r\n\x1a\n";
    PngImage o;
    if (sFile.size() < 8 || sFile.compare(0, 8, s_achSignature, 8) != 0)
        return o;
    int iWidth = 0, iHeight = 0, iChannels = 0;
    // Image data may be split over several IDAT chunks that form one zlib stream, so the pieces
    // are joined before inflating.
    std::string sData;
    for (std::size_t i = 8; i + 12 <= sFile.size();)
    {
        const std::uint32_t cb = detail::BigEndian32(sFile, i);
        // A chunk has 12 bytes besides its data: length, type and checksum. The loop condition
        // keeps this subtraction from wrapping below zero.
        if (cb > sFile.size() - i - 12)
            return o;
        const std::string sType = sFile.substr(i + 4, 4);
        if (sType == "IHDR" && cb >= 13)
        {
            iWidth = static_cast<int>(detail::BigEndian32(sFile, i + 8));
            iHeight = static_cast<int>(detail::BigEndian32(sFile, i + 12));
            const int iDepth = static_cast<std::uint8_t>(sFile[i + 16]);
            const int iColour = static_cast<std::uint8_t>(sFile[i + 17]);
            const int iInterlace = static_cast<std::uint8_t>(sFile[i + 20]);
            iChannels = iColour == 0   ? 1
                        : iColour == 2 ? 3
                        : iColour == 4 ? 2
                        : iColour == 6 ? 4
                                       : 0;
            // A width or height too big for int turns negative and is refused here too.
            if (iDepth != 8 || iInterlace != 0 || iChannels == 0 || iWidth <= 0 || iHeight <= 0 ||
                iWidth > 20000 || iHeight > 20000)
                return o;
        }
        else if (sType == "IDAT")
            sData.append(sFile, i + 8, cb);
        else if (sType == "IEND")
            break;
        i += 12 + cb;
    }
    if (iChannels == 0)
        return o;
    const std::size_t cbRow = static_cast<std::size_t>(iWidth) * iChannels;
    // Each row carries one filter byte ahead of its pixels.
    std::vector<std::uint8_t> vbRaw((cbRow + 1) * iHeight);
    uLongf cbRaw = static_cast<uLongf>(vbRaw.size());
    if (uncompress(vbRaw.data(), &cbRaw, reinterpret_cast<const Bytef*>(sData.data()),
                   static_cast<uLong>(sData.size())) != Z_OK ||
        cbRaw != vbRaw.size())
        return o;

    // Undo each row's filter against the row above.
    std::vector<std::uint8_t> vbPixels(cbRow * iHeight);
    for (int y = 0; y < iHeight; ++y)
    {
        const std::uint8_t iFilter = vbRaw[y * (cbRow + 1)];
        const std::uint8_t* pbIn = &vbRaw[y * (cbRow + 1) + 1];
        std::uint8_t* pbOut = &vbPixels[y * cbRow];
        const std::uint8_t* pbUp = y > 0 ? &vbPixels[(y - 1) * cbRow] : nullptr;
        for (std::size_t x = 0; x < cbRow; ++x)
        {
            // Neighbours are whole pixels away, so in RGBA byte 5 looks back to byte 1; outside
            // the image they count as 0.
            const int a = x >= static_cast<std::size_t>(iChannels) ? pbOut[x - iChannels] : 0;
            const int b = pbUp != nullptr ? pbUp[x] : 0;
            const int c = pbUp != nullptr && x >= static_cast<std::size_t>(iChannels)
                              ? pbUp[x - iChannels]
                              : 0;
            int iPredicted = 0;
            switch (iFilter)
            {
                case 0:
                    iPredicted = 0;
                    break;
                case 1:
                    iPredicted = a;
                    break;
                case 2:
                    iPredicted = b;
                    break;
                case 3:
                    iPredicted = (a + b) / 2;
                    break;
                case 4:
                    iPredicted = detail::Paeth(a, b, c);
                    break;
                default:
                    return o;
            }
            // The sum wraps modulo 256, as PNG filters require: 200 + 100 is stored as 44.
            pbOut[x] = static_cast<std::uint8_t>(pbIn[x] + iPredicted);
        }
    }

    // Grey and alpha become RGB over white.
    o.iWidth = iWidth;
    o.iHeight = iHeight;
    o.vbRgb.resize(static_cast<std::size_t>(iWidth) * iHeight * 3);
    for (std::size_t i = 0; i < static_cast<std::size_t>(iWidth) * iHeight; ++i)
    {
        const std::uint8_t* p = &vbPixels[i * iChannels];
        const bool fGrey = iChannels < 3;
        const int iAlpha = iChannels == 2 ? p[1] : iChannels == 4 ? p[3] : 255;
        for (int k = 0; k < 3; ++k)
        {
            const int iValue = fGrey ? p[0] : p[k];
            // Adding 127 rounds to nearest: value 100 at alpha 128 gives 177, and alpha 0 gives
            // 255.
            o.vbRgb[i * 3 + k] =
                static_cast<std::uint8_t>((iValue * iAlpha + 255 * (255 - iAlpha) + 127) / 255);
        }
    }
    return o;
}

}  // namespace testsupport
