// The decompressor of the platform's cabinet library: reads a cabinet, and
// writes the files in it, only through the caller's callbacks.
#pragma once

#include "platform/cabinet/cabinettypes.h"
#include "platform/exports.h"

#include <memory>
#include <string_view>

namespace platform
{

/// Reads cabinets of any writer whose folders are stored or MSZIP-compressed
/// (Quantum and LZX folders fail with kDecompressorErrorBadCompressionType;
/// cabinet files on disk in those forms are read by CabinetFileReader).
/// Every length, offset and checksum of the cabinet is checked against the
/// cabinet's own length before it is used, so a damaged or hostile cabinet
/// fails with kDecompressorErrorCorruptCabinet or kDecompressorErrorEndOfFile
/// instead of reading or writing out of bounds. Bytes after the cabinet's
/// recorded length are never read.
///
/// Throws nothing of its own: every call answers false on failure and fills
/// the error record given to Create. An exception thrown by a callback passes
/// through, the cabinet closed. One thread at a time.
class QDPLATFORM_API CabinetDecompressor
{
public:
    /// A decompressor that keeps references to `oError` and `oCallbacks`,
    /// which must outlive it. Null when out of memory.
    static std::unique_ptr<CabinetDecompressor> Create(CabinetError& oError,
                                                       ICabinetFileCallbacks& oCallbacks);

    virtual ~CabinetDecompressor() = default;
    CabinetDecompressor(const CabinetDecompressor&) = delete;
    CabinetDecompressor& operator=(const CabinetDecompressor&) = delete;

    /// Reads a cabinet header at the current position of `hFile` and tells
    /// whether it is one this library reads (signature "MSCF", format version
    /// 1.x). Fills `*pInfo` when given. False with kDecompressorErrorNotACabinet
    /// or kDecompressorErrorUnknownVersion otherwise.
    virtual bool IsCabinet(CabinetFileHandle hFile, CabinetInfo* pInfo) = 0;

    /// Opens the cabinet `sCabinetPath` + `sCabinetName` (read-only, binary,
    /// sequential) and goes through its files in order: a kCabinetNotifyCabinetInfo
    /// notification first, then for each file kCabinetNotifyPartialFile (a file
    /// begun in an earlier cabinet, not extracted) or kCabinetNotifyCopyFile.
    /// A copy answered with a handle gets the file's bytes through Write and
    /// then a kCabinetNotifyCloseFile notification for that handle, also when
    /// writing failed; 0 skips the file; -1 stops with kDecompressorErrorUserAbort.
    /// The cabinet is closed on every way out.
    virtual bool Copy(std::string_view sCabinetName, std::string_view sCabinetPath,
                      ICabinetNotificationHandler& oHandler) = 0;

    /// Ends the decompressor's use; true. It is unusable afterwards.
    virtual bool Destroy() = 0;

protected:
    CabinetDecompressor() = default;
};

}  // namespace platform
