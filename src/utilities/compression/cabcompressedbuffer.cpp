// CabCompressedBuffer: cabinets in memory through the compression and
// decompression contexts, and the conversion of zlib states.
#include "utilities/compression/cabcompressedbuffer.h"

#include "utilities/compression/cabbufferasfile.h"
#include "utilities/compression/cabcompressioncontext.h"
#include "utilities/compression/cabdecompressioncontext.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/criticalresource.h"
#include "utilities/utilitiesdll/ownedcriticalresource.h"

#include <zlib.h>

#include <algorithm>

namespace
{

// Room reserved up front for an expansion; larger ones grow as they go, so
// a size recorded in a damaged state never becomes one large allocation.
constexpr std::size_t kcbInitialReserve = std::size_t{1024} * 1024;

}  // namespace

CabCompressedBuffer::CabCompressedBuffer() : CompressedBuffer(kCompressionFormatCabinet, -1) {}

CabCompressedBuffer::CabCompressedBuffer(const CabCompressedBuffer& oOther) = default;

CabCompressedBuffer& CabCompressedBuffer::operator=(const CabCompressedBuffer& oOther)
{
    CompressedBuffer::operator=(oOther);
    return *this;
}

CabCompressedBuffer::~CabCompressedBuffer() = default;

CabCompressedBuffer::CabCompressedBuffer(int iParameter)
    : CompressedBuffer(kCompressionFormatCabinet, iParameter)
{
}

CabCompressedBuffer::CabCompressedBuffer(const ByteBuffer& oState) : CabCompressedBuffer()
{
    InitializeWithCompressedBufferState(oState);
}

CabCompressedBuffer::CabCompressedBuffer(const ByteBuffer& oState, bool& fOk)
    : CabCompressedBuffer()
{
    fOk = TryToInitializeWithCompressedBufferState(oState);
}

std::unique_ptr<CompressedBuffer> CabCompressedBuffer::Clone() const
{
    return std::make_unique<CabCompressedBuffer>(*this);
}

std::unique_ptr<CabCompressedBuffer> CabCompressedBuffer::CreateWithBufferState(
    const ByteBuffer& oState)
{
    return std::unique_ptr<CabCompressedBuffer>(new CabCompressedBuffer(oState));
}

std::unique_ptr<CabCompressedBuffer> CabCompressedBuffer::CreateWithUncompressedData(
    const ByteBuffer& oData, int iParameter)
{
    std::unique_ptr<CabCompressedBuffer> poBuffer(new CabCompressedBuffer(iParameter));
    poBuffer->Store(oData);
    return poBuffer;
}

std::unique_ptr<CabCompressedBuffer> CabCompressedBuffer::CreateWithCompressedData(
    const ByteBuffer& oCabinet)
{
    ByteBuffer oExpanded;
    UncompressBuffer(oCabinet, oExpanded);
    return CreateWithUncompressedData(oExpanded, -1);
}

