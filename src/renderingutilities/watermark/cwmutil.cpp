// The pixel and byte-stream encoders and decoders of bitmap watermarks.
#include "renderingutilities/watermark/cwmutil.h"

#include "platform/gdi/filehandles.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

namespace
{

// Converts bitmap rows to the pixel layouts and byte codings used for watermark output, and
// decodes those codings again. The row encoders unpack pixels of one depth and pass them to
// EncodePixelRGB or EncodePixelBGR, which write three bytes or one according to m_dwColour and
// m_dwTrueGray. Run-length, delta-row, ASCII85 and hexadecimal routines work on plain byte ranges,
// mostly without object state. The exceptions are the seed row carried between DecodeDeltaRowXL
// calls and the accumulator and staging bytes of ASCII85Decode, so one object must not serve two
// decodings at once. Each row encoder also leaves its colour mode behind for later single-pixel
// calls.
BYTE Gray(BYTE byRed, BYTE byGreen, BYTE byBlue)
{
    return static_cast<BYTE>((2 * byBlue + 9 * byGreen + 5 * byRed) >> 4);
}

}  // namespace

CWmUtil::CWmUtil()
{
    init();
}

CWmUtil::CWmUtil(DWORD dwTrueGray) : CWmUtil()
{
    m_dwTrueGray = dwTrueGray;
}

CWmUtil::CWmUtil(DWORD dwColour, DWORD dwTrueGray) : CWmUtil()
{
    m_dwColour = dwColour;
    m_dwTrueGray = dwTrueGray;
}

CWmUtil::CWmUtil(DWORD dwColour, DWORD dwTrueGray, int iQuality, int iSmoothing)
    : CWmUtil(dwColour, dwTrueGray)
{
    m_iJpegQuality = std::clamp(iQuality, 0, 100);
    // The lower limit is 1, so the 0 set by init remains only in objects built without a smoothing
    // argument.
    m_iJpegSmoothing = std::clamp(iSmoothing, 1, 100);
}

// m_bCompressing and m_oCompress are left out, so a compression in progress stays with the source
// object. The palette is copied as a pointer: both objects then refer to the caller's palette,
// which neither frees.
CWmUtil::CWmUtil(const CWmUtil& oOther)
    : m_pPalette(oOther.m_pPalette),
      m_dwColour(oOther.m_dwColour),
      m_dwTrueGray(oOther.m_dwTrueGray),
      m_oJpeg(oOther.m_oJpeg),
      m_iJpegQuality(oOther.m_iJpegQuality),
      m_iJpegSmoothing(oOther.m_iJpegSmoothing),
      m_iJpegOptimize(oOther.m_iJpegOptimize),
      m_iJpegDctMethod(oOther.m_iJpegDctMethod),
      m_dwAccumulator(oOther.m_dwAccumulator),
      m_seedRow(oOther.m_seedRow)
{
    std::memcpy(m_abStaging, oOther.m_abStaging, sizeof(m_abStaging));
}

// Copies the same members as the copy constructor; a new member has to be added to both, and to
// init if it needs a default.
CWmUtil& CWmUtil::operator=(const CWmUtil& oOther)
{
    if (this != &oOther)
    {
        m_pPalette = oOther.m_pPalette;
        m_dwColour = oOther.m_dwColour;
        m_dwTrueGray = oOther.m_dwTrueGray;
        m_oJpeg = oOther.m_oJpeg;
        m_iJpegQuality = oOther.m_iJpegQuality;
        m_iJpegSmoothing = oOther.m_iJpegSmoothing;
        m_iJpegOptimize = oOther.m_iJpegOptimize;
        m_iJpegDctMethod = oOther.m_iJpegDctMethod;
        m_dwAccumulator = oOther.m_dwAccumulator;
        m_seedRow = oOther.m_seedRow;
        std::memcpy(m_abStaging, oOther.m_abStaging, sizeof(m_abStaging));
    }
    return *this;
}

CWmUtil::~CWmUtil()
{
    // Only an object that has begun compressing has a compressor to tear down; the temporary file
    // call is made in either case.
    if (m_bCompressing)
        m_oJpeg.jpeg_destroy_compress_wrapper(&m_oCompress);
    m_oJpeg.TempFileCloseAndDelete();
}

// Sets the defaults that the constructors start from. It also clears the seed row, so the next
// DecodeDeltaRowXL starts from a row of zeros. The compressor and its m_bCompressing flag are not
// touched.
void CWmUtil::init()
{
    m_pPalette = nullptr;
    m_dwColour = 0;
    m_dwTrueGray = 0;
    m_oJpeg.init();
    m_iJpegQuality = 95;
    m_iJpegSmoothing = 0;
    m_iJpegOptimize = 0;
    m_iJpegDctMethod = 2;
    std::memset(m_abStaging, 0, sizeof(m_abStaging));
    m_dwAccumulator = 0;
    m_seedRow.clear();
}

void CWmUtil::SetJpegQuality(int i)
{
    m_iJpegQuality = std::clamp(i, 0, 100);
}

void CWmUtil::SetJpegSmoothing(int i)
{
    // Zero and negative figures become 1, so this setter cannot restore the 0 that init puts here.
    m_iJpegSmoothing = i <= 0 ? 1 : std::min(i, 100);
}

