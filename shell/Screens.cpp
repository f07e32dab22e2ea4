#include "shell/Screens.h"
#include "playback/PlayerScreen.h"
#include "playback/video/VideoWindow.h"
#include "tuner/TunerScreen.h"

// A slot without a factory stays empty; the main window works around an empty slot.
const ScreenFactories& ProgramScreens() {
    static const ScreenFactories factories = {{
        &CreatePlayerScreen,  // player
        &CreateTunerScreen,   // tuner
        nullptr,              // playlists
        nullptr,              // sorted lists
        nullptr,              // search
        &CreateVideoWindow,   // video
        nullptr,              // settings
    }};
    return factories;
}
