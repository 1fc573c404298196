// CJPEG: the bridge to the JPEG compressor: wrappers of the library's
// compression calls, a silent error manager, and a destination that writes
// the compressed bytes to a temporary file owned by this object, from which
// the caller reads them back.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"

// The library header needs FILE declared before it.
// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <csetjmp>
#include <cstdint>

/// The temporary file of a CJPEG, copied whole by assignment.
struct _T_TEMPFILE
{
    HANDLE hFile;       ///< INVALID_HANDLE_VALUE when closed
    WCHAR szName[260];  ///< zero-terminated; empty when none
    std::int32_t iLargestPosition;
    std::int32_t iPosition;
    std::uint16_t uPending;  ///< bytes waiting in abPending
    BYTE abPending[2048];    ///< flushed before every seek and read
    BYTE byOpen;
};

/// The compressor bridge. One thread at a time. Never throws: failures show
/// as false, -1 or short counts. Compressor errors end the compression (the
/// caller then sends the image uncompressed) instead of going on with a
/// broken compressor.
class QDRENDER_API CJPEG
{
public:
    CJPEG();
    ~CJPEG();
    CJPEG(const CJPEG& oOther);
    CJPEG& operator=(const CJPEG& oOther);

    void init();

    /// Opens (or, when one is open or named, empties) the temporary file.
    bool TempFileOpen();
    bool TempFileOpen(_T_TEMPFILE* pState);
    /// Moves to the start and empties the file.
    bool TempFileReset();
    /// Closes and deletes the file; the state is as after construction.
    void TempFileCloseAndDelete();
    /// 1 with an open file, else -1.
    int TempFileStatus() const;
    /// Flushes and moves to offset 0.
    bool StartOfFile();
    /// Reads at the current position; the count read, or -1.
    int ReadFile(void* pvBuffer, int cb);
    int ReadFile(_T_TEMPFILE* pState, void* pvBuffer, int cb);
    /// Writes at `iPosition` with up to three attempts; false when short.
    bool WriteAt(std::int32_t iPosition, const BYTE* pb, DWORD cb);

    const _T_TEMPFILE& GetState() const { return m_oState; }

    // The library calls.
    jpeg_error_mgr* jpeg_std_error_wrapper(jpeg_error_mgr* pError);
    void jpeg_create_compress_wrapper(j_compress_ptr pInfo);
    void jpeg_stdio_dest_wrapper(j_compress_ptr pInfo);
    void jpeg_set_defaults_wrapper(j_compress_ptr pInfo);
    void jpeg_set_quality_wrapper(j_compress_ptr pInfo, int iQuality, boolean bForceBaseline);
    void jpeg_start_compress_wrapper(j_compress_ptr pInfo, boolean bWriteAllTables);
    JDIMENSION jpeg_write_scanlines_wrapper(j_compress_ptr pInfo, JSAMPARRAY ppRows,
                                            JDIMENSION nLines);
    void jpeg_finish_compress_wrapper(j_compress_ptr pInfo);
    void jpeg_destroy_compress_wrapper(j_compress_ptr pInfo);

    /// The bytes the destination wrote for the current compressor.
    DWORD GetCompressedSize(j_compress_ptr pInfo) const;

    /// Where an error of the compressor returns to; set by the caller of the
    /// library steps with setjmp before each use.
    std::jmp_buf m_oErrorJump;
    bool m_bErrorJumpSet = false;

private:
    bool Flush();
    bool WriteWithRetries(const BYTE* pb, DWORD cb);

    _T_TEMPFILE m_oState;
};
