// CabFile: the cabinet callbacks over files on disk.
#include "utilities/compression/cabfile.h"

#include "platform/cabinet/cabinettypes.h"
#include "platform/files/file.h"
#include "platform/files/fileoperations.h"
#include "platform/paths/windowspath.h"
#include "utilities/compression/cabopenfileinstance.h"
#include "utilities/utilitiesdll/codepageconversion.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <system_error>

namespace
{

// Carries out the cabinet library's file operations on real disk files, with the conventions of
// the run-time library: a handle, count or position on success, -1 and an errno value on failure.
// An open stores the platform file in an instance under a fresh handle, and reading, writing,
// seeking and closing get back to it through GetOpenFile. Failures also append a sentence to the
// error text, which a temporary file shares with the file that made it.
constexpr int kMaxAnsiName = 260;

// Disk-file handles stay below the buffer handles (CabBufferAsFile).
std::int64_t NextDiskHandle()
{
    // One counter serves all CabFile objects, so a handle names one file across the registry, and
    // the atomic step keeps threads from drawing the same number. fetch_add gives the old value,
    // so the first handle is 17.
    static std::atomic<std::int64_t> s_llLast{16};
    return s_llLast.fetch_add(1) + 1;
}

int ErrnoOfStatus(LSTATUS lStatus)
{
    // Statuses without a case of their own become EIO, so a caller can rely on a nonzero errno for
    // each failure.
    switch (lStatus)
    {
        case ERROR_SUCCESS:
            return 0;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
            return EACCES;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return EEXIST;
        case ERROR_DISK_FULL:
            return ENOSPC;
        case ERROR_INVALID_PARAMETER:
            return EINVAL;
        case ERROR_INVALID_HANDLE:
            return EBADF;
        case ERROR_FILENAME_EXCED_RANGE:
            return ENAMETOOLONG;
        default:
            return EIO;
    }
}

CVString ErrorTextOf(int iErrno)
{
    return CVString::FromUtf8(std::generic_category().message(iErrno));
}

// The name as the run-time library would take it: ANSI, at most 260 characters.
std::string AnsiName(const CVString& sName)
{
    // Converted first and cut afterwards, so the limit counts ANSI bytes, not UTF-16 units. The
    // result serves error texts and the temporary name's buffer; the disk calls take the full
    // UTF-16 name.
    std::string sAnsi = CodePageConversion::Utf16ToAnsi(sName.GetView());
    if (sAnsi.size() > static_cast<std::size_t>(kMaxAnsiName))
        sAnsi.resize(kMaxAnsiName);
    return sAnsi;
}

WORD DosDate(const std::tm& oTime)
{
    // DOS dates start in 1980, so earlier years are stored as 0 with month and day kept. tm_mon
    // counts from 0, hence the + 1 below. 15 March 2024 gives 44 << 9 | 3 << 5 | 15 = 0x586F.
    const int iYear = oTime.tm_year + 1900 < 1980 ? 0 : oTime.tm_year + 1900 - 1980;
    return static_cast<WORD>(((iYear & 0x7F) << 9) | (((oTime.tm_mon + 1) & 0x0F) << 5) |
                             (oTime.tm_mday & 0x1F));
}

WORD DosTime(const std::tm& oTime)
{
    // Seconds are kept in steps of two to fit five bits, so odd ones are rounded down: 13:45:31
    // gives 13 << 11 | 45 << 5 | 15 = 0x6DAF.
    return static_cast<WORD>(((oTime.tm_hour & 0x1F) << 11) | ((oTime.tm_min & 0x3F) << 5) |
                             ((oTime.tm_sec / 2) & 0x1F));
}

}  // namespace

CabFile::CabFile(const CVString& sFullName) : CabAbstractFile(sFullName) {}

CabFile::~CabFile()
{
    // Instances close their files when the last of them goes.
}

