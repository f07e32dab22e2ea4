// The queries behind every list: rows become list entries (text + MediaRecord), the text
// builders, browsing levels, search, the autoplay pick and scores.
#include "base/Messages.h"
#include "base/Text.h"
#include "base/Utf8.h"
#include "library/LibraryStore.h"
#include "library/StoreSql.h"
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

wchar_t* GlobalText(const std::wstring& text) {
    size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    auto* buffer = static_cast<wchar_t*>(GlobalAlloc(GMEM_FIXED, bytes));
    if (buffer) memcpy(buffer, text.c_str(), bytes);
    return buffer;
}

struct RowContext {
    LibraryStore* store;
    HWND list;
    int flags;
    bool stopped;  // the callback itself ended the query; not an error to show
};

// Adds one entry: the list copies the text and owns the record from then on.
void AddEntry(HWND list, int flags, const wchar_t* text, MediaRecordPtr& record) {
    LRESULT index = (flags & LE_ATTOP) ? SendMessageW(list, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(text))
                                       : SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    // A list that refused the item cannot own the record.
    if (index < 0) return;
    SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(record.Release()));
}

int RowToEntry(void* ctx, int columns, char** values, char**) {
    auto* row = static_cast<RowContext*>(ctx);
    if (columns < 1 || columns > kMediaColumnCount ||
        (row->flags & (LE_LEVELTEXT | LE_TITLETEXT)) == (LE_LEVELTEXT | LE_TITLETEXT)) {
        row->stopped = true;
        return 1;
    }
    MediaRecordPtr record(NewMediaRecord());
    if (!record) {
        row->stopped = true;
        return 1;
    }
    for (int c = 0; c < columns; ++c) RecordWords(record.Get())[c] = values[c] ? atoi(values[c]) : 0;

    wchar_t* text;
    if (row->flags & LE_LEVELTEXT) {
        record->entryFlags = row->flags;
        text = row->store->FormatLevelText(record.Get(), row->flags);
    } else if (row->flags & LE_TITLETEXT) {
        record->entryFlags = row->flags;
        text = row->store->FormatTitleText(record.Get(), row->flags);
    } else {
        text = row->store->FormatEntryText(record.Get());
    }
    if (!text) return 0;
    AddEntry(row->list, row->flags, text, record);
    GlobalFree(text);
    return 0;
}

// The search text as the search uses it: at most 16 bytes of its UTF-8 form, cut where a
// character begins.
std::string SearchPattern(const wchar_t* text) {
    if (!text) return std::string();
    std::string narrow = NarrowUtf8(text);
    narrow.resize(utf8::FitLength(narrow.c_str(), narrow.size(), kSearchTextMax));
    return narrow;
}

// The default text of a title from its parts: field(kField...) gives a field's text, same()
// how many titles share its title and artist.
template <typename Field, typename Same>
std::wstring ComposeTitleText(Field field, Same same, uint32_t playtime, bool wantArtist, bool wantTitle,
                              bool wantAlbum, bool wantTime) {
    std::wstring artist = wantArtist ? field(kFieldArtist) : std::wstring();
    std::wstring title = wantTitle ? field(kFieldTitle) : std::wstring();
    std::wstring text = artist;
    if (!artist.empty() && !title.empty()) text += L" - ";
    text += title;
    if (wantAlbum) text += field(kFieldAlbum);
    if (!artist.empty() || !title.empty()) {
        // Titles that share title and artist are told apart by their album.
        if (same() > 1) {
            std::wstring album = field(kFieldAlbum);
            if (!album.empty()) text += L" (" + album + L")";
        }
    } else {
        std::wstring file = field(kFieldFile);
        size_t slash = file.rfind(L'\\');
        text += slash == std::wstring::npos ? file : file.substr(slash + 1);
    }
    if (wantTime) text += LibraryStore::PlayTimeText(playtime);
    return text;
}

}  // namespace

