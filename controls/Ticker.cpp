/*
 * Runs the ticker window: its state keeps the text, a back buffer, drawing objects and a
 * TickerScroll that decides the text's offset. WM_SETTEXT stores the text, measures it with the
 * current font and restarts the scroll at its resting start. Each timer tick asks the scroll for
 * one step, re-arms the same timer with the period it returns and redraws. Resizes rebuild the
 * buffer and a font sized to the box's height, and mouse and character messages are passed on to
 * the parent.
 */
#include "controls/Ticker.h"
#include <new>
#include <string>
#include "controls/ControlIds.h"
#include "controls/ControlWindow.h"
#include "controls/Draw.h"
#include "controls/TickerModel.h"

namespace {

constexpr UINT_PTR kScrollTimer = 1;
constexpr UINT kFirstTickMs = 100;

struct TickerState {
    int id = 0;
    HWND parent = nullptr;
    bool hasText = false;
    std::wstring text;
    draw::BackBuffer surface;
    GdipPtr<Gdiplus::Font> font;
    GdipPtr<Gdiplus::SolidBrush> textBrush;
    GdipPtr<Gdiplus::Pen> framePen;
    GdipPtr<Gdiplus::StringFormat> format;
    ticker::TickerScroll scroll;
    RECT client = {};
};

void Draw(HWND hwnd, TickerState& s) {
    if (!s.surface.Valid()) return;
    Gdiplus::Graphics& g = *s.surface.Graphics();
    g.Clear(draw::palette::kWhite.Plus());
    if (s.hasText && s.font && s.format)
        g.DrawString(s.text.c_str(), -1, s.font.get(), Gdiplus::PointF(s.scroll.Offset(), 0.0f), s.format.get(),
                     s.textBrush.get());
    g.DrawRectangle(s.framePen.get(), 0, 0, static_cast<int>(s.client.right) - 1, static_cast<int>(s.client.bottom) - 1);
    s.surface.CopyToWindow(hwnd);
}

void OnSetText(HWND hwnd, TickerState& s, const wchar_t* text) {
    KillTimer(hwnd, kScrollTimer);
    s.hasText = false;
    s.text.clear();
    if (text) {
        s.text = text;
        s.hasText = true;
    }
    float width = 0.0f;
    // Without a font, format or buffer the width stays 0, so the text never scrolls.
    if (s.hasText && s.font && s.format && s.surface.Valid())
        width = draw::MeasureLine(*s.surface.Graphics(), s.text.c_str(), *s.font, *s.format);
    s.scroll.SetText(width, s.client.right);
    SetTimer(hwnd, kScrollTimer, ticker::kRestMs, nullptr);
    Draw(hwnd, s);
}

void OnSize(HWND hwnd, TickerState& s) {
    GetClientRect(hwnd, &s.client);
    s.surface.Reset(s.client.right, s.client.bottom);
    // The font is 4 pixels shorter than the box: a 40-pixel-high box gets a 36-pixel font.
    s.font = draw::UiFont(static_cast<float>(s.client.bottom - 4), Gdiplus::UnitPixel);
    // SetBox stops any scrolling until the next WM_SETTEXT measures the text against the new
    // width.
    s.scroll.SetBox(s.client.right);
}

LRESULT CALLBACK TickerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
        TickerState* s = new (std::nothrow) TickerState;
        if (!s) return 0;
        s->id = static_cast<int>(reinterpret_cast<INT_PTR>(cs->hMenu));
        s->parent = cs->hwndParent;
        s->textBrush.reset(new Gdiplus::SolidBrush(draw::palette::kInk.Plus()));
        s->framePen.reset(new Gdiplus::Pen(draw::palette::kBlack.Plus(), 1.0f));
        s->format = draw::MakeLineFormat(Gdiplus::StringAlignmentNear, Gdiplus::StringAlignmentNear);
        ctl::AttachState(hwnd, s);
        OnSize(hwnd, *s);
        SetTimer(hwnd, kScrollTimer, kFirstTickMs, nullptr);
        return 0;
    }
    TickerState* s = ctl::StateOf<TickerState>(hwnd);
    if (!s) return DefWindowProcW(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_DESTROY:
        KillTimer(hwnd, kScrollTimer);
        ctl::DetachState<TickerState>(hwnd);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_SETTEXT:
        // The text is kept only in the state; the message does not reach DefWindowProc.
        OnSetText(hwnd, *s, reinterpret_cast<const wchar_t*>(lParam));
        return TRUE;
    case WM_TIMER:
        if (wParam == kScrollTimer) {
            // Calling SetTimer again on the same id replaces the period. Example: a 500-pixel text
            // in a 300-pixel box rests 500 ms at offset 0, moves left one pixel every 14 ms down
            // to -201, rests, comes back two pixels per tick and rests at 0 again.
            SetTimer(hwnd, kScrollTimer, static_cast<UINT>(s->scroll.Step()), nullptr);
            Draw(hwnd, *s);
        }
        return 0;
    case WM_PAINT:
        draw::ValidatePaint(hwnd);
        Draw(hwnd, *s);
        return 0;
    case WM_SIZE:
        OnSize(hwnd, *s);
        return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_CHAR:
        // Coordinates stay relative to the ticker, not to the parent.
        return SendMessageW(s->parent, msg, wParam, lParam);
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

int RegisterTickerClass(HINSTANCE instance) {
    return ctl::RegisterControlClass(instance, KV_TICKERBOX_CLASS, TickerProc);
}
