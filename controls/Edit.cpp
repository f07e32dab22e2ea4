/*
 * Shows a large-type edit field: a hidden standard EDIT child does all the editing, while this
 * window paints a white framed box with the start of that child's text. The state block is made
 * and attached at WM_CREATE, looked up for every later message and detached at WM_NCDESTROY. Each
 * EN_CHANGE from the child copies its text into the state and redraws at once. Focus, keystrokes,
 * text messages and the EM_ range go to the child, and every WM_COMMAND goes on to the parent.
 */
#include "controls/Edit.h"
#include <algorithm>
#include <new>
#include "controls/ControlIds.h"
#include "controls/ControlWindow.h"
#include "controls/Draw.h"

namespace {

constexpr int kInnerId = 111;
// The shown buffer holds 24 characters plus the terminator; GetWindowTextW cuts longer text, so a
// 30-character entry shows only its first 24.
constexpr int kShown = 24;

struct EditState {
    HWND parent = nullptr;
    HWND edit = nullptr;
    wchar_t shown[kShown + 1] = {};
    int width = 0;
    int height = 0;
    draw::BackBuffer surface;
    GdipPtr<Gdiplus::Font> font;
    GdipPtr<Gdiplus::StringFormat> format;
    GdipPtr<Gdiplus::SolidBrush> black;
    GdipPtr<Gdiplus::Pen> framePen;
};

// Redraws the whole box into the back buffer and copies it to the window. It is called from
// WM_PAINT and also straight from EN_CHANGE, so typed text appears without waiting for a paint.
void Draw(HWND hwnd, EditState& s) {
    if (!s.surface.Valid()) return;
    Gdiplus::Graphics& g = *s.surface.Graphics();
    g.Clear(draw::palette::kWhite.Plus());
    g.DrawRectangle(s.framePen.get(), 0, 0, s.width - 1, s.height - 1);
    if (s.font && s.format && s.shown[0])
        g.DrawString(s.shown, -1, s.font.get(),
                     Gdiplus::RectF(4.0f, 4.0f, static_cast<float>(s.width - 8), static_cast<float>(s.height - 8)),
                     s.format.get(), s.black.get());
    s.surface.CopyToWindow(hwnd);
}

LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
        EditState* s = new (std::nothrow) EditState;
        if (!s) return 0;
        s->parent = cs->hwndParent;
        s->width = std::max(0, cs->cx);
        s->height = std::max(0, cs->cy);
        // The font is a third of the height, capped at 16: a 36-pixel box gets 12 and a 60-pixel
        // box gets 16.
        const int points = s->height / 3 < 16 ? s->height / 3 : 16;
        s->font = draw::UiFont(static_cast<float>(points));
        s->format = draw::MakeLineFormat(Gdiplus::StringAlignmentCenter, Gdiplus::StringAlignmentCenter);
        s->black.reset(new Gdiplus::SolidBrush(draw::palette::kBlack.Plus()));
        s->framePen.reset(new Gdiplus::Pen(draw::palette::kBlack.Plus(), 1.0f));
        s->surface.Reset(s->width, s->height);
        ctl::AttachState(hwnd, s);
        // The child is made without WS_VISIBLE, so it never paints over the box. It is created
        // after the state is attached, so its notifications find the state.
        s->edit = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | ES_AUTOHSCROLL, 0, 0, s->width, s->height, hwnd,
                                  reinterpret_cast<HMENU>(kInnerId), cs->hInstance, nullptr);
        return 0;
    }
    EditState* s = ctl::StateOf<EditState>(hwnd);
    if (!s) return DefWindowProcW(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_NCDESTROY:
        ctl::DetachState<EditState>(hwnd);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        draw::ValidatePaint(hwnd);
        Draw(hwnd, *s);
        return 0;
    case WM_SIZE:
        s->width = LOWORD(lParam);
        s->height = HIWORD(lParam);
        s->surface.Reset(s->width, s->height);
        if (s->edit) MoveWindow(s->edit, 0, 0, s->width, s->height, FALSE);
        return 0;
    case WM_SETFOCUS:
        if (s->edit) SetFocus(s->edit);
        return 0;
    case WM_COMMAND:
        // The shown copy is refreshed only for EN_CHANGE from the child; the message then goes to
        // the parent unchanged, with the child's id and handle.
        if (reinterpret_cast<HWND>(lParam) == s->edit && HIWORD(wParam) == EN_CHANGE) {
            GetWindowTextW(s->edit, s->shown, kShown + 1);
            Draw(hwnd, *s);
        }
        return SendMessageW(s->parent, msg, wParam, lParam);
    case WM_NCCALCSIZE:
    case WM_NCHITTEST:
    case WM_NCPAINT:
    case WM_WINDOWPOSCHANGING:
    case WM_WINDOWPOSCHANGED:
    case WM_MOVE:
    case WM_SHOWWINDOW:
    case WM_DESTROY:
    case WM_PARENTNOTIFY:
    case WM_CTLCOLOREDIT:
    case WM_MOUSEACTIVATE:
    case WM_SETCURSOR:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
    // Editing messages (text, selection, characters) are the hidden edit's.
    if (s->edit && (msg == WM_CHAR || msg == WM_KEYDOWN || msg == WM_KEYUP || msg == WM_SETTEXT ||
                    msg == WM_GETTEXT || msg == WM_GETTEXTLENGTH || (msg >= EM_GETSEL && msg <= EM_GETIMESTATUS)))
        return SendMessageW(s->edit, msg, wParam, lParam);
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

int RegisterEditClass(HINSTANCE instance) {
    return ctl::RegisterControlClass(instance, KV_EDIT_CLASS, EditProc);
}
