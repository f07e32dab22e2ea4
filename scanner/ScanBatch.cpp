#include "scanner/ScanBatch.h"
#include "library/LibraryStore.h"

namespace {
ULONGLONG TickClock() { return GetTickCount64(); }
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
