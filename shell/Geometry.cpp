/*
 * Works out the layout unit from the client rectangle of a window of class RVIX_STRTBTTN, then the
 * main window's first size and position: start-up information first, then stored integer keys,
 * then defaults derived from the unit.
 */
#include "shell/Geometry.h"
#include "library/LibraryStore.h"

LauncherUnit ReadLauncherUnit() {
    LauncherUnit unit = {};
    HWND launcher = FindWindowW(L"RVIX_STRTBTTN", nullptr);
    if (launcher) GetClientRect(launcher, &unit.startButton);
    // A missing window leaves the zeroed rectangle, so a bottom of 0 covers both the absent and
    // the zero-height case, and W0 is then 0.
    if (unit.startButton.bottom == 0) {
        unit.startButton.bottom = 48;
        unit.w0 = 0;
    } else {
        unit.w0 = unit.startButton.right;
    }
    unit.unitB = unit.startButton.bottom;
    return unit;
}

namespace {
int ReadInt(LibraryStore& store, const char* key, int fallback) {
    int value = 0;
    void* p = &value;
    // GetConfig writes through the pointer it is handed; on failure the fallback is returned, not
    // the untouched 0.
    return store.GetConfig(key, &p, kConfigInt) ? value : fallback;
}
}  // namespace

WindowGeometry ChooseStartGeometry(const STARTUPINFOW& startup, LibraryStore& store, int unitB) {
    WindowGeometry g;
    if (startup.dwFlags & STARTF_USESIZE) {
        g.height = static_cast<int>(startup.dwYSize);
        g.width = static_cast<int>(startup.dwXSize);
    } else {
        g.height = ReadInt(store, "WindowHeight", 8 * unitB);
        // Width falls back on the height just chosen, stored or default: with B 48, height 384
        // gives width 512.
        g.width = ReadInt(store, "WindowWidth", g.height * 4 / 3);
    }
    if (startup.dwFlags & STARTF_USEPOSITION) {
        g.x = static_cast<int>(startup.dwX);
        g.y = static_cast<int>(startup.dwY);
    } else {
        g.x = ReadInt(store, "WindowPosX", CW_USEDEFAULT);
        g.y = ReadInt(store, "WindowPosH", CW_USEDEFAULT);
    }
    return g;
}
