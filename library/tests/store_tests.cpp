/*
 * Tests of the store that owns the program's two data files: the library file and the
 * configuration file. They check that a first open creates both files with their exact schema and
 * seed rows, that reopening keeps data, how writes retry and report errors while another
 * connection holds the lock, and that damaged files are set aside and started afresh. They also
 * cover deleting either file, orphan removal and where the data folder lies. Each case calls
 * OpenAll before touching UserDb, ScannerDb or ConfigDb, and reads results through a second
 * connection built from the file's path, so what is checked is what the file holds.
 */
#include "base/MessageBoxCapture.h"
#include "library/LibraryStore.h"
#include "library/tests/DbQuery.h"
#include "library/tests/PowerCutVfs.h"
#include "tests/support/HostWindow.h"
#include "tests/support/TempFolder.h"
#include <gtest/gtest.h>
#include <windows.h>
#include <atomic>
#include <cstdio>
#include <random>
#include <regex>
#include <vector>

namespace {

// What sqlite_master must hold after the first start: the creation statements as issued.
const char* const kExpectedLibraryTables[][2] = {
    {"Ttitle", "CREATE TABLE Ttitle(id INTEGER PRIMARY KEY, val VARCHAR(25))"},
    {"Tartist", "CREATE TABLE Tartist(id INTEGER PRIMARY KEY, val VARCHAR(25))"},
    {"Talbum", "CREATE TABLE Talbum(id INTEGER PRIMARY KEY, val VARCHAR(25))"},
    {"Tyear", "CREATE TABLE Tyear(id INTEGER PRIMARY KEY, val INTEGER)"},
    {"Tgenre", "CREATE TABLE Tgenre(id INTEGER PRIMARY KEY, val VARCHAR(10), static INTEGER)"},
    {"Tfile", "CREATE TABLE Tfile(id INTEGER PRIMARY KEY, val VARCHAR(25))"},
    {"Ttype", "CREATE TABLE Ttype(id INTEGER PRIMARY KEY, val VARCHAR(25), mtype INTEGER, path VARCHAR(5))"},
    {"Troot", "CREATE TABLE Troot(id INTEGER PRIMARY KEY, val VARCHAR(25))"},
    {"Tfolder", "CREATE TABLE Tfolder(id INTEGER PRIMARY KEY, val VARCHAR(100), root INTEGER)"},
    {"Tmedia",
     "CREATE TABLE Tmedia(id INTEGER PRIMARY KEY, hash INTEGER, invalid INTEGER, title INTEGER REFERENCES "
     "Ttitle(id), title_org INTEGER REFERENCES Ttitle(id), artist INTEGER REFERENCES Tartist(id), artist_org "
     "INTEGER REFERENCES Tartist(id), album INTEGER, album_org INTEGER, track INTEGER, track_org INTEGER, year "
     "INTEGER, year_org INTEGER, genre INTEGER, genre_org INTEGER, type INTEGER, file INTEGER REFERENCES "
     "Tfile(id), root, folder INTEGER REFERENCES Tfolder(id), playtime INTEGER, rating INTEGER)"},
    // Beside them, what the Scanner last saw of each file it stored.
    {"Tseen",
     "CREATE TABLE Tseen(folder VARCHAR(100), name VARCHAR(25), size INTEGER, time INTEGER, hash INTEGER, "
     "PRIMARY KEY(folder, name))"},
};

// Compared exactly, in creation order, by ExpectTables: the statement text must match character
// for character, including the two spaces before VARCHAR in Tstations.
const char* const kExpectedConfigTables[][2] = {
    {"Tconfig", "CREATE TABLE Tconfig(tag VARCHAR(8) PRIMARY KEY, value VARCHAR(4))"},
    {"Tplaying", "CREATE TABLE Tplaying(x INTEGER PRIMARY KEY, id INTEGER)"},
    {"Thistory", "CREATE TABLE Thistory(x INTEGER PRIMARY KEY, id INTEGER, prev INTEGER)"},
    {"Tstations", "CREATE TABLE Tstations(x INTEGER PRIMARY KEY, name  VARCHAR(20), channel INTEGER)"},
};

// Each test gets its own empty temporary folder and captures the message boxes the store shows, so
// a test can count them and read their caption and text without anything appearing on screen.
class StoreTest : public ::testing::Test {
protected:
    TempFolder folder;
    MessageBoxCapture boxes;
};

// Asserts the table count first, so an extra or missing table stops the check before rows are
// indexed. Indexes are not listed because only type 'table' is selected.
template <size_t N>
void ExpectTables(sqlite3* db, const char* const (&expected)[N][2]) {
    // Rowid order in sqlite_master follows the order the tables were created in, which is the
    // order of the expected arrays.
    Rows rows = Query(db, "SELECT name, sql FROM sqlite_master WHERE type = 'table' ORDER BY rowid;");
    ASSERT_EQ(rows.size(), N);
    for (size_t i = 0; i < N; ++i) {
        SCOPED_TRACE(expected[i][0]);
        EXPECT_EQ(rows[i][0], expected[i][0]);
        EXPECT_EQ(rows[i][1], expected[i][1]);
    }
}

}  // namespace

