// Files by their Windows-form names: the platform's stand-in for the
// system's file handles. Names are mapped to real files below the machine
// root (platform/paths); the Windows rules that callers rely on are kept
// here: a read-only file (one without its owner's write permission) is not
// opened for writing nor deleted, whoever the process runs as.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace platform
{

/// Access wanted of a file (the Windows numbers).
inline constexpr DWORD GENERIC_READ = 0x80000000;
inline constexpr DWORD GENERIC_WRITE = 0x40000000;
/// The right of a folder to have a file made in it (the Windows number).
inline constexpr DWORD FILE_ADD_FILE = 0x0002;

/// What to do about a file that exists or not (the Windows numbers).
inline constexpr DWORD CREATE_NEW = 1;     ///< create; ERROR_FILE_EXISTS when it exists
inline constexpr DWORD CREATE_ALWAYS = 2;  ///< create or empty an existing one
inline constexpr DWORD OPEN_EXISTING = 3;  ///< ERROR_FILE_NOT_FOUND when it does not exist
inline constexpr DWORD OPEN_ALWAYS = 4;    ///< open, creating it when missing; content kept

/// Origins of File::Seek.
inline constexpr int FILE_BEGIN = 0;
inline constexpr int FILE_CURRENT = 1;
inline constexpr int FILE_END = 2;

/// An open file. Move-only; closed by its destructor. Sharing modes do not
/// exist on this platform: other openers are never refused. Not for use by
/// two threads at once. Never throws.
class QDPLATFORM_API File final
{
public:
    File() = default;
    ~File();
    File(File&& oOther) noexcept;
    File& operator=(File&& oOther) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    /// Opens `sWindowsPath` with `dwAccess` (GENERIC_READ and/or GENERIC_WRITE)
    /// as `dwDisposition` says; `oFile` is closed first. Returns ERROR_SUCCESS;
    /// ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND (no such folder),
    /// ERROR_FILE_EXISTS, ERROR_ACCESS_DENIED (a folder, no permission,
    /// writing a read-only file, or refused by the access check of the
    /// thread's effective token: the file's record for the access wanted, its
    /// folder's for FILE_ADD_FILE when the file is made; platform/identity/
    /// securityrecords.h), ERROR_FILENAME_EXCED_RANGE, or the codes of
    /// MapWindowsPath. A file made is made exclusively and is its creator's
    /// (a file that another process made meanwhile is judged as the existing
    /// file it is).
    static LSTATUS Open(std::u16string_view sWindowsPath, DWORD dwAccess, DWORD dwDisposition,
                        File& oFile);

    /// Opens as Open does, but never through a symbolic link: every folder
    /// from the machine root down and the file itself are opened one by one,
    /// each refusing a link, so that a link swapped in during the open cannot
    /// redirect it. A link on the way, or a path whose real file lies outside
    /// the machine root, gives ERROR_ACCESS_DENIED. With CREATE_NEW the file
    /// is created exclusively: ERROR_FILE_EXISTS when anything of that name,
    /// a link included, is there.
    static LSTATUS OpenNoFollow(std::u16string_view sWindowsPath, DWORD dwAccess,
                                DWORD dwDisposition, File& oFile);

    /// Opens the real file `oRealPath` of the host, inside the machine root or
    /// not (an output file that the host's user names), for writing: emptied,
    /// or made with mode 0600 (its owner's alone) when it is missing. Never
    /// through a link in the file's place: a link there gives
    /// ERROR_ACCESS_DENIED, and its target is untouched. ERROR_ACCESS_DENIED
    /// for a folder or a read-only file, ERROR_PATH_NOT_FOUND for a missing
    /// folder, ERROR_INVALID_NAME for an empty path.
    static LSTATUS CreateRealFileForOwner(const std::filesystem::path& oRealPath, File& oFile);

    /// Makes a new, empty file in the folder of `sWindowsPath` (the folder
    /// the mapping opens), named with a unique suffix, open for writing, and
    /// for reading too when the thread's effective token may read
    /// `sWindowsPath` (a file yet to be made: by what it would inherit), as
    /// the temporary file put in its place is that file; its Windows-form
    /// name goes into `sTemporaryPath`. For writing a whole file safely:
    /// write the temporary file, Flush, then MoveFileReplacing over the target.
    static LSTATUS CreateTemporaryBeside(std::u16string_view sWindowsPath, File& oFile,
                                         std::u16string& sTemporaryPath);

    bool IsOpen() const { return m_iDescriptor >= 0; }

    /// The file's length in bytes.
    LSTATUS GetSize(std::uint64_t& cbSize) const;

    /// The file's identity: the device that holds it and its number there
    /// (the volume serial number and file index of Windows). Two open files
    /// are one file exactly when both agree.
    LSTATUS GetIdentity(std::uint64_t& uDevice, std::uint64_t& uFile) const;

    /// Reads up to `cb` bytes at the position; `cbRead` is less only at the
    /// end of the file. ERROR_READ_FAULT on failure.
    LSTATUS Read(void* pv, DWORD cb, DWORD& cbRead);

    /// Writes `cb` bytes at the position. ERROR_DISK_FULL when there is no
    /// room, ERROR_WRITE_FAULT otherwise; `cbWritten` tells how many were written.
    LSTATUS Write(const void* pv, DWORD cb, DWORD& cbWritten);

    /// Moves the position; the new position into `*puPosition` when given.
    /// A position before the start gives ERROR_INVALID_PARAMETER.
    LSTATUS Seek(std::int64_t lOffset, int iOrigin, std::uint64_t* puPosition);

    /// Writes what the system holds of the file through to the disk.
    LSTATUS Flush();

    /// Closes the file; ERROR_SUCCESS also when it was not open.
    LSTATUS Close();

    /// Tests only: writes of this thread fail with ERROR_DISK_FULL once
    /// `cbBeforeFault` more bytes have been written; a negative value ends it.
    static void SetWriteFaultForTesting(std::int64_t cbBeforeFault);

private:
    int m_iDescriptor = -1;
};

}  // namespace platform
