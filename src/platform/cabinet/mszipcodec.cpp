// MSZIP data blocks over zlib.
#include "platform/cabinet/cabinetformat_internal.h"
#include "platform/cabinet/mszipcodec_internal.h"

#include <cstring>

namespace platform::cabinet_internal
{

namespace
{

// deflate's own window: 32768 bytes, the MSZIP history.
constexpr int kWindowBits = -15;  // negative: raw deflate, no zlib header
constexpr int kMemoryLevel = 8;
// An empty deflate block with the final bit set and fixed codes: BFINAL 1,
// BTYPE 01, end-of-block code 0000000, padded to the byte.
constexpr std::uint8_t kEmptyFinalBlock[2] = {0x03, 0x00};

}  // namespace

MszipEncoder::~MszipEncoder()
{
    if (m_fInitialized)
        deflateEnd(&m_oStream);
}

bool MszipEncoder::StartFolder()
{
    if (m_fInitialized)
        return deflateReset(&m_oStream) == Z_OK;
    m_oStream = z_stream{};
    if (deflateInit2(&m_oStream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kWindowBits, kMemoryLevel,
                     Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    m_fInitialized = true;
    return true;
}

bool MszipEncoder::EncodeBlock(const std::uint8_t* pb, std::size_t cb,
                               std::vector<std::uint8_t>& vbOut)
{
    if (!m_fInitialized || cb > kMaxBlockUncompressed)
        return false;
    // Stored blocks bound the output: the input, 5 bytes a stored block, the
    // flush marker and the final block; a little more does no harm.
    vbOut.resize(2 + cb + cb / 16 + 64);
    vbOut[0] = 'C';
    vbOut[1] = 'K';
    m_oStream.next_in = const_cast<Bytef*>(pb);
    m_oStream.avail_in = static_cast<uInt>(cb);
    std::size_t cbUsed = 2;
    for (;;)
    {
        m_oStream.next_out = vbOut.data() + cbUsed;
        m_oStream.avail_out = static_cast<uInt>(vbOut.size() - cbUsed);
        const int iResult = deflate(&m_oStream, Z_SYNC_FLUSH);
        cbUsed = vbOut.size() - m_oStream.avail_out;
        if (iResult != Z_OK && iResult != Z_BUF_ERROR)
            return false;
        if (m_oStream.avail_out != 0 && m_oStream.avail_in == 0)
            break;
        vbOut.resize(vbOut.size() + 1024);
    }
    vbOut.resize(cbUsed);
    vbOut.insert(vbOut.end(), std::begin(kEmptyFinalBlock), std::end(kEmptyFinalBlock));
    return true;
}

MszipDecoder::~MszipDecoder()
{
    if (m_fInitialized)
        inflateEnd(&m_oStream);
}

bool MszipDecoder::StartFolder()
{
    m_fFirstBlock = true;
    if (m_fInitialized)
        return inflateReset(&m_oStream) == Z_OK;
    m_oStream = z_stream{};
    if (inflateInit2(&m_oStream, kWindowBits) != Z_OK)
        return false;
    m_fInitialized = true;
    return true;
}

bool MszipDecoder::DecodeBlock(const std::uint8_t* pb, std::size_t cb, std::uint8_t* pbOut,
                               std::size_t cbOut)
{
    if (!m_fInitialized || cb < 2 || pb[0] != 'C' || pb[1] != 'K' || cbOut > kMaxBlockUncompressed)
        return false;
    // Each block is a deflate stream of its own that may refer back into the
    // bytes expanded before it: the stream is started anew but keeps zlib's
    // window of the last 32768 bytes, which is exactly that history.
    if (!m_fFirstBlock && inflateResetKeep(&m_oStream) != Z_OK)
        return false;
    m_fFirstBlock = false;

    // One spare byte of output shows a block that expands to more than it says.
    // Z_SYNC_FLUSH rather than Z_FINISH: zlib then always keeps the window.
    std::uint8_t bSpare = 0;
    m_oStream.next_in = const_cast<Bytef*>(pb + 2);
    m_oStream.avail_in = static_cast<uInt>(cb - 2);
    m_oStream.next_out = pbOut;
    m_oStream.avail_out = static_cast<uInt>(cbOut);
    const uLong ulBefore = m_oStream.total_out;
    int iResult = inflate(&m_oStream, Z_SYNC_FLUSH);
    if (iResult == Z_OK && m_oStream.avail_out == 0 && m_oStream.avail_in != 0)
    {
        m_oStream.next_out = &bSpare;
        m_oStream.avail_out = 1;
        iResult = inflate(&m_oStream, Z_SYNC_FLUSH);
        if (m_oStream.avail_out == 0)
            return false;  // more data than the block's length
    }
    if (iResult != Z_OK && iResult != Z_STREAM_END && iResult != Z_BUF_ERROR)
        return false;
    if (m_oStream.total_out - ulBefore != cbOut)
        return false;
    // A block of another writer may lack the final deflate block when its
    // data ends exactly at the block's length; it is read all the same.
    return iResult == Z_STREAM_END || m_oStream.avail_in == 0;
}

}  // namespace platform::cabinet_internal
