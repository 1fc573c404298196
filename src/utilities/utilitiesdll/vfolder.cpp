// VFolder: folder tests and listings over the platform's paths.
#include "utilities/utilitiesdll/vfolder.h"

#include "environment/operatingsystem.h"
#include "platform/files/fileoperations.h"
#include "platform/paths/windowspath.h"

#include <utility>

int VFolder::DoesFolderExist(const WCHAR* pszPath)
{
    if (pszPath == nullptr || *pszPath == 0)
        return 0;
    DWORD dwAttributes = 0;
    const LSTATUS lStatus = platform::GetFileAttributes(pszPath, dwAttributes);
    if (lStatus == ERROR_SUCCESS)
        return (dwAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? 1 : 0;
    return lStatus == ERROR_FILE_NOT_FOUND || lStatus == ERROR_PATH_NOT_FOUND ? 0 : -1;
}

bool VFolder::CreateFolderAndItsAncestors(const CVString& sPath)
{
    return OperatingSystem::CreateDirectoryW(sPath);
}

int VFolder::DeleteFolderAndItsContents(const CVString& sPath, bool fRecurse)
{
    return OperatingSystem::DeleteDirectoryRecursively(sPath, fRecurse);
}

bool VFolder::EnumChildFolders(CVString sFolder, std::vector<CVString>& vsResult)
{
    return EnumChildren(std::move(sFolder), vsResult, true);
}

bool VFolder::EnumChildFiles(CVString sFolder, std::vector<CVString>& vsResult)
{
    return EnumChildren(std::move(sFolder), vsResult, false);
}

bool VFolder::EnumChildren(CVString sFolder, std::vector<CVString>& vsResult, bool fFolders)
{
    vsResult.clear();
    OperatingSystem::RemoveTrailingBackslashIfPresent(sFolder);
    std::vector<platform::DirectoryEntry> voEntries;
    if (platform::ListDirectory(sFolder.GetView(), voEntries) != ERROR_SUCCESS)
        return false;
    for (const platform::DirectoryEntry& oEntry : voEntries)
    {
        const bool fIsFolder = (oEntry.dwAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (fIsFolder != fFolders || oEntry.sName == u"." || oEntry.sName == u"..")
            continue;
        vsResult.push_back(
            CVString::Format(u"%s\\%s", sFolder.GetString(),
                             CVString(std::u16string_view(oEntry.sName)).GetString()));
    }
    return true;
}
