// The shell holds every screen, so this is where the player's and the tuner's control ids meet
// (each in its own scope). The slider and the spectrum display have one id on every screen that
// has one, the id ControlIds.h gives them.
#include "controls/ControlIds.h"
#include "playback/PlayerLayout.h"
#include "tuner/TunerLayout.h"
#include <gtest/gtest.h>

TEST(ControlIds, ControlsTheScreensShareKeepOneId) {
    struct Case {
        const char* what;
        int player, tuner, common;
    };
    const Case cases[] = {
        {"slider", player::kIdSlider, tuner::kIdFrequencySlider, kSliderId},
        {"spectrum", player::kIdSpectrum, tuner::kIdSpectrum, kSpectrumId},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.player, c.common) << c.what;
        EXPECT_EQ(c.tuner, c.common) << c.what;
    }
}
