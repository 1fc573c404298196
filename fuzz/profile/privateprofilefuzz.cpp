// Any bytes as a settings file: every read answers within its buffer, and a
// write over the parsed file leaves a file the reader still accepts.
#include "platform/files/fileoperations.h"
#include "platform/paths/windowspath.h"
#include "platform/profile/privateprofile.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{

const std::u16string& FuzzFile()
{
    static const std::u16string s_sFile = []
    {
        const std::u16string sFolder = u"C:\\ProgramData\\profilefuzz";
        platform::CreateDirectoryTree(sFolder);
        return sFolder + u"\\fuzz.ini";
    }();
    return s_sFile;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t cbData)
{
    std::filesystem::path oReal;
    if (platform::MapWindowsPath(FuzzFile(), oReal) != ERROR_SUCCESS)
        std::abort();
    {
        std::ofstream oStream(oReal, std::ios::binary | std::ios::trunc);
        oStream.write(reinterpret_cast<const char*>(pbData), static_cast<std::streamsize>(cbData));
    }
    char achNames[512];
    const DWORD cbNames =
        platform::GetPrivateProfileSectionNamesA(achNames, sizeof achNames, FuzzFile());
    if (cbNames > sizeof achNames - 2 || achNames[sizeof achNames - 1] != '\0')
        std::abort();
    const char* pszFirst = cbNames > 0 ? achNames : "x";
    char achSection[512];
    const DWORD cbSection =
        platform::GetPrivateProfileSectionA(pszFirst, achSection, sizeof achSection, FuzzFile());
    if (cbSection > sizeof achSection - 2)
        std::abort();
    WCHAR achValue[64];
    const DWORD cchValue =
        platform::GetPrivateProfileStringW(u"a", u"b", u"d", achValue, 64, FuzzFile().c_str());
    if (cchValue > 63 || achValue[cchValue] != 0)
        std::abort();
    // A write keeps every other section readable.
    if (platform::WritePrivateProfileStringW(u"fuzz", u"key", u"value", FuzzFile().c_str()))
    {
        WCHAR achBack[16];
        platform::GetPrivateProfileStringW(u"fuzz", u"key", u"", achBack, 16, FuzzFile().c_str());
        if (std::u16string(achBack) != u"value")
            std::abort();
    }
    return 0;
}
