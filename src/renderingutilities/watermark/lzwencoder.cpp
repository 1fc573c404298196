// LZW compression as the PostScript LZWDecode filter reads it, and the
// LZW and JPEG encoders of CWmUtil.
#include "renderingutilities/watermark/cwmutil.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/utilitiesdllperthreadstorage.h"

#include <cstring>
#include <exception>
#include <memory>
#include <vector>

LZWEncoder& LZWEncoder::operator=(const LZWEncoder& oOther)
{
    if (this != &oOther)
    {
        m_out = oOther.m_out;
        m_iPendingBits = oOther.m_iPendingBits;
        m_uAccumulator = oOther.m_uAccumulator;
    }
    return *this;
}

void LZWEncoder::lzw_putcode(unsigned uCode, int iWidth)
{
    m_uAccumulator = (m_uAccumulator << iWidth) | (uCode & ((1u << iWidth) - 1));
    m_iPendingBits += iWidth;
    while (m_iPendingBits >= 8)
    {
        m_out.push_back(static_cast<BYTE>(m_uAccumulator >> (m_iPendingBits - 8)));
        m_iPendingBits -= 8;
    }
    m_uAccumulator &= (1u << m_iPendingBits) - 1;
}

void LZWEncoder::Flush()
{
    if (m_iPendingBits > 0)
        m_out.push_back(static_cast<BYTE>(m_uAccumulator << (8 - m_iPendingBits)));
    m_iPendingBits = 0;
    m_uAccumulator = 0;
}

DWORD LZWEncoder::lzw_compress(const BYTE* pbIn, DWORD cbIn)
{
    if (pbIn == nullptr || cbIn == 0)
        return 0;
    try
    {
        constexpr unsigned s_uClear = 256;
        constexpr unsigned s_uEnd = 257;
        constexpr unsigned s_uFirst = 258;
        m_iPendingBits = 0;
        m_uAccumulator = 0;
        if (cbIn == 1)
        {
            lzw_putcode(pbIn[0], 9);
            lzw_putcode(s_uEnd, 9);
            Flush();
            return static_cast<DWORD>(m_out.size());
        }
        // Codes by (prefix code x 256 + byte); 0 means none.
        std::vector<std::uint16_t> vTable(1u << 20, 0);
        int iWidth = 9;
        unsigned uNext = s_uFirst;
        lzw_putcode(s_uClear, iWidth);
        unsigned uPrefix = pbIn[0];
        const std::size_t cbStart = m_out.size();
        for (DWORD i = 1; i < cbIn; ++i)
        {
            const std::size_t cbOut = m_out.size() - cbStart;
            if (cbOut >= 512 && cbOut >= i)
                break;  // the data does not compress: stop with what is consumed
            const unsigned uKey = uPrefix * 256 + pbIn[i];
            if (vTable[uKey] != 0)
            {
                uPrefix = vTable[uKey];
                continue;
            }
            lzw_putcode(uPrefix, iWidth);
            vTable[uKey] = static_cast<std::uint16_t>(uNext++);
            if (uNext == 512 || uNext == 1024 || uNext == 2048)
                ++iWidth;
            if (uNext == 4095)
            {
                lzw_putcode(s_uClear, iWidth);
                std::fill(vTable.begin(), vTable.end(), 0);
                uNext = s_uFirst;
                iWidth = 9;
            }
            uPrefix = pbIn[i];
        }
        lzw_putcode(uPrefix, iWidth);
        lzw_putcode(s_uEnd, iWidth);
        Flush();
        return static_cast<DWORD>(m_out.size());
    }
    catch (const std::exception& oException)
    {
        VelkorException::DisplayExceptionMessage(
            false, true, &oException, CVString(__FILE__), 147,
            CVString(u"LZWEncoder::lzw_compress"),
            &UtilitiesDllPerThreadStorage::GetExecutionContextStack(), nullptr, CVString(),
            CVString());
        return 0xFFFFFFFF;
    }
}

int CWmUtil::PostscriptLZW(const BYTE* pbIn, int cbIn, ByteBuffer& out)
{
    out.clear();
    if (pbIn == nullptr || cbIn <= 0)
        return 0;
    LZWEncoder oEncoder(out);
    return static_cast<int>(oEncoder.lzw_compress(pbIn, static_cast<DWORD>(cbIn)));
}

