#include "playback/PlayerLayout.h"
#include "playback/TimeTexts.h"
#include "playback/PlaybackGraph.h"
#include "base/Text.h"
#include <gtest/gtest.h>

using namespace player;

TEST(PlayerLayout, UnitFortyEightInA640By400Window) {
    const PlayerUnits u = MakePlayerUnits(48);
    EXPECT_EQ(u.T, 32);
    EXPECT_EQ(u.R, 120);
    struct Want {
        int id, x, y, width, height;
    } const wants[] = {
        // Transport row from y 120 to 167, five equal parts of W - 5B = 400: w5 = 80.
        {kIdPrevious, 0, 120, 80, 48},
        {kIdPlay, 80, 120, 80, 48},
        {kIdStop, 160, 120, 80, 48},
        {kIdPause, 240, 120, 80, 48},
        {kIdNext, 320, 120, 80, 48},
        // Top row, 32 high: the votes at the left, seven square-ish buttons at the right.
        {kIdThumbDown, 0, 0, 72, 32},
        {kIdThumbUp, 72, 0, 72, 32},
        {kIdTrafficAnnouncement, 640 - 7 * 48, 0, 48, 32},
        {kIdHelp, 640 - 48, 0, 48, 32},
        // Queue buttons square, right of the transport row.
        {kIdNotePadRow, 400, 120, 48, 48},
        {kIdClear, 592, 120, 48, 48},
        // The list from y 168 to the bottom.
        {kIdQueue, 0, 168, 640, 400 - 168},
        {kIdSlider, 146, 91, 640 - 144 - 4, 26},
        {kIdTitleLine, 146, 34, 640 - 240 - 4, 38},
        {kIdSpectrum, 640 - 96 - 3, 34, 97, 38},
        {kIdAlbumLine, 146, 71, 640 - 240 - 4, 16},
        {kIdScoreLine, 640 - 96 - 3, 71, 97, 16},
    };
    for (const Want& w : wants) {
        SCOPED_TRACE(w.id);
        ControlPlace p;
        ASSERT_TRUE(PlaceOf(48, 640, 400, w.id, &p));
        EXPECT_EQ(p.x, w.x);
        EXPECT_EQ(p.y, w.y);
        EXPECT_EQ(p.width, w.width);
        EXPECT_EQ(p.height, w.height);
    }
    ControlPlace p;
    EXPECT_FALSE(PlaceOf(48, 640, 400, 1001, &p));
}

TEST(PlayerLayout, NextTakesTheRemainderOfTheTransportRow) {
    // W - 5B = 403 does not divide by five: Next gets the 3 pixels left over.
    ControlPlace prev, next;
    ASSERT_TRUE(PlaceOf(48, 643, 400, kIdPrevious, &prev));
    ASSERT_TRUE(PlaceOf(48, 643, 400, kIdNext, &next));
    EXPECT_EQ(prev.width, 80);
    EXPECT_EQ(next.x, 320);
    EXPECT_EQ(next.width, 83);
    EXPECT_EQ(next.x + next.width, 643 - 5 * 48);
}

TEST(TimeTexts, Table) {
    struct Case {
        long long secs, pos;
        const char *total, *remaining, *elapsed;
        int slider;
    } const cases[] = {
        {200, 75, "3:20", "-2:05", "1:15", 3750},
        {3600, 0, "60:00", "-60:00", "0:00", 0},  // the hour form starts above 3600 s
        {3725, 61, "1:02:05", "-1:01:04", "0:01:01", 163},
        {600, 600, "10:00", "-0:00", "10:00", 10000},  // 6,000,000,000 units: beyond 32 bits
        {100, 130, "1:40", "-0:30", "2:10", 13000},    // past the end keeps its minus sign
        {0, 0, "0:00", "-0:00", "0:00", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.secs << " s at " << c.pos << " s");
        TimeTexts t;
        MakeTimeTexts(c.secs * kUnitsPerSecond, c.pos * kUnitsPerSecond, &t);
        EXPECT_EQ(NarrowUtf8(t.total), c.total);
        EXPECT_EQ(NarrowUtf8(t.remaining), c.remaining);
        EXPECT_EQ(NarrowUtf8(t.elapsed), c.elapsed);
        EXPECT_EQ(t.slider, c.slider);
    }
}
