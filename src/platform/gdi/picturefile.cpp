// PNG and JPEG picture files into 24-bit packed DIBs, with the same limits
// as bitmap files; damaged data ends the read, never the process.
#include "platform/files/file.h"
#include "platform/gdi/bitmapfile.h"

#include <png.h>

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <csetjmp>
#include <cstring>
#include <vector>

namespace platform
{
namespace
{

// An empty DIB of 24 bits a pixel, rows bottom-up.
bool Make24(std::uint32_t uWidth, std::uint32_t uHeight, PackedDib& oDib)
{
    // Refused before oDib is touched or memory is taken. The product is formed in 64 bits, so two
    // large sides cannot wrap to a small pixel count.
    if (uWidth == 0 || uHeight == 0 || uWidth > static_cast<std::uint32_t>(s_iMaxPictureSide) ||
        uHeight > static_cast<std::uint32_t>(s_iMaxPictureSide) ||
        static_cast<std::uint64_t>(uWidth) * uHeight > s_uMaxPicturePixels)
        return false;
    oDib = PackedDib{};
    oDib.oHeader.biSize = 40;
    oDib.oHeader.biWidth = static_cast<LONG>(uWidth);
    oDib.oHeader.biHeight = static_cast<LONG>(uHeight);
    oDib.oHeader.biPlanes = 1;
    oDib.oHeader.biBitCount = 24;
    oDib.oHeader.biCompression = BI_RGB;
    oDib.oHeader.biSizeImage = oDib.Stride() * uHeight;
    oDib.vbBits.assign(oDib.oHeader.biSizeImage, 0);
    return true;
}

bool ReadPng(std::span<const std::uint8_t> v, PackedDib& oDib)
{
    png_image oImage;
    std::memset(&oImage, 0, sizeof(oImage));
    oImage.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&oImage, v.data(), v.size()) == 0)
        return false;
    // Read with the alpha channel and drop it afterwards: the colours stay
    // as stored instead of being composited.
    oImage.format = PNG_FORMAT_BGRA;
    // Decoding goes into a local DIB, so a failed read leaves the caller's as it was.
    PackedDib oRead;
    if (!Make24(oImage.width, oImage.height, oRead))
    {
        png_image_free(&oImage);
        return false;
    }
    // PNG_IMAGE_SIZE works from the width, height and format, so the format is set first: at four
    // bytes a pixel, a 10 by 2 image takes 80.
    std::vector<std::uint8_t> vbBgra(PNG_IMAGE_SIZE(oImage));
    if (png_image_finish_read(&oImage, nullptr, vbBgra.data(), 0, nullptr) == 0)
    {
        png_image_free(&oImage);
        return false;
    }
    const std::uint32_t cbStride = oRead.Stride();
    for (std::uint32_t y = 0; y < oImage.height; ++y)
    {
        const std::uint8_t* pbSource =
            vbBgra.data() + static_cast<std::size_t>(y) * oImage.width * 4;
        // PNG rows come top-down and the DIB stores them bottom-up: with a height of 3, row 0
        // lands in DIB row 2.
        std::uint8_t* pbRow =
            oRead.vbBits.data() + static_cast<std::size_t>(cbStride) * (oImage.height - 1 - y);
        for (std::size_t x = 0; x < oImage.width; ++x)
            std::memcpy(pbRow + 3 * x, pbSource + 4 * x, 3);
    }
    oDib = std::move(oRead);
    return true;
}

// oPublic has to stay the first member: libjpeg hands back a pointer to it, and JpegErrorExit
// casts that pointer to the whole struct to reach oJump.
struct JpegError
{
    jpeg_error_mgr oPublic;
    std::jmp_buf oJump;
};

// libjpeg requires that this handler does not return; the jump lands at the setjmp in ReadJpeg,
// which then sees 1 and cleans up.
void JpegErrorExit(j_common_ptr pInfo)
{
    std::longjmp(reinterpret_cast<JpegError*>(pInfo->err)->oJump, 1);
}

// Replaces the default handler, which prints to stderr; warnings are dropped and do not end the
// decoding.
void JpegQuiet(j_common_ptr) {}