void CWmUtil::SetJpegDCTMethod(int i)
{
    m_iJpegDctMethod = std::clamp(i, 0, 2);
}

// ---------------------------------------------------------------------------
// Pixel encoders

int CWmUtil::EncodePixelRGB(BYTE* pbOut, COLORREF crValue) const
{
    const BYTE byRed = GetRValue(crValue), byGreen = GetGValue(crValue),
               byBlue = GetBValue(crValue);
    if (m_dwColour != 0)
    {
        pbOut[0] = byRed;
        pbOut[1] = byGreen;
        pbOut[2] = byBlue;
        return 3;
    }
    // With neither colour nor true gray the low byte of the value passes through unchanged. That
    // is red in a COLORREF, and blue in the layout EncodePixelBGR takes.
    pbOut[0] = m_dwTrueGray != 0 ? Gray(byRed, byGreen, byBlue) : byRed;
    return 1;
}

int CWmUtil::EncodePixelBGR(BYTE* pbOut, DWORD dwValue) const
{
    // The value holds blue in its low byte, as three bitmap bytes read in memory order do. The
    // output order is still red, green, blue, the same as in EncodePixelRGB.
    const auto byBlue = static_cast<BYTE>(dwValue), byGreen = static_cast<BYTE>(dwValue >> 8),
               byRed = static_cast<BYTE>(dwValue >> 16);
    if (m_dwColour != 0)
    {
        pbOut[0] = byRed;
        pbOut[1] = byGreen;
        pbOut[2] = byBlue;
        return 3;
    }
    pbOut[0] = m_dwTrueGray != 0 ? Gray(byRed, byGreen, byBlue) : byBlue;
    return 1;
}

int CWmUtil::EncodePixel(BYTE* pbOut, BYTE byRed, BYTE byGreen, BYTE byBlue) const
{
    return EncodePixelRGB(pbOut, RGB(byRed, byGreen, byBlue));
}

int CWmUtil::EncodePalettizedPixel(BYTE* pbOut, BYTE byIndex) const
{
    // Without a palette the index itself serves as the level of all three channels, with no
    // scaling to 255.
    if (m_pPalette == nullptr)
        return EncodePixel(pbOut, byIndex, byIndex, byIndex);
    if (byIndex >= m_pPalette->palNumEntries)
        return EncodePixel(pbOut, 0, 0, 0);  // an index outside the palette reads as black
    const PALETTEENTRY& oEntry = m_pPalette->palPalEntry[byIndex];
    return EncodePixel(pbOut, oEntry.peRed, oEntry.peGreen, oEntry.peBlue);
}

int CWmUtil::Encode32Bpp(const BYTE* pbRow, int cbRow, BYTE* pbOut, DWORD dwColour)
{
    m_dwColour = dwColour;
    int cbOut = 0;
    // Stops before an incomplete pixel at the end, so one to three left-over bytes produce no
    // output.
    for (int i = 0; i + 3 < cbRow; i += 4)
    {
        // Blends each channel over white. With alpha 128 a channel of 100 gives 12800 / 255 = 50
        // plus 127, so 177; alpha 0 gives 255 whatever the colour. The sum cannot pass 255,
        // because the first term is at most alpha.
        const unsigned uAlpha = pbRow[i + 3];
        const auto Over = [uAlpha](unsigned c)
        { return static_cast<BYTE>(c * uAlpha / 255 + (255 - uAlpha)); };
        const BYTE byBlue = Over(pbRow[i]), byGreen = Over(pbRow[i + 1]),
                   byRed = Over(pbRow[i + 2]);
        cbOut += EncodePixel(pbOut + cbOut, byRed, byGreen, byBlue);
    }
    return cbOut;
}

int CWmUtil::Encode24Bpp(const BYTE* pbRow, int cbRow, BYTE* pbOut, DWORD dwColour)
{
    m_dwColour = dwColour;
    int cbOut = 0;
    // cbRow counts bytes, and an incomplete last pixel is still encoded with its absent channels
    // as 0: 4 bytes give two pixels, the second with blue only. Row padding must therefore not be
    // included in cbRow.
    for (int i = 0; i < cbRow; i += 3)
    {
        DWORD dwValue = pbRow[i];
        if (i + 1 < cbRow)
            dwValue |= static_cast<DWORD>(pbRow[i + 1]) << 8;
        if (i + 2 < cbRow)
            dwValue |= static_cast<DWORD>(pbRow[i + 2]) << 16;
        cbOut += EncodePixelBGR(pbOut + cbOut, dwValue);
    }
    return cbOut;
}

int CWmUtil::Encode16Bpp(const BYTE* pbRow, int nPixels, BYTE* pbOut, DWORD dwColour)
{
    m_dwColour = dwColour;
    int cbOut = 0;
    for (int i = 0; i < nPixels; ++i)
    {
        // Pixels are little-endian words with five bits per channel, red highest; the top bit is
        // ignored.
        const unsigned uPixel = pbRow[std::ptrdiff_t{2} * i] | (pbRow[2 * i + 1] << 8);
        // Stretches 0 to 31 over 0 to 255 with rounding: 31 gives 255.4997, cut to 255, and 16
        // gives 132. GetNthPixel truncates instead and returns 131 for the same 16.
        const auto Scale = [](unsigned c) { return static_cast<BYTE>(c * 8.2258 + 0.4999); };
        cbOut += EncodePixelRGB(pbOut + cbOut, RGB(Scale((uPixel >> 10) & 31),
                                                   Scale((uPixel >> 5) & 31), Scale(uPixel & 31)));
    }
    return cbOut;
}

