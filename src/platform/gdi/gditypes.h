// The drawing records that the graphics device interface stand-in and its
// callers exchange (rectangles and points come from the window types): the logical font, text
// metrics, palettes and device-independent bitmap headers, with the Windows layouts and numbers
// that stored data and callers rely on.
#pragma once

#include "platform/windows/windowtypes.h"
#include "platform/wintypes.h"

#include <cstdint>

/// A point of 16-bit coordinates.
struct POINTS
{
    std::int16_t x;
    std::int16_t y;
};

/// Characters of a face name, the terminator included.
inline constexpr int LF_FACESIZE = 32;

/// The logical font; the watermark store keeps its fields key by key.
struct LOGFONTW
{
    LONG lfHeight;  ///< negative: character height in logical units
    LONG lfWidth;
    LONG lfEscapement;   ///< tenths of a degree, counter-clockwise
    LONG lfOrientation;  ///< tenths of a degree
    LONG lfWeight;       ///< 400 normal, 700 bold
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    WCHAR lfFaceName[LF_FACESIZE];
};
static_assert(sizeof(LOGFONTW) == 92, "LOGFONTW keeps the platform's layout");

/// The metrics of the selected font, in logical units.
struct TEXTMETRICW
{
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
};

/// One palette colour.
struct PALETTEENTRY
{
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};

/// A palette: version 0x300, the count and the entries that follow.
struct LOGPALETTE
{
    WORD palVersion;
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[1];
};

/// The flag of palette entries that must not be matched to existing ones.
inline constexpr BYTE PC_NOCOLLAPSE = 0x04;

/// One colour-table entry of a DIB: blue, green, red, reserved.
struct RGBQUAD
{
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

/// The 40-byte header of a device-independent bitmap.
struct BITMAPINFOHEADER
{
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;  ///< positive: rows bottom-up; negative: top-down
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40, "BITMAPINFOHEADER keeps the platform's layout");

/// A bitmap object's description (GetObjectW).
struct BITMAP
{
    LONG bmType;        ///< 0
    LONG bmWidth;       ///< pixels
    LONG bmHeight;      ///< pixels
    LONG bmWidthBytes;  ///< bytes of one row
    WORD bmPlanes;      ///< 1
    WORD bmBitsPixel;
    void* bmBits;  ///< null: the bits are not the caller's to reach
};

/// The 14-byte header of a bitmap file, read field by field (it is packed).
inline constexpr DWORD BITMAPFILEHEADER_SIZE = 14;

inline constexpr DWORD BI_RGB = 0;        ///< no compression
inline constexpr DWORD BI_BITFIELDS = 3;  ///< colour masks after the header

/// Builds a colour value: red in the low byte.
constexpr COLORREF RGB(BYTE byRed, BYTE byGreen, BYTE byBlue)
{
    return static_cast<COLORREF>(byRed) | (static_cast<COLORREF>(byGreen) << 8) |
           (static_cast<COLORREF>(byBlue) << 16);
}
constexpr BYTE GetRValue(COLORREF cr)
{
    return static_cast<BYTE>(cr);
}
constexpr BYTE GetGValue(COLORREF cr)
{
    return static_cast<BYTE>(cr >> 8);
}
constexpr BYTE GetBValue(COLORREF cr)
{
    return static_cast<BYTE>(cr >> 16);
}
