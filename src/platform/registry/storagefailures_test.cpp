// The store's check of its folder before use, and the failed writes it keeps
// for the process.
#include "platform/core/storagefailures.h"

#include "platform/registry/registryapi.h"
#include "platform/registry/sqliteregistrystore.h"
#include "support/testfolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

namespace platform
{
namespace
{

// Spoils a newly made store on disk in one way per case and compares what CheckBeforeUse answers,
// then watches the process's record of failed writes around refused store calls. MakeStore gives
// most tests their starting state, and RemoveOwnerWrite takes the write permission from one hive
// file. The record outlives any one store, so the tests compare counts taken before and after
// their own calls and expect no absolute number.
std::vector<std::uint8_t> One()
{
    return {1, 0, 0, 0};
}

/// A folder with a machine hive and a user's hive, both closed.
std::filesystem::path MakeStore()
{
    const std::filesystem::path pathFolder = testfolder::FreshFolder("storecheck");
    // The store is a local, so it is gone before a caller changes the files' permissions or opens
    // them with SQLite.
    SqliteRegistryStore oStore({pathFolder, "boot-1", 2000});
    // Writing under both roots is what brings machine.db and users/alice.db into being. EXPECT is
    // used because ASSERT needs a function that returns void.
    EXPECT_EQ(oStore.SetValue(u"HKLM\\Kept", u"V", REG_DWORD, One()), ERROR_SUCCESS);
    EXPECT_EQ(oStore.SetValue(u"HKU\\alice\\Kept", u"V", REG_DWORD, One()), ERROR_SUCCESS);
    return pathFolder;
}

void RemoveOwnerWrite(const std::filesystem::path& path)
{
    // With remove, only this one bit is cleared; the default option would replace the whole mode
    // and leave the file unreadable.
    std::filesystem::permissions(path, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
}

TEST(StoreCheckBeforeUseTest, AnswersWhatKeepsTheStoreFromBeingWritten)
{
    const struct
    {
        const char* pszName;
        void (*fnSpoil)(const std::filesystem::path& pathFolder);
        LSTATUS lExpected;
        const char* pszWhere;  ///< below the folder, empty for none
        const char* pszVersion;
    } s_aCases[] = {
        {"a store as this version makes it", [](const std::filesystem::path&) {}, ERROR_SUCCESS, "",
         ""},
        {"a machine hive without write permission",
         [](const std::filesystem::path& p) { RemoveOwnerWrite(p / "machine.db"); },
         ERROR_ACCESS_DENIED, "machine.db", ""},
        {"a user's hive without write permission",
         [](const std::filesystem::path& p) { RemoveOwnerWrite(p / "users" / "alice.db"); },
         ERROR_ACCESS_DENIED, "users/alice.db", ""},
        {"a machine hive of another schema version",
         [](const std::filesystem::path& p)
         {
             sqlite3* pDb = nullptr;
             // A failed ASSERT in here leaves only the lambda, so the loop still goes on to
             // CheckBeforeUse for this case.
             ASSERT_EQ(sqlite3_open((p / "machine.db").c_str(), &pDb), SQLITE_OK);
             ASSERT_EQ(sqlite3_exec(pDb, "UPDATE meta SET value = '7' WHERE name = 'schema'",
                                    nullptr, nullptr, nullptr),
                       SQLITE_OK);
             sqlite3_close(pDb);
             // Another version's store is said as such, whatever its files'
             // permissions.
             RemoveOwnerWrite(p / "machine.db");
         },
         ERROR_BADDB, "machine.db", "7"},
    };
    for (const auto& o : s_aCases)
    {
        SCOPED_TRACE(o.pszName);
        // A store is made anew for each case, so the damage of one does not reach the next.
        const std::filesystem::path pathFolder = MakeStore();
        o.fnSpoil(pathFolder);
        std::string sWhere;
        std::string sVersion;
        EXPECT_EQ(SqliteRegistryStore::CheckBeforeUse(pathFolder, sWhere, sVersion), o.lExpected);
        // Joining an empty name to the folder would still give a path, so a case without a place
        // is compared with an empty string instead.
        EXPECT_EQ(sWhere, *o.pszWhere == '\0' ? std::string() : (pathFolder / o.pszWhere).string());
        EXPECT_EQ(sVersion, o.pszVersion);
    }
}

TEST(StoreCheckBeforeUseTest, AFolderWithoutHivesPasses)
{
    const std::filesystem::path pathFolder = testfolder::FreshFolder("storecheck");
    std::string sWhere;
    std::string sVersion;
    // The test never creates this subfolder: a store that does not exist yet must pass, with no
    // hive to open.
    EXPECT_EQ(SqliteRegistryStore::CheckBeforeUse(pathFolder / "registry", sWhere, sVersion),
              ERROR_SUCCESS);
    // The spoiled case above relies on this differing from 7; raising the schema version to 7
    // would make that hive look current.
    EXPECT_EQ(std::string(SqliteRegistryStore::GetSchemaVersion()), "1");
}

TEST(StorageWriteFailureTest, AWriteOfAReadOnlyHiveIsKeptWithTheHive)
{
    const std::filesystem::path pathFolder = MakeStore();
    RemoveOwnerWrite(pathFolder / "machine.db");
    unsigned cBefore = 0;
    // Earlier tests in the same process may already have left a failure, so the count and the
    // first entry are taken before this test adds its own.
    const StorageWriteFailure oBefore = GetFirstStorageWriteFailure(&cBefore);
    SqliteRegistryStore oStore({pathFolder, "boot-1", 2000});
    EXPECT_EQ(oStore.SetValue(u"HKLM\\Kept", u"V", REG_DWORD, One()), ERROR_ACCESS_DENIED);
    // Opening for writing counts as a failed write too, so with the SetValue above the count grows
    // by two, for example from 0 to 2.
    EXPECT_EQ(oStore.OpenKey(u"HKLM\\Kept", KEY_WRITE), ERROR_ACCESS_DENIED);
    unsigned cAfter = 0;
    const StorageWriteFailure oAfter = GetFirstStorageWriteFailure(&cAfter);
    EXPECT_EQ(cAfter, cBefore + 2);
    // Only when nothing was noted before can the first failure be this test's own. From a count of
    // 3 it would go to 5 and still name the older place.
    if (cBefore == 0)
    {
        EXPECT_EQ(oAfter.dwError, static_cast<DWORD>(ERROR_ACCESS_DENIED));
        EXPECT_EQ(oAfter.sWhere, (pathFolder / "machine.db").string());
    }
    else
        EXPECT_EQ(oAfter.sWhere, oBefore.sWhere);  // the first one is kept
}

TEST(StorageWriteFailureTest, ARefusedRequestIsNoStorageFailure)
{
    const std::filesystem::path pathFolder = MakeStore();
    SqliteRegistryStore oStore({pathFolder, "boot-1", 2000});
    // Gives Kept a subkey, without which the DeleteKey below would have no reason to be refused.
    ASSERT_EQ(oStore.SetValue(u"HKLM\\Kept\\Below", u"V", REG_DWORD, One()), ERROR_SUCCESS);
    unsigned cBefore = 0;
    GetFirstStorageWriteFailure(&cBefore);
    // A key with subkeys is refused as ERROR_ACCESS_DENIED too, by the
    // store's rules, not for want of space or permission.
    EXPECT_EQ(oStore.DeleteKey(u"HKLM\\Kept"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(oStore.DeleteValue(u"HKLM\\Kept", u"Missing"), ERROR_FILE_NOT_FOUND);
    unsigned cAfter = 0;
    GetFirstStorageWriteFailure(&cAfter);
    EXPECT_EQ(cAfter, cBefore);
}

}  // namespace
}  // namespace platform
