// CWmUtil: the pixel and byte-stream encoders of bitmap watermarks:
// conversion of DIB rows to RGB or gray bytes, halftoning to one bit,
// PackBits run-length (the PostScript RunLengthDecode form), PCL delta rows
// (method 3), JPEG through CJPEG, ASCII85, LZW, and the matching decoders.
//
// PackBits: a count byte n then data: n 0..127 copies n + 1 bytes, n 129..255
// repeats the next byte 257 - n times, 128 is no operation.
// Delta row: a command byte ((count - 1) << 5 | offset), offset 31 followed by
// extension bytes (255 while more follows, then 0..254), then count bytes that
// replace the seed row's bytes at the offset from the end of the last group.
#pragma once

#include "platform/exports.h"
#include "platform/gdi/gditypes.h"
#include "platform/wintypes.h"
#include "renderingutilities/watermark/cjpeg.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/cvstring.h"

/// The encoders. Encoders return byte counts (negative when the output
/// capacity would be exceeded, with the partial output left in place) and
/// never write beyond the capacity they are given; decoders return a bool
/// and empty their output on failure where stated. One thread at a time.
class QDRENDER_API CWmUtil
{
public:
    CWmUtil();
    explicit CWmUtil(DWORD dwTrueGray);
    CWmUtil(DWORD dwColour, DWORD dwTrueGray);
    CWmUtil(DWORD dwColour, DWORD dwTrueGray, int iQuality, int iSmoothing);
    CWmUtil(const CWmUtil& oOther);
    CWmUtil& operator=(const CWmUtil& oOther);
    ~CWmUtil();

    void init();
    void SetTrueGray(DWORD dw) { m_dwTrueGray = dw; }
    void SetColorFlag(DWORD dw) { m_dwColour = dw; }
    void SetJpegOptimization(int i) { m_iJpegOptimize = i; }
    void SetJpegQuality(int i);
    void SetJpegSmoothing(int i);
    void SetJpegDCTMethod(int i);
    int GetJpegQuality() const { return m_iJpegQuality; }
    int GetJpegSmoothing() const { return m_iJpegSmoothing; }
    int GetJpegDCTMethod() const { return m_iJpegDctMethod; }

    // Pixel encoders: bytes written (3 with the colour flag, else 1).
    int EncodePixelRGB(BYTE* pbOut, COLORREF crValue) const;
    int EncodePixelBGR(BYTE* pbOut, DWORD dwValue) const;
    int EncodePixel(BYTE* pbOut, BYTE byRed, BYTE byGreen, BYTE byBlue) const;
    int EncodePalettizedPixel(BYTE* pbOut, BYTE byIndex) const;
    int Encode32Bpp(const BYTE* pbRow, int cbRow, BYTE* pbOut, DWORD dwColour);
    int Encode24Bpp(const BYTE* pbRow, int cbRow, BYTE* pbOut, DWORD dwColour);
    int Encode16Bpp(const BYTE* pbRow, int nPixels, BYTE* pbOut, DWORD dwColour);
    int Encode8Bpp(const BYTE* pbRow, int nPixels, BYTE* pbOut, const LOGPALETTE* pPalette,
                   DWORD dwColour);
    int EncodeImage(const BYTE* pbRow, int nPixels, BYTE* pbOut, int iBitsPerPixel,
                    const LOGPALETTE* pPalette, DWORD dwColour);

    // Pixel access for halftoning.
    static int GetNumBytes(int iWidth, int iBitsPerPixel);
    static void SetNthPixel(BYTE* pbRow, int n);
    static void GetNthPixel(const BYTE* pbRow, int iIndex, int iBitsPerPixel,
                            const LOGPALETTE* pPalette, BYTE& byRed, BYTE& byGreen, BYTE& byBlue);
    static int GetMNthPixel(const BYTE* pbBits, int x, int y, int iWidth, int iHeight,
                            int iBitsPerPixel, const LOGPALETTE* pPalette, BYTE& byRed,
                            BYTE& byGreen, BYTE& byBlue);
    static void GetMNthMatrixVal(const BYTE* pbMatrix, int iColumn, int iRow, int iUnused,
                                 int iWidth, BYTE& byOut);
    static int GetPixelColor(BYTE byRed, BYTE byGreen, BYTE byBlue);
    /// Halftones the image to one bit a pixel into `pbOut` (rows `iOutStride`
    /// apart, which the caller sizes and fills with 1 bits).
    void HalfToneImage(const BYTE* pbSource, const LOGPALETTE* pPalette, int iBitsPerPixel,
                       int iWidth, int iHeight, int iMatrixRows, int iMatrixColumns,
                       const BYTE* pbMatrix, const BYTE* pbTransfer, BYTE* pbOut,
                       int iOutStride) const;

