// OperatingSystem: version, module names and system folders.
#include "environment/operatingsystem.h"

#include "platform/modules/moduleloader.h"
#include "platform/paths/windowspath.h"

#include <string>

OperatingSystem::OperatingSystem() : m_uiAnsiCodePage(1252), m_wUserDefaultLanguage(0x0409) {}

bool OperatingSystem::IsOsVersionGreaterThanOrEqual(DWORD dwMajor, DWORD dwMinor)
{
    return s_dwMajorVersion > dwMajor ||
           (s_dwMajorVersion == dwMajor && s_dwMinorVersion >= dwMinor);
}

CVString OperatingSystem::GetNameOfModule(bool bFullPath) const
{
    const std::u16string sPath = platform::GetModuleFileName(nullptr);
    if (bFullPath)
        return CVString(std::u16string_view(sPath));
    // The program may live outside the machine root, with a real path.
    const std::size_t nSeparator = sPath.find_last_of(u"\\/");
    return CVString(
        std::u16string_view(sPath).substr(nSeparator == std::u16string::npos ? 0 : nSeparator + 1));
}

void OperatingSystem::RemoveTrailingBackslashIfPresent(CVString& sPath)
{
    const int iLength = sPath.GetLength();
    if (iLength > 0 && sPath[iLength - 1] == u'\\')
        sPath = sPath.Left(iLength - 1);
}

CVString OperatingSystem::GetSystemDirectoryW()
{
    return CVString(std::u16string_view(platform::GetSystemDirectory()));
}
