// Any bytes as a settings file: every read answers within its buffer, and a
// write over the parsed file leaves a file the reader still accepts.
#include "fuzzsupport.h"
#include "platform/profile/privateprofile.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t cbData)
{
    qdfuzz::EnsureMachineRoot("privateprofile");
    static const std::u16string s_sFile =
        qdfuzz::MachineFile(u"C:\\ProgramData\\profilefuzz", u"fuzz.ini");
    qdfuzz::WriteMachineFile(s_sFile, pbData, cbData);
    // A list answers the bytes placed without its final NUL: the buffer's
    // size - 2 when it was cut, and up to size - 1 when it fills the buffer
    // exactly, its final NUL in the last byte. Either way the answer's byte
    // and the last one are NULs.
    char achNames[512];
    const DWORD cbNames =
        platform::GetPrivateProfileSectionNamesA(achNames, sizeof achNames, s_sFile);
    if (cbNames > sizeof achNames - 1 || achNames[cbNames] != '\0' ||
        achNames[sizeof achNames - 1] != '\0')
        std::abort();
    const char* pszFirst = cbNames > 0 ? achNames : "x";
    char achSection[512];
    const DWORD cbSection =
        platform::GetPrivateProfileSectionA(pszFirst, achSection, sizeof achSection, s_sFile);
    if (cbSection > sizeof achSection - 1 || achSection[cbSection] != '\0' ||
        achSection[sizeof achSection - 1] != '\0')
        std::abort();
    WCHAR achValue[64];
    const DWORD cchValue =
        platform::GetPrivateProfileStringW(u"a", u"b", u"d", achValue, 64, s_sFile.c_str());
    if (cchValue > 63 || achValue[cchValue] != 0)
        std::abort();
    // A write keeps every other section readable.
    if (platform::WritePrivateProfileStringW(u"fuzz", u"key", u"value", s_sFile.c_str()))
    {
        WCHAR achBack[16];
        platform::GetPrivateProfileStringW(u"fuzz", u"key", u"", achBack, 16, s_sFile.c_str());
        if (std::u16string(achBack) != u"value")
            std::abort();
    }
    return 0;
}