bool CabCompressedBuffer::TryToUncompressStateData(ByteBuffer& oData)
{
    // Every failure answers false; the caller's bytes change only at the end.
    try
    {
        // A current cabinet state needs no conversion: it is expanded where it
        // lies, without a copy of its own.
        int iUncompressedSize = 0;
        if (HasCurrentFooterOfFormat(oData, kCompressionFormatCabinet, iUncompressedSize))
        {
            ByteBuffer oExpanded;
            CabCompressedBuffer().ExpandState(oData, iUncompressedSize, oExpanded);
            oData.swap(oExpanded);
            return true;
        }
        bool fOk = false;
        const CabCompressedBuffer oBuffer(oData, fOk);
        if (!fOk)
            return false;
        ByteBuffer oExpanded;
        oBuffer.GetOriginalData(oExpanded);
        oData.swap(oExpanded);
        return true;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

CriticalResource& CabCompressedBuffer::GetCabCompressedBufferResource()
{
    static CriticalResource s_oResource(u"CabCompressedBuffer");
    return s_oResource;
}

void CabCompressedBuffer::CompressBuffer(const BYTE* pbData, DWORD dwLength, ByteBuffer& oOut,
                                         int /*iUnused*/)
{
    const OwnedCriticalResource oLock(GetCabCompressedBufferResource(), __FILE__, __LINE__, false);
    if (dwLength > 0x7FFFFFFFu)
        QD_THROW(ExceptionCompression);
    oOut.clear();
    // An empty input still needs bytes to stand for, or it is no file at all.
    static const BYTE s_byNothing = 0;
    CabBufferAsFile oInput(kpszUncompressedDataName, pbData != nullptr ? pbData : &s_byNothing,
                           static_cast<std::int32_t>(dwLength));
    CabBufferAsFile oOutput(kpszCompressedDataName, oOut);
    CabCompressionContext oContext(oInput, oOutput);
    oContext.OpenCabinetContext();
    oContext.AddFile();
    oContext.FlushFolder();
    oContext.FlushCabinet();
    oContext.CloseCabinetContext(true);
}

void CabCompressedBuffer::UncompressBuffer(const ByteBuffer& oCabinet, ByteBuffer& oOut)
{
    UncompressBufferBounded(oCabinet, oOut, -1);
}

void CabCompressedBuffer::UncompressBufferBounded(const ByteBuffer& oCabinet, ByteBuffer& oOut,
                                                  std::int64_t llMaximumSize)
{
    const OwnedCriticalResource oLock(GetCabCompressedBufferResource(), __FILE__, __LINE__, false);
    if (oCabinet.size() > 0x7FFFFFFFull)
        QD_THROW(ExceptionCompression);
    static const BYTE s_byNothing = 0;
    CabBufferAsFile oInput(kpszCompressedDataName,
                           oCabinet.empty() ? &s_byNothing : oCabinet.data(),
                           static_cast<std::int32_t>(oCabinet.size()));
    CabBufferAsFile oOutput(kpszUncompressedDataName, oOut);
    oOutput.SetWriteLimit(llMaximumSize);
    CabDecompressionContext oContext(oInput, oOutput);
    oContext.OpenCabinetContext();
    oContext.ValidateCabinet();
    oContext.DecompressCabinetFile();
    oContext.CloseCabinetContext(true);
}

void CabCompressedBuffer::CompressData(const BYTE* pbData, DWORD dwLength, ByteBuffer& oOut,
                                       int iParameter) const
{
    CompressBuffer(pbData, dwLength, oOut, iParameter);
}

void CabCompressedBuffer::UncompressData(const ByteBuffer& oCompressed, int iUncompressedSize,
                                         ByteBuffer& oOut) const
{
    oOut.clear();
    if (iUncompressedSize > 0)
        oOut.reserve(
            std::min<std::size_t>(static_cast<std::size_t>(iUncompressedSize), kcbInitialReserve));
    UncompressBufferBounded(oCompressed, oOut, iUncompressedSize < 0 ? 0 : iUncompressedSize);
}

bool CabCompressedBuffer::InflateZlibData(const ByteBuffer& oZlib, int iUncompressedSize,
                                          ByteBuffer& oOut)
{
    CheckRecordedSize(iUncompressedSize, oZlib.size());
    ByteBuffer oExpanded;
    oExpanded.reserve(
        std::min<std::size_t>(static_cast<std::size_t>(iUncompressedSize), kcbInitialReserve));
    z_stream oStream{};
    if (inflateInit(&oStream) != Z_OK)
        QD_THROW(ExceptionCompression);
    struct StreamEnd
    {
        z_stream& oStream;
        ~StreamEnd() { inflateEnd(&oStream); }
    } oEnd{oStream};
    oStream.next_in = const_cast<Bytef*>(oZlib.data());
    oStream.avail_in = static_cast<uInt>(oZlib.size());
    // Inflate in steps, never past the recorded size and one byte more, which
    // shows a stream longer than it says.
    const std::size_t cbLimit = static_cast<std::size_t>(iUncompressedSize) + 1;
    int iResult = Z_OK;
    while (iResult == Z_OK && oExpanded.size() < cbLimit)
    {
        const std::size_t cbUsed = oExpanded.size();
        const std::size_t cbStep = std::min<std::size_t>(cbLimit - cbUsed, std::size_t{256} * 1024);
        oExpanded.resize(cbUsed + cbStep);
        oStream.next_out = oExpanded.data() + cbUsed;
        oStream.avail_out = static_cast<uInt>(cbStep);
        iResult = inflate(&oStream, Z_NO_FLUSH);
        oExpanded.resize(cbUsed + cbStep - oStream.avail_out);
    }
    const bool fLonger = oExpanded.size() > static_cast<std::size_t>(iUncompressedSize);
    if (fLonger || (iResult == Z_STREAM_END &&
                    oExpanded.size() != static_cast<std::size_t>(iUncompressedSize)))
        QD_THROW(ExceptionCompression);
    if (iResult != Z_STREAM_END)
        return false;  // damaged or cut short
    oOut.swap(oExpanded);
    return true;
}

bool CabCompressedBuffer::ConvertCompressedDataToNativeFormat(CompressionFormatEnum eFormat,
                                                              int iParameter, int iUncompressedSize,
                                                              ByteBuffer& oData,
                                                              bool fThrowOnFailure) const
{
    if (eFormat == kCompressionFormatCabinet)
        return true;
    if (eFormat != kCompressionFormatZlib)
    {
        if (fThrowOnFailure)
            QD_THROW(ExceptionIncompatibleCompressionFormat);
        return false;
    }
    // A zlib state of any size is converted: the data is inflated with zlib
    // itself rather than expanded as a synthetic cabinet around the stream,
    // whose single block held at most 32,767 bytes and so refused every larger
    // state. A recorded size that cannot be true fails at once, before
    // anything is allocated for it.
    CheckRecordedSize(iUncompressedSize, oData.size());
    ByteBuffer oExpanded;
    if (!InflateZlibData(oData, iUncompressedSize, oExpanded))
    {
        if (!fThrowOnFailure)
            return false;
        // The failure the display reports: the damaged zlib data. Its text
        // names the data's size only; larger data no longer fails for its size.
        const ExceptionCompression oFailure(CVString(), CVString(__FILE__), __LINE__,
                                            CVString(__func__), nullptr);
        VelkorException::DisplayExceptionMessage(
            false, true, &oFailure, oFailure.GetExceptionLocationFileName(), __LINE__,
            oFailure.GetExceptionLocationFunctionName(), nullptr, nullptr, CVString(),
            CVString::Format(u"Exception thrown while trying to convert the ZLIB data into CAB "
                             u"format. Original data size was %ld bytes.",
                             static_cast<LONG>(iUncompressedSize)));
        QD_THROW(ExceptionIncompatibleCompressionFormat);
    }
    ByteBuffer oCabinet;
    CompressBuffer(oExpanded.data(), static_cast<DWORD>(oExpanded.size()), oCabinet, iParameter);
    oData.swap(oCabinet);
    return true;
}
