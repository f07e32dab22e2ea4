// Media records and the value tables behind them: lookups, the Scanner's store by hash,
// the player's write-back, reading and deleting titles, library roots.
#include "base/Text.h"
#include "library/LibraryStore.h"
#include "library/StoreSql.h"
#include <cstring>
#include <cwchar>
#include <string>

namespace {

// A field's record word, and its text read for a title (through the row) or for a group
// entry (by the value id the word holds).
struct FieldInfo {
    int field;
    int word;
    StatementId ofRow;
    StatementId byId;
};

const FieldInfo kFields[] = {
    {kFieldTitle, kWordTitle, kTitleOfRow, kTitleById},    {kFieldArtist, kWordArtist, kArtistOfRow, kArtistById},
    {kFieldAlbum, kWordAlbum, kAlbumOfRow, kAlbumById},    {kFieldYear, kWordYear, kYearOfRow, kYearById},
    {kFieldGenre, kWordGenre, kGenreOfRow, kGenreById},    {kFieldFile, kWordFile, kFileOfRow, kFileById},
    {kFieldRoot, kWordRoot, kRootOfRow, kRootById},
};

// The scanner connection's lookup and insert for each value table a scan writes.
struct ValueStatements {
    StatementId lookup;
    StatementId insert;
};
constexpr ValueStatements kTitleValues = {kTitleLookup, kTitleInsert};
constexpr ValueStatements kArtistValues = {kArtistLookup, kArtistInsert};
constexpr ValueStatements kAlbumValues = {kAlbumLookup, kAlbumInsert};
constexpr ValueStatements kYearValues = {kYearLookup, kYearInsert};
constexpr ValueStatements kFileValues = {kFileLookup, kFileInsert};

const FieldInfo* FindField(int field) {
    for (const FieldInfo& info : kFields)
        if (info.field == field) return &info;
    return nullptr;
}

// Appends "name=value" to an assignment list joined with ", ".
void AppendAssignment(std::string& list, const char* name, int value) {
    char piece[64];
    snprintf(piece, sizeof piece, "%s=%d", name, value);
    if (!list.empty()) list += ", ";
    list += piece;
}

}  // namespace

MediaRecord* LibraryStore::CopyRecord(const MediaRecord* record) {
    if (!record || reinterpret_cast<intptr_t>(record) == -1) return nullptr;
    MediaRecord* copy = NewMediaRecord();
    if (copy) *copy = *record;
    return copy;
}

std::wstring LibraryStore::FieldText(const MediaRecord* record, int field) {
    wchar_t* text = nullptr;
    std::wstring result;
    if (GetFieldText(record, field, &text) && text) result = text;
    if (text) GlobalFree(text);
    return result;
}

int LibraryStore::GetFieldText(const MediaRecord* record, int field, wchar_t** text) {
    if (text) *text = nullptr;
    sqlite3* db = user_.Get();
    const FieldInfo* info = FindField(field);
    if (!db || !record || !text || !info) return 0;
    const bool byTitle = record->id != 0;
    sqlite3_stmt* statement = Kept(userStatements_, db, byTitle ? info->ofRow : info->byId);
    if (!statement) return 0;
    sqlite3_bind_int(statement, 1, byTitle ? record->id : RecordWords(record)[info->word]);
    std::wstring wide;
    const bool found = StepRow(statement) == SQLITE_ROW;
    if (found) wide = WidenUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    sqlite3_reset(statement);
    if (!found) return 0;
    auto* buffer = static_cast<wchar_t*>(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, (wide.size() + 1) * sizeof(wchar_t)));
    if (!buffer) return 0;
    memcpy(buffer, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
    *text = buffer;
    return static_cast<int>(wide.size()) + 1;
}

int LibraryStore::LookupOrInsertValue(sqlite3* db, const char* table, const char* text) {
    if (!table) return 0;
    StatementTable once(table);
    return LookupValue(db, once, kValueLookup, kValueInsert, text);
}

