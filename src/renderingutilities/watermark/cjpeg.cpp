// The JPEG bridge: temporary file, silent error manager and the file-backed
// destination of the compressor.
#include "renderingutilities/watermark/cjpeg.h"

#include "platform/files/file.h"
#include "platform/files/fileoperations.h"
#include "platform/gdi/filehandles.h"
#include "renderingutilities/watermark/watermarkenvironment_internal.h"

#include <algorithm>
#include <cstring>

namespace
{

// The buffer allocation, the free count and the tail calculation in TermDestination all use this
// one size, so they have to change together.
constexpr DWORD s_cbBlock = 4096;
// The library's "output file write error" message code.
constexpr int s_iFileWriteError = 37;

// The destination record, from the compressor's permanent pool.
struct FileDestination
{
    // Must stay the first member: the library holds only a jpeg_destination_mgr pointer, and the
    // callbacks cast it back to FileDestination.
    jpeg_destination_mgr oPublic;
    DWORD dwTotal;  ///< compressed bytes written so far
    CJPEG* poOwner;
    std::int32_t iBlockPosition;  ///< file position of the current block
    JOCTET* pbBlock;              ///< from the image pool
};

// Called by the library from jpeg_start_compress. The block comes from the image pool, which the
// library frees when an image ends, so each start allocates a new one. iBlockPosition is not reset
// here but in jpeg_stdio_dest_wrapper.
void InitDestination(j_compress_ptr pInfo)
{
    auto* pDest = reinterpret_cast<FileDestination*>(pInfo->dest);
    pDest->pbBlock = static_cast<JOCTET*>(
        (*pInfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(pInfo), JPOOL_IMAGE, s_cbBlock));
    pDest->oPublic.next_output_byte = pDest->pbBlock;
    pDest->oPublic.free_in_buffer = s_cbBlock;
    pDest->dwTotal = 0;
}

// Called when the block is full. The library expects the whole block to be written whatever
// free_in_buffer says, hence the fixed s_cbBlock. Returning TRUE tells it that the buffer is free
// again, so compression does not suspend.
boolean EmptyOutputBuffer(j_compress_ptr pInfo)
{
    auto* pDest = reinterpret_cast<FileDestination*>(pInfo->dest);
    if (!pDest->poOwner->WriteAt(pDest->iBlockPosition, pDest->pbBlock, s_cbBlock))
    {
        pInfo->err->msg_code = s_iFileWriteError;
        (*pInfo->err->error_exit)(reinterpret_cast<j_common_ptr>(pInfo));
    }
    pDest->iBlockPosition += static_cast<std::int32_t>(s_cbBlock);
    pDest->dwTotal += s_cbBlock;
    pDest->oPublic.next_output_byte = pDest->pbBlock;
    pDest->oPublic.free_in_buffer = s_cbBlock;
    return TRUE;
}

void TermDestination(j_compress_ptr pInfo)
{
    auto* pDest = reinterpret_cast<FileDestination*>(pInfo->dest);
    // The used part of the last block. For 10000 compressed bytes, two full blocks have taken
    // 8192, free_in_buffer is 2288, and the remaining 1808 bytes are written here, which brings
    // dwTotal to 10000. When the data ended exactly on a block boundary, cb is 0 and nothing is
    // written.
    const DWORD cb = s_cbBlock - static_cast<DWORD>(pDest->oPublic.free_in_buffer);
    if (cb > 0)
    {
        if (!pDest->poOwner->WriteAt(pDest->iBlockPosition, pDest->pbBlock, cb))
        {
            pInfo->err->msg_code = s_iFileWriteError;
            (*pInfo->err->error_exit)(reinterpret_cast<j_common_ptr>(pInfo));
        }
        pDest->dwTotal += cb;
    }
}

// Error exit: the compressor cannot go on after an error, so the step that
// failed returns to the caller's jump point; the caller then sends the image
// uncompressed. Without a jump point the error is only recorded.
struct SilentErrorManager
{
    jpeg_error_mgr oPublic;
    CJPEG* poOwner;
};

// Reaches the CJPEG through client_data, which jpeg_create_compress_wrapper sets. The setjmp in
// the caller then returns 1; its stack frame must still be active at that moment.
void ErrorExit(j_common_ptr pInfo)
{
    auto* poOwner = static_cast<CJPEG*>(pInfo->client_data);
    if (poOwner != nullptr && poOwner->m_bErrorJumpSet)
        std::longjmp(poOwner->m_oErrorJump, 1);
}

void OutputMessage(j_common_ptr pInfo)
{
    char szMessage[std::max(JMSG_LENGTH_MAX, 200)];
    (*pInfo->err->format_message)(pInfo, szMessage);  // formatted and dropped
}

// Drops warnings and trace messages. The library's default handler is also what counts warnings,
// so num_warnings stays unchanged.
void EmitMessage(j_common_ptr, int) {}

}  // namespace