TEST_F(StoreTest, FirstOpenCreatesBothFilesWithSchemaAndSeed) {
    LibraryStore store(folder.Path().c_str());
    // On a first open, both files are missing from the folder and the store creates them.
    EXPECT_EQ(store.OpenAll(), 0);
    EXPECT_EQ(boxes.Count(), 0u);
    // The user and scanner connections both read the library file (later tests query Tgenre and
    // Troot through ScannerDb), and the third connection reads the configuration.
    ASSERT_TRUE(store.UserDb() && store.ScannerDb() && store.ConfigDb());
    EXPECT_EQ(std::string(store.LibraryPath()), folder.File("Tunedeck.sql"));
    EXPECT_EQ(std::string(store.ConfigPath()), folder.File("Tunedeck.cfg"));

    OtherConnection lib(store.LibraryPath());
    ExpectTables(lib.Get(), kExpectedLibraryTables);
    OtherConnection cfg(store.ConfigPath());
    ExpectTables(cfg.Get(), kExpectedConfigTables);

    // Each text table starts with one row, id 1, holding an empty text, and Tmedia starts with one
    // row, id 0, whose references are all 0.
    EXPECT_EQ(Query(lib.Get(), "SELECT id, val FROM Ttitle;"), (Rows{{"1", ""}}));
    EXPECT_EQ(Query(lib.Get(), "SELECT id, val FROM Tartist;"), (Rows{{"1", ""}}));
    EXPECT_EQ(Query(lib.Get(), "SELECT id, val, mtype, path FROM Ttype;"), (Rows{{"1", "", "0", "NULL"}}));
    EXPECT_EQ(Query(lib.Get(), "SELECT id, val, root FROM Tfolder;"), (Rows{{"1", "", "0"}}));
    EXPECT_EQ(Query(lib.Get(), "SELECT id, hash, invalid, title, artist, file, folder, root, rating FROM Tmedia;"),
              (Rows{{"0", "NULL", "NULL", "0", "0", "0", "0", "0", "NULL"}}));
    // The genre seed fills ids 0 to 147, all marked static: min(id)=0, max(id)=147, and
    // min(static)||max(static)="1"||"1", which gives "0-147-11".
    EXPECT_EQ(Scalar(lib.Get(), "SELECT count(*) FROM Tgenre;"), "148");
    EXPECT_EQ(Scalar(lib.Get(), "SELECT min(id) || '-' || max(id) || '-' || min(static) || max(static) FROM Tgenre;"),
              "0-147-11");
    // The brackets make an empty text and a trailing space visible in the compared result.
    EXPECT_EQ(Scalar(lib.Get(), "SELECT '[' || val || ']' FROM Tgenre WHERE id = 42;"), "[]");
    EXPECT_EQ(Scalar(lib.Get(), "SELECT '[' || val || ']' FROM Tgenre WHERE id = 99;"), "[Acoustic ]");
    EXPECT_EQ(Scalar(lib.Get(), "SELECT val FROM Tgenre WHERE id = 14;"), "R&B");
    EXPECT_EQ(Scalar(lib.Get(), "SELECT val FROM Tgenre WHERE id = 147;"), "SynthPop");
    for (const char* table : {"Tconfig", "Tplaying", "Thistory", "Tstations"})
        EXPECT_EQ(Scalar(cfg.Get(), std::string("SELECT count(*) FROM ") + table), "0") << table;
    // A full integrity check of the freshly created library file.
    EXPECT_EQ(Scalar(lib.Get(), "PRAGMA integrity_check;"), "ok");
}

TEST_F(StoreTest, ReopeningKeepsDataAndCreatesNothing) {
    {
        LibraryStore store(folder.Path().c_str());
        store.OpenAll();
        sqlite3_exec(store.UserDb(), "INSERT INTO Troot(val) VALUES('Z:\\music');", nullptr, nullptr, nullptr);
        store.SetConfigInt("WindowHeight", 600);
    }
    LibraryStore store(folder.Path().c_str());
    store.OpenAll();
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_EQ(Scalar(store.UserDb(), "SELECT val FROM Troot;"), "Z:\\music");
    EXPECT_EQ(Scalar(store.UserDb(), "SELECT count(*) FROM Tgenre;"), "148");
    // The setting written by the first store is read back by the second.
    EXPECT_EQ(store.GetConfigInt("WindowHeight"), 600);
}

