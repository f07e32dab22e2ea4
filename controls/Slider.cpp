/*
 * Runs the horizontal slider window: a track painted in a back buffer, with a touch button as its
 * knob. The knob is twice as wide as the slider is high, and its left edge follows a
 * track::TrackModel. Mouse input reaches the model only while the slider is touchable, that is not
 * disabled through BM_SETCHECK and with a nonzero range. Apply carries out the returned Event and
 * reports to the parent with WM_HSCROLL. Both disabling and a zero range end a drag by forgetting
 * it and dropping capture.
 */
#include "controls/Slider.h"
#include <algorithm>
#include <new>
#include "controls/ControlIds.h"
#include "controls/ControlWindow.h"
#include "controls/Draw.h"
#include "controls/TrackModel.h"

namespace {

struct SliderState {
    int id = 0;
    int width = 0;
    int height = 0;
    HWND self = nullptr;
    HWND parent = nullptr;
    HWND knob = nullptr;
    // Fixed at creation: the knob is twice the height wide and the height high; WM_SIZE leaves
    // both as they are.
    int knobWidth = 0;
    int knobHeight = 0;
    draw::BackBuffer surface;
    GdipPtr<Gdiplus::SolidBrush> borderBrush;
    GdipPtr<Gdiplus::SolidBrush> trackBrush;
    GdipPtr<Gdiplus::Pen> framePen;
    track::TrackModel model;
    // Set only through BM_SETCHECK, and independent of the range.
    bool disabled = false;
};

// The knob keeps the size it was made with; it travels over the rest of the width.
void SetGeometry(SliderState& s) { s.model.SetGeometry(0, s.width - s.knobWidth, s.knobWidth); }

void Draw(SliderState& s) {
    const int knobX = s.model.KnobAt();
    if (s.knob)
        SetWindowPos(s.knob, nullptr, knobX, 0, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE | SWP_NOREDRAW);
    if (s.surface.Valid()) {
        Gdiplus::Graphics& g = *s.surface.Graphics();
        g.FillRectangle(s.borderBrush.get(), 0, 0, s.width, s.height);
        g.FillRectangle(s.trackBrush.get(), 2, 2, s.width - 4, s.height - 4);
        // The frame runs along pixel 1 and pixel width - 2, inside the 2-pixel border and just
        // outside the track fill.
        g.DrawRectangle(s.framePen.get(), 1, 1, s.width - 3, s.height - 3);
        g.Flush(Gdiplus::FlushIntentionSync);
        HDC dc = GetDC(s.self);
        if (dc) {
            // The knob is a window of its own, so the track is copied round its rectangle.
            ExcludeClipRect(dc, knobX, 0, knobX + s.knobWidth, s.knobHeight);
            BitBlt(dc, 0, 0, s.width, s.height, s.surface.Dc(), 0, 0, SRCCOPY);
            ReleaseDC(s.self, dc);
        }
    }
    // Sent even without a back buffer, so the knob still shows at its new place.
    if (s.knob) SendMessageW(s.knob, WM_PAINT, 0, 0);
}

void Apply(HWND hwnd, const track::Event& e) {
    SliderState* s = ctl::StateOf<SliderState>(hwnd);
    if (!s) return;
    if (e.capture) SetCapture(hwnd);
    if (e.knobLatch != track::kNoLatch) ctl::SetLatch(s->knob, e.knobLatch);
    if (e.releaseCapture && GetCapture() == hwnd) ReleaseCapture();
    if (e.notify != track::kNoNotify) {
        // The code goes in the low word and the position in the high word, with the slider as
        // lParam. The parent may destroy the slider here, so the state is fetched again before the
        // redraw.
        SendMessageW(s->parent, WM_HSCROLL, MAKEWPARAM(e.notify, s->model.Position()), reinterpret_cast<LPARAM>(hwnd));
        if (!IsWindow(hwnd) || !(s = ctl::StateOf<SliderState>(hwnd))) return;
    }
    if (e.redraw) Draw(*s);
}

bool Inside(const SliderState& s, LPARAM lParam) {
    const int x = ctl::MouseX(lParam), y = ctl::MouseY(lParam);
    // Tells the model whether the pointer is still over the slider during moves and releases.
    return x >= 0 && y >= 0 && x < s.width && y < s.height;
}

bool Touchable(const SliderState& s) { return !s.disabled && s.model.Maximum() != 0; }

// Used when the slider stops being touchable during a drag; unlike the lost-capture path, it sends
// no notification.
void ForgetDrag(HWND hwnd, SliderState& s) {
    s.model.ForgetDrag();
    if (GetCapture() == hwnd) ReleaseCapture();
}

void OnCreate(HWND hwnd, const CREATESTRUCTW* cs) {
    SliderState* s = new (std::nothrow) SliderState;
    if (!s) return;
    s->id = static_cast<int>(reinterpret_cast<INT_PTR>(cs->hMenu));
    // Negative creation sizes are taken as 0.
    s->width = std::max(0, cs->cx);
    s->height = std::max(0, cs->cy);
    s->self = hwnd;
    s->parent = cs->hwndParent;
    s->knobWidth = 2 * s->height;
    s->knobHeight = s->height;
    s->borderBrush.reset(new Gdiplus::SolidBrush(draw::palette::kPanel.Plus()));
    s->trackBrush.reset(new Gdiplus::SolidBrush(draw::palette::kLightRow.Plus()));
    s->framePen.reset(new Gdiplus::Pen(draw::palette::kBlack.Plus(), 1.0f));
    s->surface.Reset(s->width, s->height);
    SetGeometry(*s);
    ctl::AttachState(hwnd, s);
    // The knob has command id 0 and starts at x 0; the first Draw puts it at the model's place.
    s->knob = ctl::CreateButton(hwnd, L"||", 0, 0, 0, s->knobWidth, s->height, WS_DISABLED | WS_CLIPCHILDREN);
}

LRESULT CALLBACK SliderProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CREATE) {
        OnCreate(hwnd, reinterpret_cast<CREATESTRUCTW*>(lParam));
        return 0;
    }
    SliderState* s = ctl::StateOf<SliderState>(hwnd);
    if (!s) return DefWindowProcW(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_DESTROY:
        ctl::DetachState<SliderState>(hwnd);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        draw::ValidatePaint(hwnd);
        Draw(*s);
        return 0;
    case WM_SIZE:
        // Width and height follow the client size, but the knob keeps its creation size, so the
        // travel becomes the new width less the old knob width.
        s->width = LOWORD(lParam);
        s->height = HIWORD(lParam);
        s->surface.Reset(s->width, s->height);
        SetGeometry(*s);
        return 0;
    case KVSL_GETPOS:
        return s->model.Position();
    case KVSL_SETPOS:
        // Unlike the scroll bar, the slider redraws on every set, whether the position changed or
        // not.
        s->model.SetPosition(ctl::ClampToInt(lParam, 0, 65535));
        Draw(*s);
        return 0;
    case KVSL_SETRANGE: {
        const int maximum = HIWORD(lParam);
        s->model.SetMaximum(maximum);
        if (maximum == 0) {
            // A zero range disables the knob and drops any drag without notifying the parent.
            ctl::SetLatch(s->knob, kLatchDisabled);
            ForgetDrag(hwnd, *s);
        }
        Draw(*s);
        return 0;
    }
    case BM_SETCHECK:
        // Only kLatchDisabled disables the slider; any other value enables it.
        s->disabled = wParam == kLatchDisabled;
        ctl::SetLatch(s->knob, s->disabled ? kLatchDisabled : kLatchNormal);
        if (s->disabled) ForgetDrag(hwnd, *s);
        return 0;
    case BM_GETCHECK:
        return s->disabled ? kLatchDisabled : kLatchNormal;
    case WM_LBUTTONDOWN:
        if (Touchable(*s)) Apply(hwnd, s->model.Press(ctl::MouseX(lParam), true));
        return 0;
    case WM_MOUSEMOVE:
        if (Touchable(*s)) Apply(hwnd, s->model.Move(ctl::MouseX(lParam), Inside(*s, lParam), wParam == MK_LBUTTON));
        return 0;
    case WM_LBUTTONUP:
        if (Touchable(*s) && (s->model.DragState() != track::kIdle || GetCapture() == hwnd))
            Apply(hwnd, s->model.Release(ctl::MouseX(lParam), Inside(*s, lParam)));
        return 0;
    case WM_CAPTURECHANGED:
        if (reinterpret_cast<HWND>(lParam) != hwnd && s->model.DragState() != track::kIdle) {
            s->model.ForgetDrag();
            // The latch is restored only while the slider is touchable, so a disabled knob stays
            // disabled; the parent still gets SB_ENDSCROLL.
            if (Touchable(*s)) ctl::SetLatch(s->knob, kLatchNormal);
            SendMessageW(s->parent, WM_HSCROLL, MAKEWPARAM(SB_ENDSCROLL, s->model.Position()),
                         reinterpret_cast<LPARAM>(hwnd));
        }
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

int RegisterSliderClass(HINSTANCE instance) {
    return ctl::RegisterControlClass(instance, KV_DESTSLIDER_CLASS, SliderProc);
}
