/*
 * Implements the shared test host: a top-level window whose procedure reads its ControlHost from
 * GWLP_USERDATA and appends each notification of interest to that object's lists, so a test can
 * drive a control and then inspect what the parent received.
 */
#include "controls/tests/ControlsTest.h"
#include "tests/support/HostWindow.h"

ControlHost::ControlHost(int width, int height) {
    hwnd_ = AttachSharedHost(L"TD_CONTROL_HOST", Proc, WS_EX_TOPMOST, width, height, this);
    PumpFor(20);
}

ControlHost::~ControlHost() {
    // A test may have subclassed the host: the children's last notices come to this one.
    SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Proc));
    DetachSharedHost(hwnd_);
    PumpFor(10);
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
            // The item rectangle is copied while the structure lParam points to is still there.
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
            // Child creation and destruction notices are dropped, so tests counting these notices
            // see the mouse ones without them.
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
    // GetPixel on the window's DC reads the screen, so the pixel is right only where the window is
    // visible and uncovered; the host is created topmost.
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(hwnd, dc);
    return c;
}

void Mouse(HWND hwnd, UINT msg, int x, int y, WPARAM keys) {
    // Casting through short keeps a negative coordinate, such as -3, inside its own 16-bit field
    // instead of spilling into the other.
    SendMessageW(hwnd, msg, keys, MAKELPARAM(static_cast<WORD>(static_cast<short>(x)), static_cast<WORD>(static_cast<short>(y))));
}