int LibraryStore::ListRows(const char* sql, HWND list, int flags, bool retried) {
    sqlite3* db = user_.Get();
    if (!db || !sql) return SQLITE_MISUSE;
    RowContext ctx = {this, list, flags, false};
    storesql::ReadTransaction reading(db);
    char* error = nullptr;
    int rc = retried ? ExecRetry(db, sql, RowToEntry, &ctx, &error) : sqlite3_exec(db, sql, RowToEntry, &ctx, &error);
    if (ctx.stopped && rc == SQLITE_ABORT) {
        sqlite3_free(error);
        error = nullptr;
    }
    ReportDbError(&error);
    return rc;
}

std::wstring LibraryStore::PlayTimeText(uint32_t seconds) {
    if (seconds == 0) return std::wstring();
    wchar_t text[48];
    if (seconds < 3600)
        swprintf(text, 48, L" [%u:%02u]", seconds / 60, seconds % 60);
    else
        swprintf(text, 48, L" [%u:%02u:%02u]", seconds / 3600, (seconds % 3600) / 60, seconds % 60);
    return text;
}

std::wstring LibraryStore::TitleText(const MediaRecord* record, bool wantArtist, bool wantTitle, bool wantAlbum,
                                     bool wantTime) {
    auto field = [&](int which) { return FieldText(record, which); };
    auto same = [&] {
        sqlite3_stmt* count = Kept(userStatements_, user_.Get(), kDuplicateCount);
        int rows = 0;
        if (count) {
            sqlite3_bind_int(count, 1, record->title);
            sqlite3_bind_int(count, 2, record->artist);
            if (StepRow(count) == SQLITE_ROW) rows = sqlite3_column_int(count, 0);
            sqlite3_reset(count);
        }
        return rows;
    };
    return ComposeTitleText(field, same, record->playtime, wantArtist, wantTitle, wantAlbum, wantTime);
}

std::wstring LibraryStore::EntryTextFromMemory(const SearchIndex::Row& row) {
    auto field = [&](int which) {
        const HeldTable table = which == kFieldArtist  ? kHeldArtist
                                : which == kFieldTitle ? kHeldTitle
                                : which == kFieldAlbum ? kHeldAlbum
                                                       : kHeldFile;
        return WidenUtf8(searchIndex_.TextOf(row, table));
    };
    auto same = [&] { return searchIndex_.SameTitleAndArtist(row); };
    return ComposeTitleText(field, same, static_cast<uint32_t>(row.words[kWordPlaytime]), true, true, false, true);
}

wchar_t* LibraryStore::FormatEntryText(const MediaRecord* record) {
    if (!record) return nullptr;
    return GlobalText(TitleText(record, true, true, false, true));
}

wchar_t* LibraryStore::FormatTitleText(const MediaRecord* record, int flags) {
    if (!record) return nullptr;
    return GlobalText(TitleText(record, flags & LE_ARTIST, flags & LE_TITLE, flags & LE_ALBUM, flags & LE_TIME));
}

wchar_t* LibraryStore::FormatLevelText(const MediaRecord* record, int flags) {
    if (!record) return nullptr;
    // Every text comes from the value ids the entry holds, never from a Tmedia row.
    MediaRecord level = *record;
    level.id = 0;
    std::wstring text;
    if (flags & LE_ARTIST) {
        text = FieldText(&level, kFieldArtist);
    } else if (flags & LE_TITLE) {
        text = FieldText(&level, kFieldTitle);
    } else if (flags & LE_ALBUM) {
        text = FieldText(&level, kFieldAlbum);
        // An album name of several artists is listed once per artist.
        if (!text.empty() && level.artist != 0) text += L" (" + FieldText(&level, kFieldArtist) + L")";
    } else if (flags & LE_ROOT) {
        text = FieldText(&level, kFieldRoot);
    } else if (flags & LE_FILE) {
        text = FieldText(&level, kFieldFile);
    } else if (flags & LE_YEAR) {
        text = FieldText(&level, kFieldYear);
    }
    return text.empty() ? nullptr : GlobalText(text);
}

