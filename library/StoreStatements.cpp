/*
 * Supplies the SQL text of each StatementId and prepares it on first request, keeping the handle
 * in the table's slot so later requests only reset it and clear its bindings. Ids below
 * kScannedUpdate take fixed texts in enum order, the 256 scanned-update ids build an UPDATE from
 * the column set held in the id, and the two value-table ids name the table given to the
 * constructor. Clear finalizes every kept handle.
 */
#include "library/StoreStatements.h"
#include <sqlite3.h>
#include <string>

namespace {

// Texts of the statements with fixed texts, in StatementId order up to kScannedInsert.
const char* const kFixedTexts[] = {
    "SELECT val FROM Ttitle WHERE id=(SELECT title FROM Tmedia WHERE id=?1);",
    "SELECT val FROM Tartist WHERE id=(SELECT artist FROM Tmedia WHERE id=?1);",
    "SELECT val FROM Talbum WHERE id=(SELECT album FROM Tmedia WHERE id=?1);",
    "SELECT val FROM Tyear WHERE id=(SELECT year FROM Tmedia WHERE id=?1);",
    "SELECT val FROM Tgenre WHERE id=(SELECT genre FROM Tmedia WHERE id=?1);",
    "SELECT val FROM Tfile WHERE id=(SELECT file FROM Tmedia WHERE id=?1);",
    "SELECT val FROM Troot WHERE id=(SELECT root FROM Tmedia WHERE id=?1);",
    "SELECT val FROM Ttitle WHERE id=?1;",
    "SELECT val FROM Tartist WHERE id=?1;",
    "SELECT val FROM Talbum WHERE id=?1;",
    "SELECT val FROM Tyear WHERE id=?1;",
    "SELECT val FROM Tgenre WHERE id=?1;",
    "SELECT val FROM Tfile WHERE id=?1;",
    "SELECT val FROM Troot WHERE id=?1;",
    // The expressions are those of the index Imedia_entry, which no other query can use.
    "SELECT COUNT(id) FROM Tmedia WHERE title + 0=?1 AND artist + 0=?2;",
    "SELECT id, invalid, title, artist, album, track, year, genre, type, file, folder, root, playtime, rating "
    "FROM Tmedia WHERE id=?1;",

    "SELECT invalid f0, title f1, artist f2, album f3, track f4, year f5, genre f6, "
    "type f7, file f8, folder f9, root f10, playtime f11, rating f12, "
    "title_org, artist_org, album_org, track_org, year_org, genre_org FROM Tmedia "
    "WHERE hash=?1;",
    "SELECT id FROM Ttitle WHERE val=?1;",
    "INSERT INTO Ttitle (val) VALUES (?1);",
    "SELECT id FROM Tartist WHERE val=?1;",
    "INSERT INTO Tartist (val) VALUES (?1);",
    "SELECT id FROM Talbum WHERE val=?1;",
    "INSERT INTO Talbum (val) VALUES (?1);",
    "SELECT id FROM Tyear WHERE val=?1;",
    "INSERT INTO Tyear (val) VALUES (?1);",
    "SELECT id FROM Tfile WHERE val=?1;",
    "INSERT INTO Tfile (val) VALUES (?1);",
    "SELECT id FROM Troot WHERE val=?1;",
    "INSERT INTO Tmedia(hash, title, title_org, artist, artist_org, file, folder, "
    "root, invalid) VALUES (?1, 0, 0, 0, 0, 0, 0, 0, 0);",
    "SELECT name, size, time FROM Tseen WHERE folder=?1;",
    // A file's record is as its scan left it when the file is what the record's path names,
    // the record is the only one of its hash, and each text is the one the tags gave.
    "SELECT m.root FROM Tseen s JOIN Tmedia m ON m.hash = s.hash "
    "JOIN Tfile f ON f.id = m.file AND f.val = s.folder || '\\' || s.name "
    "WHERE s.folder = ?1 AND s.name = ?2 AND s.size = ?3 AND s.time = ?4 "
    "AND m.title IS m.title_org AND m.artist IS m.artist_org AND m.album IS m.album_org "
    "AND m.track IS m.track_org AND m.year IS m.year_org AND m.genre IS m.genre_org "
    "AND (SELECT COUNT(*) FROM Tmedia WHERE hash = s.hash) = 1;",
    "INSERT OR REPLACE INTO Tseen(folder, name, size, time, hash) VALUES (?1, ?2, ?3, ?4, ?5);",
};
// Adding an id before kScannedUpdate without a text here fails the build instead of shifting every
// later text onto the wrong statement.
static_assert(sizeof kFixedTexts / sizeof kFixedTexts[0] == kScannedUpdate, "a text for each fixed statement");

// A scan writes the current and the original value together.
struct ScannedColumn {
    const char* name;
    // Null where no original column is written (file and root); otherwise both columns take the
    // same parameter.
    const char* original;
};
// Array order is bit order: bit i of a column set selects entry i, and its value is bound as
// parameter ?i+1.
const ScannedColumn kScannedColumns[kScannedUpdateColumns] = {
    {"title", "title_org"}, {"artist", "artist_org"}, {"album", "album_org"}, {"track", "track_org"},
    {"year", "year_org"},   {"genre", "genre_org"},   {"file", nullptr},      {"root", nullptr},
};

// Empty for the update of no column, which is never run.
std::string ScannedUpdateText(int columns) {
    std::string assignments;
    for (int i = 0; i < kScannedUpdateColumns; ++i) {
        // Parameter numbers follow the column's position, not how many columns are set, so callers
        // bind each value at a fixed index; the set 0b1000001 (bits 0 and 6) gives UPDATE Tmedia
        // SET title=?1, title_org=?1, file=?7 WHERE hash=?9;
        if (!(columns & (1 << i))) continue;
        const std::string parameter = "?" + std::to_string(i + 1);
        if (!assignments.empty()) assignments += ", ";
        assignments += std::string(kScannedColumns[i].name) + "=" + parameter;
        if (kScannedColumns[i].original) assignments += std::string(", ") + kScannedColumns[i].original + "=" + parameter;
    }
    // Set 0, which is kScannedUpdate itself, yields no text, and Get then returns null.
    if (assignments.empty()) return std::string();
    return "UPDATE Tmedia SET " + assignments + " WHERE hash=?" + std::to_string(kScannedHashParameter) + ";";
}

}  // namespace