int LibraryStore::LookupValue(sqlite3* db, StatementTable& statements, StatementId lookup, StatementId insertId,
                              const char* text) {
    if (!db || !text) return 0;

    std::string error;
    int id = 0;
    int failedSelects = 0;
    bool inserted = false;
    for (;;) {
        sqlite3_stmt* select = statements.Get(db, lookup);
        int rows = 0, rc = SQLITE_ERROR;
        if (select) {
            sqlite3_bind_text(select, 1, text, -1, SQLITE_STATIC);
            while ((rc = StepRetry(select)) == SQLITE_ROW && rows < 2) {
                id = sqlite3_column_int(select, 0);
                ++rows;
            }
            if (rows == 2) rc = SQLITE_DONE;
            if (rc != SQLITE_DONE) error = sqlite3_errmsg(db);
            sqlite3_reset(select);
        } else {
            error = sqlite3_errmsg(db);
        }
        if (rc != SQLITE_DONE) {
            id = 0;
            // Starting over waits out a lock; an error that stays (or a statement that
            // cannot even be compiled) ends the lookup with 0.
            if (!select || ++failedSelects >= kLookupAttempts) break;
            continue;
        }
        error.clear();
        // Several rows hold the text: no single id. A row just inserted that cannot be
        // found again must not send the lookup round for ever either.
        if (rows > 1) id = 0;
        if (rows != 0 || inserted) break;
        sqlite3_stmt* insert = statements.Get(db, insertId);
        if (!insert) {
            error = sqlite3_errmsg(db);
            break;
        }
        sqlite3_bind_text(insert, 1, text, -1, SQLITE_STATIC);
        rc = StepRetry(insert);
        if (rc != SQLITE_DONE) error = sqlite3_errmsg(db);
        sqlite3_reset(insert);
        if (rc != SQLITE_DONE) break;
        inserted = true;
    }
    if (!error.empty()) ShowDbError(error.c_str());
    return id;
}

MediaRecord* LibraryStore::ReadRecord(int id) {
    sqlite3* db = user_.Get();
    if (!db) return nullptr;
    SqlText sql(sqlite3_mprintf("SELECT %s WHERE id=%d;", kMediaColumns, id));
    SqlTable table;
    storesql::Query(db, sql.Get(), table);
    if (table.Rows() < 1 || table.Columns() < 1) return nullptr;
    MediaRecord* record = NewMediaRecord();
    if (!record) return nullptr;
    int columns = table.Columns() < kMediaColumnCount ? table.Columns() : kMediaColumnCount;
    for (int c = 0; c < columns; ++c) RecordWords(record)[c] = storesql::Int(table, 0, c);
    return record;
}

int LibraryStore::StoreScannedFile(const char* artist, const char* album, const char* title, int genre, int year,
                                   const char* path, int track, unsigned long hash, const FileStamp* seen) {
    sqlite3* db = scanner_.Get();
    if (!db) return -1;
    // Outside a transaction of the Scanner's each statement commits on its own.
    ScannerSettled();
    bool complete = false;
    const int result = StoreScannedRow(db, artist, album, title, genre, year, path, track, hash, complete);
    // Noted after the row: outside a transaction a power cut between the two leaves the old
    // note, whose stamp no longer matches the file, never a new note over an old row.
    const bool stands = !(seen && complete && result >= 0) || NoteSeen(db, path, *seen, hash);
    ScannerSettled();
    return stands ? result : -1;
}

namespace {

// A stored path's folder and name: the text before and after its last backslash.
bool SplitStoredPath(const char* path, std::string& folder, const char*& name) {
    const char* lastSlash = path ? strrchr(path, '\\') : nullptr;
    if (!lastSlash) return false;
    folder.assign(path, lastSlash);
    name = lastSlash + 1;
    return true;
}

}  // namespace

// The notes are an aid to speed only: a note that cannot be read or written (the table
// missing from a file that cannot take it, a full disk) makes the file read as before, and
// an error that matters shows with the statements of the records themselves.
bool LibraryStore::ReadSeenFolder(const char* folder, std::vector<SeenFile>& files) {
    files.clear();
    sqlite3* db = scanner_.Get();
    sqlite3_stmt* list = db && folder ? scannerStatements_.Get(db, kSeenFolder) : nullptr;
    if (!list) return false;
    sqlite3_bind_text(list, 1, folder, -1, SQLITE_STATIC);
    int rc;
    while ((rc = StepRetry(list)) == SQLITE_ROW) {
        SeenFile file;
        const unsigned char* name = sqlite3_column_text(list, 0);
        file.name = name ? reinterpret_cast<const char*>(name) : "";
        file.stamp.size = static_cast<uint64_t>(sqlite3_column_int64(list, 1));
        file.stamp.time = static_cast<uint64_t>(sqlite3_column_int64(list, 2));
        files.push_back(std::move(file));
    }
    sqlite3_reset(list);
    if (rc == SQLITE_DONE) return true;
    files.clear();
    return false;
}

