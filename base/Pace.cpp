/*
 * Turns the performance counter into microseconds, and lets Pace compare the time since its last
 * Happened with its interval.
 */
#include "base/Pace.h"

ULONGLONG MicrosecondClock() {
    // The frequency is read once; a failed query falls back to 1 so the division below never
    // divides by zero.
    static const LONGLONG frequency = [] {
        LARGE_INTEGER f;
        return QueryPerformanceFrequency(&f) && f.QuadPart > 0 ? f.QuadPart : 1;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    const ULONGLONG ticks = static_cast<ULONGLONG>(now.QuadPart);
    const ULONGLONG f = static_cast<ULONGLONG>(frequency);
    // Splitting the ticks into whole seconds and a remainder keeps ticks * 1000000 from
    // overflowing. At 10 MHz, 25,000,000 ticks give 2 * 1,000,000 + 5,000,000 * 1,000,000 /
    // 10,000,000 = 2,500,000.
    return ticks / f * 1000000ull + ticks % f * 1000000ull / f;
}

Pace::Pace(ULONGLONG intervalUs, Clock clock) : clock_(clock ? clock : &MicrosecondClock), intervalUs_(intervalUs) {}

ULONGLONG Pace::Wait() const {
    if (!before_) return 0;
    const ULONGLONG since = clock_() - at_;
    // With an interval of 15000 and 4000 passed, 11000 remain.
    return since >= intervalUs_ ? 0 : intervalUs_ - since;
}

void Pace::Happened() {
    before_ = true;
    at_ = clock_();
}
