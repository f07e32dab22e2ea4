#include "library/LibraryStore.h"
#include "base/MessageBox.h"
#include "base/Text.h"
#include "library/Genres.h"
#include "library/Sqlite.h"
#include <windows.h>
#include <shlobj.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace {

const char* const kLibrarySchema[] = {
    "CREATE TABLE Ttitle(id INTEGER PRIMARY KEY, val VARCHAR(25));",
    "INSERT INTO  Ttitle(val) VALUES('');",
    "CREATE TABLE Tartist(id INTEGER PRIMARY KEY, val VARCHAR(25));",
    "INSERT INTO  Tartist(val) VALUES('');",
    "CREATE TABLE Talbum(id INTEGER PRIMARY KEY, val VARCHAR(25));",
    "CREATE TABLE Tyear(id INTEGER PRIMARY KEY, val INTEGER);",
    "CREATE TABLE Tgenre(id INTEGER PRIMARY KEY, val VARCHAR(10), static INTEGER);",
    "CREATE TABLE Tfile(id INTEGER PRIMARY KEY, val VARCHAR(25));",
    "CREATE TABLE Ttype(id INTEGER PRIMARY KEY, val VARCHAR(25), mtype INTEGER, path VARCHAR(5));",
    "INSERT INTO  Ttype(val, mtype) VALUES('', 0);",
    "CREATE TABLE Troot(id INTEGER PRIMARY KEY, val VARCHAR(25));",
    "CREATE TABLE Tfolder(id INTEGER PRIMARY KEY, val VARCHAR(100), root INTEGER);",
    "INSERT INTO  Tfolder(val, root) VALUES('', 0);",
    "CREATE TABLE Tmedia(id INTEGER PRIMARY KEY, hash INTEGER, invalid INTEGER, "
    "title INTEGER REFERENCES Ttitle(id), title_org INTEGER REFERENCES Ttitle(id), "
    "artist INTEGER REFERENCES Tartist(id), artist_org INTEGER REFERENCES Tartist(id), "
    "album INTEGER, album_org INTEGER, track INTEGER, track_org INTEGER, year INTEGER, "
    "year_org INTEGER, genre INTEGER, genre_org INTEGER, type INTEGER, "
    "file INTEGER REFERENCES Tfile(id), root, folder INTEGER REFERENCES Tfolder(id), "
    "playtime INTEGER, rating INTEGER);",
    "INSERT INTO Tmedia(id, title, title_org, artist, artist_org, file, folder, root) "
    "VALUES(0, 0, 0, 0, 0, 0, 0, 0);",
};

// Lookups the library repeats for every file scanned and every list row. Made after the
// tables, at every open, so that files written by earlier versions gain them; the tables
// themselves stay exactly as created. The title/artist pair is indexed as expressions that
// only the entry text's duplicate count names: an index on the plain columns would let the
// browsing lists' DISTINCT and IN queries walk it and come out in another order.
const char* const kLibraryIndexes =
    "CREATE INDEX IF NOT EXISTS Imedia_hash ON Tmedia(hash);"
    "CREATE INDEX IF NOT EXISTS Imedia_entry ON Tmedia(title + 0, artist + 0);"
    "CREATE INDEX IF NOT EXISTS Ititle_val ON Ttitle(val);"
    "CREATE INDEX IF NOT EXISTS Iartist_val ON Tartist(val);"
    "CREATE INDEX IF NOT EXISTS Ialbum_val ON Talbum(val);"
    "CREATE INDEX IF NOT EXISTS Iyear_val ON Tyear(val);"
    "CREATE INDEX IF NOT EXISTS Ifile_val ON Tfile(val);";

// What the Scanner last saw of each file it stored (SeenFiles.h), beside the tables; a file
// written before it existed gains it empty, and its first rescan reads every file.
const char* const kSeenTable =
    "CREATE TABLE IF NOT EXISTS Tseen(folder VARCHAR(100), name VARCHAR(25), size INTEGER, time INTEGER, "
    "hash INTEGER, PRIMARY KEY(folder, name));";

