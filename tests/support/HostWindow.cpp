/*
 * Gives tests windows to own and clip what they create: a class registered once per name, a
 * throwaway host, and one shared host per class reused across tests. AttachSharedHost keeps a
 * static map from class name to window, creates the window on the first request for a name, then
 * on every call rebinds its procedure, user data and size. DetachSharedHost destroys the children
 * and clears the user data, so the next Attach hands the window to a new owner.
 */
#include "tests/support/HostWindow.h"
#include "base/Window.h"
#include <map>
#include <string>

ATOM RegisterTestClass(const wchar_t* className, WNDPROC proc, HBRUSH background) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    // An existing class is left as it is and 0 is returned, so a later call with another procedure
    // or brush keeps the first registration's.
    if (win::ClassExists(instance, className)) return 0;
    win::ClassSpec spec;
    spec.name = className;
    spec.proc = proc;
    // The class gets a brush of its own in the background's colour.
    LOGBRUSH look = {};
    // Only a solid brush gives its colour; a null brush, another style or a failed GetObjectW
    // leaves spec.background unset.
    if (background && GetObjectW(background, sizeof look, &look) == sizeof look && look.lbStyle == BS_SOLID)
        spec.background = look.lbColor;
    return static_cast<ATOM>(win::RegisterWindowClass(instance, spec));
}

HWND CreateHostWindow(const wchar_t* title) {
    RegisterTestClass(L"TD_TEST_HOST", DefWindowProcW);
    return CreateWindowExW(0, L"TD_TEST_HOST", title, WS_OVERLAPPEDWINDOW, 0, 0, 320, 240, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

HWND AttachSharedHost(const wchar_t* className, WNDPROC proc, DWORD exStyle, int width, int height, void* owner) {
    static std::map<std::wstring, HWND> shared;
    // operator[] inserts a null handle for a new name, so each class gets its window created once.
    HWND& hwnd = shared[className];
    if (!hwnd) {
        RegisterTestClass(className, proc, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
        hwnd = CreateWindowExW(exStyle, className, L"host", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, width,
                               height, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    }
    // A test may have subclassed it; every test starts with the owner's procedure.
    SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc));
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
    // Resized on every call, since each test asks for its own size.
    SetWindowPos(hwnd, nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    return hwnd;
}

void DetachSharedHost(HWND host) {
    // The first child is destroyed each time until none is left, because destroying a child
    // changes the child list.
    HWND child;
    while ((child = GetWindow(host, GW_CHILD)) != nullptr) DestroyWindow(child);
    // Cleared so the procedure finds no owner until the next Attach.
    SetWindowLongPtrW(host, GWLP_USERDATA, 0);
}
