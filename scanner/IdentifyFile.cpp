#include "library/LibraryStore.h"
#include "scanner/MediaFiles.h"
#include "scanner/ScanBatch.h"

namespace {

ULONGLONG TickClock() { return GetTickCount64(); }

// All statements of one file in one transaction, unless the Scanner's batch already holds
// one: the store takes and drops the file lock once instead of for each of its dozen
// statements.
class FileTransaction {
public:
    explicit FileTransaction(LibraryStore* store) : store_(store) {
        if (!store_->ScannerWriteOpen()) open_ = store_->BeginScannerWrite();
    }
    virtual ~FileTransaction() {
        if (open_) store_->CommitScannerWrite();
    }
    FileTransaction(const FileTransaction&) = delete;
    FileTransaction& operator=(const FileTransaction&) = delete;

private:
    LibraryStore* store_;
    bool open_ = false;
};

}  // namespace

ScanBatch::ScanBatch(LibraryStore* store, Clock clock) : store_(store), clock_(clock ? clock : &TickClock) {}

ScanBatch::~ScanBatch() { Finish(); }

void ScanBatch::Enter() {
    if (open_ || !store_) return;
    open_ = store_->BeginScannerWrite();
    openedAt_ = clock_();
}

bool ScanBatch::Checkpoint() { return open_ && clock_() - openedAt_ >= kScanBatchMs && Finish(); }

bool ScanBatch::Finish() {
    if (!open_) return false;
    open_ = false;
    store_->CommitScannerWrite();
    return true;
}

bool StoreScannedMedia(LibraryStore* store, const ScannedFile& file, bool video) {
    if (!store) return false;
    const TagValues& t = file.tags;
    const char* artist = video ? "Video" : t.artist;
    const char* album = video ? "Video" : t.album;
    FileTransaction transaction(store);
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
