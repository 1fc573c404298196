// Tests of the removal of per-printer keys and cache files: printers
// installed, deleted after a sweep saw them, and never seen, with their keys
// in the user's base key and the low-integrity key and folder; names that
// would lead out of the printer's own key or folder.
#include "environment/productdata.h"
#include "environment/user.h"
#include "platform/paths/windowspath.h"
#include "platform/printsystem/printsystem.h"
#include "platform/sync/namedmutex.h"
#include "platform/testing/memoryregistrystore.h"
#include "platform/testing/scopedregistrystore.h"
#include "support/printsystemseed_testsupport.h"
#include "utilities/registry/registrykey.h"
#include "utilities/utilitiesdll/vmutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>

namespace
{

// MapWindowsPath fills oPath with the place in the host's file system that stands for the Windows
// path, so std::filesystem can look at the same files the collector works on.
std::filesystem::path RealPath(const CVString& sWindowsPath)
{
    std::filesystem::path oPath;
    platform::MapWindowsPath(std::u16string_view(sWindowsPath), oPath);
    return oPath;
}

/// The places a printer's data is kept in, for the key name sKey.
CVString UserKey(const CVString& sKey)
{
    // Plain concatenation works only because the base path ends in a backslash: "...\V5.0\" +
    // "Hall" gives "...\V5.0\Hall".
    return User::GetUserBasePathFromRegistry(true) + sKey;
}
CVString LowKey(const CVString& sKey)
{
    return User::GetCurrentUsersLowIntegrityRegKeyName() + sKey;
}
CVString LowFolder(const CVString& sKey)
{
    return User::GetCurrentUsersLowIntegrityFolderPath(false) + sKey;
}

void MakeKey(HKEY hRoot, const CVString& sPath)
{
    RegistryKey oRoot(hRoot, false);
    RegistryKey oKey =
        RegistryKey::CreateRegistryKey(oRoot, sPath, platform::KEY_ALL_ACCESS, false);
    oKey.SetStringValue(u"Kept", u"x");
}

// Opens for reading and never creates, so asking leaves the store as it was.
bool KeyExists(HKEY hRoot, const CVString& sPath)
{
    RegistryKey oRoot(hRoot, false);
    RegistryKey oKey(nullptr, false);
    return RegistryKey::OpenRegistryKey(oKey, oRoot, sPath, platform::KEY_READ);
}

/// A printer's data in all three places: keys and a cache file.
void PlantPrinterData(const CVString& sKey)
{
    // The data sits one level below the printer's key, so a removal succeeds only if it takes the
    // whole subtree. The tests then look at the printer's key itself.
    MakeKey(HKEY_CURRENT_USER, UserKey(sKey) + u"\\FaxPreferences");
    MakeKey(HKEY_LOCAL_MACHINE, LowKey(sKey) + u"\\MergedDms");
    const std::filesystem::path oFile = RealPath(LowFolder(sKey) + u"\\2ndLevelDm\\l2c_1.tmp");
    std::filesystem::create_directories(oFile.parent_path());
    // The unnamed stream is closed at the end of this statement, so the file is complete before a
    // sweep runs.
    std::ofstream(oFile) << "cache";
}

// Three installed printers against a registry store of each test's own. The cache files lie in the
// real file system, which the store does not cover, so they are cleared before and after every
// test.
class PerPrinterGarbageTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(seedtest::Seed(R"([driver "Velkor Test Driver"]
"Driver"="qdrender.dll"
"Data File"="qd.gpd"
"Configuration File"="qdui.dll"
[printer "Office"]
"Driver"="Velkor Test Driver"
"Port"="FILE:"
[printer "Hall"]
"Driver"="Velkor Test Driver"
"Port"="FILE:"
[printer "Lab: 2nd floor"]
"Driver"="Velkor Test Driver"
"Port"="FILE:"
)"));
        // Files left by a run that broke off would be counted as removed and spoil the expected
        // numbers.
        std::filesystem::remove_all(RealPath(User::GetCurrentUsersLowIntegrityFolderPath(false)));
    }
    void TearDown() override
    {
        std::filesystem::remove_all(RealPath(User::GetCurrentUsersLowIntegrityFolderPath(false)));
    }

    static void DeletePrinter(const char16_t* pszName)
    {
        // The platform calls return an error code, so 0 is success. Without a handle the rest
        // cannot run, hence the ASSERT. Deleting the printer does not close the handle, which is
        // done separately.
        HANDLE hPrinter = nullptr;
        platform::PRINTER_DEFAULTSW oAccess{nullptr, nullptr, platform::PRINTER_ALL_ACCESS};
        ASSERT_EQ(platform::OpenPrinter(pszName, &hPrinter, &oAccess), 0u);
        EXPECT_EQ(platform::DeletePrinter(hPrinter), 0u);
        platform::ClosePrinter(hPrinter);
    }

    // The store must be declared before the scope that refers to it: members are destroyed in
    // reverse order, so the scope ends first.
    platform::MemoryRegistryStore m_oStore;
    platform::ScopedRegistryStore m_oScope{m_oStore};
};