int CWmUtil::Encode8Bpp(const BYTE* pbRow, int nPixels, BYTE* pbOut, const LOGPALETTE* pPalette,
                        DWORD dwColour)
{
    return EncodeImage(pbRow, nPixels, pbOut, 8, pPalette, dwColour);
}

int CWmUtil::EncodeImage(const BYTE* pbRow, int nPixels, BYTE* pbOut, int iBitsPerPixel,
                         const LOGPALETTE* pPalette, DWORD dwColour)
{
    // Other depths are refused before any member changes, so the colour mode and palette of the
    // previous call stay in force.
    if (iBitsPerPixel != 1 && iBitsPerPixel != 2 && iBitsPerPixel != 4 && iBitsPerPixel != 8)
        return 0;
    m_dwColour = dwColour;
    // The pointer is kept after the call and used by later calls to EncodePalettizedPixel, so the
    // palette must outlive them or be replaced first.
    m_pPalette = pPalette;
    const int iPerByte = 8 / iBitsPerPixel;
    const unsigned uMask = (1u << iBitsPerPixel) - 1;
    int cbOut = 0;
    for (int i = 0; i < nPixels; ++i)
    {
        // The leftmost pixel sits in the highest bits. At 4 bits, pixel 0 is shifted by 4 and
        // pixel 1 by 0; at 1 bit, pixel 0 is shifted by 7.
        const int iShift = 8 - iBitsPerPixel * (i % iPerByte + 1);
        const auto byIndex = static_cast<BYTE>((pbRow[i / iPerByte] >> iShift) & uMask);
        cbOut += EncodePalettizedPixel(pbOut + cbOut, byIndex);
    }
    return cbOut;
}

// ---------------------------------------------------------------------------
// Pixel access and halftoning

int CWmUtil::GetNumBytes(int iWidth, int iBitsPerPixel)
{
    // Multiplies in 64 bits so that a wide row cannot overflow, then rounds up to whole bytes: 10
    // pixels of 1 bit need 2. Padding to a 4-byte boundary is left to GetMNthPixel.
    return static_cast<int>((static_cast<long long>(iWidth) * iBitsPerPixel + 7) / 8);
}

void CWmUtil::SetNthPixel(BYTE* pbRow, int n)
{
    // Clears the bit and leaves the other seven alone. Pixel 10 is in byte 1 under mask 0x20,
    // counted from the high end.
    pbRow[n / 8] &= static_cast<BYTE>(~(0x80u >> (n % 8)));
}

void CWmUtil::GetNthPixel(const BYTE* pbRow, int iIndex, int iBitsPerPixel,
                          const LOGPALETTE* pPalette, BYTE& byRed, BYTE& byGreen, BYTE& byBlue)
{
    const auto FromIndex = [&](unsigned uIndex)
    {
        // An index past the palette gives a gray of that level here, whereas EncodePalettizedPixel
        // gives black.
        if (pPalette != nullptr && uIndex < pPalette->palNumEntries)
        {
            byRed = pPalette->palPalEntry[uIndex].peRed;
            byGreen = pPalette->palPalEntry[uIndex].peGreen;
            byBlue = pPalette->palPalEntry[uIndex].peBlue;
        }
        else
        {
            byRed = byGreen = byBlue = static_cast<BYTE>(uIndex);
        }
    };
    switch (iBitsPerPixel)
    {
        case 1:
        case 2:
        case 4:
        {
            const int iPerByte = 8 / iBitsPerPixel;
            const int iPosition = iIndex % iPerByte;
            // The mask picks the pixel's bits and the shift moves them down. For pixel 5 at 2
            // bits, position 1 in byte 1, the mask is 0x30 and the shift 4.
            const unsigned uMask = (iBitsPerPixel == 1   ? 0x80u
                                    : iBitsPerPixel == 2 ? 0xC0u
                                                         : 0xF0u) >>
                                   (iPosition * iBitsPerPixel);
            const unsigned uShift = 8 - iBitsPerPixel * (iPosition + 1);
            FromIndex((pbRow[iIndex / iPerByte] & uMask) >> uShift);
            break;
        }
        case 8:
            FromIndex(pbRow[iIndex]);
            break;
        case 16:
        {
            const unsigned uPixel =
                pbRow[std::ptrdiff_t{2} * iIndex] | (pbRow[2 * iIndex + 1] << 8);
            byRed = static_cast<BYTE>(((uPixel >> 10) & 31) * 255 / 31);
            byGreen = static_cast<BYTE>(((uPixel >> 5) & 31) * 255 / 31);
            byBlue = static_cast<BYTE>((uPixel & 31) * 255 / 31);
            break;
        }
        case 24:
        case 32:
        {
            // Channels are stored blue first; the fourth byte of a 32-bit pixel is passed over,
            // without the blending that Encode32Bpp does.
            const int iBytes = iBitsPerPixel / 8;
            byBlue = pbRow[static_cast<std::ptrdiff_t>(iIndex) * iBytes];
            byGreen = pbRow[iIndex * iBytes + 1];
            byRed = pbRow[iIndex * iBytes + 2];
            break;
        }
        default:
            byRed = byGreen = byBlue = 0;
            break;
    }
}