bool LibraryStore::StoredAsSeen(const char* path, const FileStamp& stamp) {
    sqlite3* db = scanner_.Get();
    std::string folder;
    const char* name = nullptr;
    if (!db || !SplitStoredPath(path, folder, name)) return false;
    sqlite3_stmt* check = scannerStatements_.Get(db, kSeenCheck);
    if (!check) return false;
    sqlite3_bind_text(check, 1, folder.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_text(check, 2, name, -1, SQLITE_STATIC);
    sqlite3_bind_int64(check, 3, static_cast<sqlite3_int64>(stamp.size));
    sqlite3_bind_int64(check, 4, static_cast<sqlite3_int64>(stamp.time));
    const bool found = StepRetry(check) == SQLITE_ROW;
    const int rowRoot = found ? sqlite3_column_int(check, 0) : 0;
    sqlite3_reset(check);
    if (!found) return false;
    // A scan writes the root that contains the file now (a root added inside another, or
    // one removed and added again, changes it); with none, it leaves the row's.
    int root = 0;
    return RootOfPath(db, path, root) && (root == 0 || root == rowRoot);
}

bool LibraryStore::NoteSeen(sqlite3* db, const char* path, const FileStamp& stamp, unsigned long hash) {
    std::string folder;
    const char* name = nullptr;
    if (!SplitStoredPath(path, folder, name)) return true;
    sqlite3_stmt* note = scannerStatements_.Get(db, kSeenStore);
    if (!note) return true;
    const bool inTransaction = !sqlite3_get_autocommit(db);
    sqlite3_bind_text(note, 1, folder.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_text(note, 2, name, -1, SQLITE_STATIC);
    sqlite3_bind_int64(note, 3, static_cast<sqlite3_int64>(stamp.size));
    sqlite3_bind_int64(note, 4, static_cast<sqlite3_int64>(stamp.time));
    sqlite3_bind_int64(note, 5, static_cast<sqlite3_int64>(hash));
    const int rc = StepRetry(note);
    sqlite3_reset(note);
    // A full disk can make SQLite roll the whole transaction back, and the row just written
    // with it: then the file was not stored after all.
    return rc == SQLITE_DONE || !inTransaction || !sqlite3_get_autocommit(db);
}

// Cut-off prefixes never end in a backslash, so a root registered as "D:\" is never found.
// The answer depends only on the folder the file is in.
bool LibraryStore::RootOfPath(sqlite3* db, const char* path, int& root) {
    root = 0;
    const char* lastSlash = path ? strrchr(path, '\\') : nullptr;
    if (!lastSlash) return true;
    const std::string folder(path, lastSlash);
    if (scanMemo_.FindRoot(folder, &root)) return true;
    std::string prefix = path;
    for (;;) {
        const size_t cut = prefix.rfind('\\');
        if (cut == std::string::npos) break;
        prefix.resize(cut);
        sqlite3_stmt* statement = Kept(scannerStatements_, db, kRootByPath);
        if (!statement) return false;
        sqlite3_bind_text(statement, 1, prefix.c_str(), -1, SQLITE_STATIC);
        const int rc = StepRow(statement);
        if (rc == SQLITE_ROW) root = sqlite3_column_int(statement, 0);
        sqlite3_reset(statement);
        if (rc == SQLITE_ROW) break;
        if (rc != SQLITE_DONE) {
            root = 0;
            return false;
        }
    }
    // None found is kept as none: each file then keeps its own row's root.
    scanMemo_.KeepRoot(folder, root);
    return true;
}

int LibraryStore::StoreScannedRow(sqlite3* db, const char* artist, const char* album, const char* title, int genre,
                                  int year, const char* path, int track, unsigned long hash, bool& complete) {
    complete = false;
    MediaRecordPtr work(NewMediaRecord());
    if (!work) return -1;

    sqlite3_stmt* find = Kept(scannerStatements_, db, kScannedFind);
    if (!find) return -1;
    sqlite3_bind_int64(find, 1, static_cast<sqlite3_int64>(hash));
    // The row found, words title .. rating; its column i is word i + kWordInvalid. The
    // original values follow, in the order of the update's first columns.
    constexpr int kOriginals = 6;
    constexpr int kFirstOriginalColumn = kWordRating - kWordInvalid + 1;
    int rows = 0, rc;
    MediaRecord stored = {};
    int storedOriginal[kOriginals] = {};
    while ((rc = StepRow(find)) == SQLITE_ROW)
        if (rows++ == 0) {
            for (int word = kWordTitle; word <= kWordRating; ++word)
                RecordWords(&stored)[word] = sqlite3_column_int(find, word - kWordInvalid);
            for (int i = 0; i < kOriginals; ++i) storedOriginal[i] = sqlite3_column_int(find, kFirstOriginalColumn + i);
        }
    sqlite3_reset(find);
    // Without an answer to "is it there?" an insert could duplicate the title.
    if (rc != SQLITE_DONE) return -1;
    const int found = rows >= 1 ? 1 : 0;
    if (rows == 1)
        for (int word = kWordTitle; word <= kWordRating; ++word)
            RecordWords(work.Get())[word] = RecordWords(&stored)[word];

    // Texts a folder's files share are asked for once per transaction.
    auto shared = [&](ScanMemo::Kind kind, const ValueStatements& values, const char* text) {
        int id = scanMemo_.Find(kind, text);
        if (id == 0) {
            id = LookupValue(db, scannerStatements_, values.lookup, values.insert, text);
            scanMemo_.Keep(kind, text, id);
        }
        return id;
    };
    work->title = LookupValue(db, scannerStatements_, kTitleValues.lookup, kTitleValues.insert, title);
    work->artist = shared(ScanMemo::kArtist, kArtistValues, artist);
    work->album = shared(ScanMemo::kAlbum, kAlbumValues, album);
    work->track = track;
    work->genre = genre;
    char yearText[16];
    snprintf(yearText, sizeof yearText, "%d", year);
    work->year = shared(ScanMemo::kYear, kYearValues, yearText);
    work->file = LookupValue(db, scannerStatements_, kFileValues.lookup, kFileValues.insert, path);

    // The longest registered root that contains the file; none leaves the row's.
    int root = 0;
    const bool rootAnswered = RootOfPath(db, path, root);
    if (root != 0) work->root = root;
    complete = rootAnswered && work->title != 0 && work->artist != 0 && work->album != 0 && work->year != 0 &&
               work->file != 0;

    if (!found) {
        sqlite3_stmt* insert = Kept(scannerStatements_, db, kScannedInsert);
        if (!insert) return -1;
        sqlite3_bind_int64(insert, 1, static_cast<sqlite3_int64>(hash));
        rc = StepRow(insert);
        sqlite3_reset(insert);
        if (rc != SQLITE_DONE) return -1;
    }

    // The columns in kScannedUpdate's order; a zero is never written.
    static const int kScannedWords[kScannedUpdateColumns] = {kWordTitle, kWordArtist, kWordAlbum, kWordTrack,
                                                             kWordYear,  kWordGenre,  kWordFile,  kWordRoot};
    int values[kScannedUpdateColumns];
    for (int i = 0; i < kScannedUpdateColumns; ++i) values[i] = RecordWords(work.Get())[kScannedWords[i]];
    int written = 0;
    for (int i = 0; i < kScannedUpdateColumns; ++i)
        if (values[i] != 0) written |= 1 << i;
    // A file found again as it was (most of a rescan) leaves its row untouched: the update
    // would write back the same words and still journal the row's page.
    // The search's copy of the row holds the current words only.
    bool keepsCurrent = rows == 1, keepsOriginals = rows == 1;
    for (int i = 0; i < kScannedUpdateColumns; ++i) {
        if (values[i] == 0) continue;
        if (values[i] != RecordWords(&stored)[kScannedWords[i]]) keepsCurrent = false;
        if (i < kOriginals && values[i] != storedOriginal[i]) keepsOriginals = false;
    }
    if (written && !(keepsCurrent && keepsOriginals)) {
        if (sqlite3_stmt* update = Kept(scannerStatements_, db, static_cast<StatementId>(kScannedUpdate + written))) {
            for (int i = 0; i < kScannedUpdateColumns; ++i)
                if (values[i] != 0) sqlite3_bind_int(update, i + 1, values[i]);
            sqlite3_bind_int64(update, kScannedHashParameter, static_cast<sqlite3_int64>(hash));
            updateKeepsRow_ = keepsCurrent;
            if (StepRow(update) != SQLITE_DONE) complete = false;
            updateKeepsRow_ = false;
            sqlite3_reset(update);
        } else {
            complete = false;
        }
    }
    return found;
}

int LibraryStore::StoreRecordState(const MediaRecord* record) {
    sqlite3* db = user_.Get();
    if (!db || !record) return 1;
    MediaRecordPtr work(NewMediaRecord());
    if (!work) return 1;
    work->id = record->id;
    work->invalid = record->invalid;

    SqlText sql(sqlite3_mprintf("SELECT title f0, title_org f1, artist f2, artist_org f3, album f4, album_org f5, "
                                "track f6, track_org f7, year f8, year_org f9, genre f10, genre_org f11, "
                                "invalid f12, playtime f13 FROM Tmedia WHERE id=%d;",
                                record->id));
    SqlTable stored;
    storesql::Query(db, sql.Get(), stored);
    if (stored.Rows() != 1) return 1;

    // Tag word k (title .. genre) has its stored value and _org value in columns 2k, 2k+1;
    // the play time follows them and invalid.
    static const char* const kNames[kTagWordCount] = {"title", "artist", "album", "track", "year", "genre"};
    constexpr int kPlaytimeColumn = 2 * kTagWordCount + 1;
    for (int k = 0; k < kTagWordCount; ++k) {
        int word = RecordWords(record)[kWordTitle + k];
        int current = storesql::Int(stored, 0, 2 * k);
        int original = storesql::Int(stored, 0, 2 * k + 1);
        if (current != word && original != word) RecordWords(work.Get())[kWordTitle + k] = original;
    }
    if (static_cast<uint32_t>(storesql::Int(stored, 0, kPlaytimeColumn)) != record->playtime)
        work->playtime = record->playtime;

    std::string assignments;
    for (int k = 0; k < kTagWordCount; ++k) {
        int value = RecordWords(work.Get())[kWordTitle + k];
        if (value) AppendAssignment(assignments, kNames[k], value);
    }
    if (work->playtime) AppendAssignment(assignments, "playtime", static_cast<int>(work->playtime));
    AppendAssignment(assignments, "invalid", work->invalid);
    SqlText update(sqlite3_mprintf("UPDATE Tmedia SET %s WHERE id=%d;", assignments.c_str(), record->id));
    storesql::Exec(db, update.Get());
    return 0;
}

void LibraryStore::DeleteRecord(const MediaRecord* record) {
    sqlite3* db = user_.Get();
    if (!db || !record) return;
    SqlText sql(sqlite3_mprintf("DELETE FROM Tmedia WHERE id=%d;", record->id));
    storesql::Exec(db, sql.Get());
}

int LibraryStore::ChangeRoot(int add, const wchar_t* folder) {
    sqlite3* db = user_.Get();
    if (!folder || !db) return 0;
    size_t length = wcslen(folder);
    if (length == 0 || length > static_cast<size_t>(kPathMax)) return 0;
    std::string narrow = NarrowUtf8(folder);
    if (add) {
        SqlText sql(sqlite3_mprintf("SELECT * FROM Troot WHERE val='%q';", narrow.c_str()));
        SqlTable table;
        if (storesql::Query(db, sql.Get(), table) != SQLITE_OK || table.Rows() != 0) return 0;
        return LookupOrInsertValue(db, "Troot", narrow.c_str()) != 0 ? 1 : 0;
    }
    SqlText sql(sqlite3_mprintf("DELETE FROM Troot WHERE val='%q';", narrow.c_str()));
    // A root that is still in the table must stay in the settings list too (the error is shown).
    return storesql::Exec(db, sql.Get()) == SQLITE_OK ? 1 : 0;
}
