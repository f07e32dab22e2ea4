#include "library/LibraryStore.h"
#include "library/LegacyText.h"
#include "base/MessageBox.h"
#include "base/Text.h"
#include "library/FoldedLike.h"
#include "library/Genres.h"
#include "library/Sqlite.h"
#include <windows.h>
#include <shlobj.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <atomic>
#include <new>
#include <string>
#include <vector>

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
    FILE* f = _wfopen(WidenUtf8(path).c_str(), L"rb");
    if (!f) return false;
    fclose(f);
    return true;
}

const char* const kLibraryTables[] = {"Ttitle", "Tartist", "Talbum", "Tyear", "Tgenre",
                                      "Tfile",  "Ttype",   "Troot",  "Tfolder", "Tmedia"};
const char* const kConfigTables[] = {"Tconfig", "Tplaying", "Thistory", "Tstations"};

// What a data file found at start holds.
enum class DataFile {
    kMissing,  // not there: created with its schema
    kBlank,    // a database without tables (an empty file is one): given its schema
    kSound,    // every table is there
    kDamaged,  // not a database, damaged, without some of its tables, or a folder
    kUnknown,  // could not be looked at (locked, no access): opened as it is
};

struct DataFileCheck {
    DataFile state = DataFile::kMissing;
    bool readOnly = false;
    std::vector<std::string> roots;  // the library folders a damaged library still shows
};

bool AllTablesPresent(const SqlTable& names, const char* const* tables, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        bool found = false;
        for (int row = 0; row < names.Rows() && !found; ++row) {
            const char* name = names.Cell(row, 0);
            found = name && strcmp(name, tables[i]) == 0;
        }
        if (!found) return false;
    }
    return true;
}

// Looks at a data file on a connection of its own, showing nothing: only a file SQLite itself
// calls no database or damaged, or one that lost tables, counts as damaged. A lock held by
// another program, or a file that cannot be opened, is no sign of damage.
DataFileCheck CheckDataFile(const char* path, const char* vfs, const char* const* tables, size_t count,
                            bool readRoots) {
    DataFileCheck check;
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        check.state = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? DataFile::kMissing
                                                                                        : DataFile::kUnknown;
        return check;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        check.state = DataFile::kDamaged;
        return check;
    }
    SqliteConnection db;
    check.state = DataFile::kUnknown;
    if (sqlite3_open_v2(path, db.Put(), SQLITE_OPEN_READWRITE, vfs) != SQLITE_OK) return check;
    check.readOnly = sqlite3_db_readonly(db.Get(), "main") == 1;
    sqlite3_busy_timeout(db.Get(), kUserBusyTimeoutMs);
    SqlTable names;
    const int rc = sqlite3_get_table(db.Get(), "SELECT name FROM sqlite_master WHERE type = 'table';",
                                     names.PutCells(), names.PutRows(), names.PutColumns(), nullptr);
    if (rc != SQLITE_OK) {
        const int code = rc & 0xff;
        if (code == SQLITE_NOTADB || code == SQLITE_CORRUPT) check.state = DataFile::kDamaged;
    } else if (names.Rows() == 0) {
        check.state = DataFile::kBlank;
    } else {
        check.state = AllTablesPresent(names, tables, count) ? DataFile::kSound : DataFile::kDamaged;
    }
    if (check.state != DataFile::kDamaged || !readRoots) return check;
    // A file cut short is refused as damaged before anything is read from it; the pages it
    // still holds can be read once that check is off, and Troot is among the first tables.
    sqlite3_exec(db.Get(), "PRAGMA writable_schema = ON;", nullptr, nullptr, nullptr);
    SqlTable roots;
    if (sqlite3_get_table(db.Get(), "SELECT val FROM Troot WHERE val IS NOT NULL AND val <> '' ORDER BY id;",
                          roots.PutCells(), roots.PutRows(), roots.PutColumns(), nullptr) == SQLITE_OK) {
        for (int row = 0; row < roots.Rows(); ++row)
            if (roots.Cell(row, 0)) check.roots.push_back(roots.Cell(row, 0));
    }
    return check;
}

