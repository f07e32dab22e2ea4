#pragma once
// Factories of the library screens and the settings screen, one per screen slot.
#include "base/Screen.h"

Screen* CreatePlaylistsScreen(SharedContext* context);
Screen* CreateSortedListsScreen(SharedContext* context);
Screen* CreateSearchScreen(SharedContext* context);
Screen* CreateSettingsScreen(SharedContext* context);