int CWmUtil::GetMNthPixel(const BYTE* pbBits, int x, int y, int iWidth, int iHeight,
                          int iBitsPerPixel, const LOGPALETTE* pPalette, BYTE& byRed, BYTE& byGreen,
                          BYTE& byBlue)
{
    // Outside the image the three colour references keep their old values, so callers must preset
    // them or test the result.
    if (x < 0 || y < 0 || x >= iWidth || y >= iHeight)
        return 0;
    // Rows are padded to 4 bytes: 10 pixels of 24 bits take 30 bytes and are stored in 32. Row y
    // is counted from pbBits in memory order, which in a bottom-up bitmap starts with the lowest
    // line.
    const long long llStride =
        static_cast<long long>(GetNumBytes(iWidth, iBitsPerPixel) + 3) / 4 * 4;
    GetNthPixel(pbBits + llStride * y, x, iBitsPerPixel, pPalette, byRed, byGreen, byBlue);
    return 1;
}

void CWmUtil::GetMNthMatrixVal(const BYTE* pbMatrix, int iColumn, int iRow, int, int iWidth,
                               BYTE& byOut)
{
    // The matrix is stored row by row. Nothing is checked here, so the caller keeps row and column
    // within it.
    byOut = pbMatrix[iRow * iWidth + iColumn];
}

int CWmUtil::GetPixelColor(BYTE byRed, BYTE byGreen, BYTE byBlue)
{
    // Each share is cut to an integer before adding, so white gives 76 + 150 + 28 = 254, not 255.
    return static_cast<int>(0.30 * byRed) + static_cast<int>(0.59 * byGreen) +
           static_cast<int>(0.11 * byBlue);
}

// Compares the darkness of each pixel with a threshold from the matrix and writes one bit per
// pixel, 1 for dark. The output buffer must provide iOutStride bytes for each row.
void CWmUtil::HalfToneImage(const BYTE* pbSource, const LOGPALETTE* pPalette, int iBitsPerPixel,
                            int iWidth, int iHeight, int iMatrixRows, int iMatrixColumns,
                            const BYTE* pbMatrix, const BYTE* pbTransfer, BYTE* pbOut,
                            int iOutStride) const
{
    if (pbSource == nullptr || pbMatrix == nullptr || pbOut == nullptr || iMatrixRows <= 0 ||
        iMatrixColumns <= 0)
        return;
    BYTE abIdentity[256];
    // Without a transfer table darkness is used as it is; the local table lives as long as the
    // call that reads it.
    if (pbTransfer == nullptr)
    {
        for (int i = 0; i < 256; ++i)
            abIdentity[i] = static_cast<BYTE>(i);
        pbTransfer = abIdentity;
    }
    const int iMatrixSize = iMatrixRows * iMatrixColumns;
    int iRowStart = 0;  // the current matrix row
    int iPosition = 0;  // the matrix cell in use
    int iCountDown = iMatrixColumns;
    for (int y = 0; y < iHeight; ++y)
    {
        BYTE* pbOutRow = pbOut + static_cast<long long>(iOutStride) * y;
        int iOutByte = 0;
        unsigned uBits = 0;
        int nBits = 0;
        for (int x = 0; x < iWidth; ++x)
        {
            BYTE byRed = 0, byGreen = 0, byBlue = 0;
            GetMNthPixel(pbSource, x, y, iWidth, iHeight, iBitsPerPixel, pPalette, byRed, byGreen,
                         byBlue);
            const int iLevel = iBitsPerPixel >= 8
                                   ? byRed
                                   : 30 * byRed / 100 + 59 * byGreen / 100 + 11 * byBlue / 100;
            unsigned uBit = 0;
            // The table is indexed by darkness, 255 less the level. With the identity table a
            // level of 100 gives 155, which sets the bit against a threshold of 128 but not
            // against 200. Level 255 is kept out, since a threshold of 0 would otherwise mark pure
            // white.
            if (iLevel != 255)
                uBit = pbTransfer[255 - std::clamp(iLevel, 0, 255)] >= pbMatrix[iPosition] ? 1 : 0;
            // The leftmost pixel of a group of eight ends up in the highest bit.
            uBits = (uBits << 1) | uBit;
            if (++nBits == 8)
            {
                pbOutRow[iOutByte++] = static_cast<BYTE>(uBits);
                uBits = 0;
                nBits = 0;
            }
            ++iPosition;
            if (--iCountDown == 0)
            {
                iPosition = iRowStart;
                iCountDown = iMatrixColumns;
            }
        }
        if (nBits > 0)
            pbOutRow[iOutByte] = static_cast<BYTE>(uBits);
        iRowStart += iMatrixColumns;
        if (iRowStart >= iMatrixSize)
            iRowStart = 0;
    }
}

// ---------------------------------------------------------------------------
// Run-length and delta rows