const char* const kConfigSchema[] = {
    "CREATE TABLE Tconfig(tag VARCHAR(8) PRIMARY KEY, value VARCHAR(4));",
    "CREATE TABLE Tplaying(x INTEGER PRIMARY KEY, id INTEGER);",
    "CREATE TABLE Thistory(x INTEGER PRIMARY KEY, id INTEGER, prev INTEGER);",
    "CREATE TABLE Tstations(x INTEGER PRIMARY KEY, name  VARCHAR(20), channel INTEGER);",
};

const char* const kOrphanStatements[] = {
    "DELETE FROM Tmedia WHERE root NOT IN (SELECT id FROM Troot);",
    "DELETE FROM Tmedia WHERE file NOT IN (SELECT id FROM Tfile);",
    "DELETE FROM Ttitle WHERE id NOT IN (SELECT title FROM Tmedia);",
    "DELETE FROM Tartist WHERE id NOT IN (SELECT artist FROM Tmedia);",
    "DELETE FROM Talbum WHERE id NOT IN (SELECT album FROM Tmedia);",
    "DELETE FROM Tyear WHERE id NOT IN (SELECT year FROM Tmedia);",
    // Only genres the user's tags introduced; the seeded list stays.
    "DELETE FROM Tgenre WHERE static = 0 AND id NOT IN (SELECT genre FROM Tmedia WHERE genre IS NOT NULL);",
};

// Notes of files whose records are gone: they could never let a file be skipped again.
// Like every use of the notes it is silent (a file without the table is used without them).
const char* const kOrphanNotes = "DELETE FROM Tseen WHERE hash NOT IN (SELECT hash FROM Tmedia WHERE hash IS NOT NULL);";

bool FileExists(const char* path) {
    FILE* f = fopen(path, "rb");
    if (!f) return false;
    fclose(f);
    return true;
}

// Both library connections: each commit reaches the disk before it returns, so a power cut
// leaves either the transaction or the journal that undoes it. Without syncs the journal's
// deletion can reach the disk before the pages it protected, and the file is then damaged.
// The Scanner commits at most four times a second, so the syncs cost its scan little.
const char* const kLibrarySynchronous = "PRAGMA synchronous = FULL;";

void ReportOpenFailure(sqlite3* db) {
    const char* text = db ? sqlite3_errmsg(db) : "out of memory";
    ShowMessageBoxA(nullptr, text, "Sqlite error", MB_ICONERROR);
}

// Statement with its own error report; the caller goes on regardless.
void ExecReported(sqlite3* db, const char* sql) {
    char* error = nullptr;
    sqlite3_exec(db, sql, nullptr, nullptr, &error);
    LibraryStore::ReportDbError(&error);
}

}  // namespace

void LibraryStore::BuildDataFolder(const char* appData, char* folder, int size) {
    if (appData && *appData)
        snprintf(folder, static_cast<size_t>(size), "%s\\Kelvar", appData);
    else
        snprintf(folder, static_cast<size_t>(size), ".\\Kelvar");
}

LibraryStore::LibraryStore() {
    char appData[MAX_PATH] = {};
    HRESULT hr = SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData);
    char folder[kPathMax];
    BuildDataFolder(SUCCEEDED(hr) ? appData : nullptr, folder, kPathMax);
    Init(folder);
}

LibraryStore::LibraryStore(const char* dataFolder) { Init(dataFolder); }

void LibraryStore::Init(const char* folder) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    srand((static_cast<unsigned>(now.wMilliseconds) << 16) | now.wSecond);
    snprintf(folder_, sizeof folder_, "%s", folder);
    CreateDirectoryA(folder_, nullptr);
    snprintf(libraryPath_, sizeof libraryPath_, "%s\\Tunedeck.sql", folder_);
    snprintf(configPath_, sizeof configPath_, "%s\\Tunedeck.cfg", folder_);
}

LibraryStore::~LibraryStore() {
    EmptyReadPlayingList();
    CloseUserConnection();
    CloseScannerConnection();
    config_.Close();
}

void LibraryStore::ShowDbError(const char* text) { ShowMessageBoxA(nullptr, text, "SQLite error", MB_ICONERROR); }

void LibraryStore::ReportDbError(char** errorText) {
    if (!errorText || !*errorText) return;
    ShowDbError(*errorText);
    sqlite3_free(*errorText);
    *errorText = nullptr;
}