void LibraryStore::ListTitlesMatching(const MediaRecord* filter, HWND list) {
    MediaRecord none = {};
    if (!filter) filter = &none;
    static const char* const kColumns[kTagWordCount] = {"title", "artist", "album", "track", "year", "genre"};
    std::string condition;
    for (int k = 0; k < kTagWordCount; ++k) {
        int value = RecordWords(filter)[kWordTitle + k];
        if (!value) continue;
        condition += kColumns[k];
        condition += "=" + std::to_string(value) + " AND ";
    }
    condition += "invalid=" + std::to_string(filter->invalid);
    SqlText sql(sqlite3_mprintf("SELECT %s WHERE %s;", kMediaColumns, condition.c_str()));
    ListRows(sql.Get(), list, filter->entryFlags);
}

void LibraryStore::SearchTitles(const wchar_t* text, HWND list) {
    const std::string pattern = SearchPattern(text);
    storesql::ReadTransaction reading(user_.Get());
    if (!FillSearchIndex(false)) {
        // Memory could not follow what changed (another program wrote the library): the
        // statement searches, as it takes less time than reading every text again;
        // PrepareSearch reads them again once the user pauses.
        SearchTitlesByStatement(text, list);
        return;
    }
    // The rows and texts the statement gives, without a statement per row.
    const std::vector<const SearchIndex::Row*> found = searchIndex_.Find(pattern.c_str(), kSearchRowLimit);
    std::vector<std::wstring> entries;
    std::vector<MediaRecordPtr> records;
    entries.reserve(found.size());
    records.reserve(found.size());
    for (const SearchIndex::Row* row : found) {
        MediaRecordPtr record(NewMediaRecord());
        if (!record) break;
        memcpy(record.Get(), row->words, sizeof row->words);
        entries.push_back(EntryTextFromMemory(*row));
        records.push_back(std::move(record));
    }
    if (!list || records.empty()) return;
    // The touch list takes every row in one message and sorts them as its adds would; a
    // plain list is filled a row at a time.
    std::vector<ListRow> rows(records.size());
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = {entries[i].c_str(), reinterpret_cast<LPARAM>(records[i].Get())};
    if (SendMessageW(list, KVLB_ADDROWS, rows.size(), reinterpret_cast<LPARAM>(rows.data())) ==
        static_cast<LRESULT>(rows.size())) {
        for (MediaRecordPtr& record : records) record.Release();
        return;
    }
    for (size_t i = 0; i < records.size(); ++i) AddEntry(list, 0, entries[i].c_str(), records[i]);
}

void LibraryStore::SearchTitlesByStatement(const wchar_t* text, HWND list) {
    const std::string pattern = SearchPattern(text);
    // Percent signs and underscores the user typed are letters to look for, not wildcards.
    std::string literal;
    for (char c : pattern) {
        if (c == '%' || c == '_' || c == '\\') literal += '\\';
        literal += c;
    }
    // LIKE on this connection folds both sides as the texts in memory are folded
    // (library/FoldedLike.h), so both ways find the same rows.
    SqlText sql(sqlite3_mprintf("SELECT %s WHERE title IN (SELECT id FROM Ttitle WHERE val LIKE '%%%q%%' ESCAPE "
                                "'\\') OR artist IN (SELECT id FROM Tartist WHERE val LIKE '%%%q%%' ESCAPE '\\') "
                                "OR file IN (SELECT id FROM Tfile WHERE val LIKE '%%%q%%' ESCAPE '\\') LIMIT 1000;",
                                kMediaColumns, literal.c_str(), literal.c_str(), literal.c_str()));
    ListRows(sql.Get(), list, 0);
}

void LibraryStore::PrepareSearch() {
    storesql::ReadTransaction reading(user_.Get());
    FillSearchIndex(true);
}

