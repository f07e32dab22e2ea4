#include "controls/tests/ControlsTest.h"

namespace {

const wchar_t kHostClass[] = L"TD_CONTROL_HOST";

}  // namespace

// One host window serves every test: destroying a top-level window under Wine without a
// window manager takes seconds, destroying its children does not.
ControlHost::ControlHost(int width, int height) {
    static HWND shared = nullptr;
    if (!shared) {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
        wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        wc.lpszClassName = kHostClass;
        RegisterClassW(&wc);
        shared = CreateWindowExW(WS_EX_TOPMOST, kHostClass, L"host", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                                 width, height, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    }
    hwnd_ = shared;
    SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Proc));
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowPos(hwnd_, nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    Pump(20);
}

ControlHost::~ControlHost() {
    SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Proc));
    // Children first, while the notices still have a home (list boxes report deleted items).
    HWND child;
    while ((child = GetWindow(hwnd_, GW_CHILD)) != nullptr) DestroyWindow(child);
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    Pump(10);
}

std::vector<Notice> ControlHost::Of(UINT msg) const {
    std::vector<Notice> out;
    for (const Notice& n : notices)
        if (n.msg == msg) out.push_back(n);
    return out;
}

std::vector<int> ControlHost::Commands(int id) const {
    std::vector<int> out;
    for (const Notice& n : notices)
        if (n.msg == WM_COMMAND && LOWORD(n.wParam) == id) out.push_back(HIWORD(n.wParam));
    return out;
}

LRESULT CALLBACK ControlHost::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<ControlHost*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self) {
        switch (msg) {
        case WM_DRAWITEM:
            self->drawItemRects.push_back(reinterpret_cast<DRAWITEMSTRUCT*>(lParam)->rcItem);
            self->notices.push_back({msg, wParam, lParam});
            return TRUE;
        case WM_COMMAND:
        case WM_VSCROLL:
        case WM_HSCROLL:
        case WM_USER + 18:
            self->notices.push_back({msg, wParam, lParam});
            break;
        case WM_PARENTNOTIFY:
            if (LOWORD(wParam) != WM_CREATE && LOWORD(wParam) != WM_DESTROY)
                self->notices.push_back({msg, wParam, lParam});
            break;
        case WM_CHAR:
            self->chars.push_back(static_cast<wchar_t>(wParam));
            return 0;
        case WM_DELETEITEM: {
            auto* d = reinterpret_cast<DELETEITEMSTRUCT*>(lParam);
            ++self->deleteItems;
            self->deletedData.push_back(d->itemData);
            return TRUE;
        }
        }
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

COLORREF WindowPixel(HWND hwnd, int x, int y) {
    HDC dc = GetDC(hwnd);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(hwnd, dc);
    return c;
}

void Mouse(HWND hwnd, UINT msg, int x, int y, WPARAM keys) {
    SendMessageW(hwnd, msg, keys, MAKELPARAM(static_cast<WORD>(static_cast<short>(x)), static_cast<WORD>(static_cast<short>(y))));
}
