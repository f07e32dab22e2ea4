#pragma once
// When the Scanner's count report (SCN_COUNTS) goes out. Each report is a synchronous send to
// the user-interface thread, a round trip through the Wine server that costs about as much as
// storing a small file, while a person sees the counts change at most once per screen
// refresh. So while files are handled the counts go out at most once per interval; a reset
// goes out at once, and counts held back go out whenever the walk ends or stops (a message
// box, a clean-up between two steps), so the counts shown are then exact.
#include "base/Pace.h"

constexpr ULONGLONG kCountReportUs = kFrameUs;  // microseconds between two reports during a walk

class CountReport {
public:
    // clock: MicrosecondClock unless a test wants another.
    explicit CountReport(Pace::Clock clock = nullptr, ULONGLONG intervalUs = kCountReportUs);

    // The counts after a file, or 0 and 0 at a reset. True when they are to go out now: a
    // reset always, other counts once the interval since the last report has passed.
    bool Counted(unsigned long added, unsigned long updated);
    // Counts are held back and the interval has passed since the last report.
    bool Due() const;
    // Counts are held back (when the walk ends or stops they go out whatever the interval).
    bool Pending() const { return pending_; }
    // The report went out. Called once the send has returned: the interval runs from the end
    // of the last report, so the receiver always has it to itself, however long it took.
    void Sent();

    unsigned long Added() const { return added_; }
    unsigned long Updated() const { return updated_; }

private:
    Pace pace_;
    unsigned long added_ = 0;
    unsigned long updated_ = 0;
    bool pending_ = false;
    bool reset_ = false;
};
