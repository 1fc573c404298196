// The scope of one use of a prepared SQLite statement of the registry store.
#pragma once

#include <sqlite3.h>

namespace platform::sqlitestore
{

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

}  // namespace platform::sqlitestore
