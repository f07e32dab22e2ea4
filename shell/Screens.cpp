#include "shell/Screens.h"
#include "playback/PlayerScreen.h"

// A slot without a factory stays empty; the main window works around an empty slot.
const ScreenFactories& ProgramScreens() {
    static const ScreenFactories factories = {{
        CreatePlayerScreen,  // player
        nullptr,  // tuner
        nullptr,  // playlists
        nullptr,  // sorted lists
        nullptr,  // search
        nullptr,  // video
        nullptr,  // settings
    }};
    return factories;
}
