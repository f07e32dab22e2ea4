/*
 * Runs this thread's message loop from the tests: PumpPending empties the queue once, PumpUntil
 * repeats that while polling done() up to a deadline, and PumpFor is PumpUntil with a condition
 * that never holds.
 */
#include "tests/support/Pump.h"

void PumpPending() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    for (;;) {
        PumpPending();
        if (done()) return true;
        const ULONGLONG now = GetTickCount64();
        if (now >= end) return false;
        const ULONGLONG left = end - now;
        // The wait wakes on any new input or after at most 10 ms, and never past the deadline, so
        // done() is checked again at least every 10 ms even when no message comes.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(left < 10 ? left : 10), QS_ALLINPUT);
    }
}

void PumpFor(DWORD ms) {
    PumpUntil([] { return false; }, ms);
}
