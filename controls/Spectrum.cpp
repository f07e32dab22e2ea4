/*
 * Runs the spectrum window: WM_CREATE allocates a SpectrumState with its white brush and black
 * pen, attaches it to the window and starts a 100 ms timer. Each WM_SIZE lays the seven bars out
 * for the new client size, rebuilds the back buffer and the vertical green-to-red brush, and
 * paints the white box and frame into the buffer. Each timer tick paints the bars over that buffer
 * and copies it to the window, while WM_PAINT only copies the buffer, so the screen shows whatever
 * the buffer last held.
 */
#include "controls/Spectrum.h"
#include <new>
#include "controls/ControlIds.h"
#include "controls/ControlWindow.h"
#include "controls/Draw.h"
#include "controls/SpectrumLayout.h"

namespace {

constexpr UINT_PTR kTickTimer = 1;
constexpr UINT kTickMs = 100;

struct SpectrumState {
    int id = 0;
    HWND parent = nullptr;
    draw::BackBuffer surface;
    GdipPtr<Gdiplus::SolidBrush> emptyBrush;
    GdipPtr<Gdiplus::LinearGradientBrush> barBrush;
    GdipPtr<Gdiplus::Pen> framePen;
    spectrum::Bar bars[spectrum::kBars] = {};
    RECT client = {};
};

// White box and frame; the bars are drawn over them at each tick.
void DrawBox(SpectrumState& s) {
    if (!s.surface.Valid()) return;
    Gdiplus::Graphics& g = *s.surface.Graphics();
    g.Clear(draw::palette::kWhite.Plus());
    g.DrawRectangle(s.framePen.get(), 0, 0, static_cast<int>(s.client.right) - 1, static_cast<int>(s.client.bottom) - 1);
}

void DrawBars(SpectrumState& s) {
    if (!s.surface.Valid() || !s.barBrush) return;
    Gdiplus::Graphics& g = *s.surface.Graphics();
    for (const spectrum::Bar& b : s.bars) {
        if (b.width <= 0 || b.height <= 0) continue;
        // Example: a bar 20 rows high has 20 - 8 * 2 = 4 white rows at its top and 16 gradient
        // rows below them.
        const int e = spectrum::EmptyRows(b.height);
        if (e > 0) g.FillRectangle(s.emptyBrush.get(), b.x, b.y, b.width, e);
        g.FillRectangle(s.barBrush.get(), b.x, b.y + e, b.width, b.height - e);
    }
}

void OnSize(SpectrumState& s, HWND hwnd) {
    GetClientRect(hwnd, &s.client);
    const int W = s.client.right, H = s.client.bottom;
    // Example: a 210 x 40 box gives margin 10 and pitch 27, so bar i starts at x = 28 i + 11, is
    // 17 wide, and spans rows 3 to 37.
    spectrum::LayoutBars(W, H, s.bars);
    s.surface.Reset(W, H);
    s.barBrush.reset(new Gdiplus::LinearGradientBrush(Gdiplus::Point(0, H - 2), Gdiplus::Point(0, 3),
                                                      draw::Rgb(0, 255, 0), draw::Rgb(255, 0, 0)));
    // A brush that failed to build is dropped; DrawBars then does nothing on every tick, leaving
    // only the box and frame.
    if (s.barBrush && s.barBrush->GetLastStatus() != Gdiplus::Ok) s.barBrush.reset();
    DrawBox(s);
}

LRESULT CALLBACK SpectrumProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SpectrumState* s = new (std::nothrow) SpectrumState;
        // Without state the window still exists, and every later message goes straight to
        // DefWindowProc.
        if (!s) return 0;
        s->id = static_cast<int>(reinterpret_cast<INT_PTR>(cs->hMenu));
        s->parent = cs->hwndParent;
        s->emptyBrush.reset(new Gdiplus::SolidBrush(draw::palette::kWhite.Plus()));
        s->framePen.reset(new Gdiplus::Pen(draw::palette::kBlack.Plus(), 1.0f));
        ctl::AttachState(hwnd, s);
        SetTimer(hwnd, kTickTimer, kTickMs, nullptr);
        return 0;
    }
    SpectrumState* s = ctl::StateOf<SpectrumState>(hwnd);
    if (!s) return DefWindowProcW(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_DESTROY:
        KillTimer(hwnd, kTickTimer);
        ctl::DetachState<SpectrumState>(hwnd);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_SIZE:
        OnSize(*s, hwnd);
        return 0;
    case WM_PAINT:
        // Uncovered: box, frame and the last bars at once.
        draw::ValidatePaint(hwnd);
        s->surface.CopyToWindow(hwnd);
        return 0;
    case WM_TIMER:
        if (wParam == kTickTimer) {
            DrawBars(*s);
            s->surface.CopyToWindow(hwnd);
        }
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

int RegisterSpectrumClass(HINSTANCE instance) {
    return ctl::RegisterControlClass(instance, KV_SPECTRUM_CLASS, SpectrumProc);
}
