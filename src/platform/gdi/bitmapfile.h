// Reading picture files into device-independent bitmaps: the stand-in for
// the image decoder of the graphics library. PNG and JPEG files through
// libpng and libjpeg; Windows bitmap files (".bmp":
// 1, 4, 8, 16 (5-5-5), 24 and 32 bits a pixel, uncompressed or with colour
// masks); 32-bit pictures are read as 24-bit RGB, the alpha dropped.
//
// File layout read: "BM", file size (4), reserved (4), offset of the pixels
// (4); then the info header (40 bytes or larger: width, height (negative:
// top-down), planes, bit count, compression, image size, resolutions, colour
// counts), for BI_BITFIELDS three masks, the colour table (4 bytes an entry),
// the rows (padded to 4 bytes).
#pragma once

#include "platform/exports.h"
#include "platform/gdi/gditypes.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace platform
{

/// A picture in memory as a packed DIB: rows bottom-up, padded to 4 bytes.
struct PackedDib
{
    BITMAPINFOHEADER oHeader{};
    std::vector<RGBQUAD> vPalette;
    std::vector<std::uint8_t> vbBits;

    /// Bytes of one row, padding included.
    std::uint32_t Stride() const
    {
        return ((static_cast<std::uint32_t>(oHeader.biWidth) * oHeader.biBitCount + 31) / 32) * 4;
    }
};

/// The largest picture read: width and height each, and pixels in all.
inline constexpr std::int32_t s_iMaxPictureSide = 30000;
inline constexpr std::uint64_t s_uMaxPicturePixels = 100000000;

/// Reads a picture file of any form read here: a bitmap file ("BM"), PNG or
/// JPEG, by its first bytes. PNG and JPEG pictures become 24-bit RGB (an alpha
/// channel dropped, grey pictures as grey RGB). False (the output untouched)
/// for anything else, and as ReadBitmapFile for damaged data.
QDPLATFORM_API bool ReadPictureFile(std::span<const std::uint8_t> vbFile, PackedDib& oDib);

/// Reads the picture file at a Windows-form path, opened with the access
/// check of the thread's effective token, as `ReadPictureFile` does; false
/// for a file that does not open, is empty or is above 512 MiB.
QDPLATFORM_API bool LoadPictureFile(std::u16string_view sPath, PackedDib& oDib);

/// Writes the picture as a PNG file of 8-bit RGB (no resolution chunk, so
/// readers take 96 dots an inch): true and the bytes; false (the output
/// untouched) for a picture of another depth than 1, 4, 8, 16 (5-5-5) or 24
/// bits, a palette index beyond its table or a picture beyond the limits.
QDPLATFORM_API bool WritePngFile(const PackedDib& oDib, std::vector<std::uint8_t>& vbPng);

/// Reads a bitmap file. False (the output untouched) for anything short,
/// corrupt, larger than the limits or of a form not read; never reads past
/// the data.
QDPLATFORM_API bool ReadBitmapFile(std::span<const std::uint8_t> vbFile, PackedDib& oDib);

}  // namespace platform