platform::File* CabFile::GetOpenFile(std::int64_t llHandle) const
{
    // Null for a handle this file has not open, which the callers turn into EBADF. The pointer is
    // borrowed from the instance and must not be kept beyond its close.
    const auto* poInstance = dynamic_cast<const CabOpenFileInstance*>(FindOpenInstance(llHandle));
    return poInstance != nullptr ? poInstance->GetFile() : nullptr;
}

// The result is never null: a failure is an instance with handle -1 and no platform file, with
// iError set.
std::unique_ptr<CabAbstractOpenFileInstance> CabFile::DoOpenCabFile(int iFlags, int iMode,
                                                                    int& iError)
{
    if (GetFullName().IsEmpty())
    {
        iError = ENOENT;
        AppendErrorText(CVString::Format(
            u"CabFile::DoOpenCabFile(0x%x, 0x%x): The filename hasn't been specified, yet! ",
            iFlags, iMode));
        return std::make_unique<CabOpenFileInstance>(-1, nullptr);
    }
    DWORD dwAccess = platform::GENERIC_READ;
    // The access mode sits in the two lowest bits. Read-only has none of them set, so it is the
    // default and needs no case.
    switch (iFlags & 0x0003)
    {
        case platform::kCabinetOpenWriteOnly:
            dwAccess = platform::GENERIC_WRITE;
            break;
        case platform::kCabinetOpenReadWrite:
            dwAccess = platform::GENERIC_READ | platform::GENERIC_WRITE;
            break;
        default:
            break;
    }
    const bool fCreate = (iFlags & platform::kCabinetOpenCreate) != 0;
    const bool fTruncate = (iFlags & platform::kCabinetOpenTruncate) != 0;
    // Without the create flag the file must exist. The exclusive flag counts only together with
    // create, as in the run-time library. The decompressor's output flags have create alone and so
    // lead to OPEN_ALWAYS.
    DWORD dwDisposition = platform::OPEN_EXISTING;
    if (fCreate && (iFlags & platform::kCabinetOpenExclusive) != 0)
        dwDisposition = platform::CREATE_NEW;
    else if (fCreate && fTruncate)
        dwDisposition = platform::CREATE_ALWAYS;
    else if (fCreate)
        dwDisposition = platform::OPEN_ALWAYS;

    auto poFile = std::make_shared<platform::File>();
    LSTATUS lStatus = ERROR_SUCCESS;
    DWORD dwAttributes = 0;
    // Truncation is done with CREATE_ALWAYS, which would also make a missing file. Truncating
    // without the create flag must fail in that case, so the file's existence is checked first and
    // its absence ends as ENOENT.
    if (fTruncate && !fCreate &&
        platform::GetFileAttributes(GetFullName().GetView(), dwAttributes) != ERROR_SUCCESS)
        lStatus = ERROR_FILE_NOT_FOUND;
    if (lStatus == ERROR_SUCCESS)
        lStatus =
            platform::File::Open(GetFullName().GetView(), dwAccess,
                                 fTruncate ? platform::CREATE_ALWAYS : dwDisposition, *poFile);
    if (lStatus != ERROR_SUCCESS)
    {
        iError = ErrnoOfStatus(lStatus);
        const std::string sAnsi = AnsiName(GetFullName());
        AppendErrorText(CVString::Format(
            u"CabFile::DoOpenCabFile(0x%x, 0x%x): _open returned -1 for the file '%S'! errno=%ld "
            u"%s ",
            iFlags, iMode, sAnsi.c_str(), iError, ErrorTextOf(iError)));
        return std::make_unique<CabOpenFileInstance>(-1, nullptr);
    }
    // The handle is drawn only after the open has worked, so failed opens use up no numbers. The
    // instance takes over the platform file.
    return std::make_unique<CabOpenFileInstance>(NextDiskHandle(), std::move(poFile));
}