bool LibraryStore::FillSearchIndex(bool reread) {
    sqlite3* db = user_.Get();
    if (!db) return false;
    // Inside the caller's read transaction this also holds off every commit until it ends:
    // a batch of the Scanner's settled by now was committed before, and is in what is read.
    sqlite3_stmt* version = nullptr;
    long long dataVersion = -1;
    if (sqlite3_prepare_v2(db, "PRAGMA data_version;", -1, &version, nullptr) == SQLITE_OK &&
        sqlite3_step(version) == SQLITE_ROW)
        dataVersion = sqlite3_column_int64(version, 0);
    sqlite3_finalize(version);
    if (dataVersion < 0) return false;
    const long long changes = sqlite3_total_changes64(db);
    if (!searchMustRead_ && searchIndex_.Holds(dataVersion, changes)) return true;

    // The Scanner's batches, oldest first; those settled are read now, the others kept.
    const unsigned long long settled = scannerSettled_.load(std::memory_order_acquire);
    const size_t keptBefore = unsettled_.size();
    for (ScannerBatch* batch = scannerBatches_.exchange(nullptr, std::memory_order_acquire); batch;) {
        ScannerBatch* next = batch->next;
        scannerJournalIds_ -= static_cast<long long>(batch->changes.Count());
        unsettled_.push_back(std::move(*batch));
        delete batch;
        batch = next;
    }
    std::reverse(unsettled_.begin() + static_cast<std::ptrdiff_t>(keptBefore), unsettled_.end());
    HeldChanges changed;
    bool scannerCommitted = false;
    auto ready = std::stable_partition(unsettled_.begin(), unsettled_.end(),
                                       [&](const ScannerBatch& b) { return b.number > settled; });
    for (auto it = ready; it != unsettled_.end(); ++it) {
        scannerCommitted = true;
        if (it->overflow) searchMustRead_ = true;
        changed.Merge(it->changes);
    }
    unsettled_.erase(ready, unsettled_.end());
    if (scannerJournalLost_.exchange(false)) searchMustRead_ = true;

    // Another program's write (no batch of the Scanner's can explain a new data version), a
    // change of this connection its hook did not see, or one rolled back: memory cannot follow.
    if (dataVersion != searchIndex_.DataVersion() && !scannerCommitted && unsettled_.empty())
        searchMustRead_ = true;
    if (userRolledBack_ || changes - searchIndex_.Changes() != userHookChanges_) searchMustRead_ = true;
    const bool othersFollowed = dataVersion == searchIndex_.DataVersion() || scannerCommitted;
    if (searchIndex_.Filled() && !searchMustRead_ && othersFollowed) {
        changed.Merge(userChanges_);
        if (ApplySearchChanges(db, changed)) {
            searchIndex_.MarkFilled(dataVersion, changes);
            userChanges_.Clear();
            userHookChanges_ = 0;
            return true;
        }
        searchMustRead_ = true;
    }
    if (!reread) return false;

    searchIndex_.Clear();
    userChanges_.Clear();
    userHookChanges_ = 0;
    userRolledBack_ = false;
    // A library that could not be read whole is searched by the statement, which reports why.
    if (!ReadSearchIndex(db)) {
        searchIndex_.Clear();
        return false;
    }
    searchIndex_.MarkFilled(dataVersion, changes);
    searchMustRead_ = false;
    return true;
}

namespace {

// A Tmedia row as the media column list reads it (column i = word i, as the list rows get it).
SearchIndex::Row HeldRow(sqlite3_stmt* statement) {
    SearchIndex::Row row = {};
    for (int c = 0; c < SearchIndex::kWords; ++c) {
        const char* value = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
        row.words[c] = value ? atoi(value) : 0;
    }
    static const struct {
        int word;
        unsigned null;
    } kNullable[] = {{kWordTitle, SearchIndex::kNullTitle},
                     {kWordArtist, SearchIndex::kNullArtist},
                     {kWordAlbum, SearchIndex::kNullAlbum},
                     {kWordFile, SearchIndex::kNullFile}};
    for (const auto& n : kNullable)
        if (sqlite3_column_type(statement, n.word) == SQLITE_NULL) row.nulls |= n.null;
    return row;
}

// The value tables held, with the statement that reads one value by id.
const struct {
    HeldTable table;
    const char* name;
    StatementId byId;
} kHeldValues[] = {{kHeldTitle, "Ttitle", kTitleById},
                   {kHeldArtist, "Tartist", kArtistById},
                   {kHeldAlbum, "Talbum", kAlbumById},
                   {kHeldFile, "Tfile", kFileById}};

}  // namespace

