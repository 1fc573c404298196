// Operations on files by their Windows-form names: attributes, times,
// deleting, renaming and folders, with the Windows codes and rules that
// callers branch on. Each change is judged by the access check of the
// calling thread's effective token (platform/identity/securityrecords.h) as
// the security service judges it; the local system and the administrators
// pass these checks (they hold the restore privilege).
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform
{

/// The attributes of a file or folder: FILE_ATTRIBUTE_DIRECTORY for a folder,
/// FILE_ATTRIBUTE_READONLY for one without its owner's write permission,
/// FILE_ATTRIBUTE_NORMAL for a file without other attributes. Returns
/// ERROR_SUCCESS, ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND or the mapping's
/// codes; ERROR_ACCESS_DENIED unless the thread's effective token has
/// FILE_READ_ATTRIBUTES on it or FILE_LIST_DIRECTORY on its folder (whoever
/// may list a folder reads the attributes of what it holds, as on Windows).
/// `dwAttributes` is left unchanged on failure.
QDPLATFORM_API LSTATUS GetFileAttributes(std::u16string_view sWindowsPath, DWORD& dwAttributes);

/// Sets or clears the read-only attribute: clearing it gives the owner write
/// permission, setting it takes write permission from everyone; the other
/// attributes are ignored. Needs FILE_WRITE_ATTRIBUTES by the access check
/// of the thread's effective token.
QDPLATFORM_API LSTATUS SetFileAttributes(std::u16string_view sWindowsPath, DWORD dwAttributes);

/// The time of the last write, in 100-ns intervals since 1601-01-01 UTC;
/// judged as GetFileAttributes judges reading the attributes.
QDPLATFORM_API LSTATUS GetFileLastWriteTime(std::u16string_view sWindowsPath,
                                            std::uint64_t& uiFileTime);

/// Deletes a file. ERROR_ACCESS_DENIED for a read-only file or a folder, and
/// unless the thread's effective token has DELETE on the file or
/// FILE_DELETE_CHILD on its folder; ERROR_FILE_NOT_FOUND when there is none.
/// The file's security record goes with it.
QDPLATFORM_API LSTATUS DeleteFile(std::u16string_view sWindowsPath);

/// Renames `sFrom` to `sTo` in one step, replacing a file of that name; both
/// must be on the same drive. ERROR_ACCESS_DENIED when `sTo` is read-only or
/// a folder, and unless the thread's effective token may delete `sFrom` (as
/// DeleteFile judges it), add a file (a folder: a subfolder) to the folder of
/// `sTo`, and delete a file that it replaces. The moved file keeps its
/// security: its own record, with what it inherited where it was when that
/// differs from what it would inherit where it goes; a moved folder's records
/// below it move with it; the replaced file's record goes. A temporary file
/// that this process made beside the target (File::CreateTemporaryBeside)
/// put in its place is a write of the target instead: GENERIC_WRITE on a file
/// it replaces, whose security stays; DeleteFile removes such a file
/// unchecked.
QDPLATFORM_API LSTATUS MoveFileReplacing(std::u16string_view sFrom, std::u16string_view sTo);

/// One entry of a folder listing.
struct DirectoryEntry
{
    std::u16string sName;
    DWORD dwAttributes;             ///< FILE_ATTRIBUTE_DIRECTORY, _READONLY, _NORMAL
    std::uint64_t uiSize;           ///< bytes; 0 for folders
    std::uint64_t uiLastWriteTime;  ///< 100-ns intervals since 1601-01-01 UTC
};

/// Lists the folder `sWindowsFolder` in Windows order: "." and ".." first
/// (except in a drive's root, which has neither), then every entry by its
/// upper-cased name. Returns ERROR_SUCCESS, ERROR_PATH_NOT_FOUND when the folder
/// does not exist, ERROR_DIRECTORY when it is a file, ERROR_ACCESS_DENIED
/// unless the thread's effective token has FILE_LIST_DIRECTORY on the folder,
/// or the mapping's errors; `voEntries` is replaced only on success.
QDPLATFORM_API LSTATUS ListDirectory(std::u16string_view sWindowsFolder,
                                     std::vector<DirectoryEntry>& voEntries);

/// Creates the folder `sWindowsPath` and the missing folders above it; an
/// existing folder is fine. ERROR_ALREADY_EXISTS when a file has that name;
/// ERROR_ACCESS_DENIED unless the thread's effective token has
/// FILE_ADD_SUBDIRECTORY on the nearest existing folder above the first one
/// made. The folders made are their creator's.
QDPLATFORM_API LSTATUS CreateDirectoryTree(std::u16string_view sWindowsPath);

/// Makes the existing folder `sWindowsPath` writable by a group and by no one
/// else: mode 2775 (owner and group all, others read and enter; files made
/// inside take the folder's group), with the group `sGroup` when it is not
/// empty, else the folder's own. A change of who may use it: WRITE_DAC by
/// the access check of the thread's effective token. A link is refused (ERROR_ACCESS_DENIED);
/// ERROR_NONE_MAPPED for an unknown group, ERROR_PATH_NOT_FOUND for a
/// missing folder, ERROR_ACCESS_DENIED when the change is not allowed.
QDPLATFORM_API LSTATUS ShareFolderWithGroup(std::u16string_view sWindowsPath,
                                            std::u16string_view sGroup);

/// Makes the existing file or folder `sWindowsPath` its owner's alone: mode
/// 0600 for a file, 0700 for a folder; WRITE_DAC by the access check of the
/// thread's effective token. A link is refused (ERROR_ACCESS_DENIED);
/// ERROR_FILE_NOT_FOUND when there is nothing of that name,
/// ERROR_ACCESS_DENIED when the change is not allowed.
QDPLATFORM_API LSTATUS MakeOwnerOnly(std::u16string_view sWindowsPath);

}  // namespace platform
