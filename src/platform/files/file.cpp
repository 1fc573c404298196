// Files by their Windows-form names over POSIX descriptors.
#include "platform/files/file.h"

#include "platform/core/storagefailures.h"
#include "platform/files/fileaccess_internal.h"
#include "platform/files/fileerrors_internal.h"
#include "platform/identity/objectrecords.h"
#include "platform/identity/securityrecords.h"
#include "platform/paths/machineroot.h"
#include "platform/paths/windowspath.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform
{

namespace
{

using files_internal::StatusOfPathError;

// Opens, reads, writes and positions files through one descriptor per object, where -1 means
// closed. An open maps the name, runs the Windows-like checks and the access check, and then goes
// through OpenOwning, which records the creator of a new file. System errors come back as Windows
// status codes, and failed writes and opens that found no space are also noted for the process.
// Two pieces of state live outside the objects: this thread's countdown to a simulated write
// failure, and a locked, process-wide list of the temporary files made here.
thread_local std::int64_t t_cbBeforeWriteFault = -1;

// The checks that Windows makes before it opens: folders are never opened as
// files, read-only files are not opened for writing or emptied.
LSTATUS CheckBeforeOpen(const std::filesystem::path& oPath, bool fWrites)
{
    struct stat oStat
    {
    };
    // stat follows links, so a link is judged by the file or folder it leads to.
    if (stat(oPath.c_str(), &oStat) != 0)
        return ERROR_SUCCESS;  // a missing file is the open's to report
    if (S_ISDIR(oStat.st_mode))
        return ERROR_ACCESS_DENIED;
    // The owner's write bit stands for the read-only attribute. It is tested on its own because
    // the system lets a privileged user write despite a cleared bit.
    if (fWrites && (oStat.st_mode & S_IWUSR) == 0)
        return ERROR_ACCESS_DENIED;
    return ERROR_SUCCESS;
}

// The folder that holds the file of the path, as the file mapping resolves
// it; empty for a drive's root and for text that names no file.
std::u16string FolderPart(std::u16string_view sWindowsPath)
{
    std::u16string sResolved;
    return GetResolvedWindowsPath(sWindowsPath, sResolved) == ERROR_SUCCESS
               ? GetResolvedParent(sResolved)
               : std::u16string();
}

// The access check of the thread's effective token: an existing file for the
// access wanted (emptying it is writing it), a file to be made on its folder
// for adding a file.
LSTATUS CheckFileAccess(std::u16string_view sWindowsPath, const std::filesystem::path& oPath,
                        DWORD dwAccess, DWORD dwDisposition)
{
    struct stat oStat
    {
    };
    // lstat makes a link count as existing even when its target is missing.
    if (lstat(oPath.c_str(), &oStat) == 0)
    {
        // Only the two generic bits are passed on. Opening an existing file with GENERIC_READ and
        // CREATE_ALWAYS thus asks for reading and writing, because the open empties it.
        DWORD dwDesired = dwAccess & (GENERIC_READ | GENERIC_WRITE);
        if (dwDisposition == CREATE_ALWAYS)
            dwDesired |= GENERIC_WRITE;
        return CheckAccess(SE_FILE_OBJECT, sWindowsPath, dwDesired);
    }
    if (dwDisposition == OPEN_EXISTING)
        return ERROR_SUCCESS;  // nothing to open: the open reports it
    const std::u16string sFolder = FolderPart(sWindowsPath);
    return sFolder.empty() ? ERROR_SUCCESS : CheckAccess(SE_FILE_OBJECT, sFolder, FILE_ADD_FILE);
}

/// `dwError`, the answer of a failed write of the file open as `iDescriptor`,
/// kept as the process's failed write of its storage under the file's path.
LSTATUS NoteFailedWrite(int iDescriptor, LSTATUS dwError)
{
    // readlink adds no terminating zero, so the string is built from the returned length. Without
    // /proc, or on another failure, the general text "a file" is used.
    char achPath[4096];
    const std::string sLink = "/proc/self/fd/" + std::to_string(iDescriptor);
    const ssize_t cb = ::readlink(sLink.c_str(), achPath, sizeof achPath - 1);
    std::filesystem::path oPath =
        cb > 0 ? std::filesystem::path(std::string(achPath, static_cast<std::size_t>(cb)))
               : std::filesystem::path("a file");
    // A temporary file made beside the one it replaces has no name of its
    // own to give: its folder is named.
    if (oPath.filename().native().rfind(".qdtmp-", 0) == 0)
        oPath = oPath.parent_path();
    // The status is handed back unchanged, so a caller can note the failure and return it in one
    // statement.
    NoteStorageWriteFailure(static_cast<DWORD>(dwError), oPath.native());
    return dwError;
}

/// The answer of a failed open: one that found no space (a file that could
/// not be made) is kept as the process's failed write of its storage.
LSTATUS NoteFailedOpen(LSTATUS dwError, const std::filesystem::path& oPath)
{
    if (dwError == ERROR_DISK_FULL)
        NoteStorageWriteFailure(ERROR_DISK_FULL, oPath.native());
    return dwError;
}

// Opens through `fnOpen(flags)`. A file that the open makes is made
// exclusively and owned by its creator; one that another process made since
// the checks is judged again as the existing file it now is (`fnCheck`).
template <typename OpenAt, typename Check>
int OpenOwning(std::u16string_view sWindowsPath, int iFlags, bool fExisted, OpenAt&& fnOpen,
               Check&& fnCheck, LSTATUS& lStatus)
{
    lStatus = ERROR_SUCCESS;
    // With an existing file, or without O_CREAT, there is no new object to record.
    if (fExisted || (iFlags & O_CREAT) == 0)
        return fnOpen(iFlags);
    // O_EXCL makes success proof that this call made the file. Without it, a file made by another
    // process in the meantime could be recorded as this thread's own.
    int iDescriptor = fnOpen(iFlags | O_EXCL);
    if (iDescriptor >= 0)
    {
        objectrecords::RecordCreatedObject(SE_FILE_OBJECT, sWindowsPath);
        return iDescriptor;
    }
    // If the caller's own flags held O_EXCL (CREATE_NEW), an existing file is the answer it asked
    // for, and errno is left for it to translate.
    if (errno != EEXIST || (iFlags & O_EXCL) != 0)
        return iDescriptor;
    // The check has to come before the second open, because with CREATE_ALWAYS that open empties
    // the file. A refusal goes out through lStatus, which callers must look at before errno.
    if ((lStatus = fnCheck()) != ERROR_SUCCESS)
        return -1;
    // Without O_CREAT, a file that has vanished again makes the open fail instead of being made
    // without a record. O_TRUNC stays, so CREATE_ALWAYS still empties the file.
    return fnOpen(iFlags & ~O_CREAT);
}

}  // namespace

File::~File()
{
    Close();
}

// The source is left at -1, so only one object ever closes the descriptor.
File::File(File&& oOther) noexcept : m_iDescriptor(std::exchange(oOther.m_iDescriptor, -1)) {}

File& File::operator=(File&& oOther) noexcept
{
    // Without this test, moving an object onto itself would close its descriptor and leave it at
    // -1.
    if (this != &oOther)
    {
        Close();
        m_iDescriptor = std::exchange(oOther.m_iDescriptor, -1);
    }
    return *this;
}

LSTATUS File::Open(std::u16string_view sWindowsPath, DWORD dwAccess, DWORD dwDisposition,
                   File& oFile)
{
    // The old descriptor is given up first, so after any failure the object is closed and not
    // still on its former file.
    oFile.Close();
    std::filesystem::path oPath;
    const LSTATUS lStatus = MapWindowsPath(sWindowsPath, oPath);
    if (lStatus != ERROR_SUCCESS)
        return lStatus;

    const bool fRead = (dwAccess & GENERIC_READ) != 0;
    const bool fWrite = (dwAccess & GENERIC_WRITE) != 0;
    int iFlags = O_CLOEXEC | (fWrite ? (fRead ? O_RDWR : O_WRONLY) : O_RDONLY);
    // CREATE_NEW must make the file, CREATE_ALWAYS makes or empties it, OPEN_ALWAYS makes it only
    // when missing, and OPEN_EXISTING adds no flag. An unknown value returns before the file
    // system is touched.
    switch (dwDisposition)
    {
        case CREATE_NEW:
            iFlags |= O_CREAT | O_EXCL;
            break;
        case CREATE_ALWAYS:
            iFlags |= O_CREAT | O_TRUNC;
            break;
        case OPEN_EXISTING:
            break;
        case OPEN_ALWAYS:
            iFlags |= O_CREAT;
            break;
        default:
            return ERROR_INVALID_PARAMETER;
    }
    // Kept as a callable because it may run twice: before the open, and again in OpenOwning when
    // another process makes the file in between. CREATE_ALWAYS counts as writing even with read
    // access alone.
    const auto fnCheck = [&]
    {
        LSTATUS lCheck = CheckBeforeOpen(oPath, fWrite || dwDisposition == CREATE_ALWAYS);
        if (lCheck == ERROR_SUCCESS)
            lCheck = CheckFileAccess(sWindowsPath, oPath, dwAccess, dwDisposition);
        return lCheck;
    };
    struct stat oStat
    {
    };
    // Taken before the checks, this decides whether OpenOwning tries an exclusive create. A link
    // with a missing target counts as existing and is opened with the plain flags.
    const bool fExisted = lstat(oPath.c_str(), &oStat) == 0;
    if (const LSTATUS lCheck = fnCheck(); lCheck != ERROR_SUCCESS)
        return lCheck;
    LSTATUS lCheck = ERROR_SUCCESS;
    const int iDescriptor = OpenOwning(
        sWindowsPath, iFlags, fExisted,
        [&](int iOpenFlags) { return open(oPath.c_str(), iOpenFlags, 0666); }, fnCheck, lCheck);
    // This comes before the descriptor test: after a refused second check the descriptor is -1
    // too, but errno does not hold the reason.
    if (lCheck != ERROR_SUCCESS)
        return lCheck;
    if (iDescriptor < 0)
        return NoteFailedOpen(StatusOfPathError(errno, oPath), oPath);
    oFile.m_iDescriptor = iDescriptor;
    return ERROR_SUCCESS;
}

// Works like Open, but accepts no link at any step below the machine root. Each name is resolved
// against an already opened folder, so a folder replaced by a link during the walk cannot lead the
// open elsewhere.
LSTATUS File::OpenNoFollow(std::u16string_view sWindowsPath, DWORD dwAccess, DWORD dwDisposition,
                           File& oFile)
{
    oFile.Close();
    std::filesystem::path oPath;
    const LSTATUS lStatus = MapWindowsPath(sWindowsPath, oPath);
    if (lStatus != ERROR_SUCCESS)
        return lStatus;
    const bool fRead = (dwAccess & GENERIC_READ) != 0;
    const bool fWrite = (dwAccess & GENERIC_WRITE) != 0;
    int iFlags = O_CLOEXEC | O_NOFOLLOW | (fWrite ? (fRead ? O_RDWR : O_WRONLY) : O_RDONLY);
    switch (dwDisposition)
    {
        case CREATE_NEW:
            iFlags |= O_CREAT | O_EXCL;
            break;
        case CREATE_ALWAYS:
            iFlags |= O_CREAT | O_TRUNC;
            break;
        case OPEN_EXISTING:
            break;
        case OPEN_ALWAYS:
            iFlags |= O_CREAT;
            break;
        default:
            return ERROR_INVALID_PARAMETER;
    }

    // Walk down from the machine root, each folder opened relative to the one
    // above and refused when it is a link; the root itself is trusted.
    const std::filesystem::path oRoot = GetMachineRoot();
    // The comparison is of text alone. With root /r, the path /r/a/b/c.txt gives a/b/c.txt, while
    // a path outside the root starts with ".." and is refused.
    const std::filesystem::path oRelative = oPath.lexically_relative(oRoot);
    if (oRoot.empty() || oRelative.empty() || *oRelative.begin() == "..")
        return ERROR_ACCESS_DENIED;
    int iFolder = ::open(oRoot.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (iFolder < 0)
        return ERROR_PATH_NOT_FOUND;
    const std::filesystem::path oName = oRelative.filename();
    // Only one folder is open at a time: for a/b/c.txt the walk opens a, then b from a, and closes
    // each parent once its child has been tried. After the loop iFolder is the folder of the file,
    // and every return from there on must close it.
    for (const std::filesystem::path& oPart : oRelative.parent_path())
    {
        const int iNext =
            ::openat(iFolder, oPart.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // Saved at once, since close may change errno.
        const int iError = errno;
        ::close(iFolder);
        // Only a missing folder is reported as not found. A link or a plain file in a folder's
        // place gives ERROR_ACCESS_DENIED.
        if (iNext < 0)
            return iError == ENOENT ? ERROR_PATH_NOT_FOUND : ERROR_ACCESS_DENIED;
        iFolder = iNext;
    }

    // The Windows checks before opening: no folder, no writing a read-only file.
    struct stat oStat
    {
    };
    const bool fExisted = ::fstatat(iFolder, oName.c_str(), &oStat, AT_SYMLINK_NOFOLLOW) == 0;
    if (fExisted)
    {
        const bool fWrites = fWrite || dwDisposition == CREATE_ALWAYS;
        // With CREATE_NEW a link is let through to the exclusive open, which fails because the
        // name is taken, so the caller learns that the file exists.
        if (S_ISLNK(oStat.st_mode) && dwDisposition != CREATE_NEW)
        {
            ::close(iFolder);
            return ERROR_ACCESS_DENIED;
        }
        if (S_ISDIR(oStat.st_mode) || (fWrites && (oStat.st_mode & S_IWUSR) == 0))
        {
            ::close(iFolder);
            // CREATE_NEW would not have written to the existing object, so the taken name is the
            // reason given and not the missing permission.
            return dwDisposition == CREATE_NEW ? ERROR_FILE_EXISTS : ERROR_ACCESS_DENIED;
        }
    }
    if (const LSTATUS lCheck = CheckFileAccess(sWindowsPath, oPath, dwAccess, dwDisposition);
        lCheck != ERROR_SUCCESS)
    {
        ::close(iFolder);
        return lCheck;
    }
    LSTATUS lCheck = ERROR_SUCCESS;
    // The final open also carries O_NOFOLLOW, which covers a link put there after the look above.
    const int iDescriptor = OpenOwning(
        sWindowsPath, iFlags, fExisted,
        [&](int iOpenFlags) { return ::openat(iFolder, oName.c_str(), iOpenFlags, 0666); },
        [&] { return CheckFileAccess(sWindowsPath, oPath, dwAccess, dwDisposition); }, lCheck);
    // The error of the open must be kept before the folder is closed.
    const int iError = errno;
    ::close(iFolder);
    if (lCheck != ERROR_SUCCESS)
        return lCheck;
    if (iDescriptor < 0)
    {
        if (iError == ELOOP)
            return ERROR_ACCESS_DENIED;  // the file itself became a link
        return NoteFailedOpen(StatusOfPathError(iError, oPath), oPath);
    }
    oFile.m_iDescriptor = iDescriptor;
    return ERROR_SUCCESS;
}

// Takes a real path, so there is no name mapping, no token check and no creator record. A file
// made here is open to its owner alone (0600), and a link as the last part of the path is refused.
LSTATUS File::CreateRealFileForOwner(const std::filesystem::path& oRealPath, File& oFile)
{
    oFile.Close();
    if (oRealPath.empty())
        return ERROR_INVALID_NAME;
    if (const LSTATUS lCheck = CheckBeforeOpen(oRealPath, true); lCheck != ERROR_SUCCESS)
        return lCheck;
    const int iDescriptor =
        ::open(oRealPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (iDescriptor < 0)
        return errno == ELOOP ? ERROR_ACCESS_DENIED : StatusOfPathError(errno, oRealPath);
    oFile.m_iDescriptor = iDescriptor;
    return ERROR_SUCCESS;
}

LSTATUS File::CreateTemporaryBeside(std::u16string_view sWindowsPath, File& oFile,
                                    std::u16string& sTemporaryPath)
{
    // Shared by all threads, so two calls running at once in this process get different numbers.
    static std::atomic<unsigned> s_uCounter{0};
    oFile.Close();
    std::u16string sFolder = FolderPart(sWindowsPath);
    if (sFolder.empty())
        return ERROR_INVALID_NAME;
    if (!sFolder.ends_with(u'\\'))
        sFolder.push_back(u'\\');
    // The temporary file becomes the target when it is put in its place: its
    // descriptor reads only when the target grants reading (a target yet to
    // be made, as what it inherits grants it).
    const bool fReads = CheckAccess(SE_FILE_OBJECT, sWindowsPath, GENERIC_READ) == ERROR_SUCCESS;
    std::random_device oRandom;
    // Only a name already taken leads to another try. Any other failure would meet the next name
    // as well and is returned at once.
    for (int iTry = 0; iTry < 100; ++iTry)
    {
        // Process 4127 with counter 0 might give ".qdtmp-4127-0-1a2b3c4d". Even the longest
        // numbers need fewer than 50 characters. NoteFailedWrite recognises the prefix, so the two
        // must change together.
        char szSuffix[64];
        std::snprintf(szSuffix, sizeof(szSuffix), ".qdtmp-%ld-%u-%08x", static_cast<long>(getpid()),
                      s_uCounter.fetch_add(1), static_cast<unsigned>(oRandom()));
        std::u16string sCandidate = sFolder;
        // The suffix is plain ASCII, so widening each character gives valid UTF-16.
        for (const char* p = szSuffix; *p != '\0'; ++p)
            sCandidate.push_back(static_cast<char16_t>(*p));
        const LSTATUS lStatus = Open(
            sCandidate, fReads ? GENERIC_READ | GENERIC_WRITE : GENERIC_WRITE, CREATE_NEW, oFile);
        if (lStatus == ERROR_FILE_EXISTS)
            continue;
        if (lStatus == ERROR_SUCCESS)
        {
            // The file is remembered by its real path for IsOwnTemporaryFile. If the mapping fails
            // it is just not remembered, and the call still succeeds.
            std::filesystem::path oReal;
            if (MapWindowsPath(sCandidate, oReal) == ERROR_SUCCESS)
                files_internal::NoteOwnTemporaryFile(oReal, oFile.m_iDescriptor);
            sTemporaryPath = std::move(sCandidate);
        }
        return lStatus;
    }
    return ERROR_FILE_EXISTS;
}

LSTATUS File::GetSize(std::uint64_t& cbSize) const
{
    struct stat oStat
    {
    };
    if (m_iDescriptor < 0)
        return ERROR_INVALID_HANDLE;
    if (fstat(m_iDescriptor, &oStat) != 0)
        return ERROR_READ_FAULT;
    cbSize = static_cast<std::uint64_t>(oStat.st_size);
    return ERROR_SUCCESS;
}

// Device and inode together tell whether two descriptors are on the same file, whatever names were
// used. An inode number can be used again once its file is gone, so a pair kept for later is
// reliable only while the file exists.
LSTATUS File::GetIdentity(std::uint64_t& uDevice, std::uint64_t& uFile) const
{
    struct stat oStat
    {
    };
    if (m_iDescriptor < 0)
        return ERROR_INVALID_HANDLE;
    if (fstat(m_iDescriptor, &oStat) != 0)
        return ERROR_READ_FAULT;
    uDevice = static_cast<std::uint64_t>(oStat.st_dev);
    uFile = static_cast<std::uint64_t>(oStat.st_ino);
    return ERROR_SUCCESS;
}

LSTATUS File::Read(void* pv, DWORD cb, DWORD& cbRead)
{
    cbRead = 0;
    if (m_iDescriptor < 0)
        return ERROR_INVALID_HANDLE;
    auto* pb = static_cast<std::uint8_t*>(pv);
    // One read may return less than asked, so the loop goes on until the buffer is full or the
    // file ends. Success with cbRead below cb therefore means the end was reached; after an error
    // cbRead still tells how much arrived.
    while (cbRead < cb)
    {
        const ssize_t cbDone = read(m_iDescriptor, pb + cbRead, cb - cbRead);
        if (cbDone < 0 && errno == EINTR)
            continue;
        if (cbDone < 0)
            return ERROR_READ_FAULT;
        if (cbDone == 0)
            break;
        cbRead += static_cast<DWORD>(cbDone);
    }
    return ERROR_SUCCESS;
}

LSTATUS File::Write(const void* pv, DWORD cb, DWORD& cbWritten)
{
    cbWritten = 0;
    if (m_iDescriptor < 0)
        return ERROR_INVALID_HANDLE;
    DWORD cbAllowed = cb;
    bool fFault = false;
    // A countdown of 10 lets a write of 6 bytes pass and leaves 4. The next write of 6 stores 4
    // bytes and then fails as a full disk, and from 0 on every write of at least one byte fails. A
    // write of exactly the bytes left still succeeds.
    if (t_cbBeforeWriteFault >= 0)
    {
        if (static_cast<std::int64_t>(cb) > t_cbBeforeWriteFault)
        {
            cbAllowed = static_cast<DWORD>(t_cbBeforeWriteFault);
            fFault = true;
        }
        t_cbBeforeWriteFault -= cbAllowed;
    }
    const auto* pb = static_cast<const std::uint8_t*>(pv);
    while (cbWritten < cbAllowed)
    {
        const ssize_t cbDone = write(m_iDescriptor, pb + cbWritten, cbAllowed - cbWritten);
        if (cbDone < 0 && errno == EINTR)
            continue;
        // errno is read while the argument is worked out, before NoteFailedWrite makes system
        // calls of its own. A used-up quota and a file at its size limit are reported as a full
        // disk too.
        if (cbDone < 0)
            return NoteFailedWrite(m_iDescriptor,
                                   errno == ENOSPC || errno == EDQUOT || errno == EFBIG
                                       ? ERROR_DISK_FULL
                                       : ERROR_WRITE_FAULT);
        cbWritten += static_cast<DWORD>(cbDone);
    }
    return fFault ? NoteFailedWrite(m_iDescriptor, ERROR_DISK_FULL) : ERROR_SUCCESS;
}

LSTATUS File::Seek(std::int64_t lOffset, int iOrigin, std::uint64_t* puPosition)
{
    if (m_iDescriptor < 0)
        return ERROR_INVALID_HANDLE;
    // The origins are translated one by one, and an unknown one becomes -1, which is refused
    // before lseek.
    const int iWhence = iOrigin == FILE_BEGIN     ? SEEK_SET
                        : iOrigin == FILE_CURRENT ? SEEK_CUR
                        : iOrigin == FILE_END     ? SEEK_END
                                                  : -1;
    if (iWhence < 0)
        return ERROR_INVALID_PARAMETER;
    const off_t lPosition = lseek(m_iDescriptor, static_cast<off_t>(lOffset), iWhence);
    // A target before the start of the file ends here; one beyond the end is allowed and does not
    // change the size by itself.
    if (lPosition < 0)
        return ERROR_INVALID_PARAMETER;
    if (puPosition != nullptr)
        *puPosition = static_cast<std::uint64_t>(lPosition);
    return ERROR_SUCCESS;
}

LSTATUS File::Flush()
{
    if (m_iDescriptor < 0)
        return ERROR_INVALID_HANDLE;
    return fsync(m_iDescriptor) == 0 ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
}

LSTATUS File::Close()
{
    if (m_iDescriptor < 0)
        return ERROR_SUCCESS;
    // The member becomes -1 before close runs, so even a failed close is never repeated on a
    // number that may by then belong to another file. The destructor drops this result, so callers
    // that need it must call Close themselves.
    const int iResult = close(std::exchange(m_iDescriptor, -1));
    return iResult == 0 ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
}

void File::SetWriteFaultForTesting(std::int64_t cbBeforeFault)
{
    // Any negative value switches the simulated failure off, and 0 makes the next non-empty write
    // fail. The countdown covers all File objects the calling thread writes to, so a test has to
    // switch it off again.
    t_cbBeforeWriteFault = cbBeforeFault < 0 ? -1 : cbBeforeFault;
}

namespace files_internal
{

namespace
{

struct OwnTemporaryFiles
{
    std::mutex oLock;
    // The lock guards this map. The device and inode beside each path reveal when the name has
    // passed to another file.
    std::map<std::string, std::pair<dev_t, ino_t>> mapFiles;  ///< by real path
};

OwnTemporaryFiles& Temporaries()
{
    static OwnTemporaryFiles* const s_poFiles = new OwnTemporaryFiles();  // lives through exit
    return *s_poFiles;
}

}  // namespace

void NoteOwnTemporaryFile(const std::filesystem::path& oRealPath, int iDescriptor)
{
    struct stat oStat
    {
    };
    // The identity is taken from the descriptor and not from the path, so it is that of the file
    // opened, whatever the name leads to by now.
    if (::fstat(iDescriptor, &oStat) != 0)
        return;
    OwnTemporaryFiles& oFiles = Temporaries();
    std::lock_guard<std::mutex> oGuard(oFiles.oLock);
    oFiles.mapFiles[oRealPath.native()] = {oStat.st_dev, oStat.st_ino};
}

bool IsOwnTemporaryFile(const std::filesystem::path& oRealPath, bool fForget)
{
    struct stat oStat
    {
    };
    OwnTemporaryFiles& oFiles = Temporaries();
    std::lock_guard<std::mutex> oGuard(oFiles.oLock);
    const auto it = oFiles.mapFiles.find(oRealPath.native());
    if (it == oFiles.mapFiles.end())
        return false;
    // lstat and the test for a regular file keep a link at this path from passing as the temporary
    // file it may lead to.
    const bool fSame = ::lstat(oRealPath.c_str(), &oStat) == 0 && S_ISREG(oStat.st_mode) &&
                       oStat.st_dev == it->second.first && oStat.st_ino == it->second.second;
    // An entry that no longer matches is dropped even without fForget, so a replaced or deleted
    // file is not recognised later. With fForget the answer is still the one found before the
    // entry went, so a second call returns false.
    if (fForget || !fSame)
        oFiles.mapFiles.erase(it);
    return fSame;
}

}  // namespace files_internal

}  // namespace platform
