// The picture work of bitmap watermarks: lightening by the density with the
// palette it needs, and copying a region of a DIB, cropped or scaled.
#include "renderingutilities/watermark/cgdigeneric.h"

#include <cstddef>
#include <cstring>

namespace
{

// Prepares a DIB for drawing as a watermark by fading its colours towards white and by cutting out
// or resizing a region. ApplyDensity changes the picture in place, through the colour table when
// there is one and otherwise pixel by pixel, and keeps the palette it returns in a member. Crop
// and Scale leave their source alone and return a new DIB with the same depth and colour table;
// Scale starts from the result of Crop. Rows are taken as stored bottom-up, with a positive
// height.
BYTE TowardsWhite(int c, int iDensity, int iWhite)
{
    // Density 100 keeps the value and density 0 gives full white. For c = 100, density 30 and
    // white 255, 155 * 70 / 100 truncates to 108, giving 208. Densities outside 0 to 100 can leave
    // the byte range and wrap in the cast.
    return static_cast<BYTE>(c + (iWhite - c) * (100 - iDensity) / 100);
}

}  // namespace

// Returns a palette for indexed pictures and null for direct-colour ones. The pointer refers to
// m_vbPalette, so it is valid only until the next call, which clears that buffer, or until this
// object is destroyed.
const LOGPALETTE* CGDIGeneric::ApplyDensity(platform::PackedDib& oDib, int iDensity, bool bFax,
                                            bool bColourDevice)
{
    std::vector<std::uint8_t>& vbPalette = m_vbPalette;
    vbPalette.clear();
    if (oDib.oHeader.biBitCount <= 8 && !oDib.vPalette.empty())
    {
        const std::size_t n = oDib.vPalette.size();
        // Four bytes hold the version and count, then four bytes follow per entry: 256 colours
        // need 1028 bytes.
        vbPalette.assign(4 + 4 * n, 0);
        auto* pPalette = reinterpret_cast<LOGPALETTE*>(vbPalette.data());
        pPalette->palVersion = 0x300;
        pPalette->palNumEntries = static_cast<WORD>(n);
        for (std::size_t i = 0; i < n; ++i)
        {
            RGBQUAD& q = oDib.vPalette[i];
            PALETTEENTRY& e = pPalette->palPalEntry[i];
            if (bFax)
            {
                // The weights add up to 16, so white stays 255 and black stays 0; pure red gives 5
                // * 255 / 16 = 79. Only the returned palette turns grey here, while the DIB keeps
                // its own colour table.
                const int g = (2 * q.rgbBlue + 9 * q.rgbGreen + 5 * q.rgbRed) / 16;
                e.peRed = e.peGreen = e.peBlue = TowardsWhite(g, iDensity, 255);
            }
            else
            {
                // The faded colour goes into the DIB's table as well as the palette, so both agree
                // on what each pixel index means.
                q.rgbRed = TowardsWhite(q.rgbRed, iDensity, 255);
                q.rgbGreen = TowardsWhite(q.rgbGreen, iDensity, 255);
                q.rgbBlue = TowardsWhite(q.rgbBlue, iDensity, 255);
                e.peRed = q.rgbRed;
                e.peGreen = q.rgbGreen;
                e.peBlue = q.rgbBlue;
            }
            // Asks Windows to give the colour its own system palette slot instead of matching it
            // to an existing entry.
            e.peFlags = PC_NOCOLLAPSE;
        }
        return pPalette;
    }
    // At full density a colour device needs no pixel change. Other devices continue even at 100,
    // because their 24-bit pixels still have to become grey.
    if (bColourDevice && iDensity == 100)
        return nullptr;
    const std::uint32_t cbStride = oDib.Stride();
    for (std::int32_t y = 0; y < oDib.oHeader.biHeight; ++y)
    {
        BYTE* pb =
            oDib.vbBits.data() + static_cast<std::size_t>(cbStride) * static_cast<std::size_t>(y);
        for (std::int32_t x = 0; x < oDib.oHeader.biWidth; ++x)
        {
            if (oDib.oHeader.biBitCount == 24)
            {
                BYTE* p = pb + std::ptrdiff_t{3} * x;
                if (bColourDevice)
                {
                    for (int k = 0; k < 3; ++k)
                        p[k] = TowardsWhite(p[k], iDensity, 255);
                }
                else
                {
                    // DIB pixels are stored blue, green, red, so p[0] takes the blue weight 2 and
                    // p[2] the red weight 5, as in the palette case.
                    const BYTE g =
                        TowardsWhite((2 * p[0] + 9 * p[1] + 5 * p[2]) / 16, iDensity, 255);
                    p[0] = p[1] = p[2] = g;
                }
            }
            else if (oDib.oHeader.biBitCount == 16)
            {
                // Pixels are little-endian with five bits per channel, red highest, so white is 31
                // here rather than 255. Bit 15 is dropped when the pixel is rebuilt.
                const unsigned uPixel = pb[std::ptrdiff_t{2} * x] | (pb[2 * x + 1] << 8);
                const int b = static_cast<int>(uPixel & 31),
                          g = static_cast<int>((uPixel >> 5) & 31),
                          r = static_cast<int>((uPixel >> 10) & 31);
                const unsigned uNew = (static_cast<unsigned>(TowardsWhite(r, iDensity, 31)) << 10) |
                                      (static_cast<unsigned>(TowardsWhite(g, iDensity, 31)) << 5) |
                                      TowardsWhite(b, iDensity, 31);
                pb[std::ptrdiff_t{2} * x] = static_cast<BYTE>(uNew);
                pb[2 * x + 1] = static_cast<BYTE>(uNew >> 8);
            }
        }
    }
    return nullptr;
}

