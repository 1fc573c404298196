// The delay loader as the core library carries it. The tests run in order in
// one process: the last one shuts the loader down.
#include "utilitiesstaticlib/dlldelayloader.h"

#include "platform/modules/moduleloader.h"
#include "platform/paths/windowspath.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

// The bindings take the address of the hook variable, not its value, so a hook installed after
// these globals are built is still found. Each library is loaded by the first call through one of
// its imports.
platform::DelayImportLibrary g_oOwnProbe("qdownprobe.dll", &g_pfnDelayLoadNotifyHook);
platform::DelayImport<int()> g_oOwnProbeValue(g_oOwnProbe, "QdDelayProbeValue");
platform::DelayImportLibrary g_oDriverProbe("qddriverprobe.dll", &g_pfnDelayLoadNotifyHook);
platform::DelayImport<int()> g_oDriverProbeValue(g_oDriverProbe, "QdDelayProbeValue");
platform::DelayImportLibrary g_oLoadedProbe("qddelayprobe.dll", &g_pfnDelayLoadNotifyHook);
platform::DelayImport<int(int, int)> g_oLoadedProbeAdd(g_oLoadedProbe, "QdDelayProbeAdd");
// No test supplies a file for this name, so every call through it ends in a load failure.
platform::DelayImportLibrary g_oMissing("qdnosuchlibrary.dll", &g_pfnDelayLoadNotifyHook);
platform::DelayImport<int()> g_oMissingValue(g_oMissing, "QdDelayProbeValue");

std::filesystem::path DriverThreeFolder()
{
    std::filesystem::path oFolder;
    // EXPECT is used because ASSERT cannot return from a function with a result.
    EXPECT_EQ(platform::MapWindowsPath(platform::GetPrinterDriverDirectory() + u"\\3", oFolder),
              ERROR_SUCCESS);
    std::filesystem::create_directories(oFolder);
    return oFolder;
}

