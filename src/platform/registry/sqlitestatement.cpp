// The registry store's helpers around SQLite statements.
#include "platform/registry/sqlitestatement_internal.h"

namespace platform::sqlitestore
{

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
        case SQLITE_FULL:
            return ERROR_DISK_FULL;
        default:
            return fWriting ? ERROR_CANTWRITE : ERROR_CANTREAD;
    }
}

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

}  // namespace platform::sqlitestore
