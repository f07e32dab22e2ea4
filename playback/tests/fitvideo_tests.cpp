#include "playback/FitVideo.h"
#include <gtest/gtest.h>

namespace {
struct FitCase {
    const char* name;
    int vw, vh, W, H, widescreen, lilliput;
    RECT source, dest;
};

const FitCase kCases[] = {
    // 4:3 into 16:9, fitted: bars left and right, the picture centred and whole.
    {"4:3 in 16:9 fitted", 640, 480, 800, 450, 0, 0, {0, 0, 640, 480}, {100, 0, 700, 450}},
    // The same, filling: rows cut top and bottom, the whole window used.
    {"4:3 in 16:9 filled", 640, 480, 800, 450, 1, 0, {0, 60, 640, 420}, {0, 0, 800, 450}},
    // 16:9 into 4:3: bars top and bottom, or columns cut left and right.
    {"16:9 in 4:3 fitted", 1280, 720, 640, 480, 0, 0, {0, 0, 1280, 720}, {0, 60, 640, 420}},
    {"16:9 in 4:3 filled", 1280, 720, 640, 480, 1, 0, {160, 0, 1120, 720}, {0, 0, 640, 480}},
    // Same shape: nothing moves.
    {"same shape", 640, 480, 320, 240, 0, 0, {0, 0, 640, 480}, {0, 0, 320, 240}},
    // Lilliput keeps the middle 640/800 of the rows: 480 rows lose 48 at each end.
    {"lilliput 480 rows", 640, 480, 640, 480, 0, 1, {0, 48, 640, 432}, {0, 0, 640, 480}},
    // Lilliput applies after the widescreen crop: 360 rows left, 72 cut, 36 each side.
    {"lilliput after crop", 640, 480, 800, 450, 1, 1, {0, 96, 640, 384}, {0, 0, 800, 450}},
    // Odd excess: the halves truncate, so one pixel more stays on one side.
    {"odd excess", 100, 100, 201, 100, 0, 0, {0, 0, 100, 100}, {50, 0, 151, 100}},
    // A window of no size or a video of no size must not divide by zero.
    {"zero-size window", 640, 480, 0, 0, 0, 0, {0, 0, 640, 480}, {0, 0, 0, 0}},
    {"zero-size window filled", 640, 480, 0, 0, 1, 0, {0, 0, 640, 480}, {0, 0, 0, 0}},
    {"zero-height window", 640, 480, 800, 0, 1, 0, {0, 240, 640, 240}, {0, 0, 800, 0}},
    {"zero-size video", 0, 0, 800, 450, 0, 0, {0, 0, 0, 0}, {0, 0, 800, 450}},
};
}  // namespace

TEST(FitVideo, Table) {
    for (const FitCase& c : kCases) {
        SCOPED_TRACE(c.name);
        RECT s, d;
        FitVideoRects(c.vw, c.vh, c.W, c.H, c.widescreen, c.lilliput, &s, &d);
        EXPECT_EQ(s.left, c.source.left);
        EXPECT_EQ(s.top, c.source.top);
        EXPECT_EQ(s.right, c.source.right);
        EXPECT_EQ(s.bottom, c.source.bottom);
        EXPECT_EQ(d.left, c.dest.left);
        EXPECT_EQ(d.top, c.dest.top);
        EXPECT_EQ(d.right, c.dest.right);
        EXPECT_EQ(d.bottom, c.dest.bottom);
    }
}
