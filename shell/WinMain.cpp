#include "shell/InstanceLock.h"
#include "shell/MainWindow.h"
#include <windows.h>

namespace {
const wchar_t kInstanceMutex[] = L"TunedeckInstance";
}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    // The newest instance replaces a running one: it saves and closes before we go on. The
    // mutex outlives the application object, so the next instance starts after our files closed.
    OwnedMutex instanceMutex;
    TakeInstance(kInstanceMutex, L"RVIXPLR_MN", &instanceMutex);

    MSG msg = {};
    {
        MainWindow app(instance);
        for (;;) {
            BOOL got = GetMessageW(&msg, nullptr, 0, 0);
            if (got == 0 || got == -1) break;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    return static_cast<int>(msg.wParam);
}
