#pragma once
// The window of a library screen or the settings screen: a hidden child of the main window
// covering its client area above the launcher's row (one unit B high).
#include <windows.h>
#include "base/Screen.h"
#include "base/Window.h"

struct ScreenClass {
    const wchar_t* name;
    UINT style;
    COLORREF background;  // win::kNoBackground: the screen paints all of its area
};

// Registers the class for win::WindowHost unless it exists and creates the window for `host`,
// which is told its window from WM_NCCREATE on; `client` receives the window's client area.
// Null when the window could not be made.
HWND CreateScreenWindow(const SharedContext& context, const ScreenClass& screenClass, const wchar_t* title,
                        win::WindowHost* host, RECT* client = nullptr);
