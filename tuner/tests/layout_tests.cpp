/*
 * Pins TunerLayout's pixel rectangles for one unit size and window, and the pure display rules:
 * signal level to icon index, preset captions, redraw cadence and the preset buttons for a
 * selection.
 */
#include "tuner/TunerLayout.h"
#include <gtest/gtest.h>

using namespace tuner;

// With unit 48 in a 640 by 432 window, the preset list starts below the 120-pixel top area plus
// one 48-pixel button row, at 168. It fills the remaining 432 - 168 = 264 pixels.
TEST(TunerLayout, FormulasForUnit48At640) {
    TunerLayout layout(48, 640, 432);
    struct Case {
        int id;
        ControlRect r;
    } cases[] = {
        {kIdSeekDown, {0, 120, 80, 48}},
        {kIdStepDown, {80, 120, 80, 48}},
        {kIdStepUp, {240, 120, 80, 48}},
        {kIdSeekUp, {320, 120, 80, 48}},
        {kIdInsertPreset, {400, 120, 48, 48}},
        {kIdTunePreset, {592, 120, 48, 48}},
        {kIdTrafficButton, {304, 0, 48, 32}},
        {kIdHelp, {592, 0, 48, 32}},
        {kIdPresetList, {0, 168, 640, 264}},
        {kIdFrequencySlider, {194, 91, 444, 26}},
        {kIdStationLine, {194, 34, 348, 38}},
        {kIdSpectrum, {541, 34, 97, 38}},
        {kIdRadioTextLine, {194, 71, 348, 16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ControlRect r = layout.Control(c.id);
        EXPECT_EQ(r.x, c.r.x);
        EXPECT_EQ(r.y, c.r.y);
        EXPECT_EQ(r.w, c.r.w);
        EXPECT_EQ(r.h, c.r.h);
    }
    // The frequency box lives in an image of 4B x Y2 = 192 x 120.
    EXPECT_EQ(4 * layout.b, 192);
    EXPECT_EQ(layout.y2, 120);
}

TEST(TunerLayout, DisplayRules) {
    struct SignalCase {
        int signal, image;
    } signals[] = {{0, 0}, {6, 0}, {7, 1}, {66, 4}, {67, 5}, {81, 5}, {82, 0}, {90, 0}, {-20, 0}};
    // Levels 7 to 81 map to images 1 to 5; anything below 7, above 81, or negative gets image 0.
    for (const auto& c : signals) EXPECT_EQ(SignalImage(c.signal), c.image) << c.signal;

    // Names are trimmed of spaces. A blank name, or the name given in the third case, leaves only
    // the frequency.
    EXPECT_EQ(PresetText(L" KELVAR ", 101.1), L"KELVAR (101.1 MHz)");
    EXPECT_EQ(PresetText(L"CITY 104", 104.5), L"CITY 104 (104.5 MHz)");
    EXPECT_EQ(PresetText(L"FM RDS Tuner", 87.5), L"87.5 MHz");
    EXPECT_EQ(PresetText(L"        ", 90.0), L"90.0 MHz");

    int due = 0;
    for (unsigned i = 0; i < 100; ++i) due += RedrawDue(i);
    EXPECT_TRUE(RedrawDue(0));
    EXPECT_TRUE(RedrawDue(33));
    EXPECT_FALSE(RedrawDue(32));
    EXPECT_EQ(due, 4);
}

TEST(TunerLayout, PresetButtonsFollowTheSelection) {
    struct Case {
        int selected, count;
        PresetButtons want;
    } cases[] = {
        {-1, 3, {2, 2, 2, 2, kIconAddPreset}},
        {0, 3, {2, 0, 0, 0, kIconReplacePreset}},
        {1, 3, {0, 0, 0, 0, kIconReplacePreset}},
        {2, 3, {0, 2, 0, 0, kIconReplacePreset}},
        {0, 1, {2, 2, 0, 0, kIconReplacePreset}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.selected << " of " << c.count);
        // With no selection every button gets 2 and insert offers the add icon. The first row gets
        // 2 for up, the last row for down, and a lone row for both.
        PresetButtons got = PresetButtonsFor(c.selected, c.count);
        EXPECT_EQ(got.up, c.want.up);
        EXPECT_EQ(got.down, c.want.down);
        EXPECT_EQ(got.remove, c.want.remove);
        EXPECT_EQ(got.tune, c.want.tune);
        EXPECT_EQ(got.insertIcon, c.want.insertIcon);
    }
}
