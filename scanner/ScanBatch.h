#pragma once
// The Scanner's writes grouped over several files: one transaction, committed once it has
// been open for kScanBatchMs, at the end of every walk and before anything else the thread
// does with the library. Each file's own transaction costs a journal file made and deleted
// and the file locks taken and dropped, which is most of a file's time under Wine.
#include "scanner/CountReport.h"
#include <windows.h>

class LibraryStore;

// Why the library did not take a file (or a transaction): no space, or another refusal.
FileOutcome StoreFailure(LibraryStore* store);

constexpr ULONGLONG kScanBatchMs = 250;

class ScanBatch {
public:
    typedef ULONGLONG (*Clock)();
    // store: its scanner connection holds the transaction (null: every call does nothing).
    // clock: GetTickCount64 unless a test wants another.
    explicit ScanBatch(LibraryStore* store, Clock clock = nullptr);
    // Commits what is still open.
    virtual ~ScanBatch();
    ScanBatch(const ScanBatch&) = delete;
    ScanBatch& operator=(const ScanBatch&) = delete;

    // Before a file's statements: opens the transaction unless one is open.
    void Enter();
    // Commits when the transaction is kScanBatchMs old or older; true when it did.
    bool Checkpoint();
    // Commits now (end of a walk, before clean-up, before the thread ends); true when a
    // transaction was open.
    bool Finish();
    // Forgets the transaction without a statement: its connection is closed or about to be.
    void Abandon() {
        open_ = false;
        added_ = updated_ = 0;
    }
    bool Open() const { return open_; }

    // A file's rows went into the open transaction (added, or updated).
    void Stored(FileOutcome outcome);
    // Files stored into transactions that then failed to commit, and why; cleared by the call.
    // False when none were lost.
    bool TakeLost(unsigned long& added, unsigned long& updated, FileOutcome& reason);

private:
    LibraryStore* store_;
    Clock clock_;
    bool open_ = false;
    ULONGLONG openedAt_ = 0;
    unsigned long added_ = 0;  // files in the open transaction
    unsigned long updated_ = 0;
    unsigned long lostAdded_ = 0;
    unsigned long lostUpdated_ = 0;
    FileOutcome lostReason_ = FileOutcome::kNotStored;
};
