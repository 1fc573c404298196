// One hive of the SQLite registry store: its database file, its connection and
// the statements prepared on it, and the row operations that the store builds
// its calls from.
#pragma once

#include "platform/core/storagefailures.h"
#include "platform/registry/iregistrystore.h"
#include "platform/registry/sqliteregistrystore.h"

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform
{
namespace sqlitestore
{

// How a key created on the way gets its volatility.
enum class VolatilityEnum
{
    NonVolatile,
    Volatile,
    Inherit,  ///< as its parent: keys created on the way by value writes and copies
};

// The statements of a hive, prepared once per connection.
enum StatementEnum
{
    kBegin,
    kBeginWrite,
    kCommit,
    kRollback,
    kFindKey,
    kQueryValue,
    kInsertKey,
    kUpsertValue,
    kTouchKey,
    kDeleteValue,
    kAnySubKey,
    kDeleteKeyValues,
    kDeleteKey,
    kDeleteTreeValues,
    kDeleteTreeKeys,
    kEnumKey,
    kEnumValue,
    kListKeys,
    kListValues,
    kKeyInfo,
    kTreeKeys,
    kRootTreeKeys,
    kStatementCount
};

// One key of a tree that is being copied: its path relative to the copied key
// (empty for that key itself) and its values.
struct SnapshotKey
{
    std::vector<std::u16string> vsRelative;
    std::vector<RegistryValue> voValues;
};

// The path blob of the first n components.
std::string PathBlob(const std::vector<std::u16string>& vsComponents, std::size_t n);

}  // namespace sqlitestore

// One hive's database and connection.
class SqliteRegistryStore::Hive final
{
public:
    Hive(std::filesystem::path pathFile, std::string sBootId, int iBusyTimeoutMs);
    ~Hive() { Close(); }
    Hive(const Hive&) = delete;
    Hive& operator=(const Hive&) = delete;

    /// Runs fn(*this) under the hive's lock with the database open.
    template <class Fn>
    LSTATUS Run(Fn&& fn)
    {
        std::lock_guard<std::mutex> oLock(m_mtx);
        const LSTATUS lOpen = Open();
        if (lOpen != ERROR_SUCCESS)
            return lOpen;
        return fn(*this);
    }

    bool IsReadOnly() const { return m_fReadOnly; }

    /// The hive's write mark (lock held, database open): see
    /// SqliteRegistryStore::GetWriteMark.
    std::uint64_t WriteMark();

    // --- transactions ---------------------------------------------------------

    /// A transaction that rolls back unless committed.
    class Transaction final
    {
    public:
        Transaction(Hive& oHive, bool fWrite) : m_oHive(oHive), m_fWrite(fWrite)
        {
            m_lResult = oHive.Exec(fWrite ? sqlitestore::kBeginWrite : sqlitestore::kBegin, fWrite);
            m_fOpen = m_lResult == ERROR_SUCCESS;
        }
        ~Transaction()
        {
            if (m_fOpen)
                m_oHive.Exec(sqlitestore::kRollback, m_fWrite);
        }
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        LSTATUS GetBeginResult() const { return m_lResult; }
        LSTATUS Commit()
        {
            const LSTATUS lResult = m_oHive.Exec(sqlitestore::kCommit, m_fWrite);
            if (lResult == ERROR_SUCCESS)
                m_fOpen = false;
            return lResult;
        }

    private:
        Hive& m_oHive;
        bool m_fWrite;
        bool m_fOpen = false;
        LSTATUS m_lResult = ERROR_SUCCESS;
    };

    /// Runs fn() in one transaction (lock held, database open): a write
    /// transaction is refused on a hive that may not be written; the
    /// transaction commits when fn succeeds and rolls back otherwise.
    template <class Fn>
    LSTATUS InTransaction(bool fWrite, Fn&& fn)
    {
        if (fWrite && m_fReadOnly)
            return NoteReadOnly();
        Transaction oTransaction(*this, fWrite);
        if (oTransaction.GetBeginResult() != ERROR_SUCCESS)
            return NoteIfStorageFailed(fWrite, oTransaction.GetBeginResult());
        LSTATUS lResult = fn();
        if (lResult == ERROR_SUCCESS)
            lResult = oTransaction.Commit();
        return NoteIfStorageFailed(fWrite, lResult);
    }

    /// ERROR_ACCESS_DENIED for a write of a hive that may not be written,
    /// kept as the process's failed write of its storage.
    LSTATUS NoteReadOnly() const
    {
        NoteStorageWriteFailure(ERROR_ACCESS_DENIED, m_pathFile.native());
        return ERROR_ACCESS_DENIED;
    }

    /// `lResult`, kept as a failed write of the storage when a write failed
    /// for want of space or of the device.
    LSTATUS NoteIfStorageFailed(bool fWrite, LSTATUS lResult) const
    {
        if (fWrite && IsStorageWriteError(static_cast<DWORD>(lResult)))
            NoteStorageWriteFailure(static_cast<DWORD>(lResult), m_pathFile.native());
        return lResult;
    }

    // --- operations (lock held, database open) ---------------------------------

    LSTATUS FindKey(const std::string& sPath, sqlite3_int64& iId, bool* pfVolatile, bool fWriting);

    /// Finds or creates the key of the components inside a write transaction.
    LSTATUS MakeKey(const std::vector<std::u16string>& vsComponents,
                    sqlitestore::VolatilityEnum eVolatility, sqlite3_int64& iId, bool& fVolatile,
                    bool& fCreated);

    LSTATUS QueryValue(const std::string& sPath, std::u16string_view sName, DWORD& dwType,
                       std::vector<std::uint8_t>& vbData);

    LSTATUS UpsertValue(sqlite3_int64 iKey, std::u16string_view sName, DWORD dwType,
                        std::span<const std::uint8_t> vbData);

    LSTATUS TouchKey(sqlite3_int64 iKey);

    LSTATUS DeleteValue(sqlite3_int64 iKey, std::u16string_view sName);

    LSTATUS HasSubKey(sqlite3_int64 iKey, bool& fAny, bool fWriting);

    LSTATUS Step(sqlitestore::StatementEnum eStatement, sqlite3_int64 iKey);

    LSTATUS DeleteTreeRows(const std::string& sPath);

    LSTATUS EnumKey(sqlite3_int64 iKey, DWORD dwIndex, std::u16string& sName);

    LSTATUS EnumValue(sqlite3_int64 iKey, DWORD dwIndex, RegistryValue& oValue);

    LSTATUS ListSubKeys(sqlite3_int64 iKey, std::vector<std::u16string>& vsSubKeys);

    LSTATUS ListValues(sqlite3_int64 iKey, std::vector<RegistryValue>& voValues);

    LSTATUS KeyInfo(sqlite3_int64 iKey, RegistryKeyInfo& oInfo);

    /// Reads the key of sPath with its whole tree (read or write transaction
    /// open).
    LSTATUS Snapshot(const std::string& sPath, std::vector<sqlitestore::SnapshotKey>& voKeys);

    /// Writes a snapshot below the key of vsDestination (write transaction
    /// open).
    LSTATUS WriteSnapshot(const std::vector<std::u16string>& vsDestination,
                          const std::vector<sqlitestore::SnapshotKey>& voKeys);

private:
    LSTATUS Exec(sqlitestore::StatementEnum eStatement, bool fWriting);

    LSTATUS ExecText(const char* pszSql, bool fWriting);

    void Close();

    // Opens the database when it is not open yet: creates the schema in a new
    // file, checks it in an existing one, and removes the volatile keys of an
    // earlier boot. A failure leaves the hive closed, so the next call tries
    // again.
    LSTATUS Open();

    LSTATUS OpenConnection();

    // A new database gets the schema; an existing one must carry it.
    LSTATUS CheckSchema();

    LSTATUS CheckSchemaInTransaction();

    LSTATUS GetMeta(const char* pszName, std::string& sValue);

    LSTATUS SetMeta(const char* pszName, const std::string& sValue);

    // Volatile keys live for one boot: a database last opened under another
    // boot id loses them. Their subkeys are volatile too, so no key is left
    // without its parent.
    LSTATUS RemoveVolatileKeysOfEarlierBoot();

    std::mutex m_mtx;  ///< one operation at a time on the connection
    std::filesystem::path m_pathFile;
    std::string m_sBootId;
    int m_iBusyTimeoutMs;
    sqlite3* m_pDb = nullptr;
    bool m_fReadOnly = false;
    bool m_fWriteAheadLog = false;  ///< the connection runs in WAL mode
    /// The log index header the mark was given for, and the mark.
    std::uint32_t m_auMarkedHeader[12] = {};
    std::uint64_t m_uiMark = 0;
    sqlite3_stmt* m_apStatements[sqlitestore::kStatementCount] = {};
};

}  // namespace platform
