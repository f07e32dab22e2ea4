// The on-screen keyboard as a window typing into a real edit control.
#include <string>
#include "controls/ControlIds.h"
#include "controls/KeyboardModel.h"
#include "controls/tests/ControlsTest.h"

namespace {

// Members are initialised in declaration order, so the 700x400 host exists before the plain edit
// (id 300) and the keyboard (id 301) are created in it as siblings.
struct KeyboardFixture {
    ControlHost host{700, 400};
    HWND edit = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, 0, 0, 580, 30,
                                host.Window(), reinterpret_cast<HMENU>(300), GetModuleHandleW(nullptr), nullptr);
    HWND kb = CreateWindowExW(0, KV_KEYBOARD_CLASS, L"", WS_CHILD | WS_VISIBLE, 0, 40, 580, 200, host.Window(),
                              reinterpret_cast<HMENU>(301), GetModuleHandleW(nullptr), nullptr);

    // Scans every slot for the first existing key whose normal caption equals the given one, and
    // returns -1 when none matches. Key child windows use the slot index as their control id,
    // which is what Tap relies on.
    int Index(const wchar_t* caption) {
        for (int i = 0; i < keyboard::kSlots; ++i)
            if (keyboard::Exists(i) && std::wstring(keyboard::KeyAt(i).normal) == caption) return i;
        return -1;
    }
    // A press and release at 5,5 lands inside the key, and keys act on a release inside. The short
    // pump lets any posted typing reach the target before the test reads it.
    void Tap(int index) {
        HWND key = GetDlgItem(kb, index);
        SendMessageW(key, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        SendMessageW(key, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        PumpFor(5);
    }
    void Tap(const wchar_t* caption) { Tap(Index(caption)); }
    std::wstring Text() {
        wchar_t buf[256];
        GetWindowTextW(edit, buf, 256);
        return buf;
    }
    // The selection start from EM_GETSEL; with nothing selected this is the caret position.
    int Caret() {
        DWORD s = 0, e = 0;
        SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
        return static_cast<int>(s);
    }
};

TEST(KeyboardWindow, TypesHelloIntoItsTarget) {
    KeyboardFixture f;
    // Setting a target also moves the keyboard focus to that edit.
    SendMessageW(f.kb, KVKB_SETTARGET, 0, reinterpret_cast<LPARAM>(f.edit));
    EXPECT_EQ(GetFocus(), f.edit);
    // Shift applies to one key only: "h" comes out as "H" and the rest stay lower case, after
    // which shift is back to kLatchNormal.
    for (const wchar_t* k : {L"shift", L"h", L"e", L"l", L"l", L"o"}) f.Tap(k);
    EXPECT_EQ(f.Text(), L"Hello");
    EXPECT_EQ(SendMessageW(GetDlgItem(f.kb, keyboard::kIndexShift), BM_GETCHECK, 0, 0), kLatchNormal);
    // The space and the backspace cancel out, so the text is still "Hello" when caps is latched
    // on.
    f.Tap(L"space");
    f.Tap(L"bcksp");
    f.Tap(L"caps");
    EXPECT_EQ(SendMessageW(GetDlgItem(f.kb, keyboard::kIndexCaps), BM_GETCHECK, 0, 0), kLatchOn);
    wchar_t caption[16];
    GetWindowTextW(GetDlgItem(f.kb, f.Index(L"q")), caption, 16);
    EXPECT_STREQ(caption, L"Q") << "captions follow caps";
    f.Tap(L"q");
    EXPECT_EQ(f.Text(), L"HelloQ");
}

TEST(KeyboardWindow, ForwardDeleteAndCaretKeys) {
    KeyboardFixture f;
    SetWindowTextW(f.edit, L"abcd");
    SendMessageW(f.kb, KVKB_SETTARGET, 0, reinterpret_cast<LPARAM>(f.edit));
    SendMessageW(f.edit, EM_SETSEL, 4, 4);
    f.Tap(L"del");
    EXPECT_EQ(f.Text(), L"abcd") << "at the end nothing follows the caret";
    SendMessageW(f.edit, EM_SETSEL, 1, 1);
    f.Tap(L"del");
    EXPECT_EQ(f.Text(), L"acd") << "in the middle the next character goes";
    EXPECT_EQ(f.Caret(), 1);
    // The caret keys are tapped by their fixed slot index rather than by caption.
    f.Tap(keyboard::kIndexCaretRight);
    EXPECT_EQ(f.Caret(), 2);
    f.Tap(keyboard::kIndexCaretLeft);
    f.Tap(keyboard::kIndexCaretLeft);
    f.Tap(keyboard::kIndexCaretLeft);
    // From 2, three left taps give 1, then 0, and the third stays at 0.
    EXPECT_EQ(f.Caret(), 0) << "caret left stops at the start";
    f.Tap(L"x");
    EXPECT_EQ(f.Text(), L"xacd");
}

TEST(KeyboardWindow, WithoutTargetCharactersGoToTheParent) {
    KeyboardFixture f;
    // With no target, the typed characters reach the host, which collects them in chars; "enter"
    // arrives as '\n'.
    f.Tap(L"a");
    f.Tap(L"enter");
    f.Tap(L"del");  // no target: nothing to delete in
    PumpFor(20);
    EXPECT_EQ(f.host.chars, std::wstring(L"a\n"));
    // A press dragged off a key types nothing: keys act on release inside.
    HWND key = GetDlgItem(f.kb, f.Index(L"b"));
    SendMessageW(key, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    // The move to y 300 leaves the key while the button is still down.
    SendMessageW(key, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(5, 300));
    SendMessageW(key, WM_LBUTTONUP, 0, MAKELPARAM(5, 300));
    PumpFor(20);
    EXPECT_EQ(f.host.chars, std::wstring(L"a\n"));
}

TEST(KeyboardWindow, TypesIntoTheLargeEditField) {
    KeyboardFixture f;
    HWND big = CreateWindowExW(0, KV_EDIT_CLASS, L"", WS_CHILD | WS_VISIBLE, 0, 250, 300, 48, f.host.Window(),
                               reinterpret_cast<HMENU>(302), GetModuleHandleW(nullptr), nullptr);
    SendMessageW(f.kb, KVKB_SETTARGET, 0, reinterpret_cast<LPARAM>(big));
    for (const wchar_t* k : {L"shift", L"h", L"i"}) f.Tap(k);
    PumpFor(20);
    wchar_t text[32] = L"";
    GetWindowTextW(big, text, 32);
    EXPECT_STREQ(text, L"Hi");
    bool changed = false;
    // The large edit wraps an inner edit. Its EN_CHANGE reaches the host under control id 111, not
    // under the outer id 302.
    for (const Notice& n : f.host.Of(WM_COMMAND)) changed |= LOWORD(n.wParam) == 111 && HIWORD(n.wParam) == EN_CHANGE;
    EXPECT_TRUE(changed) << "the inner edit's notifications reach the parent";
    int ink = 0;
    // Counts black pixels along y 24, the vertical middle of the 48-pixel field, between x 100 and
    // 199.
    for (int x = 100; x < 200; ++x) ink += WindowPixel(big, x, 24) == RGB(0, 0, 0);
    EXPECT_GT(ink, 0) << "the text is shown in black, centred";
}

TEST(KeyboardWindow, KeysLaidOutAt580x200AndAfterResize) {
    KeyboardFixture f;
    auto width = [&](int i) {
        RECT r;
        GetClientRect(GetDlgItem(f.kb, i), &r);
        return static_cast<int>(r.right);
    };
    // At 580x200 key 0 is 37 wide, key 16 is 40, caps 53, space 75 and shift 93. Halving the
    // keyboard to 290x100 gives 18 and 46.
    EXPECT_EQ(width(0), 37);
    EXPECT_EQ(width(16), 40);
    EXPECT_EQ(width(keyboard::kIndexCaps), 53);
    EXPECT_EQ(width(f.Index(L"space")), 75);
    EXPECT_EQ(width(keyboard::kIndexShift), 93);
    // The kNoKey slot has no child window at all.
    EXPECT_EQ(GetDlgItem(f.kb, keyboard::kNoKey), nullptr);
    MoveWindow(f.kb, 0, 40, 290, 100, TRUE);
    EXPECT_EQ(width(0), 18);
    EXPECT_EQ(width(keyboard::kIndexShift), 46);
    MoveWindow(f.kb, 0, 40, 0, 0, TRUE);  // zero-sized: keys of zero size, no crash
    PumpFor(20);
    EXPECT_EQ(width(0), 0);
}

}  // namespace