void SqliteTraits::Close(sqlite3* db) { sqlite3_close_v2(db); }

sqlite3_stmt* StatementTable::Get(sqlite3* db, StatementId id) {
    if (!db || id < 0 || id >= kStatementCount) return nullptr;
    sqlite3_stmt*& statement = statements_[id];
    // A kept handle is returned whatever db is passed, so one table serves only the connection its
    // statements were first prepared on; the reset and the cleared bindings drop the previous
    // caller's step position and values.
    if (statement) {
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        return statement;
    }
    std::string text;
    // Id kScannedUpdate + 3, for example, builds the update of title and artist; the value ids
    // yield no text when the table was built without a value table name.
    if (id < kScannedUpdate) {
        text = kFixedTexts[id];
    } else if (id <= kScannedUpdateLast) {
        text = ScannedUpdateText(id - kScannedUpdate);
    } else if (valueTable_) {
        text = std::string(id == kValueLookup ? "SELECT id FROM " : "INSERT INTO ") + valueTable_ +
               (id == kValueLookup ? " WHERE val=?1;" : " (val) VALUES (?1);");
    }
    if (text.empty()) return nullptr;
    // After a failed prepare the slot stays null, so the next Get for this id tries to prepare
    // again.
    if (sqlite3_prepare_v3(db, text.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        statement = nullptr;
    }
    return statement;
}

void StatementTable::Clear() {
    for (sqlite3_stmt*& statement : statements_) {
        // Finalizing a null handle does nothing, and nulling each slot lets the destructor call
        // Clear again after an explicit Clear.
        sqlite3_finalize(statement);
        statement = nullptr;
    }
}
