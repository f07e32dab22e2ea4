#include "shell/Screens.h"
#include "tuner/TunerScreen.h"

// A slot without a factory stays empty; the main window works around an empty slot.
const ScreenFactories& ProgramScreens() {
    static const ScreenFactories factories = {{
        nullptr,  // player
        &CreateTunerScreen,  // tuner
        nullptr,  // playlists
        nullptr,  // sorted lists
        nullptr,  // search
        nullptr,  // video
        nullptr,  // settings
    }};
    return factories;
}
