// When the count report goes out, step by step on a clock of the test's own.
#include "scanner/CountReport.h"
#include <gtest/gtest.h>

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
