#pragma once
#include <windows.h>

// Two small touch popups that close when tapped. Both draw with GDI+, which must be running.

// The about window, inset into the settings window by 3B/2 left and top.
HWND OpenAboutWindow(HINSTANCE instance, HWND settingsWindow, int unitB);
// The help window over the given screen rectangle; its owner destroys it when help ends.
HWND OpenHelpWindow(HINSTANCE instance, HWND owner, const RECT& screenRect, int unitB);

// The about text's lines; the window draws them in this order.
extern const wchar_t kAboutText[];
extern const wchar_t kHelpText[];
