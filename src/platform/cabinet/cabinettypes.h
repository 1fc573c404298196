// Types of the platform's cabinet library: the error record, the cabinet
// parameters, the codes and flags, and the file callbacks through which the
// compressor and the decompressor reach every file they touch.
//
// The library never opens a file by itself: every name it is given is handed
// back to the caller's callbacks, which may answer with real files or with
// files that exist only in memory. Nothing here throws; failures are reported
// through return values and the error record.
#pragma once

#include "platform/exports.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace platform
{

/// An open file of the callbacks; -1 means "no file".
using CabinetFileHandle = std::intptr_t;
inline constexpr CabinetFileHandle kInvalidCabinetFileHandle = -1;

/// Open flags that the library passes to the Open callback (the values of the
/// Windows run-time library, which callers may compare against).
inline constexpr int kCabinetOpenReadOnly = 0x0000;
inline constexpr int kCabinetOpenWriteOnly = 0x0001;
inline constexpr int kCabinetOpenReadWrite = 0x0002;
inline constexpr int kCabinetOpenSequential = 0x0020;
inline constexpr int kCabinetOpenCreate = 0x0100;
inline constexpr int kCabinetOpenTruncate = 0x0200;
inline constexpr int kCabinetOpenExclusive = 0x0400;
inline constexpr int kCabinetOpenBinary = 0x8000;
/// Permission mode bits of the Open callback: readable, writable.
inline constexpr int kCabinetModeRead = 0x0100;
inline constexpr int kCabinetModeWrite = 0x0080;

/// Seek origins of the Seek callback.
inline constexpr int kCabinetSeekSet = 0;
inline constexpr int kCabinetSeekCurrent = 1;
inline constexpr int kCabinetSeekEnd = 2;

/// Compression of a folder. Stored in cabinets; never renumber.
enum CabinetCompressionEnum : std::uint16_t
{
    kCabinetCompressionNone = 0,
    kCabinetCompressionMszip = 1,
    kCabinetCompressionQuantum = 2,
    kCabinetCompressionLzx = 3,
};

/// Errors of the compressor, in CabinetError::iOperation (the numbers of the
/// Windows cabinet library, which callers may show or branch on).
enum CabinetCompressorErrorEnum : int
{
    kCompressorErrorNone = 0,
    kCompressorErrorOpenSource = 1,          ///< the Open or GetOpenInfo callback failed
    kCompressorErrorReadSource = 2,          ///< reading a source file failed
    kCompressorErrorAllocation = 3,          ///< out of memory
    kCompressorErrorTemporaryFile = 4,       ///< a temporary file could not be made or used
    kCompressorErrorBadCompressionType = 5,  ///< a compression this library does not write
    kCompressorErrorCabinetFile = 6,         ///< the cabinet could not be written
    kCompressorErrorUserAbort = 7,           ///< a Status callback answered -1
    kCompressorErrorCompressor = 8,          ///< zlib failed
    kCompressorErrorFormatLimit = 9,         ///< too many files, blocks or bytes for one cabinet
    kCompressorErrorBadArgument = 10,        ///< a name too long, or a call out of order
};

/// Errors of the decompressor, in CabinetError::iOperation.
enum CabinetDecompressorErrorEnum : int
{
    kDecompressorErrorNone = 0,
    kDecompressorErrorCabinetNotFound = 1,     ///< the Open callback failed for the cabinet
    kDecompressorErrorNotACabinet = 2,         ///< no cabinet signature
    kDecompressorErrorUnknownVersion = 3,      ///< a format version this library does not read
    kDecompressorErrorCorruptCabinet = 4,      ///< bad lengths, offsets, checksums or data
    kDecompressorErrorAllocation = 5,          ///< out of memory
    kDecompressorErrorBadCompressionType = 6,  ///< Quantum, LZX or an unknown compression
    kDecompressorErrorDecompressor = 7,        ///< zlib failed
    kDecompressorErrorTargetFile = 8,          ///< writing or closing a target failed
    kDecompressorErrorReserveMismatch = 9,     ///< reserve sizes differ within a set
    kDecompressorErrorWrongCabinet = 10,       ///< the cabinet does not continue the set
    kDecompressorErrorUserAbort = 11,          ///< a notification answered -1
    kDecompressorErrorEndOfFile = 12,          ///< the cabinet ends too early
};

/// The error record that a compressor or decompressor fills when a call fails.
struct CabinetError
{
    int iOperation = 0;   ///< a CabinetCompressorErrorEnum or CabinetDecompressorErrorEnum value
    int iErrorType = 0;   ///< the errno value that the failing callback reported, else 0
    bool fError = false;  ///< true after a failed call
};

/// What a compressor writes: limits, reserve sizes and the cabinet's names.
/// Names are narrow text of at most 255 bytes.
struct CabinetParameters
{
    std::uint32_t cbMaximumCabinetSize = 0x7FFFFFFF;  ///< a cabinet that would be larger fails
    std::uint32_t cbFolderThreshold = 0x7FFFFFFF;  ///< compressed bytes after which a folder ends
    std::uint16_t cbReserveHeader = 0;             ///< reserved bytes in the header
    std::uint8_t cbReserveFolder = 0;              ///< reserved bytes in each folder entry
    std::uint8_t cbReserveData = 0;                ///< reserved bytes in each data block
    int iCabinet = 1;  ///< number of the cabinet; stored less one (the first is 0)
    int iDisk = 0;
    bool fFailOnIncompressible = false;
    std::uint16_t wSetId = 0;
    std::string sDiskName;
    std::string sCabinetName;  ///< the cabinet's file name
    std::string sCabinetPath;  ///< prefixed to the name when the cabinet is opened
};

/// Status reports of the compressor.
enum CabinetStatusEnum : int
{
    kCabinetStatusFile = 0,     ///< a block was compressed: compressed and uncompressed size
    kCabinetStatusFolder = 1,   ///< a folder is being written: bytes so far and in all
    kCabinetStatusCabinet = 2,  ///< a cabinet is complete: estimated and actual size
};

/// Notifications of the decompressor, in the order a cabinet produces them.
enum CabinetNotificationEnum : int
{
    kCabinetNotifyCabinetInfo = 0,  ///< the cabinet was opened
    kCabinetNotifyPartialFile = 1,  ///< a file begun in an earlier cabinet
    kCabinetNotifyCopyFile = 2,  ///< a file: answer a handle to write it to, 0 to skip, -1 to stop
    kCabinetNotifyCloseFile =
        3,  ///< a file was written: close its handle; answer 1, or 0 on failure
    kCabinetNotifyNextCabinet = 4,  ///< the data continues in another cabinet; -1 to stop
};

/// What a notification carries. Fields that a notification does not use are
/// empty or zero.
struct CabinetNotification
{
    std::string_view sName;            ///< the file's name in the cabinet (copy, partial, close)
    std::string_view sNextCabinet;     ///< cabinet information: the next cabinet's name
    std::string_view sNextDisk;        ///< cabinet information: the next disk's name
    std::string_view sCabinetPath;     ///< cabinet information: the path the cabinet was opened in
    std::uint32_t cbFile = 0;          ///< the file's length (copy)
    std::uint16_t wDate = 0;           ///< the file's DOS date
    std::uint16_t wTime = 0;           ///< the file's DOS time
    std::uint16_t wAttributes = 0;     ///< the file's attributes
    bool fRunAfterExtraction = false;  ///< close: attribute 0x40 was set
    std::uint16_t wSetId = 0;
    std::uint16_t iCabinet = 0;
    std::uint16_t iFolder = 0;
    CabinetFileHandle hFile = kInvalidCabinetFileHandle;  ///< close: the handle to close
};

/// File operations of the callers, shared by the compressor and the
/// decompressor. Each returns -1 on failure and sets `iErrno` to an errno value.
class ICabinetFileCallbacks
{
public:
    virtual ~ICabinetFileCallbacks() = default;

    /// Opens the file `sName` with the open flags and permission mode above.
    virtual CabinetFileHandle Open(std::string_view sName, int iFlags, int iMode, int& iErrno) = 0;
    /// Reads up to `cb` bytes; returns the count read, 0 at the end.
    virtual std::int32_t Read(CabinetFileHandle hFile, void* pv, std::uint32_t cb, int& iErrno) = 0;
    /// Writes `cb` bytes; returns the count written.
    virtual std::int32_t Write(CabinetFileHandle hFile, const void* pv, std::uint32_t cb,
                               int& iErrno) = 0;
    /// Closes the handle; returns 0.
    virtual int Close(CabinetFileHandle hFile, int& iErrno) = 0;
    /// Moves the position; returns the new position.
    virtual std::int32_t Seek(CabinetFileHandle hFile, std::int32_t lOffset, int iOrigin,
                              int& iErrno) = 0;

    /// Optional, for files in memory: the next `cb` bytes of `hFile` where they
    /// lie, the position moved past them, saving the decompressor a copy; they
    /// must stay unchanged while the file is open. Null (the default) when the
    /// file offers no such view or fewer bytes remain; the decompressor then
    /// reads.
    virtual const void* GetReadBuffer(CabinetFileHandle /*hFile*/, std::uint32_t /*cb*/)
    {
        return nullptr;
    }
    /// Optional, for files in memory: room for `cb` more bytes at the position
    /// of `hFile`, which the decompressor fills in place of a Write, saving a
    /// copy. Null (the default) when the file offers none; the decompressor
    /// then writes. Every room given is ended by CommitWriteBuffer.
    virtual void* GetWriteBuffer(CabinetFileHandle /*hFile*/, std::uint32_t /*cb*/)
    {
        return nullptr;
    }
    /// Keeps the first `cbUsed` bytes of the room that GetWriteBuffer gave (0
    /// gives it all back) and moves the position past them; returns `cbUsed`,
    /// or -1.
    virtual std::int32_t CommitWriteBuffer(CabinetFileHandle /*hFile*/, std::uint32_t /*cbUsed*/,
                                           int& iErrno)
    {
        iErrno = 22;  // EINVAL: no room was given
        return -1;
    }
};

/// The further callbacks of the compressor: temporary files, the source
/// files' information and the progress reports.
class ICabinetCompressionCallbacks : public ICabinetFileCallbacks
{
public:
    /// Deletes the file `sName` (a temporary file that the compressor is done
    /// with); returns 0.
    virtual int Delete(std::string_view sName, int& iErrno) = 0;
    /// Puts the name of a new temporary file into `pszName` (room for
    /// `cbName` bytes, the terminating zero included); false when none can be had.
    virtual bool GetTempFile(char* pszName, int cbName) = 0;
    /// Opens the source file `sName` for reading and gives its DOS date, time
    /// and attributes.
    virtual CabinetFileHandle GetOpenInfo(std::string_view sName, std::uint16_t& wDate,
                                          std::uint16_t& wTime, std::uint16_t& wAttributes,
                                          int& iErrno) = 0;
    /// A file was placed in a cabinet; -1 stops the compressor.
    virtual int FilePlaced(const CabinetParameters& oParameters, std::string_view sFile,
                           std::uint32_t cbFile, bool fContinuation) = 0;
    /// Progress; -1 stops the compressor. For kCabinetStatusCabinet the answer
    /// is the size the cabinet should have (at least the actual size).
    virtual std::int32_t Status(CabinetStatusEnum eStatus, std::uint32_t cb1,
                                std::uint32_t cb2) = 0;
};

/// Receives the decompressor's notifications.
class ICabinetNotificationHandler
{
public:
    virtual ~ICabinetNotificationHandler() = default;
    virtual CabinetFileHandle Notify(CabinetNotificationEnum eType,
                                     const CabinetNotification& oNotification) = 0;
};

/// What the decompressor tells of a cabinet it recognised.
struct CabinetInfo
{
    std::uint32_t cbCabinet = 0;
    std::uint16_t cFolders = 0;
    std::uint16_t cFiles = 0;
    std::uint16_t wSetId = 0;
    std::uint16_t iCabinet = 0;
    bool fReserve = false;
    bool fHasPrevious = false;
    bool fHasNext = false;
};

}  // namespace platform
