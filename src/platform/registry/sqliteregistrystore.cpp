// The registry store over SQLite: one database per hive, WAL mode, every
// change one transaction, every failure a Windows status code.
#include "platform/registry/sqliteregistrystore.h"

#include "platform/paths/machineroot.h"
#include "platform/registry/registryapi.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace platform
{

namespace
{

constexpr const char* s_pszSchemaVersion = "1";

// How a key created on the way gets its volatility.
enum class VolatilityEnum
{
    NonVolatile,
    Volatile,
    Inherit,  ///< as its parent: keys created on the way by value writes and copies
};

std::uint64_t NowAsFileTime()
{
    const auto iNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    return static_cast<std::uint64_t>(iNs / 100) + 116444736000000000ull;
}

// The upper-cased form of a name as a big-endian blob, so that blobs sort as
// the code units do.
void AppendFolded(std::string& sBlob, std::u16string_view sName)
{
    for (char16_t ch : sName)
    {
        const char16_t chFolded = RegistryPath::FoldChar(ch);
        sBlob.push_back(static_cast<char>(chFolded >> 8));
        sBlob.push_back(static_cast<char>(chFolded & 0xFF));
    }
}

std::string FoldedBlob(std::u16string_view sName)
{
    std::string sBlob;
    sBlob.reserve(sName.size() * 2);
    AppendFolded(sBlob, sName);
    return sBlob;
}

// The path blob of the first n components.
std::string PathBlob(const std::vector<std::u16string>& vsComponents, std::size_t n)
{
    std::string sBlob;
    for (std::size_t i = 0; i < n; ++i)
    {
        if (i > 0)
        {
            sBlob.push_back('\0');
            sBlob.push_back('\\');
        }
        AppendFolded(sBlob, vsComponents[i]);
    }
    return sBlob;
}

// The bounds of the blobs of all keys below a key: [P + '\', P + ']').
std::pair<std::string, std::string> SubtreeRange(const std::string& sPath)
{
    std::string sLow = sPath;
    sLow.push_back('\0');
    sLow.push_back('\\');
    std::string sHigh = sPath;
    sHigh.push_back('\0');
    sHigh.push_back(']');
    return {sLow, sHigh};
}

LSTATUS MapSqlite(int iResult, bool fWriting)
{
    switch (iResult & 0xFF)
    {
        case SQLITE_OK:
        case SQLITE_ROW:
        case SQLITE_DONE:
            return ERROR_SUCCESS;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return ERROR_TIMEOUT;
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
        case SQLITE_FORMAT:
            return ERROR_BADDB;
        case SQLITE_CANTOPEN:
            return ERROR_CANTOPEN;
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return fWriting ? ERROR_ACCESS_DENIED : ERROR_CANTREAD;
        case SQLITE_NOMEM:
            return ERROR_OUTOFMEMORY;
        default:
            return fWriting ? ERROR_CANTWRITE : ERROR_CANTREAD;
    }
}

// Resets a statement when the scope that used it ends.
class StatementUse final
{
public:
    explicit StatementUse(sqlite3_stmt* pStatement) : m_pStatement(pStatement) {}
    ~StatementUse()
    {
        sqlite3_reset(m_pStatement);
        sqlite3_clear_bindings(m_pStatement);
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;
    sqlite3_stmt* operator*() const { return m_pStatement; }

private:
    sqlite3_stmt* m_pStatement;
};

void BindBlob(sqlite3_stmt* p, int i, const std::string& sBlob)
{
    // data() of an empty string is not null, so this binds a zero-length blob.
    sqlite3_bind_blob(p, i, sBlob.data(), static_cast<int>(sBlob.size()), SQLITE_STATIC);
}

void BindBytes(sqlite3_stmt* p, int i, std::span<const std::uint8_t> vbData)
{
    static const std::uint8_t s_bEmpty = 0;
    sqlite3_bind_blob(p, i, vbData.empty() ? &s_bEmpty : vbData.data(),
                      static_cast<int>(vbData.size()), SQLITE_STATIC);
}

void BindText(sqlite3_stmt* p, int i, std::u16string_view sText)
{
    sqlite3_bind_text16(p, i, sText.empty() ? u"" : sText.data(),
                        static_cast<int>(sText.size() * sizeof(char16_t)), SQLITE_STATIC);
}

std::u16string ColumnText(sqlite3_stmt* p, int i)
{
    const auto* pText = static_cast<const char16_t*>(sqlite3_column_text16(p, i));
    const int cb = sqlite3_column_bytes16(p, i);
    return pText == nullptr ? std::u16string() : std::u16string(pText, cb / 2);
}

std::vector<std::uint8_t> ColumnBytes(sqlite3_stmt* p, int i)
{
    const auto* pb = static_cast<const std::uint8_t*>(sqlite3_column_blob(p, i));
    const int cb = sqlite3_column_bytes(p, i);
    return pb == nullptr ? std::vector<std::uint8_t>() : std::vector<std::uint8_t>(pb, pb + cb);
}

// The name, type and data columns (0, 1, 2) of a value row.
RegistryValue ColumnValue(sqlite3_stmt* p)
{
    RegistryValue oValue;
    oValue.sName = ColumnText(p, 0);
    oValue.dwType = static_cast<DWORD>(sqlite3_column_int64(p, 1));
    oValue.vbData = ColumnBytes(p, 2);
    return oValue;
}

// Steps a statement that answers at most one row: ERROR_SUCCESS at a row,
// lNoRow without one, the mapped failure otherwise.
LSTATUS StepToRow(sqlite3_stmt* p, LSTATUS lNoRow, bool fWriting)
{
    const int iStep = sqlite3_step(p);
    if (iStep == SQLITE_DONE)
        return lNoRow;
    return iStep == SQLITE_ROW ? ERROR_SUCCESS : MapSqlite(iStep, fWriting);
}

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

constexpr const char* s_apszStatements[kStatementCount] = {
    "BEGIN",
    "BEGIN IMMEDIATE",
    "COMMIT",
    "ROLLBACK",
    "SELECT id, volatile FROM keys WHERE path = ?1",
    "SELECT v.type, v.data FROM keys AS k JOIN vals AS v ON v.key = k.id"
    " WHERE k.path = ?1 AND v.fold = ?2",
    "INSERT INTO keys(parent, name, path, volatile, written) VALUES (?1, ?2, ?3, ?4, ?5)",
    "INSERT INTO vals(key, fold, name, type, data) VALUES (?1, ?2, ?3, ?4, ?5)"
    " ON CONFLICT(key, fold) DO UPDATE SET type = excluded.type, data = excluded.data",
    "UPDATE keys SET written = ?2 WHERE id = ?1",
    "DELETE FROM vals WHERE key = ?1 AND fold = ?2",
    "SELECT 1 FROM keys WHERE parent = ?1 LIMIT 1",
    "DELETE FROM vals WHERE key = ?1",
    "DELETE FROM keys WHERE id = ?1",
    "DELETE FROM vals WHERE key IN"
    " (SELECT id FROM keys WHERE path = ?1 OR (path >= ?2 AND path < ?3))",
    "DELETE FROM keys WHERE path = ?1 OR (path >= ?2 AND path < ?3)",
    "SELECT name FROM keys WHERE parent = ?1 ORDER BY path LIMIT 1 OFFSET ?2",
    "SELECT name, type, data FROM vals WHERE key = ?1 ORDER BY rowid LIMIT 1 OFFSET ?2",
    "SELECT name FROM keys WHERE parent = ?1 ORDER BY path",
    "SELECT name, type, data FROM vals WHERE key = ?1 ORDER BY rowid",
    "SELECT (SELECT count(*) FROM keys WHERE parent = ?1),"
    " (SELECT ifnull(max(length(CAST(name AS BLOB))), 0) FROM keys WHERE parent = ?1),"
    " (SELECT count(*) FROM vals WHERE key = ?1),"
    " (SELECT ifnull(max(length(CAST(name AS BLOB))), 0) FROM vals WHERE key = ?1),"
    " (SELECT ifnull(max(length(data)), 0) FROM vals WHERE key = ?1),"
    " written, volatile FROM keys WHERE id = ?1",
    "SELECT id, path, name FROM keys WHERE path >= ?1 AND path < ?2 ORDER BY path",
    "SELECT id, path, name FROM keys WHERE parent IS NOT NULL ORDER BY path",
};

constexpr const char* s_pszCreateSchema =
    "CREATE TABLE meta(name TEXT PRIMARY KEY, value TEXT NOT NULL) WITHOUT ROWID;"
    "CREATE TABLE keys(id INTEGER PRIMARY KEY AUTOINCREMENT, parent INTEGER,"
    " name TEXT NOT NULL, path BLOB NOT NULL UNIQUE, volatile INTEGER NOT NULL,"
    " written INTEGER NOT NULL);"
    "CREATE INDEX keys_by_parent ON keys(parent, path);"
    "CREATE TABLE vals(key INTEGER NOT NULL, fold BLOB NOT NULL, name TEXT NOT NULL,"
    " type INTEGER NOT NULL, data BLOB NOT NULL, UNIQUE(key, fold));"
    "CREATE INDEX vals_by_key ON vals(key);";

// One key of a tree that is being copied: its path relative to the copied key
// (empty for that key itself) and its values.
struct SnapshotKey
{
    std::vector<std::u16string> vsRelative;
    std::vector<RegistryValue> voValues;
};

std::string FileNameOfUser(std::u16string_view sUser)
{
    std::string sName;
    for (char16_t ch : RegistryPath::Fold(sUser))
    {
        if (ch >= u'A' && ch <= u'Z')
        {
            sName.push_back(static_cast<char>(ch - u'A' + 'a'));
        }
        else if ((ch >= u'0' && ch <= u'9') || ch == u'-' || ch == u'_')
        {
            sName.push_back(static_cast<char>(ch));
        }
        else
        {
            char szEscape[8];
            std::snprintf(szEscape, sizeof szEscape, "%%%04X", static_cast<unsigned>(ch));
            sName += szEscape;
        }
    }
    return sName + ".db";
}

bool UserOfFileName(const std::string& sFile, std::u16string& sUser)
{
    if (sFile.size() < 4 || sFile.compare(sFile.size() - 3, 3, ".db") != 0)
        return false;
    sUser.clear();
    const std::size_t cchStem = sFile.size() - 3;
    for (std::size_t i = 0; i < cchStem; ++i)
    {
        if (sFile[i] == '%')
        {
            if (i + 4 >= cchStem)
                return false;
            unsigned uiCode = 0;
            if (std::sscanf(sFile.c_str() + i + 1, "%4x", &uiCode) != 1)
                return false;
            sUser.push_back(static_cast<char16_t>(uiCode));
            i += 4;
        }
        else
        {
            sUser.push_back(static_cast<char16_t>(static_cast<unsigned char>(sFile[i])));
        }
    }
    return !sUser.empty();
}

}  // namespace

// One hive's database and connection.
class SqliteRegistryStore::Hive final
{
public:
    Hive(std::filesystem::path pathFile, std::string sBootId, int iBusyTimeoutMs)
        : m_pathFile(std::move(pathFile)),
          m_sBootId(std::move(sBootId)),
          m_iBusyTimeoutMs(iBusyTimeoutMs)
    {
    }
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

    // --- transactions ---------------------------------------------------------

    /// A transaction that rolls back unless committed.
    class Transaction final
    {
    public:
        Transaction(Hive& oHive, bool fWrite) : m_oHive(oHive), m_fWrite(fWrite)
        {
            m_lResult = oHive.Exec(fWrite ? kBeginWrite : kBegin, fWrite);
            m_fOpen = m_lResult == ERROR_SUCCESS;
        }
        ~Transaction()
        {
            if (m_fOpen)
                m_oHive.Exec(kRollback, m_fWrite);
        }
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        LSTATUS GetBeginResult() const { return m_lResult; }
        LSTATUS Commit()
        {
            const LSTATUS lResult = m_oHive.Exec(kCommit, m_fWrite);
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
            return ERROR_ACCESS_DENIED;
        Transaction oTransaction(*this, fWrite);
        if (oTransaction.GetBeginResult() != ERROR_SUCCESS)
            return oTransaction.GetBeginResult();
        LSTATUS lResult = fn();
        if (lResult == ERROR_SUCCESS)
            lResult = oTransaction.Commit();
        return lResult;
    }

    // --- operations (lock held, database open) ---------------------------------

    LSTATUS FindKey(const std::string& sPath, sqlite3_int64& iId, bool* pfVolatile, bool fWriting)
    {
        StatementUse oUse(m_apStatements[kFindKey]);
        BindBlob(*oUse, 1, sPath);
        if (const LSTATUS lRow = StepToRow(*oUse, ERROR_FILE_NOT_FOUND, fWriting);
            lRow != ERROR_SUCCESS)
            return lRow;
        iId = sqlite3_column_int64(*oUse, 0);
        if (pfVolatile != nullptr)
            *pfVolatile = sqlite3_column_int(*oUse, 1) != 0;
        return ERROR_SUCCESS;
    }

    /// Finds or creates the key of the components inside a write transaction.
    LSTATUS MakeKey(const std::vector<std::u16string>& vsComponents, VolatilityEnum eVolatility,
                    sqlite3_int64& iId, bool& fVolatile, bool& fCreated)
    {
        fCreated = false;
        // Mostly the key is there: one look-up of the whole path.
        LSTATUS lResult =
            FindKey(PathBlob(vsComponents, vsComponents.size()), iId, &fVolatile, true);
        if (lResult != ERROR_FILE_NOT_FOUND)
            return lResult;
        lResult = FindKey(std::string(), iId, &fVolatile, true);
        if (lResult != ERROR_SUCCESS)
            return lResult == ERROR_FILE_NOT_FOUND ? ERROR_BADDB : lResult;
        const std::uint64_t uiNow = NowAsFileTime();
        for (std::size_t i = 1; i <= vsComponents.size(); ++i)
        {
            const std::string sPath = PathBlob(vsComponents, i);
            sqlite3_int64 iChild = 0;
            bool fChildVolatile = false;
            lResult = FindKey(sPath, iChild, &fChildVolatile, true);
            if (lResult == ERROR_SUCCESS)
            {
                iId = iChild;
                fVolatile = fChildVolatile;
                continue;
            }
            if (lResult != ERROR_FILE_NOT_FOUND)
                return lResult;
            const bool fNewVolatile = eVolatility == VolatilityEnum::Inherit
                                          ? fVolatile
                                          : eVolatility == VolatilityEnum::Volatile;
            if (fVolatile && !fNewVolatile)
                return ERROR_CHILD_MUST_BE_VOLATILE;
            StatementUse oUse(m_apStatements[kInsertKey]);
            sqlite3_bind_int64(*oUse, 1, iId);
            BindText(*oUse, 2, vsComponents[i - 1]);
            BindBlob(*oUse, 3, sPath);
            sqlite3_bind_int(*oUse, 4, fNewVolatile ? 1 : 0);
            sqlite3_bind_int64(*oUse, 5, static_cast<sqlite3_int64>(uiNow));
            const int iStep = sqlite3_step(*oUse);
            if (iStep != SQLITE_DONE)
                return MapSqlite(iStep, true);
            iId = sqlite3_last_insert_rowid(m_pDb);
            fVolatile = fNewVolatile;
            fCreated = true;
        }
        return ERROR_SUCCESS;
    }

    LSTATUS QueryValue(const std::string& sPath, std::u16string_view sName, DWORD& dwType,
                       std::vector<std::uint8_t>& vbData)
    {
        const std::string sFold = FoldedBlob(sName);
        StatementUse oUse(m_apStatements[kQueryValue]);
        BindBlob(*oUse, 1, sPath);
        BindBlob(*oUse, 2, sFold);
        if (const LSTATUS lRow = StepToRow(*oUse, ERROR_FILE_NOT_FOUND, false);
            lRow != ERROR_SUCCESS)
            return lRow;
        dwType = static_cast<DWORD>(sqlite3_column_int64(*oUse, 0));
        vbData = ColumnBytes(*oUse, 1);
        return ERROR_SUCCESS;
    }

    LSTATUS UpsertValue(sqlite3_int64 iKey, std::u16string_view sName, DWORD dwType,
                        std::span<const std::uint8_t> vbData)
    {
        const std::string sFold = FoldedBlob(sName);
        StatementUse oUse(m_apStatements[kUpsertValue]);
        sqlite3_bind_int64(*oUse, 1, iKey);
        BindBlob(*oUse, 2, sFold);
        BindText(*oUse, 3, sName);
        sqlite3_bind_int64(*oUse, 4, static_cast<sqlite3_int64>(dwType));
        BindBytes(*oUse, 5, vbData);
        const int iStep = sqlite3_step(*oUse);
        return iStep == SQLITE_DONE ? ERROR_SUCCESS : MapSqlite(iStep, true);
    }

    LSTATUS TouchKey(sqlite3_int64 iKey)
    {
        StatementUse oUse(m_apStatements[kTouchKey]);
        sqlite3_bind_int64(*oUse, 1, iKey);
        sqlite3_bind_int64(*oUse, 2, static_cast<sqlite3_int64>(NowAsFileTime()));
        const int iStep = sqlite3_step(*oUse);
        return iStep == SQLITE_DONE ? ERROR_SUCCESS : MapSqlite(iStep, true);
    }

    LSTATUS DeleteValue(sqlite3_int64 iKey, std::u16string_view sName)
    {
        const std::string sFold = FoldedBlob(sName);
        StatementUse oUse(m_apStatements[kDeleteValue]);
        sqlite3_bind_int64(*oUse, 1, iKey);
        BindBlob(*oUse, 2, sFold);
        const int iStep = sqlite3_step(*oUse);
        if (iStep != SQLITE_DONE)
            return MapSqlite(iStep, true);
        return sqlite3_changes(m_pDb) == 0 ? ERROR_FILE_NOT_FOUND : ERROR_SUCCESS;
    }

    LSTATUS HasSubKey(sqlite3_int64 iKey, bool& fAny, bool fWriting)
    {
        StatementUse oUse(m_apStatements[kAnySubKey]);
        sqlite3_bind_int64(*oUse, 1, iKey);
        const int iStep = sqlite3_step(*oUse);
        if (iStep != SQLITE_ROW && iStep != SQLITE_DONE)
            return MapSqlite(iStep, fWriting);
        fAny = iStep == SQLITE_ROW;
        return ERROR_SUCCESS;
    }

    LSTATUS Step(StatementEnum eStatement, sqlite3_int64 iKey)
    {
        StatementUse oUse(m_apStatements[eStatement]);
        sqlite3_bind_int64(*oUse, 1, iKey);
        const int iStep = sqlite3_step(*oUse);
        return iStep == SQLITE_DONE ? ERROR_SUCCESS : MapSqlite(iStep, true);
    }

    LSTATUS DeleteTreeRows(const std::string& sPath)
    {
        const auto [sLow, sHigh] = SubtreeRange(sPath);
        for (StatementEnum eStatement : {kDeleteTreeValues, kDeleteTreeKeys})
        {
            StatementUse oUse(m_apStatements[eStatement]);
            BindBlob(*oUse, 1, sPath);
            BindBlob(*oUse, 2, sLow);
            BindBlob(*oUse, 3, sHigh);
            const int iStep = sqlite3_step(*oUse);
            if (iStep != SQLITE_DONE)
                return MapSqlite(iStep, true);
        }
        return ERROR_SUCCESS;
    }

    LSTATUS EnumKey(sqlite3_int64 iKey, DWORD dwIndex, std::u16string& sName)
    {
        StatementUse oUse(m_apStatements[kEnumKey]);
        sqlite3_bind_int64(*oUse, 1, iKey);
        sqlite3_bind_int64(*oUse, 2, dwIndex);
        if (const LSTATUS lRow = StepToRow(*oUse, ERROR_NO_MORE_ITEMS, false);
            lRow != ERROR_SUCCESS)
            return lRow;
        sName = ColumnText(*oUse, 0);
        return ERROR_SUCCESS;
    }

    LSTATUS EnumValue(sqlite3_int64 iKey, DWORD dwIndex, RegistryValue& oValue)
    {
        StatementUse oUse(m_apStatements[kEnumValue]);
        sqlite3_bind_int64(*oUse, 1, iKey);
        sqlite3_bind_int64(*oUse, 2, dwIndex);
        if (const LSTATUS lRow = StepToRow(*oUse, ERROR_NO_MORE_ITEMS, false);
            lRow != ERROR_SUCCESS)
            return lRow;
        oValue = ColumnValue(*oUse);
        return ERROR_SUCCESS;
    }

    LSTATUS ListSubKeys(sqlite3_int64 iKey, std::vector<std::u16string>& vsSubKeys)
    {
        StatementUse oUse(m_apStatements[kListKeys]);
        sqlite3_bind_int64(*oUse, 1, iKey);
        int iStep;
        while ((iStep = sqlite3_step(*oUse)) == SQLITE_ROW)
            vsSubKeys.push_back(ColumnText(*oUse, 0));
        return iStep == SQLITE_DONE ? ERROR_SUCCESS : MapSqlite(iStep, false);
    }

    LSTATUS ListValues(sqlite3_int64 iKey, std::vector<RegistryValue>& voValues)
    {
        StatementUse oUse(m_apStatements[kListValues]);
        sqlite3_bind_int64(*oUse, 1, iKey);
        int iStep;
        while ((iStep = sqlite3_step(*oUse)) == SQLITE_ROW)
            voValues.push_back(ColumnValue(*oUse));
        return iStep == SQLITE_DONE ? ERROR_SUCCESS : MapSqlite(iStep, false);
    }

    LSTATUS KeyInfo(sqlite3_int64 iKey, RegistryKeyInfo& oInfo)
    {
        StatementUse oUse(m_apStatements[kKeyInfo]);
        sqlite3_bind_int64(*oUse, 1, iKey);
        if (const LSTATUS lRow = StepToRow(*oUse, ERROR_FILE_NOT_FOUND, false);
            lRow != ERROR_SUCCESS)
            return lRow;
        oInfo.dwSubKeys = static_cast<DWORD>(sqlite3_column_int64(*oUse, 0));
        oInfo.dwMaxSubKeyLen = static_cast<DWORD>(sqlite3_column_int64(*oUse, 1) / 2);
        oInfo.dwValues = static_cast<DWORD>(sqlite3_column_int64(*oUse, 2));
        oInfo.dwMaxValueNameLen = static_cast<DWORD>(sqlite3_column_int64(*oUse, 3) / 2);
        oInfo.dwMaxValueLen = static_cast<DWORD>(sqlite3_column_int64(*oUse, 4));
        oInfo.uiLastWriteTime = static_cast<std::uint64_t>(sqlite3_column_int64(*oUse, 5));
        oInfo.fVolatile = sqlite3_column_int(*oUse, 6) != 0;
        return ERROR_SUCCESS;
    }

    /// Reads the key of sPath with its whole tree (read or write transaction
    /// open).
    LSTATUS Snapshot(const std::string& sPath, std::vector<SnapshotKey>& voKeys)
    {
        sqlite3_int64 iRoot = 0;
        LSTATUS lResult = FindKey(sPath, iRoot, nullptr, false);
        if (lResult != ERROR_SUCCESS)
            return lResult;
        voKeys.emplace_back();
        lResult = ListValues(iRoot, voKeys.back().voValues);
        if (lResult != ERROR_SUCCESS)
            return lResult;

        // Keys in path order come after their parents; the spelled relative
        // path of each is its parent's plus its own name.
        struct Found
        {
            sqlite3_int64 iId;
            std::string sPath;
            std::u16string sName;
        };
        std::vector<Found> voFound;
        {
            const bool fRoot = sPath.empty();
            const auto [sLow, sHigh] = SubtreeRange(sPath);
            StatementUse oUse(m_apStatements[fRoot ? kRootTreeKeys : kTreeKeys]);
            if (!fRoot)
            {
                BindBlob(*oUse, 1, sLow);
                BindBlob(*oUse, 2, sHigh);
            }
            int iStep;
            while ((iStep = sqlite3_step(*oUse)) == SQLITE_ROW)
            {
                const auto* pb = static_cast<const char*>(sqlite3_column_blob(*oUse, 1));
                const int cb = sqlite3_column_bytes(*oUse, 1);
                voFound.push_back({sqlite3_column_int64(*oUse, 0),
                                   pb == nullptr ? std::string() : std::string(pb, cb),
                                   ColumnText(*oUse, 2)});
            }
            if (iStep != SQLITE_DONE)
                return MapSqlite(iStep, false);
        }
        const std::size_t cbPrefix = sPath.empty() ? 0 : sPath.size() + 2;
        std::map<std::string, std::size_t> mapIndexByPath;  // relative path blob -> voKeys index
        mapIndexByPath.emplace(std::string(), 0);
        for (const Found& oFound : voFound)
        {
            const std::string sRelative = oFound.sPath.substr(cbPrefix);
            // The parent's relative blob ends before the last separator, which
            // sits at an even offset.
            std::size_t iCut = 0;
            for (std::size_t i = 0; i + 1 < sRelative.size(); i += 2)
                if (sRelative[i] == '\0' && sRelative[i + 1] == '\\')
                    iCut = i;
            const auto itParent = mapIndexByPath.find(sRelative.substr(0, iCut));
            if (itParent == mapIndexByPath.end())
                return ERROR_BADDB;  // a key whose parent is missing
            SnapshotKey oKey;
            oKey.vsRelative = voKeys[itParent->second].vsRelative;
            oKey.vsRelative.push_back(oFound.sName);
            lResult = ListValues(oFound.iId, oKey.voValues);
            if (lResult != ERROR_SUCCESS)
                return lResult;
            mapIndexByPath.emplace(sRelative, voKeys.size());
            voKeys.push_back(std::move(oKey));
        }
        return ERROR_SUCCESS;
    }

    /// Writes a snapshot below the key of vsDestination (write transaction
    /// open).
    LSTATUS WriteSnapshot(const std::vector<std::u16string>& vsDestination,
                          const std::vector<SnapshotKey>& voKeys)
    {
        for (const SnapshotKey& oKey : voKeys)
        {
            std::vector<std::u16string> vsPath = vsDestination;
            vsPath.insert(vsPath.end(), oKey.vsRelative.begin(), oKey.vsRelative.end());
            sqlite3_int64 iId = 0;
            bool fVolatile = false;
            bool fCreated = false;
            LSTATUS lResult = MakeKey(vsPath, VolatilityEnum::Inherit, iId, fVolatile, fCreated);
            if (lResult != ERROR_SUCCESS)
                return lResult;
            for (const RegistryValue& oValue : oKey.voValues)
            {
                lResult = UpsertValue(iId, oValue.sName, oValue.dwType, oValue.vbData);
                if (lResult != ERROR_SUCCESS)
                    return lResult;
            }
            if (!oKey.voValues.empty() && (lResult = TouchKey(iId)) != ERROR_SUCCESS)
                return lResult;
        }
        return ERROR_SUCCESS;
    }

private:
    LSTATUS Exec(StatementEnum eStatement, bool fWriting)
    {
        StatementUse oUse(m_apStatements[eStatement]);
        const int iStep = sqlite3_step(*oUse);
        return iStep == SQLITE_DONE ? ERROR_SUCCESS : MapSqlite(iStep, fWriting);
    }

    LSTATUS ExecText(const char* pszSql, bool fWriting)
    {
        const int iResult = sqlite3_exec(m_pDb, pszSql, nullptr, nullptr, nullptr);
        return MapSqlite(iResult, fWriting);
    }

    void Close()
    {
        for (sqlite3_stmt*& pStatement : m_apStatements)
        {
            sqlite3_finalize(pStatement);
            pStatement = nullptr;
        }
        if (m_pDb != nullptr)
            sqlite3_close_v2(m_pDb);
        m_pDb = nullptr;
    }

    // Opens the database when it is not open yet: creates the schema in a new
    // file, checks it in an existing one, and removes the volatile keys of an
    // earlier boot. A failure leaves the hive closed, so the next call tries
    // again.
    LSTATUS Open()
    {
        if (m_pDb != nullptr)
            return ERROR_SUCCESS;
        const LSTATUS lResult = OpenConnection();
        if (lResult != ERROR_SUCCESS)
            Close();
        return lResult;
    }

    LSTATUS OpenConnection()
    {
        std::error_code oError;
        const bool fExists = std::filesystem::exists(m_pathFile, oError);
        if (oError)
            return ERROR_CANTOPEN;
        if (!fExists)
        {
            std::filesystem::create_directories(m_pathFile.parent_path(), oError);
            if (oError)
                return ERROR_CANTOPEN;
        }
        else if (std::filesystem::is_directory(m_pathFile, oError))
        {
            return ERROR_CANTOPEN;
        }
        // A file without the owner's write permission is a hive that may not be
        // written, for every caller, as for files of the machine root.
        struct stat oStat
        {
        };
        m_fReadOnly =
            fExists && (::stat(m_pathFile.c_str(), &oStat) != 0 || (oStat.st_mode & S_IWUSR) == 0 ||
                        ::access(m_pathFile.c_str(), W_OK) != 0);
        const int iFlags =
            (m_fReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) |
            SQLITE_OPEN_NOMUTEX;
        int iResult = sqlite3_open_v2(m_pathFile.c_str(), &m_pDb, iFlags, nullptr);
        if (iResult != SQLITE_OK)
            return iResult == SQLITE_CANTOPEN ? ERROR_CANTOPEN : MapSqlite(iResult, false);
        sqlite3_extended_result_codes(m_pDb, 1);
        sqlite3_busy_timeout(m_pDb, m_iBusyTimeoutMs);

        // A file that is there is checked before anything is written to it;
        // the encoding takes effect only when the file is new.
        LSTATUS lResult = ERROR_SUCCESS;
        if (!m_fReadOnly &&
            (lResult = ExecText("PRAGMA encoding = 'UTF-16le'", false)) != ERROR_SUCCESS)
            return lResult;
        if ((lResult = CheckSchema()) != ERROR_SUCCESS)
            return lResult;
        if (!m_fReadOnly &&
            ((lResult = ExecText("PRAGMA journal_mode = WAL", true)) != ERROR_SUCCESS ||
             (lResult = ExecText("PRAGMA synchronous = NORMAL", true)) != ERROR_SUCCESS))
            return lResult;
        for (int i = 0; i < kStatementCount; ++i)
        {
            iResult = sqlite3_prepare_v3(m_pDb, s_apszStatements[i], -1, SQLITE_PREPARE_PERSISTENT,
                                         &m_apStatements[i], nullptr);
            if (iResult != SQLITE_OK)
                return (iResult & 0xFF) == SQLITE_ERROR ? ERROR_BADDB : MapSqlite(iResult, false);
        }
        return RemoveVolatileKeysOfEarlierBoot();
    }

    // A new database gets the schema; an existing one must carry it.
    LSTATUS CheckSchema()
    {
        LSTATUS lResult = ExecText(m_fReadOnly ? "BEGIN" : "BEGIN IMMEDIATE", !m_fReadOnly);
        if (lResult != ERROR_SUCCESS)
            return lResult;
        lResult = CheckSchemaInTransaction();
        if (lResult == ERROR_SUCCESS)
            lResult = ExecText("COMMIT", !m_fReadOnly);
        if (lResult != ERROR_SUCCESS)
            ExecText("ROLLBACK", false);
        return lResult;
    }

    LSTATUS CheckSchemaInTransaction()
    {
        sqlite3_stmt* pStatement = nullptr;
        int iResult = sqlite3_prepare_v2(m_pDb, "SELECT count(*) FROM sqlite_master", -1,
                                         &pStatement, nullptr);
        if (iResult != SQLITE_OK)
            return MapSqlite(iResult, false);
        iResult = sqlite3_step(pStatement);
        const sqlite3_int64 iObjects =
            iResult == SQLITE_ROW ? sqlite3_column_int64(pStatement, 0) : 0;
        sqlite3_finalize(pStatement);
        if (iResult != SQLITE_ROW)
            return MapSqlite(iResult, false);

        if (iObjects == 0)
        {
            if (m_fReadOnly)
                return ERROR_BADDB;  // an empty file that may not be written is no hive
            LSTATUS lResult = ExecText(s_pszCreateSchema, true);
            if (lResult != ERROR_SUCCESS)
                return lResult;
            std::string sSql =
                "INSERT INTO keys(parent, name, path, volatile, written) VALUES "
                "(NULL, '', x'', 0, " +
                std::to_string(NowAsFileTime()) + ");";
            sSql += "INSERT INTO meta(name, value) VALUES ('schema', '";
            sSql += s_pszSchemaVersion;
            sSql += "');";
            if ((lResult = ExecText(sSql.c_str(), true)) != ERROR_SUCCESS)
                return lResult;
            return SetMeta("boot", m_sBootId);
        }

        std::string sVersion;
        const LSTATUS lResult = GetMeta("schema", sVersion);
        if (lResult != ERROR_SUCCESS)
            return lResult == ERROR_FILE_NOT_FOUND ? ERROR_BADDB : lResult;
        return sVersion == s_pszSchemaVersion ? ERROR_SUCCESS : ERROR_BADDB;
    }

    LSTATUS GetMeta(const char* pszName, std::string& sValue)
    {
        sqlite3_stmt* pStatement = nullptr;
        int iResult = sqlite3_prepare_v2(m_pDb, "SELECT value FROM meta WHERE name = ?1", -1,
                                         &pStatement, nullptr);
        if (iResult != SQLITE_OK)
            return (iResult & 0xFF) == SQLITE_ERROR ? ERROR_BADDB : MapSqlite(iResult, false);
        sqlite3_bind_text(pStatement, 1, pszName, -1, SQLITE_STATIC);
        iResult = sqlite3_step(pStatement);
        LSTATUS lResult = ERROR_FILE_NOT_FOUND;
        if (iResult == SQLITE_ROW)
        {
            const auto* psz = sqlite3_column_text(pStatement, 0);
            sValue = psz == nullptr ? std::string() : reinterpret_cast<const char*>(psz);
            lResult = ERROR_SUCCESS;
        }
        else if (iResult != SQLITE_DONE)
        {
            lResult = MapSqlite(iResult, false);
        }
        sqlite3_finalize(pStatement);
        return lResult;
    }

    LSTATUS SetMeta(const char* pszName, const std::string& sValue)
    {
        sqlite3_stmt* pStatement = nullptr;
        int iResult =
            sqlite3_prepare_v2(m_pDb, "INSERT OR REPLACE INTO meta(name, value) VALUES (?1, ?2)",
                               -1, &pStatement, nullptr);
        if (iResult != SQLITE_OK)
            return MapSqlite(iResult, true);
        sqlite3_bind_text(pStatement, 1, pszName, -1, SQLITE_STATIC);
        sqlite3_bind_text(pStatement, 2, sValue.c_str(), -1, SQLITE_STATIC);
        iResult = sqlite3_step(pStatement);
        sqlite3_finalize(pStatement);
        return iResult == SQLITE_DONE ? ERROR_SUCCESS : MapSqlite(iResult, true);
    }

    // Volatile keys live for one boot: a database last opened under another
    // boot id loses them. Their subkeys are volatile too, so no key is left
    // without its parent.
    LSTATUS RemoveVolatileKeysOfEarlierBoot()
    {
        std::string sBoot;
        LSTATUS lResult = GetMeta("boot", sBoot);
        if (lResult != ERROR_SUCCESS && lResult != ERROR_FILE_NOT_FOUND)
            return lResult;
        if (lResult == ERROR_SUCCESS && sBoot == m_sBootId)
            return ERROR_SUCCESS;
        if (m_fReadOnly)
            return ERROR_SUCCESS;  // cannot be cleaned; the keys stay visible
        Transaction oTransaction(*this, true);
        if (oTransaction.GetBeginResult() != ERROR_SUCCESS)
            return oTransaction.GetBeginResult();
        // Another process may have cleaned up meanwhile.
        if (GetMeta("boot", sBoot) == ERROR_SUCCESS && sBoot == m_sBootId)
            return oTransaction.Commit();
        if ((lResult = ExecText("DELETE FROM vals WHERE key IN (SELECT id FROM keys WHERE "
                                "volatile = 1); DELETE FROM keys WHERE volatile = 1;",
                                true)) != ERROR_SUCCESS ||
            (lResult = SetMeta("boot", m_sBootId)) != ERROR_SUCCESS)
            return lResult;
        return oTransaction.Commit();
    }

    std::mutex m_mtx;  ///< one operation at a time on the connection
    std::filesystem::path m_pathFile;
    std::string m_sBootId;
    int m_iBusyTimeoutMs;
    sqlite3* m_pDb = nullptr;
    bool m_fReadOnly = false;
    sqlite3_stmt* m_apStatements[kStatementCount] = {};
};

// --- the store ------------------------------------------------------------------

namespace
{

bool AsksForWriting(REGSAM samDesired)
{
    return (RegistryMapAccess(samDesired) & KEY_WRITING_RIGHTS) != 0;
}

}  // namespace

SqliteRegistryStore::SqliteRegistryStore(Options oOptions) : m_oOptions(std::move(oOptions))
{
    if (m_oOptions.sBootId.empty())
        m_oOptions.sBootId = GetSystemBootId();
}

SqliteRegistryStore::~SqliteRegistryStore() = default;

std::filesystem::path SqliteRegistryStore::GetDefaultFolder()
{
    const std::filesystem::path pathRoot = GetMachineRoot();
    return pathRoot.empty() ? pathRoot : pathRoot / "registry";
}

std::string SqliteRegistryStore::GetSystemBootId()
{
    if (const char* psz = std::getenv("QD_BOOT_ID"); psz != nullptr && *psz != '\0')
        return psz;
    std::ifstream oFile("/proc/sys/kernel/random/boot_id");
    std::string sId;
    std::getline(oFile, sId);
    while (!sId.empty() && (sId.back() == '\n' || sId.back() == ' '))
        sId.pop_back();
    return sId.empty() ? std::string("unknown-boot") : sId;
}

std::filesystem::path SqliteRegistryStore::GetMachineHiveFile() const
{
    return m_oOptions.pathFolder / "machine.db";
}

std::filesystem::path SqliteRegistryStore::GetUserHiveFile(std::u16string_view sUser) const
{
    return m_oOptions.pathFolder / "users" / FileNameOfUser(sUser);
}

LSTATUS SqliteRegistryStore::FindHive(const RegistryPath& oPath, Hive*& pHive) const
{
    if (m_oOptions.pathFolder.empty())
        return ERROR_CANTOPEN;  // no machine root: never an empty stand-in hive
    std::u16string sKey;
    std::filesystem::path pathFile;
    if (oPath.GetHive() == RegistryPath::HiveEnum::User)
    {
        sKey = RegistryPath::Fold(oPath.GetUser());
        if (sKey.empty())
            return ERROR_BAD_PATHNAME;
    }
    std::lock_guard<std::mutex> oLock(m_mtxHives);
    auto it = m_mapHives.find(sKey);
    if (it == m_mapHives.end())
    {
        if (oPath.GetHive() == RegistryPath::HiveEnum::User)
        {
            const std::string sFile = FileNameOfUser(oPath.GetUser());
            if (sFile.size() > 200)
                return ERROR_INVALID_PARAMETER;
            pathFile = m_oOptions.pathFolder / "users" / sFile;
        }
        else
        {
            pathFile = GetMachineHiveFile();
        }
        it = m_mapHives
                 .emplace(sKey, std::make_unique<Hive>(pathFile, m_oOptions.sBootId,
                                                       m_oOptions.iBusyTimeoutMs))
                 .first;
    }
    pHive = it->second.get();
    return ERROR_SUCCESS;
}

std::vector<std::u16string> SqliteRegistryStore::ListUserHives() const
{
    std::vector<std::u16string> vsUsers;
    std::error_code oError;
    for (const auto& oEntry :
         std::filesystem::directory_iterator(m_oOptions.pathFolder / "users", oError))
    {
        std::u16string sUser;
        if (oEntry.is_regular_file(oError) && UserOfFileName(oEntry.path().filename(), sUser))
            vsUsers.push_back(sUser);
    }
    std::sort(vsUsers.begin(), vsUsers.end(),
              [](const auto& s1, const auto& s2)
              { return RegistryPath::CompareNames(s1, s2) < 0; });
    return vsUsers;
}

// Every operation parses its path first; HKEY_USERS itself holds no values and
// lists the user hives as its subkeys.

template <class Answer, class Fn>
LSTATUS SqliteRegistryStore::RunOnKey(std::u16string_view sKeyPath, TransactionEnum eTransaction,
                                      Answer&& fnAnswer, Fn&& fn) const
{
    RegistryPath oPath;
    LSTATUS lResult = RegistryPath::Parse(sKeyPath, oPath);
    if (lResult != ERROR_SUCCESS)
        return lResult;
    if (const std::optional<LSTATUS> olAnswer = fnAnswer(oPath))
        return *olAnswer;
    Hive* pHive = nullptr;
    if ((lResult = FindHive(oPath, pHive)) != ERROR_SUCCESS)
        return lResult;
    const std::string sPath = PathBlob(oPath.GetComponents(), oPath.GetComponents().size());
    return pHive->Run(
        [&](Hive& oHive) -> LSTATUS
        {
            if (eTransaction == TransactionEnum::None)
                return fn(oHive, oPath, sPath);
            return oHive.InTransaction(eTransaction == TransactionEnum::Write,
                                       [&]() -> LSTATUS { return fn(oHive, oPath, sPath); });
        });
}

namespace
{

// The answer of an operation whose path may be HKEY_USERS itself.
template <class Fn>
auto AtUsers(Fn&& fn)
{
    return [fn = std::forward<Fn>(fn)](const RegistryPath& oPath) -> std::optional<LSTATUS>
    {
        if (oPath.GetHive() == RegistryPath::HiveEnum::Users)
            return fn();
        return std::nullopt;
    };
}

}  // namespace

LSTATUS SqliteRegistryStore::CreateKey(std::u16string_view sKeyPath, bool fVolatile,
                                       REGSAM samDesired, bool* pfCreated)
{
    return RunOnKey(
        sKeyPath, TransactionEnum::None,
        AtUsers(
            [&]() -> LSTATUS
            {
                if (AsksForWriting(samDesired))
                    return ERROR_ACCESS_DENIED;
                if (pfCreated != nullptr)
                    *pfCreated = false;
                return ERROR_SUCCESS;
            }),
        [&](Hive& oHive, const RegistryPath& oPath, const std::string& sPath) -> LSTATUS
        {
            sqlite3_int64 iId = 0;
            // Opening an existing key needs no writer's lock.
            LSTATUS lFind = oHive.FindKey(sPath, iId, nullptr, false);
            if (lFind == ERROR_SUCCESS && !(oHive.IsReadOnly() && AsksForWriting(samDesired)))
            {
                if (pfCreated != nullptr)
                    *pfCreated = false;
                return ERROR_SUCCESS;
            }
            if (lFind != ERROR_SUCCESS && lFind != ERROR_FILE_NOT_FOUND)
                return lFind;
            bool fKeyVolatile = false;
            bool fCreated = false;
            const LSTATUS lMake = oHive.InTransaction(
                true,
                [&]
                {
                    return oHive.MakeKey(
                        oPath.GetComponents(),
                        fVolatile ? VolatilityEnum::Volatile : VolatilityEnum::NonVolatile, iId,
                        fKeyVolatile, fCreated);
                });
            if (lMake == ERROR_SUCCESS && pfCreated != nullptr)
                *pfCreated = fCreated;
            return lMake;
        });
}

LSTATUS SqliteRegistryStore::OpenKey(std::u16string_view sKeyPath, REGSAM samDesired) const
{
    return RunOnKey(
        sKeyPath, TransactionEnum::None,
        AtUsers([&] { return AsksForWriting(samDesired) ? ERROR_ACCESS_DENIED : ERROR_SUCCESS; }),
        [&](Hive& oHive, const RegistryPath&, const std::string& sPath) -> LSTATUS
        {
            sqlite3_int64 iId = 0;
            const LSTATUS lFind = oHive.FindKey(sPath, iId, nullptr, false);
            if (lFind == ERROR_SUCCESS && oHive.IsReadOnly() && AsksForWriting(samDesired))
                return ERROR_ACCESS_DENIED;
            return lFind;
        });
}

LSTATUS SqliteRegistryStore::QueryKeyInfo(std::u16string_view sKeyPath,
                                          RegistryKeyInfo& oInfo) const
{
    return RunOnKey(sKeyPath, TransactionEnum::Read,
                    AtUsers(
                        [&]() -> LSTATUS
                        {
                            RegistryKeyInfo oUsers;
                            for (const std::u16string& sUser : ListUserHives())
                            {
                                ++oUsers.dwSubKeys;
                                oUsers.dwMaxSubKeyLen =
                                    std::max<DWORD>(oUsers.dwMaxSubKeyLen, sUser.size());
                            }
                            oInfo = oUsers;
                            return ERROR_SUCCESS;
                        }),
                    [&](Hive& oHive, const RegistryPath&, const std::string& sPath) -> LSTATUS
                    {
                        sqlite3_int64 iId = 0;
                        LSTATUS lStep = oHive.FindKey(sPath, iId, nullptr, false);
                        RegistryKeyInfo oResult;
                        if (lStep == ERROR_SUCCESS)
                            lStep = oHive.KeyInfo(iId, oResult);
                        if (lStep == ERROR_SUCCESS)
                            oInfo = oResult;
                        return lStep;
                    });
}

LSTATUS SqliteRegistryStore::EnumKey(std::u16string_view sKeyPath, DWORD dwIndex,
                                     std::u16string& sName) const
{
    return RunOnKey(sKeyPath, TransactionEnum::Read,
                    AtUsers(
                        [&]() -> LSTATUS
                        {
                            const std::vector<std::u16string> vsUsers = ListUserHives();
                            if (dwIndex >= vsUsers.size())
                                return ERROR_NO_MORE_ITEMS;
                            sName = vsUsers[dwIndex];
                            return ERROR_SUCCESS;
                        }),
                    [&](Hive& oHive, const RegistryPath&, const std::string& sPath) -> LSTATUS
                    {
                        sqlite3_int64 iId = 0;
                        LSTATUS lStep = oHive.FindKey(sPath, iId, nullptr, false);
                        std::u16string sFound;
                        if (lStep == ERROR_SUCCESS)
                            lStep = oHive.EnumKey(iId, dwIndex, sFound);
                        if (lStep == ERROR_SUCCESS)
                            sName = std::move(sFound);
                        return lStep;
                    });
}

LSTATUS SqliteRegistryStore::EnumValue(std::u16string_view sKeyPath, DWORD dwIndex,
                                       RegistryValue& oValue) const
{
    return RunOnKey(sKeyPath, TransactionEnum::Read, AtUsers([] { return ERROR_NO_MORE_ITEMS; }),
                    [&](Hive& oHive, const RegistryPath&, const std::string& sPath) -> LSTATUS
                    {
                        sqlite3_int64 iId = 0;
                        LSTATUS lStep = oHive.FindKey(sPath, iId, nullptr, false);
                        RegistryValue oFound;
                        if (lStep == ERROR_SUCCESS)
                            lStep = oHive.EnumValue(iId, dwIndex, oFound);
                        if (lStep == ERROR_SUCCESS)
                            oValue = std::move(oFound);
                        return lStep;
                    });
}

LSTATUS SqliteRegistryStore::ListKey(std::u16string_view sKeyPath,
                                     std::vector<std::u16string>& vsSubKeys,
                                     std::vector<RegistryValue>& voValues) const
{
    return RunOnKey(sKeyPath, TransactionEnum::Read,
                    AtUsers(
                        [&]() -> LSTATUS
                        {
                            vsSubKeys = ListUserHives();
                            voValues.clear();
                            return ERROR_SUCCESS;
                        }),
                    [&](Hive& oHive, const RegistryPath&, const std::string& sPath) -> LSTATUS
                    {
                        sqlite3_int64 iId = 0;
                        std::vector<std::u16string> vsKeys;
                        std::vector<RegistryValue> voFound;
                        LSTATUS lStep = oHive.FindKey(sPath, iId, nullptr, false);
                        if (lStep == ERROR_SUCCESS)
                            lStep = oHive.ListSubKeys(iId, vsKeys);
                        if (lStep == ERROR_SUCCESS)
                            lStep = oHive.ListValues(iId, voFound);
                        if (lStep == ERROR_SUCCESS)
                        {
                            vsSubKeys = std::move(vsKeys);
                            voValues = std::move(voFound);
                        }
                        return lStep;
                    });
}

LSTATUS SqliteRegistryStore::QueryValue(std::u16string_view sKeyPath, std::u16string_view sName,
                                        DWORD& dwType, std::vector<std::uint8_t>& vbData) const
{
    // One statement: no transaction of its own.
    return RunOnKey(sKeyPath, TransactionEnum::None, AtUsers([] { return ERROR_FILE_NOT_FOUND; }),
                    [&](Hive& oHive, const RegistryPath&, const std::string& sPath) -> LSTATUS
                    {
                        DWORD dwFound = 0;
                        std::vector<std::uint8_t> vbFound;
                        const LSTATUS lStep = oHive.QueryValue(sPath, sName, dwFound, vbFound);
                        if (lStep == ERROR_SUCCESS)
                        {
                            dwType = dwFound;
                            vbData = std::move(vbFound);
                        }
                        return lStep;
                    });
}

LSTATUS SqliteRegistryStore::QueryMultipleValues(std::u16string_view sKeyPath,
                                                 std::span<const std::u16string_view> vsNames,
                                                 std::vector<RegistryValue>& voValues) const
{
    // One read transaction: every value comes from the same state.
    return RunOnKey(sKeyPath, TransactionEnum::Read,
                    AtUsers([&] { return vsNames.empty() ? ERROR_SUCCESS : ERROR_CANTREAD; }),
                    [&](Hive& oHive, const RegistryPath&, const std::string& sPath) -> LSTATUS
                    {
                        sqlite3_int64 iId = 0;
                        LSTATUS lStep = oHive.FindKey(sPath, iId, nullptr, false);
                        if (lStep != ERROR_SUCCESS)
                            return lStep;
                        std::vector<RegistryValue> voFound(vsNames.size());
                        for (std::size_t i = 0; i < vsNames.size(); ++i)
                        {
                            lStep = oHive.QueryValue(sPath, vsNames[i], voFound[i].dwType,
                                                     voFound[i].vbData);
                            if (lStep != ERROR_SUCCESS)
                                return lStep == ERROR_FILE_NOT_FOUND ? ERROR_CANTREAD : lStep;
                            voFound[i].sName.assign(vsNames[i]);
                        }
                        voValues = std::move(voFound);
                        return ERROR_SUCCESS;
                    });
}

LSTATUS SqliteRegistryStore::SetValue(std::u16string_view sKeyPath, std::u16string_view sName,
                                      DWORD dwType, std::span<const std::uint8_t> vbData)
{
    RegistryValue oValue;
    oValue.sName.assign(sName);
    oValue.dwType = dwType;
    oValue.vbData.assign(vbData.begin(), vbData.end());
    return SetMultipleValues(sKeyPath, std::span<const RegistryValue>(&oValue, 1));
}

LSTATUS SqliteRegistryStore::SetMultipleValues(std::u16string_view sKeyPath,
                                               std::span<const RegistryValue> voValues)
{
    return RunOnKey(
        sKeyPath, TransactionEnum::Write,
        [&](const RegistryPath& oPath) -> std::optional<LSTATUS>
        {
            for (const RegistryValue& oValue : voValues)
                if (oValue.sName.size() > RegistryPath::s_cchMaxValueName)
                    return ERROR_INVALID_PARAMETER;
            if (oPath.GetHive() == RegistryPath::HiveEnum::Users)
                return ERROR_ACCESS_DENIED;
            return std::nullopt;
        },
        [&](Hive& oHive, const RegistryPath& oPath, const std::string&) -> LSTATUS
        {
            sqlite3_int64 iId = 0;
            bool fVolatile = false;
            bool fCreated = false;
            LSTATUS lStep = oHive.MakeKey(oPath.GetComponents(), VolatilityEnum::Inherit, iId,
                                          fVolatile, fCreated);
            for (std::size_t i = 0; lStep == ERROR_SUCCESS && i < voValues.size(); ++i)
                lStep = oHive.UpsertValue(iId, voValues[i].sName, voValues[i].dwType,
                                          voValues[i].vbData);
            if (lStep == ERROR_SUCCESS)
                lStep = oHive.TouchKey(iId);
            return lStep;
        });
}

LSTATUS SqliteRegistryStore::DeleteValue(std::u16string_view sKeyPath, std::u16string_view sName)
{
    return RunOnKey(sKeyPath, TransactionEnum::Write, AtUsers([] { return ERROR_FILE_NOT_FOUND; }),
                    [&](Hive& oHive, const RegistryPath&, const std::string& sPath) -> LSTATUS
                    {
                        sqlite3_int64 iId = 0;
                        LSTATUS lStep = oHive.FindKey(sPath, iId, nullptr, true);
                        if (lStep == ERROR_SUCCESS)
                            lStep = oHive.DeleteValue(iId, sName);
                        if (lStep == ERROR_SUCCESS)
                            lStep = oHive.TouchKey(iId);
                        return lStep;
                    });
}

namespace
{

// HKEY_USERS and the hive roots are never deleted.
std::optional<LSTATUS> RefuseHiveRoots(const RegistryPath& oPath)
{
    if (oPath.GetHive() == RegistryPath::HiveEnum::Users || oPath.IsHiveRoot())
        return ERROR_ACCESS_DENIED;
    return std::nullopt;
}

}  // namespace

LSTATUS SqliteRegistryStore::DeleteKey(std::u16string_view sKeyPath)
{
    return RunOnKey(sKeyPath, TransactionEnum::Write, RefuseHiveRoots,
                    [&](Hive& oHive, const RegistryPath&, const std::string& sPath) -> LSTATUS
                    {
                        sqlite3_int64 iId = 0;
                        bool fAny = false;
                        LSTATUS lStep = oHive.FindKey(sPath, iId, nullptr, true);
                        if (lStep == ERROR_SUCCESS)
                            lStep = oHive.HasSubKey(iId, fAny, true);
                        if (lStep == ERROR_SUCCESS && fAny)
                            lStep = ERROR_ACCESS_DENIED;
                        if (lStep == ERROR_SUCCESS)
                            lStep = oHive.Step(kDeleteKeyValues, iId);
                        if (lStep == ERROR_SUCCESS)
                            lStep = oHive.Step(kDeleteKey, iId);
                        return lStep;
                    });
}

LSTATUS SqliteRegistryStore::DeleteTree(std::u16string_view sKeyPath)
{
    return RunOnKey(sKeyPath, TransactionEnum::Write, RefuseHiveRoots,
                    [&](Hive& oHive, const RegistryPath&, const std::string& sPath) -> LSTATUS
                    {
                        sqlite3_int64 iId = 0;
                        LSTATUS lStep = oHive.FindKey(sPath, iId, nullptr, true);
                        if (lStep == ERROR_SUCCESS)
                            lStep = oHive.DeleteTreeRows(sPath);
                        return lStep;
                    });
}

LSTATUS SqliteRegistryStore::CopyTree(std::u16string_view sSourcePath,
                                      std::u16string_view sDestinationPath)
{
    RegistryPath oSource;
    RegistryPath oDestination;
    LSTATUS lResult = RegistryPath::Parse(sSourcePath, oSource);
    if (lResult == ERROR_SUCCESS)
        lResult = RegistryPath::Parse(sDestinationPath, oDestination);
    if (lResult != ERROR_SUCCESS)
        return lResult;
    if (oSource.GetHive() == RegistryPath::HiveEnum::Users ||
        oDestination.GetHive() == RegistryPath::HiveEnum::Users)
        return ERROR_ACCESS_DENIED;
    Hive* pSourceHive = nullptr;
    Hive* pDestinationHive = nullptr;
    if ((lResult = FindHive(oSource, pSourceHive)) != ERROR_SUCCESS ||
        (lResult = FindHive(oDestination, pDestinationHive)) != ERROR_SUCCESS)
        return lResult;
    const std::string sSource = PathBlob(oSource.GetComponents(), oSource.GetComponents().size());

    auto fnWrite = [&](Hive& oHive, const std::vector<SnapshotKey>& voKeys) -> LSTATUS
    {
        sqlite3_int64 iId = 0;
        bool fVolatile = false;
        bool fCreated = false;
        const LSTATUS lMake = oHive.MakeKey(oDestination.GetComponents(), VolatilityEnum::Inherit,
                                            iId, fVolatile, fCreated);
        return lMake != ERROR_SUCCESS ? lMake
                                      : oHive.WriteSnapshot(oDestination.GetComponents(), voKeys);
    };

    if (pSourceHive == pDestinationHive)
    {
        // One write transaction reads the tree as it was and writes the copy.
        return pSourceHive->Run(
            [&](Hive& oHive) -> LSTATUS
            {
                return oHive.InTransaction(true,
                                           [&]() -> LSTATUS
                                           {
                                               std::vector<SnapshotKey> voKeys;
                                               LSTATUS lStep = oHive.Snapshot(sSource, voKeys);
                                               if (lStep == ERROR_SUCCESS)
                                                   lStep = fnWrite(oHive, voKeys);
                                               return lStep;
                                           });
            });
    }

    // Across hives: read the tree in one transaction of the source, then write
    // it in one of the destination; never both locks at once.
    std::vector<SnapshotKey> voKeys;
    lResult = pSourceHive->Run(
        [&](Hive& oHive) -> LSTATUS
        { return oHive.InTransaction(false, [&] { return oHive.Snapshot(sSource, voKeys); }); });
    if (lResult != ERROR_SUCCESS)
        return lResult;
    return pDestinationHive->Run(
        [&](Hive& oHive) -> LSTATUS
        { return oHive.InTransaction(true, [&] { return fnWrite(oHive, voKeys); }); });
}

}  // namespace platform
