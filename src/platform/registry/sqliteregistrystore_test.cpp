// What only the SQLite store does: files that outlive the process, several
// processes on one hive, boots, and store files that cannot be used.
#include "platform/registry/sqliteregistrystore.h"

#include "platform/registry/registryapi.h"
#include "support/testfolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace platform
{
namespace
{

using Bytes = std::vector<std::uint8_t>;

// Each test builds its hives in a folder from here and counts on finding no databases in it: one
// expects five user files in total, another expects that "machine.db" was not made at all.
std::filesystem::path FreshFolder()
{
    return testfolder::FreshFolder("sqlite");
}

// Lays a number out as REG_DWORD data, lowest byte first, whatever the byte order of the machine:
// 300 (0x012C) gives 2C 01 00 00. Tests compare whole byte vectors, so a value of the wrong length
// fails as well as a wrong number.
Bytes Dword(std::uint32_t ui)
{
    return Bytes{static_cast<std::uint8_t>(ui), static_cast<std::uint8_t>(ui >> 8),
                 static_cast<std::uint8_t>(ui >> 16), static_cast<std::uint8_t>(ui >> 24)};
}

// Reads in binary mode so that two reads can be compared byte for byte. A file that cannot be
// opened gives an empty string, the same as an empty file, so callers check first that there is a
// file to read.
std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream oFile(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(oFile), std::istreambuf_iterator<char>());
}

// Truncating matters when the new content is shorter than the old: the "truncated" case writes the
// first 6000 bytes back over a longer hive, and no tail of the old file may remain.
void WriteFile(const std::filesystem::path& path, const std::string& sBytes)
{
    std::ofstream oFile(path, std::ios::binary | std::ios::trunc);
    oFile << sBytes;
}

// Runs fn in a child process and answers its exit code. The child opens its own
// connections: nothing of the parent's SQLite state is used after the fork.
template <class Fn>
pid_t StartChild(Fn fn)
{
    const pid_t pid = ::fork();
    // The child leaves by _exit with fn's result as its exit code, so it does not return into the
    // test runner, run the parent's exit handlers or flush stdio buffers copied by the fork.
    // Stores that fn opened are destroyed before that, when fn returns.
    if (pid == 0)
        ::_exit(fn());
    // The parent gets the pid at once and runs beside the child; the exit code comes from
    // WaitForChild, or from waitpid directly.
    return pid;
}

// Blocks until the child has ended. A child killed by a signal has no exit code and gives -1, so a
// crash cannot be taken for the 0 that the child functions return on success.
int WaitForChild(pid_t pid)
{
    int iStatus = 0;
    if (::waitpid(pid, &iStatus, 0) != pid || !WIFEXITED(iStatus))
        return -1;
    return WEXITSTATUS(iStatus);
}

TEST(SqliteRegistryStoreTest, ValuesOutliveTheStoreObject)
{
    const std::filesystem::path pathFolder = FreshFolder();
    {
        // The options in order: folder, boot id, busy timeout in milliseconds. A fixed boot id
        // keeps the test independent of the real boot, and the enclosing block destroys this
        // store, closing its databases, before the next one opens them.
        SqliteRegistryStore oStore({pathFolder, "boot-1", 2000});
        ASSERT_EQ(oStore.SetValue(u"HKLM\\SOFTWARE\\Kept", u"Value", REG_DWORD, Dword(7)),
                  ERROR_SUCCESS);
        ASSERT_EQ(oStore.SetValue(u"HKEY_USERS\\carol\\Software", u"Value", REG_DWORD, Dword(8)),
                  ERROR_SUCCESS);
    }
    EXPECT_TRUE(std::filesystem::exists(pathFolder / "machine.db"));
    EXPECT_TRUE(std::filesystem::exists(pathFolder / "users" / "carol.db"));
    SqliteRegistryStore oStore({pathFolder, "boot-1", 2000});
    DWORD dwType = 0;
    Bytes vbData;
    // Key and value are asked for in another case than they were written in; both are looked up by
    // their upper-cased form.
    ASSERT_EQ(oStore.QueryValue(u"HKLM\\software\\kept", u"value", dwType, vbData), ERROR_SUCCESS);
    EXPECT_EQ(vbData, Dword(7));
    // "Carol" must reach the hive that "carol" created, also in a store object that has not seen
    // the first spelling.
    ASSERT_EQ(oStore.QueryValue(u"HKEY_USERS\\Carol\\Software", u"Value", dwType, vbData),
              ERROR_SUCCESS);
    EXPECT_EQ(vbData, Dword(8));
}

// User names come from the key path and become file names, so names with dots, slashes, percent
// signs and non-ASCII letters must each give one file directly in "users".
TEST(SqliteRegistryStoreTest, UserNamesCannotReachOtherFiles)
{
    const std::filesystem::path pathFolder = FreshFolder();
    SqliteRegistryStore oStore({pathFolder, "boot-1", 2000});
    for (const char16_t* pszUser : {u"..", u"../machine", u"a/b", u"x%2Fy", u"ünï"})
    {
        // The trace shows the length of the name, not its text: a failure for "../machine" reads
        // 10.
        SCOPED_TRACE(std::u16string(pszUser).size());
        const std::filesystem::path pathFile = oStore.GetUserHiveFile(pszUser);
        EXPECT_EQ(pathFile.parent_path(), pathFolder / "users");
        EXPECT_EQ(pathFile.filename().string().find('/'), std::string::npos);
        EXPECT_NE(pathFile.filename(), "..");
        // A slash does not separate key components, so "../machine" is one user name here and K is
        // a key below that user's root.
        ASSERT_EQ(oStore.SetValue(std::u16string(u"HKEY_USERS\\") + pszUser + u"\\K", u"V",
                                  REG_DWORD, Dword(1)),
                  ERROR_SUCCESS);
        EXPECT_TRUE(std::filesystem::exists(pathFile));
    }
    std::set<std::filesystem::path> setFiles;
    // While the store is open, SQLite keeps "-wal" and "-shm" files beside each database. Their
    // extensions are ".db-wal" and ".db-shm", so the filter leaves them out of the count.
    for (const auto& oEntry : std::filesystem::directory_iterator(pathFolder / "users"))
        if (oEntry.path().extension() == ".db")
            setFiles.insert(oEntry.path().filename());
    // Five names must give five files; fewer would mean that two users share a hive.
    EXPECT_EQ(setFiles.size(), 5u);
    // Nothing here touched HKEY_LOCAL_MACHINE, and hives are made on first use. A "machine.db"
    // could therefore only come from "../machine" leaving the "users" folder.
    EXPECT_FALSE(std::filesystem::exists(pathFolder / "machine.db"));
}

TEST(SqliteRegistryStoreTest, VolatileKeysAreGoneAfterTheBootIdChanged)
{
    const std::filesystem::path pathFolder = FreshFolder();
    {
        SqliteRegistryStore oStore({pathFolder, "boot-1", 2000});
        // Session does not exist yet and is made on the way to Fleeting. It becomes volatile too,
        // which is why it is expected to be gone under the next boot id.
        ASSERT_EQ(oStore.CreateKey(u"HKLM\\Session\\Fleeting", true, KEY_ALL_ACCESS, nullptr),
                  ERROR_SUCCESS);
        // SetValue has no volatile flag. Deeper is made below a volatile key and has to disappear
        // with it.
        ASSERT_EQ(oStore.SetValue(u"HKLM\\Session\\Fleeting\\Deeper", u"V", REG_DWORD, Dword(1)),
                  ERROR_SUCCESS);
        ASSERT_EQ(oStore.CreateKey(u"HKLM\\Lasting", false, KEY_ALL_ACCESS, nullptr),
                  ERROR_SUCCESS);
        // The opposite nesting: a volatile key below a lasting one. Removing it must leave the
        // parent and the parent's value in place.
        ASSERT_EQ(oStore.CreateKey(u"HKLM\\Lasting\\Fleeting", true, KEY_ALL_ACCESS, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(oStore.SetValue(u"HKLM\\Lasting", u"V", REG_DWORD, Dword(2)), ERROR_SUCCESS);
    }
    {
        // The same boot: everything is still there.
        SqliteRegistryStore oStore({pathFolder, "boot-1", 2000});
        EXPECT_EQ(oStore.OpenKey(u"HKLM\\Session\\Fleeting\\Deeper", KEY_READ), ERROR_SUCCESS);
        EXPECT_EQ(oStore.OpenKey(u"HKLM\\Lasting\\Fleeting", KEY_READ), ERROR_SUCCESS);
    }
    // Same files under another boot id. The first call that needs the hive opens it, and the
    // volatile keys are removed then.
    SqliteRegistryStore oStore({pathFolder, "boot-2", 2000});
    EXPECT_EQ(oStore.OpenKey(u"HKLM\\Session", KEY_READ), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(oStore.OpenKey(u"HKLM\\Lasting\\Fleeting", KEY_READ), ERROR_FILE_NOT_FOUND);
    DWORD dwType = 0;
    Bytes vbData;
    EXPECT_EQ(oStore.QueryValue(u"HKLM\\Lasting", u"V", dwType, vbData), ERROR_SUCCESS);
    EXPECT_EQ(vbData, Dword(2));
    std::u16string sName;
    // Index 0 already reports the end, so the removed key is gone from enumeration as well as from
    // lookup by path.
    EXPECT_EQ(oStore.EnumKey(u"HKLM\\Lasting", 0, sName), ERROR_NO_MORE_ITEMS);
}

TEST(SqliteRegistryStoreTest, AFileWithoutWritePermissionIsReadOnly)
{
    const std::filesystem::path pathFolder = FreshFolder();
    {
        SqliteRegistryStore oStore({pathFolder, "boot-1", 2000});
        ASSERT_EQ(oStore.SetValue(u"HKLM\\Fixed", u"V", REG_DWORD, Dword(1)), ERROR_SUCCESS);
    }
    // The permission is removed after the store has closed, when the content has been folded into
    // "machine.db". The store judges by the owner's write permission, so the test also holds for a
    // user whom the system would let write anyway.
    std::filesystem::permissions(pathFolder / "machine.db", std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    SqliteRegistryStore oStore({pathFolder, "boot-1", 2000});
    DWORD dwType = 0;
    Bytes vbData;
    EXPECT_EQ(oStore.QueryValue(u"HKLM\\Fixed", u"V", dwType, vbData), ERROR_SUCCESS);
    EXPECT_EQ(vbData, Dword(1));
    EXPECT_EQ(oStore.OpenKey(u"HKLM\\Fixed", KEY_READ), ERROR_SUCCESS);
    // Write access is refused when the key is opened, before any write is tried.
    EXPECT_EQ(oStore.OpenKey(u"HKLM\\Fixed", KEY_WRITE), ERROR_ACCESS_DENIED);
    EXPECT_EQ(oStore.SetValue(u"HKLM\\Fixed", u"V", REG_DWORD, Dword(2)), ERROR_ACCESS_DENIED);
    // Creating a key that exists amounts to opening it, so with KEY_READ it succeeds on a
    // read-only hive. The next call would have to add a key and is refused.
    EXPECT_EQ(oStore.CreateKey(u"HKLM\\Fixed", false, KEY_READ, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(oStore.CreateKey(u"HKLM\\Fixed\\New", false, KEY_ALL_ACCESS, nullptr),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(oStore.DeleteTree(u"HKLM\\Fixed"), ERROR_ACCESS_DENIED);
    // Read again after the refused write and delete: neither may have changed anything.
    EXPECT_EQ(oStore.QueryValue(u"HKLM\\Fixed", u"V", dwType, vbData), ERROR_SUCCESS);
    EXPECT_EQ(vbData, Dword(1));
    // Opened without its write-ahead log, it has no write mark.
    EXPECT_EQ(oStore.GetWriteMark(u"HKLM\\Fixed"), 0u);
}

// Makes a machine hive with enough values to fill several pages, closed so
// that its write-ahead log is folded into the file.
std::filesystem::path MakeHive()
{
    std::filesystem::path pathFolder = FreshFolder();
    SqliteRegistryStore oStore({pathFolder, "boot-1", 2000});
    // The letter is i % 26 and the number of x's is i / 26 + 1, so all names differ: 0 gives
    // "ValueAx", 25 "ValueZx", 26 "ValueAxx". With 200 bytes each, the data alone is 40,000 bytes,
    // which leaves plenty of file behind the offsets that the spoiling functions cut or overwrite
    // at.
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(oStore.SetValue(u"HKLM\\Filled",
                                  u"Value" + std::u16string(1, u'A' + i % 26) +
                                      std::u16string(i / 26 + 1, u'x'),
                                  REG_BINARY, Bytes(200, static_cast<std::uint8_t>(i))),
                  ERROR_SUCCESS);
    return pathFolder;
}

TEST(SqliteRegistryStoreTest, UnusableFilesGiveCodesAndAreLeftAsTheyAre)
{
    // Each case spoils a good hive in its own way and names the one status that every call on that
    // hive must then give, reads and writes alike.
    const struct
    {
        const char* pszName;
        void (*fnSpoil)(const std::filesystem::path& pathFile);
        LSTATUS lExpected;
    } s_aCases[] = {
        {"text instead of a database",
         [](const std::filesystem::path& p)
         { WriteFile(p, std::string(8192, 'x') + "not a registry at all"); },
         ERROR_BADDB},
        {"pages overwritten",
         [](const std::filesystem::path& p)
         {
             std::string s = ReadFile(p);
             // The first 4096 bytes stay, with SQLite's file header at their start, so the file
             // still looks like a database and the damage shows only when later content is read.
             for (std::size_t i = 4096; i < s.size(); ++i)
                 s[i] = static_cast<char>(0x55 ^ (i & 0xFF));
             WriteFile(p, s);
         },
         ERROR_BADDB},
        {"truncated",
         [](const std::filesystem::path& p) { WriteFile(p, ReadFile(p).substr(0, 6000)); },
         ERROR_BADDB},
        {"a database of something else",
         [](const std::filesystem::path& p)
         {
             // Without the removal, sqlite3_open would open the existing hive and merely add a
             // table to it, and the hive would stay usable.
             std::filesystem::remove(p);
             sqlite3* pDb = nullptr;
             sqlite3_open(p.c_str(), &pDb);
             sqlite3_exec(pDb, "CREATE TABLE other(x); INSERT INTO other VALUES (1);", nullptr,
                          nullptr, nullptr);
             sqlite3_close(pDb);
         },
         ERROR_BADDB},
        {"a folder in the file's place",
         [](const std::filesystem::path& p)
         {
             // A directory cannot be created while a file has that name.
             std::filesystem::remove(p);
             std::filesystem::create_directory(p);
         },
         ERROR_CANTOPEN},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszName);
        const std::filesystem::path pathFolder = MakeHive();
        const std::filesystem::path pathFile = pathFolder / "machine.db";
        oCase.fnSpoil(pathFile);
        // The case with a folder in the file's place has no bytes to compare, so the comparison
        // below is skipped for it.
        const bool fIsFile = std::filesystem::is_regular_file(pathFile);
        const std::string sBefore = fIsFile ? ReadFile(pathFile) : std::string();

        SqliteRegistryStore oStore({pathFolder, "boot-1", 500});
        DWORD dwType = 0;
        Bytes vbData;
        // Both names exist in the hive that MakeHive filled ("ValueZxxxxxxx" is number 181), so a
        // "not found" answer would pass damage off as absence. The second query shows that the
        // code stays the same once the first has failed.
        EXPECT_EQ(oStore.QueryValue(u"HKLM\\Filled", u"ValueAx", dwType, vbData), oCase.lExpected);
        EXPECT_EQ(oStore.QueryValue(u"HKLM\\Filled", u"ValueZxxxxxxx", dwType, vbData),
                  oCase.lExpected);
        EXPECT_EQ(oStore.SetValue(u"HKLM\\New", u"V", REG_DWORD, Dword(1)), oCase.lExpected);
        EXPECT_EQ(oStore.CreateKey(u"HKLM\\Other", false, KEY_ALL_ACCESS, nullptr),
                  oCase.lExpected);
        std::vector<std::u16string> vsKeys;
        std::vector<RegistryValue> voValues;
        EXPECT_EQ(oStore.ListKey(u"HKLM\\Filled", vsKeys, voValues), oCase.lExpected);
        // A failed listing must not hand out the part it managed to read.
        EXPECT_TRUE(vsKeys.empty());
        // The file is never replaced by an empty hive.
        if (fIsFile)
        {
            // Compared inside EXPECT_TRUE, so a failure prints the short message and not two whole
            // database files.
            EXPECT_TRUE(ReadFile(pathFile) == sBefore) << "the file was changed";
        }
        // Other hives are not affected.
        EXPECT_EQ(oStore.SetValue(u"HKEY_USERS\\dave\\K", u"V", REG_DWORD, Dword(1)),
                  ERROR_SUCCESS);
    }
}

TEST(SqliteRegistryStoreTest, AStoreLockedTooLongGivesTimeoutAndReadersGoOn)
{
    const std::filesystem::path pathFolder = FreshFolder();
    const std::string sFile = (pathFolder / "machine.db").string();
    DWORD dwType = 0;
    Bytes vbData;
    {
        // The short timeout keeps the test quick: each write that is refused below first waits
        // about 100 ms.
        SqliteRegistryStore oStore({pathFolder, "boot-1", 100});
        ASSERT_EQ(oStore.SetValue(u"HKLM\\Locked", u"V", REG_DWORD, Dword(1)), ERROR_SUCCESS);

        // Another writer holds the lock: writes time out, reads go on.
        sqlite3* pDb = nullptr;
        ASSERT_EQ(sqlite3_open(sFile.c_str(), &pDb), SQLITE_OK);
        // BEGIN IMMEDIATE takes the write lock without changing anything. In WAL mode, readers go
        // on with the last committed state, hence the value 1 below.
        EXPECT_EQ(sqlite3_exec(pDb, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        EXPECT_EQ(oStore.SetValue(u"HKLM\\Locked", u"V", REG_DWORD, Dword(2)), ERROR_TIMEOUT);
        EXPECT_EQ(oStore.CreateKey(u"HKLM\\Locked\\New", false, KEY_ALL_ACCESS, nullptr),
                  ERROR_TIMEOUT);
        EXPECT_EQ(oStore.QueryValue(u"HKLM\\Locked", u"V", dwType, vbData), ERROR_SUCCESS);
        EXPECT_EQ(vbData, Dword(1));
        // Closing the connection rolls its open transaction back and frees the lock, so the next
        // write goes through.
        sqlite3_close(pDb);
        EXPECT_EQ(oStore.SetValue(u"HKLM\\Locked", u"V", REG_DWORD, Dword(2)), ERROR_SUCCESS);
    }

    // A holder that shuts readers out too: a read gives the code, not nothing.
    sqlite3* pDb = nullptr;
    ASSERT_EQ(sqlite3_open(sFile.c_str(), &pDb), SQLITE_OK);
    // In exclusive locking mode the connection keeps its locks after COMMIT, until it is closed.
    // The UPDATE writes the value back unchanged, which is enough to take them. The store of the
    // block above must be closed by now, since its connection would stand in the way.
    EXPECT_EQ(sqlite3_exec(pDb,
                           "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE;"
                           " UPDATE meta SET value = value WHERE name = 'schema'; COMMIT;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    SqliteRegistryStore oStore({pathFolder, "boot-1", 100});
    // The buffer still holds the 1 read earlier; it is emptied so that the check below shows that
    // the failed read delivered nothing.
    vbData.clear();
    EXPECT_EQ(oStore.QueryValue(u"HKLM\\Locked", u"V", dwType, vbData), ERROR_TIMEOUT);
    EXPECT_TRUE(vbData.empty());
    EXPECT_EQ(oStore.SetValue(u"HKLM\\Locked", u"V", REG_DWORD, Dword(3)), ERROR_TIMEOUT);
    sqlite3_close(pDb);

    // Once the holder is gone the same store object works again.
    EXPECT_EQ(oStore.QueryValue(u"HKLM\\Locked", u"V", dwType, vbData), ERROR_SUCCESS);
    // 2 is the last write that succeeded; the 3 that timed out left no trace. The store had not
    // been able to use the hive before, so a first failure must not stick to the object.
    EXPECT_EQ(vbData, Dword(2));
    EXPECT_EQ(oStore.SetValue(u"HKLM\\Locked", u"V", REG_DWORD, Dword(3)), ERROR_SUCCESS);
}

TEST(SqliteRegistryStoreTest, TwoProcessesWriteTheSameHiveAtOnce)
{
    const std::filesystem::path pathFolder = FreshFolder();
    constexpr int s_cValues = 300;
    auto fnWriter = [&](char16_t chWriter)
    {
        // The returned function copies what it uses. It runs after fnWriter has returned, when the
        // parameter chWriter no longer exists.
        return [=]()
        {
            // The timeout is generous because the two writers are meant to wait for each other,
            // and a wait must not count as a failure.
            SqliteRegistryStore oStore({pathFolder, "boot-1", 20000});
            for (int i = 0; i < s_cValues; ++i)
            {
                // Both create the same keys and write values of their own.
                const std::u16string sKey = u"HKLM\\Shared\\Key" + std::u16string(1, u'A' + i % 10);
                // The writer's letter and three digits: writer a's value 123 is "a-123" in KeyD.
                // The letter keeps the two processes from overwriting each other's values.
                const std::u16string sName =
                    std::u16string(1, chWriter) + u"-" +
                    std::u16string(1, static_cast<char16_t>(u'0' + i / 100)) +
                    std::u16string(1, static_cast<char16_t>(u'0' + i / 10 % 10)) +
                    std::u16string(1, static_cast<char16_t>(u'0' + i % 10));
                // Every key is asked for 30 times by each writer, so creating a key that is
                // already there, perhaps made by the other process a moment ago, must succeed.
                LSTATUS lResult = oStore.CreateKey(sKey, false, KEY_ALL_ACCESS, nullptr);
                if (lResult == ERROR_SUCCESS)
                    lResult = oStore.SetValue(sKey, sName, REG_DWORD, Dword(i));
                if (lResult != ERROR_SUCCESS)
                {
                    // The child's status alone would not tell which write failed.
                    std::fprintf(stderr, "writer %c, value %d: status %ld\n",
                                 static_cast<char>(chWriter), i, static_cast<long>(lResult));
                    return 1;
                }
            }
            return 0;
        };
    };
    // Both children are started before either is waited for; otherwise they would write one after
    // the other. The parent opens its own store after both have ended.
    const pid_t pidA = StartChild(fnWriter(u'a'));
    const pid_t pidB = StartChild(fnWriter(u'b'));
    EXPECT_EQ(WaitForChild(pidA), 0);
    EXPECT_EQ(WaitForChild(pidB), 0);

    SqliteRegistryStore oStore({pathFolder, "boot-1", 2000});
    std::vector<std::u16string> vsKeys;
    std::vector<RegistryValue> voValues;
    ASSERT_EQ(oStore.ListKey(u"HKLM\\Shared", vsKeys, voValues), ERROR_SUCCESS);
    EXPECT_EQ(vsKeys.size(), 10u);
    std::size_t cValues = 0;
    for (const std::u16string& sKey : vsKeys)
    {
        std::vector<std::u16string> vsSub;
        ASSERT_EQ(oStore.ListKey(u"HKLM\\Shared\\" + sKey, vsSub, voValues), ERROR_SUCCESS);
        // Adding up works because ListKey replaces what the vector held for the previous key. Each
        // of the 10 keys should hold 60 values, 30 from each writer.
        cValues += voValues.size();
    }
    EXPECT_EQ(cValues, 2u * s_cValues);
}

TEST(SqliteRegistryStoreTest, AHivesWriteMarkChangesWithEveryCommitByAnyConnection)
{
    const std::filesystem::path pathFolder = FreshFolder();
    SqliteRegistryStore oStore({pathFolder, "boot-1", 2000});
    ASSERT_EQ(oStore.SetValue(u"HKLM\\SOFTWARE\\Marked", u"V", REG_DWORD, Dword(1)), ERROR_SUCCESS);
    ASSERT_EQ(oStore.SetValue(u"HKEY_USERS\\carol\\Software", u"V", REG_DWORD, Dword(1)),
              ERROR_SUCCESS);
    const auto Mark = [&] { return oStore.GetWriteMark(u"HKLM\\SOFTWARE\\Marked"); };
    const std::uint64_t uiFirst = Mark();
    // 0 stands for "no mark", so the comparisons below mean something only when the first mark is
    // another number.
    ASSERT_NE(uiFirst, 0u);
    // Any key of the hive has the hive's mark; reads leave it.
    EXPECT_EQ(oStore.GetWriteMark(u"HKEY_LOCAL_MACHINE\\System"), uiFirst);
    DWORD dwType = 0;
    Bytes vbData;
    ASSERT_EQ(oStore.QueryValue(u"HKLM\\SOFTWARE\\Marked", u"V", dwType, vbData), ERROR_SUCCESS);
    EXPECT_EQ(Mark(), uiFirst);

    // A write of this store, of another connection in the process and of
    // another process: each gives a mark not seen before.
    std::set<std::uint64_t> setSeen{uiFirst};
    ASSERT_EQ(oStore.SetValue(u"HKLM\\SOFTWARE\\Marked", u"V", REG_DWORD, Dword(2)), ERROR_SUCCESS);
    // insert answers false in `second` for a mark already in the set, so this catches a return to
    // any earlier mark, not just to the latest.
    EXPECT_TRUE(setSeen.insert(Mark()).second);
    {
        SqliteRegistryStore oOther({pathFolder, "boot-1", 2000});
        ASSERT_EQ(oOther.DeleteValue(u"HKLM\\SOFTWARE\\Marked", u"V"), ERROR_SUCCESS);
    }
    EXPECT_TRUE(setSeen.insert(Mark()).second);
    const pid_t pid = StartChild(
        [&]
        {
            // The child opens a store of its own and leaves the captured oStore alone, because a
            // SQLite connection must not be used across a fork. It writes to another key, which
            // must still change the mark, as the mark belongs to the hive.
            SqliteRegistryStore oChild({pathFolder, "boot-1", 2000});
            return oChild.SetValue(u"HKLM\\SOFTWARE\\Elsewhere", u"V", REG_DWORD, Dword(3)) ==
                           ERROR_SUCCESS
                       ? 0
                       : 1;
        });
    ASSERT_EQ(WaitForChild(pid), 0);
    const std::uint64_t uiAfterChild = Mark();
    EXPECT_TRUE(setSeen.insert(uiAfterChild).second);
    EXPECT_EQ(Mark(), uiAfterChild);

    // Another hive has marks of its own: its writes leave this one.
    const std::uint64_t uiUser = oStore.GetWriteMark(u"HKEY_USERS\\carol\\Software");
    EXPECT_NE(uiUser, 0u);
    // The user hive's mark must also differ from all marks seen for the machine hive.
    EXPECT_EQ(setSeen.count(uiUser), 0u);
    ASSERT_EQ(oStore.SetValue(u"HKEY_USERS\\carol\\Software", u"V", REG_DWORD, Dword(2)),
              ERROR_SUCCESS);
    EXPECT_NE(oStore.GetWriteMark(u"HKEY_USERS\\carol\\Software"), uiUser);
    EXPECT_EQ(Mark(), uiAfterChild);

    // What the store cannot tell.
    EXPECT_EQ(oStore.GetWriteMark(u"HKEY_USERS"), 0u);
    EXPECT_EQ(oStore.GetWriteMark(u"NoSuchRoot\\Key"), 0u);
    // An empty folder means that there is no place for the databases; the question for a mark then
    // gets 0.
    EXPECT_EQ(SqliteRegistryStore({{}, "boot-1", 2000}).GetWriteMark(u"HKLM\\SOFTWARE"), 0u);
}

TEST(SqliteRegistryStoreTest, AMultipleValueQuerySeesAConcurrentWriteWholeOrNotAtAll)
{
    const std::filesystem::path pathFolder = FreshFolder();
    {
        SqliteRegistryStore oStore({pathFolder, "boot-1", 2000});
        // All three values start out equal and are later written together with equal numbers, so
        // any difference between them in one answer means that a write was seen in part.
        ASSERT_EQ(oStore.SetMultipleValues(
                      u"HKLM\\Pair", std::vector<RegistryValue>{{u"First", REG_DWORD, Dword(0)},
                                                                {u"Second", REG_DWORD, Dword(0)},
                                                                {u"Third", REG_DWORD, Dword(0)}}),
                  ERROR_SUCCESS);
    }
    constexpr std::uint32_t s_cWrites = 1000;
    const pid_t pid = StartChild(
        [&]()
        {
            SqliteRegistryStore oStore({pathFolder, "boot-1", 20000});
            // Starts when the reader is reading.
            DWORD dwType = 0;
            Bytes vbStart;
            // Polls every millisecond until the parent has written "Start", which it does right
            // before its reading loop. Any other status, such as a value not found yet, means try
            // again.
            while (oStore.QueryValue(u"HKLM\\Pair", u"Start", dwType, vbStart) != ERROR_SUCCESS)
                ::usleep(1000);
            for (std::uint32_t i = 1; i <= s_cWrites; ++i)
                if (oStore.SetMultipleValues(u"HKLM\\Pair",
                                             std::vector<RegistryValue>{
                                                 {u"First", REG_DWORD, Dword(i)},
                                                 {u"Second", REG_DWORD, Dword(i)},
                                                 {u"Third", REG_DWORD, Dword(i)}}) != ERROR_SUCCESS)
                    return 1;
            return 0;
        });

    SqliteRegistryStore oStore({pathFolder, "boot-1", 20000});
    const std::u16string_view asNames[] = {u"First", u"Second", u"Third"};
    std::set<Bytes> setSeen;
    ASSERT_EQ(oStore.SetValue(u"HKLM\\Pair", u"Start", REG_DWORD, Dword(1)), ERROR_SUCCESS);
    int iMixed = 0;
    int iStatus = 0;
    bool fWriterDone = false;
    while (!fWriterDone)
    {
        // With WNOHANG, waitpid answers 0 while the child runs. Asking before the query gives one
        // more read after the writer has ended, so the last number written is seen too.
        fWriterDone = ::waitpid(pid, &iStatus, WNOHANG) == pid;
        std::vector<RegistryValue> voValues;
        // An ASSERT, since the lines below index three values without looking at the size.
        ASSERT_EQ(oStore.QueryMultipleValues(u"HKLM\\Pair", asNames, voValues), ERROR_SUCCESS);
        // An answer of 41, 41, 40 would count as mixed: part of one write beside part of the one
        // before.
        if (voValues[0].vbData != voValues[1].vbData || voValues[1].vbData != voValues[2].vbData)
            ++iMixed;
        setSeen.insert(voValues[0].vbData);
    }
    ASSERT_TRUE(WIFEXITED(iStatus));
    EXPECT_EQ(WEXITSTATUS(iStatus), 0);
    EXPECT_EQ(iMixed, 0);
    // The starting 0 and the final 1000 can be seen without any overlap. A third number proves
    // that at least one read fell between two writes; without it, the zero count of mixed answers
    // would say little.
    EXPECT_GT(setSeen.size(), 2u);  // the reads really ran beside the writes
}

}  // namespace
}  // namespace platform