    // Compression.
    static int PostscriptRLE(BYTE* pbOut, const BYTE* pbIn, int cbIn, int cbCapacity);
    static int DeltaRowEncoder(BYTE* pbOut, const BYTE* pbRow, const BYTE* pbSeed, int cbRow,
                               int cbCapacity);
    /// Fed one row a call, lines from 1 to `iHeight`: 0 until the last line,
    /// then the compressed size with the data in `pbOut` (a block of
    /// new BYTE[], the previous block freed with delete[]), or -1 when the
    /// data would not be smaller or compression failed.
    int JPEGEncoder(BYTE*& pbOut, const BYTE* pbRow, int& cbOut, int iWidth, int iHeight,
                    int iLine);
    static int PostscriptLZW(const BYTE* pbIn, int cbIn, ByteBuffer& out);
    static int PostscriptLZW(BYTE* pbOut, const BYTE* pbIn, int cbIn, int cbCapacity);

    // ASCII85.
    static void DoHex85(ByteBuffer& out, DWORD dwValue, int iCount);
    static void DoHex85(HANDLE hFile, DWORD dwValue, int iCount);
    static void ASCII85Encode(ByteBuffer& out, const BYTE* pb, int cb, bool bFinal);
    static void ASCII85Encode(HANDLE hFile, const BYTE* pb, int cb, char chPrefix);
    static void ASCII85EncodeBlock(ByteBuffer& out, const BYTE* pb, int cb);
    static void WriteToTempFile(HANDLE hFile, const CVString& sText);
    bool ASCII85Decode(const char* pszText, int cch, ByteBuffer& out);
    bool ASCII85Decode(const BYTE* pb, int cb, ByteBuffer& out);
    void DecodeBlock(int n = 4);

    // Decoders and search.
    static bool RunLengthDecode(const ByteBuffer& in, ByteBuffer& out, int& cbConsumed);
    static bool RunLengthDecode(const BYTE* pb, int cb, ByteBuffer& out, int& cbConsumed);
    static bool RunLengthDecode(const BYTE* pb, int cb, int cbLimit, ByteBuffer& out,
                                int& cbConsumed);
    static bool DecodeDeltaRow(const ByteBuffer& data, ByteBuffer& row, int cbRow);
    static bool DecodeDeltaRow(const BYTE* pbData, int cbData, BYTE* pbRow, int cbRow);
    void InitializeDecodeDeltaRowXL() { m_seedRow.clear(); }
    bool DecodeDeltaRowXL(const BYTE* pbData, int cbData, BYTE* pbOut, int cbOut, int cbRow);
    bool DecodeDeltaRowXL(const ByteBuffer& data, ByteBuffer& out, int cbRow);
    static bool ConvertSingleHexCharToValue(char ch, BYTE& byOut);
    static int ReadHexString(const char* pszText, int cch, int cbLimit, ByteBuffer& out);
    static int FindSubBuffer(const BYTE* pbHay, int cbHay, const BYTE* pbNeedle, int cbNeedle,
                             int iStart, bool bBackwards);
    static int FindSubBuffer(const ByteBuffer& hay, const ByteBuffer& needle, int iStart,
                             bool bBackwards);
    static int FindSubBufferWithWildCard(const BYTE* pbHay, int cbHay, const BYTE* pbNeedle,
                                         int cbNeedle, int iStart, bool bBackwards);
    static int FindSubBufferWithWildCard(const ByteBuffer& hay, const ByteBuffer& needle,
                                         int iStart, bool bBackwards);

    CJPEG& GetJpeg() { return m_oJpeg; }

private:
    const LOGPALETTE* m_pPalette = nullptr;  ///< not owned
    DWORD m_dwColour = 0;
    DWORD m_dwTrueGray = 0;
    CJPEG m_oJpeg;
    int m_iJpegQuality = 95;
    int m_iJpegSmoothing = 0;
    int m_iJpegOptimize = 0;
    int m_iJpegDctMethod = 2;
    jpeg_compress_struct m_oCompress{};
    jpeg_error_mgr m_oError{};
    bool m_bCompressing = false;
    BYTE m_abStaging[4] = {};
    DWORD m_dwAccumulator = 0;
    ByteBuffer m_seedRow;
};

/// LZW compression as the PostScript LZWDecode filter reads it (codes 256
/// clear and 257 end, 9 to 12 bits, the width growing one code early).
class QDRENDER_API LZWEncoder
{
public:
    explicit LZWEncoder(ByteBuffer& out) : m_out(out) {}
    ~LZWEncoder() = default;
    LZWEncoder(const LZWEncoder&) = delete;
    LZWEncoder& operator=(const LZWEncoder& oOther);

    /// Encodes into the buffer and returns its size; 0xFFFFFFFF on failure.
    DWORD lzw_compress(const BYTE* pbIn, DWORD cbIn);
    /// Appends `uCode` in `iWidth` bits, most significant first.
    void lzw_putcode(unsigned uCode, int iWidth);

private:
    void Flush();

    ByteBuffer& m_out;
    std::int32_t m_iPendingBits = 0;
    std::uint32_t m_uAccumulator = 0;
};
