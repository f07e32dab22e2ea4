#pragma once
// Statement helpers shared by the store's operations: every error text is reported.
#include "library/LibraryStore.h"
#include "library/Sqlite.h"
#include <cstdlib>

namespace storesql {

// sqlite3_get_table under the busy-retry rule. Returns the SQLite result code.
inline int Query(sqlite3* db, const char* sql, SqlTable& table) {
    if (!sql) return SQLITE_NOMEM;
    char* error = nullptr;
    int rc = LibraryStore::GetTableRetry(db, sql, table, &error);
    LibraryStore::ReportDbError(&error);
    return rc;
}

// sqlite3_exec under the busy-retry rule.
inline int Exec(sqlite3* db, const char* sql, SqlRowCallback callback = nullptr, void* ctx = nullptr) {
    if (!sql) return SQLITE_NOMEM;
    char* error = nullptr;
    int rc = LibraryStore::ExecRetry(db, sql, callback, ctx, &error);
    LibraryStore::ReportDbError(&error);
    return rc;
}

// sqlite3_exec run once, for the statements that are not retried.
inline int ExecOnce(sqlite3* db, const char* sql, SqlRowCallback callback = nullptr, void* ctx = nullptr) {
    if (!sql) return SQLITE_NOMEM;
    char* error = nullptr;
    int rc = sqlite3_exec(db, sql, callback, ctx, &error);
    LibraryStore::ReportDbError(&error);
    return rc;
}

// A cell as a number; NULL reads as 0.
inline int Int(const SqlTable& table, int row, int column) {
    const char* cell = table.Cell(row, column);
    return cell ? atoi(cell) : 0;
}

// The first cell of a one-value query, 0 when there is no row or it failed.
inline int Scalar(sqlite3* db, const char* sql, int* rc = nullptr) {
    SqlTable table;
    int result = Query(db, sql, table);
    if (rc) *rc = result;
    return table.Rows() > 0 && table.Columns() > 0 ? Int(table, 0, 0) : 0;
}

// One read transaction over a run of statements on a connection that is not already in
// one. Outside a transaction every statement takes and drops the file's shared lock and
// checks whether the file changed; under Wine each lock call is a round trip to the
// server, which costs more than the statement itself when a list row runs three of them.
// The lock is held only while the statements run, so a writer waits at most that long.
class ReadTransaction {
public:
    explicit ReadTransaction(sqlite3* db) {
        if (db && sqlite3_get_autocommit(db) && sqlite3_exec(db, "BEGIN;", nullptr, nullptr, nullptr) == SQLITE_OK)
            db_ = db;
    }
    virtual ~ReadTransaction() {
        if (db_ && sqlite3_exec(db_, "COMMIT;", nullptr, nullptr, nullptr) != SQLITE_OK)
            sqlite3_exec(db_, "ROLLBACK;", nullptr, nullptr, nullptr);
    }
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

private:
    sqlite3* db_ = nullptr;
};

}  // namespace storesql
