// The host program: plays the print system on a machine root of its own. It
// loads the driver's libraries by their Windows module names, as the print
// system would, and reports what it did; the print-system flows join it as the
// libraries gain them.
#include "platform/core/text.h"
#include "platform/modules/moduleloader.h"

#include <cstdio>
#include <string>

int main()
{
    int iResult = 0;
    for (const char16_t* pszName :
         {u"qdsupport.dll", u"qdengine.dll", u"qdticket.dll", u"qdrender.dll", u"qdui.dll"})
    {
        HMODULE hModule = platform::LoadLibrary(pszName);
        const std::string sName = platform::Utf16ToUtf8(pszName);
        if (hModule == nullptr)
        {
            std::printf("%-14s %s\n", sName.c_str(), platform::GetLastLoadErrorText().c_str());
            iResult = 1;
            continue;
        }
        std::printf("%-14s loaded as %s\n", sName.c_str(),
                    platform::Utf16ToUtf8(platform::GetModuleFileName(hModule)).c_str());
        platform::FreeLibrary(hModule);
    }
    return iResult;
}
