// When the count report goes out, step by step on a clock of the test's own.
#include "scanner/CountReport.h"
#include <gtest/gtest.h>
#include <string>

namespace {

ULONGLONG gNowUs = 0;
ULONGLONG TestClock() { return gNowUs; }

enum Event {
    kCounted,  // a file was handled, or a reset (0, 0)
    kStep,     // a step of the walk without a file: held-back counts go out once due
    kStop,     // the walk ends, or stops for a box or a clean-up: held-back counts go out
};

struct Row {
    ULONGLONG at;
    Event event;
    unsigned long added, updated;  // for kCounted
    bool sent;                     // a report goes out
    unsigned long sentAdded, sentUpdated;
    ULONGLONG returnsAt;           // when the receiver is done with it (0: at once)
};

// One busy period after another, with a receiver that is slow once.
const Row kRows[] = {
    {0, kCounted, 0, 0, true, 0, 0, 0},            // the reset goes out at once
    {1000, kCounted, 1, 0, false, 0, 0, 0},        // held back: 1 ms after the last report
    {14999, kCounted, 2, 0, false, 0, 0, 0},
    {15000, kStep, 0, 0, true, 2, 0, 0},           // the interval has passed: the newest counts
    {16000, kCounted, 3, 0, false, 0, 0, 0},
    {30000, kCounted, 4, 0, true, 4, 0, 38000},    // the receiver takes 8 ms over it
    {45000, kCounted, 5, 0, false, 0, 0, 0},       // 15 ms after the send, but 7 ms after its end
    {52999, kStep, 0, 0, false, 0, 0, 0},
    {53000, kStep, 0, 0, true, 5, 0, 0},
    {54000, kStep, 0, 0, false, 0, 0, 0},          // nothing held back
    {55000, kCounted, 5, 1, false, 0, 0, 0},
    {56000, kStop, 0, 0, true, 5, 1, 0},           // the walk ends: exact at once
    {56500, kStop, 0, 0, false, 0, 0, 0},          // nothing held back, nothing sent twice
    {57000, kCounted, 0, 0, true, 0, 0, 0},        // the next request's reset, 1 ms later
    {58000, kCounted, 0, 1, false, 0, 0, 0},
    {58500, kStep, 0, 0, false, 0, 0, 0},
    {59000, kStop, 0, 0, true, 0, 1, 0},           // a message box: exact before it shows
    {60000, kCounted, 0, 2, false, 0, 0, 0},
    {60000 + kCountReportUs, kCounted, 0, 3, true, 0, 3, 0},
};

TEST(CountReport, HeldBackWithinTheIntervalExactWhenTheWalkStops) {
    gNowUs = 0;
    CountReport report(&TestClock);
    for (size_t i = 0; i < sizeof kRows / sizeof kRows[0]; ++i) {
        const Row& row = kRows[i];
        SCOPED_TRACE(testing::Message() << "row " << i << " at " << row.at << " us");
        gNowUs = row.at;
        bool send = false;
        switch (row.event) {
        case kCounted:
            send = report.Counted(row.added, row.updated);
            break;
        case kStep:
            send = report.Due();
            break;
        case kStop:
            send = report.Pending();
            break;
        }
        ASSERT_EQ(row.sent, send);
        if (!send) continue;
        EXPECT_EQ(row.sentAdded, report.Added());
        EXPECT_EQ(row.sentUpdated, report.Updated());
        if (row.returnsAt) gNowUs = row.returnsAt;
        report.Sent();
        EXPECT_FALSE(report.Pending());
    }
}

// A busy period's counts: files stored, files skipped, and a commit the library refused,
// whose files leave the stored counts for the skipped ones.
TEST(ScanTally, LostFilesMoveFromStoredToSkippedAndTheMostCommonReasonLeads) {
    ScanTally tally;
    EXPECT_EQ(FileOutcome::kAdded, tally.MainReason());  // nothing skipped
    for (FileOutcome o : {FileOutcome::kAdded, FileOutcome::kAdded, FileOutcome::kAdded, FileOutcome::kUpdated,
                          FileOutcome::kUpdated, FileOutcome::kEmpty, FileOutcome::kPathTooLong,
                          FileOutcome::kPathTooLong})
        tally.Count(o);
    EXPECT_EQ(3ul, tally.Added());
    EXPECT_EQ(2ul, tally.Updated());
    EXPECT_EQ(3ul, tally.Skipped());
    EXPECT_EQ(FileOutcome::kPathTooLong, tally.MainReason());
    tally.Lost(2, 1, FileOutcome::kNoSpace);
    EXPECT_EQ(1ul, tally.Added());
    EXPECT_EQ(1ul, tally.Updated());
    EXPECT_EQ(6ul, tally.Skipped());
    EXPECT_EQ(FileOutcome::kNoSpace, tally.MainReason());
    // More lost than were counted (a loss reported twice) never wraps round.
    tally.Lost(5, 5, FileOutcome::kNoSpace);
    EXPECT_EQ(0ul, tally.Added());
    EXPECT_EQ(0ul, tally.Updated());
    EXPECT_EQ(8ul, tally.Skipped());
    tally.Reset();
    EXPECT_EQ(0ul, tally.Skipped());
    EXPECT_EQ(FileOutcome::kAdded, tally.MainReason());
}

}  // namespace

