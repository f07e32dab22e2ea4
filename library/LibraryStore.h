#pragma once
#include "library/ConfigValue.h"
#include "library/MediaRecord.h"
#include "library/ResumePoint.h"
#include "library/ScanMemo.h"
#include "library/SearchIndex.h"
#include "library/SeenFiles.h"
#include "library/StoreStatements.h"
#include <windows.h>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

constexpr int kBusyRetries = 101;  // after the first run: at most 102 runs in all
constexpr int kUserBusyTimeoutMs = 1000;
constexpr int kScannerBusyTimeoutMs = 2500;
constexpr ULONGLONG kUserBusyPollMs = 5;  // the user connection tries a held lock again this often
constexpr int kPathMax = 260;
// How often LookupOrInsertValue starts over while its SELECT keeps failing. Each start is
// itself up to 102 busy-waiting runs, so a lock held that long is not going to go away.
constexpr int kLookupAttempts = 3;
constexpr int kHistoryKept = 100;
constexpr int kSearchRowLimit = 1000;
constexpr int kSearchTextMax = 16;            // bytes of search text used
constexpr int kAutoplayAttempts = 101;
constexpr int kAutoplayHistoryThreshold = 200;  // smaller libraries may repeat recent titles

class SqlTable;

typedef int (*SqlRowCallback)(void* ctx, int columns, char** values, char** names);

// Owns both database files of the data folder and all three connections to them:
// user (UI thread, library file), scanner (Scanner thread, library file) and config
// (UI thread, configuration file). An absent connection makes each operation a no-op.
class LibraryStore {
public:
    // The user's application-data folder followed by "\Kelvar".
    LibraryStore();
    // A data folder of the caller's choosing (tests, tools); created like the default one.
    explicit LibraryStore(const char* dataFolder);
    virtual ~LibraryStore();
    LibraryStore(const LibraryStore&) = delete;
    LibraryStore& operator=(const LibraryStore&) = delete;

    // Opens (and on first use creates) the library and configuration files. Always 0;
    // failures are shown in message boxes and leave the connection absent.
    int OpenAll();
    // The SQLite VFS the next OpenAll opens the files with; null or "" for SQLite's default.
    // Tests choose one that models the disk under the files.
    void UseVfs(const char* name);
    // 1 when the library file was deleted (or was not there) and an empty one is open; 0 when
    // it could not be deleted: that is shown, and the library stays as it was.
    int DeleteLibrary();
    void DeleteConfiguration();
    // Scanner thread: drops titles of removed roots and value texts nothing uses. Stops,
    // without a report, once the scanner's work is interrupted.
    void RemoveOrphans();

    // Any thread: makes the scanner connection's work in hand end soon. The statement running
    // is interrupted, a wait for another connection's lock gives up at once, and so does every
    // statement after it, until ResumeScannerWork. Used when the Scanner thread is stopped
    // while it is inside a long operation.
    void InterruptScannerWork();
    // The thread that used the scanner connection has let it go: a transaction it left open
    // is committed (rolled back when that fails, without a report) and new work may run.
    void ResumeScannerWork();

    // Shows an SQLite error text (caption "SQLite error").
    static void ShowDbError(const char* text);
    // The same for a text of SQLite's, which it frees; the pointer is cleared.
    static void ReportDbError(char** errorText);
    // Runs a statement, again while it answers SQLITE_BUSY (at most 102 runs in all).
    static int ExecRetry(sqlite3* db, const char* sql, SqlRowCallback callback, void* ctx, char** errorText);
    // The same rule for sqlite3_get_table.
    static int GetTableRetry(sqlite3* db, const char* sql, SqlTable& table, char** errorText);

    // Configuration store. *value non-null: the value is written into the caller's storage;
    // null: a buffer is malloc'ed for the caller to free. 1 when the key is present.
    int GetConfig(const char* key, void** value, int kind);
    int GetConfigBool(const char* key);
    int GetConfigInt(const char* key);
    // value points at a 32-bit int (kinds 1 to 3), a char string (4) or a wchar_t string (5).
    int SetConfig(const char* key, const void* value, int kind);
    int SetConfigInt(const char* key, int value) { return SetConfig(key, &value, kConfigInt); }
    int SetConfigBool(const char* key, int value) { return SetConfig(key, &value, kConfigBool); }