bool LibraryStore::ReadSearchIndex(sqlite3* db) {
    bool whole = true;
    auto each = [&](const char* sql, auto take) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
            sqlite3_finalize(statement);
            whole = false;
            return;
        }
        int rc;
        while (whole && (rc = sqlite3_step(statement)) == SQLITE_ROW) whole = take(statement);
        if (whole && rc != SQLITE_DONE) whole = false;
        sqlite3_finalize(statement);
    };
    for (const auto& held : kHeldValues) {
        const std::string sql = std::string("SELECT id, val FROM ") + held.name + " ORDER BY id;";
        each(sql.c_str(), [&](sqlite3_stmt* s) {
            return searchIndex_.PutValue(held.table, sqlite3_column_int64(s, 0),
                                         reinterpret_cast<const char*>(sqlite3_column_text(s, 1)));
        });
    }
    SqlText rows(sqlite3_mprintf("SELECT %s ORDER BY id;", kMediaColumns));
    each(rows.Get(), [&](sqlite3_stmt* s) { return searchIndex_.PutRow(HeldRow(s)); });
    return whole;
}

bool LibraryStore::ApplySearchChanges(sqlite3* db, HeldChanges& changes) {
    // One read of each changed row: a value text, or a title row, as it is now (gone when
    // there is no row).
    auto each = [&](std::vector<long long>& ids, StatementId id, auto take) {
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        for (long long rowid : ids) {
            sqlite3_stmt* statement = userStatements_.Get(db, id);
            if (!statement) return false;
            sqlite3_bind_int64(statement, 1, rowid);
            const int rc = sqlite3_step(statement);
            const bool held = (rc == SQLITE_ROW || rc == SQLITE_DONE) && take(rowid, rc == SQLITE_ROW ? statement : nullptr);
            sqlite3_reset(statement);
            if (!held) return false;
        }
        return true;
    };
    for (const auto& held : kHeldValues) {
        if (!each(changes.ids[held.table], held.byId, [&](long long rowid, sqlite3_stmt* s) {
                return searchIndex_.PutValue(held.table, rowid,
                                             s ? reinterpret_cast<const char*>(sqlite3_column_text(s, 0)) : nullptr);
            }))
            return false;
    }
    return each(changes.ids[kHeldMedia], kSearchRowById, [&](long long rowid, sqlite3_stmt* s) {
        if (s) return searchIndex_.PutRow(HeldRow(s));
        searchIndex_.RemoveRow(static_cast<int>(rowid));
        return true;
    });
}