CJPEG::CJPEG()
{
    init();
}

CJPEG::~CJPEG()
{
    TempFileCloseAndDelete();
}

// Only the file state is taken over. The jump point belongs to a caller's stack frame, so the new
// object starts with m_bErrorJumpSet false.
CJPEG::CJPEG(const CJPEG& oOther) : m_oState(oOther.m_oState) {}

CJPEG& CJPEG::operator=(const CJPEG& oOther)
{
    if (this != &oOther)
        m_oState = oOther.m_oState;
    return *this;
}

// Forgets the file without closing or deleting it; TempFileCloseAndDelete therefore releases both
// before calling this.
void CJPEG::init()
{
    std::memset(&m_oState, 0, sizeof(m_oState));
    // Zero does not mean closed for a handle, so the cleared field needs its own value.
    m_oState.hFile = INVALID_HANDLE_VALUE;
}

bool CJPEG::TempFileOpen()
{
    return TempFileOpen(&m_oState);
}

// A foreign pState is adopted before the work and receives the updated state afterwards. Null, or
// the object's own state, works on m_oState directly.
bool CJPEG::TempFileOpen(_T_TEMPFILE* pState)
{
    if (pState != &m_oState && pState != nullptr)
        m_oState = *pState;
    if (m_oState.byOpen != 0 || m_oState.szName[0] != 0)
    {
        const bool bReset = TempFileReset();
        if (pState != nullptr && pState != &m_oState)
            *pState = m_oState;
        return bReset;
    }
    const CVString sName = WatermarkEnvironment::GetTempFileNameW(u"JPG");
    if (sName.IsEmpty())
        return true;
    // At most 259 characters, which leaves the last of the 260 places for the terminator.
    const int nCopy = std::min(sName.GetLength(), 259);
    std::copy_n(sName.GetString(), nCopy, m_oState.szName);
    m_oState.szName[nCopy] = 0;
    m_oState.hFile = platform::CreateFileHandle(
        m_oState.szName, platform::GENERIC_READ | platform::GENERIC_WRITE, platform::CREATE_ALWAYS);
    if (m_oState.hFile == INVALID_HANDLE_VALUE)
    {
        platform::DeleteFile(m_oState.szName);
        // A name left behind would send the next call into the reset branch above instead of
        // creating a file.
        m_oState.szName[0] = 0;
        return false;
    }
    m_oState.iLargestPosition = 0;
    m_oState.iPosition = 0;
    m_oState.uPending = 0;
    m_oState.byOpen = 1;
    if (pState != nullptr && pState != &m_oState)
        *pState = m_oState;
    return true;
}

bool CJPEG::TempFileReset()
{
    if (m_oState.hFile != INVALID_HANDLE_VALUE)
    {
        platform::SeekFileHandle(m_oState.hFile, 0, platform::FILE_BEGIN, nullptr);
        platform::EmptyFileHandle(m_oState.hFile);
    }
    m_oState.byOpen = 1;
    m_oState.iLargestPosition = 0;
    m_oState.iPosition = 0;
    // Bytes still pending are discarded, not flushed, because the file is being emptied anyway.
    m_oState.uPending = 0;
    return true;
}