std::filesystem::path ProgramFolder()
{
    // The link names the running executable, so the folder does not depend on the working
    // directory.
    return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

bool IsMapped(const std::filesystem::path& oFile)
{
    // RTLD_NOLOAD yields a handle only for a file already mapped, but that handle still adds a
    // reference. Without the dlclose below, this check would itself keep the library mapped past
    // ShutDown.
    void* pvHandle = dlopen(oFile.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (pvHandle == nullptr)
        return false;
    dlclose(pvHandle);
    return true;
}

TEST(DllDelayLoaderTest, TheLibraryEntryActivatedIt)
{
    EXPECT_TRUE(DllDelayLoader::Instance().IsActive());
    EXPECT_FALSE(DllDelayLoader::Instance().IsShutDown());
}

TEST(DllDelayLoaderTest, OwnFolderComesBeforeTheDriverFolder)
{
    // Puts the library in both folders, so the search order alone decides which copy is mapped.
    const std::filesystem::path oDriverCopy = DriverThreeFolder() / "libqdownprobe.so";
    std::filesystem::copy_file(ProgramFolder() / "libqdownprobe.so", oDriverCopy,
                               std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(g_oOwnProbeValue(), 42);
    EXPECT_TRUE(IsMapped(ProgramFolder() / "libqdownprobe.so"));
    EXPECT_FALSE(IsMapped(oDriverCopy));
}

TEST(DllDelayLoaderTest, DriverFolderWhenTheOwnFolderLacksIt)
{
    const std::filesystem::path oDriverCopy = DriverThreeFolder() / "libqddriverprobe.so";
    // The probe library is copied under a new name that the program's folder lacks, which leaves
    // the driver folder to supply it.
    std::filesystem::copy_file(platform::MapModuleName(u"qddelayprobe.dll"), oDriverCopy,
                               std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(g_oDriverProbeValue(), 42);
    EXPECT_TRUE(IsMapped(oDriverCopy));
}

TEST(DllDelayLoaderTest, ALibraryAlreadyInTheProcessIsTakenFromThere)
{
    HMODULE hProbe = platform::LoadLibrary(u"qddelayprobe.dll");
    ASSERT_NE(hProbe, nullptr);
    // The library is already loaded here, so the binding must end up on the same module; the
    // handle comparison below confirms it.
    EXPECT_EQ(g_oLoadedProbeAdd(40, 2), 42);
    EXPECT_EQ(platform::GetModuleHandle(u"qddelayprobe.dll"), hProbe);
    platform::FreeLibrary(hProbe);  // the reference just taken
    // A second binding of the same library: recorded once.
    platform::DelayImportLibrary oSecondBinding("qddelayprobe.dll", &g_pfnDelayLoadNotifyHook);
    platform::DelayImport<int()> oValue(oSecondBinding, "QdDelayProbeValue");
    EXPECT_EQ(oValue(), 42);
    // Unloading the binding does not remove the name from the loader's record, which still holds
    // it exactly once.
    oSecondBinding.Unload();
    const std::vector<std::string> vsLoaded = DllDelayLoader::Instance().GetLoadedLibraries();
    EXPECT_EQ(std::count(vsLoaded.begin(), vsLoaded.end(), "qddelayprobe.dll"), 1);
}

TEST(DllDelayLoaderTest, AMissingLibraryRaisesTheLoadFailureWithAnEmptyMessage)
{
    try
    {
        g_oMissingValue();
        ADD_FAILURE() << "no exception";
    }
    catch (const ExceptionDelayLoadDllLoadFailure& oException)
    {
        EXPECT_TRUE(oException.GetExceptionMesage().IsEmpty());
    }
    // The failed load leaves the binding unloaded, so the next test's calls try the load again.
    EXPECT_FALSE(g_oMissing.IsLoaded());
}

TEST(DllDelayLoaderTest, CopiesThatNeedTheSupportLibraryRaiseOnlyOnceTheyHaveIt)
{
    // With true, the hook stays quiet about a failed load until the support library is there, and
    // the platform's own DelayLoadFailure comes through. After the load below, the same call
    // raises the loader's exception.
    DllDelayLoader::Instance().Activate(true);
    EXPECT_THROW(g_oMissingValue(), platform::DelayLoadFailure);

    platform::DelayLoadInfo oInfo;
    oInfo.pszDll = "qdsupport.dll";
    HMODULE hSupport = static_cast<HMODULE>(
        DllDelayLoader::DelayLoadNotifyHook(platform::kDliNotePreLoadLibrary, &oInfo));
    ASSERT_NE(hSupport, nullptr);
    // No binding stands behind this direct hook call, so the test gives the handle back itself.
    // The name stays recorded, as the last test expects.
    platform::FreeLibrary(hSupport);
    EXPECT_THROW(g_oMissingValue(), ExceptionDelayLoadDllLoadFailure);
    // The loader is one instance for the whole process, so the setting is put back for the tests
    // that follow.
    DllDelayLoader::Instance().Activate(false);
}

TEST(DllDelayLoaderTest, OnlyThePreLoadNotificationIsHandled)
{
    platform::DelayLoadInfo oInfo;
    // Names a library that can be loaded, so a null result comes from the notification number and
    // not from a failed load.
    oInfo.pszDll = "qddelayprobe.dll";
    for (unsigned uNotification : {0u, 2u, 3u, 4u, 5u})
    {
        SCOPED_TRACE(uNotification);
        EXPECT_EQ(DllDelayLoader::DelayLoadNotifyHook(uNotification, &oInfo), nullptr);
    }
}

TEST(DllDelayLoaderTest, ShutDownUnloadsEveryRecordedLibraryAndStopsTheHook)
{
    // The names stand in the order of their first load, and the missing library is absent. The
    // list depends on all the earlier tests having run in this process.
    const std::vector<std::string> vsExpected = {"qdownprobe.dll", "qddriverprobe.dll",
                                                 "qddelayprobe.dll", "qdsupport.dll"};
    EXPECT_EQ(DllDelayLoader::Instance().GetLoadedLibraries(), vsExpected);

    DllDelayLoader::Instance().ShutDown();
    EXPECT_TRUE(DllDelayLoader::Instance().IsShutDown());
    EXPECT_FALSE(g_oOwnProbe.IsLoaded());
    EXPECT_FALSE(IsMapped(ProgramFolder() / "libqdownprobe.so"));
    EXPECT_FALSE(IsMapped(DriverThreeFolder() / "libqddriverprobe.so"));
    // Also shows that the earlier tests left no reference of their own behind.
    EXPECT_FALSE(IsMapped(platform::MapModuleName(u"qddelayprobe.dll")));

    platform::DelayLoadInfo oInfo;
    oInfo.pszDll = "qddelayprobe.dll";
    EXPECT_EQ(DllDelayLoader::DelayLoadNotifyHook(platform::kDliNotePreLoadLibrary, &oInfo),
              nullptr);
    // With the hook silent, the platform's own load still serves a later call.
    EXPECT_EQ(g_oLoadedProbeAdd(1, 2), 3);
    // This load came after ShutDown and went past the hook, so the test releases it itself.
    g_oLoadedProbe.Unload();
}

}  // namespace
