/*
 * Hosts one button per key slot from keyboard::Layout and carries out what KeyboardState makes of
 * each tap. A BN_CLICKED from a key reaches OnKey with the slot index as its id. Characters are
 * posted as WM_CHAR to the target edit, while the caret keys and forward delete work through
 * EM_GETSEL and EM_SETSEL. The resulting latch states and captions are then pushed back to the
 * keys. The target is set with KVKB_SETTARGET; the window's state is made at WM_CREATE and
 * detached at WM_NCDESTROY.
 */
#include "controls/Keyboard.h"
#include <algorithm>
#include <new>
#include "controls/ControlIds.h"
#include "controls/ControlWindow.h"
#include "controls/Draw.h"
#include "controls/KeyboardModel.h"

namespace {

struct KeyboardWindow {
    int id = 0;
    HINSTANCE instance = nullptr;
    HWND self = nullptr;
    HWND parent = nullptr;
    HWND target = nullptr;
    int width = 0;
    int height = 0;
    // Indexed by slot, which is also each key's control id; slot 42 stays null.
    HWND keys[keyboard::kSlots] = {};
    keyboard::KeyboardState state;
};

void LayOut(KeyboardWindow& k) {
    keyboard::KeyRect r[keyboard::kSlots];
    keyboard::Layout(k.width, k.height, r);
    for (int i = 0; i < keyboard::kSlots; ++i)
        if (k.keys[i]) MoveWindow(k.keys[i], r[i].x, r[i].y, r[i].width, r[i].height, TRUE);
}

// The caret keys are skipped because they show icons and have empty captions.
void RefreshCaptions(KeyboardWindow& k) {
    const bool shifted = k.state.ShiftedSet();
    for (int i = 0; i < keyboard::kSlots; ++i) {
        if (!k.keys[i] || i == keyboard::kIndexCaretLeft || i == keyboard::kIndexCaretRight) continue;
        SetWindowTextW(k.keys[i], keyboard::Caption(i, shifted));
        SendMessageW(k.keys[i], WM_PAINT, 0, 0);
    }
    UpdateWindow(k.self);
}

int SelectionStart(HWND edit) {
    DWORD start = 0, end = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return static_cast<int>(start);
}

void SetCaret(HWND edit, int at) { SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(at), static_cast<LPARAM>(at)); }

// Falls back to the parent when no target is set. Focus moves first, so the posted character
// reaches a focused window.
void TypeChar(KeyboardWindow& k, wchar_t ch) {
    HWND to = k.target ? k.target : k.parent;
    if (!to) return;
    SetFocus(to);
    PostMessageW(to, WM_CHAR, ch, 0);
}

// Deletes the character after the caret by stepping over it and backspacing; at the end of
// the text the caret cannot step, so nothing is deleted.
void ForwardDelete(HWND target) {
    if (!target) return;
    const int s = SelectionStart(target);
    SetCaret(target, s + 1);
    // Backspace is sent only when the caret really moved. With the text ab and the caret at 1, it
    // steps to 2 and backspace removes b; with the caret at 2 it cannot step.
    if (SelectionStart(target) == s + 1) SendMessageW(target, WM_CHAR, 8, 0);
    SetFocus(target);
}

void OnKey(KeyboardWindow& k, int index) {
    const keyboard::Action a = k.state.Click(index);
    switch (a.kind) {
    case keyboard::ActionKind::kChar:
        TypeChar(k, a.ch);
        break;
    case keyboard::ActionKind::kForwardDelete:
        ForwardDelete(k.target);
        break;
    case keyboard::ActionKind::kCaretLeft:
        // Never -1: that would mean "no selection" rather than a caret position.
        if (k.target) SetCaret(k.target, std::max(0, SelectionStart(k.target) - 1));
        break;
    case keyboard::ActionKind::kCaretRight:
        if (k.target) SetCaret(k.target, SelectionStart(k.target) + 1);
        break;
    case keyboard::ActionKind::kNone:
        break;
    }
    // Applied after the action, one entry for each latch the model reported (at most two).
    for (int i = 0; i < a.latchCount; ++i) ctl::SetLatch(k.keys[a.latchKey[i]], a.latchValue[i]);
    if (a.refreshCaptions) RefreshCaptions(k);
}

