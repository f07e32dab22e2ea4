#pragma once
// When the Scanner's reports (SCN_COUNTS, SCN_FOLDER) go out. Each report is a synchronous
// send to the user-interface thread, a round trip through the Wine server that costs about as
// much as storing a small file (a folder report of a walk through album folders cost more
// than mpd's whole update of the tree), while a person sees the screen change at most once
// per refresh. So while the walk goes on, one report goes out at most once per interval: the
// newest counts or the newest folder, in turn when both changed. A reset goes out at once,
// and so does the first folder after it (a request reached an idle Scanner: the screen shows
// 0 and 0, then the folder being walked); whatever is held back goes out whenever the walk
// ends or stops (a message box, a clean-up between two steps), so the screen is then exact.
#include "base/Pace.h"
#include <string>
#include <windows.h>

constexpr ULONGLONG kCountReportUs = kFrameUs;  // microseconds between two reports during a walk

class CountReport {
public:
    // clock: MicrosecondClock unless a test wants another.
    explicit CountReport(Pace::Clock clock = nullptr, ULONGLONG intervalUs = kCountReportUs);

    // The counts after a file, or 0 and 0 at a reset. True when a report is to go out now: a
    // reset always, other counts once the interval since the last report has passed.
    bool Counted(unsigned long added, unsigned long updated);
    // The walk entered a folder. True when a report is to go out now.
    bool Entered(const wchar_t* folder);
    // Something is held back and the interval has passed since the last report.
    bool Due() const;
    // Which report goes out when one is due: the folder (true) or the counts.
    bool FolderNext() const;
    // Counts are held back (when the walk ends or stops they go out whatever the interval).
    bool Pending() const { return pending_; }
    bool FolderPending() const { return folderPending_; }
    // The report went out. Called once the send has returned: the interval runs from the end
    // of the last report, so the receiver always has it to itself, however long it took.
    void Sent();
    void FolderSent();

    unsigned long Added() const { return added_; }
    unsigned long Updated() const { return updated_; }
    const wchar_t* Folder() const { return folder_.c_str(); }

private:
    Pace pace_;
    unsigned long added_ = 0;
    unsigned long updated_ = 0;
    std::wstring folder_;
    bool pending_ = false;
    bool reset_ = false;
    bool folderPending_ = false;
    bool folderAtOnce_ = false;  // the first folder after a reset
    bool folderLast_ = false;    // the last report was a folder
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
