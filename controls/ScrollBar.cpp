/*
 * Runs the vertical scroll bar window. The state made in WM_CREATE holds a back buffer, GDI+
 * brushes, three child buttons and a track::TrackModel that does the arithmetic of position,
 * range, page and dragging. Mouse and arrow input goes to the model, and Apply carries out the
 * Event it returns: capture, thumb latch, WM_VSCROLL to the parent and redraw. Draw moves the
 * thumb window to the model's knob place and copies the painted track round the three buttons. The
 * range message enables or disables all three buttons together, and every button is S square, S
 * being the creation width.
 */
#include "controls/ScrollBar.h"
#include <new>
#include "controls/ControlIds.h"
#include "controls/ControlWindow.h"
#include "controls/Draw.h"
#include "controls/TrackModel.h"

namespace {

// Command ids of the child buttons; WM_COMMAND from the arrows is told apart by them.
enum ChildId : int { kUpId = 1, kDownId = 2, kThumbId = 3 };
// Interval, in milliseconds, passed to both arrows with KVBM_SETREPEAT in OnCreate.
constexpr int kArrowRepeatMs = 100;

struct ScrollState {
    int id = 0;
    HWND self = nullptr;
    HWND parent = nullptr;
    // Client area between the arrows: from y S down to the height less S.
    RECT track = {};
    // Side of each square button, taken from the creation width and kept through later resizes; 0
    // when that width was not positive.
    int S = 0;
    draw::BackBuffer surface;
    GdipPtr<Gdiplus::SolidBrush> trackBrush;
    GdipPtr<Gdiplus::SolidBrush> innerBrush;
    GdipPtr<Gdiplus::Pen> framePen;
    track::TrackModel model;
    // Last knob place from the model, in client y; Draw keeps the thumb window and its clip hole
    // there.
    int thumbTop = 0;
    HWND up = nullptr;
    HWND thumb = nullptr;
    HWND down = nullptr;
};

void SetGeometry(ScrollState& s, int width, int height) {
    s.track = {0, s.S, width, height - s.S};
    // The model gets the track top, a travel of the track height less one button, and the button
    // size. A 40 x 300 bar has a track from 40 to 260 and a travel of 180.
    s.model.SetGeometry(s.track.top, s.track.bottom - s.track.top - s.S, s.S);
}

void Draw(ScrollState& s) {
    s.thumbTop = s.model.KnobAt();
    if (s.thumb)
        SetWindowPos(s.thumb, nullptr, 0, s.thumbTop, s.S, s.S,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE | SWP_NOREDRAW);
    const int w = s.track.right - s.track.left;
    const int h = s.track.bottom - s.track.top;
    // Without a back buffer only the thumb is moved; the track is not painted.
    if (!s.surface.Valid()) return;
    Gdiplus::Graphics& g = *s.surface.Graphics();
    // A bar made narrower than it is now shows its border colour beside the buttons.
    g.FillRectangle(s.trackBrush.get(), 0, 0, s.surface.Width(), s.surface.Height());
    if (w > 0 && h > 0) {
        // For the 40 x 300 bar the frame is at (2, 42), 35 x 215, and the inner fill at (3, 43),
        // 34 x 214.
        g.DrawRectangle(s.framePen.get(), s.track.left + 2, s.track.top + 2, w - 5, h - 5);
        g.FillRectangle(s.innerBrush.get(), s.track.left + 3, s.track.top + 3, w - 6, h - 6);
    }
    g.Flush(Gdiplus::FlushIntentionSync);
    HDC dc = GetDC(s.self);
    if (!dc) return;
    // The buttons are windows of their own: the track is copied round them, never over them.
    ExcludeClipRect(dc, 0, s.thumbTop, s.S, s.thumbTop + s.S);
    ExcludeClipRect(dc, 0, 0, s.S, s.S);
    ExcludeClipRect(dc, 0, s.track.bottom, s.S, s.track.bottom + s.S);
    BitBlt(dc, 0, 0, s.surface.Width(), s.surface.Height(), s.surface.Dc(), 0, 0, SRCCOPY);
    ReleaseDC(s.self, dc);
    // The thumb was moved with SWP_NOREDRAW, so it is painted here at its new place.
    if (s.thumb) SendMessageW(s.thumb, WM_PAINT, 0, 0);
}

void Notify(ScrollState& s, int code) {
    // The code goes in the low word and the position in the 16-bit high word, with this window as
    // lParam.
    SendMessageW(s.parent, WM_VSCROLL, MAKEWPARAM(code, s.model.Position()), reinterpret_cast<LPARAM>(s.self));
}

// Carries out what the track model decided. The parent may destroy the bar while handling a
// notification, so the window is checked again after it.
void Apply(HWND hwnd, const track::Event& e) {
    ScrollState* s = ctl::StateOf<ScrollState>(hwnd);
    if (!s) return;
    // Capture is taken before the latch and the notification, so a drag begun here keeps getting
    // the moves and the release.
    if (e.capture) SetCapture(hwnd);
    if (e.knobLatch != track::kNoLatch) ctl::SetLatch(s->thumb, e.knobLatch);
    if (e.releaseCapture && GetCapture() == hwnd) ReleaseCapture();
    if (e.notify != track::kNoNotify) {
        Notify(*s, e.notify);
        if (!IsWindow(hwnd) || !(s = ctl::StateOf<ScrollState>(hwnd))) return;
    }
    if (e.redraw) Draw(*s);
}

// A button repaints itself on every latch it is given, and a list that fills row by row
// sets the empty range again for each row of its first screenful: only a change is passed on.
void SetButtonsLatch(ScrollState& s, int latch) {
    for (HWND button : {s.up, s.thumb, s.down})
        if (button && SendMessageW(button, BM_GETCHECK, 0, 0) != latch) ctl::SetLatch(button, latch);
}

// Spans the whole bar height, arrows included: for the 40 x 300 bar, y from 0 to 299.
bool InsideHeight(const ScrollState& s, int y) { return y >= s.track.top - s.S && y < s.track.bottom + s.S; }

void OnCreate(HWND hwnd, const CREATESTRUCTW* cs) {
    ScrollState* s = new (std::nothrow) ScrollState;
    // Without state the bar gets no buttons, and ScrollProc passes every later message to
    // DefWindowProcW.
    if (!s) return;
    s->id = static_cast<int>(reinterpret_cast<INT_PTR>(cs->hMenu));
    s->self = hwnd;
    s->parent = cs->hwndParent;
    s->S = cs->cx > 0 ? cs->cx : 0;
    s->trackBrush.reset(new Gdiplus::SolidBrush(draw::palette::kPanel.Plus()));
    s->innerBrush.reset(new Gdiplus::SolidBrush(draw::palette::kLightRow.Plus()));
    s->framePen.reset(new Gdiplus::Pen(draw::palette::kBlack.Plus(), 1.0f));
    SetGeometry(*s, cs->cx, cs->cy);
    s->surface.Reset(cs->cx, cs->cy);
    // State is attached before the buttons are made, so any message the bar gets while they are
    // created already finds it.
    ctl::AttachState(hwnd, s);
    s->up = ctl::CreateButton(hwnd, L"^", kUpId, 0, 0, s->S, s->S);
    // The thumb starts at the model's knob place, which needs the geometry set above.
    s->thumb = ctl::CreateButton(hwnd, L"=", kThumbId, 0, s->model.KnobAt(), s->S, s->S, WS_DISABLED);
    s->down = ctl::CreateButton(hwnd, L"v", kDownId, 0, cs->cy - s->S, s->S, s->S);
    SendMessageW(s->up, KVBM_SETREPEAT, 0, kArrowRepeatMs);
    SendMessageW(s->down, KVBM_SETREPEAT, 0, kArrowRepeatMs);
}

void OnSize(ScrollState& s) {
    RECT client;
    GetClientRect(s.self, &client);
    SetGeometry(s, client.right, client.bottom);
    // S is kept, so only the track and the down arrow's place follow the new height.
    s.surface.Reset(client.right, client.bottom);
    const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    if (s.up) SetWindowPos(s.up, nullptr, 0, 0, s.S, s.S, flags);
    // The thumb goes to the track top here; the next Draw moves it to the model's place.
    if (s.thumb) SetWindowPos(s.thumb, nullptr, 0, s.track.top, s.S, s.S, flags);
    if (s.down) SetWindowPos(s.down, nullptr, 0, s.track.bottom, s.S, s.S, flags);
}

void OnSetRange(HWND hwnd, ScrollState& s, LPARAM lParam) {
    // Only the high word of lParam is read, so the maximum is 0 to 65535.
    const int maximum = HIWORD(lParam);
    const int knobBefore = s.model.KnobAt();
    if (maximum == 0) {
        s.model.SetMaximum(0);
        // A zero maximum, as for a list whose items all fit, disables all three buttons and ends
        // any drag by dropping capture.
        SetButtonsLatch(s, kLatchDisabled);
        if (GetCapture() == hwnd) ReleaseCapture();
    } else {
        // Buttons are enabled only when leaving a zero maximum.
        if (s.model.Maximum() == 0) SetButtonsLatch(s, kLatchNormal);
        s.model.SetMaximum(maximum);
    }
    // Redraws when the knob moved, or when a nonzero range holds a position other than 0.
    if (s.model.KnobAt() != knobBefore || (maximum != 0 && s.model.Position() != 0)) Draw(s);
}

LRESULT CALLBACK ScrollProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CREATE) {
        OnCreate(hwnd, reinterpret_cast<CREATESTRUCTW*>(lParam));
        return 0;
    }
    ScrollState* s = ctl::StateOf<ScrollState>(hwnd);
    // A bar whose state could not be made, or was detached, falls back to the default procedure.
    if (!s) return DefWindowProcW(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_DESTROY:
        ctl::DetachState<ScrollState>(hwnd);
        return 0;
    case WM_ERASEBKGND:
        // Draw covers the whole client area, so no erase is needed.
        return 1;
    case WM_PAINT:
        draw::ValidatePaint(hwnd);
        Draw(*s);
        // Draw leaves the arrows out, so they are repainted only here.
        if (s->up) SendMessageW(s->up, WM_PAINT, 0, 0);
        if (s->down) SendMessageW(s->down, WM_PAINT, 0, 0);
        return 0;
    case WM_SIZE:
        OnSize(*s);
        return 0;
    case KVSB_GETPOS:
        return s->model.Position();
    case KVSB_SETPOS:
        // Positions are clamped to 0..65535; the bar repaints only when SetPosition returns true.
        if (s->model.SetPosition(ctl::ClampToInt(lParam, 0, 65535))) Draw(*s);
        return 0;
    case KVSB_SETRANGE:
        OnSetRange(hwnd, *s, lParam);
        return 0;
    case KVSB_SETPAGE:
        // The page size changes nothing on screen, so there is no redraw.
        s->model.SetPage(ctl::ClampToInt(lParam, 0, 65535));
        return 0;
    case KVSB_GETPAGE:
        return s->model.Page();
    case WM_MOUSEWHEEL:
        // Wheel turns go to the parent, and its result is returned.
        return SendMessageW(s->parent, msg, wParam, lParam);
    case WM_COMMAND:
        // Arrow clicks step by one, and only while the range is nonzero.
        if (HIWORD(wParam) == BN_CLICKED && s->model.Maximum() != 0) {
            if (LOWORD(wParam) == kUpId) Apply(hwnd, s->model.Step(-1));
            if (LOWORD(wParam) == kDownId) Apply(hwnd, s->model.Step(+1));
        }
        return 0;
    case WM_LBUTTONDOWN:
        if (s->model.Maximum() != 0) Apply(hwnd, s->model.Press(ctl::MouseY(lParam)));
        return 0;
    case WM_MOUSEMOVE: {
        const int y = ctl::MouseY(lParam);
        // The button flag is true only when wParam equals MK_LBUTTON exactly, so another key or
        // button held with it makes it false.
        Apply(hwnd, s->model.Move(y, InsideHeight(*s, y), wParam == MK_LBUTTON));
        return 0;
    }
    case WM_LBUTTONUP: {
        // A release with no drag and no capture, such as after a press that began elsewhere, is
        // ignored.
        if (s->model.DragState() == track::kIdle && GetCapture() != hwnd) return 0;
        const int x = ctl::MouseX(lParam), y = ctl::MouseY(lParam);
        // Inside means within the track's width and anywhere from the top of the up arrow to the
        // bottom of the down arrow.
        const bool inside = x >= s->track.left && x < s->track.right && InsideHeight(*s, y);
        Apply(hwnd, s->model.Release(y, inside));
        return 0;
    }
    case WM_CAPTURECHANGED:
        // Losing the pointer (a message box) ends a drag where it is, without a page step.
        if (reinterpret_cast<HWND>(lParam) != hwnd && s->model.DragState() != track::kIdle) {
            s->model.ForgetDrag();
            ctl::SetLatch(s->thumb, kLatchNormal);
            Notify(*s, track::kEndScroll);
        }
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

int RegisterScrollBarClass(HINSTANCE instance) {
    return ctl::RegisterControlClass(instance, KV_DESTSCROLL_CLASS, ScrollProc);
}
