/*
 * Decides when the Scanner's count and folder reports go out, and keeps the per-outcome counts of
 * one busy period. Counted and Entered store the newest values and ask Due; the caller sends the
 * report FolderNext picks, then calls Sent or FolderSent, which restart the Pace interval. A reset
 * lets its counts out at once and then lets the next folder out at once too. ScanTally keeps one
 * counter per FileOutcome, indexed by the enum's value.
 */
#include "scanner/CountReport.h"

CountReport::CountReport(Pace::Clock clock, ULONGLONG intervalUs) : pace_(intervalUs, clock) {}

bool CountReport::Counted(unsigned long added, unsigned long updated) {
    added_ = added;
    updated_ = updated;
    pending_ = true;
    // Each file raises one of the two, so both are 0 only when a request reset them.
    if (added == 0 && updated == 0) reset_ = true;
    return Due();
}

bool CountReport::Entered(const wchar_t* folder) {
    folder_ = folder ? folder : L"";
    folderPending_ = true;
    return Due();
}

bool CountReport::Due() const {
    // A reset's counts go out before anything else, without waiting for the interval.
    if (reset_ && pending_) return true;
    if (folderAtOnce_ && folderPending_) return true;
    return (pending_ || folderPending_) && pace_.Wait() == 0;
}

bool CountReport::FolderNext() const {
    if (!folderPending_ || (reset_ && pending_)) return false;
    // With both held back and no reset, the two take turns: after a folder report the counts go
    // next, after a counts report the folder does.
    return folderAtOnce_ || !pending_ || !folderLast_;
}

void CountReport::Sent() {
    // The reset has just gone out, so the next folder is also let out without waiting.
    if (reset_) folderAtOnce_ = true;
    pending_ = reset_ = false;
    folderLast_ = false;
    pace_.Happened();
}

void CountReport::FolderSent() {
    folderPending_ = folderAtOnce_ = false;
    folderLast_ = true;
    pace_.Happened();
}

const wchar_t* SkipReasonText(FileOutcome outcome) {
    switch (outcome) {
    case FileOutcome::kEmpty:
        return L"empty";
    case FileOutcome::kPathTooLong:
        return L"path too long";
    case FileOutcome::kUnreadable:
        return L"unreadable";
    case FileOutcome::kNoSpace:
        return L"no space";
    case FileOutcome::kNotStored:
        return L"not stored";
    default:
        return L"";
    }
}

void ScanTally::Reset() {
    for (unsigned long& n : counts_) n = 0;
}

void ScanTally::Count(FileOutcome outcome) { ++counts_[static_cast<int>(outcome)]; }

void ScanTally::Lost(unsigned long added, unsigned long updated, FileOutcome reason) {
    unsigned long& a = counts_[static_cast<int>(FileOutcome::kAdded)];
    unsigned long& u = counts_[static_cast<int>(FileOutcome::kUpdated)];
    // Clamped so the unsigned subtraction cannot wrap. For example, with a at 3 and added at 5,
    // only 3 are taken back, and only those 3 move to the reason.
    if (added > a) added = a;
    if (updated > u) updated = u;
    a -= added;
    u -= updated;
    // When the reason is not a skip, the files are only taken off and are counted nowhere.
    if (IsSkipped(reason)) counts_[static_cast<int>(reason)] += added + updated;
}

unsigned long ScanTally::Skipped() const {
    unsigned long n = 0;
    for (int i = 0; i < kFileOutcomes; ++i)
        if (IsSkipped(static_cast<FileOutcome>(i))) n += counts_[i];
    return n;
}

FileOutcome ScanTally::MainReason() const {
    // Starting at kAdded with most at 0 means the result stays kAdded when nothing was skipped;
    // the strict comparison keeps the first of equal counts.
    FileOutcome main = FileOutcome::kAdded;
    unsigned long most = 0;
    for (int i = 0; i < kFileOutcomes; ++i) {
        const FileOutcome outcome = static_cast<FileOutcome>(i);
        if (IsSkipped(outcome) && counts_[i] > most) {
            most = counts_[i];
            main = outcome;
        }
    }
    return main;
}