int CWmUtil::PostscriptRLE(BYTE* pbOut, const BYTE* pbIn, int cbIn, int cbCapacity)
{
    if (pbOut == nullptr || pbIn == nullptr || cbIn <= 0)
        return 0;
    int cbOut = 0;
    int iLiteral = -1;  // start of the pending literal run
    const auto FlushLiteral = [&](int iEnd)
    {
        // A literal run holds at most 128 bytes, so a longer stretch is written in several pieces.
        // With no run pending iLiteral is -1 and the loop is skipped.
        while (iLiteral >= 0 && iLiteral < iEnd)
        {
            const int n = std::min(128, iEnd - iLiteral);
            if (cbOut + 1 + n > cbCapacity)
                return false;
            pbOut[cbOut++] = static_cast<BYTE>(n - 1);
            std::memcpy(pbOut + cbOut, pbIn + iLiteral, static_cast<std::size_t>(n));
            cbOut += n;
            iLiteral += n;
        }
        iLiteral = -1;
        return true;
    };
    int i = 0;
    while (i < cbIn)
    {
        int nRun = 1;
        while (i + nRun < cbIn && nRun < 128 && pbIn[i + nRun] == pbIn[i])
            ++nRun;
        // A pair stays in the literal run: as a repeat it would also take two bytes, and it could
        // split the run and cost another length byte.
        if (nRun >= 3)
        {
            // The pending literals precede this repeat in the data, so they must be written first.
            if (!FlushLiteral(i) || cbOut + 2 > cbCapacity)
                return -cbIn;
            pbOut[cbOut++] = static_cast<BYTE>(257 - nRun);
            pbOut[cbOut++] = pbIn[i];
            i += nRun;
            continue;
        }
        if (iLiteral < 0)
            iLiteral = i;
        i += nRun;
    }
    if (!FlushLiteral(cbIn))
        return -cbIn;
    return cbOut;
}

// Writes only the bytes that differ from the seed row, in groups of up to eight. An unchanged row
// gives 0 bytes, and a result that does not fit gives -cbRow. The seed is not updated, so the
// caller must make this row the seed before encoding the next.
int CWmUtil::DeltaRowEncoder(BYTE* pbOut, const BYTE* pbRow, const BYTE* pbSeed, int cbRow,
                             int cbCapacity)
{
    if (pbOut == nullptr || pbRow == nullptr || pbSeed == nullptr || cbRow <= 0)
        return 0;
    int cbOut = 0;
    int iLastEnd = 0;  // end of the previous group
    int i = 0;
    while (i < cbRow)
    {
        if (pbRow[i] == pbSeed[i])
        {
            ++i;
            continue;
        }
        int n = 1;
        while (n < 8 && i + n < cbRow && pbRow[i + n] != pbSeed[i + n])
            ++n;
        int iOffset = i - iLastEnd;
        if (cbOut + 1 > cbCapacity)
            return -cbRow;
        // The command byte has the count less 1 in its top three bits and, below it, the distance
        // from the end of the previous group. Two bytes at distance 1 give 0x21.
        pbOut[cbOut++] = static_cast<BYTE>(((n - 1) << 5) | std::min(iOffset, 31));
        // A field of 31 tells the decoder that more distance bytes follow, up to the first one
        // that is not 255. Distance 300 is written as 31, 255, 14; distance 31 itself still needs
        // a closing 0.
        if (iOffset >= 31)
        {
            iOffset -= 31;
            while (true)
            {
                if (cbOut + 1 > cbCapacity)
                    return -cbRow;
                if (iOffset >= 255)
                {
                    pbOut[cbOut++] = 255;
                    iOffset -= 255;
                    continue;
                }
                pbOut[cbOut++] = static_cast<BYTE>(iOffset);
                break;
            }
        }
        if (cbOut + n > cbCapacity)
            return -cbRow;
        std::memcpy(pbOut + cbOut, pbRow + i, static_cast<std::size_t>(n));
        cbOut += n;
        i += n;
        iLastEnd = i;
    }
    return cbOut;
}

bool CWmUtil::RunLengthDecode(const ByteBuffer& in, ByteBuffer& out, int& cbConsumed)
{
    return RunLengthDecode(in.data(), static_cast<int>(in.size()), 0, out, cbConsumed);
}

bool CWmUtil::RunLengthDecode(const BYTE* pb, int cb, ByteBuffer& out, int& cbConsumed)
{
    return RunLengthDecode(pb, cb, 0, out, cbConsumed);
}

// Reverses PostscriptRLE. The limit is tested between runs only, so the last run may carry the
// output past cbLimit; zero or less means no limit. cbConsumed tells the caller where the next
// data begins.
bool CWmUtil::RunLengthDecode(const BYTE* pb, int cb, int cbLimit, ByteBuffer& out, int& cbConsumed)
{
    out.clear();
    cbConsumed = 0;
    if (pb == nullptr || cb <= 0)
        return false;
    int i = 0;
    while (i < cb && (cbLimit <= 0 || static_cast<int>(out.size()) < cbLimit))
    {
        const BYTE n = pb[i];
        if (n < 128)
        {
            // A literal run cut short by the end of the input discards everything decoded so far
            // and counts all input as consumed, which makes the result false.
            if (i + 1 + n + 1 > cb)
            {
                out.clear();
                i = cb;
                break;
            }
            out.insert(out.end(), pb + i + 1, pb + i + 2 + n);
            i += 2 + n;
        }
        else if (n > 128)
        {
            // A repeat without its value byte only ends the decoding; what was decoded before it
            // is kept.
            if (i + 1 >= cb)
            {
                ++i;
                break;
            }
            out.insert(out.end(), static_cast<std::size_t>(257 - n), pb[i + 1]);
            i += 2;
        }
        else
        {
            // The value 128 stands for no data and is stepped over, so it does not end the
            // decoding.
            ++i;
        }
    }
    cbConsumed = i;
    return !out.empty();
}

