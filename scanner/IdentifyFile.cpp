#include "library/LibraryStore.h"
#include "scanner/MediaFiles.h"

namespace {

// All statements of one file in one transaction: the store takes and drops the file lock
// once instead of for each of its dozen statements, which triples the scan rate. Nothing
// else happens inside it (no file reading, no report to a window), so the lock is held for
// the store's own statements only.
class FileTransaction {
public:
    explicit FileTransaction(sqlite3* db) : db_(db) {
        if (db_) open_ = LibraryStore::ExecRetry(db_, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    virtual ~FileTransaction() {
        if (!open_) return;
        char* error = nullptr;
        if (LibraryStore::ExecRetry(db_, "COMMIT;", nullptr, nullptr, &error) != SQLITE_OK) {
            LibraryStore::ReportDbError(&error);
            sqlite3_exec(db_, "ROLLBACK;", nullptr, nullptr, nullptr);
        }
    }
    FileTransaction(const FileTransaction&) = delete;
    FileTransaction& operator=(const FileTransaction&) = delete;

private:
    sqlite3* db_;
    bool open_ = false;
};

}  // namespace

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
