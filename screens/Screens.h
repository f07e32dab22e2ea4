#pragma once
// Factories of the library screens and the settings screen, one per screen slot, and the
// classes of their popups.
#include "base/Screen.h"

Screen* CreatePlaylistsScreen(SharedContext* context);
Screen* CreateSortedListsScreen(SharedContext* context);
Screen* CreateSearchScreen(SharedContext* context);
Screen* CreateSettingsScreen(SharedContext* context);

// RVIX_REMOVE, the remove-file dialog the player opens over itself. 1 when registered now.
int RegisterRemoveDialogClass(HINSTANCE instance);