int CWmUtil::PostscriptLZW(BYTE* pbOut, const BYTE* pbIn, int cbIn, int cbCapacity)
{
    if (pbOut == nullptr || pbIn == nullptr || cbIn <= 0)
        return 0;
    ByteBuffer scratch;
    const int cb = PostscriptLZW(pbIn, cbIn, scratch);
    if (cb < 0 || cb > cbCapacity)
        return -1;
    std::memcpy(pbOut, scratch.data(), static_cast<std::size_t>(cb));
    return cb;
}

int CWmUtil::JPEGEncoder(BYTE*& pbOut, const BYTE* pbRow, int& cbOut, int iWidth, int iHeight,
                         int iLine)
{
    cbOut = 0;
    if (pbRow == nullptr || iWidth <= 0 || iHeight <= 0 || iLine < 1 || iLine > iHeight)
        return -1;
    // A compressor error comes back here; nothing with a destructor lives
    // between this point and the library calls below.
    if (setjmp(m_oJpeg.m_oErrorJump) != 0)
    {
        m_oJpeg.m_bErrorJumpSet = false;
        m_oJpeg.jpeg_destroy_compress_wrapper(&m_oCompress);
        m_bCompressing = false;
        m_oJpeg.TempFileReset();
        return -1;
    }
    m_oJpeg.m_bErrorJumpSet = true;
    const int nComponents = m_dwColour != 0 ? 3 : 1;
    if (iLine == 1)
    {
        if (m_bCompressing)
            m_oJpeg.jpeg_destroy_compress_wrapper(&m_oCompress);
        m_bCompressing = false;
        if ((m_oJpeg.TempFileStatus() != 1 && !m_oJpeg.TempFileOpen()) ||
            m_oJpeg.TempFileStatus() != 1)
        {
            m_oJpeg.m_bErrorJumpSet = false;
            return -1;
        }
        m_oCompress.err = m_oJpeg.jpeg_std_error_wrapper(&m_oError);
        m_oCompress.client_data = &m_oJpeg;
        m_oJpeg.jpeg_create_compress_wrapper(&m_oCompress);
        m_bCompressing = true;
        m_oJpeg.jpeg_stdio_dest_wrapper(&m_oCompress);
        m_oCompress.image_width = static_cast<JDIMENSION>(iWidth);
        m_oCompress.image_height = static_cast<JDIMENSION>(iHeight);
        m_oCompress.input_components = nComponents;
        m_oCompress.in_color_space = nComponents == 3 ? JCS_RGB : JCS_GRAYSCALE;
        m_oJpeg.jpeg_set_defaults_wrapper(&m_oCompress);
        m_oCompress.dct_method = m_iJpegDctMethod == 0   ? JDCT_ISLOW
                                 : m_iJpegDctMethod == 1 ? JDCT_IFAST
                                                         : JDCT_FLOAT;
        m_oCompress.optimize_coding = m_iJpegOptimize != 0 ? TRUE : FALSE;
        m_oCompress.smoothing_factor = m_iJpegSmoothing;
        m_oJpeg.jpeg_set_quality_wrapper(&m_oCompress, m_iJpegQuality,
                                         m_iJpegQuality <= 50 ? TRUE : FALSE);
        m_oJpeg.jpeg_start_compress_wrapper(&m_oCompress, TRUE);
    }
    if (!m_bCompressing)
    {
        m_oJpeg.m_bErrorJumpSet = false;
        return -1;
    }
    JSAMPROW pRow = const_cast<JSAMPROW>(pbRow);
    m_oJpeg.jpeg_write_scanlines_wrapper(&m_oCompress, &pRow, 1);
    if (iLine != iHeight)
    {
        m_oJpeg.m_bErrorJumpSet = false;
        return 0;
    }
    m_oJpeg.jpeg_finish_compress_wrapper(&m_oCompress);
    m_oJpeg.m_bErrorJumpSet = false;
    const DWORD cbCompressed = m_oJpeg.GetCompressedSize(&m_oCompress);
    int iResult = -1;
    if (cbCompressed < static_cast<DWORD>(iWidth) * nComponents * static_cast<DWORD>(iHeight) &&
        m_oJpeg.StartOfFile())
    {
        delete[] pbOut;
        pbOut = new BYTE[cbCompressed];
        if (m_oJpeg.ReadFile(pbOut, static_cast<int>(cbCompressed)) ==
            static_cast<int>(cbCompressed))
        {
            iResult = static_cast<int>(cbCompressed);
            cbOut = iResult;
        }
    }
    m_oJpeg.jpeg_destroy_compress_wrapper(&m_oCompress);
    m_bCompressing = false;
    m_oJpeg.TempFileReset();
    return iResult;
}