bool CWmUtil::DecodeDeltaRow(const ByteBuffer& data, ByteBuffer& row, int cbRow)
{
    if (data.empty() || row.empty() || static_cast<int>(row.size()) < cbRow)
        return false;
    return DecodeDeltaRow(data.data(), static_cast<int>(data.size()), row.data(), cbRow);
}

// On entry pbRow holds the previous row and is changed in place, so bytes that no group covers
// keep their old values. The result can be false after some groups have already been applied.
bool CWmUtil::DecodeDeltaRow(const BYTE* pbData, int cbData, BYTE* pbRow, int cbRow)
{
    if (pbData == nullptr || pbRow == nullptr)
        return false;
    int i = 0;
    // Sixty-four bits, because a long series of 255 extension bytes can add up to a large
    // distance.
    long long llPosition = 0;
    while (i < cbData)
    {
        const BYTE byCommand = pbData[i++];
        const int n = (byCommand >> 5) + 1;
        long long llOffset = byCommand & 31;
        if (llOffset == 31)
        {
            while (true)
            {
                if (i >= cbData)
                    return true;  // ended inside the extension bytes
                const BYTE byExtra = pbData[i++];
                llOffset += byExtra;
                if (byExtra != 255)
                    break;
            }
        }
        llPosition += llOffset;
        // A group that begins past the row is accepted only if no input is left after its command
        // bytes.
        if (llPosition > cbRow)
            return i >= cbData;
        for (int k = 0; k < n && i < cbData; ++k, ++i, ++llPosition)
        {
            // Bytes that fall beyond the row are consumed but not stored, so the following command
            // is still read from the right place.
            if (llPosition < cbRow)
                pbRow[llPosition] = pbData[i];
        }
    }
    return true;
}

bool CWmUtil::DecodeDeltaRowXL(const BYTE* pbData, int cbData, BYTE* pbOut, int cbOut, int cbRow)
{
    if (pbData == nullptr || pbOut == nullptr || cbRow <= 0)
        return false;
    // The seed survives from call to call, so an image can be decoded in several blocks of rows.
    // Existing bytes are kept and only added ones are 0.
    m_seedRow.resize(static_cast<std::size_t>(cbRow), 0);
    ByteBuffer row;
    int i = 0;
    int iOut = 0;
    while (i < cbData && iOut + cbRow <= cbOut)
    {
        row = m_seedRow;
        if (i + 2 > cbData)
            return false;
        // Every row starts with a signed 16-bit length, low byte first. A length of 0 repeats the
        // previous row, and a negative one or one beyond the input ends the decoding with false.
        const auto sLength = static_cast<std::int16_t>(pbData[i] | (pbData[i + 1] << 8));
        i += 2;
        if (sLength < 0 || sLength > cbData - i)
            return false;
        if (sLength > 0)
        {
            // Works on a copy, so a row that fails leaves the seed at the last good row.
            if (!DecodeDeltaRow(pbData + i, sLength, row.data(), cbRow))
                return false;
            i += sLength;
        }
        std::memcpy(pbOut + iOut, row.data(), static_cast<std::size_t>(cbRow));
        iOut += cbRow;
        m_seedRow = row;
    }
    // Both sides must come out even: input left over, or output not filled, counts as failure
    // although the finished rows are already in pbOut.
    return i == cbData && iOut == cbOut;
}

bool CWmUtil::DecodeDeltaRowXL(const ByteBuffer& data, ByteBuffer& out, int cbRow)
{
    // The size of out is the expected decoded length, so the caller must size it beforehand; it is
    // not grown here.
    return DecodeDeltaRowXL(data.data(), static_cast<int>(data.size()), out.data(),
                            static_cast<int>(out.size()), cbRow);
}

// ---------------------------------------------------------------------------
// ASCII85

namespace
{

void Digits85(DWORD dwValue, char (&achDigits)[5])
{
    // Division yields the lowest digit first, hence the filling from the back.
    for (int i = 4; i >= 0; --i)
    {
        achDigits[i] = static_cast<char>('!' + dwValue % 85);
        dwValue /= 85;
    }
}

void WriteHandle(HANDLE hFile, const char* pch, std::size_t cch)
{
    DWORD cbWritten = 0;
    platform::WriteFileHandle(hFile, pch, static_cast<DWORD>(cch), &cbWritten);
}

DWORD BigEndianGroup(const BYTE* pb, int n)
{
    DWORD dw = 0;
    // Absent bytes count as 0 at the low end: the single byte 0x41 gives 0x41000000.
    for (int i = 0; i < 4; ++i)
        dw = (dw << 8) | (i < n ? pb[i] : 0);
    return dw;
}

}  // namespace

void CWmUtil::DoHex85(ByteBuffer& out, DWORD dwValue, int iCount)
{
    // The one-letter form stands for four zero bytes, so a shorter group of zeros is written out
    // as '!' characters, which preserve its length.
    if (iCount == 4 && dwValue == 0)
    {
        out.push_back('z');
        return;
    }
    char achDigits[5];
    Digits85(dwValue, achDigits);
    // A group of n bytes needs n + 1 digits. The byte 0x41 has leading digits 20 and 75 and
    // becomes "5l".
    out.insert(out.end(), achDigits, achDigits + std::clamp(iCount + 1, 0, 5));
}

