// Lists that outlive the program in the configuration file: the play queue saved at exit,
// the play history and the tuner's stations.
#include "base/Text.h"
#include "library/LibraryStore.h"
#include "library/StoreSql.h"
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The history trimming is housekeeping: its failures are not worth a message box.
int SilentScalar(sqlite3* db, const char* sql) {
    SqlTable table;
    if (!sql || sqlite3_get_table(db, sql, table.PutCells(), table.PutRows(), table.PutColumns(), nullptr) != SQLITE_OK)
        return 0;
    return table.Rows() > 0 && table.Columns() > 0 ? storesql::Int(table, 0, 0) : 0;
}

}  // namespace

void LibraryStore::LoadPlayingList(HWND queue) {
    ReadPlayingList(queue);
    EmptyReadPlayingList();
}

void LibraryStore::ReadPlayingList(HWND queue) {
    sqlite3* db = config_.Get();
    if (!db || !queue) return;
    SqlTable ids;
    char* error = nullptr;
    int rc = sqlite3_get_table(db, "SELECT id FROM Tplaying;", ids.PutCells(), ids.PutRows(), ids.PutColumns(), &error);
    ReportDbError(&error);
    // A saved queue that could not be read is kept for the next start rather than dropped:
    // also when the library is not open, or any of its titles could not be read. A title
    // gone from the library was read (as nothing) and is dropped with the rest.
    if (rc != SQLITE_OK || !user_.Get()) return;
    bool allRead = true;
    for (int row = 0; row < ids.Rows(); ++row) {
        SqlText sql(sqlite3_mprintf("SELECT %s WHERE id=%d", kMediaColumns, storesql::Int(ids, row, 0)));
        if (!sql || ListRows(sql.Get(), queue, 0, false) != SQLITE_OK) allRead = false;
    }
    if (allRead) savedQueueRead_ = true;
}

void LibraryStore::EmptyReadPlayingList() {
    if (!savedQueueRead_) return;
    savedQueueRead_ = false;
    if (config_.Get()) storesql::ExecOnce(config_.Get(), "DELETE FROM Tplaying;");
}

void LibraryStore::SavePlayingList(MediaRecord* const* records) {
    sqlite3* db = config_.Get();
    if (!db || !records || !records[0]) return;
    storesql::ExecOnce(db, "CREATE TEMP TABLE TplayingTmp (x INTEGER PRIMARY KEY, id INTEGER);");
    for (MediaRecord* const* record = records; *record; ++record) {
        if ((*record)->historyPosition != 0) continue;
        SqlText sql(sqlite3_mprintf("INSERT INTO TplayingTmp (id) VALUES(%d);", (*record)->id));
        storesql::ExecOnce(db, sql.Get());
    }
    // The saved queue is the queue of this save, also when an earlier one was not restored.
    if (storesql::ExecOnce(db, "DELETE FROM Tplaying;") == SQLITE_OK) savedQueueRead_ = false;
    storesql::ExecOnce(db, "INSERT INTO Tplaying (x, id) SELECT x, id FROM TplayingTmp;");
    // Gone again, so that a later save in the same run starts from an empty table.
    storesql::ExecOnce(db, "DROP TABLE TplayingTmp;");
}

int LibraryStore::SavePlayerState(const PlayerResumePoint& point, bool report) {
    sqlite3* db = config_.Get();
    if (!db) return 0;
    const struct {
        const char* key;
        int value;
    } keys[] = {{"CurrentState", point.state}, {"CurrentMedia", point.media}, {"CurrentPosition", point.position}};
    std::vector<SqlText> statements;
    statements.emplace_back(sqlite3_mprintf("BEGIN IMMEDIATE;"));
    for (const auto& k : keys) {
        std::string text;
        ConfigValueText(&k.value, kConfigLong, text);
        statements.emplace_back(sqlite3_mprintf("INSERT OR REPLACE INTO Tconfig VALUES('%q', '%q');", k.key, text.c_str()));
    }
    if (point.writeQueue) {
        statements.emplace_back(sqlite3_mprintf("DELETE FROM Tplaying;"));
        for (int id : point.queue) statements.emplace_back(sqlite3_mprintf("INSERT INTO Tplaying (id) VALUES(%d);", id));
    }
    statements.emplace_back(sqlite3_mprintf("COMMIT;"));

    char* error = nullptr;
    int rc = SQLITE_OK;
    for (const SqlText& sql : statements) {
        rc = sql ? sqlite3_exec(db, sql.Get(), nullptr, nullptr, &error) : SQLITE_NOMEM;
        if (rc != SQLITE_OK) break;
    }
    if (rc == SQLITE_OK) {
        // The queue on file is this save's now: the one read at start is no longer there.
        if (point.writeQueue) savedQueueRead_ = false;
        return 1;
    }
    // Rolled back before anything is shown: a box's message loop runs the player's timers,
    // and a save from there must not find this one's transaction still open.
    if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK;", nullptr, nullptr, nullptr);
    if (report && !error) error = sqlite3_mprintf("%s", sqlite3_errstr(rc));
    if (report)
        ReportDbError(&error);
    else
        sqlite3_free(error);
    return 0;
}

