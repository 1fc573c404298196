// Operations on files by their Windows-form names.
#include "platform/files/fileoperations.h"

#include "platform/core/text.h"
#include "platform/files/file.h"
#include "platform/files/fileaccess_internal.h"
#include "platform/files/fileerrors_internal.h"
#include "platform/identity/objectrecords.h"
#include "platform/identity/securityrecords.h"
#include "platform/paths/machineroot.h"
#include "platform/paths/windowspath.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <grp.h>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace platform
{

namespace
{

using files_internal::CheckDeleteAccess;
using files_internal::StatusOfPathError;

// The rights of files and folders that these operations need (the Windows
// numbers).
constexpr DWORD kFileListDirectory = 0x0001;
constexpr DWORD kFileAddSubdirectory = 0x0004;
constexpr DWORD kFileDeleteChild = 0x0040;
constexpr DWORD kFileReadAttributes = 0x0080;
constexpr DWORD kFileWriteAttributes = 0x0100;
constexpr DWORD kDelete = 0x00010000;
constexpr DWORD kWriteDac = 0x00040000;

// The canonical name of the folder that holds the object of the path, the
// folder that the file mapping opens; empty for a drive's root and for text
// that names no file.
std::u16string FolderOf(std::u16string_view sWindowsPath)
{
    std::u16string sName;
    return GetCanonicalWindowsPath(sWindowsPath, sName) == ERROR_SUCCESS ? GetResolvedParent(sName)
                                                                         : std::u16string();
}

// The access check of the thread's effective token on a change of the
// object, which the holders of the restore privilege pass.
LSTATUS CheckChangeAccess(std::u16string_view sWindowsPath, DWORD dwDesired)
{
    if (objectrecords::HoldsRestorePrivilege())
        return ERROR_SUCCESS;
    return CheckAccess(SE_FILE_OBJECT, sWindowsPath, dwDesired);
}

LSTATUS StatPath(std::u16string_view sWindowsPath, std::filesystem::path& oPath, struct stat& oStat)
{
    const LSTATUS lStatus = MapWindowsPath(sWindowsPath, oPath);
    if (lStatus != ERROR_SUCCESS)
        return lStatus;
    if (stat(oPath.c_str(), &oStat) != 0)
        return StatusOfPathError(errno, oPath);
    return ERROR_SUCCESS;
}

// Reading the attributes of an object: FILE_READ_ATTRIBUTES on it, or
// FILE_LIST_DIRECTORY on its folder, which Windows grants them by.
LSTATUS CheckReadAttributesAccess(std::u16string_view sWindowsPath)
{
    if (CheckAccess(SE_FILE_OBJECT, sWindowsPath, kFileReadAttributes) == ERROR_SUCCESS)
        return ERROR_SUCCESS;
    const std::u16string sFolder = FolderOf(sWindowsPath);
    if (!sFolder.empty() &&
        CheckAccess(SE_FILE_OBJECT, sFolder, kFileListDirectory) == ERROR_SUCCESS)
        return ERROR_SUCCESS;
    return ERROR_ACCESS_DENIED;
}

std::uint64_t ToFileTime(const struct timespec& oTime)
{
    // 1601-01-01 to 1970-01-01 in 100-ns intervals.
    constexpr std::uint64_t kEpochDifference = 116444736000000000ull;
    if (oTime.tv_sec < 0)
        return kEpochDifference;
    return kEpochDifference + static_cast<std::uint64_t>(oTime.tv_sec) * 10000000ull +
           static_cast<std::uint64_t>(oTime.tv_nsec) / 100;
}

DirectoryEntry MakeEntry(std::u16string sName, const struct stat& oStat)
{
    DirectoryEntry oEntry{std::move(sName), 0, 0, ToFileTime(oStat.st_mtim)};
    if (S_ISDIR(oStat.st_mode))
    {
        oEntry.dwAttributes = FILE_ATTRIBUTE_DIRECTORY;
    }
    else
    {
        oEntry.uiSize = static_cast<std::uint64_t>(oStat.st_size);
        oEntry.dwAttributes = FILE_ATTRIBUTE_NORMAL;
    }
    if ((oStat.st_mode & S_IWUSR) == 0)
        oEntry.dwAttributes =
            (oEntry.dwAttributes & ~FILE_ATTRIBUTE_NORMAL) | FILE_ATTRIBUTE_READONLY;
    return oEntry;
}

// Making the missing folders of a path is adding a subfolder to the nearest
// folder above them that exists: FILE_ADD_SUBDIRECTORY on it. `vsMade` gets
// the resolved paths of the folders to be made, the path's own first.
LSTATUS CheckMakeFolderAccess(std::u16string_view sWindowsPath, std::vector<std::u16string>& vsMade)
{
    vsMade.clear();
    std::u16string sFolder;
    if (GetResolvedWindowsPath(sWindowsPath, sFolder) != ERROR_SUCCESS)
        return ERROR_ACCESS_DENIED;
    vsMade.push_back(sFolder);
    for (sFolder = GetResolvedParent(sFolder); !sFolder.empty();
         sFolder = GetResolvedParent(sFolder))
    {
        std::filesystem::path oFolder;
        struct stat oStat
        {
        };
        if (MapWindowsPath(sFolder, oFolder) == ERROR_SUCCESS &&
            ::stat(oFolder.c_str(), &oStat) == 0)
            return S_ISDIR(oStat.st_mode)
                       ? CheckAccess(SE_FILE_OBJECT, sFolder, kFileAddSubdirectory)
                       : ERROR_SUCCESS;  // a file on the way: the making fails by itself
        vsMade.push_back(sFolder);
    }
    return ERROR_SUCCESS;
}

bool IsReadOnly(const struct stat& oStat)
{
    return !S_ISDIR(oStat.st_mode) && (oStat.st_mode & S_IWUSR) == 0;
}

}  // namespace

LSTATUS GetFileAttributes(std::u16string_view sWindowsPath, DWORD& dwAttributes)
{
    std::filesystem::path oPath;
    struct stat oStat
    {
    };
    const LSTATUS lStatus = StatPath(sWindowsPath, oPath, oStat);
    if (lStatus != ERROR_SUCCESS)
        return lStatus;
    if (CheckReadAttributesAccess(sWindowsPath) != ERROR_SUCCESS)
        return ERROR_ACCESS_DENIED;
    DWORD dw = S_ISDIR(oStat.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : 0;
    if ((oStat.st_mode & S_IWUSR) == 0)
        dw |= FILE_ATTRIBUTE_READONLY;
    dwAttributes = dw == 0 ? FILE_ATTRIBUTE_NORMAL : dw;
    return ERROR_SUCCESS;
}

LSTATUS SetFileAttributes(std::u16string_view sWindowsPath, DWORD dwAttributes)
{
    std::filesystem::path oPath;
    struct stat oStat
    {
    };
    const LSTATUS lStatus = StatPath(sWindowsPath, oPath, oStat);
    if (lStatus != ERROR_SUCCESS)
        return lStatus;
    if (CheckChangeAccess(sWindowsPath, kFileWriteAttributes) != ERROR_SUCCESS)
        return ERROR_ACCESS_DENIED;
    mode_t uMode = oStat.st_mode & 07777;
    if ((dwAttributes & FILE_ATTRIBUTE_READONLY) != 0)
        uMode &= static_cast<mode_t>(~(S_IWUSR | S_IWGRP | S_IWOTH));
    else
        uMode |= S_IWUSR;
    if (chmod(oPath.c_str(), uMode) != 0)
        return StatusOfPathError(errno, oPath);
    return ERROR_SUCCESS;
}

LSTATUS GetFileLastWriteTime(std::u16string_view sWindowsPath, std::uint64_t& uiFileTime)
{
    std::filesystem::path oPath;
    struct stat oStat
    {
    };
    const LSTATUS lStatus = StatPath(sWindowsPath, oPath, oStat);
    if (lStatus != ERROR_SUCCESS)
        return lStatus;
    if (CheckReadAttributesAccess(sWindowsPath) != ERROR_SUCCESS)
        return ERROR_ACCESS_DENIED;
    uiFileTime = ToFileTime(oStat.st_mtim);
    return ERROR_SUCCESS;
}

LSTATUS DeleteFile(std::u16string_view sWindowsPath)
{
    std::filesystem::path oPath;
    struct stat oStat
    {
    };
    const LSTATUS lStatus = StatPath(sWindowsPath, oPath, oStat);
    if (lStatus != ERROR_SUCCESS)
        return lStatus;
    // A temporary file that this process made goes as it came.
    if (S_ISDIR(oStat.st_mode) || IsReadOnly(oStat) ||
        (!files_internal::IsOwnTemporaryFile(oPath, true) &&
         CheckDeleteAccess(sWindowsPath) != ERROR_SUCCESS))
        return ERROR_ACCESS_DENIED;
    ForgetMappedPath(oPath);
    if (unlink(oPath.c_str()) != 0)
        return StatusOfPathError(errno, oPath);
    objectrecords::DeleteRecordsOfDeletedObject(SE_FILE_OBJECT, sWindowsPath, false);
    return ERROR_SUCCESS;
}

LSTATUS MoveFileReplacing(std::u16string_view sFrom, std::u16string_view sTo)
{
    std::filesystem::path oFrom;
    struct stat oStat
    {
    };
    LSTATUS lStatus = StatPath(sFrom, oFrom, oStat);
    if (lStatus != ERROR_SUCCESS)
        return lStatus;
    std::filesystem::path oTo;
    lStatus = MapWindowsPath(sTo, oTo);
    if (lStatus != ERROR_SUCCESS)
        return lStatus;
    struct stat oTarget
    {
    };
    const bool fReplaces = stat(oTo.c_str(), &oTarget) == 0;
    if (fReplaces && (S_ISDIR(oTarget.st_mode) || IsReadOnly(oTarget)))
        return ERROR_ACCESS_DENIED;
    const bool fFolder = S_ISDIR(oStat.st_mode);
    const std::u16string sTargetFolder = FolderOf(sTo);
    // A temporary file that this process made beside the target, put in its
    // place, writes the target, which keeps its own security: the making of
    // the temporary file was judged as the adding of a file to the folder.
    const bool fOwnTemporary = !fFolder && files_internal::IsOwnTemporaryFile(oFrom, false) &&
                               FolderOf(sFrom) == sTargetFolder;
    if (fOwnTemporary)
    {
        if (fReplaces && CheckChangeAccess(sTo, GENERIC_WRITE) != ERROR_SUCCESS)
            return ERROR_ACCESS_DENIED;
    }
    // Otherwise as the security service judges a rename: the source is
    // deleted where it was, added to the target's folder, and a file replaced
    // there is deleted.
    else if (CheckDeleteAccess(sFrom) != ERROR_SUCCESS ||
             (!sTargetFolder.empty() &&
              CheckChangeAccess(sTargetFolder, fFolder ? kFileAddSubdirectory : FILE_ADD_FILE) !=
                  ERROR_SUCCESS) ||
             (fReplaces && CheckDeleteAccess(sTo) != ERROR_SUCCESS))
        return ERROR_ACCESS_DENIED;
    ForgetMappedPath(oFrom);
    if (std::rename(oFrom.c_str(), oTo.c_str()) != 0)
        return StatusOfPathError(errno, oTo);
    if (fOwnTemporary)
    {
        // A target replaced keeps its own security; without one the file
        // put in place is new, and its maker's. The temporary file's record
        // goes.
        files_internal::IsOwnTemporaryFile(oFrom, true);
        objectrecords::DeleteRecordsOfDeletedObject(SE_FILE_OBJECT, sFrom, false);
        if (!fReplaces)
            objectrecords::RecordCreatedObject(SE_FILE_OBJECT, sTo);
    }
    else  // the file takes its own security along; the replaced file's goes
        objectrecords::MoveRecordsOfMovedFile(sFrom, sTo, fFolder);
    return ERROR_SUCCESS;
}

LSTATUS ListDirectory(std::u16string_view sWindowsFolder, std::vector<DirectoryEntry>& voEntries)
{
    std::filesystem::path oFolder;
    const LSTATUS lMap = MapWindowsPath(sWindowsFolder, oFolder);
    if (lMap != ERROR_SUCCESS)
        return lMap;
    struct stat oFolderStat;
    if (::stat(oFolder.c_str(), &oFolderStat) != 0)
        return ERROR_PATH_NOT_FOUND;
    if (!S_ISDIR(oFolderStat.st_mode))
        return ERROR_DIRECTORY;
    if (CheckAccess(SE_FILE_OBJECT, sWindowsFolder, kFileListDirectory) != ERROR_SUCCESS)
        return ERROR_ACCESS_DENIED;

    std::vector<DirectoryEntry> voFound;
    std::error_code oError;
    for (std::filesystem::directory_iterator it(oFolder, oError), end; !oError && it != end;
         it.increment(oError))
    {
        struct stat oStat;
        if (::stat(it->path().c_str(), &oStat) != 0 && ::lstat(it->path().c_str(), &oStat) != 0)
            continue;
        voFound.push_back(MakeEntry(Utf8ToUtf16(it->path().filename().native()), oStat));
    }
    if (oError)
        return ERROR_PATH_NOT_FOUND;
    std::sort(voFound.begin(), voFound.end(),
              [](const DirectoryEntry& a, const DirectoryEntry& b)
              {
                  const int iOrder = CompareUpperCase(a.sName, b.sName);
                  return iOrder != 0 ? iOrder < 0 : a.sName < b.sName;
              });

    // A drive's root has no "." and "..", as on the Windows file systems.
    const bool bDriveRoot = oFolder.lexically_normal().parent_path() == GetMachineRoot();
    std::vector<DirectoryEntry> voResult;
    voResult.reserve(voFound.size() + 2);
    if (!bDriveRoot)
    {
        struct stat oParentStat = oFolderStat;
        ::stat(oFolder.parent_path().c_str(), &oParentStat);
        voResult.push_back(MakeEntry(u".", oFolderStat));
        voResult.push_back(MakeEntry(u"..", oParentStat));
    }
    for (DirectoryEntry& oEntry : voFound)
        voResult.push_back(std::move(oEntry));
    voEntries = std::move(voResult);
    return ERROR_SUCCESS;
}

LSTATUS CreateDirectoryTree(std::u16string_view sWindowsPath)
{
    std::filesystem::path oPath;
    const LSTATUS lStatus = MapWindowsPath(sWindowsPath, oPath);
    if (lStatus != ERROR_SUCCESS)
        return lStatus;
    std::error_code oError;
    if (std::filesystem::is_directory(oPath, oError))
        return ERROR_SUCCESS;
    if (std::filesystem::exists(oPath, oError))
        return ERROR_ALREADY_EXISTS;
    // The folders made are their creator's.
    std::vector<std::u16string> vsMade;
    if (CheckMakeFolderAccess(sWindowsPath, vsMade) != ERROR_SUCCESS)
        return ERROR_ACCESS_DENIED;
    std::filesystem::create_directories(oPath, oError);
    if (oError)
        return oError.value() == EEXIST ? ERROR_ALREADY_EXISTS
                                        : StatusOfPathError(oError.value(), oPath);
    objectrecords::RecordCreatedObjects(SE_FILE_OBJECT, vsMade);
    return ERROR_SUCCESS;
}

LSTATUS ShareFolderWithGroup(std::u16string_view sWindowsPath, std::u16string_view sGroup)
{
    std::filesystem::path oPath;
    const LSTATUS lStatus = MapWindowsPath(sWindowsPath, oPath);
    if (lStatus != ERROR_SUCCESS)
        return lStatus;
    struct stat oStat = {};
    if (::lstat(oPath.c_str(), &oStat) != 0)
        return ERROR_PATH_NOT_FOUND;
    if (S_ISLNK(oStat.st_mode) || !S_ISDIR(oStat.st_mode))
        return ERROR_ACCESS_DENIED;
    // Who may use the folder changes: a change of its access list.
    if (CheckChangeAccess(sWindowsPath, kWriteDac) != ERROR_SUCCESS)
        return ERROR_ACCESS_DENIED;
    gid_t gid = oStat.st_gid;
    if (!sGroup.empty())
    {
        std::string sName;
        for (char16_t ch : sGroup)
        {
            if (ch == 0 || ch > 0x7E)
                return ERROR_NONE_MAPPED;
            sName.push_back(static_cast<char>(ch));
        }
        struct group oGroup = {};
        struct group* poFound = nullptr;
        std::string sBuffer(16384, '\0');
        if (::getgrnam_r(sName.c_str(), &oGroup, sBuffer.data(), sBuffer.size(), &poFound) != 0 ||
            poFound == nullptr)
            return ERROR_NONE_MAPPED;
        gid = poFound->gr_gid;
    }
    if (gid != oStat.st_gid && ::lchown(oPath.c_str(), static_cast<uid_t>(-1), gid) != 0)
        return ERROR_ACCESS_DENIED;
    if (::chmod(oPath.c_str(), S_ISGID | S_IRWXU | S_IRWXG | S_IROTH | S_IXOTH) != 0)
        return ERROR_ACCESS_DENIED;
    return ERROR_SUCCESS;
}

LSTATUS MakeOwnerOnly(std::u16string_view sWindowsPath)
{
    std::filesystem::path oPath;
    const LSTATUS lStatus = MapWindowsPath(sWindowsPath, oPath);
    if (lStatus != ERROR_SUCCESS)
        return lStatus;
    struct stat oStat = {};
    if (::lstat(oPath.c_str(), &oStat) != 0)
        return ERROR_FILE_NOT_FOUND;
    if (S_ISLNK(oStat.st_mode))
        return ERROR_ACCESS_DENIED;
    // Who may use the file changes: a change of its access list.
    if (CheckChangeAccess(sWindowsPath, kWriteDac) != ERROR_SUCCESS)
        return ERROR_ACCESS_DENIED;
    const mode_t mode = S_ISDIR(oStat.st_mode) ? S_IRWXU : S_IRUSR | S_IWUSR;
    if (::chmod(oPath.c_str(), mode) != 0)
        return ERROR_ACCESS_DENIED;
    return ERROR_SUCCESS;
}

namespace files_internal
{

LSTATUS CheckDeleteAccess(std::u16string_view sWindowsPath)
{
    if (objectrecords::HoldsRestorePrivilege() ||
        CheckAccess(SE_FILE_OBJECT, sWindowsPath, kDelete) == ERROR_SUCCESS)
        return ERROR_SUCCESS;
    const std::u16string sFolder = FolderOf(sWindowsPath);
    if (!sFolder.empty() && CheckAccess(SE_FILE_OBJECT, sFolder, kFileDeleteChild) == ERROR_SUCCESS)
        return ERROR_SUCCESS;
    return ERROR_ACCESS_DENIED;
}

}  // namespace files_internal

}  // namespace platform
