// Module loading over the dynamic linker.
#include "platform/modules/moduleloader.h"

#include "platform/core/lasterror.h"
#include "platform/core/text.h"
#include "platform/paths/windowspath.h"

#include <dlfcn.h>
#include <link.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace platform
{

namespace
{

// Kept per thread, as the last error is, so a failure on another thread does not replace the text.
thread_local std::string t_sLastLoadError;

void NoteLoadError(DWORD dwError)
{
    // dlerror hands out its message once and clears it, so the text is copied at the point of
    // failure; a second call would answer null.
    const char* pszError = dlerror();
    t_sLastLoadError = pszError != nullptr ? pszError : "";
    SetLastError(dwError);
}

bool IsSeparator(char16_t c)
{
    return c == u'\\' || c == u'/';
}

bool Exists(const std::filesystem::path& oFile)
{
    std::error_code oError;
    // The overload with an error code does not throw: a path that cannot be examined counts as
    // missing. A directory is refused as well.
    return std::filesystem::is_regular_file(oFile, oError);
}

std::filesystem::path ProgramFile()
{
    std::error_code oError;
    return std::filesystem::read_symlink("/proc/self/exe", oError);
}

std::u16string DriverThreeFolder()
{
    return GetPrinterDriverDirectory() + u"\\3";
}

// "x" -> "x.dll"; "x." -> "x" (a final dot means "no extension").
std::u16string WithExtension(std::u16string sFile)
{
    if (!sFile.empty() && sFile.back() == u'.')
    {
        sFile.pop_back();
        return sFile;
    }
    // Any dot counts as an extension: "x.drv" stays as it is.
    if (sFile.find(u'.') == std::u16string::npos)
        sFile += u".dll";
    return sFile;
}

// The built file of a ".dll" name: "QDEngine.DLL" -> "libqdengine.so".
std::string BuiltFileName(const std::u16string& sFile)
{
    // The length check demands a stem: ".dll" alone has no built file. An empty result tells
    // AddCandidates to try just the name as given.
    if (sFile.size() <= 4 || CompareUpperCase(sFile.substr(sFile.size() - 4), u".DLL") != 0)
        return {};
    std::u16string sStem = sFile.substr(0, sFile.size() - 4);
    for (char16_t& c : sStem)
    {
        // Lowers ASCII letters alone; other characters keep their case in the file name.
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    }
    return "lib" + Utf16ToUtf8(sStem) + ".so";
}

void AddCandidates(const std::filesystem::path& oFolder, const std::u16string& sFile,
                   std::vector<std::filesystem::path>& voCandidates)
{
    // The built name goes ahead of the literal one: "unidrvui.dll" gives "libunidrvui.so", then
    // "unidrvui.dll". LoadedFirstCandidate relies on this order.
    const std::string sBuilt = BuiltFileName(sFile);
    if (!sBuilt.empty())
        voCandidates.push_back(oFolder / sBuilt);
    voCandidates.push_back(oFolder / Utf16ToUtf8(sFile));
}

std::filesystem::path FirstExisting(const std::vector<std::filesystem::path>& voCandidates)
{
    for (const std::filesystem::path& oCandidate : voCandidates)
    {
        if (Exists(oCandidate))
            return oCandidate;
    }
    // With no file found, the first candidate is still returned, so that dlopen fails on a
    // definite path and leaves an error text for it.
    return voCandidates.empty() ? std::filesystem::path() : voCandidates.front();
}

// The real folder of a Windows-form folder; empty when it cannot be mapped.
std::filesystem::path RealFolder(std::u16string_view sFolder)
{
    std::filesystem::path oFolder;
    if (sFolder.size() == 2)  // "C:" means the drive's root here
        return MapWindowsPath(std::u16string(sFolder) + u"\\", oFolder) == ERROR_SUCCESS
                   ? oFolder
                   : std::filesystem::path();
    return MapWindowsPath(sFolder, oFolder) == ERROR_SUCCESS ? oFolder : std::filesystem::path();
}

HMODULE ProgramHandle()
{
    // Opened once and kept for the life of the process, so callers of this function must not close
    // the handle.
    static HMODULE const s_hProgram = dlopen(nullptr, RTLD_NOW);
    return s_hProgram;
}

// The loaded object that a handle names: a handle of the dynamic loader (with
// glibc, the object's link map) or, as Windows module handles are, the address
// the object is loaded at. Null for anything else, so that a stale or made-up
// handle is refused instead of being followed.
link_map* FindLoadedObject(HMODULE hModule)
{
    link_map* poMap = nullptr;
    if (hModule == nullptr || dlinfo(ProgramHandle(), RTLD_DI_LINKMAP, &poMap) != 0 ||
        poMap == nullptr)
        return nullptr;
    // The map obtained need not be the head of the list, so step back first; otherwise objects
    // ahead of it would be missed.
    while (poMap->l_prev != nullptr)
        poMap = poMap->l_prev;
    for (link_map* po = poMap; po != nullptr; po = po->l_next)
    {
        // Handles are compared as plain values and never followed, so a stale one simply matches
        // nothing.
        if (static_cast<void*>(po) == hModule)
            return po;
    }
    for (link_map* po = poMap; po != nullptr; po = po->l_next)
    {
        // Callers receive the link map and not the address, because dlsym and dlclose need the
        // loader's own handle.
        if (po->l_addr == reinterpret_cast<std::uintptr_t>(hModule) && po->l_addr != 0)
            return po;
    }
    return nullptr;
}

std::filesystem::path LinkMapFile(HMODULE hModule)
{
    const link_map* poMap = FindLoadedObject(hModule);
    if (poMap == nullptr)
        return {};
    // The main program has an empty name in the loader's list; its path is read from
    // /proc/self/exe instead.
    if (poMap->l_name == nullptr || poMap->l_name[0] == '\0')
        return ProgramFile();
    return poMap->l_name;
}

// The first candidate file of a bare module name ("unidrvui.dll": the built
// library in the library folder) when an object of exactly that file name is
// loaded; empty otherwise. A loaded module is answered by comparing names,
// without the file-system look-ups of the whole name mapping: that candidate
// is the one the mapping would choose, as a loaded file exists.
std::filesystem::path LoadedFirstCandidate(std::u16string_view sName)
{
    // Names with a drive or a folder are left to MapModuleName; the empty answer sends
    // GetModuleHandleEx there.
    if (sName.size() >= 2 && sName[1] == u':')
        return {};
    for (char16_t c : sName)
    {
        if (IsSeparator(c))
            return {};
    }
    const std::u16string sFile = WithExtension(std::u16string(sName));
    std::vector<std::filesystem::path> voCandidates;
    AddCandidates(GetLibraryFolder(), sFile, voCandidates);
    if (voCandidates.empty())
        return {};
    // The loader's list is walked under its lock, so that a module loaded or
    // unloaded meanwhile on another thread is never read half made.
    std::string sFirst = voCandidates.front().native();
    // A nonzero answer stops the walk, and dl_iterate_phdr passes it on; zero below therefore
    // means that no loaded object matched.
    const auto fnMatches = [](dl_phdr_info* poInfo, std::size_t, void* pvFirst) -> int
    {
        return poInfo->dlpi_name != nullptr &&
                       *static_cast<const std::string*>(pvFirst) == poInfo->dlpi_name
                   ? 1
                   : 0;
    };
    if (dl_iterate_phdr(fnMatches, &sFirst) == 0)
        return {};
    return voCandidates.front();
}

}  // namespace

std::filesystem::path GetLibraryFolder()
{
    // Worked out once, on the first call; later calls return the same folder.
    static const std::filesystem::path s_oFolder = []
    {
        Dl_info oInfo;
        std::error_code oError;
        if (dladdr(reinterpret_cast<void*>(&GetLibraryFolder), &oInfo) != 0 &&
            oInfo.dli_fname != nullptr)
        {
            const std::filesystem::path oOwn =
                std::filesystem::weakly_canonical(oInfo.dli_fname, oError);
            // Taken when this code lives in the shared library of that name. Otherwise the program
            // decides: for /opt/x/bin/app it is /opt/x/lib if that folder exists, else /opt/x/bin.
            if (oOwn.filename() == "libqdplatform.so")
                return oOwn.parent_path();
        }
        std::filesystem::path oProgramFolder = ProgramFile().parent_path();
        std::filesystem::path oBeside = oProgramFolder.parent_path() / "lib";
        if (std::filesystem::is_directory(oBeside, oError))
            return oBeside;
        return oProgramFolder;
    }();
    return s_oFolder;
}

std::filesystem::path MapModuleName(std::u16string_view sName)
{
    std::size_t iLastSeparator = std::u16string_view::npos;
    for (std::size_t i = 0; i < sName.size(); ++i)
    {
        if (IsSeparator(sName[i]))
            iLastSeparator = i;
    }
    std::vector<std::filesystem::path> voCandidates;
    if (iLastSeparator == std::u16string_view::npos)
    {
        if (sName.size() >= 2 && sName[1] == u':')
            return {};  // "C:name" is relative to a drive's current folder
        const std::u16string sFile = WithExtension(std::u16string(sName));
        // A bare name is sought in the library folder first and then in the driver folder, so a
        // file in the former hides one of the same name in the latter.
        AddCandidates(GetLibraryFolder(), sFile, voCandidates);
        const std::filesystem::path oDriverFolder = RealFolder(DriverThreeFolder());
        if (!oDriverFolder.empty())
            AddCandidates(oDriverFolder, sFile, voCandidates);
        return FirstExisting(voCandidates);
    }

    const std::u16string_view sFolder = sName.substr(0, iLastSeparator);
    const std::u16string sFile = WithExtension(std::u16string(sName.substr(iLastSeparator + 1)));
    if (sFile.empty())
        return {};
    // A leading slash marks a real path that needs no drive mapping: "/opt/x/y.dll" tries
    // "/opt/x/liby.so", then "/opt/x/y.dll".
    if (sName[0] == u'/')
    {
        AddCandidates(std::filesystem::path(Utf16ToUtf8(sFolder)), sFile, voCandidates);
        return FirstExisting(voCandidates);
    }
    // GetModuleFileName reports built libraries as lying in the driver folder. Looking in the
    // library folder first lets such a reported name lead back to the same file.
    if (CompareUpperCase(sFolder, DriverThreeFolder()) == 0)
        AddCandidates(GetLibraryFolder(), sFile, voCandidates);
    const std::filesystem::path oFolder = RealFolder(sFolder);
    // A folder that cannot be mapped is fatal only if the library folder has supplied no
    // candidates either.
    if (oFolder.empty() && voCandidates.empty())
        return {};
    if (!oFolder.empty())
        AddCandidates(oFolder, sFile, voCandidates);
    return FirstExisting(voCandidates);
}

HMODULE LoadLibrary(std::u16string_view sName)
{
    const std::filesystem::path oFile = MapModuleName(sName);
    if (oFile.empty())
    {
        t_sLastLoadError = "the module name cannot be mapped to a file";
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    // Drops a message left by an earlier call, so that the text noted on failure belongs to this
    // load.
    dlerror();
    // RTLD_NOW makes an unresolved symbol fail here and not at some later call; RTLD_LOCAL keeps
    // the module's symbols from resolving those of modules loaded afterwards.
    HMODULE hModule = dlopen(oFile.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (hModule == nullptr)
        NoteLoadError(ERROR_MOD_NOT_FOUND);
    return hModule;
}

bool FreeLibrary(HMODULE hModule)
{
    // Turns a load address into the loader's handle and refuses unknown values before dlclose sees
    // them.
    hModule = FindLoadedObject(hModule);
    if (hModule == nullptr)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    if (dlclose(hModule) != 0)
    {
        NoteLoadError(ERROR_INVALID_HANDLE);
        return false;
    }
    return true;
}

void* GetProcAddress(HMODULE hModule, const char* pszSymbol)
{
    hModule = FindLoadedObject(hModule);
    if (hModule == nullptr || pszSymbol == nullptr)
    {
        // If both arguments are bad, the handle's error is the one reported.
        SetLastError(hModule == nullptr ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    dlerror();
    void* pvSymbol = dlsym(hModule, pszSymbol);
    if (pvSymbol == nullptr)
        NoteLoadError(ERROR_PROC_NOT_FOUND);
    return pvSymbol;
}

std::string GetLastLoadErrorText()
{
    return t_sLastLoadError;
}

HMODULE GetModuleHandleEx(std::u16string_view sName)
{
    if (sName.empty())
        return dlopen(nullptr, RTLD_NOW);
    std::filesystem::path oFile = LoadedFirstCandidate(sName);
    if (oFile.empty())
        oFile = MapModuleName(sName);
    // RTLD_NOLOAD never loads a file, but success adds a reference, which the caller owns and
    // gives back with FreeLibrary. GetModuleHandle does so at once and returns a borrowed handle.
    HMODULE hModule = oFile.empty() ? nullptr : dlopen(oFile.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (hModule == nullptr)
    {
        t_sLastLoadError = "the module is not loaded";
        SetLastError(ERROR_MOD_NOT_FOUND);
    }
    return hModule;
}

HMODULE GetModuleHandle(std::u16string_view sName)
{
    if (sName.empty())
        return ProgramHandle();
    HMODULE hModule = GetModuleHandleEx(sName);
    // The handle is valid only while someone else keeps the module loaded; callers must not free
    // it.
    if (hModule != nullptr)
        dlclose(hModule);  // the module stays loaded through its other references
    return hModule;
}

HMODULE GetModuleHandleFromAddress(const void* pvAddress)
{
    Dl_info oInfo;
    if (pvAddress != nullptr && dladdr(pvAddress, &oInfo) != 0 && oInfo.dli_fname != nullptr)
    {
        // Opening by name turns the object that contains the address into a handle, borrowed like
        // that of GetModuleHandle. A null address, or one in no loaded object, ends at the
        // program's handle.
        if (HMODULE hModule = dlopen(oInfo.dli_fname, RTLD_NOW | RTLD_NOLOAD))
        {
            dlclose(hModule);
            return hModule;
        }
    }
    return ProgramHandle();
}

std::u16string GetModuleFileName(HMODULE hModule)
{
    const std::filesystem::path oFile = LinkMapFile(hModule == nullptr ? ProgramHandle() : hModule);
    if (oFile.empty())
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return {};
    }
    std::error_code oError;
    // Resolves symbolic links, so that the parent folder can be compared with the library folder.
    const std::filesystem::path oReal = std::filesystem::weakly_canonical(oFile, oError);
    const std::string sFileName = oReal.filename().native();
    // "libunidrvui.so" has 14 characters; without "lib" and ".so" the 8 of "unidrvui" remain,
    // reported as "unidrvui.dll" in the driver folder. More than 6 characters are required, so
    // "lib.so", with no stem, is not translated.
    if (oReal.parent_path() == GetLibraryFolder() && sFileName.size() > 6 &&
        sFileName.compare(0, 3, "lib") == 0 &&
        sFileName.compare(sFileName.size() - 3, 3, ".so") == 0)
        return DriverThreeFolder() + u"\\" +
               Utf8ToUtf16(sFileName.substr(3, sFileName.size() - 6)) + u".dll";
    std::u16string sWindows = ToWindowsPath(oReal);
    if (!sWindows.empty())
        return sWindows;
    // A file without a Windows form is reported by its real path, which MapModuleName accepts
    // because of the leading slash.
    return Utf8ToUtf16(oReal.native());
}

HMODULE LoadLibraryFromSearchPath(HMODULE hCaller, std::u16string_view sName)
{
    // Tries a loaded module first, then the caller's folder, then the driver folder. Each way of
    // succeeding gives the caller a reference of its own to free.
    if (HMODULE hLoaded = GetModuleHandleEx(sName))
        return hLoaded;
    const std::u16string sCaller = GetModuleFileName(hCaller);
    std::size_t iCut = std::u16string::npos;
    for (std::size_t i = 0; i < sCaller.size(); ++i)
    {
        if (IsSeparator(sCaller[i]))
            iCut = i;
    }
    if (iCut != std::u16string::npos)
    {
        // The cut keeps the separator: a caller "C:\dir\a.dll" and the name "b.dll" give
        // "C:\dir\b.dll". A caller whose file is unknown has no separator and skips this step.
        if (HMODULE hModule = LoadLibrary(sCaller.substr(0, iCut + 1) + std::u16string(sName)))
            return hModule;
    }
    // As the last attempt, this one determines the error and the text that the caller sees when
    // nothing is found.
    return LoadLibrary(DriverThreeFolder() + u"\\" + std::u16string(sName));
}

}  // namespace platform
