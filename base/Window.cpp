/*
 * Registers window classes from a ClassSpec and sends each window's messages to the WindowHost
 * object passed at creation. Proc binds the object on WM_NCCREATE and unbinds it after
 * WM_NCDESTROY, calling OnWindowGone last.
 */
#include "base/Window.h"

namespace win {

int RegisterWindowClass(HINSTANCE instance, const ClassSpec& spec) {
    // Registering a class twice fails, so a class already there counts as success.
    if (ClassExists(instance, spec.name)) return 1;
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.style = spec.style;
    wc.lpfnWndProc = spec.proc;
    wc.cbClsExtra = spec.classExtra;
    wc.cbWndExtra = spec.windowExtra;
    wc.hInstance = instance;
    wc.hIcon = spec.icon;
    wc.hIconSm = spec.smallIcon;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.lpszClassName = spec.name;
    if (spec.background != kNoBackground) wc.hbrBackground = CreateSolidBrush(spec.background);
    if (RegisterClassExW(&wc)) return 1;
    // The brush is freed only on failure; once registered, the class owns it.
    if (wc.hbrBackground) DeleteObject(wc.hbrBackground);
    return 0;
}

LRESULT CALLBACK WindowHost::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    WindowHost* host = StateOf<WindowHost>(hwnd);
    // lpCreateParams is CreateWindowEx's lpParam; when it is null, host stays null and every
    // message gets the default handling.
    if (msg == WM_NCCREATE) {
        host = static_cast<WindowHost*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        if (host) {
            host->hwnd_ = hwnd;
            AttachState(hwnd, host);
        }
    }
    if (!host) return DefWindowProcW(hwnd, msg, wParam, lParam);
    const LRESULT result = host->OnMessage(hwnd, msg, wParam, lParam);
    if (msg == WM_NCDESTROY) {
        // User data and hwnd_ are cleared before OnWindowGone, so the object is detached even if
        // that call deletes it.
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        host->hwnd_ = nullptr;
        host->OnWindowGone();
    }
    return result;
}

}  // namespace win