void LibraryStore::AddHistory(const MediaRecord* record) {
    sqlite3* db = config_.Get();
    if (!db || !record || record->historyPosition != 0) return;
    SqlText insert(sqlite3_mprintf("INSERT INTO Thistory (id, prev) VALUES(%d, %d);", record->id, 0));
    storesql::Exec(db, insert.Get());
    for (int n = SilentScalar(db, "SELECT COUNT(x) FROM Thistory;"); n > kHistoryKept; --n) {
        int oldest = SilentScalar(db, "SELECT MIN(x) FROM Thistory;");
        SqlText trim(sqlite3_mprintf("DELETE FROM Thistory WHERE x=%d;", oldest));
        if (trim) sqlite3_exec(db, trim.Get(), nullptr, nullptr, nullptr);
    }
}

MediaRecord* LibraryStore::PreviousFromHistory(const MediaRecord* record) {
    sqlite3* db = config_.Get();
    if (!db) return nullptr;
    int position = record && record->historyPosition != 0 ? record->historyPosition - 1
                                                          : storesql::Scalar(db, "SELECT MAX(x) FROM Thistory;");
    SqlText sql(sqlite3_mprintf("SELECT id FROM Thistory WHERE x=%d;", position));
    int id = storesql::Scalar(db, sql.Get());
    if (id == 0) return nullptr;
    MediaRecord* previous = ReadRecord(id);
    if (previous) previous->historyPosition = position;
    return previous;
}

void LibraryStore::LoadStations(HWND stations) {
    sqlite3* db = config_.Get();
    if (!db || !stations) return;
    SqlTable rows;
    char* error = nullptr;
    sqlite3_get_table(db, "SELECT name, channel FROM Tstations;", rows.PutCells(), rows.PutRows(), rows.PutColumns(),
                      &error);
    ReportDbError(&error);
    if (rows.Columns() < 2) return;
    for (int row = 0; row < rows.Rows(); ++row) {
        const char* name = rows.Cell(row, 0);
        const char* channel = rows.Cell(row, 1);
        if (!name || !channel) continue;
        std::wstring wide = WidenUtf8(name);
        // Each row goes on top, so the list reads in the order it had when it was saved.
        LRESULT index = SendMessageW(stations, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
        if (index < 0) continue;
        SendMessageW(stations, LB_SETITEMDATA, 0, static_cast<LPARAM>(atoi(channel)));
    }
}

void LibraryStore::SaveStations(HWND stations) {
    sqlite3* db = config_.Get();
    if (!db || !stations) return;
    // One transaction: the old presets go only together with the new ones arriving. Saved
    // piecemeal, a failure after the DELETE (a full disk, a locked file) lost every preset.
    bool saved = storesql::ExecOnce(db, "BEGIN IMMEDIATE;") == SQLITE_OK;
    saved = saved && storesql::ExecOnce(db, "CREATE TEMP TABLE TstationsTmp (x INTEGER PRIMARY KEY, name VARCHAR(20), "
                                            "channel INTEGER);") == SQLITE_OK;
    saved = saved && storesql::ExecOnce(db, "DELETE FROM Tstations;") == SQLITE_OK;
    for (;;) {
        LRESULT count = SendMessageW(stations, LB_GETCOUNT, 0, 0);
        if (count <= 0) break;
        WPARAM last = static_cast<WPARAM>(count - 1);
        LRESULT length = SendMessageW(stations, LB_GETTEXTLEN, last, 0);
        std::vector<wchar_t> text(static_cast<size_t>(length > 0 ? length : 0) + 2, L'\0');
        if (length > 0) SendMessageW(stations, LB_GETTEXT, last, reinterpret_cast<LPARAM>(text.data()));
        int channel = static_cast<int>(SendMessageW(stations, LB_GETITEMDATA, last, 0));
        // A list that will not shrink would keep this loop going for ever.
        if (SendMessageW(stations, LB_DELETESTRING, last, 0) == LB_ERR) break;
        if (!saved) continue;  // the list is emptied all the same, as its owner expects
        std::string name = NarrowUtf8(text.data());
        SqlText sql(sqlite3_mprintf("INSERT INTO TstationsTmp (name, channel) VALUES('%q', %d);", name.c_str(), channel));
        saved = storesql::ExecOnce(db, sql.Get()) == SQLITE_OK;
    }
    saved = saved &&
            storesql::ExecOnce(db, "INSERT INTO Tstations (name, channel) SELECT name, channel FROM TstationsTmp;") ==
                SQLITE_OK;
    saved = saved && storesql::ExecOnce(db, "DROP TABLE TstationsTmp;") == SQLITE_OK;
    saved = saved && storesql::ExecOnce(db, "COMMIT;") == SQLITE_OK;
    // Whatever failed has been shown; the file keeps the presets it had.
    if (!saved && !sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK;", nullptr, nullptr, nullptr);
}