TEST_F(StoreTest, BusyStatementRunsExactly102TimesThenReportsTheError) {
    LibraryStore store(folder.Path().c_str());
    store.OpenAll();
    OtherConnection holder(store.LibraryPath());
    // An exclusive transaction on another connection makes every write from the store's user
    // connection fail with SQLITE_BUSY until it commits.
    ASSERT_EQ(sqlite3_exec(holder.Get(), "BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr), SQLITE_OK);

    // Without a wait per run the 102 runs take milliseconds instead of 102 seconds.
    sqlite3_busy_timeout(store.UserDb(), 0);
    // Counts how many times statements run on the user connection, so the number of attempts
    // ExecRetry makes can be checked.
    StatementCounter runs(store.UserDb());
    char* error = nullptr;
    int rc = LibraryStore::ExecRetry(store.UserDb(), "INSERT INTO Troot(val) VALUES('x');", nullptr, nullptr, &error);
    EXPECT_EQ(rc, SQLITE_BUSY);
    // The test expects exactly 102 runs before ExecRetry gives up and returns the busy code.
    EXPECT_EQ(runs.Runs(), 102);
    // Shows one box with SQLite's message for the code and sets the error pointer back to null, as
    // the next line checks.
    LibraryStore::ReportDbError(&error);
    EXPECT_EQ(error, nullptr);
    auto shown = boxes.Boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Caption8(), "SQLite error");
    EXPECT_EQ(shown[0].Text8(), "database is locked");

    // Once the lock goes, the same rule succeeds on its first run.
    sqlite3_exec(holder.Get(), "COMMIT;", nullptr, nullptr, nullptr);
    // The counter restarts so the next check counts only the runs of the retried insert.
    runs.Reset();
    EXPECT_EQ(LibraryStore::ExecRetry(store.UserDb(), "INSERT INTO Troot(val) VALUES('x');", nullptr, nullptr, &error),
              SQLITE_OK);
    EXPECT_EQ(runs.Runs(), 1);
}

// Another thread holds the library's write lock and sends a message to a window of this
// thread before it lets go, as the Scanner does with its count report. A user-side write
// meanwhile must answer the message while it waits for the lock; a wait that only slept
// would leave both threads waiting until the sender's own time limit (five seconds here).
struct LockingSender {
    // The library file's path, which the sender thread opens on a connection of its own.
    std::string path;
    // A message-only window created by the test thread; messages sent to it run only when that
    // thread processes its messages.
    HWND window = nullptr;
    // Set by the sender once its write lock is held. The test thread spins on it so that AddRoot
    // surely meets the lock.
    std::atomic<bool> locked{false};
    std::atomic<bool> answered{false};
    // The thread that ran the window procedure. It must be the test thread, the one waiting inside
    // AddRoot.
    std::atomic<DWORD> answerThread{0};

    // BEGIN IMMEDIATE plus an insert takes the write lock and keeps it, because the commit comes
    // only after SendMessageTimeoutW returns. That call blocks until the window's thread handles
    // the message or 5000 ms pass, and it returns nonzero only if the message was handled in time.
    static DWORD WINAPI Run(void* param) {
        auto* self = static_cast<LockingSender*>(param);
        OtherConnection db(self->path);
        sqlite3_exec(db.Get(), "BEGIN IMMEDIATE; INSERT INTO Troot(val) VALUES('held');", nullptr, nullptr, nullptr);
        self->locked = true;
        DWORD_PTR result = 0;
        self->answered = SendMessageTimeoutW(self->window, WM_USER + 1, 0, 0, SMTO_NORMAL, 5000, &result) != 0;
        sqlite3_exec(db.Get(), "COMMIT;", nullptr, nullptr, nullptr);
        return 0;
    }
    // The user-data pointer is set only after the window exists, so a message arriving earlier
    // finds null and is ignored.
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        if (msg == WM_USER + 1) {
            auto* self = reinterpret_cast<LockingSender*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
            if (self) self->answerThread = GetCurrentThreadId();
            return 1;
        }
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
};

TEST_F(StoreTest, WriteWaitingForTheLockAnswersMessagesSentToItsThread) {
    LibraryStore store(folder.Path().c_str());
    store.OpenAll();
    RegisterTestClass(L"TdLockingSenderTest", &LockingSender::Proc);
    LockingSender sender;
    sender.path = store.LibraryPath();
    // HWND_MESSAGE gives a window with no screen presence that belongs to the creating thread,
    // which is what makes the sent message depend on this thread pumping.
    sender.window = CreateWindowExW(0, L"TdLockingSenderTest", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                    GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(sender.window, nullptr);
    SetWindowLongPtrW(sender.window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&sender));

    HANDLE thread = CreateThread(nullptr, 0, &LockingSender::Run, &sender, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    while (!sender.locked) Sleep(1);
    const ULONGLONG start = GetTickCount64();
    // The insert can succeed only after the sender commits, which in turn needs the message
    // handled while AddRoot waits.
    EXPECT_EQ(store.AddRoot(L"Z:\\music"), 1);
    const ULONGLONG waited = GetTickCount64() - start;
    WaitForSingleObject(thread, 10000);
    CloseHandle(thread);
    DestroyWindow(sender.window);

    // Together, these checks say the message was answered, on the waiting thread, and well inside
    // the sender's 5000 ms limit rather than at its expiry.
    EXPECT_TRUE(sender.answered);
    EXPECT_EQ(sender.answerThread, GetCurrentThreadId());
    EXPECT_LT(waited, 3000u);
    // The sender's row comes first because it committed before the store's insert could proceed.
    EXPECT_EQ(Query(store.UserDb(), "SELECT val FROM Troot ORDER BY id;"), (Rows{{"held"}, {"Z:\\music"}}));
    EXPECT_EQ(boxes.Count(), 0u);
}

namespace {

// The ways a data file is spoiled before the second start in the damage test.
enum class Damage { kHalf, kRandom, kEmpty, kDirectory, kReadOnly, kLostTable };

// Returns an empty vector when the path cannot be opened for reading, which is how the test later
// reads the missing read-only or moved files.
std::vector<char> ReadAll(const std::string& path) {
    std::vector<char> bytes;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return bytes;
    char buffer[4096];
    // Appends each chunk read until fread returns 0 at end of file or on error.
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.insert(bytes.end(), buffer, buffer + n);
    fclose(f);
    return bytes;
}

// Opens with "wb", so an existing file is truncated; an empty vector leaves a zero-length file.
void WriteAll(const std::string& path, const std::vector<char>& bytes) {
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

// The names in the folder that start with prefix.
std::vector<std::string> NamesStartingWith(const std::string& folder, const std::string& prefix) {
    // Matches with the pattern prefix followed by *, so any suffix counts, such as the time stamp
    // on a set-aside file.
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((folder + "\\" + prefix + "*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    // The do-while form keeps the entry FindFirstFileA already returned before asking for the
    // next.
    do names.push_back(data.cFileName);
    while (FindNextFileA(find, &data));
    FindClose(find);
    return names;
}

}  // namespace

// A library or configuration file found damaged at start is set aside beside itself under a
// dated name, with one box saying so, and a new one is started: with its schema and seeds,
// and for the library with the folders the old file still shows. An empty file is given its
// schema without a word; a read-only file is announced once, not at every write.
TEST_F(StoreTest, DamagedDataFilesAreSetAsideOnceAndStartedAfresh) {
    struct Case {
        const char* what;
        bool library;
        Damage damage;
        bool setAside;
        bool box;
        // Only meaningful for library cases: with random bytes or a folder in its place, nothing
        // of the old roots can be read back.
        bool rootsKept;  // library: the folders are still there afterwards
    };
    // A configuration case always keeps the roots, because the library file is untouched then.
    const Case cases[] = {
        {"library cut in half", true, Damage::kHalf, true, true, true},
        {"library of random bytes", true, Damage::kRandom, true, true, false},
        {"empty library", true, Damage::kEmpty, false, false, false},
        {"folder in place of the library", true, Damage::kDirectory, true, true, false},
        {"read-only library", true, Damage::kReadOnly, false, true, true},
        {"library without its titles table", true, Damage::kLostTable, true, true, true},
        {"configuration cut in half", false, Damage::kHalf, true, true, true},
        {"configuration of random bytes", false, Damage::kRandom, true, true, true},
        {"empty configuration", false, Damage::kEmpty, false, false, true},
        {"folder in place of the configuration", false, Damage::kDirectory, true, true, true},
        {"read-only configuration", false, Damage::kReadOnly, false, true, true},
        {"configuration without its history table", false, Damage::kLostTable, true, true, true},
    };
    // The VFS is used only to make a chosen file open read-only; OpenReadOnly("") turns that off
    // again.
    PowerCutVfs vfs;
    ASSERT_TRUE(vfs.Registered());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh folder per case, so set-aside files and damage from one case cannot leak into
        // the next.
        TempFolder data;
        std::string path;
        {
            LibraryStore store(data.Path().c_str());
            store.OpenAll();
            path = c.library ? store.LibraryPath() : store.ConfigPath();
            ASSERT_EQ(sqlite3_exec(store.UserDb(),
                                   "INSERT INTO Troot(val) VALUES('Z:\\music'); INSERT INTO Troot(val) "
                                   "VALUES('Z:\\more music');",
                                   nullptr, nullptr, nullptr),
                      SQLITE_OK);
            // Enough rows that half the file leaves the first tables and loses later pages.
            sqlite3_exec(store.UserDb(), "BEGIN;", nullptr, nullptr, nullptr);
            sqlite3_exec(store.ConfigDb(), "BEGIN;", nullptr, nullptr, nullptr);
            for (int i = 0; i < 300; ++i) {
                char sql[200];
                snprintf(sql, sizeof sql, "INSERT INTO Tfile(val) VALUES('Z:\\music\\a rather long folder name\\%04d.mp3');", i);
                ASSERT_EQ(sqlite3_exec(store.UserDb(), sql, nullptr, nullptr, nullptr), SQLITE_OK);
                snprintf(sql, sizeof sql, "INSERT INTO Thistory(id, prev) VALUES(%d, 0);", i);
                ASSERT_EQ(sqlite3_exec(store.ConfigDb(), sql, nullptr, nullptr, nullptr), SQLITE_OK);
            }
            ASSERT_EQ(sqlite3_exec(store.UserDb(), "COMMIT;", nullptr, nullptr, nullptr), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(store.ConfigDb(), "COMMIT;", nullptr, nullptr, nullptr), SQLITE_OK);
            // RunMode=1 later shows whether the old configuration survived: it reads back 1 if
            // kept and 0 if restarted.
            store.SetConfigInt("RunMode", 1);
        }
        std::vector<char> bytes = ReadAll(path);
        // Ensures the file spans several pages, so a cut to half really removes data.
        ASSERT_GT(bytes.size(), 8192u);
        switch (c.damage) {
        case Damage::kHalf:
            bytes.resize(bytes.size() / 2);
            WriteAll(path, bytes);
            break;
        case Damage::kRandom: {
            // A fixed seed makes the random bytes the same on every run.
            std::mt19937 random(7);
            for (char& b : bytes) b = static_cast<char>(random());
            WriteAll(path, bytes);
            break;
        }
        case Damage::kEmpty:
            bytes.clear();
            WriteAll(path, bytes);
            break;
        case Damage::kDirectory:
            ASSERT_TRUE(DeleteFileA(path.c_str()));
            ASSERT_TRUE(CreateDirectoryA(path.c_str(), nullptr));
            // A file inside the folder is checked again after the move, to show the whole folder
            // was set aside intact.
            WriteAll(path + "\\inside.txt", {'x'});
            break;
        case Damage::kReadOnly:
            // The file's bytes stay as written, and the store will find it opens read-only.
            vfs.OpenReadOnly(c.library ? "Tunedeck.sql" : "Tunedeck.cfg");
            break;
        case Damage::kLostTable: {
            OtherConnection db(path);
            ASSERT_EQ(sqlite3_exec(db.Get(), c.library ? "DROP TABLE Ttitle;" : "DROP TABLE Thistory;", nullptr,
                                   nullptr, nullptr),
                      SQLITE_OK);
            // The bytes are read again after the drop, so the set-aside file is compared with the
            // file as damaged.
            bytes = ReadAll(path);
            break;
        }
        }

        // Boxes from the first run do not count toward the second start's single box.
        boxes.Clear();
        {
            LibraryStore store(data.Path().c_str());
            // The VFS must be chosen before OpenAll, so the read-only case takes effect on the
            // opens.
            store.UseVfs(PowerCutVfs::kName);
            store.OpenAll();
            ASSERT_TRUE(store.UserDb() && store.ScannerDb() && store.ConfigDb());
            // The program's first steps: its settings read and written, the folders listed.
            store.GetConfigInt("RunMode");
            store.SetConfigInt("WindowHeight", 480);
            store.SetConfigInt("WindowWidth", 640);
            Rows roots = Query(store.UserDb(), "SELECT val FROM Troot ORDER BY id;");
            // In the read-only case this added root is skipped, since no write can land there.
            if (c.damage != Damage::kReadOnly) store.AddRoot(L"Z:\\new music");
            store.AddRoot(L"Z:\\other music");
            store.RemoveRoot(L"Z:\\other music");

            auto shown = boxes.Boxes();
            // At most one box for the whole start, including the later writes, which the read-only
            // case needs in order to show it is announced once.
            ASSERT_EQ(shown.size(), c.box ? 1u : 0u);
            const std::vector<std::string> aside =
                NamesStartingWith(data.Path(), c.library ? "Tunedeck.sql.damaged-" : "Tunedeck.cfg.damaged-");
            if (c.setAside) {
                ASSERT_EQ(aside.size(), 1u);
                // The set-aside name is the original name followed by ".damaged-", eight digits, a
                // dash and four digits.
                EXPECT_TRUE(std::regex_match(aside[0], std::regex(c.library ? "Tunedeck\\.sql\\.damaged-\\d{8}-\\d{4}"
                                                                            : "Tunedeck\\.cfg\\.damaged-\\d{8}-\\d{4}")))
                    << aside[0];
                const std::string asidePath = data.File(aside[0].c_str());
                // The box names where the old file is.
                EXPECT_NE(shown[0].Text8().find(asidePath), std::string::npos) << shown[0].Text8();
                EXPECT_EQ(shown[0].Caption8(), "Tunedeck");
                if (c.damage == Damage::kDirectory)
                    EXPECT_EQ(ReadAll(asidePath + "\\inside.txt"), std::vector<char>{'x'});
                else
                    EXPECT_EQ(ReadAll(asidePath), bytes) << "the old file is kept as it was";
            } else {
                EXPECT_TRUE(aside.empty());
            }
            // A read-only file is kept and read: the box names its path, its bytes are unchanged,
            // and the old settings and roots still read back.
            if (c.damage == Damage::kReadOnly) {
                EXPECT_NE(shown[0].Text8().find(path), std::string::npos) << shown[0].Text8();
                EXPECT_EQ(ReadAll(path), bytes) << "nothing written";
                EXPECT_EQ(store.GetConfigInt("RunMode"), 1);
                EXPECT_EQ(roots, (Rows{{"Z:\\music"}, {"Z:\\more music"}}));
                // Resets the VFS here because continue skips the reset after the block.
                vfs.OpenReadOnly("");
                continue;
            }

            // The new file: its schema and seeds, and what was kept.
            OtherConnection lib(store.LibraryPath());
            ExpectTables(lib.Get(), kExpectedLibraryTables);
            EXPECT_EQ(Scalar(lib.Get(), "SELECT count(*) FROM Tgenre;"), "148");
            OtherConnection cfg(store.ConfigPath());
            ExpectTables(cfg.Get(), kExpectedConfigTables);
            EXPECT_EQ(Scalar(cfg.Get(), "SELECT value FROM Tconfig WHERE tag = 'WindowWidth';"), "640");
            // A damaged library leaves the configuration intact, so RunMode is still 1; a
            // restarted configuration reads 0.
            EXPECT_EQ(store.GetConfigInt("RunMode"), c.library ? 1 : 0);
            if (c.library)
                EXPECT_EQ(roots, c.rootsKept ? (Rows{{"Z:\\music"}, {"Z:\\more music"}}) : Rows{});
            else
                EXPECT_EQ(roots, (Rows{{"Z:\\music"}, {"Z:\\more music"}}));
            // The root added after the restart exists exactly once in the library file.
            EXPECT_EQ(Scalar(lib.Get(), "SELECT count(*) FROM Troot WHERE val = 'Z:\\new music';"), "1");
        }
        vfs.OpenReadOnly("");
        // The next start finds everything in order: nothing more to say.
        boxes.Clear();
        // A third start on the repaired files must show no box and must not set anything else
        // aside.
        LibraryStore again(data.Path().c_str());
        again.OpenAll();
        EXPECT_EQ(boxes.Count(), 0u);
        EXPECT_EQ(NamesStartingWith(data.Path(), c.library ? "Tunedeck.sql.damaged-" : "Tunedeck.cfg.damaged-").size(),
                  c.setAside ? 1u : 0u);
    }
}

TEST_F(StoreTest, UnopenableFolderLeavesConnectionsAbsentAndOperationsHarmless) {
    // A data folder below a regular file cannot exist.
    FILE* f = fopen(folder.File("plainfile").c_str(), "wb");
    fclose(f);
    // Nothing can be created under a regular file, so every open in this folder fails.
    LibraryStore store((folder.File("plainfile") + "\\Kelvar").c_str());
    store.OpenAll();
    auto shown = boxes.Boxes();
    // Two boxes are expected, both with the same caption; only the first one's text is checked.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].Caption8(), "Sqlite error");
    EXPECT_EQ(shown[0].Text8(), "unable to open database file");
    EXPECT_EQ(shown[1].Caption8(), "Sqlite error");
    EXPECT_EQ(store.UserDb(), nullptr);
    EXPECT_EQ(store.ScannerDb(), nullptr);
    EXPECT_EQ(store.ConfigDb(), nullptr);
    int v = 1;
    // With no connections, setting returns 0, reading yields 0, and orphan removal shows no
    // further box.
    EXPECT_EQ(store.SetConfig("RunMode", &v, kConfigInt), 0);
    EXPECT_EQ(store.GetConfigInt("RunMode"), 0);
    store.RemoveOrphans();
    EXPECT_EQ(boxes.Count(), 2u);
}

TEST_F(StoreTest, DeleteLibraryRecreatesSeedAndLeavesConfiguration) {
    LibraryStore store(folder.Path().c_str());
    store.OpenAll();
    sqlite3_exec(store.UserDb(), "INSERT INTO Troot(val) VALUES('Z:\\music'); INSERT INTO Ttitle(val) VALUES('Song');",
                 nullptr, nullptr, nullptr);
    store.SetConfigInt("WindowHeight", 500);
    // Afterward the library holds only its seed rows again, and the scanner connection sees the
    // new file.
    store.DeleteLibrary();
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_EQ(Scalar(store.UserDb(), "SELECT count(*) FROM Troot;"), "0");
    EXPECT_EQ(Query(store.UserDb(), "SELECT id, val FROM Ttitle;"), (Rows{{"1", ""}}));
    EXPECT_EQ(Scalar(store.ScannerDb(), "SELECT count(*) FROM Tgenre;"), "148");
    EXPECT_EQ(store.GetConfigInt("WindowHeight"), 500);
}

// "Delete database" while another program holds the file open (a backup, a virus scanner):
// the user is told, and the library is the old one, not a silently reopened copy that looks
// deleted. Once the file is free the deletion works.
TEST_F(StoreTest, DeleteLibraryThatCannotDeleteTheFileSaysSoAndKeepsTheLibrary) {
    LibraryStore store(folder.Path().c_str());
    store.OpenAll();
    ASSERT_EQ(sqlite3_exec(store.UserDb(), "INSERT INTO Troot(val) VALUES('Z:\\music');", nullptr, nullptr, nullptr),
              SQLITE_OK);
    // The handle lacks FILE_SHARE_DELETE, so Windows refuses to delete the file while it is open.
    HANDLE held = CreateFileA(store.LibraryPath(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    // A return of 0 means the deletion failed; the box names the file, and both connections keep
    // the old data.
    EXPECT_EQ(store.DeleteLibrary(), 0);
    auto shown = boxes.Boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Caption8(), "Delete database");
    EXPECT_NE(shown[0].Text8().find("could not be deleted"), std::string::npos) << shown[0].Text8();
    EXPECT_NE(shown[0].Text8().find(store.LibraryPath()), std::string::npos) << shown[0].Text8();
    // Still the old library, usable on both connections.
    EXPECT_EQ(Scalar(store.UserDb(), "SELECT val FROM Troot;"), "Z:\\music");
    EXPECT_EQ(Scalar(store.ScannerDb(), "SELECT count(*) FROM Troot;"), "1");
    CloseHandle(held);

    boxes.Clear();
    // With the handle closed, the deletion succeeds and the library starts empty.
    EXPECT_EQ(store.DeleteLibrary(), 1);
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_EQ(Scalar(store.UserDb(), "SELECT count(*) FROM Troot;"), "0");
    // A library file that is already gone is no failure either.
    LibraryStore unopened((folder.Path() + "\\elsewhere").c_str());
    EXPECT_EQ(unopened.DeleteLibrary(), 1);
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(StoreTest, DeleteConfigurationResetsKeysAndLeavesLibrary) {
    LibraryStore store(folder.Path().c_str());
    store.OpenAll();
    sqlite3_exec(store.UserDb(), "INSERT INTO Troot(val) VALUES('Z:\\music');", nullptr, nullptr, nullptr);
    store.SetConfigInt("WindowHeight", 500);
    store.SetConfigBool("Shuffle", 1);
    store.DeleteConfiguration();
    EXPECT_EQ(boxes.Count(), 0u);
    int height = 77;
    void* p = &height;
    // The key is gone after the reset, so GetConfig returns 0 and leaves the caller's value at 77.
    EXPECT_EQ(store.GetConfig("WindowHeight", &p, kConfigInt), 0);
    EXPECT_EQ(height, 77);
    EXPECT_EQ(store.GetConfigBool("Shuffle"), 0);
    // The reset configuration holds its four tables and the index behind Tconfig's primary key.
    EXPECT_EQ(Scalar(store.ConfigDb(), "SELECT count(*) FROM sqlite_master;"), "5");  // 4 tables + Tconfig's index
    EXPECT_EQ(Scalar(store.UserDb(), "SELECT val FROM Troot;"), "Z:\\music");
}

TEST_F(StoreTest, RemoveOrphansDropsRemovedRootsTitlesAndUnusedTexts) {
    LibraryStore store(folder.Path().c_str());
    store.OpenAll();
    // Media 1 lies in root 1 with file 1 and is kept; media 2 lies in root 2, which Troot lacks,
    // and media 3 names file 99, which Tfile lacks. Title 4 is named only by media 1's title_org,
    // and genre 200 by no row.
    const char* setup =
        "INSERT INTO Troot(id, val) VALUES(1, 'Z:\\kept');"
        "INSERT INTO Tfile(id, val) VALUES(1, 'Z:\\kept\\a.mp3'), (2, 'Z:\\gone\\b.mp3'), (3, 'Z:\\kept\\c.mp3');"
        "INSERT INTO Ttitle(id, val) VALUES(2, 'Kept'), (3, 'Gone'), (4, 'Old tag only');"
        "INSERT INTO Tartist(id, val) VALUES(2, 'Artist kept'), (3, 'Artist gone');"
        "INSERT INTO Talbum(id, val) VALUES(1, 'Album kept'), (2, 'Album gone');"
        "INSERT INTO Tyear(id, val) VALUES(1, 1999), (2, 2005);"
        "INSERT INTO Tgenre(id, val, static) VALUES(200, 'Own genre', 0), (201, 'Used genre', 0);"
        "INSERT INTO Tmedia(id, hash, title, title_org, artist, artist_org, album, album_org, year, year_org, genre,"
        " file, root) VALUES"
        " (1, 11, 2, 4, 2, 2, 1, 1, 1, 1, 201, 1, 1),"
        " (2, 22, 3, 3, 3, 3, 2, 2, 2, 2, 17, 2, 2),"
        " (3, 33, 2, 2, 2, 2, 1, 1, 1, 1, 17, 99, 1);";
    ASSERT_EQ(sqlite3_exec(store.UserDb(), setup, nullptr, nullptr, nullptr), SQLITE_OK);
    store.RemoveOrphans();
    EXPECT_EQ(boxes.Count(), 0u);
    sqlite3* db = store.UserDb();
    // The seed row 0 goes too, and with it the seed texts of id 1.
    EXPECT_EQ(Query(db, "SELECT id FROM Tmedia;"), (Rows{{"1"}}));  // root 2 removed, file 99 missing, row 0 gone
    EXPECT_EQ(Query(db, "SELECT val FROM Ttitle;"), (Rows{{"Kept"}}));  // also drops text used only as _org
    EXPECT_EQ(Query(db, "SELECT val FROM Tartist;"), (Rows{{"Artist kept"}}));
    EXPECT_EQ(Query(db, "SELECT val FROM Talbum;"), (Rows{{"Album kept"}}));
    EXPECT_EQ(Query(db, "SELECT val FROM Tyear;"), (Rows{{"1999"}}));
    EXPECT_EQ(Scalar(db, "SELECT count(*) FROM Tgenre WHERE static = 1;"), "148");
    EXPECT_EQ(Query(db, "SELECT val FROM Tgenre WHERE static = 0;"), (Rows{{"Used genre"}}));
    // Tfile and Troot keep all their rows; only media rows and the texts they no longer name are
    // removed.
    EXPECT_EQ(Scalar(db, "SELECT count(*) FROM Tfile;"), "3");
    EXPECT_EQ(Scalar(db, "SELECT count(*) FROM Troot;"), "1");
}

TEST(DataFolder, ApplicationDataOrRelativeFallback) {
    char folder[kPathMax];
    // The folder name is appended to the given base, with a backslash between them.
    LibraryStore::BuildDataFolder("C:\\users\\me\\AppData\\Roaming", folder, kPathMax);
    EXPECT_STREQ(folder, "C:\\users\\me\\AppData\\Roaming\\Kelvar");
    // A null or empty base falls back to a folder relative to the current directory.
    LibraryStore::BuildDataFolder(nullptr, folder, kPathMax);
    EXPECT_STREQ(folder, ".\\Kelvar");
    LibraryStore::BuildDataFolder("", folder, kPathMax);
    EXPECT_STREQ(folder, ".\\Kelvar");
}

TEST(DataFolder, DefaultStoreLivesInApplicationData) {
    char appData[MAX_PATH];
    ASSERT_TRUE(GetEnvironmentVariableA("APPDATA", appData, MAX_PATH));
    // The default constructor builds its paths from APPDATA, and the test expects the folder to
    // exist as a directory once the store is constructed.
    LibraryStore store;
    EXPECT_EQ(std::string(store.LibraryPath()), std::string(appData) + "\\Kelvar\\Tunedeck.sql");
    EXPECT_EQ(std::string(store.ConfigPath()), std::string(appData) + "\\Kelvar\\Tunedeck.cfg");
    DWORD attrs = GetFileAttributesA(store.DataFolder());
    EXPECT_NE(attrs, INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(attrs & FILE_ATTRIBUTE_DIRECTORY);
}
