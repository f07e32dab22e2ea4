#pragma once
#include <windows.h>

class LibraryStore;

struct WindowGeometry {
    int x;
    int y;
    int width;
    int height;
};

// The launcher's start-button window sets the layout unit: its client height is B (48 when
// absent or empty) and its client width W0 (0 when absent).
struct LauncherUnit {
    RECT startButton;
    int unitB;
    int w0;
};
LauncherUnit ReadLauncherUnit();

// First size and position of the main window: the start-up information wins, then the
// stored keys, then 8·B high, 4/3 as wide, at the system's default position.
WindowGeometry ChooseStartGeometry(const STARTUPINFOW& startup, LibraryStore& store, int unitB);
