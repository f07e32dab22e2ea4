#include "scanner/CountReport.h"

ULONGLONG CountReportClock() {
    static const LONGLONG frequency = [] {
        LARGE_INTEGER f;
        return QueryPerformanceFrequency(&f) && f.QuadPart > 0 ? f.QuadPart : 1;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    const ULONGLONG ticks = static_cast<ULONGLONG>(now.QuadPart);
    const ULONGLONG f = static_cast<ULONGLONG>(frequency);
    return ticks / f * 1000000ull + ticks % f * 1000000ull / f;
}

CountReport::CountReport(Clock clock, ULONGLONG intervalUs)
    : clock_(clock ? clock : &CountReportClock), intervalUs_(intervalUs) {}

bool CountReport::Counted(unsigned long added, unsigned long updated) {
    added_ = added;
    updated_ = updated;
    pending_ = true;
    // Each file raises one of the two, so both are 0 only when a request reset them.
    if (added == 0 && updated == 0) reset_ = true;
    return Due();
}

bool CountReport::Due() const {
    return pending_ && (reset_ || !sentBefore_ || clock_() - sentAt_ >= intervalUs_);
}

void CountReport::Sent() {
    pending_ = reset_ = false;
    sentBefore_ = true;
    sentAt_ = clock_();
}
