#pragma once
// What every touch-control window does the same way: its class, its state in the user data,
// its child buttons.
#include <windows.h>
#include "base/Window.h"

namespace ctl {

// Class style 0, arrow cursor, no background (the control paints all of its area), no icon,
// 4 bytes of window extra data. 1 when this call registered the class; 0 when it existed
// already (harmless: the first registration stays) or could not be registered.
inline int RegisterControlClass(HINSTANCE instance, const wchar_t* name, WNDPROC proc) {
    if (win::ClassExists(instance, name)) return 0;
    win::ClassSpec spec;
    spec.name = name;
    spec.proc = proc;
    spec.windowExtra = 4;
    return win::RegisterWindowClass(instance, spec);
}

// A control's state lives in its window's user data, the same way as every other window's.
using win::AttachState;
using win::DetachState;
using win::StateOf;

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
