// The environment queries of the watermark records.
#include "environment/operatingsystem.h"
#include "platform/files/file.h"
#include "platform/files/fileoperations.h"
#include "platform/paths/windowspath.h"
#include "renderingutilities/watermark/watermarkenvironment_internal.h"

#include <atomic>
#include <random>

namespace
{

std::function<DWORD(HANDLE, DWORD)>& CapabilityOverride()
{
    static std::function<DWORD(HANDLE, DWORD)> s_fn;
    return s_fn;
}

std::function<bool()>& EnglishPaperOverride()
{
    static std::function<bool()> s_fn;
    return s_fn;
}

}  // namespace

DWORD WatermarkEnvironment::GetDriverCapability(HANDLE hPrinter, DWORD dwMask)
{
    if (CapabilityOverride())
        return CapabilityOverride()(hPrinter, dwMask);
    // No driver capability store is reachable from this library yet: the
    // printer is taken as a colour device, so colour stays as requested.
    return dwMask & 0x800;
}

bool WatermarkEnvironment::UseEnglishPaperSizes()
{
    if (EnglishPaperOverride())
        return EnglishPaperOverride()();
    // Countries of Letter-based sizes by the user's language: the United
    // States, Canada, Mexico, Chile, Colombia, Venezuela, the Philippines.
    switch (OperatingSystem().GetUserDefaultLanguage())
    {
        case 0x0409:
        case 0x1009:
        case 0x0C0C:
        case 0x080A:
        case 0x340A:
        case 0x240A:
        case 0x200A:
        case 0x3409:
            return true;
        default:
            return false;
    }
}

void WatermarkEnvironment::SetForTesting(std::function<DWORD(HANDLE, DWORD)> fnCapability,
                                         std::function<bool()> fnEnglishPaper)
{
    CapabilityOverride() = std::move(fnCapability);
    EnglishPaperOverride() = std::move(fnEnglishPaper);
}

CVString WatermarkEnvironment::GetTempFileNameW(const char16_t* pszPrefix)
{
    static std::atomic<unsigned> s_uCounter{0};
    const std::u16string sFolder = platform::GetLocalAppDataDirectory() + u"\\Temp";
    if (platform::CreateDirectoryTree(sFolder) != ERROR_SUCCESS)
        return CVString();
    std::random_device oRandom;
    for (int iTry = 0; iTry < 100; ++iTry)
    {
        const unsigned uNumber = (oRandom() ^ (s_uCounter++ * 0x9E3779B9u)) & 0xFFFFu;
        const CVString sName =
            CVString::Format(u"%s\\%s%X.tmp", sFolder.c_str(), pszPrefix, uNumber);
        platform::File oFile;
        if (platform::File::Open(sName.GetView(), platform::GENERIC_WRITE, platform::CREATE_NEW,
                                 oFile) == ERROR_SUCCESS)
            return sName;
    }
    return CVString();
}
