#pragma once
// KV_DESTBUTTON: the skinned touch button every screen and every other touch control is
// built from. Latch state 0/1/2 through BM_SETCHECK, icon through BM_SETIMAGE, caption from
// the window text; BN_PUSHED on press, BN_CLICKED on release inside or per auto-repeat tick.
#include <windows.h>

// Registers the class and builds the process's button skin (GDI+ must be running).
// 1 when the class is registered by this call, 0 when it existed or failed.
int RegisterButtonClass(HINSTANCE instance);
// Frees the skin and unregisters the class; call before GDI+ shuts down, after the last button.
void UnregisterButtonClass(HINSTANCE instance);

// Gives button `id` of `parent` the icon `iconNumber` from the instance's resources;
// 0 removes the icon. The button reads it once, at its own icon size, and keeps it.
void SetButtonIcon(HINSTANCE instance, HWND parent, int id, int iconNumber);
// The same for a button at hand.
void SetButtonIcon(HINSTANCE instance, HWND button, int iconNumber);

// One touch button of a screen's button table.
struct ButtonSpec {
    int id;
    const wchar_t* caption;
    int icon;      // 0: the caption is shown
    int repeatMs;  // 0: one command per tap
    int latch;
};

// Makes the button of `spec` at (x, y, w, h) with its icon, repeat period and the given latch.
HWND CreateSpecButton(HINSTANCE instance, HWND parent, const ButtonSpec& spec, int x, int y, int w, int h,
                      int latch);
