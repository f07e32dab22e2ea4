#include "shell/Screens.h"
#include "playback/PlayerScreen.h"
#include "screens/Screens.h"

// A slot without a factory stays empty; the main window works around an empty slot.
const ScreenFactories& ProgramScreens() {
    static const ScreenFactories factories = {{
        CreatePlayerScreen,  // player
        nullptr,  // tuner
        CreatePlaylistsScreen,    // playlists
        CreateSortedListsScreen,  // sorted lists
        CreateSearchScreen,       // search
        nullptr,  // video
        CreateSettingsScreen,     // settings
    }};
    return factories;
}
