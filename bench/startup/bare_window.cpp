// The floor of the start-up bench: a window program with nothing in it, built and linked like
// Tunedeck.exe. It registers a class, creates a window, shows it and runs the message loop
// until it is killed, as the bench ends Tunedeck; with TD_STARTUP_TRACE set it writes its
// entry and the end of its first paint the way Tunedeck writes its steps.
#include <windows.h>
#include "base/StartupTrace.h"
#ifdef TD_BARE_WITH_IMPORTS
#include <objbase.h>
#include <shlobj.h>
#include <gdiplus.h>
#endif

namespace {
const wchar_t kClass[] = L"TD_BAREWINDOW";
const wchar_t kTitle[] = L"Bare window";

LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}
}  // namespace

#ifdef TD_BARE_WITH_IMPORTS
// The variant that imports the DLLs Tunedeck.exe imports, one function of each, never called:
// the difference to the plain bare window is what the loader alone costs for them.
void* volatile g_imports[] = {reinterpret_cast<void*>(&Gdiplus::GdiplusStartup),
                              reinterpret_cast<void*>(&CoInitialize), reinterpret_cast<void*>(&SHGetFolderPathW),
                              reinterpret_cast<void*>(&RegOpenKeyExW), reinterpret_cast<void*>(&CreateSolidBrush)};
#endif

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    StartupTrace trace;
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = Proc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = kClass;
    if (!RegisterClassExW(&wc)) return 1;
    // The size Tunedeck takes on a first start without the launcher.
    HWND window = CreateWindowExW(0, kClass, kTitle, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT,
                                  CW_USEDEFAULT, 512, 384, nullptr, nullptr, instance, nullptr);
    if (!window) return 1;
    ShowWindow(window, SW_SHOW);
    trace.Mark("shown");
    UpdateWindow(window);
    trace.Mark("painted");
    trace.Write();
    MSG msg = {};
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return static_cast<int>(msg.wParam);
}