bool PathTaken(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Moves a damaged data file (and its rollback journal, which belongs to it and must not be
// played back into the new file) beside itself under a dated name; the name it got, or
// empty when it could not be moved.
std::string SetAside(const char* path) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    char stamp[32];
    snprintf(stamp, sizeof stamp, ".damaged-%04u%02u%02u-%02u%02u", now.wYear, now.wMonth, now.wDay, now.wHour,
             now.wMinute);
    std::string aside = std::string(path) + stamp;
    for (int n = 2; PathTaken(aside) && n < 100; ++n) aside = std::string(path) + stamp + "-" + std::to_string(n);
    if (!MoveFileA(path, aside.c_str())) return std::string();
    const std::string journal = std::string(path) + "-journal";
    if (PathTaken(journal) && !MoveFileA(journal.c_str(), (aside + "-journal").c_str()))
        DeleteFileA(journal.c_str());
    return aside;
}

std::string SystemErrorText(DWORD error) {
    char reason[256] = {};
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, reason,
                   sizeof reason, nullptr);
    return reason;
}

// Every write to a read-only file fails alike; after one box about it the others add nothing.
std::atomic<bool> gReadOnlyShown{false};

bool IsReadOnlyError(const char* text) { return text && strcmp(text, sqlite3_errstr(SQLITE_READONLY)) == 0; }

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
    wchar_t appData[MAX_PATH] = {};
    HRESULT hr = SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData);
    char folder[kPathMax];
    BuildDataFolder(SUCCEEDED(hr) ? NarrowUtf8(appData).c_str() : nullptr, folder, kPathMax);
    Init(folder);
}

LibraryStore::LibraryStore(const char* dataFolder) { Init(dataFolder); }

void LibraryStore::Init(const char* folder) {
    gReadOnlyShown = false;
    SYSTEMTIME now;
    GetLocalTime(&now);
    srand((static_cast<unsigned>(now.wMilliseconds) << 16) | now.wSecond);
    snprintf(folder_, sizeof folder_, "%s", folder);
    CreateDirectoryW(WidenUtf8(folder_).c_str(), nullptr);
    snprintf(libraryPath_, sizeof libraryPath_, "%s\\Tunedeck.sql", folder_);
    snprintf(configPath_, sizeof configPath_, "%s\\Tunedeck.cfg", folder_);
}

LibraryStore::~LibraryStore() {
    EmptyReadPlayingList();
    CloseUserConnection();
    CloseScannerConnection();
    config_.Close();
}

