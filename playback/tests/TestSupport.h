#pragma once
// Shared by the playback tests: where the generated media files are, and a message pump.
#include <windows.h>
#include <functional>
#include <string>

// The fixtures folder beside the test program (made at build time).
inline std::wstring FixturePath(const wchar_t* name) {
    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring path = exe;
    path.resize(path.find_last_of(L'\\') + 1);
    return path + L"fixtures\\" + name;
}

// Dispatches this thread's messages until done() or the time is up; true when done.
inline bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > timeoutMs) return false;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    return true;
}

inline void PumpFor(DWORD ms) {
    PumpUntil([] { return false; }, ms);
}

// A plain hidden top-level window to own and clip what the tests create.
inline HWND CreateHostWindow(const wchar_t* title = L"playback test host") {
    static bool registered = false;
    if (!registered) {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"TD_TEST_HOST";
        RegisterClassW(&wc);
        registered = true;
    }
    return CreateWindowExW(0, L"TD_TEST_HOST", title, WS_OVERLAPPEDWINDOW, 0, 0, 320, 240, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}