// The folder the walk entered shares the counts' pace: one report per interval, the two in
// turn when both changed; the first folder after a reset at once; both exact at a stop.
struct FolderRow {
    ULONGLONG at;
    Event event;
    const wchar_t* folder;         // kCounted with a folder: the walk entered it
    unsigned long added, updated;  // kCounted without a folder
    const wchar_t* sent;           // what goes out, in order: "F <folder>" and "C <added> <updated>", ";" between
};

const FolderRow kFolderRows[] = {
    {0, kCounted, nullptr, 0, 0, L"C 0 0"},  // a request reached an idle Scanner
    {100, kCounted, L"R", 0, 0, L"F R"},     // the folder it walks follows at once
    {200, kCounted, nullptr, 1, 0, L""},
    {300, kCounted, L"R\\A", 0, 0, L""},
    {15100, kStep, nullptr, 0, 0, L"C 1 0"},  // both held back, the folder went last: the counts
    {15200, kCounted, L"R\\B", 0, 0, L""},
    {15300, kCounted, nullptr, 2, 0, L""},
    {30100, kStep, nullptr, 0, 0, L"F R\\B"},  // then the folder
    {30200, kCounted, L"R", 0, 0, L""},
    {45100, kStep, nullptr, 0, 0, L"C 2 0"},
    {46000, kStop, nullptr, 0, 0, L"F R"},  // the walk ends: the last folder, exact at once
    {46100, kStop, nullptr, 0, 0, L""},
    {47000, kCounted, L"R\\C", 0, 0, L""},  // no reset before it: paced
    {47100, kCounted, nullptr, 2, 1, L""},
    {48000, kStop, nullptr, 0, 0, L"F R\\C;C 2 1"},  // a box: both exact before it shows
};

TEST(CountReport, FolderReportsShareThePaceAndAreExactWhenTheWalkStops) {
    gNowUs = 0;
    CountReport report(&TestClock);
    for (size_t i = 0; i < sizeof kFolderRows / sizeof kFolderRows[0]; ++i) {
        const FolderRow& row = kFolderRows[i];
        SCOPED_TRACE(testing::Message() << "row " << i << " at " << row.at << " us");
        gNowUs = row.at;
        std::wstring sent;
        auto send = [&](bool folder) {
            if (!sent.empty()) sent += L";";
            if (folder) {
                sent += std::wstring(L"F ") + report.Folder();
                report.FolderSent();
            } else {
                sent += L"C " + std::to_wstring(report.Added()) + L" " + std::to_wstring(report.Updated());
                report.Sent();
            }
        };
        bool due = false;
        if (row.event == kCounted)
            due = row.folder ? report.Entered(row.folder) : report.Counted(row.added, row.updated);
        else if (row.event == kStep)
            due = report.Due();
        if (due) send(report.FolderNext());
        if (row.event == kStop) {
            if (report.FolderPending()) send(true);
            if (report.Pending()) send(false);
        }
        EXPECT_EQ(std::wstring(row.sent), sent);
    }
}
