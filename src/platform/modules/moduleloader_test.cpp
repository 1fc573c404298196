// Module names, loading built libraries and the delay loader's search order.
#include "platform/modules/moduleloader.h"

#include "platform/core/lasterror.h"
#include "platform/paths/windowspath.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>

namespace platform
{
namespace
{

namespace fs = std::filesystem;

const std::u16string kDriverThree = u"C:\\Windows\\System32\\spool\\DRIVERS\\x64\\3";

fs::path DriverThreeReal()
{
    fs::path oReal;
    EXPECT_EQ(MapWindowsPath(kDriverThree, oReal), ERROR_SUCCESS);
    return oReal;
}

// A copy of a small system library (zlib: no thread-local storage, nothing
// but the C library beneath it), to load under another name.
void CopyLibrary(const fs::path& oTarget)
{
    void* pvZlib = dlopen("libz.so.1", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(pvZlib, nullptr) << dlerror();
    link_map* poMap = nullptr;
    ASSERT_EQ(dlinfo(pvZlib, RTLD_DI_LINKMAP, &poMap), 0);
    const fs::path oSource = fs::canonical(poMap->l_name);
    dlclose(pvZlib);
    fs::create_directories(oTarget.parent_path());
    fs::copy_file(oSource, oTarget, fs::copy_options::overwrite_existing);
}

TEST(ModuleLoaderTest, LibraryFolderHoldsTheBuiltLibraries)
{
    EXPECT_TRUE(fs::is_regular_file(GetLibraryFolder() / "libqdplatform.so"));
}

TEST(ModuleLoaderTest, MapsWindowsNamesToBuiltFiles)
{
    const fs::path oLib = GetLibraryFolder();
    static const struct
    {
        const char* pszCase;
        std::u16string_view sName;
        const char* pszFile;  // in the library folder
    } s_aCases[] = {
        {"bare name", u"qdplatform.dll", "libqdplatform.so"},
        {"any case", u"QDPlatform.DLL", "libqdplatform.so"},
        {"no extension gets .dll", u"qdplatform", "libqdplatform.so"},
        {"driver folder looks in the library folder first",
         u"C:\\Windows\\System32\\spool\\DRIVERS\\x64\\3\\qdplatform.dll", "libqdplatform.so"},
        {"driver folder in another case",
         u"c:\\windows\\system32\\SPOOL\\drivers\\X64\\3\\qdplatform.dll", "libqdplatform.so"},
        {"missing library: first candidate", u"qdnosuch.dll", "libqdnosuch.so"},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        EXPECT_EQ(MapModuleName(oCase.sName), oLib / oCase.pszFile);
    }

    fs::path oProgramData;
    ASSERT_EQ(MapWindowsPath(u"C:\\ProgramData\\Velkor", oProgramData), ERROR_SUCCESS);
    EXPECT_EQ(MapModuleName(u"C:\\ProgramData\\Velkor\\qdlang.dll"), oProgramData / "libqdlang.so");
    EXPECT_EQ(MapModuleName(u"C:\\ProgramData\\Velkor\\data.bin"), oProgramData / "data.bin");
    EXPECT_EQ(MapModuleName(u"C:\\ProgramData\\Velkor\\noext."), oProgramData / "noext");
    EXPECT_EQ(MapModuleName(u"/opt/lib/qdx.dll"), fs::path("/opt/lib/libqdx.so"));
    EXPECT_EQ(MapModuleName(u"relative\\qdx.dll"), fs::path());
    EXPECT_EQ(MapModuleName(u"C:qdx.dll"), fs::path());
}

TEST(ModuleLoaderTest, LoadsABuiltLibraryByItsWindowsName)
{
    HMODULE hModule = LoadLibrary(u"qdplatform.dll");
    ASSERT_NE(hModule, nullptr) << GetLastLoadErrorText();
    EXPECT_EQ(GetModuleFileName(hModule), kDriverThree + u"\\qdplatform.dll");
    EXPECT_NE(GetProcAddress(hModule, "_ZN8platform12GetLastErrorEv"), nullptr);
    EXPECT_EQ(GetModuleHandle(u"QDPLATFORM.DLL"), hModule);

    EXPECT_EQ(GetProcAddress(hModule, "NoSuchExport"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    EXPECT_FALSE(GetLastLoadErrorText().empty());
    EXPECT_TRUE(FreeLibrary(hModule));
}

TEST(ModuleLoaderTest, MissingModulesAndBadHandlesFail)
{
    SetLastError(0);
    EXPECT_EQ(LoadLibrary(u"qdnosuch.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    EXPECT_EQ(LoadLibrary(u"relative\\x.dll"), nullptr);
    EXPECT_EQ(GetModuleHandle(u"qdnosuch.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    int iNotAModule = 0;
    for (HMODULE hBad : {static_cast<HMODULE>(nullptr), static_cast<HMODULE>(&iNotAModule)})
    {
        SetLastError(0);
        EXPECT_EQ(GetProcAddress(hBad, "x"), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        EXPECT_FALSE(FreeLibrary(hBad));
        if (hBad != nullptr)  // null is the program here
        {
            EXPECT_EQ(GetModuleFileName(hBad), u"");
        }
    }
}

TEST(ModuleLoaderTest, ProgramAndAddressesHaveTheirModules)
{
    EXPECT_EQ(GetModuleHandle(u""), GetModuleHandleFromAddress(nullptr));
    // This test's code is part of the program.
    const std::u16string sProgram = GetModuleFileName(nullptr);
    EXPECT_EQ(GetModuleFileName(GetModuleHandleFromAddress(reinterpret_cast<void*>(&CopyLibrary))),
              sProgram);
    EXPECT_NE(sProgram.find(u"qdplatform_tests"), std::u16string::npos);

    // A library's data address names the library.
    HMODULE hModule = LoadLibrary(u"qdplatform.dll");
    ASSERT_NE(hModule, nullptr);
    void* pvExport = GetProcAddress(hModule, "_ZN8platform12GetLastErrorEv");
    EXPECT_EQ(GetModuleHandleFromAddress(pvExport), hModule);
    // The load address names the module as well, as Windows module handles do.
    Dl_info oInfo;
    ASSERT_NE(dladdr(pvExport, &oInfo), 0);
    EXPECT_EQ(GetModuleFileName(oInfo.dli_fbase), GetModuleFileName(hModule));
    EXPECT_EQ(GetProcAddress(oInfo.dli_fbase, "_ZN8platform12GetLastErrorEv"), pvExport);
    FreeLibrary(hModule);
}

TEST(ModuleLoaderTest, BareNamesFindModulesOnlyWhileTheyAreLoaded)
{
    // A library of the library folder, loaded for the whole run.
    HMODULE hPlatform = LoadLibrary(u"qdplatform.dll");
    ASSERT_NE(hPlatform, nullptr) << GetLastLoadErrorText();
    EXPECT_EQ(GetModuleHandle(u"QDPlatform"), hPlatform);

    // One of the driver folder alone: found by its bare name while loaded,
    // not once it is unloaded.
    CopyLibrary(DriverThreeReal() / "qdbareonly.dll");
    EXPECT_EQ(GetModuleHandle(u"qdbareonly.dll"), nullptr);
    HMODULE hModule = LoadLibrary(u"qdbareonly.dll");
    ASSERT_NE(hModule, nullptr) << GetLastLoadErrorText();
    EXPECT_EQ(GetModuleHandle(u"qdbareonly.dll"), hModule);
    EXPECT_TRUE(FreeLibrary(hModule));
    SetLastError(0);
    EXPECT_EQ(GetModuleHandle(u"qdbareonly.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    EXPECT_TRUE(FreeLibrary(hPlatform));
}

TEST(ModuleLoaderTest, DelayLoadSearchesTheOwnFolderThenTheDriverFolder)
{
    // The caller: a library below the machine root, in C:\Own.
    fs::path oOwn;
    ASSERT_EQ(MapWindowsPath(u"C:\\Own", oOwn), ERROR_SUCCESS);
    CopyLibrary(oOwn / "libqdcaller.so");
    CopyLibrary(oOwn / "libqdboth.so");
    CopyLibrary(DriverThreeReal() / "qdboth.dll");
    CopyLibrary(DriverThreeReal() / "qddriveronly.dll");

    HMODULE hCaller = LoadLibrary(u"C:\\Own\\qdcaller.dll");
    ASSERT_NE(hCaller, nullptr) << GetLastLoadErrorText();
    EXPECT_EQ(GetModuleFileName(hCaller), u"C:\\Own\\libqdcaller.so");

    HMODULE hBoth = LoadLibraryFromSearchPath(hCaller, u"qdboth.dll");
    ASSERT_NE(hBoth, nullptr) << GetLastLoadErrorText();
    EXPECT_EQ(GetModuleFileName(hBoth), u"C:\\Own\\libqdboth.so");

    HMODULE hDriverOnly = LoadLibraryFromSearchPath(hCaller, u"qddriveronly.dll");
    ASSERT_NE(hDriverOnly, nullptr) << GetLastLoadErrorText();
    EXPECT_EQ(GetModuleFileName(hDriverOnly), kDriverThree + u"\\qddriveronly.dll");

    // Loaded already: a reference on the same module.
    HMODULE hAgain = LoadLibraryFromSearchPath(nullptr, u"qdplatform.dll");
    ASSERT_NE(hAgain, nullptr) << GetLastLoadErrorText();
    EXPECT_EQ(LoadLibraryFromSearchPath(hCaller, u"qdplatform.dll"), hAgain);

    SetLastError(0);
    EXPECT_EQ(LoadLibraryFromSearchPath(hCaller, u"qdnowhere.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));

    for (HMODULE h : {hAgain, hAgain, hDriverOnly, hBoth, hCaller})
        EXPECT_TRUE(FreeLibrary(h));
}

}  // namespace
}  // namespace platform
