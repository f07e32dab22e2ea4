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
    if (reset_ && pending_) return true;
    if (folderAtOnce_ && folderPending_) return true;
    return (pending_ || folderPending_) && pace_.Wait() == 0;
}

bool CountReport::FolderNext() const {
    if (!folderPending_ || (reset_ && pending_)) return false;
    return folderAtOnce_ || !pending_ || !folderLast_;
}

void CountReport::Sent() {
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
