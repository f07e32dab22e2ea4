/*
 * Groups the Scanner's writes into one transaction. Enter opens it and notes the clock, Stored
 * counts each file put into it, and Checkpoint or Finish commits it. When a commit fails with
 * files in it, their counts and the reason move to the lost tallies, and TakeLost hands them over
 * and clears them.
 */
#include "scanner/ScanBatch.h"
#include "library/LibraryStore.h"

namespace {
ULONGLONG TickClock() { return GetTickCount64(); }
}  // namespace

FileOutcome StoreFailure(LibraryStore* store) {
    return store && store->ScannerDiskFull() ? FileOutcome::kNoSpace : FileOutcome::kNotStored;
}

ScanBatch::ScanBatch(LibraryStore* store, Clock clock) : store_(store), clock_(clock ? clock : &TickClock) {}

ScanBatch::~ScanBatch() { Finish(); }

void ScanBatch::Enter() {
    if (open_ || !store_) return;
    open_ = store_->BeginScannerWrite();
    openedAt_ = clock_();
}

// Example: opened at 1000 ms, clock at 1250 gives 250 ≥ kScanBatchMs, so it commits; at 1249 it
// stays open.
bool ScanBatch::Checkpoint() { return open_ && clock_() - openedAt_ >= kScanBatchMs && Finish(); }

bool ScanBatch::Finish() {
    if (!open_) return false;
    open_ = false;
    // A failed commit with no files in it loses nothing, so an earlier reason is kept.
    if (!store_->CommitScannerWrite() && added_ + updated_ > 0) {
        lostAdded_ += added_;
        lostUpdated_ += updated_;
        lostReason_ = StoreFailure(store_);
    }
    added_ = updated_ = 0;
    return true;
}

void ScanBatch::Stored(FileOutcome outcome) {
    if (!open_) return;
    if (outcome == FileOutcome::kAdded) ++added_;
    if (outcome == FileOutcome::kUpdated) ++updated_;
}

bool ScanBatch::TakeLost(unsigned long& added, unsigned long& updated, FileOutcome& reason) {
    if (lostAdded_ + lostUpdated_ == 0) return false;
    added = lostAdded_;
    updated = lostUpdated_;
    reason = lostReason_;
    lostAdded_ = lostUpdated_ = 0;
    return true;
}