void CWmUtil::DoHex85(HANDLE hFile, DWORD dwValue, int iCount)
{
    ByteBuffer text;
    DoHex85(text, dwValue, iCount);
    WriteHandle(hFile, reinterpret_cast<const char*>(text.data()), text.size());
}

void CWmUtil::ASCII85Encode(ByteBuffer& out, const BYTE* pb, int cb, bool bFinal)
{
    if (pb == nullptr || cb < 0)
        cb = 0;
    int i = 0;
    for (; i + 4 <= cb; i += 4)
        DoHex85(out, BigEndianGroup(pb + i, 4), 4);
    // Every call closes its own last group, so data spread over several calls must be divided at
    // multiples of 4 bytes.
    if (i < cb)
        DoHex85(out, BigEndianGroup(pb + i, cb - i), cb - i);
    const char* pszEnd = bFinal ? "~>\r\n" : "\r\n";
    out.insert(out.end(), pszEnd, pszEnd + std::strlen(pszEnd));
}

void CWmUtil::ASCII85Encode(HANDLE hFile, const BYTE* pb, int cb, char chPrefix)
{
    ByteBuffer text;
    text.push_back(static_cast<BYTE>(chPrefix));
    int i = 0;
    // Null data still produces the prefix and the end marker. The text is collected first and
    // handed over in a single write.
    for (; pb != nullptr && i + 4 <= cb; i += 4)
        DoHex85(text, BigEndianGroup(pb + i, 4), 4);
    if (pb != nullptr && i < cb)
        DoHex85(text, BigEndianGroup(pb + i, cb - i), cb - i);
    text.push_back('~');
    text.push_back('>');
    WriteHandle(hFile, reinterpret_cast<const char*>(text.data()), text.size());
}

void CWmUtil::ASCII85EncodeBlock(ByteBuffer& out, const BYTE* pb, int cb)
{
    if (pb == nullptr || cb < 0)
        cb = 0;
    const int nFull = cb / 4;
    for (int g = 0; g < nFull; ++g)
    {
        DoHex85(out, BigEndianGroup(pb + std::ptrdiff_t{4} * g, 4), 4);
        // Lines are counted back from the end, so the first may be short: 45 groups break after
        // groups 5, 25 and 45. A break thus follows the last full group, ahead of any short one.
        if ((nFull - g - 1) % 20 == 0)
        {
            out.push_back('\r');
            out.push_back('\n');
        }
    }
    if (cb % 4 != 0)
        DoHex85(out, BigEndianGroup(pb + std::ptrdiff_t{4} * nFull, cb % 4), cb % 4);
    out.push_back('~');
    out.push_back('>');
}

void CWmUtil::WriteToTempFile(HANDLE hFile, const CVString& sText)
{
    std::vector<char> v = sText.GetAsMultiByte(0);
    // Drops the last element of the converted text, so this relies on GetAsMultiByte ending its
    // result with a terminator.
    if (!v.empty())
        v.pop_back();
    if (!v.empty())
        WriteHandle(hFile, v.data(), v.size());
}

void CWmUtil::DecodeBlock(int n)
{
    // Takes the accumulator apart with the highest byte first, the reverse of BigEndianGroup, and
    // zeroes the staging bytes from n on.
    for (int i = 0; i < 4; ++i)
        m_abStaging[i] = i < n ? static_cast<BYTE>(m_dwAccumulator >> (24 - 8 * i)) : 0;
}

bool CWmUtil::ASCII85Decode(const char* pszText, int cch, ByteBuffer& out)
{
    return ASCII85Decode(reinterpret_cast<const BYTE*>(pszText), cch, out);
}

bool CWmUtil::ASCII85Decode(const BYTE* pb, int cb, ByteBuffer& out)
{
    out.clear();
    if (pb == nullptr || cb <= 0)
        return false;
    static constexpr DWORD s_adwPower[5] = {52200625, 614125, 7225, 85, 1};
    m_dwAccumulator = 0;
    int nDigits = 0;
    for (int i = 0; i < cb; ++i)
    {
        const BYTE ch = pb[i];
        // Line ends, tabs and a few other control characters may stand anywhere, even inside a
        // group. A space is not among them and fails the range test below.
        if (ch == 0 || ch == 8 || ch == 9 || ch == 10 || ch == 12 || ch == 13)
            continue;
        // Allowed only between groups; inside one, 'z' lies above 'u' and is refused. So is '~',
        // which means the caller must cut off the end marker before decoding.
        if (ch == 'z' && nDigits == 0)
        {
            out.insert(out.end(), 4, 0);
            continue;
        }
        if (ch < '!' || ch > 'u')
        {
            out.clear();
            return false;
        }
        m_dwAccumulator += static_cast<DWORD>(ch - '!') * s_adwPower[nDigits];
        if (++nDigits == 5)
        {
            DecodeBlock(4);
            out.insert(out.end(), m_abStaging, m_abStaging + 4);
            m_dwAccumulator = 0;
            nDigits = 0;
        }
    }
    // One left-over digit cannot represent a whole byte, so the input is incomplete.
    if (nDigits == 1)
    {
        out.clear();
        return false;
    }
    if (nDigits > 1)
    {
        // Makes up for the digits dropped by the encoder. "5l" adds up to 1090071875, whose top
        // byte is 64; adding 614125 gives 1090686000 and the correct 65.
        m_dwAccumulator += s_adwPower[nDigits - 1];
        DecodeBlock(nDigits - 1);
        out.insert(out.end(), m_abStaging, m_abStaging + nDigits - 1);
    }
    return !out.empty();
}

