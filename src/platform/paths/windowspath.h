// Windows-form paths and their real files. The system keeps every path as
// Windows text ("C:\Windows\System32\spool\DRIVERS\x64\3\qdengine.dll"); only
// here, at the file-system boundary, is a path turned into a real file below
// the machine root, each drive "X:\" being the folder "drive-x" there.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platform
{

// The machine's standard folders, in Windows form without a trailing backslash
// (except GetTempPath, which ends in one, as callers append to it directly).
QDPLATFORM_API std::u16string GetWindowsDirectory();        ///< "C:\Windows"
QDPLATFORM_API std::u16string GetSystemDirectory();         ///< "C:\Windows\System32"
QDPLATFORM_API std::u16string GetPrinterDriverDirectory();  ///< "...\spool\DRIVERS\x64"
QDPLATFORM_API std::u16string GetProgramDataDirectory();    ///< "C:\ProgramData"
/// The login name of the process's user (the password database, else $USER).
QDPLATFORM_API std::u16string GetUserName();
QDPLATFORM_API std::u16string GetUserProfileDirectory();     ///< "C:\Users\<name>"
QDPLATFORM_API std::u16string GetRoamingAppDataDirectory();  ///< "<profile>\AppData\Roaming"
QDPLATFORM_API std::u16string GetLocalAppDataDirectory();    ///< "<profile>\AppData\Local"
/// The low-integrity data folder, "<profile>\AppData\LocalLow".
QDPLATFORM_API std::u16string GetLocalLowAppDataDirectory();
/// The user's temporary folder, "<profile>\AppData\Local\Temp\".
QDPLATFORM_API std::u16string GetTempPath();

/// The machine root of the print server `sServer` (with or without the leading
/// "\\"): the folder "servers/<name>" of this machine's root, found without
/// regard to case, that holds a registry store ("registry") and is no link.
/// ERROR_SUCCESS; ERROR_INVALID_NAME for a name that is empty, "." or "..", or
/// holds a separator, a drive part or a character that file names may not
/// hold; ERROR_BAD_NETPATH when no such server exists. `oRoot` is left
/// unchanged on failure.
QDPLATFORM_API LSTATUS GetServerRoot(std::u16string_view sServer, std::filesystem::path& oRoot);

/// Turns an absolute Windows-form path ("X:\a\b", "X:/a/b", "\\?\X:\a") into
/// its real file below the machine root. A network path
/// ("\\server\share\a", "\\?\UNC\server\share\a") names a file of a print
/// server of this machine (GetServerRoot): the share "print$" is the server's
/// printer-driver folder ("C:\Windows\System32\spool\DRIVERS" of the server's
/// root), any other share the folder "shares/<share>" of the server's root
/// (found without regard to case); "." and ".." never climb above the share. Each existing
/// component is found without regard to case (the exact spelling first, else the first match in
/// listing order); missing components keep the spelling given, so the result
/// also names files yet to be created. "." and ".." are resolved as text and
/// never climb above the drive; trailing dots and spaces of a component are
/// dropped, as Windows drops them.
/// Returns ERROR_SUCCESS; ERROR_INVALID_NAME for a relative or drive-relative
/// path, an empty one, or a component with a character that file names may
/// not hold (< > : " | ? * and control characters), or a server or share name
/// that is not one plain name; ERROR_BAD_NETPATH for a network path without a
/// share or of a server that does not exist; ERROR_BAD_NET_NAME for a share
/// the server does not have; ERROR_FILENAME_EXCED_RANGE for a component over 255 units;
/// ERROR_PATH_NOT_FOUND when there is no machine root. `oRealPath` is left
/// unchanged on failure.
QDPLATFORM_API LSTATUS MapWindowsPath(std::u16string_view sWindowsPath,
                                      std::filesystem::path& oRealPath);

/// The path of the file or folder that an absolute Windows-form path
/// reaches, made of the very components MapWindowsPath walks ("." and ".."
/// resolved, trailing dots and spaces and empty components dropped, "\\?\"
/// and "\\?\UNC\" taken off, each name as the real file's name holds it),
/// spelt as given: "C:\Guarded\secret.bin", a drive's root "C:\", a network
/// path "\\server\share\...". The mapping's codes for text it refuses;
/// `sResolved` is left unchanged then. Reads nothing on disk.
QDPLATFORM_API LSTATUS GetResolvedWindowsPath(std::u16string_view sWindowsPath,
                                              std::u16string& sResolved);

/// The one name of the file or folder that a path reaches: its resolved path
/// upper-cased as the mapping compares names ("C:\GUARDED\SECRET.BIN"). Two
/// spellings that the mapping opens as one file have one name; the access
/// checks and the security records know a file by it.
QDPLATFORM_API LSTATUS GetCanonicalWindowsPath(std::u16string_view sWindowsPath,
                                               std::u16string& sCanonical);

/// The resolved (or canonical) path of the folder that holds the object of a
/// resolved (or canonical) path; empty for a drive's root and for a share.
QDPLATFORM_API std::u16string GetResolvedParent(std::u16string_view sResolved);

/// Forgets what the mapping kept of the real path (the components it found
/// with their exact spelling) and of everything below it. The platform's
/// operations that remove or move a file or folder call it; not exported.
void ForgetMappedPath(const std::filesystem::path& oRealPath);

/// The Windows form of a real path below the machine root's drives; empty for a
/// path outside them. The spelling is the real one.
QDPLATFORM_API std::u16string ToWindowsPath(const std::filesystem::path& oRealPath);

}  // namespace platform
