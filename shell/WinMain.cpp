#include "shell/MainWindow.h"
#include <windows.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    // The newest instance replaces a running one: it saves and closes before we go on.
    HWND running = FindWindowW(L"RVIXPLR_MN", nullptr);
    if (running) SendMessageW(running, WM_CLOSE, 0, 0);

    MainWindow app(instance);

    MSG msg = {};
    for (;;) {
        BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0 || got == -1) break;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return static_cast<int>(msg.wParam);
}
