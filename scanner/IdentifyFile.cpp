#include "library/LibraryStore.h"
#include "scanner/MediaFiles.h"
#include "scanner/ScanBatch.h"

namespace {

ULONGLONG TickClock() { return GetTickCount64(); }

// Ends the transaction of the connection; when the commit fails, what was written is rolled
// back and then the error is shown: a box shown with the transaction still open would keep
// every user-side write waiting until it is answered.
void CommitReported(sqlite3* db) {
    char* error = nullptr;
    if (LibraryStore::ExecRetry(db, "COMMIT;", nullptr, nullptr, &error) != SQLITE_OK) {
        sqlite3_exec(db, "ROLLBACK;", nullptr, nullptr, nullptr);
        LibraryStore::ReportDbError(&error);
    }
}

// All statements of one file in one transaction, unless the Scanner's batch already holds
// one: the store takes and drops the file lock once instead of for each of its dozen
// statements.
class FileTransaction {
public:
    explicit FileTransaction(sqlite3* db) : db_(db) {
        if (db_ && sqlite3_get_autocommit(db_))
            open_ = LibraryStore::ExecRetry(db_, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    virtual ~FileTransaction() {
        if (open_) CommitReported(db_);
    }
    FileTransaction(const FileTransaction&) = delete;
    FileTransaction& operator=(const FileTransaction&) = delete;

private:
    sqlite3* db_;
    bool open_ = false;
};

}  // namespace

ScanBatch::ScanBatch(sqlite3* db, Clock clock) : db_(db), clock_(clock ? clock : &TickClock) {}

ScanBatch::~ScanBatch() { Finish(); }

void ScanBatch::Enter() {
    if (open_ || !db_) return;
    // Opened without waiting for readers: the lock taken is the one writer's, and the user
    // side goes on reading until the commit.
    open_ = LibraryStore::ExecRetry(db_, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr) == SQLITE_OK;
    openedAt_ = clock_();
}

bool ScanBatch::Checkpoint() { return open_ && clock_() - openedAt_ >= kScanBatchMs && Finish(); }

bool ScanBatch::Finish() {
    if (!open_) return false;
    open_ = false;
    CommitReported(db_);
    return true;
}

bool StoreScannedMedia(LibraryStore* store, const ScannedFile& file, bool video) {
    if (!store) return false;
    const TagValues& t = file.tags;
    const char* artist = video ? "Video" : t.artist;
    const char* album = video ? "Video" : t.album;
    FileTransaction transaction(store->ScannerDb());
    return store->StoreScannedFile(artist, album, t.title, t.genre, YearNumber(t.year), file.path, t.track,
                                   file.hash) != 0;
}

bool IdentifyAudioFile(LibraryStore* store, const wchar_t* folder, const wchar_t* fileName) {
    ScannedFile file;
    return store && PrepareScannedFile(folder, fileName, false, file) && StoreScannedMedia(store, file, false);
}

bool IdentifyVideoFile(LibraryStore* store, const wchar_t* folder, const wchar_t* fileName) {
    ScannedFile file;
    return store && PrepareScannedFile(folder, fileName, true, file) && StoreScannedMedia(store, file, true);
}
