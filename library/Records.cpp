// Media records and the value tables behind them: lookups, the Scanner's store by hash,
// the player's write-back, reading and deleting titles, library roots.
#include "base/Text.h"
#include "library/LibraryStore.h"
#include "library/StoreSql.h"
#include <cstring>
#include <cwchar>
#include <string>

namespace {

struct FieldInfo {
    int field;
    const char* table;
    const char* column;
    int word;
};

const FieldInfo kFields[] = {
    {kFieldTitle, "Ttitle", "title", 2},  {kFieldArtist, "Tartist", "artist", 3}, {kFieldAlbum, "Talbum", "album", 4},
    {kFieldYear, "Tyear", "year", 6},     {kFieldGenre, "Tgenre", "genre", 7},    {kFieldFile, "Tfile", "file", 9},
    {kFieldRoot, "Troot", "root", 11},
};

constexpr int kFieldSlots = static_cast<int>(sizeof kFields / sizeof kFields[0]);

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
    // Slots 0 .. 6 read a title's current value, 7 .. 13 the value id an entry holds.
    const bool byTitle = record->id != 0;
    const int slot = static_cast<int>(info - kFields) + (byTitle ? 0 : kFieldSlots);
    sqlite3_stmt* statement = RowStatement(slot, nullptr);
    if (!statement) {
        SqlText sql(byTitle ? sqlite3_mprintf("SELECT val FROM %s WHERE id=(SELECT %s FROM Tmedia WHERE id=?1);",
                                              info->table, info->column)
                            : sqlite3_mprintf("SELECT val FROM %s WHERE id=?1;", info->table));
        statement = RowStatement(slot, sql.Get());
        if (!statement) return 0;
    }
    sqlite3_bind_int(statement, 1, byTitle ? record->id : RecordWords(record)[info->word]);
    std::wstring wide;
    const bool found = StepRow(statement) == SQLITE_ROW;
    if (found) wide = WidenAnsi(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    sqlite3_reset(statement);
    if (!found) return 0;
    auto* buffer = static_cast<wchar_t*>(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, (wide.size() + 1) * sizeof(wchar_t)));
    if (!buffer) return 0;
    memcpy(buffer, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
    *text = buffer;
    return static_cast<int>(wide.size()) + 1;
}

int LibraryStore::LookupOrInsertValue(sqlite3* db, const char* table, const char* text) {
    if (!db || !table || !text) return 0;
    SqlText select(sqlite3_mprintf("SELECT id FROM %s WHERE val='%q';", table, text));
    SqlText insert(sqlite3_mprintf("INSERT INTO %s (val) VALUES ('%q');", table, text));
    if (!select || !insert) return 0;

    char* error = nullptr;
    int id = 0;
    int failedSelects = 0;
    bool inserted = false;
    for (;;) {
        SqlTable rows;
        if (GetTableRetry(db, select.Get(), rows, &error) != SQLITE_OK) {
            // Starting over waits out a lock; an error that stays ends the lookup with 0.
            if (++failedSelects >= kLookupAttempts) break;
            continue;
        }
        if (rows.Rows() == 1) {
            id = storesql::Int(rows, 0, 0);
            break;
        }
        // Several rows hold the text: no single id. A row just inserted that cannot be
        // found again must not send the lookup round for ever either.
        if (rows.Rows() > 1 || inserted) break;
        if (ExecRetry(db, insert.Get(), nullptr, nullptr, &error) != SQLITE_OK) break;
        inserted = true;
    }
    ReportDbError(&error);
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
                                   const char* path, int track, unsigned long hash) {
    sqlite3* db = scanner_.Get();
    if (!db) return -1;
    MediaRecordPtr work(NewMediaRecord());
    if (!work) return -1;

    SqlText find(sqlite3_mprintf("SELECT invalid f0, title f1, artist f2, album f3, track f4, year f5, genre f6, "
                                 "type f7, file f8, folder f9, root f10, playtime f11, rating f12 FROM Tmedia "
                                 "WHERE hash=%lu;",
                                 hash));
    SqlTable existing;
    // Without an answer to "is it there?" an insert could duplicate the title.
    if (storesql::Query(db, find.Get(), existing) != SQLITE_OK) return -1;
    int found = existing.Rows() >= 1 ? 1 : 0;
    if (existing.Rows() == 1) {
        // Columns title .. rating are words 2 .. 13.
        for (int c = 1; c <= 12; ++c) RecordWords(work.Get())[c + 1] = storesql::Int(existing, 0, c);
    }

    work->title = LookupOrInsertValue(db, "Ttitle", title);
    work->artist = LookupOrInsertValue(db, "Tartist", artist);
    work->album = LookupOrInsertValue(db, "Talbum", album);
    work->track = track;
    work->genre = genre;
    char yearText[16];
    snprintf(yearText, sizeof yearText, "%d", year);
    work->year = LookupOrInsertValue(db, "Tyear", yearText);
    work->file = LookupOrInsertValue(db, "Tfile", path);

    // The longest registered root that contains the file. Cut-off prefixes never end in a
    // backslash, so a root registered as "D:\" is never found.
    if (path) {
        std::string prefix = path;
        for (;;) {
            size_t cut = prefix.rfind('\\');
            if (cut == std::string::npos) break;
            prefix.resize(cut);
            SqlText sql(sqlite3_mprintf("SELECT id FROM Troot WHERE val='%q';", prefix.c_str()));
            SqlTable root;
            if (storesql::Query(db, sql.Get(), root) != SQLITE_OK) break;
            if (root.Rows() > 0) {
                work->root = storesql::Int(root, 0, 0);
                break;
            }
        }
    }

    if (!found) {
        SqlText insert(sqlite3_mprintf("INSERT INTO Tmedia(hash, title, title_org, artist, artist_org, file, folder, "
                                       "root, invalid) VALUES (%lu, 0, 0, 0, 0, 0, 0, 0, 0);",
                                       hash));
        if (storesql::Exec(db, insert.Get()) != SQLITE_OK) return -1;
    }

    // A scan writes the current and the original value together; a zero is never written.
    struct Pair {
        const char* name;
        const char* original;
        int value;
    };
    const Pair pairs[] = {
        {"title", "title_org", work->title}, {"artist", "artist_org", work->artist},
        {"album", "album_org", work->album}, {"track", "track_org", work->track},
        {"year", "year_org", work->year},    {"genre", "genre_org", work->genre},
        {"file", nullptr, work->file},       {"root", nullptr, work->root},
    };
    std::string assignments;
    for (const Pair& pair : pairs) {
        if (pair.value == 0) continue;
        AppendAssignment(assignments, pair.name, pair.value);
        if (pair.original) AppendAssignment(assignments, pair.original, pair.value);
    }
    if (!assignments.empty()) {
        SqlText update(sqlite3_mprintf("UPDATE Tmedia SET %s WHERE hash=%lu;", assignments.c_str(), hash));
        storesql::Exec(db, update.Get());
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

    // Words title .. genre are 2 .. 7; their stored value and _org value are columns 2k, 2k+1.
    static const char* const kNames[] = {"title", "artist", "album", "track", "year", "genre"};
    for (int k = 0; k < 6; ++k) {
        int word = RecordWords(record)[2 + k];
        int current = storesql::Int(stored, 0, 2 * k);
        int original = storesql::Int(stored, 0, 2 * k + 1);
        if (current != word && original != word) RecordWords(work.Get())[2 + k] = original;
    }
    if (static_cast<uint32_t>(storesql::Int(stored, 0, 13)) != record->playtime) work->playtime = record->playtime;

    std::string assignments;
    for (int k = 0; k < 6; ++k) {
        int value = RecordWords(work.Get())[2 + k];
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
    std::string narrow = NarrowAnsi(folder);
    if (add) {
        SqlText sql(sqlite3_mprintf("SELECT * FROM Troot WHERE val='%q';", narrow.c_str()));
        SqlTable table;
        if (storesql::Query(db, sql.Get(), table) != SQLITE_OK || table.Rows() != 0) return 0;
        return LookupOrInsertValue(db, "Troot", narrow.c_str()) != 0 ? 1 : 0;
    }
    SqlText sql(sqlite3_mprintf("DELETE FROM Troot WHERE val='%q';", narrow.c_str()));
    storesql::Exec(db, sql.Get());
    return 1;
}
