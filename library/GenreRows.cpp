// Genres a file names that are not among the seeded ones: rows of their own (static 0), which
// RemoveOrphans drops again once no title uses them.
#include "library/LibraryStore.h"
#include "library/Sqlite.h"

namespace {

// A statement prepared for one use.
class OneStatement {
public:
    OneStatement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr); }
    virtual ~OneStatement() { sqlite3_finalize(statement_); }
    OneStatement(const OneStatement&) = delete;
    OneStatement& operator=(const OneStatement&) = delete;
    sqlite3_stmt* Get() const { return statement_; }

private:
    sqlite3_stmt* statement_ = nullptr;
};

}  // namespace

int LibraryStore::FindOrAddGenre(const char* name) {
    sqlite3* db = scanner_.Get();
    if (!db || !name || !*name) return 0;
    {
        // A seeded row of the name comes first.
        OneStatement find(db, "SELECT id FROM Tgenre WHERE val=?1 ORDER BY static DESC, id LIMIT 1;");
        if (!find.Get()) {
            ShowDbError(sqlite3_errmsg(db));
            return 0;
        }
        sqlite3_bind_text(find.Get(), 1, name, -1, SQLITE_STATIC);
        const int rc = StepRow(find.Get());
        if (rc == SQLITE_ROW) return sqlite3_column_int(find.Get(), 0);
        if (rc != SQLITE_DONE) return 0;
    }
    OneStatement insert(db, "INSERT INTO Tgenre (val, static) VALUES (?1, 0);");
    if (!insert.Get()) {
        ShowDbError(sqlite3_errmsg(db));
        return 0;
    }
    sqlite3_bind_text(insert.Get(), 1, name, -1, SQLITE_STATIC);
    if (StepRow(insert.Get()) != SQLITE_DONE) return 0;
    return static_cast<int>(sqlite3_last_insert_rowid(db));
}
