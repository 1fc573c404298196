// VFolder: static folder utilities: exists, create with ancestors, delete
// with contents, list child folders or files.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <vector>

/// Folder utilities over Windows-form paths. All members but the destructor
/// and Dump are static; nothing throws.
class QDSUPPORT_API VFolder
{
public:
    VFolder() = default;
    virtual ~VFolder() = default;
    VFolder(const VFolder&) = default;
    VFolder& operator=(const VFolder&) = default;

    /// Writes nothing.
    virtual void Dump() {}

    /// 1 for a folder; 0 for a file, a null or empty path, or a path that
    /// does not exist; -1 when the attributes cannot be read for another
    /// reason (a bad name, access denied).
    static int DoesFolderExist(const WCHAR* pszPath);
    /// OperatingSystem::CreateDirectoryW: true when the folder exists after.
    static bool CreateFolderAndItsAncestors(const CVString& sPath);
    /// OperatingSystem::DeleteDirectoryRecursively and its answer.
    static int DeleteFolderAndItsContents(const CVString& sPath, bool fRecurse);
    /// The full paths ("folder\name") of the child folders ("." and ".."
    /// left out), in listing order; a trailing backslash of `sFolder` is
    /// removed first. False, with `vsResult` empty, when the folder cannot be
    /// listed.
    static bool EnumChildFolders(CVString sFolder, std::vector<CVString>& vsResult);
    /// The same for the entries that are not folders.
    static bool EnumChildFiles(CVString sFolder, std::vector<CVString>& vsResult);

private:
    static bool EnumChildren(CVString sFolder, std::vector<CVString>& vsResult, bool fFolders);
};
