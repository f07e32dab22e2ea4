// When the player writes its resume point, driven second by second with a clock of the test's.
#include "playback/SaveSchedule.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

enum EventKind { kStart, kPause, kResume, kQueued, kDiskFull, kDiskBack };
struct Event {
    int at;  // seconds
    EventKind kind;
};

// A player polling the schedule once a second, as the time panel's timer does: a title's
// position grows while it runs, and each write that is asked for is recorded as
// "t=<second> title=<n> at=<position> <ok|failed>[ shown]".
std::vector<std::string> Simulate(const std::vector<Event>& events, int seconds) {
    SaveSchedule schedule(30000, 1000);
    std::vector<std::string> writes;
    PlayerResumePoint point;
    bool playing = false, diskOk = true;
    for (int t = 0; t <= seconds; ++t) {
        if (playing) ++point.position;
        for (const Event& e : events) {
            if (e.at != t) continue;
            switch (e.kind) {
            case kStart:
                ++point.media;
                point.position = 0;
                playing = true;
                schedule.Request();
                break;
            case kPause: playing = false; break;
            case kResume: playing = true; break;
            case kQueued:
                point.queue.push_back(100 + t);
                point.writeQueue = true;
                break;
            case kDiskFull: diskOk = false; break;
            case kDiskBack: diskOk = true; break;
            }
        }
        const uint64_t now = 1000ull * t;
        if (!schedule.Due(now) || !schedule.NeedsWrite(now, point)) continue;
        const bool shown = !diskOk && schedule.ReportFailure();
        writes.push_back("t=" + std::to_string(t) + " title=" + std::to_string(point.media) +
                         " at=" + std::to_string(point.position) + (diskOk ? " ok" : " failed") + (shown ? " shown" : ""));
        schedule.Written(now, point, diskOk);
    }
    return writes;
}

}  // namespace

TEST(SaveScheduleTest, WritesAtTitleStartsAndEveryHalfMinuteOfChangeOnly) {
    const std::vector<Event> events = {
        {5, kStart},                  // nothing before: nothing of this run to keep
        {40, kStart},                 // the next title, five seconds after the periodic write
        {50, kPause},                 // paused with 10 s played since the start's write
        {110, kQueued},               // the queue changes while paused
        {131, kDiskFull}, {135, kResume}, {155, kPause},
        {195, kDiskBack},
    };
    const std::vector<std::string> expected = {
        "t=5 title=1 at=0 ok",
        "t=35 title=1 at=30 ok",      // 30 s of play: the position
        "t=40 title=2 at=0 ok",
        "t=70 title=2 at=10 ok",      // what was played before the pause; t=100 writes nothing
        "t=130 title=2 at=10 ok",     // the new queue row, half a minute after the unchanged look
        "t=160 title=2 at=30 failed shown",
        "t=190 title=2 at=30 failed", // unchanged since, but never written: tried again, told once
        "t=220 title=2 at=30 ok",     // and nothing more while paused
    };
    EXPECT_EQ(Simulate(events, 260), expected);
}

TEST(SaveScheduleTest, APollDuringAWriteWaitsForItsOutcome) {
    // A failed write shows a box, whose message loop runs the timers; the write in hand is
    // not started again from there.
    SaveSchedule schedule(30000, 1000);
    PlayerResumePoint point;
    point.media = 7;
    EXPECT_FALSE(schedule.Due(0));
    schedule.Request();
    ASSERT_TRUE(schedule.NeedsWrite(1000, point));
    schedule.Request();  // the next title starts from inside the box's loop
    EXPECT_FALSE(schedule.Due(2000));
    EXPECT_FALSE(schedule.NeedsWrite(2000, point));
    schedule.Written(3000, point, false);
    // The start that came meanwhile is written next, and its failure is not told again.
    EXPECT_TRUE(schedule.Due(3000));
    point.media = 8;
    ASSERT_TRUE(schedule.NeedsWrite(3000, point));
    EXPECT_FALSE(schedule.ReportFailure());
    schedule.Written(3000, point, true);
    EXPECT_TRUE(schedule.ReportFailure());
    EXPECT_FALSE(schedule.Due(32000));
    EXPECT_TRUE(schedule.Due(33000));
    EXPECT_FALSE(schedule.NeedsWrite(33000, point));
}