    // ---- The Scanner's transactions, on the scanner connection ----
    // Opens a write transaction without waiting for readers (the lock taken is the one
    // writer's; the user side goes on reading until the commit), under the busy-retry rule.
    // True when it opened one; false without a connection or when one is open already.
    bool BeginScannerWrite();
    // True while the scanner connection is inside a transaction.
    bool ScannerWriteOpen() const;
    // Ends it; when the commit fails, what was written is rolled back and then the error is
    // shown: a box shown with the transaction still open would keep every user-side write
    // waiting until it is answered. True when what was written reached the library.
    bool CommitScannerWrite();
    // Whether the scanner connection's last failure came from a full disk: that of its last
    // statement, or that of the last transaction's commit.
    bool ScannerDiskFull() const;

    // ---- Media records and value tables (Records.cpp) ----
    // A new record with the same words; null for null or the list-box error value -1.
    static MediaRecord* CopyRecord(const MediaRecord* record);
    // The text of one field as a new GlobalAlloc'ed wide string in *text (the caller frees it).
    // Titles (id != 0) read the row's current value, group entries the value id they hold.
    // Returns the characters + 1 (1 for an empty text), 0 and a null *text when there is none.
    int GetFieldText(const MediaRecord* record, int field, wchar_t** text);
    // Id of the value table row holding text, inserted when missing. 0 on failure or when
    // the text is held by more than one row; errors are reported.
    static int LookupOrInsertValue(sqlite3* db, const char* table, const char* text);
    // A new record filled from Tmedia row id (entry flags and history position 0), or null.
    MediaRecord* ReadRecord(int id);
    // Scanner thread: inserts the title or updates the row with the same hash.
    // 1 the row existed, 0 it was inserted now, -1 no scanner connection, no memory, or the
    // row could be neither found nor inserted (the error is reported).
    // seen: the file's size and time as listed before it was read; noted with the hash in
    // Tseen, in the same transaction, once everything the scan writes was written.
    int StoreScannedFile(const char* artist, const char* album, const char* title, int genre, int year,
                         const char* path, int track, unsigned long hash, const FileStamp* seen = nullptr);
    // Scanner thread: the files of a folder (its path as the library keeps it) as last noted
    // in Tseen. False when they cannot be read: then no file is known.
    bool ReadSeenFolder(const char* folder, std::vector<SeenFile>& files);
    // Scanner thread: true when a scan of the file at path (as the library keeps it), listed
    // with stamp, would change nothing: it was noted with that stamp, and its record is there
    // with the texts, path and root the scan wrote. Then it need not be read.
    bool StoredAsSeen(const char* path, const FileStamp& stamp);
    // Scanner thread: the id of the genre row with this name, a seeded one first; a name no
    // row has gets a row of its own (static 0). 0 without a connection or on failure (shown).
    int FindOrAddGenre(const char* name);
    // Writes the measured play time and the invalid flag back; a title, artist ... word that
    // matches neither the row's value nor its tag value puts the tag value back.
    // 0 the row was found, 1 not.
    int StoreRecordState(const MediaRecord* record);
    void DeleteRecord(const MediaRecord* record);
    // 1 added; 0 already a root, bad input or failure.
    int AddRoot(const wchar_t* folder) { return ChangeRoot(1, folder); }
    // 1 the folder is no root (any more); 0 bad input, no library, or the removal failed (shown).
    int RemoveRoot(const wchar_t* folder) { return ChangeRoot(0, folder); }

    // When the user connection last found the library locked and waited (GetTickCount64);
    // read by the Scanner thread to let a waiting user-side statement go first.
    ULONGLONG UserBusyAt() const { return userBusyAt_; }

    sqlite3* UserDb() const { return user_.Get(); }
    sqlite3* ScannerDb() const { return scanner_.Get(); }
    sqlite3* ConfigDb() const { return config_.Get(); }
    const char* DataFolder() const { return folder_; }
    const char* LibraryPath() const { return libraryPath_; }
    const char* ConfigPath() const { return configPath_; }

    // The data folder for an application-data folder; ".\Kelvar" when that is unknown.
    static void BuildDataFolder(const char* appData, char* folder, int size);

