#pragma once
// The store's connections and the statements it keeps prepared on them: compiling them
// again for every list row or every file scanned took longer than running them. Only the
// library's own sources see sqlite3.h.
#include "base/Handles.h"

struct sqlite3;
struct sqlite3_stmt;

struct SqliteTraits {
    static sqlite3* Invalid() { return nullptr; }
    static bool IsValid(sqlite3* db) { return db != nullptr; }
    // sqlite3_close_v2 defers the close until outstanding statements finish, so a
    // forgotten statement cannot leave the file open and the handle dangling.
    static void Close(sqlite3* db);
};

// Owns one SQLite connection; closing it is the only way it goes away.
class SqliteConnection : public UniqueResource<sqlite3*, SqliteTraits> {
public:
    using UniqueResource::UniqueResource;
    void Close() { Reset(); }
};

enum StatementId {
    // User connection: the text of a field of a title, read through its Tmedia row ...
    kTitleOfRow,
    kArtistOfRow,
    kAlbumOfRow,
    kYearOfRow,
    kGenreOfRow,
    kFileOfRow,
    kRootOfRow,
    // ... and of a group entry, read by the value id it holds.
    kTitleById,
    kArtistById,
    kAlbumById,
    kYearById,
    kGenreById,
    kFileById,
    kRootById,
    // How many titles share a title and artist.
    kDuplicateCount,
    // A whole Tmedia row for the search's copy in memory.
    kSearchRowById,

    // Scanner connection: the row of a file by its hash, the value lookups, the root of a
    // path, the new row and its update.
    kScannedFind,
    kTitleLookup,
    kTitleInsert,
    kArtistLookup,
    kArtistInsert,
    kAlbumLookup,
    kAlbumInsert,
    kYearLookup,
    kYearInsert,
    kFileLookup,
    kFileInsert,
    kRootByPath,
    kScannedInsert,
    // What the Scanner last saw of the files of a folder, of one file with its record, and
    // the note of a file just stored.
    kSeenFolder,
    kSeenCheck,
    kSeenStore,
    // One update for each set of the kScannedUpdateColumns written: kScannedUpdate plus the
    // set, bit i for column i.
    kScannedUpdate,
    kScannedUpdateLast = kScannedUpdate + 255,

    // A lookup in the value table a StatementTable was made for (LookupOrInsertValue).
    kValueLookup,
    kValueInsert,

    kStatementCount
};

// The columns a scan writes, in this order, as parameters ?1 .. ?8 of kScannedUpdate; the
// file's hash is parameter kScannedHashParameter.
constexpr int kScannedUpdateColumns = 8;
constexpr int kScannedHashParameter = kScannedUpdateColumns + 1;
static_assert(kScannedUpdateLast - kScannedUpdate + 1 == 1 << kScannedUpdateColumns, "one update per column set");

// The statements of one connection, each prepared the first time it is asked for and kept
// until Clear, which must run before the connection closes.
class StatementTable {
public:
    // valueTable: the table kValueLookup and kValueInsert look in (null: neither is used).
    explicit StatementTable(const char* valueTable = nullptr) : valueTable_(valueTable) {}
    virtual ~StatementTable() { Clear(); }
    StatementTable(const StatementTable&) = delete;
    StatementTable& operator=(const StatementTable&) = delete;

    // Reset and without bindings; null when it cannot be prepared (the connection's error
    // message says why) or db is null.
    sqlite3_stmt* Get(sqlite3* db, StatementId id);
    void Clear();

private:
    const char* valueTable_;
    sqlite3_stmt* statements_[kStatementCount] = {};
};