TEST_F(PerPrinterGarbageTest, OnlyPrintersASweepSawInstalledAndNowGoneLoseTheirData)
{
    // The first sweep knows no printer yet: it removes nothing, it records.
    PlantPrinterData(u"Hall");
    // There is no record yet, so the default empty string yields no names to remove. The sweep
    // then writes "Hall\Lab&CN& 2nd floor\Office", in the order of the upper-cased names.
    EXPECT_EQ(ProductData::GarbageCollectOrphanedPerPrinterRegKeysAndTempFiles(3), 0);
    DeletePrinter(u"Hall");
    DeletePrinter(u"Lab: 2nd floor");

    const struct
    {
        const char16_t* pszKey;
        bool fRemoved;
        const char* pszWhy;
    } aCases[] = {
        {u"Office", false, "installed"},
        {u"OFFICE", false, "installed, spelt in another case"},
        {u"Hall", true, "deleted after the first sweep saw it"},
        {u"Lab&CN& 2nd floor", true, "deleted, a key name converted from the printer name"},
        {u"JobTracker", false, "never a printer's: a component's key"},
        {u"Gone Before", false, "no sweep saw it as a printer"},
    };
    for (const auto& oCase : aCases)
        PlantPrinterData(oCase.pszKey);
    // Two recorded printers are gone, and each counts three times: user key, low-integrity key and
    // cache folder, so 2 * 3 = 6.
    EXPECT_EQ(ProductData::GarbageCollectOrphanedPerPrinterRegKeysAndTempFiles(4), 6);
    for (const auto& oCase : aCases)
    {
        SCOPED_TRACE(oCase.pszWhy);
        const CVString sKey(oCase.pszKey);
        // EXPECT_NE on two bools demands that exactly one holds: the data exists or it was to be
        // removed.
        EXPECT_NE(KeyExists(HKEY_CURRENT_USER, UserKey(sKey)), oCase.fRemoved);
        EXPECT_NE(KeyExists(HKEY_LOCAL_MACHINE, LowKey(sKey)), oCase.fRemoved);
        EXPECT_NE(std::filesystem::exists(RealPath(LowFolder(sKey))), oCase.fRemoved);
    }
    // The record now holds only the installed printer: nothing more to remove.
    PlantPrinterData(u"Hall");
    // The sweep before this one rewrote the record as "Office" alone, so the newly planted "Hall"
    // data counts as unknown and stays, although no such printer is installed.
    EXPECT_EQ(ProductData::GarbageCollectOrphanedPerPrinterRegKeysAndTempFiles(5), 0);
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, UserKey(u"Hall")));
    EXPECT_EQ(ProductData::GarbageCollectOrphanedPerPrinterRegKeysAndFilesForCitrix(), 0);
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, UserKey(u"Office")));
}

TEST_F(PerPrinterGarbageTest, ARecordNamingNoPrinterKeyRemovesNothing)
{
    PlantPrinterData(u"Office");
    MakeKey(HKEY_CURRENT_USER, UserKey(u"JobTracker"));
    // A record of names that lead out of a printer's own key, and an empty one.
    {
        RegistryKey oRoot(HKEY_CURRENT_USER, false);
        RegistryKey oBase = RegistryKey::CreateRegistryKey(
            oRoot, User::GetUserBasePathFromRegistry(true), platform::KEY_ALL_ACCESS, false);
        // Split at the backslashes this gives "..", ".", an empty name, "/JobTracker" and "
        // Gone/..". IsPrinterKeyName refuses the dots and the empty name outright and the last two
        // for their slash, so no deletion is tried.
        oBase.SetStringValue(u"GC_Printers", u"..\\.\\\\/JobTracker\\ Gone/..");
    }
    EXPECT_EQ(ProductData::GarbageCollectOrphanedPerPrinterRegKeysAndTempFiles(4), 0);
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, UserKey(u"Office")));
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, UserKey(u"JobTracker")));
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, LowKey(u"Office")));
    EXPECT_TRUE(std::filesystem::exists(RealPath(LowFolder(u"Office"))));
}