// ---------------------------------------------------------------------------
// Hexadecimal text and search

bool CWmUtil::ConvertSingleHexCharToValue(char ch, BYTE& byOut)
{
    if (ch >= '0' && ch <= '9')
    {
        byOut = static_cast<BYTE>(ch - '0');
        return true;
    }
    int c = static_cast<unsigned char>(ch);
    if (c >= 'a' && c <= 'f')
        c -= 32;
    // Letters are brought to upper case above, then 'A', code 65, gives 10 and 'F' gives 15.
    const int iValue = c - 55;
    if (iValue >= 0 && iValue <= 15)
    {
        byOut = static_cast<BYTE>(iValue);
        return true;
    }
    byOut = 0;
    return false;
}

// Returns how many characters were read, which lets a caller go on behind them: "4A6F" with a
// limit of 1 gives the byte 0x4A and returns 2.
int CWmUtil::ReadHexString(const char* pszText, int cch, int cbLimit, ByteBuffer& out)
{
    out.clear();
    if (pszText == nullptr)
        return 0;
    int i = 0;
    int iHigh = -1;
    for (; i < cch && static_cast<int>(out.size()) < cbLimit; ++i)
    {
        const char ch = pszText[i];
        const bool bDigit =
            (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'F') || (ch >= 'a' && ch <= 'f');
        // Characters other than digits are passed over, even between the two halves of a byte.
        if (!bDigit)
            continue;
        BYTE byValue = 0;
        ConvertSingleHexCharToValue(ch, byValue);
        if (iHigh < 0)
        {
            iHigh = byValue;
        }
        else
        {
            out.push_back(static_cast<BYTE>(iHigh * 16 + byValue));
            iHigh = -1;
        }
    }
    // A half byte at the end voids the whole result. It cannot come from the limit, which is
    // reached only when a byte is complete.
    if (iHigh >= 0)
    {
        out.clear();
        return 0;
    }
    return i;
}

namespace
{

// Shared search behind the four public forms. It returns the offset of the needle's first byte in
// either direction, or -1 when nothing matches or the arguments cannot match.
int Find(const BYTE* pbHay, int cbHay, const BYTE* pbNeedle, int cbNeedle, int iStart,
         bool bBackwards, bool bWildCard)
{
    if (pbHay == nullptr || pbNeedle == nullptr || iStart < 0 || iStart >= cbHay || cbNeedle <= 0 ||
        cbNeedle > cbHay)
        return -1;
    // With wild cards on, a 0 in the needle matches any byte, so a literal 0 cannot be asked for
    // in that mode.
    const auto Same = [&](BYTE byHay, BYTE byNeedle)
    { return byHay == byNeedle || (bWildCard && byNeedle == 0); };
    if (!bBackwards)
    {
        int iCandidate = iStart;
        while (iCandidate + cbNeedle <= cbHay)
        {
            int i = 0;
            while (i < cbNeedle && Same(pbHay[iCandidate + i], pbNeedle[i]))
                ++i;
            if (i == cbNeedle)
                return iCandidate;
            ++iCandidate;  // a skip by the matched length would pass over overlapping matches
        }
        return -1;
    }
    // Searching backwards, iStart marks where the needle may end, not begin: a needle of 3 bytes
    // with iStart 5 is first tried at offsets 3 to 5.
    int iEnd = iStart;  // position of the needle's last byte
    while (iEnd - cbNeedle + 1 >= 0)
    {
        int i = 0;
        while (i < cbNeedle && Same(pbHay[iEnd - i], pbNeedle[cbNeedle - 1 - i]))
            ++i;
        if (i == cbNeedle)
            return iEnd - cbNeedle + 1;
        --iEnd;
    }
    return -1;
}

}  // namespace

int CWmUtil::FindSubBuffer(const BYTE* pbHay, int cbHay, const BYTE* pbNeedle, int cbNeedle,
                           int iStart, bool bBackwards)
{
    return Find(pbHay, cbHay, pbNeedle, cbNeedle, iStart, bBackwards, false);
}

int CWmUtil::FindSubBuffer(const ByteBuffer& hay, const ByteBuffer& needle, int iStart,
                           bool bBackwards)
{
    return Find(hay.data(), static_cast<int>(hay.size()), needle.data(),
                static_cast<int>(needle.size()), iStart, bBackwards, false);
}

int CWmUtil::FindSubBufferWithWildCard(const BYTE* pbHay, int cbHay, const BYTE* pbNeedle,
                                       int cbNeedle, int iStart, bool bBackwards)
{
    return Find(pbHay, cbHay, pbNeedle, cbNeedle, iStart, bBackwards, true);
}

int CWmUtil::FindSubBufferWithWildCard(const ByteBuffer& hay, const ByteBuffer& needle, int iStart,
                                       bool bBackwards)
{
    return Find(hay.data(), static_cast<int>(hay.size()), needle.data(),
                static_cast<int>(needle.size()), iStart, bBackwards, true);
}