bool ReadJpeg(std::span<const std::uint8_t> v, PackedDib& oDib)
{
    jpeg_decompress_struct oInfo;
    JpegError oError;
    oInfo.err = jpeg_std_error(&oError.oPublic);
    oError.oPublic.error_exit = JpegErrorExit;
    oError.oPublic.output_message = JpegQuiet;
    PackedDib* poRead = new PackedDib;  // no destructor may be skipped by the jump
    // Set before the first decoder call, since those below may jump back here. poRead is not
    // reassigned after this point, so it still holds its value when the jump arrives.
    if (setjmp(oError.oJump) != 0)
    {
        jpeg_destroy_decompress(&oInfo);
        delete poRead;
        return false;
    }
    jpeg_create_decompress(&oInfo);
    // The source refers to the bytes without copying them, so v has to stay alive until decoding
    // is done.
    jpeg_mem_src(&oInfo, v.data(), static_cast<unsigned long>(v.size()));
    jpeg_read_header(&oInfo, TRUE);
    // Has to sit between the two calls: jpeg_read_header sets a default colour space and
    // jpeg_start_decompress fixes the conversion. A file libjpeg cannot convert to RGB, such as
    // CMYK, leaves through the error jump.
    oInfo.out_color_space = JCS_RGB;
    if (!Make24(oInfo.image_width, oInfo.image_height, *poRead))
    {
        jpeg_destroy_decompress(&oInfo);
        delete poRead;
        return false;
    }
    jpeg_start_decompress(&oInfo);
    const std::uint32_t cbStride = poRead->Stride();
    while (oInfo.output_scanline < oInfo.output_height)
    {
        BYTE* pbRow = poRead->vbBits.data() + static_cast<std::size_t>(cbStride) *
                                                  (oInfo.output_height - 1 - oInfo.output_scanline);
        JSAMPROW pRow = pbRow;
        jpeg_read_scanlines(&oInfo, &pRow, 1);
        for (std::size_t x = 0; x < oInfo.output_width; ++x)
            std::swap(pbRow[3 * x], pbRow[3 * x + 2]);  // RGB to the DIB's BGR
    }
    jpeg_finish_decompress(&oInfo);
    jpeg_destroy_decompress(&oInfo);
    // Comes after the last call that can jump, so the error branch cannot meet a DIB already
    // deleted.
    oDib = std::move(*poRead);
    delete poRead;
    return true;
}

}  // namespace

// The format is chosen by the leading bytes, not by a file name; each length test keeps the
// comparison inside the data.
bool ReadPictureFile(std::span<const std::uint8_t> v, PackedDib& oDib)
{
    if (v.size() >= 2 && v[0] == 'B' && v[1] == 'M')
        return ReadBitmapFile(v, oDib);
    if (v.size() >= 8 && std::memcmp(v.data(), "\x89PNG\r\n\x1A\n", 8) == 0)
        return ReadPng(v, oDib);
    if (v.size() >= 3 && v[0] == 0xFF && v[1] == 0xD8 && v[2] == 0xFF)
        return ReadJpeg(v, oDib);
    return false;
}

bool LoadPictureFile(std::u16string_view sPath, PackedDib& oDib)
{
    File oFile;
    if (sPath.empty() || File::Open(sPath, GENERIC_READ, OPEN_EXISTING, oFile) != ERROR_SUCCESS)
        return false;
    std::uint64_t cbSize = 0;
    // The cap of 512 MiB (536,870,912 bytes) also keeps the size within the DWORD passed to Read
    // below.
    if (oFile.GetSize(cbSize) != ERROR_SUCCESS || cbSize == 0 ||
        cbSize > std::uint64_t{512} * 1024 * 1024)
        return false;
    std::vector<std::uint8_t> vbFile(static_cast<std::size_t>(cbSize));
    DWORD cbRead = 0;
    if (oFile.Read(vbFile.data(), static_cast<DWORD>(vbFile.size()), cbRead) != ERROR_SUCCESS ||
        cbRead != vbFile.size())
        return false;
    return ReadPictureFile(vbFile, oDib);
}