void LibraryStore::ListLevel(const MediaRecord* filter, HWND list) {
    if (!filter) return;
    int level = filter->entryFlags & LE_LEVELMASK;
    int flags;
    SqlText sql;
    if (level != 0) {
        flags = level | LE_LEVELTEXT;
        if (level & LE_TITLE) {
            sql = SqlText(sqlite3_mprintf("SELECT DISTINCT 0, 0, title FROM Tmedia WHERE title IN (SELECT id FROM Ttitle);"));
        } else if (level & LE_ARTIST) {
            if (filter->title)
                sql = SqlText(sqlite3_mprintf("SELECT DISTINCT 0, 0, 0, artist FROM Tmedia WHERE title=%d ORDER BY "
                                              "(SELECT UPPER(val) FROM Tartist WHERE id=artist);",
                                              filter->title));
            else if (filter->album)
                sql = SqlText(sqlite3_mprintf("SELECT DISTINCT 0, 0, 0, artist FROM Tmedia WHERE album=%d ORDER BY "
                                              "(SELECT UPPER(val) FROM Tartist WHERE id=artist);",
                                              filter->album));
            else
                sql = SqlText(sqlite3_mprintf(
                    "SELECT DISTINCT 0, 0, 0, artist FROM Tmedia WHERE artist IN (SELECT id FROM Tartist);"));
        } else if (level & LE_ALBUM) {
            if (filter->title)
                sql = SqlText(sqlite3_mprintf(
                    "SELECT 0, 0, 0, artist, album FROM (SELECT album, artist FROM Tmedia WHERE title=%d OR id=0 "
                    "GROUP BY album HAVING COUNT(artist) > 1 UNION SELECT album, 0 artist FROM Tmedia WHERE "
                    "title=%d OR id=0 GROUP BY album HAVING COUNT(artist) <= 1)ORDER BY (SELECT UPPER(val) FROM "
                    "Talbum WHERE id=album);",
                    filter->title, filter->title));
            else if (filter->artist)
                sql = SqlText(sqlite3_mprintf("SELECT DISTINCT 0, 0, 0, 0, album FROM Tmedia WHERE artist=%d ORDER BY "
                                              "(SELECT UPPER(val) FROM Talbum WHERE id=album);",
                                              filter->artist));
            else
                sql = SqlText(sqlite3_mprintf(
                    "SELECT 0, 0, 0, artist, album FROM (SELECT album, artist FROM Tmedia WHERE album IN (SELECT "
                    "album FROM (SELECT DISTINCT album, artist FROM Tmedia) GROUP BY album HAVING COUNT(artist) > 1) "
                    "UNION SELECT album, 0 artist FROM Tmedia WHERE album IN (SELECT album FROM (SELECT DISTINCT "
                    "album, artist FROM Tmedia) GROUP BY album HAVING COUNT(artist) <= 1)) ORDER BY (SELECT "
                    "UPPER(val) FROM Talbum WHERE id=album);"));
        } else if (level & LE_ROOT) {
            sql = SqlText(sqlite3_mprintf("SELECT 0, 0, 0,0,0, 0,0,0,0,0 ,0, id FROM Troot;"));
        } else if (level & LE_FILE) {
            if (filter->title)
                sql = SqlText(sqlite3_mprintf("SELECT DISTINCT 0, 0, 0,0,0, 0,0,0 ,0, file FROM Tmedia WHERE title=%d "
                                              "ORDER BY (SELECT UPPER(val) FROM Tfile WHERE id=file);",
                                              filter->title));
            else
                sql = SqlText(sqlite3_mprintf(
                    "SELECT 0, 0, 0,0,0, 0,0,0 ,0, file FROM Tmedia WHERE file IN (SELECT id FROM Tfile);"));
        } else {
            return;
        }
    } else {
        // No level asked: the filter's first value id names it, and every value is listed.
        struct ValueLevel {
            int word, level;
            const char* columns;
            const char* table;
        };
        static const ValueLevel kValueLevels[] = {
            {kWordTitle, LE_TITLE, "id", "Ttitle"},
            {kWordArtist, LE_ARTIST, "0, id", "Tartist"},
            {kWordAlbum, LE_ALBUM, "0, 0, id", "Talbum"},
            {kWordRoot, LE_ROOT, "0,0,0, 0,0,0,0,0 ,0, id", "Troot"},
        };
        const ValueLevel* chosen = nullptr;
        for (const ValueLevel& candidate : kValueLevels)
            if (!chosen && RecordWords(filter)[candidate.word] != 0) chosen = &candidate;
        if (!chosen) return;
        flags = chosen->level | LE_LEVELTEXT;
        sql = SqlText(sqlite3_mprintf("SELECT 0, 0, %s FROM %s;", chosen->columns, chosen->table));
    }
    ListRows(sql.Get(), list, flags);
}

int LibraryStore::AutoplayCandidate(int shuffle, int cursor, int min, int max, int r1, int r2) {
    if (max <= min) return min;
    // The range includes max, so the newest title (and the only one of a library of one)
    // can be picked too.
    // The two 15-bit values side by side are one 30-bit value, scaled onto the range: every
    // id gets the same share to within one part in a million for any library size. A product
    // of the two (reduced by the range) favours the lowest id and even offsets many times over.
    if (shuffle) {
        const long long span = static_cast<long long>(max) - min + 1;
        const long long value = (static_cast<long long>(r1 & 0x7FFF) << 15) | (r2 & 0x7FFF);
        return min + static_cast<int>((value * span) >> 30);
    }
    return cursor + 1 > max ? min : cursor + 1;
}

