#include "library/LibraryStore.h"
#include "scanner/MediaFiles.h"

namespace {

// All statements of one file in one transaction, unless the Scanner's batch already holds
// one: the store takes and drops the file lock once instead of for each of its dozen
// statements.
class FileTransaction {
public:
    explicit FileTransaction(LibraryStore* store) : store_(store) {
        if (!store_->ScannerWriteOpen()) open_ = store_->BeginScannerWrite();
    }
    virtual ~FileTransaction() { Commit(); }
    // Commits the transaction this object opened; false when that commit failed.
    bool Commit() {
        if (!open_) return true;
        open_ = false;
        return store_->CommitScannerWrite();
    }
    FileTransaction(const FileTransaction&) = delete;
    FileTransaction& operator=(const FileTransaction&) = delete;

private:
    LibraryStore* store_;
    bool open_ = false;
};

}  // namespace

int StoreScannedMedia(LibraryStore* store, const ScannedFile& file, bool video, const FileStamp* seen) {
    if (!store) return -1;
    const TagValues& t = file.tags;
    const char* artist = video ? "Video" : t.artist;
    const char* album = video ? "Video" : t.album;
    FileTransaction transaction(store);
    const int genre = t.genreName[0] ? store->FindOrAddGenre(t.genreName) : t.genre;
    const int stored = store->StoreScannedFile(artist, album, t.title, genre, YearNumber(t.year), file.path, t.track,
                                               file.hash, seen);
    // The file's own transaction must reach the library for the file to count as stored.
    return transaction.Commit() ? stored : -1;
}

bool StoredAsListed(LibraryStore* store, const wchar_t* folder, const WIN32_FIND_DATAW& entry, bool video) {
    char path[kVideoPathBytes];
    // A path that does not fit is never stored, so never noted either.
    return store && FormStoredPath(folder, entry.cFileName, path, video ? kVideoPathBytes : kAudioPathBytes) &&
           store->StoredAsSeen(path, StampOf(entry));
}