int LibraryStore::ExecRetry(sqlite3* db, const char* sql, SqlRowCallback callback, void* ctx, char** errorText) {
    int rc = SQLITE_OK;
    for (int run = 0; run <= kBusyRetries; ++run) {
        if (errorText && *errorText) {
            sqlite3_free(*errorText);
            *errorText = nullptr;
        }
        rc = sqlite3_exec(db, sql, callback, ctx, errorText);
        if (rc != SQLITE_BUSY) break;
    }
    return rc;
}

int LibraryStore::GetTableRetry(sqlite3* db, const char* sql, SqlTable& table, char** errorText) {
    int rc = SQLITE_OK;
    for (int run = 0; run <= kBusyRetries; ++run) {
        if (errorText && *errorText) {
            sqlite3_free(*errorText);
            *errorText = nullptr;
        }
        rc = sqlite3_get_table(db, sql, table.PutCells(), table.PutRows(), table.PutColumns(), errorText);
        if (rc != SQLITE_BUSY) break;
    }
    return rc;
}

// The user connection's busy wait, up to the same timeout as the other connections', but
// messages that other threads send to this thread's windows are answered while it waits.
// The Scanner thread keeps its write transaction open over several files and sends its
// count report after each one; a wait that only slept would leave the report unanswered,
// the Scanner would never get on to its commit, and this thread would get the lock only
// after its last busy retry. Posted messages and input stay queued. The report handlers
// only draw, so nothing re-enters the library from here. The lock is tried again every few
// milliseconds, and the time of each try is left for the Scanner, which lets this side go
// first after its commit instead of taking the lock again at once.
int LibraryStore::WaitAnsweringSentMessages(void* self, int count) {
    auto* store = static_cast<LibraryStore*>(self);
    const ULONGLONG now = GetTickCount64();
    if (count == 0) store->userBusySince_ = now;
    store->userBusyAt_ = now;
    const ULONGLONG waited = now - store->userBusySince_;
    if (waited >= static_cast<ULONGLONG>(kUserBusyTimeoutMs)) return 0;
    const ULONGLONG left = static_cast<ULONGLONG>(kUserBusyTimeoutMs) - waited;
    const ULONGLONG end = now + (left < kUserBusyPollMs ? left : kUserBusyPollMs);
    for (;;) {
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        const ULONGLONG at = GetTickCount64();
        if (at >= end) return 1;
        MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(end - at), QS_SENDMESSAGE, MWMO_INPUTAVAILABLE);
    }
}

int LibraryStore::ScannerBusyWait(void* self, int count) {
    // The delays of SQLite's own busy timeout, so a scan waits for the user side as long as
    // that timeout would.
    static const int kDelays[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    static const int kTotals[] = {0, 1, 3, 8, 18, 33, 53, 78, 103, 128, 178, 228};
    const int steps = static_cast<int>(sizeof kDelays / sizeof kDelays[0]);
    auto* store = static_cast<LibraryStore*>(self);
    if (store->scannerInterrupted_) return 0;
    int delay, prior;
    if (count < steps) {
        delay = kDelays[count];
        prior = kTotals[count];
    } else {
        delay = kDelays[steps - 1];
        prior = kTotals[steps - 1] + delay * (count - (steps - 1));
    }
    if (prior + delay > kScannerBusyTimeoutMs) {
        delay = kScannerBusyTimeoutMs - prior;
        if (delay <= 0) return 0;
    }
    Sleep(static_cast<DWORD>(delay));
    return store->scannerInterrupted_ ? 0 : 1;
}

void LibraryStore::InterruptScannerWork() {
    scannerInterrupted_ = true;
    // Safe from another thread while the connection stays open; only this store's owner
    // closes it, and not while it is stopping the Scanner.
    if (scanner_.Get()) sqlite3_interrupt(scanner_.Get());
}

void LibraryStore::ResumeScannerWork() {
    sqlite3* db = scanner_.Get();
    if (db && !sqlite3_get_autocommit(db) && sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr) != SQLITE_OK)
        sqlite3_exec(db, "ROLLBACK;", nullptr, nullptr, nullptr);
    ScannerSettled();
    scannerInterrupted_ = false;
}

void LibraryStore::CloseUserConnection() {
    userStatements_.Clear();
    searchIndex_.Clear();
    unsettled_.clear();
    userChanges_.Clear();
    userHookChanges_ = 0;
    userRolledBack_ = false;
    searchMustRead_ = false;
    user_.Close();
}

