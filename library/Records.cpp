// Media records and the value tables behind them: lookups, the Scanner's store by hash,
// the player's write-back, reading and deleting titles, library roots.
#include "base/MessageBox.h"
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
    StatementCache once;
    return LookupValue(db, once, table, text);
}

int LibraryStore::LookupValue(sqlite3* db, StatementCache& statements, const char* table, const char* text) {
    if (!db || !table || !text) return 0;
    SqlText selectSql(sqlite3_mprintf("SELECT id FROM %s WHERE val=?1;", table));
    SqlText insertSql(sqlite3_mprintf("INSERT INTO %s (val) VALUES (?1);", table));
    if (!selectSql || !insertSql) return 0;

    std::string error;
    int id = 0;
    int failedSelects = 0;
    bool inserted = false;
    for (;;) {
        sqlite3_stmt* select = statements.Get(db, selectSql.Get());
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
        sqlite3_stmt* insert = statements.Get(db, insertSql.Get());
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
    if (!error.empty()) ShowMessageBoxA(nullptr, error.c_str(), "SQLite error", MB_ICONERROR);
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
    auto kept = [&](const char* sql) {
        sqlite3_stmt* statement = scannerStatements_.Get(db, sql);
        if (!statement) ShowMessageBoxA(nullptr, sqlite3_errmsg(db), "SQLite error", MB_ICONERROR);
        return statement;
    };

    sqlite3_stmt* find = kept("SELECT invalid f0, title f1, artist f2, album f3, track f4, year f5, genre f6, "
                              "type f7, file f8, folder f9, root f10, playtime f11, rating f12 FROM Tmedia "
                              "WHERE hash=?1;");
    if (!find) return -1;
    sqlite3_bind_int64(find, 1, static_cast<sqlite3_int64>(hash));
    int rows = 0, rc;
    int columns[13] = {};
    while ((rc = StepRow(find)) == SQLITE_ROW)
        if (rows++ == 0)
            for (int c = 1; c <= 12; ++c) columns[c] = sqlite3_column_int(find, c);
    sqlite3_reset(find);
    // Without an answer to "is it there?" an insert could duplicate the title.
    if (rc != SQLITE_DONE) return -1;
    const int found = rows >= 1 ? 1 : 0;
    // Columns title .. rating are words 2 .. 13.
    if (rows == 1)
        for (int c = 1; c <= 12; ++c) RecordWords(work.Get())[c + 1] = columns[c];

    work->title = LookupValue(db, scannerStatements_, "Ttitle", title);
    work->artist = LookupValue(db, scannerStatements_, "Tartist", artist);
    work->album = LookupValue(db, scannerStatements_, "Talbum", album);
    work->track = track;
    work->genre = genre;
    char yearText[16];
    snprintf(yearText, sizeof yearText, "%d", year);
    work->year = LookupValue(db, scannerStatements_, "Tyear", yearText);
    work->file = LookupValue(db, scannerStatements_, "Tfile", path);

    // The longest registered root that contains the file. Cut-off prefixes never end in a
    // backslash, so a root registered as "D:\" is never found.
    if (path) {
        std::string prefix = path;
        for (;;) {
            size_t cut = prefix.rfind('\\');
            if (cut == std::string::npos) break;
            prefix.resize(cut);
            sqlite3_stmt* root = kept("SELECT id FROM Troot WHERE val=?1;");
            if (!root) break;
            sqlite3_bind_text(root, 1, prefix.c_str(), -1, SQLITE_STATIC);
            rc = StepRow(root);
            if (rc == SQLITE_ROW) work->root = sqlite3_column_int(root, 0);
            sqlite3_reset(root);
            if (rc != SQLITE_DONE) break;
        }
    }

    if (!found) {
        sqlite3_stmt* insert = kept("INSERT INTO Tmedia(hash, title, title_org, artist, artist_org, file, folder, "
                                    "root, invalid) VALUES (?1, 0, 0, 0, 0, 0, 0, 0, 0);");
        if (!insert) return -1;
        sqlite3_bind_int64(insert, 1, static_cast<sqlite3_int64>(hash));
        rc = StepRow(insert);
        sqlite3_reset(insert);
        if (rc != SQLITE_DONE) return -1;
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
    constexpr int kHashParameter = 9;
    std::string assignments;
    for (int i = 0; i < 8; ++i) {
        const Pair& pair = pairs[i];
        if (pair.value == 0) continue;
        const std::string parameter = "?" + std::to_string(i + 1);
        if (!assignments.empty()) assignments += ", ";
        assignments += std::string(pair.name) + "=" + parameter;
        if (pair.original) assignments += std::string(", ") + pair.original + "=" + parameter;
    }
    if (!assignments.empty()) {
        const std::string sql =
            "UPDATE Tmedia SET " + assignments + " WHERE hash=?" + std::to_string(kHashParameter) + ";";
        if (sqlite3_stmt* update = kept(sql.c_str())) {
            for (int i = 0; i < 8; ++i)
                if (pairs[i].value != 0) sqlite3_bind_int(update, i + 1, pairs[i].value);
            sqlite3_bind_int64(update, kHashParameter, static_cast<sqlite3_int64>(hash));
            // A rescan mostly writes back the title, artist and path the row had: the
            // search's texts stay as they are (columns f1, f2 and f8 of the row found).
            auto keeps = [&](int value, int column) { return value == 0 || value == columns[column]; };
            updateKeepsSearchTexts_ =
                rows == 1 && keeps(work->title, 1) && keeps(work->artist, 2) && keeps(work->file, 8);
            StepRow(update);
            updateKeepsSearchTexts_ = false;
            sqlite3_reset(update);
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
    // A root that is still in the table must stay in the settings list too (the error is shown).
    return storesql::Exec(db, sql.Get()) == SQLITE_OK ? 1 : 0;
}
