// CabCompressedBuffer: the compressed buffer whose native form is a complete
// in-memory cabinet, and the two operations that make and read such cabinets.
#pragma once

#include "platform/exports.h"
#include "utilities/compression/compressedbuffer.h"

#include <memory>

class CriticalResource;

/// A compressed buffer of format 2 (a cabinet of one MSZIP-compressed file,
/// "//Uncompressed-Data//") and parameter -1 unless made otherwise. States in
/// zlib form ("COM4" footers, or "COMP" footers before zlib data) are expanded
/// with zlib and stored again as cabinets.
///
/// CompressBuffer and UncompressBuffer run one at a time in the whole process,
/// under the lock "CabCompressedBuffer"; they throw ExceptionCompression or
/// ExceptionFileOperationCompression (empty messages) and release the lock and
/// every pseudo-file on the way out.
class QDSUPPORT_API CabCompressedBuffer final : public CompressedBuffer
{
public:
    CabCompressedBuffer();
    CabCompressedBuffer(const CabCompressedBuffer& oOther);
    CabCompressedBuffer& operator=(const CabCompressedBuffer& oOther);
    ~CabCompressedBuffer() override;

    std::unique_ptr<CompressedBuffer> Clone() const override;

    /// The state without its footer.
    void GetCompressedData(ByteBuffer& oOut) const { CompressedBuffer::GetCompressedData(oOut); }

    /// A buffer loaded from `oState`; a bad footer throws
    /// ExceptionMissingOrBadCompressedBufferFooter, a refused form
    /// ExceptionIncompatibleCompressionFormat.
    static std::unique_ptr<CabCompressedBuffer> CreateWithBufferState(const ByteBuffer& oState);
    /// A new buffer of format 2 with parameter `iParameter` that has stored `oData`.
    static std::unique_ptr<CabCompressedBuffer> CreateWithUncompressedData(const ByteBuffer& oData,
                                                                           int iParameter);
    /// A new buffer (parameter -1) of the content of a bare cabinet (no footer).
    static std::unique_ptr<CabCompressedBuffer> CreateWithCompressedData(
        const ByteBuffer& oCabinet);

    /// When `oData` is a valid state, replaces it by the uncompressed bytes and
    /// answers true; otherwise (no footer, refused form, failed expansion)
    /// answers false and leaves `oData` byte for byte as it was. Never throws
    /// an exception of the family.
    static bool TryToUncompressStateData(ByteBuffer& oData);

    /// `oOut` becomes exactly the cabinet of `dwLength` bytes at `pbData`: one
    /// folder (MSZIP) of one file "//Uncompressed-Data//". The int is not used.
    static void CompressBuffer(const BYTE* pbData, DWORD dwLength, ByteBuffer& oOut, int iUnused);
    /// Expands the one file of the cabinet at the start of `oCabinet` (bytes
    /// after the cabinet's own length are not read) into `oOut`, from its first
    /// byte; bytes of `oOut` beyond the file's length stay. A cabinet whose
    /// file has another name, or with any further file, is refused.
    static void UncompressBuffer(const ByteBuffer& oCabinet, ByteBuffer& oOut);

    /// The lock of CompressBuffer and UncompressBuffer.
    static CriticalResource& GetCabCompressedBufferResource();

    /// The name of the one file of every cabinet made here.
    static constexpr const char16_t* kpszUncompressedDataName = u"//Uncompressed-Data//";
    /// The name of the cabinet pseudo-file.
    static constexpr const char16_t* kpszCompressedDataName = u"//Compressed-Data//";

protected:
    void CompressData(const BYTE* pbData, DWORD dwLength, ByteBuffer& oOut,
                      int iParameter) const override;
    void UncompressData(const ByteBuffer& oCompressed, int iUncompressedSize,
                        ByteBuffer& oOut) const override;
    bool ConvertCompressedDataToNativeFormat(CompressionFormatEnum eFormat, int iParameter,
                                             int iUncompressedSize, ByteBuffer& oData,
                                             bool fThrowOnFailure) const override;

private:
    /// A buffer of format 2 with parameter `iParameter` that holds no data.
    explicit CabCompressedBuffer(int iParameter);
    /// Loads `oState`; throws as CreateWithBufferState does.
    explicit CabCompressedBuffer(const ByteBuffer& oState);
    /// Loads `oState`; `fOk` tells whether the footer and form were accepted.
    CabCompressedBuffer(const ByteBuffer& oState, bool& fOk);

    /// UncompressBuffer into an empty `oOut` that may not grow past
    /// `llMaximumSize` bytes (a longer file is ExceptionCompression).
    static void UncompressBufferBounded(const ByteBuffer& oCabinet, ByteBuffer& oOut,
                                        std::int64_t llMaximumSize);
    /// Inflates a zlib stream into exactly `iUncompressedSize` bytes. False
    /// for a damaged or cut stream; a recorded size that cannot be true, or a
    /// stream of another length, throws ExceptionCompression.
    static bool InflateZlibData(const ByteBuffer& oZlib, int iUncompressedSize, ByteBuffer& oOut);
};