sqlite3_stmt* LibraryStore::Kept(StatementTable& statements, sqlite3* db, StatementId id) {
    if (!db) return nullptr;
    sqlite3_stmt* statement = statements.Get(db, id);
    if (!statement) ShowDbError(sqlite3_errmsg(db));
    return statement;
}

int LibraryStore::OnScannerCommit(void* self) {
    auto* store = static_cast<LibraryStore*>(self);
    store->scanMemo_.Clear();
    // A journal nobody takes (the search screen not used during a long scan) must not grow
    // without end: past this many ids the search reads every text again instead.
    constexpr long long kJournalIdsKept = 200000;
    auto* batch = new (std::nothrow) ScannerBatch;
    if (!batch) {
        // The commit goes on; the search reads every text again instead.
        store->scannerJournalLost_ = true;
        return 0;
    }
    const long long ids = static_cast<long long>(store->scannerPending_.Count());
    if (store->scannerJournalIds_.load() + ids > kJournalIdsKept) {
        batch->overflow = true;
    } else {
        batch->changes = store->scannerPending_;
        store->scannerJournalIds_ += ids;
    }
    batch->number = ++store->scannerPublished_;
    batch->next = store->scannerBatches_.load(std::memory_order_relaxed);
    while (!store->scannerBatches_.compare_exchange_weak(batch->next, batch, std::memory_order_release,
                                                         std::memory_order_relaxed)) {
    }
    return 0;
}

void LibraryStore::OnScannerRollback(void* self) {
    auto* store = static_cast<LibraryStore*>(self);
    store->scanMemo_.Clear();
    // Nothing of the transaction stays; reading its rows again shows them as they are.
    store->scannerPending_.Clear();
    store->scannerSettled_.store(store->scannerPublished_, std::memory_order_release);
}

void LibraryStore::ScannerSettled() {
    sqlite3* db = scanner_.Get();
    if (!db || !sqlite3_get_autocommit(db)) return;
    scannerPending_.Clear();
    scannerSettled_.store(scannerPublished_, std::memory_order_release);
}

void LibraryStore::OnScannerRowChange(void* self, int operation, const char* database, const char* table,
                                      long long rowid) {
    auto* store = static_cast<LibraryStore*>(self);
    const int held = HeldChanges::TableOf(database, table);
    // A rescan of an unchanged file writes back what the row held.
    if (held < 0 || (held == kHeldMedia && operation == SQLITE_UPDATE && store->updateKeepsRow_)) return;
    store->scannerPending_.Add(held, rowid);
}

void LibraryStore::OnUserRollback(void* self) { static_cast<LibraryStore*>(self)->userRolledBack_ = true; }

void LibraryStore::OnUserRowChange(void* self, int, const char* database, const char* table, long long rowid) {
    auto* store = static_cast<LibraryStore*>(self);
    ++store->userHookChanges_;
    const int held = HeldChanges::TableOf(database, table);
    if (held >= 0) store->userChanges_.Add(held, rowid);
}