// iTop counts from the visible top edge. Nothing is clipped, so the rectangle must lie wholly
// inside the source.
platform::PackedDib CGDIGeneric::Crop(const platform::PackedDib& o, int iLeft, int iTop, int iWidth,
                                      int iHeight)
{
    platform::PackedDib oCrop;
    oCrop.oHeader = o.oHeader;
    oCrop.vPalette = o.vPalette;
    oCrop.oHeader.biWidth = iWidth;
    oCrop.oHeader.biHeight = iHeight;
    // The stride follows from the width, so the new width must be set first; the source stride
    // would misplace every row when the two differ.
    const std::uint32_t cbStride = oCrop.Stride();
    oCrop.oHeader.biSizeImage = cbStride * static_cast<std::uint32_t>(iHeight);
    oCrop.vbBits.assign(oCrop.oHeader.biSizeImage, 0);
    const int iBits = o.oHeader.biBitCount;
    for (int y = 0; y < iHeight; ++y)
    {
        // Bottom-up rows: source y = height - top - y - 1 counted from the bottom.
        const int ySource = o.oHeader.biHeight - (iTop + y) - 1;
        const BYTE* pbSource = o.vbBits.data() + static_cast<std::size_t>(o.Stride()) *
                                                     static_cast<std::size_t>(ySource);
        BYTE* pbRow = oCrop.vbBits.data() + static_cast<std::size_t>(cbStride) *
                                                static_cast<std::size_t>(iHeight - 1 - y);
        for (int x = 0; x < iWidth; ++x)
        {
            const int xs = iLeft + x;
            if (iBits >= 8)
            {
                const int cb = iBits / 8;
                std::memcpy(pbRow + static_cast<std::ptrdiff_t>(x) * cb,
                            pbSource + static_cast<std::ptrdiff_t>(xs) * cb,
                            static_cast<std::size_t>(cb));
            }
            else
            {
                const int iPerByte = 8 / iBits;
                const unsigned uMask = (1u << iBits) - 1;
                // The leftmost pixel sits in the highest bits. At 4 bits, xs = 5 reads byte 2 with
                // shift 0, the low half; at 1 bit, xs = 10 reads byte 1 with shift 5.
                const unsigned uValue =
                    (pbSource[xs / iPerByte] >> (8 - iBits * (xs % iPerByte + 1))) & uMask;
                // Pixels sharing a byte are merged with OR, which relies on the buffer having been
                // filled with zeros.
                pbRow[x / iPerByte] |=
                    static_cast<BYTE>(uValue << (8 - iBits * (x % iPerByte + 1)));
            }
        }
    }
    return oCrop;
}

// Resizes by repeating or skipping whole pixels, without blending. That keeps palette indexes
// meaningful, since an average of two indexes would name an unrelated colour.
platform::PackedDib CGDIGeneric::Scale(const platform::PackedDib& o, int iLeft, int iTop,
                                       int iWidth, int iHeight, int cx, int cy)
{
    const platform::PackedDib oRegion = Crop(o, iLeft, iTop, iWidth, iHeight);
    platform::PackedDib oScaled;
    oScaled.oHeader = oRegion.oHeader;
    oScaled.vPalette = oRegion.vPalette;
    oScaled.oHeader.biWidth = cx;
    oScaled.oHeader.biHeight = cy;
    const std::uint32_t cbStride = oScaled.Stride();
    oScaled.oHeader.biSizeImage = cbStride * static_cast<std::uint32_t>(cy);
    oScaled.vbBits.assign(oScaled.oHeader.biSizeImage, 0);
    const int iBits = o.oHeader.biBitCount;
    for (int y = 0; y < cy; ++y)
    {
        // The region and the result are both bottom-up, so rows map directly without a flip.
        // Enlarging 100 rows to 250 sends y = 249 to 99, and ys always stays below iHeight. The
        // product is formed in 64 bits so that large sizes cannot overflow. A cy of 0 never
        // reaches the division.
        const int ys = static_cast<int>(static_cast<long long>(y) * iHeight / cy);
        const BYTE* pbSource = oRegion.vbBits.data() + static_cast<std::size_t>(oRegion.Stride()) *
                                                           static_cast<std::size_t>(ys);
        BYTE* pbRow = oScaled.vbBits.data() +
                      static_cast<std::size_t>(cbStride) * static_cast<std::size_t>(y);
        for (int x = 0; x < cx; ++x)
        {
            // Columns are already relative to the cropped region, so iLeft must not be added
            // again.
            const int xs = static_cast<int>(static_cast<long long>(x) * iWidth / cx);
            if (iBits >= 8)
            {
                const int cb = iBits / 8;
                std::memcpy(pbRow + static_cast<std::ptrdiff_t>(x) * cb,
                            pbSource + static_cast<std::ptrdiff_t>(xs) * cb,
                            static_cast<std::size_t>(cb));
            }
            else
            {
                const int iPerByte = 8 / iBits;
                const unsigned uMask = (1u << iBits) - 1;
                const unsigned uValue =
                    (pbSource[xs / iPerByte] >> (8 - iBits * (xs % iPerByte + 1))) & uMask;
                pbRow[x / iPerByte] |=
                    static_cast<BYTE>(uValue << (8 - iBits * (x % iPerByte + 1)));
            }
        }
    }
    return oScaled;
}