void LibraryStore::ShowDbError(const char* text) {
    if (IsReadOnlyError(text) && gReadOnlyShown.exchange(true)) return;
    ShowMessageBoxA(nullptr, text, "SQLite error", MB_ICONERROR);
}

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
    scannerWriteError_ = SQLITE_OK;
    return db && ExecRetry(db, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool LibraryStore::ScannerWriteOpen() const {
    sqlite3* db = scanner_.Get();
    return db && !sqlite3_get_autocommit(db);
}

bool LibraryStore::CommitScannerWrite() {
    sqlite3* db = scanner_.Get();
    if (!db) return false;
    // The store may have rolled the transaction back itself (a full disk does that): nothing
    // of it is left to commit.
    if (sqlite3_get_autocommit(db)) {
        scannerWriteError_ = sqlite3_errcode(db) & 0xff;
        ScannerSettled();
        return false;
    }
    char* error = nullptr;
    const int rc = ExecRetry(db, "COMMIT;", nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        scannerWriteError_ = rc & 0xff;
        sqlite3_exec(db, "ROLLBACK;", nullptr, nullptr, nullptr);
        ScannerSettled();
        ReportDbError(&error);
        return false;
    }
    ScannerSettled();
    return true;
}

bool LibraryStore::ScannerDiskFull() const {
    sqlite3* db = scanner_.Get();
    // A failed commit is followed by a rollback, which fails in turn when the store has
    // rolled back already: the commit's own code is kept until the next transaction.
    return (db && (sqlite3_errcode(db) & 0xff) == SQLITE_FULL) || scannerWriteError_ == SQLITE_FULL;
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

bool LibraryStore::PrepareDataFile(const char* path, bool library, bool& blank, std::vector<std::string>& roots) {
    const char* const* tables = library ? kLibraryTables : kConfigTables;
    const size_t count =
        library ? sizeof kLibraryTables / sizeof *kLibraryTables : sizeof kConfigTables / sizeof *kConfigTables;
    DataFileCheck check = CheckDataFile(path, vfs_[0] ? vfs_ : nullptr, tables, count, library);
    blank = check.state == DataFile::kBlank;
    const char* what = library ? "The music database" : "The player configuration";
    if (check.state == DataFile::kDamaged) {
        const std::string aside = SetAside(path);
        const DWORD error = GetLastError();
        std::string text;
        if (aside.empty()) {
            text = std::string(what) + " could not be read, nor could it be set aside:\n" + path + "\n" +
                   SystemErrorText(error) + "It is not used in this run.";
            ShowMessageBoxA(nullptr, text.c_str(), "Tunedeck", MB_ICONWARNING);
            return false;
        }
        text = std::string(what) + " could not be read. It has been set aside as\n" + aside + "\n";
        if (!library)
            text += "and the settings are back to their defaults.";
        else if (check.roots.empty())
            text += "and a new, empty one has been started.";
        else
            text += "and a new one has been started with the library folders; rescan them to fill it again.";
        ShowMessageBoxA(nullptr, text.c_str(), "Tunedeck", MB_ICONWARNING);
        roots = std::move(check.roots);
        return true;
    }
    if (check.readOnly && !gReadOnlyShown.exchange(true)) {
        const std::string text = std::string(what) + " cannot be written:\n" + path + "\n" +
                                 (library ? "Changes to the library in this run will not be kept."
                                          : "Settings changed in this run will not be kept.");
        ShowMessageBoxA(nullptr, text.c_str(), "Tunedeck", MB_ICONWARNING);
    }
    return true;
}

void LibraryStore::OpenLibrary() {
    // Kept statements go with the connections they were prepared on.
    CloseUserConnection();
    CloseScannerConnection();
    bool blank = false;
    std::vector<std::string> roots;
    if (!PrepareDataFile(libraryPath_, true, blank, roots)) return;
    const bool existed = FileExists(libraryPath_) && !blank;
    if (Open(libraryPath_, user_) != SQLITE_OK) {
        ReportOpenFailure(user_.Get());
        user_.Close();
        return;
    }
    sqlite3_busy_handler(user_.Get(), &WaitAnsweringSentMessages, this);
    UseFoldedLike(user_.Get());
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
    UseFoldedLike(scanner_.Get());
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
    // The folders of a library that had to be set aside, so that a rescan fills it again.
    for (const std::string& root : roots) {
        SqlText sql(sqlite3_mprintf("INSERT INTO Troot(val) VALUES('%q');", root.c_str()));
        if (sql) ExecReported(user_.Get(), sql.Get());
    }
    sqlite3_exec(user_.Get(), kSeenTable, nullptr, nullptr, nullptr);
    // Only speed depends on the indexes: a file that cannot take them (damaged, read-only,
    // locked) is used without them, and its first real statement reports what is wrong.
    sqlite3_exec(user_.Get(), kLibraryIndexes, nullptr, nullptr, nullptr);
    ConvertLegacyTexts(user_.Get(), &FromSystemCodePage);
}

void LibraryStore::OpenConfiguration() {
    bool blank = false;
    std::vector<std::string> unused;
    if (!PrepareDataFile(configPath_, false, blank, unused)) return;
    const bool existed = FileExists(configPath_) && !blank;
    if (Open(configPath_, config_) != SQLITE_OK) {
        ReportOpenFailure(config_.Get());
        config_.Close();
        return;
    }
    sqlite3_busy_timeout(config_.Get(), kUserBusyTimeoutMs);
    if (!existed)
        for (const char* sql : kConfigSchema) ExecReported(config_.Get(), sql);
    ConvertLegacyTexts(config_.Get(), &FromSystemCodePage);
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
    if (!DeleteFileW(WidenUtf8(libraryPath_).c_str())) {
        const DWORD error = GetLastError();
        // Already gone is what was asked for. Anything else (another program holds the file,
        // it is read-only) leaves the library as it was, which the user must be told: the
        // old titles come back with the reopen.
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
            wchar_t reason[256] = {};
            FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, reason,
                           sizeof reason / sizeof reason[0], nullptr);
            std::string text = std::string("The music database could not be deleted (error ") + std::to_string(error) +
                               ").\n" + libraryPath_ + "\n" + NarrowUtf8(reason);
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
    DeleteFileW(WidenUtf8(configPath_).c_str());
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
