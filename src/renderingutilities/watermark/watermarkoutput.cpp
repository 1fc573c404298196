// Shared pieces of the watermark drawing.
#include "platform/gdi/filehandles.h"
#include "renderingutilities/watermark/watermarkoutput_internal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace watermarkoutput
{

std::string Bounded(const char* pszFormat, ...)
{
    char szBuffer[1024];
    va_list pArgs;
    va_start(pArgs, pszFormat);
    const int n = std::vsnprintf(szBuffer, sizeof(szBuffer), pszFormat, pArgs);
    va_end(pArgs);
    // A negative result reports a formatting error; it gives an empty text instead of a huge
    // length after the cast.
    if (n < 0)
        return std::string();
    // The result is the length the full text would have had, not what was stored. A text of 2000
    // characters reports 2000, and the clamp to 1023 keeps the copy inside the buffer.
    return std::string(szBuffer, static_cast<std::size_t>(std::min<int>(n, sizeof(szBuffer) - 1)));
}

void WriteBytes(HANDLE hFile, const void* pv, std::size_t cb)
{
    DWORD cbWritten = 0;
    platform::WriteFileHandle(hFile, pv, static_cast<DWORD>(cb), &cbWritten);
}

void WriteText(HANDLE hFile, const std::string& sText)
{
    if (sText.empty())
    {
        const char chZero = 0;
        WriteBytes(hFile, &chZero, 1);
        return;
    }
    WriteBytes(hFile, sText.data(), sText.size());
}

void EncodeNumber(std::string& s, long lValue)
{
    // The magnitude as an unsigned number (the most negative long has no
    // positive counterpart), and 2|v| + sign taken apart before it is formed:
    // it needs one bit more than a long has. Its lowest digit is the lowest
    // five bits of |v| doubled, plus the sign; the others are |v| / 32.
    const bool fNegative = lValue < 0;
    const unsigned long uMagnitude =
        fNegative ? 0ul - static_cast<unsigned long>(lValue) : static_cast<unsigned long>(lValue);
    // For -100 the magnitude is 100: the lowest digit is 4 x 2 + 1 = 9 and the rest is 3, which
    // matches 201 = 3 x 64 + 9.
    unsigned long uDigit = (uMagnitude % 32) * 2 + (fNegative ? 1 : 0);
    unsigned long uRest = uMagnitude / 32;
    while (uRest != 0)
    {
        s += static_cast<char>(uDigit + 63);
        uDigit = uRest % 64;
        uRest /= 64;
    }
    // The last digit uses a separate range, 191 to 254 against 63 to 126, and that is how a reader
    // knows where the number ends. -100 gives 72 and 194; zero gives the single character 191.
    s += static_cast<char>(uDigit + 191);
}

void BuiltInDitherMatrix(std::vector<BYTE>& vMatrix)
{
    // M(2n)[y][x] = 4 M(n)[y mod n][x mod n] + M(2)[y div n][x div n],
    // M(2) = {{0, 2}, {3, 1}}.
    static constexpr int s_aiBase[2][2] = {{0, 2}, {3, 1}};
    std::vector<int> vCurrent = {0};
    // Each pass doubles the side, from 1 through 2, 4 and 8 to 16, and the loop ends once 16 is
    // reached.
    for (int n = 1; n < 16; n *= 2)
    {
        std::vector<int> vNext(static_cast<std::size_t>(4 * n * n));
        for (int y = 0; y < 2 * n; ++y)
            for (int x = 0; x < 2 * n; ++x)
                vNext[static_cast<std::size_t>(y) * static_cast<std::size_t>(2 * n) +
                      static_cast<std::size_t>(x)] =
                    4 * vCurrent[static_cast<std::size_t>(y % n) * static_cast<std::size_t>(n) +
                                 static_cast<std::size_t>(x % n)] +
                    s_aiBase[y / n][x / n];
        vCurrent = std::move(vNext);
    }
    vMatrix.resize(vCurrent.size());
    // The cap is needed because 255 + 1 would become 0 in a byte. The entries 254 and 255
    // therefore both end as 255.
    for (std::size_t i = 0; i < vCurrent.size(); ++i)
        vMatrix[i] = static_cast<BYTE>(std::min(vCurrent[i] + 1, 255));
}

// The order of the roundings is part of the result. For 2970: half is 1485, which is 585
// hundredths, cut to 580, then 147 whole millimetres, and back to 578.
int HalfPageInHundredths(int iTenthsMm)
{
    const int iHalfTenths = iTenthsMm / 2;  // whole tenths
    int iHalf = static_cast<int>(std::lround(iHalfTenths * 100.0 / 254.0));
    iHalf -= iHalf % 10;
    const int iMm = static_cast<int>(iHalf * 0.254);
    return static_cast<int>(iMm / 0.254);
}

double RescaleOffset(int iOffset, int iStoredTenthsMm, int iPrintedTenthsMm, double dMargin)
{
    const int iStoredHalf = HalfPageInHundredths(iStoredTenthsMm);
    // A very small page is cut to 0 above and would divide by zero here; its offset becomes 0.
    if (iStoredHalf == 0)
        return 0;
    // The offset travels as a whole percentage of the stored half page. An offset of 289 on a half
    // of 578 is 50 percent; with a printed half of 578 and a margin of 10 the result is 284.
    const long lPercent = std::lround(iOffset * 100.0 / iStoredHalf);
    return (HalfPageInHundredths(iPrintedTenthsMm) - dMargin) * static_cast<double>(lPercent) /
           100.0;
}

// Density 100 keeps the channel and 0 gives white; 55 at density 50 becomes 155. Densities from 0
// to 100 keep the result within a byte.
BYTE Lighten(BYTE byChannel, int iDensity)
{
    return static_cast<BYTE>(255.0 - iDensity * (255.0 - byChannel) / 100.0);
}

BYTE GreyOf(COLORREF cr)
{
    // The weights add up to 16, so white stays 255 and the result always fits a byte.
    return static_cast<BYTE>((2 * GetBValue(cr) + 9 * GetGValue(cr) + 5 * GetRValue(cr)) / 16);
}

bool RecordTextPath(HDC hdc, int x, int y, const CVString& sText, int iBk, bool bFlatten,
                    TextPath& oPath)
{
    oPath = TextPath{};
    const int iOldBk = platform::SetBkMode(hdc, iBk);
    platform::BeginPath(hdc);
    platform::TextOutW(hdc, x, y, sText.GetString(), sText.GetLength());
    platform::EndPath(hdc);
    if (bFlatten)
        platform::FlattenPath(hdc);
    // Without buffers and with a size of 0, GetPath only returns the number of points, which sizes
    // the vectors for the real read.
    const int n = platform::GetPath(hdc, nullptr, nullptr, 0);
    bool bRead = n > 0;
    if (bRead)
    {
        oPath.vPoints.resize(static_cast<std::size_t>(n));
        oPath.vTypes.resize(static_cast<std::size_t>(n));
        bRead = platform::GetPath(hdc, oPath.vPoints.data(), oPath.vTypes.data(), n) == n;
    }
    // The whole path is dropped only after it was read, since the scratch paths below use the same
    // device context.
    platform::AbortPath(hdc);
    // Each character alone, for the number of its points.
    for (int i = 0; bRead && i < sText.GetLength(); ++i)
    {
        const char16_t ch = sText.GetAt(i);
        platform::BeginPath(hdc);
        platform::TextOutW(hdc, x, y, &ch, 1);
        platform::EndPath(hdc);
        if (bFlatten)
            platform::FlattenPath(hdc);
        // An error result of -1 is stored as 0, so that the list keeps one entry for each
        // character and its indexes match the text. Flattening is applied as for the whole text,
        // because it changes the number of points.
        oPath.vCharPoints.push_back(std::max(0, platform::GetPath(hdc, nullptr, nullptr, 0)));
        platform::AbortPath(hdc);
    }
    platform::SetBkMode(hdc, iOldBk);
    if (!bRead)
    {
        // The character counts need no clearing, as the loop above does not run after a failed
        // read.
        oPath.vPoints.clear();
        oPath.vTypes.clear();
    }
    return bRead;
}

}  // namespace watermarkoutput