void LibraryStore::PickAutoplayTitle(int shuffle, int* cursor, HWND queue) {
    sqlite3* db = user_.Get();
    if (!db || !queue) return;
    int local = 0;
    if (!cursor) cursor = &local;
    const bool videosAllowed = GetConfigBool("AutoVideo") != 0;

    int candidate = 0;
    bool survived = false;
    storesql::ReadTransaction reading(db);
    // Each value its own subquery: SQLite reads a lone MIN or MAX of the row id from the end
    // of the table, but reads every row for them side by side with another aggregate. The
    // count only decides "none at all" and "more than the history threshold", so it is
    // counted no further than that.
    SqlText rangeSql(sqlite3_mprintf("SELECT (SELECT MIN(id) FROM Tmedia), (SELECT MAX(id) FROM Tmedia), "
                                     "(SELECT COUNT(*) FROM (SELECT id FROM Tmedia LIMIT %d));",
                                     kAutoplayHistoryThreshold + 1));
    // A statement error (already reported) ends the pick: repeating it would only show the
    // same error up to a hundred times more.
    for (int attempt = 0; attempt < kAutoplayAttempts && !survived; ++attempt) {
        SqlTable range;
        if (storesql::Query(db, rangeSql.Get(), range) != SQLITE_OK) return;
        if (range.Rows() < 1 || range.Columns() < 3) return;
        int min = storesql::Int(range, 0, 0);
        int max = storesql::Int(range, 0, 1);
        int count = storesql::Int(range, 0, 2);
        // Nothing but the placeholder row (or nothing at all). A single title without the
        // placeholder row is still a title to play.
        if (count == 0 || (min == max && min == 0)) return;

        int r1 = rand();
        int r2 = rand();
        candidate = AutoplayCandidate(shuffle, *cursor, min, max, r1, r2);
        *cursor = candidate;
        if (candidate == 0) continue;

        int rc;
        SqlText exists(sqlite3_mprintf("SELECT COUNT(id) FROM Tmedia WHERE id=%d;", candidate));
        int present = storesql::Scalar(db, exists.Get(), &rc);
        if (rc != SQLITE_OK) return;
        if (present == 0) continue;

        bool queued = false;
        for (LRESULT i = SendMessageW(queue, LB_GETCOUNT, 0, 0) - 1; i >= 0 && !queued; --i) {
            LRESULT data = SendMessageW(queue, LB_GETITEMDATA, static_cast<WPARAM>(i), 0);
            if (data == 0 || data == LB_ERR) continue;
            queued = reinterpret_cast<const MediaRecord*>(data)->id == candidate;
        }
        if (queued) continue;

        if (count > kAutoplayHistoryThreshold && config_.Get()) {
            SqlText recent(sqlite3_mprintf("SELECT x FROM Thistory WHERE id=%d;", candidate));
            SqlTable rows;
            if (storesql::Query(config_.Get(), recent.Get(), rows) != SQLITE_OK) return;
            if (rows.Rows() > 0) continue;
        }

        if (!videosAllowed) {
            SqlText artist(sqlite3_mprintf("SELECT val FROM Tartist WHERE id=(SELECT artist FROM Tmedia WHERE id=%d);",
                                           candidate));
            SqlTable rows;
            if (storesql::Query(db, artist.Get(), rows) != SQLITE_OK) return;
            if (rows.Rows() == 1 && rows.Cell(0, 0) && strcmp(rows.Cell(0, 0), "Video") == 0) continue;
        }
        survived = true;
    }
    if (!survived) return;
    SqlText sql(sqlite3_mprintf("SELECT %s WHERE id=%d LIMIT 1;", kMediaColumns, candidate));
    ListRows(sql.Get(), queue, 0);
}

void LibraryStore::AddScore(MediaRecord* record, int delta) {
    sqlite3* db = user_.Get();
    if (!db || !record || record->id == 0) return;
    SqlText read(sqlite3_mprintf("SELECT rating FROM Tmedia WHERE id=%d;", record->id));
    int rc;
    int stored = storesql::Scalar(db, read.Get(), &rc);
    // Writing delta over a rating that could not be read would lose the score.
    if (rc != SQLITE_OK) return;
    SqlText write(sqlite3_mprintf("UPDATE Tmedia SET rating=%d WHERE id=%d;", stored + delta, record->id));
    storesql::Exec(db, write.Get());
    record->rating += delta;
}