bool LibraryStore::BeginScannerWrite() {
    sqlite3* db = scanner_.Get();
    ScannerSettled();
    return db && ExecRetry(db, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool LibraryStore::ScannerWriteOpen() const {
    sqlite3* db = scanner_.Get();
    return db && !sqlite3_get_autocommit(db);
}

void LibraryStore::CommitScannerWrite() {
    sqlite3* db = scanner_.Get();
    if (!db) return;
    char* error = nullptr;
    if (ExecRetry(db, "COMMIT;", nullptr, nullptr, &error) != SQLITE_OK) {
        sqlite3_exec(db, "ROLLBACK;", nullptr, nullptr, nullptr);
        ScannerSettled();
        ReportDbError(&error);
        return;
    }
    ScannerSettled();
}

void LibraryStore::CloseScannerConnection() {
    scannerStatements_.Clear();
    scanMemo_.Clear();
    scanner_.Close();
    // Nothing uses the connection now (its owner closes it), so nothing publishes.
    for (ScannerBatch* batch = scannerBatches_.exchange(nullptr); batch;) {
        ScannerBatch* next = batch->next;
        delete batch;
        batch = next;
    }
    scannerJournalIds_ = 0;
    scannerPending_.Clear();
    scannerSettled_ = scannerPublished_;
}

int LibraryStore::StepRetry(sqlite3_stmt* statement) {
    int rc = SQLITE_MISUSE;
    for (int run = 0; run <= kBusyRetries; ++run) {
        rc = sqlite3_step(statement);
        if (rc != SQLITE_BUSY) break;
        sqlite3_reset(statement);
    }
    return rc;
}

int LibraryStore::StepRow(sqlite3_stmt* statement) {
    const int rc = StepRetry(statement);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        ShowDbError(sqlite3_errmsg(sqlite3_db_handle(statement)));
    return rc;
}

int LibraryStore::OpenAll() {
    OpenLibrary();
    OpenConfiguration();
    return 0;
}

int LibraryStore::Open(const char* path, SqliteConnection& connection) {
    return sqlite3_open_v2(path, connection.Put(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                           vfs_[0] ? vfs_ : nullptr);
}

void LibraryStore::UseVfs(const char* name) { snprintf(vfs_, sizeof vfs_, "%s", name ? name : ""); }

void LibraryStore::OpenLibrary() {
    bool existed = FileExists(libraryPath_);
    // Kept statements go with the connections they were prepared on.
    CloseUserConnection();
    CloseScannerConnection();
    if (Open(libraryPath_, user_) != SQLITE_OK) {
        ReportOpenFailure(user_.Get());
        user_.Close();
        return;
    }
    sqlite3_busy_handler(user_.Get(), &WaitAnsweringSentMessages, this);
    sqlite3_update_hook(user_.Get(), &OnUserRowChange, this);
    sqlite3_rollback_hook(user_.Get(), &OnUserRollback, this);
    ExecReported(user_.Get(), kLibrarySynchronous);
    // A search reads every title, artist and path, more than the default 2 MB cache holds for
    // a large library, so a smaller cache would read them from the file at every keystroke.
    // The cache only grows to what is read, and is kept between statements while nobody writes.
    ExecReported(user_.Get(), "PRAGMA cache_size = -32768;");
    if (Open(libraryPath_, scanner_) != SQLITE_OK) {
        ReportOpenFailure(scanner_.Get());
        user_.Close();
        CloseScannerConnection();
        return;
    }
    sqlite3_busy_handler(scanner_.Get(), &ScannerBusyWait, this);
    sqlite3_commit_hook(scanner_.Get(), &OnScannerCommit, this);
    sqlite3_rollback_hook(scanner_.Get(), &OnScannerRollback, this);
    sqlite3_update_hook(scanner_.Get(), &OnScannerRowChange, this);
    ExecReported(scanner_.Get(), kLibrarySynchronous);
    // The Scanner adds to the hash and title indexes in no order: past about 100,000 titles
    // their pages no longer fit the default 2 MB cache, and every other file read a page
    // back from the file. 8 MB keeps them to 200,000 titles; the cache grows only as pages
    // are read.
    ExecReported(scanner_.Get(), "PRAGMA cache_size = -8192;");
    if (!existed) CreateLibrarySchema();
    sqlite3_exec(user_.Get(), kSeenTable, nullptr, nullptr, nullptr);
    // Only speed depends on the indexes: a file that cannot take them (damaged, read-only,
    // locked) is used without them, and its first real statement reports what is wrong.
    sqlite3_exec(user_.Get(), kLibraryIndexes, nullptr, nullptr, nullptr);
}

void LibraryStore::OpenConfiguration() {
    bool existed = FileExists(configPath_);
    if (Open(configPath_, config_) != SQLITE_OK) {
        ReportOpenFailure(config_.Get());
        config_.Close();
        return;
    }
    sqlite3_busy_timeout(config_.Get(), kUserBusyTimeoutMs);
    if (existed) return;
    for (const char* sql : kConfigSchema) ExecReported(config_.Get(), sql);
}

void LibraryStore::CreateLibrarySchema() {
    for (const char* sql : kLibrarySchema) ExecReported(user_.Get(), sql);
    SeedGenres();
}

void LibraryStore::SeedGenres() {
    sqlite3* db = user_.Get();
    ExecReported(db, "CREATE TEMP TABLE TgenreTmp (id INTEGER PRIMARY KEY, val VARCHAR(10), static INTEGER);");
    for (int i = 0; i < kGenreCount; ++i) {
        SqlText sql(sqlite3_mprintf("INSERT INTO TgenreTmp (id, val, static) VALUES(%d, '%q', 1);", i, kGenreNames[i]));
        char* error = nullptr;
        ExecRetry(db, sql.Get(), nullptr, nullptr, &error);
        ReportDbError(&error);
    }
    ExecReported(db, "INSERT INTO Tgenre (id, val, static) SELECT id, val, static FROM TgenreTmp;");
}

int LibraryStore::DeleteLibrary() {
    CloseUserConnection();
    CloseScannerConnection();
    int deleted = 1;
    if (!DeleteFileA(libraryPath_)) {
        const DWORD error = GetLastError();
        // Already gone is what was asked for. Anything else (another program holds the file,
        // it is read-only) leaves the library as it was, which the user must be told: the
        // old titles come back with the reopen.
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
            char reason[256] = {};
            FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, reason,
                           sizeof reason, nullptr);
            std::string text = std::string("The music database could not be deleted (error ") + std::to_string(error) +
                               ").\n" + libraryPath_ + "\n" + reason;
            ShowMessageBoxA(nullptr, text.c_str(), "Delete database", MB_ICONERROR);
            deleted = 0;
        }
    }
    OpenLibrary();
    return deleted;
}

void LibraryStore::DeleteConfiguration() {
    savedQueueRead_ = false;
    config_.Close();
    DeleteFileA(configPath_);
    OpenConfiguration();
}

void LibraryStore::RemoveOrphans() {
    sqlite3* db = scanner_.Get();
    if (!db) return;
    for (const char* sql : kOrphanStatements) {
        char* error = nullptr;
        ExecRetry(db, sql, nullptr, nullptr, &error);
        ScannerSettled();
        // An interrupted clean-up is left as it is: the next one does the rest.
        if (scannerInterrupted_) {
            sqlite3_free(error);
            return;
        }
        ReportDbError(&error);
    }
    ExecRetry(db, kOrphanNotes, nullptr, nullptr, nullptr);
    ScannerSettled();
}

int LibraryStore::GetConfig(const char* key, void** value, int kind) {
    sqlite3* db = config_.Get();
    if (!db || !key) return 0;
    SqlText sql(sqlite3_mprintf("SELECT value FROM Tconfig WHERE tag = '%q';", key));
    SqlTable table;
    char* error = nullptr;
    sqlite3_get_table(db, sql.Get(), table.PutCells(), table.PutRows(), table.PutColumns(), &error);
    ReportDbError(&error);

    if (!value) return 0;
    if (table.Rows() != 1) {
        if (!*value) *value = calloc(1, 4);
        return 0;
    }
    return ConfigValueFromText(table.Cell(0, 0), kind, value);
}

int LibraryStore::GetConfigBool(const char* key) {
    int result = 0;
    void* p = &result;
    GetConfig(key, &p, kConfigBool);
    return result;
}

int LibraryStore::GetConfigInt(const char* key) {
    int result = 0;
    void* p = &result;
    GetConfig(key, &p, kConfigInt);
    return result;
}

int LibraryStore::SetConfig(const char* key, const void* value, int kind) {
    sqlite3* db = config_.Get();
    if (!db || !key || !value) return 0;
    std::string value8;
    if (!ConfigValueText(value, kind, value8)) return 0;

    SqlText select(sqlite3_mprintf("SELECT * FROM Tconfig WHERE tag = '%q';", key));
    SqlTable table;
    char* error = nullptr;
    sqlite3_get_table(db, select.Get(), table.PutCells(), table.PutRows(), table.PutColumns(), &error);
    ReportDbError(&error);
    bool present = table.Rows() == 1;
    table.Reset();

    SqlText text(sqlite3_mprintf("%q", value8.c_str()));
    SqlText sql(present ? sqlite3_mprintf("UPDATE Tconfig SET value = '%s' WHERE tag = '%q';", text.Get(), key)
                        : sqlite3_mprintf("INSERT INTO Tconfig VALUES('%q', '%s');", key, text.Get()));
    sqlite3_exec(db, sql.Get(), nullptr, nullptr, &error);
    ReportDbError(&error);
    return 1;
}
