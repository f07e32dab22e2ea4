// Genres a file names that are not among the seeded ones: rows of their own (static 0), which
// RemoveOrphans drops again once no title uses them.
#include "library/LibraryStore.h"
#include "library/Sqlite.h"

namespace {

struct StatementTraits {
    static sqlite3_stmt* Invalid() { return nullptr; }
    static bool IsValid(sqlite3_stmt* statement) { return statement != nullptr; }
    static void Close(sqlite3_stmt* statement) { sqlite3_finalize(statement); }
};
// A statement prepared for one use: a file with a genre of its own is rare, so nothing is kept.
using OneStatement = UniqueResource<sqlite3_stmt*, StatementTraits>;

bool Prepare(sqlite3* db, const char* sql, OneStatement& statement) {
    if (sqlite3_prepare_v2(db, sql, -1, statement.Put(), nullptr) == SQLITE_OK && statement) return true;
    LibraryStore::ShowDbError(sqlite3_errmsg(db));
    return false;
}

}  // namespace

int LibraryStore::FindOrAddGenre(const char* name) {
    sqlite3* db = scanner_.Get();
    if (!db || !name || !*name) return 0;
    {
        // A seeded row of the name comes first.
        OneStatement find;
        if (!Prepare(db, "SELECT id FROM Tgenre WHERE val=?1 ORDER BY static DESC, id LIMIT 1;", find)) return 0;
        sqlite3_bind_text(find.Get(), 1, name, -1, SQLITE_STATIC);
        const int rc = StepRow(find.Get());
        if (rc == SQLITE_ROW) return sqlite3_column_int(find.Get(), 0);
        if (rc != SQLITE_DONE) return 0;
    }
    OneStatement insert;
    if (!Prepare(db, "INSERT INTO Tgenre (val, static) VALUES (?1, 0);", insert)) return 0;
    sqlite3_bind_text(insert.Get(), 1, name, -1, SQLITE_STATIC);
    if (StepRow(insert.Get()) != SQLITE_DONE) return 0;
    return static_cast<int>(sqlite3_last_insert_rowid(db));
}