TEST_F(PerPrinterGarbageTest, OnePrinterLosesItsLowIntegrityKeyAndFolderAndNothingElse)
{
    PlantPrinterData(u"Hall");
    PlantPrinterData(u"Office");
    // Gives the "a\b" row a key that really exists, so its 0 comes from the refused name and not
    // from there being nothing to delete.
    MakeKey(HKEY_LOCAL_MACHINE, LowKey(u"a\\b"));
    // Another user's area beside the current user's.
    const CVString sOtherUser =
        User::GetCurrentUsersLowIntegrityFolderPath(false) + u"..\\S-1-5-21-OTHER\\Hall";
    std::filesystem::create_directories(RealPath(sOtherUser));

    // The rows run in order on the same data: the first "Hall" counts its key and its folder, the
    // second finds neither. "Nowhere" is a valid name with nothing stored under it. An empty name
    // would otherwise mean the user's whole area, and ".." the folder above it.
    const struct
    {
        const char16_t* pszKey;
        int cRemoved;
    } aCases[] = {
        {u"", 0},    {u".", 0},       {u"..", 0},   {u"a\\b", 0},
        {u"a/b", 0}, {u"Nowhere", 0}, {u"Hall", 2}, {u"Hall", 0},
    };
    for (const auto& oCase : aCases)
    {
        SCOPED_TRACE(std::u16string(oCase.pszKey).size());
        EXPECT_EQ(ProductData::GarbageCollectSharedLowIntegrityKeyRegKeysAndFilesForOnePrinter(
                      CVString(oCase.pszKey)),
                  oCase.cRemoved);
    }
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, LowKey(u"Hall")));
    EXPECT_FALSE(std::filesystem::exists(RealPath(LowFolder(u"Hall"))));
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, UserKey(u"Hall"))) << "the user's settings stay";
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, LowKey(u"Office")));
    EXPECT_TRUE(std::filesystem::exists(RealPath(LowFolder(u"Office"))));
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, LowKey(u"a\\b")));
    EXPECT_TRUE(std::filesystem::exists(RealPath(sOtherUser)));
    // This folder lies beside the current user's, where TearDown does not reach.
    std::filesystem::remove_all(RealPath(sOtherUser).parent_path());
}

}  // namespace

namespace
{

/// The timed waits for the caches' mutex seen so far, and after how many
/// timed-out ones the holder lets it go (0: never).
std::atomic<int> g_nCacheWaits{0};
std::atomic<int> g_nReleaseAfter{0};
// The running case's promise. It is set before the observer is installed and cleared after the
// observer is taken away, so it does not change while waits are being reported.
std::promise<void>* g_poRelease = nullptr;

void CountCacheWaits(HANDLE, DWORD dwMilliseconds, DWORD dwResult)
{
    // Only the collector's 100 ms waits count; waits with another timeout are passed over.
    if (dwMilliseconds != 100)
        return;
    const int n = ++g_nCacheWaits;
    // The count equals the limit just once, which matters because a second set_value on a promise
    // throws. With a limit of 3 the third timed-out wait frees the holder; a limit of 0 never
    // matches, as n starts at 1.
    if (dwResult == WAIT_TIMEOUT && n == g_nReleaseAfter.load() && g_poRelease != nullptr)
        g_poRelease->set_value();
}

}  // namespace

TEST_F(PerPrinterGarbageTest, TheCacheFilesGoOnlyWhileTheCachesMutexIsHeld)
{
    const struct
    {
        const char* pszName;
        int nReleaseAfter;  ///< timed-out waits before the other holder lets go
        bool fFilesRemoved;
    } aCases[] = {
        {"held elsewhere for three waits", 3, true},
        {"held elsewhere longer than every wait", 0, false},
    };
    for (const auto& oCase : aCases)
    {
        SCOPED_TRACE(oCase.pszName);
        // Planted anew for each case, since the case before removed at least the registry key.
        PlantPrinterData(u"Hall");
        std::promise<void> oHeld;
        std::promise<void> oRelease;
        g_nCacheWaits = 0;
        g_nReleaseAfter = oCase.nReleaseAfter;
        g_poRelease = &oRelease;
        // The other holder has to be another thread: a Windows mutex belongs to a thread, and its
        // owner would get it again at once.
        std::thread oHolder(
            [&]
            {
                VMutex oMutex{CVString(u"Velkor_PrintDriver_V5.0_PtPcCache")};
                ASSERT_EQ(oMutex.Wait(INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
                oHeld.set_value();
                // Keeps the mutex until the release is signalled; it is let go as the lambda and
                // its thread end.
                oRelease.get_future().wait();
            });
        // Without this the collector could reach the mutex before the holder and never have to
        // wait.
        oHeld.get_future().wait();
        platform::SetMutexWaitObserverForTesting(&CountCacheWaits);
        // In the case that never releases, this call lasts about ten seconds: 101 waits of 100 ms.
        const int cRemoved =
            ProductData::GarbageCollectSharedLowIntegrityKeyRegKeysAndFilesForOnePrinter(u"Hall");
        platform::SetMutexWaitObserverForTesting(nullptr);
        // Here the observer has not fulfilled the promise, so the holder must be freed by hand or
        // the join would never return.
        if (oCase.nReleaseAfter == 0)
            oRelease.set_value();
        // The thread uses both promises by reference, so it must end before they go out of scope.
        oHolder.join();
        g_poRelease = nullptr;
        // Let go, the mutex is had at one of the next waits; held, 101 waits.
        if (oCase.nReleaseAfter == 0)
            EXPECT_EQ(g_nCacheWaits.load(), 101);
        else
            EXPECT_GT(g_nCacheWaits.load(), oCase.nReleaseAfter);
        // The registry key is removed before the mutex is asked for, so it counts in both cases: 1
        // for the key alone, 2 with the folder.
        EXPECT_EQ(cRemoved, oCase.fFilesRemoved ? 2 : 1);
        EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, LowKey(u"Hall"))) << "the key goes either way";
        EXPECT_NE(std::filesystem::exists(RealPath(LowFolder(u"Hall"))), oCase.fFilesRemoved);
    }
}
