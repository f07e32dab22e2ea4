#include "shell/Screens.h"
#include "playback/PlayerScreen.h"
#include "playback/video/VideoWindow.h"
#include "screens/ScreenFactories.h"
#include "tuner/TunerScreen.h"

// A slot without a factory stays empty; the main window works around an empty slot.
const ScreenFactories& ProgramScreens() {
    static const ScreenFactories factories = {{
        &CreatePlayerScreen,       // player
        &CreateTunerScreen,        // tuner
        &CreatePlaylistsScreen,    // playlists
        &CreateSortedListsScreen,  // sorted lists
        &CreateSearchScreen,       // search
        &CreateVideoWindow,        // video
        &CreateSettingsScreen,     // settings
    }};
    return factories;
}
