#pragma once
// When the Scanner's count report (SCN_COUNTS) goes out. Each report is a synchronous send to
// the user-interface thread, a round trip through the Wine server that costs about as much as
// storing a small file, while a person sees the counts change at most once per screen
// refresh. So while files are handled the counts go out at most once per interval; a reset
// goes out at once, and counts held back go out whenever the walk ends or stops (a message
// box, a clean-up between two steps), so the counts shown are then exact.
#include "base/Pace.h"
#include <windows.h>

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

// What became of one media file the walk met: stored (new, or already known by its hash), or
// skipped, and why.
enum class FileOutcome {
    kAdded,
    kUpdated,
    kEmpty,        // nothing in it to identify it by
    kPathTooLong,  // its path does not fit what the library keeps
    kUnreadable,   // it could not be opened or read
    kNoSpace,      // the library's disk is full
    kNotStored,    // the library refused it for another reason
};
constexpr int kFileOutcomes = 7;

inline bool IsSkipped(FileOutcome outcome) { return outcome != FileOutcome::kAdded && outcome != FileOutcome::kUpdated; }

// The status line's words for a reason (an outcome that is a skip); empty for the others.
const wchar_t* SkipReasonText(FileOutcome outcome);

// The counts of one busy period of the Scanner: only files that reached the library count as
// added or updated. Files of a write that was then lost (a commit refused by a full disk) are
// taken back out and counted as skipped.
class ScanTally {
public:
    void Reset();
    void Count(FileOutcome outcome);
    // Files counted as added and updated that never reached the library after all.
    void Lost(unsigned long added, unsigned long updated, FileOutcome reason);

    unsigned long Added() const { return of(FileOutcome::kAdded); }
    unsigned long Updated() const { return of(FileOutcome::kUpdated); }
    unsigned long Skipped() const;
    // The reason most files were skipped for (the first of equals); kAdded when none was.
    FileOutcome MainReason() const;

private:
    unsigned long of(FileOutcome outcome) const { return counts_[static_cast<int>(outcome)]; }
    unsigned long counts_[kFileOutcomes] = {};
};
