// Shows the about or the help window over a stand-in screen, the way the settings screen and
// the player open them, so tests can look at them and tap them closed.
//   infoshow about|help [UNIT]
#include "base/Gdiplus.h"
#include "controls/InfoWindows.h"
#include <windows.h>
#include <cstring>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const bool about = strcmp(argv[1], "about") == 0;
    const int unit = argc > 2 ? atoi(argv[2]) : 48;
    GdiplusScope gdiplus;
    HINSTANCE instance = GetModuleHandleW(nullptr);
    // Stand-in for the screen the window belongs to: 480 x 336, the screen area of a 512 x 384 window.
    HWND host = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE | SS_BLACKRECT, 0, 0, 480, 336, nullptr,
                                nullptr, instance, nullptr);
    RECT over = {unit / 2, unit / 2, 480 - unit / 2, 336 - unit / 2};
    HWND window = about ? OpenAboutWindow(instance, host, unit) : OpenHelpWindow(instance, host, over, unit);
    if (!window) return 1;
    MSG m;
    while (IsWindow(window) && GetMessageW(&m, nullptr, 0, 0) > 0) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    DestroyWindow(host);
    return 0;
}
