// CompressedBuffer: bytes kept in compressed form with a footer that records
// how they were compressed and how long they were; the footer rules of every
// kind of compressed buffer.
//
// The state (the stored form) is the compressed bytes followed by a footer;
// every number of a footer is big-endian. Current footer, 13 bytes:
//   0  u8   format (CompressionFormatEnum)
//   1  i32  parameter
//   5  i32  uncompressed size
//   9  "COM5"
// Older footer, 12 bytes (read only; the format is 1, zlib):
//   0  i32  parameter
//   4  i32  uncompressed size
//   8  "COM4"
// Oldest footer, 8 bytes (read only; parameter -1, format not recorded):
//   0  i32  uncompressed size
//   4  "COMP"
// Example: the state of a buffer that holds no data is
//   02 FF FF FF FF 00 00 00 00 43 4F 4D 35.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/bytebuffer.h"

#include <cstdint>
#include <memory>

/// The compressed form of a buffer. Stored in footers; never renumber.
enum CompressionFormatEnum : int
{
    kCompressionFormatZlib = 1,     ///< a zlib stream; only read, converted to form 2
    kCompressionFormatCabinet = 2,  ///< a cabinet holding one MSZIP-compressed file
};

/// Owns a state and applies the footer rules; the concrete kind
/// (CabCompressedBuffer) compresses and expands. A state loaded with an older
/// footer or in an older form is turned into a current one.
///
/// The recorded uncompressed size is outside input: before anything is
/// allocated for the expansion it must lie between 0 and the smaller of
/// kMaxUncompressedSize and kMaxExpansionRatio times the compressed length;
/// the expansion may not pass it and must reach it exactly. Any difference is
/// `ExceptionCompression`; nothing is padded.
///
/// Not locked: one thread at a time per buffer. Throws the exceptions named
/// with each operation.
class QDSUPPORT_API CompressedBuffer
{
public:
    virtual ~CompressedBuffer();

    /// A new copy of this buffer.
    virtual std::unique_ptr<CompressedBuffer> Clone() const = 0;
    /// Does nothing.
    virtual void Dump() const;

    /// Replaces the contents by `dwLength` bytes at `pbData`; nothing of the
    /// earlier state remains. 0 bytes give the footer alone. More than
    /// 0x7FFFFFFF bytes: ExceptionCompression.
    void Store(const BYTE* pbData, DWORD dwLength);
    void Store(const ByteBuffer& oData);

    /// The uncompressed bytes into `oOut` (replaced only on success).
    void GetOriginalData(ByteBuffer& oOut) const;
    DWORD GetOriginalDataSize() const { return static_cast<DWORD>(m_iUncompressedSize); }

    ByteBuffer GetCompressedBufferState() const { return m_oState; }
    /// The state's first byte; null when the state is empty.
    const BYTE* GetCompressedBufferStateLpbyte() const
    {
        return m_oState.empty() ? nullptr : m_oState.data();
    }
    DWORD GetCompressedBufferStateSize() const { return static_cast<DWORD>(m_oState.size()); }
    DWORD GetCompressedBufferStateDword() const { return GetCompressedBufferStateSize(); }

    int GetParameter() const { return m_iParameter; }
    CompressionFormatEnum GetFormat() const { return m_eFormat; }

    static constexpr DWORD GetSizeOfFooterInfo() { return 13; }
    static constexpr DWORD GetSizeOf40FooterInfo() { return 12; }
    static constexpr DWORD GetSizeOf37FooterInfo() { return 8; }

    /// The largest uncompressed size a state may record.
    static constexpr std::int64_t kMaxUncompressedSize = 256ll * 1024 * 1024;
    /// The largest expansion deflate can reach (258 bytes from 2 bits, and a
    /// little more): a recorded size beyond this many times the compressed
    /// length cannot be true.
    static constexpr std::int64_t kMaxExpansionRatio = 1032;

    static constexpr char m_skrchSignatureBytes[4] = {'C', 'O', 'M', '5'};
    static constexpr char m_skrchSignatureBytes40[4] = {'C', 'O', 'M', '4'};
    static constexpr char m_skrchSignatureBytes37[4] = {'C', 'O', 'M', 'P'};

protected:
    /// A buffer of `eFormat` that holds no data: the state is the footer alone.
    CompressedBuffer(CompressionFormatEnum eFormat, int iParameter);
    CompressedBuffer(const CompressedBuffer& oOther);
    CompressedBuffer& operator=(const CompressedBuffer& oOther);

    /// Compresses `dwLength` bytes into `oOut` (replaced).
    virtual void CompressData(const BYTE* pbData, DWORD dwLength, ByteBuffer& oOut,
                              int iParameter) const = 0;
    /// Expands `oCompressed` into `oOut`, which receives at most
    /// `iUncompressedSize` bytes (more is ExceptionCompression).
    virtual void UncompressData(const ByteBuffer& oCompressed, int iUncompressedSize,
                                ByteBuffer& oOut) const = 0;
    /// Turns `oData` of `eFormat` into this kind's own form, in place. A
    /// refusal throws ExceptionIncompatibleCompressionFormat when
    /// `fThrowOnFailure` is set, else answers false.
    virtual bool ConvertCompressedDataToNativeFormat(CompressionFormatEnum eFormat, int iParameter,
                                                     int iUncompressedSize, ByteBuffer& oData,
                                                     bool fThrowOnFailure) const = 0;

    /// The state without its last 13 bytes.
    void GetCompressedData(ByteBuffer& oOut) const;

    /// Loads a state: reads the footer (a bad one throws
    /// ExceptionMissingOrBadCompressedBufferFooter), converts the data to this
    /// kind's form and makes the state current.
    void InitializeWithCompressedBufferState(const ByteBuffer& oState);
    /// The same, answering false for a bad footer or a refused conversion (the
    /// size and parameter read so far stay set). Other failures still throw.
    bool TryToInitializeWithCompressedBufferState(const ByteBuffer& oState);

    /// The uncompressed bytes of `oState` (of this kind's format, with a
    /// current footer that records `iUncompressedSize`) into `oOut`, replaced
    /// only on success.
    void ExpandState(const ByteBuffer& oState, int iUncompressedSize, ByteBuffer& oOut) const;
    /// Whether `oState` ends in a current footer of `eFormat`; its recorded
    /// size into `iUncompressedSize`.
    static bool HasCurrentFooterOfFormat(const ByteBuffer& oState, CompressionFormatEnum eFormat,
                                         int& iUncompressedSize);
    /// Throws ExceptionCompression unless `iUncompressedSize` may be expanded
    /// from `cbCompressed` bytes (see the class comment).
    static void CheckRecordedSize(std::int64_t iUncompressedSize, std::size_t cbCompressed);

private:
    /// Appends the current footer to the state.
    void AddFooterInfo(int iUncompressedSize, int iParameter, CompressionFormatEnum eFormat);
    /// Reads the footer of `oState`. `iFormat` receives the format, or -1
    /// for an 8-byte footer, which records none. A bad footer throws
    /// ExceptionMissingOrBadCompressedBufferFooter with `fThrowOnFailure`,
    /// else answers false.
    static bool GetFooterInfo(const ByteBuffer& oState, int& iUncompressedSize, int& iParameter,
                              int& iFormat, DWORD& dwFooterLength, bool fThrowOnFailure);
    bool LoadState(const ByteBuffer& oState, bool fThrowOnFailure);

    ByteBuffer m_oState;
    int m_iUncompressedSize = 0;
    int m_iParameter;
    CompressionFormatEnum m_eFormat;
};
