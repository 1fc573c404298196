// Shared pieces of the watermark drawing: printer-language text made with
// bounded formatting and written to the output file, the offset re-scaling
// from the stored page to the printed page, the watermark colour, and the
// recorded text path split into characters.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdarg>
#include <string>
#include <vector>

namespace watermarkoutput
{

/// printf into a 1024-byte buffer: text that would be longer is cut there.
std::string Bounded(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));

/// Writes printer-language text (ASCII) to the output file; an empty text
/// writes one zero byte. Write errors are ignored.
void WriteText(HANDLE hFile, const std::string& sText);
/// Writes bytes to the output file.
void WriteBytes(HANDLE hFile, const void* pv, std::size_t cb);

/// Half a page size (tenths of a millimetre) in hundredths of an inch, the
/// way stored offsets are measured: rounded, cut to a multiple of 10 and
/// passed through whole millimetres.
int HalfPageInHundredths(int iTenthsMm);

/// An offset stored for the page `iStoredTenthsMm` re-applied on the page
/// `iPrintedTenthsMm`, less `dMargin`.
double RescaleOffset(int iOffset, int iStoredTenthsMm, int iPrintedTenthsMm, double dMargin);

/// A colour channel lightened by the density: 255 - d x (255 - c) / 100.
BYTE Lighten(BYTE byChannel, int iDensity);

/// The grey of a colour: (2 x blue + 9 x green + 5 x red) / 16.
BYTE GreyOf(COLORREF cr);

/// Appends `lValue` as an HP-GL/2 Polyline Encoded number (base 64, 8-bit
/// characters): 2v or 2|v| + 1, digits of 6 bits from the lowest, each
/// (digit + 63), the last (digit + 191).
void EncodeNumber(std::string& s, long lValue);

/// The 16 x 16 ordered-dither (Bayer) matrix, row by row, every entry
/// increased by one (1 to 255; the largest entry stays 255).
void BuiltInDitherMatrix(std::vector<BYTE>& vMatrix);

/// A recorded path and the number of its points that belong to each
/// character (in order).
struct TextPath
{
    std::vector<POINT> vPoints;
    std::vector<BYTE> vTypes;
    std::vector<int> vCharPoints;
};

/// Records `sText` at (x, y) as a path on `hdc` with background mode `iBk`
/// and reads it back, with each character's point count from a scratch path
/// of that character alone. False when the path cannot be read completely.
bool RecordTextPath(HDC hdc, int x, int y, const CVString& sText, int iBk, bool bFlatten,
                    TextPath& oPath);

}  // namespace watermarkoutput
