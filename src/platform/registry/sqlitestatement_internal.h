// The registry store's helpers around SQLite statements: binding parameters,
// reading columns, stepping, and turning SQLite results into Windows status
// codes.
#pragma once

#include "platform/registry/iregistrystore.h"

#include <sqlite3.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform::sqlitestore
{

/// The Windows status code of an SQLite result; fWriting tells a refused
/// write from a refused read.
LSTATUS MapSqlite(int iResult, bool fWriting);

/// Binds a blob, an empty one as a zero-length blob, not as NULL.
void BindBlob(sqlite3_stmt* p, int i, const std::string& sBlob);
void BindBytes(sqlite3_stmt* p, int i, std::span<const std::uint8_t> vbData);
void BindText(sqlite3_stmt* p, int i, std::u16string_view sText);

std::u16string ColumnText(sqlite3_stmt* p, int i);
std::vector<std::uint8_t> ColumnBytes(sqlite3_stmt* p, int i);

/// The name, type and data columns (0, 1, 2) of a value row.
RegistryValue ColumnValue(sqlite3_stmt* p);

/// Steps a statement that answers at most one row: ERROR_SUCCESS at a row,
/// lNoRow without one, the mapped failure otherwise.
LSTATUS StepToRow(sqlite3_stmt* p, LSTATUS lNoRow, bool fWriting);

}  // namespace platform::sqlitestore
