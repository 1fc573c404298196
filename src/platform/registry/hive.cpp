// One hive of the SQLite registry store: opening its database, its schema, and
// the row operations.
#include "platform/registry/hive_internal.h"
#include "platform/registry/sqlitestatement_internal.h"
#include "platform/registry/statementuse_internal.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace platform
{

using namespace sqlitestore;

namespace
{

// Kept as text because it is compared with the text in the meta table. A hive with another version
// is refused with ERROR_BADDB and is not converted, so raising this number shuts out the hives
// that exist.
constexpr const char* s_pszSchemaVersion = "1";

// Counts steps of 100 nanoseconds from the year 1601, as a Windows FILETIME does; the constant is
// the distance to 1970. A clock at Unix time 1 second gives 116444736010000000.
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
        // The high byte goes first because SQLite compares blobs byte by byte: "a" becomes 00 41.
        // With the low byte first, names outside Latin-1 would sort wrongly and the subtree ranges
        // would no longer hold.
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

// The bounds of the blobs of all keys below a key: [P + '\', P + ']').
std::pair<std::string, std::string> SubtreeRange(const std::string& sPath)
{
    // ']' is the code unit right after '\', so the half-open range holds exactly the blobs that go
    // on with a separator. For "A" it runs from 00 41 00 5C to 00 41 00 5D: "A\B" (00 41 00 5C 00
    // 42) lies inside, "AB" (00 41 00 42) outside. The key itself is outside too, so statements
    // that want it test path = ?1 as well.
    std::string sLow = sPath;
    sLow.push_back('\0');
    sLow.push_back('\\');
    std::string sHigh = sPath;
    sHigh.push_back('\0');
    sHigh.push_back(']');
    return {sLow, sHigh};
}

// The statements that span two lines, named so that the table below lists
// one string a statement.
constexpr const char* kpszSelectValue =
    "SELECT v.type, v.data FROM keys AS k JOIN vals AS v ON v.key = k.id"
    " WHERE k.path = ?1 AND v.fold = ?2";
// A value that is there keeps its row, and with it the spelling of its name and its place in the
// rowid order; only type and data change. The conflict target needs the UNIQUE(key, fold) of the
// vals table.
constexpr const char* kpszSetValue =
    "INSERT INTO vals(key, fold, name, type, data) VALUES (?1, ?2, ?3, ?4, ?5)"
    " ON CONFLICT(key, fold) DO UPDATE SET type = excluded.type, data = excluded.data";
constexpr const char* kpszDeleteTreeValues =
    "DELETE FROM vals WHERE key IN"
    " (SELECT id FROM keys WHERE path = ?1 OR (path >= ?2 AND path < ?3))";

// StatementEnum indexes this table, so the strings have to stand in the order of its names. A
// missing comma would join two neighbours into one string and shift all that follow.
constexpr const char* s_apszStatements[kStatementCount] = {
    "BEGIN",
    "BEGIN IMMEDIATE",
    "COMMIT",
    "ROLLBACK",
    "SELECT id, volatile FROM keys WHERE path = ?1",
    kpszSelectValue,
    "INSERT INTO keys(parent, name, path, volatile, written) VALUES (?1, ?2, ?3, ?4, ?5)",
    kpszSetValue,
    "UPDATE keys SET written = ?2 WHERE id = ?1",
    "DELETE FROM vals WHERE key = ?1 AND fold = ?2",
    "SELECT 1 FROM keys WHERE parent = ?1 LIMIT 1",
    "DELETE FROM vals WHERE key = ?1",
    "DELETE FROM keys WHERE id = ?1",
    kpszDeleteTreeValues,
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

// The unique path serves the look-ups and the subtree ranges, and keys_by_parent lists the
// children of a key in path order. No foreign key ties vals to keys, so the code has to delete the
// values of a key itself. AUTOINCREMENT keeps the id of a deleted key from being given to a new
// one.
constexpr const char* s_pszCreateSchema =
    "CREATE TABLE meta(name TEXT PRIMARY KEY, value TEXT NOT NULL) WITHOUT ROWID;"
    "CREATE TABLE keys(id INTEGER PRIMARY KEY AUTOINCREMENT, parent INTEGER,"
    " name TEXT NOT NULL, path BLOB NOT NULL UNIQUE, volatile INTEGER NOT NULL,"
    " written INTEGER NOT NULL);"
    "CREATE INDEX keys_by_parent ON keys(parent, path);"
    "CREATE TABLE vals(key INTEGER NOT NULL, fold BLOB NOT NULL, name TEXT NOT NULL,"
    " type INTEGER NOT NULL, data BLOB NOT NULL, UNIQUE(key, fold));"
    "CREATE INDEX vals_by_key ON vals(key);";

/// Puts the file into write-ahead logging; fWal tells whether the connection
/// runs in that mode afterwards (SQLite keeps the old mode where the log cannot
/// be used). The switch needs the file to itself, and SQLite answers it "busy"
/// at once, without waiting as the busy time-out asks, while another process
/// holds the file (two processes opening a new hive together): the switch is
/// tried again until that time-out.
int SwitchToWriteAheadLog(sqlite3* pDb, int iBusyTimeoutMs, bool& fWal)
{
    const auto tEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(iBusyTimeoutMs);
    auto fnMode = [](void* pv, int cColumns, char** apszValues, char**) -> int
    {
        *static_cast<bool*>(pv) =
            cColumns > 0 && apszValues[0] != nullptr && sqlite3_stricmp(apszValues[0], "wal") == 0;
        return 0;
    };
    for (;;)
    {
        // Cleared for each try, so that a try that yields no row cannot leave an earlier answer
        // standing.
        fWal = false;
        const int iResult = sqlite3_exec(pDb, "PRAGMA journal_mode = WAL", fnMode, &fWal, nullptr);
        // The low byte is the primary code, so the extended forms of "busy" are tried again too.
        // The time is looked at after the attempt: with a time-out of 0 the switch is still tried
        // once.
        if ((iResult & 0xFF) != SQLITE_BUSY || std::chrono::steady_clock::now() >= tEnd)
            return iResult;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

/// The header of a write-ahead log index: 48 bytes at the start of its shared
/// memory, written twice, the second copy first, by every commit (SQLite's
/// documented WAL-index format); its byte 12 is set once the header is valid.
constexpr std::size_t kLogIndexHeaderWords = 12;
constexpr std::size_t kLogIndexInitByte = 12;

/// Marks are numbered for the process, so that no two hives' or stores' marks
/// are ever the same.
std::uint64_t NewWriteMark()
{
    // The first mark is 1, which leaves 0 free for WriteMark's "unknown". Relaxed order is enough
    // because only the uniqueness of the number matters.
    static std::atomic<std::uint64_t> s_uiLast{0};
    return s_uiLast.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace

namespace sqlitestore
{

// The path blob of the first n components.
std::string PathBlob(const std::vector<std::u16string>& vsComponents, std::size_t n)
{
    // With n = 0 the blob is empty, which is the path of the root key. The components "a" and "b"
    // give 00 41 00 5C 00 42. The separator must stay the one that SubtreeRange and Snapshot look
    // for.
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

}  // namespace sqlitestore

namespace
{

/// The schema version the hive file holds; empty when it cannot be read
/// (then the store's own open says why).
std::string SchemaVersionOfFile(const std::filesystem::path& pathFile)
{
    // SQLite usually hands out a connection even when the open fails, so the close stands outside
    // the if. Finalizing a null statement does nothing, which covers a failed prepare.
    sqlite3* pDb = nullptr;
    std::string sVersion;
    if (sqlite3_open_v2(pathFile.c_str(), &pDb, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                        nullptr) == SQLITE_OK)
    {
        sqlite3_busy_timeout(pDb, 1000);
        sqlite3_stmt* pStatement = nullptr;
        if (sqlite3_prepare_v2(pDb, "SELECT value FROM meta WHERE name = 'schema'", -1, &pStatement,
                               nullptr) == SQLITE_OK &&
            sqlite3_step(pStatement) == SQLITE_ROW)
        {
            // The text belongs to the statement and ends with sqlite3_finalize, so it is copied
            // before that.
            const auto* psz = sqlite3_column_text(pStatement, 0);
            sVersion = psz == nullptr ? std::string() : reinterpret_cast<const char*>(psz);
        }
        sqlite3_finalize(pStatement);
    }
    sqlite3_close_v2(pDb);
    return sVersion;
}

/// Whether the file or folder may be written: missing (made on first use),
/// or with the owner's write permission and writable by this process.
bool MayBeWritten(const std::filesystem::path& oPath, bool fFolder)
{
    struct stat oStat
    {
    };
    if (::lstat(oPath.c_str(), &oStat) != 0)
        return errno == ENOENT;
    // The owner's bit is tested apart from access() because root passes access() even on a file
    // without write permission. For a folder only access() counts, and it asks for search
    // permission too, which making a file in the folder needs.
    return (fFolder || (oStat.st_mode & S_IWUSR) != 0) &&
           ::access(oPath.c_str(), fFolder ? W_OK | X_OK : W_OK) == 0;
}

}  // namespace

const char* SqliteRegistryStore::GetSchemaVersion()
{
    return s_pszSchemaVersion;
}

// Answers for the first hindrance found: ERROR_BADDB with the hive and its version, or
// ERROR_ACCESS_DENIED with the path alone. sVersion is set only in the first case, and both
// strings stay as they were on success.
LSTATUS SqliteRegistryStore::CheckBeforeUse(const std::filesystem::path& pathFolder,
                                            std::string& sWhere, std::string& sVersion)
{
    std::vector<std::filesystem::path> vpathHives;
    std::error_code oError;
    if (std::filesystem::is_regular_file(pathFolder / "machine.db", oError))
        vpathHives.push_back(pathFolder / "machine.db");
    // A users folder that is missing or cannot be opened sets oError and gives an empty range, so
    // a store without user hives passes this step.
    for (const auto& oEntry : std::filesystem::directory_iterator(pathFolder / "users", oError))
        if (oEntry.path().extension() == ".db" && oEntry.is_regular_file(oError))
            vpathHives.push_back(oEntry.path());
    // Another version's hive first: the permissions of a store this one
    // cannot read say nothing.
    for (const std::filesystem::path& oHive : vpathHives)
    {
        // An empty version means that the file could not be read as a hive. It is passed over here
        // so that opening it later reports the real reason.
        const std::string sFound = SchemaVersionOfFile(oHive);
        if (!sFound.empty() && sFound != s_pszSchemaVersion)
        {
            sWhere = oHive.native();
            sVersion = sFound;
            return ERROR_BADDB;
        }
    }
    for (const std::filesystem::path& oFolder : {pathFolder, pathFolder / "users"})
        if (!MayBeWritten(oFolder, true))
        {
            sWhere = oFolder.native();
            return ERROR_ACCESS_DENIED;
        }
    // Write-ahead logging keeps a log and its index beside the database, and a writer needs all
    // three files. A companion that does not exist yet counts as writable.
    for (const std::filesystem::path& oHive : vpathHives)
        for (const char* pszSuffix : {"", "-wal", "-shm"})
        {
            const std::filesystem::path oFile = oHive.native() + pszSuffix;
            if (!MayBeWritten(oFile, false))
            {
                sWhere = oFile.native();
                return ERROR_ACCESS_DENIED;
            }
        }
    return ERROR_SUCCESS;
}

// Only keeps the settings; the file is not touched until Open.
SqliteRegistryStore::Hive::Hive(std::filesystem::path pathFile, std::string sBootId,
                                int iBusyTimeoutMs)
    : m_pathFile(std::move(pathFile)),
      m_sBootId(std::move(sBootId)),
      m_iBusyTimeoutMs(iBusyTimeoutMs)
{
}

// iId and *pfVolatile are set only when the key is found. fWriting has no influence on the
// statement; it is passed on to StepToRow for the handling of a failure.
LSTATUS SqliteRegistryStore::Hive::FindKey(const std::string& sPath, sqlite3_int64& iId,
                                           bool* pfVolatile, bool fWriting)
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

// Finds the key or makes it together with its missing ancestors, and leaves its id and volatility
// in iId and fVolatile. It may insert several rows and opens no transaction itself, so a caller
// that wants all or nothing needs one around it.
LSTATUS SqliteRegistryStore::Hive::MakeKey(const std::vector<std::u16string>& vsComponents,
                                           VolatilityEnum eVolatility, sqlite3_int64& iId,
                                           bool& fVolatile, bool& fCreated)
{
    fCreated = false;
    // Mostly the key is there: one look-up of the whole path.
    LSTATUS lResult = FindKey(PathBlob(vsComponents, vsComponents.size()), iId, &fVolatile, true);
    if (lResult != ERROR_FILE_NOT_FOUND)
        return lResult;
    // From here on iId and fVolatile describe the parent of the component being handled, beginning
    // with the root. A hive without a root row is damaged, hence ERROR_BADDB and not "not found".
    lResult = FindKey(std::string(), iId, &fVolatile, true);
    if (lResult != ERROR_SUCCESS)
        return lResult == ERROR_FILE_NOT_FOUND ? ERROR_BADDB : lResult;
    const std::uint64_t uiNow = NowAsFileTime();
    // With only "A" present, the path A\B\C finds A in the first round, inserts B below it in the
    // second and C below B in the third. fCreated is then true although A was there before.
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
        // Inherit takes over the parent's state, so the refusal below can only meet a caller who
        // asks for a lasting key under a volatile one. That refusal keeps the clean-up after a
        // restart from leaving lasting keys without a parent.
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
        // id is the table's INTEGER PRIMARY KEY and therefore its rowid, so this is the id of the
        // new key. The next round uses it as the parent.
        iId = sqlite3_last_insert_rowid(m_pDb);
        fVolatile = fNewVolatile;
        fCreated = true;
    }
    return ERROR_SUCCESS;
}

// One join finds key and value together, so ERROR_FILE_NOT_FOUND does not tell which of the two is
// missing. dwType and vbData are not touched then.
LSTATUS SqliteRegistryStore::Hive::QueryValue(const std::string& sPath, std::u16string_view sName,
                                              DWORD& dwType, std::vector<std::uint8_t>& vbData)
{
    const std::string sFold = FoldedBlob(sName);
    StatementUse oUse(m_apStatements[kQueryValue]);
    BindBlob(*oUse, 1, sPath);
    BindBlob(*oUse, 2, sFold);
    if (const LSTATUS lRow = StepToRow(*oUse, ERROR_FILE_NOT_FOUND, false); lRow != ERROR_SUCCESS)
        return lRow;
    dwType = static_cast<DWORD>(sqlite3_column_int64(*oUse, 0));
    vbData = ColumnBytes(*oUse, 1);
    return ERROR_SUCCESS;
}

LSTATUS SqliteRegistryStore::Hive::UpsertValue(sqlite3_int64 iKey, std::u16string_view sName,
                                               DWORD dwType, std::span<const std::uint8_t> vbData)
{
    // Declared before oUse and so destroyed after it: the bytes stay valid for as long as the
    // statement is in use.
    const std::string sFold = FoldedBlob(sName);
    StatementUse oUse(m_apStatements[kUpsertValue]);
    sqlite3_bind_int64(*oUse, 1, iKey);
    BindBlob(*oUse, 2, sFold);
    BindText(*oUse, 3, sName);
    // Bound as 64 bits so that a type above 0x7FFFFFFF is not stored as a negative number.
    sqlite3_bind_int64(*oUse, 4, static_cast<sqlite3_int64>(dwType));
    BindBytes(*oUse, 5, vbData);
    const int iStep = sqlite3_step(*oUse);
    return iStep == SQLITE_DONE ? ERROR_SUCCESS : MapSqlite(iStep, true);
}

// UpsertValue and DeleteValue leave the key's write time alone, so the caller follows them with
// this call, as WriteSnapshot does. An id that matches no key still answers ERROR_SUCCESS, because
// an UPDATE of no rows completes normally.
LSTATUS SqliteRegistryStore::Hive::TouchKey(sqlite3_int64 iKey)
{
    StatementUse oUse(m_apStatements[kTouchKey]);
    sqlite3_bind_int64(*oUse, 1, iKey);
    sqlite3_bind_int64(*oUse, 2, static_cast<sqlite3_int64>(NowAsFileTime()));
    const int iStep = sqlite3_step(*oUse);
    return iStep == SQLITE_DONE ? ERROR_SUCCESS : MapSqlite(iStep, true);
}

LSTATUS SqliteRegistryStore::Hive::DeleteValue(sqlite3_int64 iKey, std::u16string_view sName)
{
    const std::string sFold = FoldedBlob(sName);
    StatementUse oUse(m_apStatements[kDeleteValue]);
    sqlite3_bind_int64(*oUse, 1, iKey);
    BindBlob(*oUse, 2, sFold);
    const int iStep = sqlite3_step(*oUse);
    if (iStep != SQLITE_DONE)
        return MapSqlite(iStep, true);
    // A DELETE that matches nothing also ends with SQLITE_DONE, so the row count tells the two
    // cases apart. It belongs to the last change on the connection and has to be read before
    // another statement changes rows.
    return sqlite3_changes(m_pDb) == 0 ? ERROR_FILE_NOT_FOUND : ERROR_SUCCESS;
}

// A row means that there is a child and the end of the rows means none, so both are good results.
// fAny is set only for these two and not after a failure.
LSTATUS SqliteRegistryStore::Hive::HasSubKey(sqlite3_int64 iKey, bool& fAny, bool fWriting)
{
    StatementUse oUse(m_apStatements[kAnySubKey]);
    sqlite3_bind_int64(*oUse, 1, iKey);
    const int iStep = sqlite3_step(*oUse);
    if (iStep != SQLITE_ROW && iStep != SQLITE_DONE)
        return MapSqlite(iStep, fWriting);
    fAny = iStep == SQLITE_ROW;
    return ERROR_SUCCESS;
}

// For statements that take a key id as their only parameter and give no rows, such as the deletion
// of a key's values. One that gave a row would be treated as failed, since only SQLITE_DONE counts
// as success.
LSTATUS SqliteRegistryStore::Hive::Step(StatementEnum eStatement, sqlite3_int64 iKey)
{
    StatementUse oUse(m_apStatements[eStatement]);
    sqlite3_bind_int64(*oUse, 1, iKey);
    const int iStep = sqlite3_step(*oUse);
    return iStep == SQLITE_DONE ? ERROR_SUCCESS : MapSqlite(iStep, true);
}

LSTATUS SqliteRegistryStore::Hive::DeleteTreeRows(const std::string& sPath)
{
    const auto [sLow, sHigh] = SubtreeRange(sPath);
    // The values have to go first: their statement finds its keys through the rows of the keys
    // table, and once those were gone the values would stay behind. A path that matches nothing is
    // a success.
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

// The index counts the children in path order. With three children the indexes 0 to 2 give names
// and 3 gives ERROR_NO_MORE_ITEMS. Each call counts anew, so a child added or removed between two
// calls moves the ones behind it.
LSTATUS SqliteRegistryStore::Hive::EnumKey(sqlite3_int64 iKey, DWORD dwIndex, std::u16string& sName)
{
    StatementUse oUse(m_apStatements[kEnumKey]);
    sqlite3_bind_int64(*oUse, 1, iKey);
    sqlite3_bind_int64(*oUse, 2, dwIndex);
    if (const LSTATUS lRow = StepToRow(*oUse, ERROR_NO_MORE_ITEMS, false); lRow != ERROR_SUCCESS)
        return lRow;
    sName = ColumnText(*oUse, 0);
    return ERROR_SUCCESS;
}

// Values come in rowid order, which is the order they were first set in; setting one again does
// not move it.
LSTATUS SqliteRegistryStore::Hive::EnumValue(sqlite3_int64 iKey, DWORD dwIndex,
                                             RegistryValue& oValue)
{
    StatementUse oUse(m_apStatements[kEnumValue]);
    sqlite3_bind_int64(*oUse, 1, iKey);
    sqlite3_bind_int64(*oUse, 2, dwIndex);
    if (const LSTATUS lRow = StepToRow(*oUse, ERROR_NO_MORE_ITEMS, false); lRow != ERROR_SUCCESS)
        return lRow;
    oValue = ColumnValue(*oUse);
    return ERROR_SUCCESS;
}

// Appends to vsSubKeys without clearing it. After a failure the names read so far remain in it, so
// the result has to be checked before the list is used.
LSTATUS SqliteRegistryStore::Hive::ListSubKeys(sqlite3_int64 iKey,
                                               std::vector<std::u16string>& vsSubKeys)
{
    StatementUse oUse(m_apStatements[kListKeys]);
    sqlite3_bind_int64(*oUse, 1, iKey);
    int iStep;
    while ((iStep = sqlite3_step(*oUse)) == SQLITE_ROW)
        vsSubKeys.push_back(ColumnText(*oUse, 0));
    return iStep == SQLITE_DONE ? ERROR_SUCCESS : MapSqlite(iStep, false);
}

// Appends as ListSubKeys does; Snapshot relies on that order of rows to keep the values in the
// order they were set.
LSTATUS SqliteRegistryStore::Hive::ListValues(sqlite3_int64 iKey,
                                              std::vector<RegistryValue>& voValues)
{
    StatementUse oUse(m_apStatements[kListValues]);
    sqlite3_bind_int64(*oUse, 1, iKey);
    int iStep;
    while ((iStep = sqlite3_step(*oUse)) == SQLITE_ROW)
        voValues.push_back(ColumnValue(*oUse));
    return iStep == SQLITE_DONE ? ERROR_SUCCESS : MapSqlite(iStep, false);
}

// One statement gathers all figures, so they belong to the same state of the hive. A key without
// children or values gets 0 for the greatest lengths through ifnull, and an id that is gone gives
// no row and so ERROR_FILE_NOT_FOUND.
LSTATUS SqliteRegistryStore::Hive::KeyInfo(sqlite3_int64 iKey, RegistryKeyInfo& oInfo)
{
    StatementUse oUse(m_apStatements[kKeyInfo]);
    sqlite3_bind_int64(*oUse, 1, iKey);
    if (const LSTATUS lRow = StepToRow(*oUse, ERROR_FILE_NOT_FOUND, false); lRow != ERROR_SUCCESS)
        return lRow;
    oInfo.dwSubKeys = static_cast<DWORD>(sqlite3_column_int64(*oUse, 0));
    // The cast to a blob measures the name in bytes of UTF-16, so half of that is the number of
    // code units: "Main" has 8 bytes and gives 4. The greatest data length below stays in bytes.
    oInfo.dwMaxSubKeyLen = static_cast<DWORD>(sqlite3_column_int64(*oUse, 1) / 2);
    oInfo.dwValues = static_cast<DWORD>(sqlite3_column_int64(*oUse, 2));
    oInfo.dwMaxValueNameLen = static_cast<DWORD>(sqlite3_column_int64(*oUse, 3) / 2);
    oInfo.dwMaxValueLen = static_cast<DWORD>(sqlite3_column_int64(*oUse, 4));
    oInfo.uiLastWriteTime = static_cast<std::uint64_t>(sqlite3_column_int64(*oUse, 5));
    oInfo.fVolatile = sqlite3_column_int(*oUse, 6) != 0;
    return ERROR_SUCCESS;
}

// Reads the key and everything below it into voKeys, parents before children. voKeys has to be
// empty at the start, because the key itself is taken to sit at index 0. The tree is read with
// many statements, so it is one consistent picture only inside a transaction of the caller.
LSTATUS SqliteRegistryStore::Hive::Snapshot(const std::string& sPath,
                                            std::vector<SnapshotKey>& voKeys)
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
        // The keys right below the root have no separator at the front of their path, so a range
        // built from the empty path would miss them. The root has its own statement, which takes
        // every key with a parent and needs no parameters.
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
            // SQLite gives a null pointer for an empty blob, and the bytes are valid only until
            // the next step; hence the check and the copy.
            const auto* pb = static_cast<const char*>(sqlite3_column_blob(*oUse, 1));
            const int cb = sqlite3_column_bytes(*oUse, 1);
            voFound.push_back({sqlite3_column_int64(*oUse, 0),
                               pb == nullptr ? std::string() : std::string(pb, cb),
                               ColumnText(*oUse, 2)});
        }
        if (iStep != SQLITE_DONE)
            return MapSqlite(iStep, false);
    }
    // Removes the path of the start key and the two bytes of the separator behind it. Below the
    // root there is nothing to remove.
    const std::size_t cbPrefix = sPath.empty() ? 0 : sPath.size() + 2;
    std::map<std::string, std::size_t> mapIndexByPath;  // relative path blob -> voKeys index
    mapIndexByPath.emplace(std::string(), 0);
    for (const Found& oFound : voFound)
    {
        const std::string sRelative = oFound.sPath.substr(cbPrefix);
        // The parent's relative blob ends before the last separator, which
        // sits at an even offset.
        std::size_t iCut = 0;
        // Steps by whole code units, since the separator's bytes can also meet across two of them:
        // U+0100 U+5C41 is 01 00 5C 41. For "B\C" (00 42 00 5C 00 43) the cut is 2 and the parent
        // 00 42. Without a separator the cut stays 0, and the empty blob finds the start key.
        for (std::size_t i = 0; i + 1 < sRelative.size(); i += 2)
            if (sRelative[i] == '\0' && sRelative[i + 1] == '\\')
                iCut = i;
        // A parent's blob is the beginning of its child's and sorts before it, so the parent has
        // been entered by now if it exists.
        const auto itParent = mapIndexByPath.find(sRelative.substr(0, iCut));
        if (itParent == mapIndexByPath.end())
            return ERROR_BADDB;  // a key whose parent is missing
        SnapshotKey oKey;
        oKey.vsRelative = voKeys[itParent->second].vsRelative;
        oKey.vsRelative.push_back(oFound.sName);
        lResult = ListValues(oFound.iId, oKey.voValues);
        if (lResult != ERROR_SUCCESS)
            return lResult;
        // The size before the push_back is the index the key is about to get, so the two lines
        // cannot change places.
        mapIndexByPath.emplace(sRelative, voKeys.size());
        voKeys.push_back(std::move(oKey));
    }
    return ERROR_SUCCESS;
}

// Merges into what is there: keys and values of the destination that the snapshot does not hold
// remain, and values of the same name are overwritten. It stops at the first failure with the
// earlier rows written, so undoing them is up to the caller's transaction.
LSTATUS SqliteRegistryStore::Hive::WriteSnapshot(const std::vector<std::u16string>& vsDestination,
                                                 const std::vector<SnapshotKey>& voKeys)
{
    for (const SnapshotKey& oKey : voKeys)
    {
        std::vector<std::u16string> vsPath = vsDestination;
        vsPath.insert(vsPath.end(), oKey.vsRelative.begin(), oKey.vsRelative.end());
        sqlite3_int64 iId = 0;
        bool fVolatile = false;
        bool fCreated = false;
        // The first entry of a snapshot has an empty relative path and so makes the destination
        // itself. Inherit means that new keys take the volatility of the place they are copied to,
        // not that of their source.
        LSTATUS lResult = MakeKey(vsPath, VolatilityEnum::Inherit, iId, fVolatile, fCreated);
        if (lResult != ERROR_SUCCESS)
            return lResult;
        for (const RegistryValue& oValue : oKey.voValues)
        {
            lResult = UpsertValue(iId, oValue.sName, oValue.dwType, oValue.vbData);
            if (lResult != ERROR_SUCCESS)
                return lResult;
        }
        // A key without values needs no touch: if it is new, MakeKey has just stamped it, and if
        // it was there, nothing in it changed.
        if (!oKey.voValues.empty() && (lResult = TouchKey(iId)) != ERROR_SUCCESS)
            return lResult;
    }
    return ERROR_SUCCESS;
}

// Runs a prepared statement without parameters or rows. It works only after OpenConnection has
// prepared the table of statements; the steps before that use ExecText.
LSTATUS SqliteRegistryStore::Hive::Exec(StatementEnum eStatement, bool fWriting)
{
    StatementUse oUse(m_apStatements[eStatement]);
    const int iStep = sqlite3_step(*oUse);
    return iStep == SQLITE_DONE ? ERROR_SUCCESS : MapSqlite(iStep, fWriting);
}

// The text may hold several statements; they run in order and the first failure ends the rest.
LSTATUS SqliteRegistryStore::Hive::ExecText(const char* pszSql, bool fWriting)
{
    const int iResult = sqlite3_exec(m_pDb, pszSql, nullptr, nullptr, nullptr);
    return MapSqlite(iResult, fWriting);
}

// Statements are finalized before the connection they belong to is closed. Pointers are set to
// null, so a second call does no harm, Open sees a closed hive, and a half-finished opening can be
// cleaned up in the same way.
void SqliteRegistryStore::Hive::Close()
{
    for (sqlite3_stmt*& pStatement : m_apStatements)
    {
        sqlite3_finalize(pStatement);
        pStatement = nullptr;
    }
    if (m_pDb != nullptr)
        sqlite3_close_v2(m_pDb);
    m_pDb = nullptr;
    m_fWriteAheadLog = false;
}

// Two equal marks other than 0 mean that the log's header was the same at both calls, so no commit
// came in between. 0 means unknown, and a caller must then treat the hive as changed. No SQL is
// run for the answer.
std::uint64_t SqliteRegistryStore::Hive::WriteMark()
{
    if (m_pDb == nullptr || !m_fWriteAheadLog)
        return 0;
    sqlite3_file* poFile = nullptr;
    // Only file methods of version 2 and later have the shared-memory calls, so the version is
    // tested before xShmMap is looked at.
    if (sqlite3_file_control(m_pDb, "main", SQLITE_FCNTL_FILE_POINTER, &poFile) != SQLITE_OK ||
        poFile == nullptr || poFile->pMethods == nullptr || poFile->pMethods->iVersion < 2 ||
        poFile->pMethods->xShmMap == nullptr)
        return 0;
    // The connection's own mapping of the index, which it keeps while it is open.
    void volatile* pvIndex = nullptr;
    // The 0 before the last argument asks SQLite not to create the region. If it does not exist
    // yet, the call succeeds with a null pointer, which is why both are tested.
    if (poFile->pMethods->xShmMap(poFile, 0, 32768, 0, &pvIndex) != SQLITE_OK || pvIndex == nullptr)
        return 0;
    // Read as SQLite's readers read it: the first copy, then the second; a
    // commit in between leaves them different, and the mark unknown.
    const auto* puIndex = static_cast<const volatile std::uint32_t*>(pvIndex);
    std::uint32_t auFirst[kLogIndexHeaderWords];
    std::uint32_t auSecond[kLogIndexHeaderWords];
    // The acquiring loads keep the second copy's loads behind the first's.
    for (std::size_t i = 0; i < kLogIndexHeaderWords; ++i)
        auFirst[i] = __atomic_load_n(&puIndex[i], __ATOMIC_ACQUIRE);
    for (std::size_t i = 0; i < kLogIndexHeaderWords; ++i)
        auSecond[i] = __atomic_load_n(&puIndex[kLogIndexHeaderWords + i], __ATOMIC_RELAXED);
    if (std::memcmp(auFirst, auSecond, sizeof auFirst) != 0 ||
        reinterpret_cast<const unsigned char*>(auFirst)[kLogIndexInitByte] == 0)
        return 0;
    // A header that differs from the remembered one gets a new number, an equal one keeps its
    // mark. If mark 5 was given and another process commits, the next call answers a higher
    // number, and goes on answering it until the header changes again.
    if (m_uiMark == 0 || std::memcmp(auFirst, m_auMarkedHeader, sizeof auFirst) != 0)
    {
        std::memcpy(m_auMarkedHeader, auFirst, sizeof auFirst);
        m_uiMark = NewWriteMark();
    }
    return m_uiMark;
}

// After a failure everything is closed again, so m_pDb is set only for a hive that opened
// completely, and the next call starts from the beginning. An open hive is not checked a second
// time.
LSTATUS SqliteRegistryStore::Hive::Open()
{
    if (m_pDb != nullptr)
        return ERROR_SUCCESS;
    const LSTATUS lResult = OpenConnection();
    if (lResult != ERROR_SUCCESS)
        Close();
    return lResult;
}

// The order of the steps is fixed: the encoding before the first table, the schema check before
// the change of journal mode, the tables before the statements that name them, and the clean-up
// last. It returns at the first failure and leaves the closing to Open.
LSTATUS SqliteRegistryStore::Hive::OpenConnection()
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
    // A missing file skips the tests and is opened for creation. stat runs first, so the mode is
    // read only after it was filled in; if stat fails, the hive counts as read-only.
    m_fReadOnly =
        fExists && (::stat(m_pathFile.c_str(), &oStat) != 0 || (oStat.st_mode & S_IWUSR) == 0 ||
                    ::access(m_pathFile.c_str(), W_OK) != 0);
    // NOMUTEX leaves out SQLite's own locking of the connection, so a hive must not be used by two
    // threads at the same time.
    const int iFlags =
        (m_fReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) |
        SQLITE_OPEN_NOMUTEX;
    int iResult = sqlite3_open_v2(m_pathFile.c_str(), &m_pDb, iFlags, nullptr);
    if (iResult != SQLITE_OK)
        return iResult == SQLITE_CANTOPEN ? ERROR_CANTOPEN : MapSqlite(iResult, false);
    // From here on results carry more than the primary code, so comparisons with a plain code mask
    // them with 0xFF.
    sqlite3_extended_result_codes(m_pDb, 1);
    sqlite3_busy_timeout(m_pDb, m_iBusyTimeoutMs);

    // A file that is there is checked before anything is written to it;
    // the encoding takes effect only when the file is new.
    LSTATUS lResult = ERROR_SUCCESS;
    // KeyInfo halves the byte length of names and so depends on this encoding. SQLite fixes it
    // with the first table, which CheckSchema creates.
    if (!m_fReadOnly &&
        (lResult = ExecText("PRAGMA encoding = 'UTF-16le'", false)) != ERROR_SUCCESS)
        return lResult;
    if ((lResult = CheckSchema()) != ERROR_SUCCESS)
        return lResult;
    // The journal mode cannot change inside a transaction, so the one of CheckSchema has to be
    // over. A read-only hive keeps the mode it has and gets no write mark. With the log, NORMAL
    // can lose the last commits in a power cut but does not damage the database.
    if (!m_fReadOnly &&
        ((lResult = MapSqlite(SwitchToWriteAheadLog(m_pDb, m_iBusyTimeoutMs, m_fWriteAheadLog),
                              true)) != ERROR_SUCCESS ||
         (lResult = ExecText("PRAGMA synchronous = NORMAL", true)) != ERROR_SUCCESS))
        return lResult;
    // A plain SQLITE_ERROR here means that the text does not fit the tables, for instance because
    // a column is missing, although the version matched. That is a damaged hive, hence
    // ERROR_BADDB.
    for (int i = 0; i < kStatementCount; ++i)
    {
        iResult = sqlite3_prepare_v3(m_pDb, s_apszStatements[i], -1, SQLITE_PREPARE_PERSISTENT,
                                     &m_apStatements[i], nullptr);
        if (iResult != SQLITE_OK)
            return (iResult & 0xFF) == SQLITE_ERROR ? ERROR_BADDB : MapSqlite(iResult, false);
    }
    return RemoveVolatileKeysOfEarlierBoot();
}

LSTATUS SqliteRegistryStore::Hive::CheckSchema()
{
    // IMMEDIATE takes the write lock before the tables are counted. Of two processes that open a
    // new file together, the second waits and then finds the finished schema; otherwise both could
    // see an empty file and try to create it. The prepared BEGIN cannot serve, as it does not
    // exist yet.
    LSTATUS lResult = ExecText(m_fReadOnly ? "BEGIN" : "BEGIN IMMEDIATE", !m_fReadOnly);
    if (lResult != ERROR_SUCCESS)
        return lResult;
    lResult = CheckSchemaInTransaction();
    if (lResult == ERROR_SUCCESS)
        lResult = ExecText("COMMIT", !m_fReadOnly);
    // Also reached when the COMMIT fails, for example on a busy file. The result of the ROLLBACK
    // is dropped so that the first failure is the one answered.
    if (lResult != ERROR_SUCCESS)
        ExecText("ROLLBACK", false);
    return lResult;
}

LSTATUS SqliteRegistryStore::Hive::CheckSchemaInTransaction()
{
    sqlite3_stmt* pStatement = nullptr;
    // Counts tables and indexes to tell a new file from a used one; a file of zero bytes counts as
    // new. A file that is no database fails in this step or in the one below, before anything is
    // written to it.
    int iResult =
        sqlite3_prepare_v2(m_pDb, "SELECT count(*) FROM sqlite_master", -1, &pStatement, nullptr);
    if (iResult != SQLITE_OK)
        return MapSqlite(iResult, false);
    iResult = sqlite3_step(pStatement);
    const sqlite3_int64 iObjects = iResult == SQLITE_ROW ? sqlite3_column_int64(pStatement, 0) : 0;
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
        // The root's path is written as x'' because SQLite never treats a text and a blob as
        // equal, and FindKey looks for a blob. Its null parent keeps it out of the list of every
        // key's children.
        std::string sSql =
            "INSERT INTO keys(parent, name, path, volatile, written) VALUES "
            "(NULL, '', x'', 0, " +
            std::to_string(NowAsFileTime()) + ");";
        sSql += "INSERT INTO meta(name, value) VALUES ('schema', '";
        sSql += s_pszSchemaVersion;
        sSql += "');";
        if ((lResult = ExecText(sSql.c_str(), true)) != ERROR_SUCCESS)
            return lResult;
        // Stored in the same transaction as the tables, so the clean-up at the end of the opening
        // finds the current boot and has nothing to do.
        return SetMeta("boot", m_sBootId);
    }

    std::string sVersion;
    const LSTATUS lResult = GetMeta("schema", sVersion);
    // A database with tables but no schema entry belongs to something else and is refused like one
    // of another version.
    if (lResult != ERROR_SUCCESS)
        return lResult == ERROR_FILE_NOT_FOUND ? ERROR_BADDB : lResult;
    return sVersion == s_pszSchemaVersion ? ERROR_SUCCESS : ERROR_BADDB;
}

// Prepares its own statement because it is needed before the table of statements is ready. Without
// a row it answers ERROR_FILE_NOT_FOUND and leaves sValue alone; a missing meta table gives
// ERROR_BADDB.
LSTATUS SqliteRegistryStore::Hive::GetMeta(const char* pszName, std::string& sValue)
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

LSTATUS SqliteRegistryStore::Hive::SetMeta(const char* pszName, const std::string& sValue)
{
    sqlite3_stmt* pStatement = nullptr;
    int iResult =
        sqlite3_prepare_v2(m_pDb, "INSERT OR REPLACE INTO meta(name, value) VALUES (?1, ?2)", -1,
                           &pStatement, nullptr);
    if (iResult != SQLITE_OK)
        return MapSqlite(iResult, true);
    // SQLITE_STATIC makes SQLite use the caller's memory without a copy. That holds here because
    // both strings outlive the step and the finalize below.
    sqlite3_bind_text(pStatement, 1, pszName, -1, SQLITE_STATIC);
    sqlite3_bind_text(pStatement, 2, sValue.c_str(), -1, SQLITE_STATIC);
    iResult = sqlite3_step(pStatement);
    sqlite3_finalize(pStatement);
    return iResult == SQLITE_DONE ? ERROR_SUCCESS : MapSqlite(iResult, true);
}

// Volatile keys live until the machine restarts. The hive remembers the boot it was last cleaned
// in, and the first opening with another boot id deletes them. A hive without a boot entry is
// cleaned as well.
LSTATUS SqliteRegistryStore::Hive::RemoveVolatileKeysOfEarlierBoot()
{
    std::string sBoot;
    LSTATUS lResult = GetMeta("boot", sBoot);
    if (lResult != ERROR_SUCCESS && lResult != ERROR_FILE_NOT_FOUND)
        return lResult;
    if (lResult == ERROR_SUCCESS && sBoot == m_sBootId)
        return ERROR_SUCCESS;
    if (m_fReadOnly)
        return ERROR_SUCCESS;  // cannot be cleaned; the keys stay visible
    // The deletion and the new boot id belong in one transaction: should the process end between
    // them, the old id is still there and the next opening cleans again.
    Transaction oTransaction(*this, true);
    if (oTransaction.GetBeginResult() != ERROR_SUCCESS)
        return oTransaction.GetBeginResult();
    // Another process may have cleaned up meanwhile.
    if (GetMeta("boot", sBoot) == ERROR_SUCCESS && sBoot == m_sBootId)
        return oTransaction.Commit();
    // Values go before keys because the subquery needs the key rows. Deleting by the flag alone
    // leaves no lasting key without its parent, since MakeKey refuses to put one below a volatile
    // key.
    if ((lResult = ExecText("DELETE FROM vals WHERE key IN (SELECT id FROM keys WHERE "
                            "volatile = 1); DELETE FROM keys WHERE volatile = 1;",
                            true)) != ERROR_SUCCESS ||
        (lResult = SetMeta("boot", m_sBootId)) != ERROR_SUCCESS)
        return lResult;
    return oTransaction.Commit();
}

}  // namespace platform