    // ---- Library queries (Queries.cpp) ----
    // Texts are new GlobalAlloc'ed wide strings the caller frees.
    // "Artist - Title", the album when that pair occurs more than once, else the file name;
    // then the play time. Never null for a valid record while the library is open.
    wchar_t* FormatEntryText(const MediaRecord* record);
    // The text of a browsing-level entry from the value ids it holds; null when empty.
    wchar_t* FormatLevelText(const MediaRecord* record, int flags);
    // Like FormatEntryText with the parts chosen by LE_ARTIST, LE_TITLE, LE_ALBUM and LE_TIME.
    wchar_t* FormatTitleText(const MediaRecord* record, int flags);
    // These only add to the list; each item's data is a new MediaRecord the list then owns.
    void ListTitlesMatching(const MediaRecord* filter, HWND list);
    // From the titles in memory while they hold the library as it is (they follow this
    // program's own writes), else by its statement; the same entries either way.
    void SearchTitles(const wchar_t* text, HWND list);
    // The search by its statement alone, whatever memory holds.
    void SearchTitlesByStatement(const wchar_t* text, HWND list);
    // Reads the library's titles into memory when memory could not follow what changed since
    // they were last read; the search screen calls this when the user pauses.
    void PrepareSearch();
    // Titles in memory for the search (0 before PrepareSearch or when it could not read them).
    size_t SearchIndexSize() const { return searchIndex_.Size(); }
    void ListLevel(const MediaRecord* filter, HWND list);
    // Appends at most one title to the queue; *cursor is the caller's between calls.
    void PickAutoplayTitle(int shuffle, int* cursor, HWND queue);
    void AddScore(MediaRecord* record, int delta);
    // Runs a query whose rows (at most 14 columns, column i = record word i) become list
    // entries made with the entry flags. Returns the SQLite result code.
    int ListRows(const char* sql, HWND list, int flags, bool retried = true);

    // ---- Now-playing list, history and stations (Playing.cpp), config connection ----
    // Appends the queue saved at the last exit to the list, then empties the saved queue.
    void LoadPlayingList(HWND queue);
    // The same in two steps. Emptying the saved queue is a synced write of the configuration
    // file, which the start-up need not wait for: ReadPlayingList only appends, and
    // EmptyReadPlayingList empties what it read, unless a save of the queue has replaced it
    // since. A queue read and not yet emptied is emptied when the store closes.
    void ReadPlayingList(HWND queue);
    void EmptyReadPlayingList();
    // records: null-terminated, in queue order; titles taken from the history are skipped.
    void SavePlayingList(MediaRecord* const* records);
    // Writes the resume point in one transaction: all of it, or (a statement failed, the power
    // went) the point saved before stays whole. 1 written, 0 not; report shows what failed.
    int SavePlayerState(const PlayerResumePoint& point, bool report);
    // Appends the title to the history, which keeps the newest kHistoryKept rows.
    void AddHistory(const MediaRecord* record);
    // The title played before record (or the newest one when record is not from the
    // history) as a new record the caller owns; null when there is none.
    MediaRecord* PreviousFromHistory(const MediaRecord* record);
    // Station names with their channel as item data, in the order they were saved.
    void LoadStations(HWND stations);
    // Replaces the saved stations by the list's items and empties the list.
    void SaveStations(HWND stations);

    // " [m:ss]" or " [h:mm:ss]"; empty for 0 seconds.
    static std::wstring PlayTimeText(uint32_t seconds);
    // The next autoplay candidate id: uniformly random in min .. max (r1, r2 from rand(),
    // 0 to 32767 each) or the cursor's successor, wrapping to min after max.
    static int AutoplayCandidate(int shuffle, int cursor, int min, int max, int r1, int r2);

private:
    std::wstring TitleText(const MediaRecord* record, bool artist, bool title, bool album, bool time);
    int ChangeRoot(int add, const wchar_t* folder);
    // The field text as a string; empty when there is none.
    std::wstring FieldText(const MediaRecord* record, int field);

    void Init(const char* folder);
    int Open(const char* path, SqliteConnection& connection);
    void OpenLibrary();
    void OpenConfiguration();
    // Before a data file is opened: a damaged one is set aside (one box says so), a read-only
    // one is announced once. False when a damaged file could not be set aside: it is not to
    // be opened. blank: the file is a database without tables, to be given its schema. roots:
    // the library folders a damaged library still showed.
    bool PrepareDataFile(const char* path, bool library, bool& blank, std::vector<std::string>& roots);
    void CreateLibrarySchema();
    void SeedGenres();