std::int32_t CabFile::ReadCabFile(std::int64_t llHandle, void* pv, std::uint32_t cb, int& iError)
{
    platform::File* poFile = GetOpenFile(llHandle);
    DWORD cbRead = 0;
    // The null test must come first, as it guards the Read call. Larger requests are refused
    // because the count is returned in a signed 32-bit value, where -1 means failure.
    if (poFile == nullptr || cb > 0x7FFFFFFF || poFile->Read(pv, cb, cbRead) != ERROR_SUCCESS)
    {
        iError = poFile == nullptr ? EBADF : EIO;
        AppendErrorText(CVString::Format(
            u"CabFile::ReadCabFile(0x%p, 0x%p, %ld bytes): _read returned -1! errno=%ld %s ",
            reinterpret_cast<const void*>(static_cast<std::intptr_t>(llHandle)), pv, cb, iError,
            ErrorTextOf(iError)));
        return -1;
    }
    // May be less than cb: near the end of the file only the remaining bytes come back.
    return static_cast<std::int32_t>(cbRead);
}

std::int32_t CabFile::WriteCabFile(std::int64_t llHandle, const void* pv, std::uint32_t cb,
                                   int& iError)
{
    platform::File* poFile = GetOpenFile(llHandle);
    DWORD cbWritten = 0;
    // A missing file and an oversized request both end as EBADF. Other failures keep their own
    // status, so a full disk reaches the caller as ENOSPC.
    const LSTATUS lStatus = poFile == nullptr || cb > 0x7FFFFFFF ? ERROR_INVALID_HANDLE
                                                                 : poFile->Write(pv, cb, cbWritten);
    if (lStatus != ERROR_SUCCESS)
    {
        iError = ErrnoOfStatus(lStatus);
        AppendErrorText(CVString::Format(
            u"CabFile::WriteCabFile(0x%p, 0x%p, %ld bytes): _write returned -1! errno=%ld %s ",
            reinterpret_cast<const void*>(static_cast<std::intptr_t>(llHandle)), pv, cb, iError,
            ErrorTextOf(iError)));
        return -1;
    }
    return static_cast<std::int32_t>(cbWritten);
}

std::int32_t CabFile::SeekCabFile(std::int64_t llHandle, std::int32_t lOffset, int iOrigin,
                                  int& iError)
{
    platform::File* poFile = GetOpenFile(llHandle);
    std::uint64_t uPosition = 0;
    const LSTATUS lStatus =
        poFile == nullptr ? ERROR_INVALID_HANDLE : poFile->Seek(lOffset, iOrigin, &uPosition);
    // The new position is the result and has to fit a signed 32-bit value; one beyond 0x7FFFFFFF
    // is reported as EOVERFLOW although the seek itself succeeded.
    if (lStatus != ERROR_SUCCESS || uPosition > 0x7FFFFFFF)
    {
        iError = lStatus != ERROR_SUCCESS ? ErrnoOfStatus(lStatus) : EOVERFLOW;
        AppendErrorText(
            CVString::Format(u"CabFile::SeekCabFile(0x%p, %ld, 0x%x): _lseek -1! errno=%ld %s ",
                             reinterpret_cast<const void*>(static_cast<std::intptr_t>(llHandle)),
                             lOffset, iOrigin, iError, ErrorTextOf(iError)));
        return -1;
    }
    return static_cast<std::int32_t>(uPosition);
}

// Closes the platform file only; the instance is not taken out of the open ones here.
int CabFile::DoCloseCabFile(std::int64_t llHandle, int& iError)
{
    platform::File* poFile = GetOpenFile(llHandle);
    if (poFile == nullptr || poFile->Close() != ERROR_SUCCESS)
    {
        iError = poFile == nullptr ? EBADF : EIO;
        AppendErrorText(
            CVString::Format(u"CabFile::DoCloseCabFile(0x%p): _close returned -1! errno=%ld %s ",
                             reinterpret_cast<const void*>(static_cast<std::intptr_t>(llHandle)),
                             iError, ErrorTextOf(iError)));
        return -1;
    }
    return 0;
}

