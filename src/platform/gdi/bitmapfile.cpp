// The bitmap file reader: every field is checked against the data before it
// is used.
#include "platform/gdi/bitmapfile.h"

#include <cstring>

namespace platform
{
namespace
{

std::uint32_t U32(std::span<const std::uint8_t> v, std::size_t i)
{
    return v[i] | (v[i + 1] << 8) | (v[i + 2] << 16) | (static_cast<std::uint32_t>(v[i + 3]) << 24);
}

std::uint16_t U16(std::span<const std::uint8_t> v, std::size_t i)
{
    return static_cast<std::uint16_t>(v[i] | (v[i + 1] << 8));
}

int Shift(std::uint32_t uMask)
{
    int i = 0;
    while (uMask != 0 && (uMask & 1) == 0)
    {
        uMask >>= 1;
        ++i;
    }
    return i;
}

int Bits(std::uint32_t uMask)
{
    int n = 0;
    for (; uMask != 0; uMask >>= 1)
        n += static_cast<int>(uMask & 1);
    return n;
}

std::uint8_t Channel(std::uint32_t uPixel, std::uint32_t uMask)
{
    if (uMask == 0)
        return 0;
    const std::uint32_t uValue = (uPixel & uMask) >> Shift(uMask);
    const int nBits = Bits(uMask);
    const std::uint32_t uMax = nBits >= 32 ? 0xFFFFFFFFu : (1u << nBits) - 1;
    return static_cast<std::uint8_t>(uValue * 255 / uMax);
}

}  // namespace

bool ReadBitmapFile(std::span<const std::uint8_t> v, PackedDib& oDib)
{
    if (v.size() < 14 + 40 || v[0] != 'B' || v[1] != 'M')
        return false;
    const std::uint32_t uPixels = U32(v, 10);
    const std::uint32_t cbInfo = U32(v, 14);
    if (cbInfo < 40 || cbInfo > v.size() - 14)
        return false;
    const auto iWidth = static_cast<std::int32_t>(U32(v, 18));
    const auto iHeightRaw = static_cast<std::int32_t>(U32(v, 22));
    const std::uint16_t wBitCount = U16(v, 28);
    const std::uint32_t uCompression = U32(v, 30);
    std::uint32_t uColours = U32(v, 46);
    if (iWidth <= 0 || iHeightRaw == 0 || iHeightRaw == INT32_MIN || iWidth > s_iMaxPictureSide)
        return false;
    const bool bTopDown = iHeightRaw < 0;
    const std::int32_t iHeight = bTopDown ? -iHeightRaw : iHeightRaw;
    if (iHeight > s_iMaxPictureSide ||
        static_cast<std::uint64_t>(iWidth) * static_cast<std::uint64_t>(iHeight) >
            s_uMaxPicturePixels)
        return false;
    if (wBitCount != 1 && wBitCount != 4 && wBitCount != 8 && wBitCount != 16 && wBitCount != 24 &&
        wBitCount != 32)
        return false;
    if (uCompression != BI_RGB &&
        !(uCompression == BI_BITFIELDS && (wBitCount == 16 || wBitCount == 32)))
        return false;

    std::size_t iCursor = 14 + cbInfo;
    std::uint32_t auMasks[3] = {0x7C00, 0x03E0, 0x001F};  // 5-5-5
    if (wBitCount == 32)
    {
        auMasks[0] = 0x00FF0000;
        auMasks[1] = 0x0000FF00;
        auMasks[2] = 0x000000FF;
    }
    if (uCompression == BI_BITFIELDS)
    {
        if (cbInfo == 40)
        {
            if (v.size() - iCursor < 12)
                return false;
            for (int i = 0; i < 3; ++i)
                auMasks[i] = U32(v, iCursor + 4 * static_cast<std::size_t>(i));
            iCursor += 12;
        }
        else if (cbInfo >= 52)
        {
            for (int i = 0; i < 3; ++i)
                auMasks[i] = U32(v, 54 + 4 * static_cast<std::size_t>(i));
        }
    }

    PackedDib oRead;
    if (wBitCount <= 8)
    {
        const std::uint32_t uMax = 1u << wBitCount;
        if (uColours == 0 || uColours > uMax)
            uColours = uMax;
        if ((v.size() - iCursor) / 4 < uColours)
            return false;
        for (std::uint32_t i = 0; i < uColours; ++i)
        {
            const std::size_t k = iCursor + 4 * static_cast<std::size_t>(i);
            oRead.vPalette.push_back({v[k], v[k + 1], v[k + 2], 0});
        }
    }

    const std::uint64_t cbSourceStride =
        ((static_cast<std::uint64_t>(iWidth) * wBitCount + 31) / 32) * 4;
    if (uPixels > v.size() ||
        cbSourceStride * static_cast<std::uint64_t>(iHeight) > v.size() - uPixels)
        return false;

    // 16-bit pictures keep their 5-5-5 pixels when their masks are those;
    // 32-bit and other masked ones become 24-bit RGB.
    const bool bKeep555 =
        wBitCount == 16 && auMasks[0] == 0x7C00 && auMasks[1] == 0x03E0 && auMasks[2] == 0x001F;
    const std::uint16_t wOutBits =
        (wBitCount == 32 || (wBitCount == 16 && !bKeep555)) ? 24 : wBitCount;
    oRead.oHeader.biSize = 40;
    oRead.oHeader.biWidth = iWidth;
    oRead.oHeader.biHeight = iHeight;
    oRead.oHeader.biPlanes = 1;
    oRead.oHeader.biBitCount = wOutBits;
    oRead.oHeader.biCompression = BI_RGB;
    oRead.oHeader.biClrUsed = static_cast<DWORD>(oRead.vPalette.size());
    const std::uint32_t cbStride = oRead.Stride();
    oRead.oHeader.biSizeImage = cbStride * static_cast<std::uint32_t>(iHeight);
    oRead.vbBits.assign(oRead.oHeader.biSizeImage, 0);
    for (std::int32_t y = 0; y < iHeight; ++y)
    {
        // Rows go bottom-up in the result.
        const std::int32_t ySource = bTopDown ? iHeight - 1 - y : y;
        const std::uint8_t* pbSource =
            v.data() + uPixels + cbSourceStride * static_cast<std::uint64_t>(ySource);
        std::uint8_t* pbRow =
            oRead.vbBits.data() + static_cast<std::size_t>(cbStride) * static_cast<std::size_t>(y);
        if (wOutBits == wBitCount)
        {
            std::memcpy(
                pbRow, pbSource,
                static_cast<std::size_t>(std::min<std::uint64_t>(cbStride, cbSourceStride)));
            continue;
        }
        for (std::ptrdiff_t x = 0; x < iWidth; ++x)
        {
            std::uint32_t uPixel = 0;
            if (wBitCount == 32)
                uPixel = pbSource[4 * x] | (pbSource[4 * x + 1] << 8) |
                         (pbSource[4 * x + 2] << 16) |
                         (static_cast<std::uint32_t>(pbSource[4 * x + 3]) << 24);
            else
                uPixel = pbSource[2 * x] | (pbSource[2 * x + 1] << 8);
            pbRow[3 * x] = Channel(uPixel, auMasks[2]);
            pbRow[3 * x + 1] = Channel(uPixel, auMasks[1]);
            pbRow[3 * x + 2] = Channel(uPixel, auMasks[0]);
        }
    }
    oDib = std::move(oRead);
    return true;
}

}  // namespace platform
