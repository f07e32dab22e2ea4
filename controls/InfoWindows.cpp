/*
 * Opens two tap-to-close popups, an about box and a help box, that share one window procedure and
 * state block. Each Open function registers its class and creates the window, passing the layout
 * unit B through the creation parameter. WM_CREATE tells the two apart by class name, builds the
 * brush, a font of B/3 and a Graphics on the window, and loads the logo bitmap or the help icon.
 * Paint lays the text out in multiples of B, and a button press followed by a release posts
 * WM_CLOSE.
 */
#include "controls/InfoWindows.h"
#include <new>
#include "base/Window.h"
#include "controls/ControlWindow.h"
#include "controls/Draw.h"
#include "resources/ResourceIds.h"

const wchar_t kAboutText[] =
    L"Version 0.9.01, 2006\n"
    L"Tunedeck car media player\n"
    L"Music, video and FM radio\n"
    L"\n"
    L"Database powered by SqLite3\n"
    L"Multimedia by Microsoft DirectShow";
const wchar_t kHelpText[] = L"Tap a button for a short explanation of its function\n\n\n(not supported yet)";

namespace {

const wchar_t kAboutClass[] = L"RVIX_ABOUT";
const wchar_t kHelpClass[] = L"RVIX_HELP";
constexpr int kLogoId = 2007;

// One block per window, attached as user data from WM_CREATE to WM_NCDESTROY.
struct InfoState {
    UniqueGdiObject logo;  // about; the logo's static child shows it and is gone first
    UniqueIcon icon;       // help
    HINSTANCE instance = nullptr;
    HWND owner = nullptr;
    GdipPtr<Gdiplus::SolidBrush> brush;
    GdipPtr<Gdiplus::Font> font;
    GdipPtr<Gdiplus::Graphics> graphics;
    // The layout unit from lpCreateParams; the offsets and the font size are fractions or
    // multiples of it.
    int unitB = 0;
    // Set only by a press in this window, so a release on its own does not close it.
    bool pressed = false;
    bool about = false;
};

// Text goes through the Graphics made at WM_CREATE; only the help icon uses the paint DC. With B =
// 60 the about heading starts at x = 182, to the right of the 122-pixel logo placed at B/2, and
// the body starts at y = 90.
void Paint(HWND hwnd, InfoState* st) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT rc;
    GetClientRect(hwnd, &rc);
    const float B = static_cast<float>(st->unitB);
    const float w = static_cast<float>(rc.right), h = static_cast<float>(rc.bottom);
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentNear);
    format.SetTrimming(Gdiplus::StringTrimmingNone);
    if (st->about) {
        st->graphics->DrawString(L"Media Player", -1, st->font.get(),
                                 Gdiplus::RectF(B + 122, B / 2, w - B - 122, B / 2), &format, st->brush.get());
        st->graphics->DrawString(kAboutText, -1, st->font.get(),
                                 Gdiplus::RectF(B, 3 * B / 2, w - 3 * B / 2, h - 3 * B / 2), &format,
                                 st->brush.get());
    } else {
        DrawIconEx(dc, 10, 10, st->icon.Get(), 48, 48, 0, nullptr, DI_NORMAL);
        st->graphics->DrawString(kHelpText, -1, st->font.get(),
                                 Gdiplus::RectF(B / 2 + 48, B / 2 - 3, w - B - 48, h - B / 2), &format,
                                 st->brush.get());
    }
    EndPaint(hwnd, &ps);
}

LRESULT CALLBACK InfoProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    InfoState* st = ctl::StateOf<InfoState>(hwnd);
    switch (msg) {
    case WM_CREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
        st = new (std::nothrow) InfoState();
        // Returning -1 makes CreateWindowExW fail, so the Open function returns null.
        if (!st) return -1;
        ctl::AttachState(hwnd, st);
        wchar_t cls[32];
        GetClassNameW(hwnd, cls, 32);
        st->about = lstrcmpW(cls, kAboutClass) == 0;
        st->instance = cs->hInstance;
        st->owner = cs->hwndParent;
        st->unitB = static_cast<int>(reinterpret_cast<INT_PTR>(cs->lpCreateParams));
        st->brush.reset(new Gdiplus::SolidBrush(draw::palette::kInk.Plus()));
        // The division is done on integers first: B = 60 gives a size of 20, and any B below 3
        // gives 0.
        st->font = draw::UiFont(static_cast<Gdiplus::REAL>(st->unitB / 3));
        st->graphics.reset(new Gdiplus::Graphics(hwnd));
        if (st->about) {
            HWND logo = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_BITMAP, st->unitB / 2,
                                        st->unitB / 2, 122, 24, hwnd,
                                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kLogoId)), cs->hInstance, nullptr);
            st->logo.Reset(LoadBitmapW(cs->hInstance, MAKEINTRESOURCEW(IDB_LOGO)));
            SendMessageW(logo, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(st->logo.Get()));
        } else {
            st->icon.Reset(static_cast<HICON>(
                LoadImageW(cs->hInstance, MAKEINTRESOURCEW(IDI_HELP), IMAGE_ICON, 48, 48, LR_DEFAULTCOLOR)));
        }
        return 0;
    }
    case WM_PAINT:
        if (!st) break;
        Paint(hwnd, st);
        return 0;
    case WM_SETTEXT:
        if (st && !st->about) return TRUE;  // what the help window shows is fixed
        break;
    case WM_LBUTTONDOWN:
        if (st) st->pressed = true;
        return 0;
    case WM_LBUTTONUP:
        // The close is posted, so the window closes after this message returns.
        if (st && st->pressed) PostMessageW(hwnd, WM_CLOSE, 0, 0);
        return 0;
    case WM_NCDESTROY:
        ctl::DetachState<InfoState>(hwnd);
        break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

void RegisterInfoClass(HINSTANCE instance, const wchar_t* name) {
    win::ClassSpec spec;
    spec.name = name;
    spec.proc = InfoProc;
    spec.background = draw::palette::kPanel.Ref();
    spec.windowExtra = 4;
    win::RegisterWindowClass(instance, spec);
}

}  // namespace

// The width shrinks by 3B and the height by 2B, which leaves 3B/2 at the right and B/2 at the
// bottom. An 800 by 480 window with B = 60 gets a 620 by 360 popup placed 90, 90 from its corner.
HWND OpenAboutWindow(HINSTANCE instance, HWND settingsWindow, int unitB) {
    RegisterInfoClass(instance, kAboutClass);
    RECT r;
    GetWindowRect(settingsWindow, &r);
    return CreateWindowExW(0, kAboutClass, L"", WS_POPUP | WS_VISIBLE | WS_DLGFRAME, r.left + 3 * unitB / 2,
                           r.top + 3 * unitB / 2, (r.right - r.left) - 3 * unitB, (r.bottom - r.top) - 2 * unitB,
                           settingsWindow, nullptr, instance, reinterpret_cast<LPVOID>(static_cast<INT_PTR>(unitB)));
}

// The popup covers screenRect exactly; B serves only the font and the text offsets.
HWND OpenHelpWindow(HINSTANCE instance, HWND owner, const RECT& screenRect, int unitB) {
    RegisterInfoClass(instance, kHelpClass);
    return CreateWindowExW(0, kHelpClass, L"", WS_POPUP | WS_VISIBLE | WS_DLGFRAME, screenRect.left, screenRect.top,
                           screenRect.right - screenRect.left, screenRect.bottom - screenRect.top, owner, nullptr,
                           instance, reinterpret_cast<LPVOID>(static_cast<INT_PTR>(unitB)));
}