int CabFile::DeleteCabFile(int& iError)
{
    if (GetFullName().IsEmpty())
    {
        iError = ENOENT;
        AppendErrorText(u"CabFile::DeleteCabFile(): The filename hasn't been specified, yet! ");
        return -1;
    }
    // Open instances go first, so none is left on a removed file. A failed close is not reported
    // through iError: the outcome of the deletion alone decides the result.
    for (const std::int64_t llHandle : GetOpenHandles())
    {
        int iCloseError = 0;
        CloseCabFile(llHandle, iCloseError);
    }
    const LSTATUS lStatus = platform::DeleteFile(GetFullName().GetView());
    if (lStatus != ERROR_SUCCESS)
    {
        iError = ErrnoOfStatus(lStatus);
        const std::string sAnsi = AnsiName(GetFullName());
        AppendErrorText(CVString::Format(u"CabFile::DeleteCabFile(%S): remove -1! errno=%ld %s ",
                                         sAnsi.c_str(), iError, ErrorTextOf(iError)));
        return -1;
    }
    return 0;
}

// Date, time and attributes are read by name before the open, so they may be filled in even when
// the final open fails and -1 is returned. On success the caller owns the handle and has to close
// it.
std::int64_t CabFile::GetOpenInfo(WORD& wDate, WORD& wTime, WORD& wAttributes, int& iError)
{
    std::uint64_t uiFileTime = 0;
    DWORD dwAttributes = 0;
    if (platform::GetFileLastWriteTime(GetFullName().GetView(), uiFileTime) != ERROR_SUCCESS)
    {
        // Whatever the reason for the failed query, the caller sees ENOENT.
        iError = ENOENT;
        AppendErrorText(CVString::Format(
            u"CabFile::GetOpenInfo(): Failed to open the file, '%s', with CreateFile()! %s ",
            GetFullName(), ErrorTextOf(iError)));
        return -1;
    }
    // 100-ns intervals since 1601 to seconds since 1970, then local time.
    const auto tSeconds =
        static_cast<std::time_t>((uiFileTime - 116444736000000000ull) / 10000000ull);
    std::tm oLocal{};
    if (localtime_r(&tSeconds, &oLocal) == nullptr)
    {
        iError = EINVAL;
        AppendErrorText(CVString::Format(
            u"CabFile::GetOpenInfo(): Failed to get file information for the file, '%s', using "
            u"handle 0x%p with GetFileInformationByHandle()! %s ",
            GetFullName(), static_cast<const void*>(nullptr), ErrorTextOf(iError)));
        return -1;
    }
    wDate = DosDate(oLocal);
    wTime = DosTime(oLocal);
    // Unreadable attributes are no error: the value stays 0 and the open goes on. The mask drops
    // other bits, so a file marked only FILE_ATTRIBUTE_NORMAL gives 0 too.
    wAttributes = 0;
    if (platform::GetFileAttributes(GetFullName().GetView(), dwAttributes) == ERROR_SUCCESS)
        wAttributes = static_cast<WORD>(dwAttributes & 0x27);  // archive, system, hidden, read-only
    // The flags carry no access bits, which makes this a read-only open. The mode has no effect on
    // that: DoOpenCabFile uses it only in its error texts.
    return OpenCabFile(platform::kCabinetOpenBinary,
                       platform::kCabinetModeRead | platform::kCabinetModeWrite, iError);
}

