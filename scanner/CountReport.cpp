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

bool CountReport::Due() const { return pending_ && (reset_ || pace_.Wait() == 0); }

void CountReport::Sent() {
    pending_ = reset_ = false;
    pace_.Happened();
}