    static int WaitAnsweringSentMessages(void* self, int count);
    // The scanner connection's busy wait: SQLite's own timeout schedule, kScannerBusyTimeoutMs
    // in all, cut short by InterruptScannerWork.
    static int ScannerBusyWait(void* self, int count);
    // A kept statement of db from statements; null when there is no connection, or when it
    // cannot be prepared (shown).
    static sqlite3_stmt* Kept(StatementTable& statements, sqlite3* db, StatementId id);
    // One step under the busy-retry rule: SQLITE_ROW, SQLITE_DONE or the error (shown).
    static int StepRow(sqlite3_stmt* statement);
    // The same without showing the error.
    static int StepRetry(sqlite3_stmt* statement);
    // LookupOrInsertValue with its two statements taken from (and kept in) statements.
    static int LookupValue(sqlite3* db, StatementTable& statements, StatementId lookup, StatementId insert,
                           const char* text);
    // complete: every value the scan writes was written (nothing failed or was left out).
    int StoreScannedRow(sqlite3* db, const char* artist, const char* album, const char* title, int genre, int year,
                        const char* path, int track, unsigned long hash, bool& complete);
    // The longest registered root that contains the file at path, 0 when none does; false
    // when a statement failed. Kept for the path's folder while the transaction lasts.
    bool RootOfPath(sqlite3* db, const char* path, int& root);
    // Notes what the Scanner saw of a stored file. False only when its failure took the row
    // written before it away (a full disk rolled the transaction back).
    bool NoteSeen(sqlite3* db, const char* path, const FileStamp& stamp, unsigned long hash);
    void CloseUserConnection();
    void CloseScannerConnection();
    // True when the search index holds the library as it is; when it does not and reread
    // is set, reads it again first (false when it cannot be read).
    bool FillSearchIndex(bool reread);
    // Reads every title and value text into the (empty) search index; false when they could
    // not all be read.
    bool ReadSearchIndex(sqlite3* db);
    // Reads again the rows of the held tables named in changes; false when one could not be
    // read or held.
    bool ApplySearchChanges(sqlite3* db, HeldChanges& changes);
    // The entry text of a title from the texts in memory, as FormatEntryText makes it.
    std::wstring EntryTextFromMemory(const SearchIndex::Row& row);
    // The scanner connection's hooks, which tell the search what the Scanner changed.
    static int OnScannerCommit(void* self);
    static void OnScannerRollback(void* self);
    static void OnScannerRowChange(void* self, int operation, const char* database, const char* table,
                                   long long rowid);
    // The user connection's, which tell it what this thread changed.
    static void OnUserRollback(void* self);
    static void OnUserRowChange(void* self, int operation, const char* database, const char* table,
                                long long rowid);
    // Scanner thread, at the points where a transaction the scanner connection ran has ended
    // for certain (committed or rolled back): what it published can be read now.
    void ScannerSettled();

    // The statements every list row runs, on the user connection, and those the Scanner
    // runs for every file, on its own; each kept until its connection closes.
    StatementTable userStatements_;
    StatementTable scannerStatements_;
    SearchIndex searchIndex_;

    // What the Scanner's connection changed, handed to the user-interface thread without a
    // lock: each commit pushes the rows its transaction changed onto a list the search takes
    // whole. A commit is published before it is done (its hook runs first) and its rows may
    // not be visible yet, so each batch carries a number, and the search reads its rows only
    // once the Scanner thread has said that every batch up to that number is settled.
    struct ScannerBatch {
        HeldChanges changes;
        unsigned long long number = 0;
        bool overflow = false;  // more rows than the journal keeps: memory must be read again
        ScannerBatch* next = nullptr;
    };
    std::atomic<ScannerBatch*> scannerBatches_{nullptr};
    std::atomic<unsigned long long> scannerSettled_{0};
    std::atomic<long long> scannerJournalIds_{0};  // ids published and not taken yet
    std::atomic<bool> scannerJournalLost_{false};  // a batch could not be published
    // Scanner thread only: the rows changed by its open transaction (kept until it has ended,
    // so a commit that is tried again publishes them all again), the last batch's number, and
    // whether the update being run writes back what the row held.
    HeldChanges scannerPending_;
    unsigned long long scannerPublished_ = 0;
    bool updateKeepsRow_ = false;
    // User-interface thread: batches taken but not settled yet; the user connection's own
    // changes since the search index was last brought up to date, and how many row changes
    // its hook saw (a change it did not see makes the count differ from SQLite's).
    std::vector<ScannerBatch> unsettled_;
    HeldChanges userChanges_;
    long long userHookChanges_ = 0;
    bool userRolledBack_ = false;
    // A change memory cannot follow was seen: only reading every text again helps.
    bool searchMustRead_ = false;
    // The saved queue was read whole and is still on file, waiting to be emptied.
    bool savedQueueRead_ = false;
    // Scanner thread only: answers of its open transaction (see ScanMemo).
    ScanMemo scanMemo_;

    int scannerWriteError_ = 0;  // Scanner thread only
    std::atomic<bool> scannerInterrupted_{false};
    std::atomic<ULONGLONG> userBusyAt_{0};
    ULONGLONG userBusySince_ = 0;
    char folder_[kPathMax] = {};
    char libraryPath_[kPathMax] = {};
    char configPath_[kPathMax] = {};
    char vfs_[64] = {};
    SqliteConnection user_;
    SqliteConnection scanner_;
    SqliteConnection config_;
};