std::unique_ptr<CabAbstractFile> CabFile::GetTempCabFile(char* pszBuffer, int cbBuffer)
{
    const std::u16string sFolder = platform::GetTempPath();
    // A folder as long as the buffer is refused at once, as it leaves no room for the terminating
    // null, let alone a file name.
    if (sFolder.empty() || pszBuffer == nullptr || static_cast<int>(sFolder.size()) >= cbBuffer)
    {
        AppendErrorText(CVString::Format(
            u"CabFile::GetTempCabFile(): Failed to get a temporary path in the buffer of size %ld! "
            u"GetTempPathA returned %ld. %s ",
            cbBuffer, static_cast<LONG>(sFolder.size()), ErrorTextOf(ERANGE)));
        return nullptr;
    }
    // The temporary folder may not exist yet, and without it no name could be reserved below.
    const LSTATUS lCreated = platform::CreateDirectoryTree(sFolder);
    if (lCreated != ERROR_SUCCESS)
    {
        AppendErrorText(
            CVString::Format(u"CabFile::GetTempCabFile(): Failed to create the '%S' directory! %s ",
                             CodePageConversion::Utf16ToAnsi(sFolder).c_str(),
                             ErrorTextOf(ErrnoOfStatus(lCreated))));
        return nullptr;
    }
    // The name is reserved by creating its file, as GetTempFileName does.
    static std::atomic<unsigned> s_uUnique{static_cast<unsigned>(std::time(nullptr))};
    CVString sName;
    LSTATUS lStatus = ERROR_FILE_EXISTS;
    // The status starts as ERROR_FILE_EXISTS so that the loop is entered, and only a name already
    // taken leads to another try. With 16 bits of number in the name, 0x10000 tries let a lone
    // caller go through every value once.
    for (int iTry = 0; iTry < 0x10000 && lStatus == ERROR_FILE_EXISTS; ++iTry)
    {
        // Only the low 16 bits enter the name: 0x1FFFF gives FCIFFFF.tmp, and the next number
        // starts again at FCI0.tmp. CREATE_NEW fails on an existing file, so two callers cannot
        // reserve the same name.
        sName = CVString(sFolder) + CVString::Format(u"FCI%X.tmp", s_uUnique.fetch_add(1) & 0xFFFF);
        platform::File oReserve;
        lStatus = platform::File::Open(sName.GetView(), platform::GENERIC_WRITE,
                                       platform::CREATE_NEW, oReserve);
    }
    const std::string sAnsi = AnsiName(sName);
    // The check on the folder counted UTF-16 units and left out the file name, so the finished
    // ANSI name is measured again, with a byte kept for the null.
    if (lStatus != ERROR_SUCCESS || sAnsi.size() >= static_cast<std::size_t>(cbBuffer))
    {
        AppendErrorText(CVString::Format(
            u"CabFile::GetTempCabFile(): Failed to get a temporary filename in the '%S' directory! "
            u"%s ",
            CodePageConversion::Utf16ToAnsi(sFolder).c_str(), ErrorTextOf(ErrnoOfStatus(lStatus))));
        // Here the name was reserved but does not fit the buffer, so its file must not stay
        // behind.
        if (lStatus == ERROR_SUCCESS)
            platform::DeleteFile(sName.GetView());
        return nullptr;
    }
    // From here on the name is free on disk again; within the process the advancing counter keeps
    // later calls off it until the numbers wrap.
    if (platform::DeleteFile(sName.GetView()) != ERROR_SUCCESS)
    {
        AppendErrorText(CVString::Format(
            u"CabFile::GetTempCabFile(): Failed to remove the temporary file, '%S', after getting "
            u"the name! %s ",
            sAnsi.c_str(), ErrorTextOf(EACCES)));
        return nullptr;
    }
    // The + 1 takes the terminating null along; the size check above guarantees the room.
    std::memcpy(pszBuffer, sAnsi.c_str(), sAnsi.size() + 1);
    // Built from the UTF-16 name, not from the ANSI copy in the buffer, so nothing lost in the
    // conversion affects the file. Sharing the error text lets its later failures show up where
    // this file's do.
    auto poFile = std::make_unique<CabFile>(sName);
    poFile->SetSharedErrorText(GetSharedErrorText());
    return poFile;
}
