#pragma once
// What every touch-control window does the same way: its class, its state in the user data,
// its child buttons.
#include <windows.h>

namespace ctl {

// Class style 0, arrow cursor, no background (the control paints all of its area), no icon,
// 4 bytes of window extra data. A class that exists already fails harmlessly (returns 0).
inline ATOM RegisterControlClass(HINSTANCE instance, const wchar_t* name, WNDPROC proc, int classExtra = 0) {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = proc;
    wc.cbClsExtra = classExtra;
    wc.cbWndExtra = 4;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.lpszClassName = name;
    return RegisterClassExW(&wc);
}

template <typename T>
T* StateOf(HWND hwnd) {
    return reinterpret_cast<T*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

template <typename T>
void AttachState(HWND hwnd, T* state) {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
}

// Clears the user data first, so messages that arrive while the window is torn down fall
// through to the default handling.
template <typename T>
void DetachState(HWND hwnd) {
    T* state = StateOf<T>(hwnd);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    delete state;
}

inline HWND CreateButton(HWND parent, const wchar_t* caption, int id, int x, int y, int w, int h,
                         DWORD extraStyle = 0) {
    return CreateWindowExW(0, L"KV_DESTBUTTON", caption, WS_CHILD | WS_VISIBLE | extraStyle, x, y, w, h, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(parent, GWLP_HINSTANCE)), nullptr);
}

inline void SetLatch(HWND button, int latch) {
    if (button) SendMessageW(button, BM_SETCHECK, static_cast<WPARAM>(latch), 0);
}

// Signed 16-bit client coordinates of a mouse message.
inline int MouseX(LPARAM lParam) { return static_cast<short>(LOWORD(lParam)); }
inline int MouseY(LPARAM lParam) { return static_cast<short>(HIWORD(lParam)); }

inline int ClampToInt(LPARAM v, int lo, int hi) {
    return v < lo ? lo : v > hi ? hi : static_cast<int>(v);
}

}  // namespace ctl
