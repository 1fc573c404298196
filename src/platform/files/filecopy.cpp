// One file copied through a temporary file beside the target.
#include "platform/files/filecopy.h"

#include "platform/files/file.h"
#include "platform/files/fileaccess_internal.h"
#include "platform/files/fileerrors_internal.h"
#include "platform/files/fileoperations.h"
#include "platform/files/linkoperations.h"
#include "platform/identity/objectrecords.h"
#include "platform/identity/securityrecords.h"
#include "platform/paths/windowspath.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <stdio.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform
{

namespace
{

// Removes the temporary file when the copy does not reach its target.
struct TemporaryFile
{
    // Empty means that there is nothing to remove. CreateTemporaryBeside fills it, and CopyFile
    // clears it once the file has become the target.
    std::u16string sPath;
    // Runs on each early return of CopyFile. It may run while the copy is still open, as oCopy is
    // declared first and so destroyed last; the system allows deleting an open file.
    ~TemporaryFile()
    {
        if (!sPath.empty())
            DeleteFile(sPath);
    }
};

}  // namespace

// The target is judged before a temporary file is made, and content and time are complete before
// the rename, the one step that touches the target. Keep that order: a failure up to the rename
// then costs only the temporary file.
LSTATUS CopyFile(std::u16string_view sFrom, std::u16string_view sTo, bool fFailIfExists)
{
    File oSource;
    LSTATUS lStatus = File::Open(sFrom, GENERIC_READ, OPEN_EXISTING, oSource);
    if (lStatus != ERROR_SUCCESS)
        return lStatus;
    DWORD dwAttributes = 0;
    std::uint64_t uiLastWrite = 0;
    if ((lStatus = GetFileAttributes(sFrom, dwAttributes)) != ERROR_SUCCESS ||
        (lStatus = GetFileLastWriteTime(sFrom, uiLastWrite)) != ERROR_SUCCESS)
        return lStatus;
    std::filesystem::path oTo;
    if ((lStatus = MapWindowsPath(sTo, oTo)) != ERROR_SUCCESS)
        return lStatus;
    // The target's folder is judged: a link at the target itself is replaced.
    const std::size_t uSeparator = sTo.find_last_of(u"\\/");
    // For C:\Data\to.bin the folder judged is C:\Data. A name without a separator has no folder to
    // judge and is refused.
    if (uSeparator == std::u16string_view::npos || !IsInsideMachineRoot(sTo.substr(0, uSeparator)))
        return ERROR_ACCESS_DENIED;
    struct stat oTarget
    {
    };
    // lstat looks at the entry itself, so a link counts as existing even when what it points to is
    // missing.
    const bool fReplaces = ::lstat(oTo.c_str(), &oTarget) == 0;
    if (fReplaces)
    {
        if (fFailIfExists)
            return ERROR_FILE_EXISTS;
        // The read-only rule must be kept here, because a rename asks for rights on the folder and
        // not on the file it replaces. A link's own mode bits say nothing about write permission,
        // so they are left out.
        if (S_ISDIR(oTarget.st_mode) ||
            (!S_ISLNK(oTarget.st_mode) && (oTarget.st_mode & S_IWUSR) == 0))
            return ERROR_ACCESS_DENIED;
        // A copy over a file writes that file, which keeps its own security.
        if (!objectrecords::HoldsRestorePrivilege() &&
            CheckAccess(SE_FILE_OBJECT, sTo, GENERIC_WRITE) != ERROR_SUCCESS)
            return ERROR_ACCESS_DENIED;
    }
    else if (errno != ENOENT)
        return files_internal::StatusOfPathError(errno, oTo);
    else if (std::error_code oError; !std::filesystem::is_directory(oTo.parent_path(), oError))
        return ERROR_PATH_NOT_FOUND;

    File oCopy;
    TemporaryFile oTemporary;
    if ((lStatus = File::CreateTemporaryBeside(sTo, oCopy, oTemporary.sPath)) != ERROR_SUCCESS)
        return lStatus;
    // With 65536 bytes at a time, a file of 200000 takes three full reads and one of 3392; the
    // next returns 0 and ends the loop.
    std::vector<unsigned char> vbBuffer(1 << 16);
    for (;;)
    {
        DWORD cbRead = 0;
        if ((lStatus = oSource.Read(vbBuffer.data(), static_cast<DWORD>(vbBuffer.size()),
                                    cbRead)) != ERROR_SUCCESS)
            return lStatus;
        if (cbRead == 0)
            break;
        DWORD cbWritten = 0;
        if ((lStatus = oCopy.Write(vbBuffer.data(), cbRead, cbWritten)) != ERROR_SUCCESS)
            return lStatus;
    }
    // Closed before the time is set, since a later write would change it again.
    if ((lStatus = oCopy.Flush()) != ERROR_SUCCESS || (lStatus = oCopy.Close()) != ERROR_SUCCESS)
        return lStatus;

    std::filesystem::path oTemporaryReal;
    if ((lStatus = MapWindowsPath(oTemporary.sPath, oTemporaryReal)) != ERROR_SUCCESS)
        return lStatus;
    // File times count 100 ns from 1601; the kernel's from 1970.
    constexpr std::uint64_t s_uiEpochDifference = 116444736000000000ull;
    // Times before 1970 become 0; the unsigned subtraction would wrap to a huge value.
    const std::uint64_t uiUnix =
        uiLastWrite >= s_uiEpochDifference ? uiLastWrite - s_uiEpochDifference : 0;
    // The access time is left alone. The last-write time is split into seconds and nanoseconds:
    // 15000001 units give 1 s and 500000100 ns.
    const timespec aTimes[2] = {
        {0, UTIME_OMIT},
        {static_cast<time_t>(uiUnix / 10000000ull),
         static_cast<long>((uiUnix % 10000000ull) * 100)},
    };
    if (::utimensat(AT_FDCWD, oTemporaryReal.c_str(), aTimes, AT_SYMLINK_NOFOLLOW) != 0)
        return ERROR_ACCESS_DENIED;
    // The check above may be out of date after a long copy. RENAME_NOREPLACE makes the kernel
    // refuse within the rename itself if the name has been taken meanwhile.
    if (fFailIfExists)
    {
        if (::renameat2(AT_FDCWD, oTemporaryReal.c_str(), AT_FDCWD, oTo.c_str(),
                        RENAME_NOREPLACE) != 0)
            return files_internal::StatusOfPathError(errno, oTo);
    }
    else if (std::rename(oTemporaryReal.c_str(), oTo.c_str()) != 0)
        return files_internal::StatusOfPathError(errno, oTo);
    files_internal::IsOwnTemporaryFile(oTemporaryReal, true);  // it is the copy now
    // A file copied over keeps its security; a new one is its copier's.
    objectrecords::DeleteRecordsOfDeletedObject(SE_FILE_OBJECT, oTemporary.sPath, false);
    if (!fReplaces)
        objectrecords::RecordCreatedObject(SE_FILE_OBJECT, sTo);
    // The temporary name is gone after the rename, so the destructor must have nothing left to
    // delete.
    oTemporary.sPath.clear();
    // Set only after the move: DeleteFile refuses a read-only file, so a failed rename would
    // otherwise leave the temporary file behind.
    if (dwAttributes & FILE_ATTRIBUTE_READONLY)
        SetFileAttributes(sTo, FILE_ATTRIBUTE_READONLY);
    return ERROR_SUCCESS;
}

}  // namespace platform