void OnCreate(HWND hwnd, const CREATESTRUCTW* cs) {
    KeyboardWindow* k = new (std::nothrow) KeyboardWindow;
    if (!k) return;  // no keys; every message goes to the default handling
    k->id = static_cast<int>(reinterpret_cast<INT_PTR>(cs->hMenu));
    k->instance = cs->hInstance;
    k->self = hwnd;
    k->parent = cs->hwndParent;
    k->width = std::max(0, cs->cx);
    k->height = std::max(0, cs->cy);
    ctl::AttachState(hwnd, k);
    // The keys repaint themselves; the gaps the rows leave are the keyboard's own.
    SetWindowLongW(hwnd, GWL_STYLE, GetWindowLongW(hwnd, GWL_STYLE) | WS_CLIPCHILDREN);
    keyboard::KeyRect r[keyboard::kSlots];
    keyboard::Layout(k->width, k->height, r);
    for (int i = 0; i < keyboard::kSlots; ++i) {
        // Slot 42 has no key, so its entry stays null.
        if (!keyboard::Exists(i)) continue;
        k->keys[i] = ctl::CreateButton(hwnd, keyboard::Caption(i, false), i, r[i].x, r[i].y, r[i].width, r[i].height);
    }
    // Pairs of slot index and icon resource id for the two caret keys.
    const int icons[2][2] = {{keyboard::kIndexCaretLeft, IDI_KEY_CARET_LEFT},
                             {keyboard::kIndexCaretRight, IDI_KEY_CARET_RIGHT}};
    for (const auto& icon : icons) {
        // The keyboard's own resources, else the program's; the key keeps its own copy.
        UniqueIcon h(static_cast<HICON>(
            LoadImageW(k->instance, MAKEINTRESOURCEW(icon[1]), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE)));
        if (!h)
            h.Reset(static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(icon[1]), IMAGE_ICON, 0,
                                                  0, LR_DEFAULTSIZE)));
        SendMessageW(k->keys[icon[0]], BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(h.Get()));
    }
}

LRESULT CALLBACK KeyboardProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Returns 0 even when the state could not be made; the window then gets only default handling.
    if (msg == WM_CREATE) {
        OnCreate(hwnd, reinterpret_cast<CREATESTRUCTW*>(lParam));
        return 0;
    }
    KeyboardWindow* k = ctl::StateOf<KeyboardWindow>(hwnd);
    if (!k) return DefWindowProcW(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_NCDESTROY:
        ctl::DetachState<KeyboardWindow>(hwnd);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        // Only the update area is filled; with WS_CLIPCHILDREN that is just the gaps between keys.
        UniqueGdiObject bezel(CreateSolidBrush(draw::palette::kBezel.Ref()));
        FillRect(dc, &ps.rcPaint, static_cast<HBRUSH>(bezel.Get()));
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_SIZE:
        k->width = LOWORD(lParam);
        k->height = HIWORD(lParam);
        LayOut(*k);
        return 0;
    case KVKB_SETTARGET:
        // A handle that is no longer a window clears the target, so characters go to the parent.
        // EM_SETSEL with -1 drops any selection before focus moves to the target.
        k->target = IsWindow(reinterpret_cast<HWND>(lParam)) ? reinterpret_cast<HWND>(lParam) : nullptr;
        if (k->target) {
            SendMessageW(k->target, EM_SETSEL, static_cast<WPARAM>(-1), -1);
            SetFocus(k->target);
        }
        return 0;
    case WM_COMMAND:
        // Only a BN_CLICKED whose sender is the child with that id counts, and that id is the slot
        // index.
        if (HIWORD(wParam) == BN_CLICKED && reinterpret_cast<HWND>(lParam) == GetDlgItem(hwnd, LOWORD(wParam)))
            OnKey(*k, LOWORD(wParam));
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

int RegisterKeyboardClass(HINSTANCE instance) {
    return ctl::RegisterControlClass(instance, KV_KEYBOARD_CLASS, KeyboardProc);
}

void UnregisterKeyboardClass(HINSTANCE instance) { UnregisterClassW(KV_KEYBOARD_CLASS, instance); }
