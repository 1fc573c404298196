// CabBufferAsFile: a byte buffer seen as a file by the cabinet contexts.
#pragma once

#include "utilities/compression/cababstractfile.h"
#include "utilities/utilitiesdll/bytebuffer.h"

#include <cstdint>
#include <memory>

class CabOpenBufferAsFileInstance;

/// A pseudo-file over bytes in memory, made in one of three ways:
/// - over read-only bytes (the input of a compression): writes may not pass
///   their length;
/// - over a caller's ByteBuffer, which grows with writes (the output of a
///   compression or an expansion);
/// - as a temporary file over a buffer of its own (the cabinet library's
///   temporary files).
/// The capacity starts as the buffer's length and is raised by writes past
/// it; the data length is the end of the last write. A write limit, when set,
/// makes writes that would pass it fail: an expansion so stops at the size it
/// is allowed. Handles come from one process-wide counter that starts far
/// above any file descriptor, so a handle names one opening in the process.
class CabBufferAsFile final : public CabAbstractFile
{
public:
    /// Over `cb` read-only bytes at `pb` (not copied; they must outlive the file).
    CabBufferAsFile(const CVString& sFullName, const BYTE* pb, std::int32_t cb);
    /// Over the caller's buffer, which must outlive the file.
    CabBufferAsFile(const CVString& sFullName, ByteBuffer& oBuffer);
    /// A temporary file over a buffer of its own, appending its failures to
    /// `psSharedErrorText` (may be null).
    CabBufferAsFile(const CVString& sFullName, CVString* psSharedErrorText);
    ~CabBufferAsFile() override;

    std::int32_t ReadCabFile(std::int64_t llHandle, void* pv, std::uint32_t cb,
                             int& iError) override;
    std::int32_t WriteCabFile(std::int64_t llHandle, const void* pv, std::uint32_t cb,
                              int& iError) override;
    std::int32_t SeekCabFile(std::int64_t llHandle, std::int32_t lOffset, int iOrigin,
                             int& iError) override;
    int DeleteCabFile(int& iError) override;
    std::unique_ptr<CabAbstractFile> GetTempCabFile(char* pszBuffer, int cbBuffer) override;
    std::int64_t GetOpenInfo(WORD& wDate, WORD& wTime, WORD& wAttributes, int& iError) override;
    std::unique_ptr<CabAbstractOpenFileInstance> DoOpenCabFile(int iFlags, int iMode,
                                                               int& iError) override;
    int DoCloseCabFile(std::int64_t llHandle, int& iError) override;

    /// The next `cb` bytes at the position of `llHandle`, where they lie, the
    /// position moved past them; null when fewer remain.
    const void* GetReadBuffer(std::int64_t llHandle, std::uint32_t cb);
    /// Room for `cb` more bytes at the position of `llHandle`, to be filled in
    /// place of a write and ended by CommitWriteBuffer; null when the file is
    /// read-only or the write would pass the limit (a write then fails as it
    /// should).
    void* GetWriteBuffer(std::int64_t llHandle, std::uint32_t cb);
    /// Keeps `cbUsed` bytes of the room, as a write of them would; returns `cbUsed`.
    std::int32_t CommitWriteBuffer(std::int64_t llHandle, std::uint32_t cbUsed, int& iError);

    /// Writes that would end past `cbLimit` bytes fail (errno EFBIG); -1 (the
    /// start) sets no limit.
    void SetWriteLimit(std::int64_t cbLimit) { m_llWriteLimit = cbLimit; }
    std::int32_t GetCapacity() const { return m_lCapacity; }

    /// The next handle of the process-wide counter.
    static std::int64_t GetNextHandle();

private:
    // The listed instance of `llHandle`; throws ExceptionFileOperationCompression
    // for a handle this file does not list.
    CabOpenBufferAsFileInstance& GetInstance(std::int64_t llHandle) const;

    bool m_fGrowable = false;            ///< writes may lengthen the buffer
    ByteBuffer m_oOwnBuffer;             ///< the buffer of a temporary file
    ByteBuffer* m_poBuffer = nullptr;    ///< the buffer used: the caller's or the own one
    const BYTE* m_pbReadOnly = nullptr;  ///< the read-only bytes
    std::int32_t m_lCapacity = 0;
    std::int32_t m_lDataLength = 0;
    std::int64_t m_llWriteLimit = -1;
    std::size_t m_cbSizeBeforeRoom = 0;  ///< the buffer's length before the last room was given
};