// The order matters: the handle is closed before the file is deleted, and init comes last because
// it clears the name that the deletion needs. A second call finds neither handle nor name and
// changes nothing.
void CJPEG::TempFileCloseAndDelete()
{
    if (m_oState.byOpen != 0 && m_oState.hFile != INVALID_HANDLE_VALUE)
    {
        TempFileReset();
        platform::CloseFileHandle(m_oState.hFile);
    }
    m_oState.byOpen = 0;
    if (m_oState.szName[0] != 0)
        platform::DeleteFile(m_oState.szName);
    init();
}

int CJPEG::TempFileStatus() const
{
    if (m_oState.hFile == INVALID_HANDLE_VALUE)
        return -1;
    return m_oState.byOpen != 0 ? 1 : -1;
}

// Writes from the current position, which iPosition must already match. Progress is judged by the
// count written: if 1000 of 4096 bytes go out, the next attempt seeks to the advanced iPosition
// and sends the other 3096.
bool CJPEG::WriteWithRetries(const BYTE* pb, DWORD cb)
{
    for (int iAttempt = 0; iAttempt < 3 && cb > 0; ++iAttempt)
    {
        DWORD cbWritten = 0;
        platform::WriteFileHandle(m_oState.hFile, pb, cb, &cbWritten);
        m_oState.iPosition += static_cast<std::int32_t>(cbWritten);
        m_oState.iLargestPosition = std::max(m_oState.iLargestPosition, m_oState.iPosition);
        pb += cbWritten;
        cb -= cbWritten;
        if (cb > 0)
            platform::SeekFileHandle(m_oState.hFile, m_oState.iPosition, platform::FILE_BEGIN,
                                     nullptr);
    }
    return cb == 0;
}

bool CJPEG::Flush()
{
    if (m_oState.byOpen == 0)
        return false;
    if (m_oState.uPending == 0)
        return true;
    for (int iAttempt = 0; iAttempt < 3; ++iAttempt)
    {
        DWORD cbWritten = 0;
        platform::WriteFileHandle(m_oState.hFile, m_oState.abPending, m_oState.uPending,
                                  &cbWritten);
        m_oState.iPosition += static_cast<std::int32_t>(cbWritten);
        m_oState.iLargestPosition = std::max(m_oState.iLargestPosition, m_oState.iPosition);
        // Moves the unwritten rest to the front for the next attempt; with 500 of 2048 bytes
        // written, 1548 move. The ranges can overlap, hence memmove.
        std::memmove(m_oState.abPending, m_oState.abPending + cbWritten,
                     m_oState.uPending - cbWritten);
        m_oState.uPending = static_cast<std::uint16_t>(m_oState.uPending - cbWritten);
        if (m_oState.uPending == 0)
            return true;
        platform::SeekFileHandle(m_oState.hFile, m_oState.iPosition, platform::FILE_BEGIN, nullptr);
    }
    return false;
}

// Pending bytes are flushed before the seek, since they belong at the old position.
bool CJPEG::WriteAt(std::int32_t iPosition, const BYTE* pb, DWORD cb)
{
    if (m_oState.byOpen == 0 || !Flush() ||
        !platform::SeekFileHandle(m_oState.hFile, iPosition, platform::FILE_BEGIN, nullptr))
        return false;
    // Set before writing because the retries seek to iPosition.
    m_oState.iPosition = iPosition;
    return WriteWithRetries(pb, cb);
}

bool CJPEG::StartOfFile()
{
    Flush();
    if (!platform::SeekFileHandle(m_oState.hFile, 0, platform::FILE_BEGIN, nullptr))
        return false;
    m_oState.iPosition = 0;
    return true;
}

// Reading continues where the last operation left the file, so a caller wanting the whole content
// calls StartOfFile first. A result of 0 means the end of the file or a cb of 0 or less.
int CJPEG::ReadFile(void* pvBuffer, int cb)
{
    if (m_oState.byOpen == 0)
        return -1;
    if (!Flush())
        return -1;
    if (cb <= 0)
        return 0;
    DWORD cbRead = 0;
    if (!platform::ReadFileHandle(m_oState.hFile, pvBuffer, static_cast<DWORD>(cb), &cbRead))
        return -1;
    m_oState.iPosition += static_cast<std::int32_t>(cbRead);
    return static_cast<int>(cbRead);
}

