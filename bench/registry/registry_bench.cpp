// Registry reads and writes through RegistryKey against bare SQLite on the
// same database file.
#include "platform/identity/securityrecords.h"
#include "platform/registry/iregistrystore.h"
#include "platform/registry/registryapi.h"
#include "platform/registry/sqliteregistrystore.h"
#include "utilities/registry/registrykey.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <stdlib.h>
#include <string>
#include <vector>

namespace
{

// The upper-cased name as the store keys it: UTF-16 big-endian.
std::string FoldedBlob(const std::u16string& sName)
{
    std::string sBlob;
    for (char16_t ch : sName)
    {
        const char16_t chUpper = (ch >= u'a' && ch <= u'z') ? static_cast<char16_t>(ch - 32) : ch;
        sBlob.push_back(static_cast<char>(chUpper >> 8));
        sBlob.push_back(static_cast<char>(chUpper & 0xFF));
    }
    return sBlob;
}

// A store in a folder of its own, made the process's store, with one key that
// holds a few values.
class BenchHive
{
public:
    BenchHive()
    {
        std::string sTemplate =
            (std::filesystem::temp_directory_path() / "qdbench-XXXXXX").string();
        m_pathFolder = ::mkdtemp(sTemplate.data());
        m_poStore = std::make_unique<platform::SqliteRegistryStore>(
            platform::SqliteRegistryStore::Options{m_pathFolder, "bench-boot", 5000});
        platform::IRegistryStore::SetForTesting(m_poStore.get());
        RegistryKey oMachine(HKEY_LOCAL_MACHINE, false);
        RegistryKey oKey = RegistryKey::CreateRegistryKey(
            oMachine, u"SOFTWARE\\Velkor\\PrinterDriver\\V5.0\\Bench", platform::KEY_ALL_ACCESS,
            false);
        for (int i = 0; i < 40; ++i)
            oKey.SetLongValue(CVString::Format(u"Other%d", i), i);
        oKey.SetLongValue(u"Value", 42);
    }
    ~BenchHive()
    {
        platform::IRegistryStore::SetForTesting(nullptr);
        m_poStore.reset();
        std::error_code oError;
        std::filesystem::remove_all(m_pathFolder, oError);
    }
    std::filesystem::path GetFile() const { return m_pathFolder / "machine.db"; }

private:
    std::filesystem::path m_pathFolder;
    std::unique_ptr<platform::SqliteRegistryStore> m_poStore;
};

// The row id of the key that holds the bench value.
sqlite3_int64 KeyIdOfTheValue(sqlite3* pDb)
{
    sqlite3_stmt* pFind = nullptr;
    sqlite3_prepare_v2(pDb, "SELECT key FROM vals WHERE name = 'Value'", -1, &pFind, nullptr);
    sqlite3_step(pFind);
    const sqlite3_int64 iKey = sqlite3_column_int64(pFind, 0);
    sqlite3_finalize(pFind);
    return iKey;
}

// Steps a bound point query and copies the data column (1) of its row out.
inline void StepAndCopyData(sqlite3_stmt* pStatement, std::vector<unsigned char>& vbData)
{
    if (sqlite3_step(pStatement) == SQLITE_ROW)
    {
        const auto* pb = static_cast<const unsigned char*>(sqlite3_column_blob(pStatement, 1));
        vbData.assign(pb, pb + sqlite3_column_bytes(pStatement, 1));
    }
    sqlite3_reset(pStatement);
}

void BM_RegistryKeyWarmRead(benchmark::State& oState)
{
    BenchHive oHive;
    RegistryKey oMachine(HKEY_LOCAL_MACHINE, false);
    RegistryKey oKey = RegistryKey::CreateRegistryKey(
        oMachine, u"SOFTWARE\\Velkor\\PrinterDriver\\V5.0\\Bench", platform::KEY_READ, false);
    const CVString sName(u"Value");
    for (auto _ : oState)
        benchmark::DoNotOptimize(oKey.GetLongValue(sName, 0));
}
BENCHMARK(BM_RegistryKeyWarmRead);

// The same value with SQLite alone: one prepared statement, the key's path and
// the value's name bound, the row stepped to and the bytes copied out.
void BM_SqlitePointQueryByPath(benchmark::State& oState)
{
    BenchHive oHive;
    sqlite3* pDb = nullptr;
    sqlite3_open_v2(oHive.GetFile().c_str(), &pDb, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* pStatement = nullptr;
    sqlite3_prepare_v2(pDb,
                       "SELECT v.type, v.data FROM keys AS k JOIN vals AS v ON v.key = k.id"
                       " WHERE k.path = ?1 AND v.fold = ?2",
                       -1, &pStatement, nullptr);
    std::string sPath;
    for (const char16_t* pszPart : {u"SOFTWARE", u"Velkor", u"PrinterDriver", u"V5.0", u"Bench"})
    {
        if (!sPath.empty())
            sPath += std::string("\0\\", 2);
        sPath += FoldedBlob(pszPart);
    }
    const std::string sFold = FoldedBlob(u"Value");
    std::vector<unsigned char> vbData;
    for (auto _ : oState)
    {
        sqlite3_bind_blob(pStatement, 1, sPath.data(), static_cast<int>(sPath.size()),
                          SQLITE_STATIC);
        sqlite3_bind_blob(pStatement, 2, sFold.data(), static_cast<int>(sFold.size()),
                          SQLITE_STATIC);
        StepAndCopyData(pStatement, vbData);
        benchmark::DoNotOptimize(vbData.data());
    }
    sqlite3_finalize(pStatement);
    sqlite3_close(pDb);
}
BENCHMARK(BM_SqlitePointQueryByPath);

// The least a point query can be: the key's row id already known.
void BM_SqlitePointQueryByKeyId(benchmark::State& oState)
{
    BenchHive oHive;
    sqlite3* pDb = nullptr;
    sqlite3_open_v2(oHive.GetFile().c_str(), &pDb, SQLITE_OPEN_READONLY, nullptr);
    const sqlite3_int64 iKey = KeyIdOfTheValue(pDb);
    sqlite3_stmt* pStatement = nullptr;
    sqlite3_prepare_v2(pDb, "SELECT type, data FROM vals WHERE key = ?1 AND fold = ?2", -1,
                       &pStatement, nullptr);
    const std::string sFold = FoldedBlob(u"Value");
    std::vector<unsigned char> vbData;
    for (auto _ : oState)
    {
        sqlite3_bind_int64(pStatement, 1, iKey);
        sqlite3_bind_blob(pStatement, 2, sFold.data(), static_cast<int>(sFold.size()),
                          SQLITE_STATIC);
        StepAndCopyData(pStatement, vbData);
        benchmark::DoNotOptimize(vbData.data());
    }
    sqlite3_finalize(pStatement);
    sqlite3_close(pDb);
}
BENCHMARK(BM_SqlitePointQueryByKeyId);

// A security record on an ancestor of the keys used: every right for everyone.
void GiveTheProductKeyARecord()
{
    platform::SecurityRecord oRecord;
    oRecord.fHasDacl = true;
    oRecord.voDacl = {{platform::ACCESS_ALLOWED_ACE_TYPE, platform::CONTAINER_INHERIT_ACE,
                       platform::KEY_ALL_ACCESS, platform::SID_EVERYONE}};
    platform::SetSecurityRecord(platform::SE_REGISTRY_KEY, u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Velkor",
                                oRecord, platform::DACL_SECURITY_INFORMATION);
}

// Opening a key handle: the store's look-up of the key and the access check,
// whose security records (one on an ancestor of the key) are read from the
// cache under the records' stamp.
void BM_RegistryOpenKeyWithAccessCheck(benchmark::State& oState)
{
    BenchHive oHive;
    GiveTheProductKeyARecord();
    for (auto _ : oState)
    {
        HKEY hKey = nullptr;
        platform::RegistryOpenKey(HKEY_LOCAL_MACHINE,
                                  u"SOFTWARE\\Velkor\\PrinterDriver\\V5.0\\Bench",
                                  platform::KEY_READ, &hKey);
        platform::RegistryCloseKey(hKey);
    }
}
BENCHMARK(BM_RegistryOpenKeyWithAccessCheck);

// Makes a tree of range(0) keys, each with a subkey, and times its deletion
// through the registry API, again and again.
void TimeTreeDeletions(benchmark::State& oState)
{
    platform::IRegistryStore& oStore = platform::IRegistryStore::Default();
    const int cKeys = static_cast<int>(oState.range(0));
    for (auto _ : oState)
    {
        oState.PauseTiming();
        for (int i = 0; i < cKeys; ++i)
            oStore.CreateKey(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Velkor\\Tree\\K" +
                                 std::u16string(CVString::Format(u"%d\\L", i).GetView()),
                             false, platform::KEY_ALL_ACCESS, nullptr);
        oState.ResumeTiming();
        platform::RegistryDeleteTree(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Velkor\\Tree");
    }
    oState.SetComplexityN(cKeys);
}

// Deleting a tree of n keys through the handle API: every key is listed and
// checked for DELETE, then the tree goes in one step and the records of its
// keys with it; at 1x, 10x and 100x keys the time grows with n.
void BM_RegistryDeleteTree(benchmark::State& oState)
{
    BenchHive oHive;
    GiveTheProductKeyARecord();
    TimeTreeDeletions(oState);
}
BENCHMARK(BM_RegistryDeleteTree)->RangeMultiplier(10)->Range(10, 1000)->Complexity();

// The same deletion on a machine whose other keys carry 5,000 records (as
// the keys that limited users made do): the records of the tree are looked
// for key by key, so the time still grows with the tree alone.
void BM_RegistryDeleteTreeAmongManyRecords(benchmark::State& oState)
{
    BenchHive oHive;
    GiveTheProductKeyARecord();
    platform::IRegistryStore& oStore = platform::IRegistryStore::Default();
    platform::SecurityRecord oRecord;
    oRecord.fHasDacl = true;
    oRecord.voDacl = {
        {platform::ACCESS_ALLOWED_ACE_TYPE, 0, platform::KEY_ALL_ACCESS, platform::SID_EVERYONE}};
    for (int i = 0; i < 5000; ++i)
    {
        const std::u16string sKey = u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Velkor\\Others\\O" +
                                    std::u16string(CVString::Format(u"%d", i).GetView());
        oStore.CreateKey(sKey, false, platform::KEY_ALL_ACCESS, nullptr);
        platform::SetSecurityRecord(platform::SE_REGISTRY_KEY, sKey, oRecord,
                                    platform::DACL_SECURITY_INFORMATION);
    }
    TimeTreeDeletions(oState);
}
BENCHMARK(BM_RegistryDeleteTreeAmongManyRecords)
    ->RangeMultiplier(10)
    ->Range(10, 1000)
    ->Complexity();

void BM_RegistryKeyWrite(benchmark::State& oState)
{
    BenchHive oHive;
    RegistryKey oMachine(HKEY_LOCAL_MACHINE, false);
    RegistryKey oKey = RegistryKey::CreateRegistryKey(
        oMachine, u"SOFTWARE\\Velkor\\PrinterDriver\\V5.0\\Bench", platform::KEY_ALL_ACCESS, false);
    const CVString sName(u"Value");
    LONG lValue = 0;
    for (auto _ : oState)
        oKey.SetLongValue(sName, ++lValue);
}
BENCHMARK(BM_RegistryKeyWrite);

// The same write with SQLite alone: one upsert in its own transaction.
void BM_SqliteUpsert(benchmark::State& oState)
{
    BenchHive oHive;
    sqlite3* pDb = nullptr;
    sqlite3_open_v2(oHive.GetFile().c_str(), &pDb, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(pDb, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
    const sqlite3_int64 iKey = KeyIdOfTheValue(pDb);
    sqlite3_stmt* pStatement = nullptr;
    sqlite3_prepare_v2(pDb,
                       "INSERT INTO vals(key, fold, name, type, data) VALUES (?1, ?2, ?3, 4, ?4)"
                       " ON CONFLICT(key, fold) DO UPDATE SET type = excluded.type,"
                       " data = excluded.data",
                       -1, &pStatement, nullptr);
    const std::string sFold = FoldedBlob(u"Value");
    std::int32_t iValue = 0;
    for (auto _ : oState)
    {
        ++iValue;
        sqlite3_exec(pDb, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_bind_int64(pStatement, 1, iKey);
        sqlite3_bind_blob(pStatement, 2, sFold.data(), static_cast<int>(sFold.size()),
                          SQLITE_STATIC);
        sqlite3_bind_text16(pStatement, 3, u"Value", 10, SQLITE_STATIC);
        sqlite3_bind_blob(pStatement, 4, &iValue, 4, SQLITE_STATIC);
        sqlite3_step(pStatement);
        sqlite3_reset(pStatement);
        sqlite3_exec(pDb, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_finalize(pStatement);
    sqlite3_close(pDb);
}
BENCHMARK(BM_SqliteUpsert);

}  // namespace
