// The next-song popup's geometry and countdown, without a window.
#include "playback/PopupLayout.h"
#include <gtest/gtest.h>

namespace {
// Compares all four fields of two boxes.
bool Same(const PopupBox& a, const PopupBox& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
}  // namespace

// The window centres the 6B by 5B/2 client area and is 6 pixels larger. For B = 48 on 800x600:
// (800 - 288) / 2 = 256 and (600 - 120) / 2 = 240. For B = 61: 5B/2 = 152, so y = (480 - 152) / 2
// = 164.
TEST(PopupLayout, WindowChildrenAndBarFollowTheUnitAndTheScreen) {
    const struct {
        int B, screenW, screenH;
        PopupBox window;
    } cases[] = {
        {48, 800, 600, {256, 240, 294, 126}},
        {48, 1024, 768, {368, 324, 294, 126}},
        {61, 800, 480, {217, 164, 372, 158}},  // odd unit: 5B/2 and the halves truncate
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.B);
        EXPECT_TRUE(Same(PopupWindowPlace(c.B, c.screenW, c.screenH), c.window));
    }

    // Children come in a fixed order, the ticker first, which the expected table follows index by
    // index.
    PopupChild children[kPopupChildCount];
    PopupChildren(48, children);
    const struct {
        int id;
        bool ticker;
        PopupBox place;
        int icon;
        const wchar_t* caption;
    } expected[] = {
        {1113, true, {3, 4, 234, 39}, 0, L"TICK"}, {1102, false, {240, 0, 48, 48}, 202, L""},
        {1001, false, {0, 48, 48, 48}, 101, L""},  {1008, false, {48, 48, 48, 48}, 109, L""},
        {1105, false, {96, 48, 48, 48}, 205, L""}, {1117, false, {144, 48, 144, 48}, 0, L"HIDE"},
    };
    for (int i = 0; i < kPopupChildCount; ++i) {
        SCOPED_TRACE(expected[i].id);
        EXPECT_EQ(children[i].id, expected[i].id);
        EXPECT_EQ(children[i].ticker, expected[i].ticker);
        EXPECT_TRUE(Same(children[i].place, expected[i].place));
        EXPECT_EQ(children[i].icon, expected[i].icon);
        EXPECT_STREQ(children[i].caption, expected[i].caption);
    }

    // The bar sits below the buttons, inside the 6B x 5B/2 client area.
    const PopupBar bar = PopupProgressBar(48);
    // The inside is the outline less 1 pixel on each side and the track 3 less; 99 is 2B + 3, just
    // under the 2B-high buttons.
    EXPECT_TRUE(Same(bar.outline, (PopupBox{3, 99, 279, 15})));
    EXPECT_TRUE(Same(bar.inside, (PopupBox{4, 100, 278, 14})));
    EXPECT_TRUE(Same(bar.track, (PopupBox{6, 102, 274, 10})));
    EXPECT_LE(bar.outline.y + bar.outline.height, 5 * 48 / 2);
}

// Each unpaused tick adds 2 to progress and fills 274 * progress / 100 pixels; at 100 the popup
// hides. Paused keeps 40 and fills 40 * 274 / 100 = 109.
TEST(PopupLayout, CountdownFillsTheTrackInFiftyTicksAndStandsStillWhilePaused) {
    const struct {
        int progress;
        bool paused;
        PopupTick tick;
    } cases[] = {
        {0, false, {2, 5, false}},       // 274 * 2 / 100
        {48, false, {50, 137, false}},   // half way: half the track
        {98, false, {100, 274, true}},   // the last tick fills it and hides the popup
        {40, true, {40, 109, false}},    // paused: no step, no end
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.progress);
        const PopupTick t = PopupCountdown(48, c.progress, c.paused);
        EXPECT_EQ(t.progress, c.tick.progress);
        EXPECT_EQ(t.filled, c.tick.filled);
        EXPECT_EQ(t.hide, c.tick.hide);
    }
    // Ten seconds of 200 ms ticks from an empty bar.
    int progress = 0, ticks = 0;
    // The cap of 1000 ticks ends the loop even if hide never comes; 50 ticks of 200 ms give the 10
    // s.
    for (bool hide = false; !hide && ticks < 1000; ++ticks) {
        const PopupTick t = PopupCountdown(48, progress, false);
        progress = t.progress;
        hide = t.hide;
    }
    EXPECT_EQ(ticks * kPopupTickMs, 10000);
}

TEST(PopupLayout, CornersAreLookedAtLeftBottomFirst) {
    POINT corners[4];
    // The order is left-bottom, left-top, right-bottom, right-top, and it uses the rect's right
    // and bottom as they are, with nothing subtracted.
    PlayerCorners(RECT{10, 20, 110, 220}, corners);
    const POINT expected[4] = {{10, 220}, {10, 20}, {110, 220}, {110, 20}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(corners[i].x, expected[i].x) << i;
        EXPECT_EQ(corners[i].y, expected[i].y) << i;
    }
}