int CJPEG::ReadFile(_T_TEMPFILE* pState, void* pvBuffer, int cb)
{
    if (pState != nullptr && pState != &m_oState)
        m_oState = *pState;
    const int iRead = ReadFile(pvBuffer, cb);
    if (pState != nullptr && pState != &m_oState)
        *pState = m_oState;
    return iRead;
}

// The library's defaults are filled in first, as they would otherwise overwrite the silent
// handlers.
jpeg_error_mgr* CJPEG::jpeg_std_error_wrapper(jpeg_error_mgr* pError)
{
    jpeg_std_error(pError);
    pError->error_exit = ErrorExit;
    pError->output_message = OutputMessage;
    pError->emit_message = EmitMessage;
    pError->trace_level = 0;
    pError->addon_message_table = nullptr;
    return pError;
}

void CJPEG::jpeg_create_compress_wrapper(j_compress_ptr pInfo)
{
    jpeg_CreateCompress(pInfo, JPEG_LIB_VERSION, sizeof(jpeg_compress_struct));
    pInfo->client_data = this;
}

// Call before each image that is to start at offset 0. The record lives in the permanent pool, so
// later calls with the same compressor reuse it.
void CJPEG::jpeg_stdio_dest_wrapper(j_compress_ptr pInfo)
{
    if (pInfo->dest == nullptr)
        pInfo->dest = static_cast<jpeg_destination_mgr*>((*pInfo->mem->alloc_small)(
            reinterpret_cast<j_common_ptr>(pInfo), JPOOL_PERMANENT, sizeof(FileDestination)));
    auto* pDest = reinterpret_cast<FileDestination*>(pInfo->dest);
    pDest->oPublic.init_destination = InitDestination;
    pDest->oPublic.empty_output_buffer = EmptyOutputBuffer;
    pDest->oPublic.term_destination = TermDestination;
    pDest->poOwner = this;
    pDest->iBlockPosition = 0;
    pDest->dwTotal = 0;
}

// Needs the input colour space set beforehand, and must precede jpeg_set_quality_wrapper because
// the defaults include a quality of their own.
void CJPEG::jpeg_set_defaults_wrapper(j_compress_ptr pInfo)
{
    jpeg_set_defaults(pInfo);
}

void CJPEG::jpeg_set_quality_wrapper(j_compress_ptr pInfo, int iQuality, boolean bForceBaseline)
{
    jpeg_set_quality(pInfo, iQuality, bForceBaseline);
}

void CJPEG::jpeg_start_compress_wrapper(j_compress_ptr pInfo, boolean bWriteAllTables)
{
    jpeg_start_compress(pInfo, bWriteAllTables);
}

JDIMENSION CJPEG::jpeg_write_scanlines_wrapper(j_compress_ptr pInfo, JSAMPARRAY ppRows,
                                               JDIMENSION nLines)
{
    return jpeg_write_scanlines(pInfo, ppRows, nLines);
}

// All image lines must have been written, otherwise the library takes the error exit.
// TermDestination runs in this call, so the file and the total are complete only afterwards.
void CJPEG::jpeg_finish_compress_wrapper(j_compress_ptr pInfo)
{
    jpeg_finish_compress(pInfo);
}

void CJPEG::jpeg_destroy_compress_wrapper(j_compress_ptr pInfo)
{
    jpeg_destroy_compress(pInfo);
}

// Call after finishing and before destroying the compressor: the tail block is counted at the
// finish, and destroying frees the record read here.
DWORD CJPEG::GetCompressedSize(j_compress_ptr pInfo) const
{
    if (pInfo == nullptr || pInfo->dest == nullptr)
        return 0;
    return reinterpret_cast<const FileDestination*>(pInfo->dest)->dwTotal;
}