bool WritePngFile(const PackedDib& oDib, std::vector<std::uint8_t>& vbPng)
{
    const BITMAPINFOHEADER& o = oDib.oHeader;
    const WORD wBits = o.biBitCount;
    // A negative height, meaning top-down rows, is refused, and so are 32-bit pixels. vbPng is
    // replaced only once the whole encoding has succeeded.
    if (o.biWidth <= 0 || o.biHeight <= 0 || o.biWidth > s_iMaxPictureSide ||
        o.biHeight > s_iMaxPictureSide ||
        static_cast<std::uint64_t>(o.biWidth) * static_cast<std::uint64_t>(o.biHeight) >
            s_uMaxPicturePixels ||
        (wBits != 1 && wBits != 4 && wBits != 8 && wBits != 16 && wBits != 24))
        return false;
    const auto uWidth = static_cast<std::uint32_t>(o.biWidth);
    const auto uHeight = static_cast<std::uint32_t>(o.biHeight);
    const std::uint32_t cbStride = oDib.Stride();
    if (oDib.vbBits.size() < static_cast<std::size_t>(cbStride) * uHeight)
        return false;

    // Rows top-down as RGB, from the bottom-up DIB.
    std::vector<std::uint8_t> vbRgb(static_cast<std::size_t>(uWidth) * uHeight * 3);
    for (std::uint32_t y = 0; y < uHeight; ++y)
    {
        const std::uint8_t* pbRow =
            oDib.vbBits.data() + static_cast<std::size_t>(cbStride) * (uHeight - 1 - y);
        std::uint8_t* pbOut = vbRgb.data() + static_cast<std::size_t>(y) * uWidth * 3;
        for (std::size_t x = 0; x < uWidth; ++x, pbOut += 3)
        {
            if (wBits == 24)
            {
                pbOut[0] = pbRow[3 * x + 2];
                pbOut[1] = pbRow[3 * x + 1];
                pbOut[2] = pbRow[3 * x];
            }
            else if (wBits == 16)
            {
                // Low byte first, with red in bits 10 to 14, green in 5 to 9 and blue in 0 to 4.
                // For 0x7C00 red is 31, widened to 248 | 7 = 255.
                const unsigned uPixel = pbRow[2 * x] | (pbRow[2 * x + 1] << 8);
                // Five bits widened to eight, the top bits repeated below.
                const auto Widen = [](unsigned u)
                { return static_cast<std::uint8_t>((u << 3) | (u >> 2)); };
                pbOut[0] = Widen((uPixel >> 10) & 0x1F);
                pbOut[1] = Widen((uPixel >> 5) & 0x1F);
                pbOut[2] = Widen(uPixel & 0x1F);
            }
            else
            {
                // Indexes are packed from the high bits down. At 4 bits, pixel 3 starts at bit 12:
                // byte 1, shift 8 - 4 - 4 = 0, so the low half of that byte.
                const std::size_t iBit = x * wBits;
                const unsigned uShift = 8 - wBits - static_cast<unsigned>(iBit % 8);
                const unsigned uIndex = (pbRow[iBit / 8] >> uShift) & ((1u << wBits) - 1);
                if (uIndex >= oDib.vPalette.size())
                    return false;
                const RGBQUAD& oColour = oDib.vPalette[uIndex];
                pbOut[0] = oColour.rgbRed;
                pbOut[1] = oColour.rgbGreen;
                pbOut[2] = oColour.rgbBlue;
            }
        }
    }

    png_image oImage;
    std::memset(&oImage, 0, sizeof(oImage));
    oImage.version = PNG_IMAGE_VERSION;
    oImage.width = uWidth;
    oImage.height = uHeight;
    oImage.format = PNG_FORMAT_RGB;
    // With a null buffer the call only works out the size into cbPng; the second call writes the
    // data and sets cbPng to the bytes used.
    png_alloc_size_t cbPng = 0;
    if (png_image_write_to_memory(&oImage, nullptr, &cbPng, 0, vbRgb.data(), 0, nullptr) == 0)
    {
        png_image_free(&oImage);
        return false;
    }
    std::vector<std::uint8_t> vbOut(cbPng);
    if (png_image_write_to_memory(&oImage, vbOut.data(), &cbPng, 0, vbRgb.data(), 0, nullptr) == 0)
    {
        png_image_free(&oImage);
        return false;
    }
    vbOut.resize(cbPng);
    vbPng = std::move(vbOut);
    return true;
}

}  // namespace platform
