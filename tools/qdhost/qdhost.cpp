// The host program: plays the print system on a machine root of its own. It
// loads the driver's libraries as the print system would and reports what it
// did; the print-system flows join it as the libraries gain them.
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <string>

int main(int /*argc*/, char** argv)
{
    const std::filesystem::path oLibFolder =
        std::filesystem::canonical(argv[0]).parent_path().parent_path() / "lib";
    int iResult = 0;
    for (const char* pszName : {"qdsupport", "qdengine", "qdticket", "qdrender", "qdui"})
    {
        const std::string sFile = (oLibFolder / ("lib" + std::string(pszName) + ".so")).string();
        void* pModule = dlopen(sFile.c_str(), RTLD_NOW | RTLD_LOCAL);
        std::printf("%-10s %s\n", pszName, pModule != nullptr ? "loaded" : dlerror());
        if (pModule == nullptr)
            iResult = 1;
        else
            dlclose(pModule);
    }
    return iResult;
}
