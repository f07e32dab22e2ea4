// Slider, spectrum display and ticker as windows.
#include <vector>
#include "controls/ControlIds.h"
#include "controls/Spectrum.h"
#include "controls/Ticker.h"
#include "controls/tests/ControlsTest.h"

namespace {

// Colours sampled from the middle of the knob for its idle, pressed and disabled looks.
constexpr COLORREF kIdleInside = RGB(65, 102, 150);
constexpr COLORREF kPressedInside = RGB(99, 121, 173);
constexpr COLORREF kDisabledInside = RGB(152, 157, 162);

HWND MakeSlider(HWND parent, int w, int h) {
    HWND s = CreateWindowExW(0, KV_DESTSLIDER_CLASS, L"", WS_CHILD | WS_VISIBLE, 10, 10, w, h, parent,
                             reinterpret_cast<HMENU>(kSliderId), GetModuleHandleW(nullptr), nullptr);
    // Lets the messages queued by creation run before the test reads the knob or its pixels.
    PumpFor(10);
    return s;
}

// The knob is the slider's first child window.
HWND KnobOf(HWND slider) { return GetWindow(slider, GW_CHILD); }

int KnobX(HWND slider) {
    RECT r;
    GetWindowRect(KnobOf(slider), &r);
    // The RECT is mapped as two POINTs from screen coordinates to the slider's client area, so
    // left is the knob's x within the slider.
    MapWindowPoints(nullptr, slider, reinterpret_cast<POINT*>(&r), 2);
    return r.left;
}

std::vector<std::pair<int, int>> HScrolls(const ControlHost& host) {
    std::vector<std::pair<int, int>> out;
    // Each notice keeps the scroll code from the low word of wParam and the position from the high
    // word.
    for (const Notice& n : host.Of(WM_HSCROLL)) out.push_back({LOWORD(n.wParam), HIWORD(n.wParam)});
    return out;
}

TEST(Slider, KnobPositionTapsAndLimits) {
    ControlHost host;
    HWND sl = MakeSlider(host.Window(), 400, 40);
    // 655360000 is 10000 * 65536: low word 0, high word 10000, the same range as MAKELPARAM(0,
    // 10000).
    SendMessageW(sl, KVSL_SETRANGE, 0, 655360000);  // 10000 in the high word
    SendMessageW(sl, KVSL_SETPOS, 0, 5000);
    // 320 pixels of travel times 5000 / 10000 gives 160.
    EXPECT_EQ(KnobX(sl), 160);
    RECT knob;
    GetClientRect(KnobOf(sl), &knob);
    EXPECT_EQ(knob.right, 80);
    EXPECT_EQ(knob.bottom, 40);
    // Setting the position in code sends no notice to the parent.
    EXPECT_TRUE(host.Of(WM_HSCROLL).empty());

    Mouse(sl, WM_LBUTTONDOWN, 300, 20, MK_LBUTTON);
    // A press anywhere on the track pushes the knob down.
    EXPECT_EQ(SendMessageW(KnobOf(sl), BM_GETCHECK, 0, 0), kLatchOn);
    Mouse(sl, WM_LBUTTONUP, 300, 20);
    // After the first tap the position is 6000 and the knob covers 192..272, so 200 is on the
    // knob: the end repeats 6000.
    Mouse(sl, WM_LBUTTONDOWN, 200, 20, MK_LBUTTON);  // on the knob, no move
    Mouse(sl, WM_LBUTTONUP, 200, 20);
    EXPECT_EQ(HScrolls(host), (std::vector<std::pair<int, int>>{{SB_ENDSCROLL, 6000}, {SB_ENDSCROLL, 6000}}));
    // The notice's lParam carries the slider's own window.
    EXPECT_EQ(reinterpret_cast<HWND>(host.Of(WM_HSCROLL)[0].lParam), sl);

    SendMessageW(sl, KVSL_SETPOS, 0, 20000);
    EXPECT_EQ(SendMessageW(sl, KVSL_GETPOS, 0, 0), 10000);
    EXPECT_EQ(KnobX(sl), 320) << "right end";
    SendMessageW(sl, KVSL_SETPOS, 0, -50);
    EXPECT_EQ(KnobX(sl), 0);
}

TEST(Slider, DragReportsEachMoveAndStopsOutside) {
    ControlHost host;
    HWND sl = MakeSlider(host.Window(), 400, 40);
    SendMessageW(sl, KVSL_SETRANGE, 0, MAKELPARAM(0, 10000));
    // The knob starts at 0, so x 10 grabs it 10 pixels in.
    Mouse(sl, WM_LBUTTONDOWN, 10, 20, MK_LBUTTON);  // grab 10 pixels into the knob
    Mouse(sl, WM_MOUSEMOVE, 10 + 160, 20, MK_LBUTTON);
    EXPECT_EQ(KnobX(sl), 160);
    // y 60 lies below the 40-high slider: the move is ignored, no notice is sent, and the knob is
    // drawn unpressed.
    Mouse(sl, WM_MOUSEMOVE, 10 + 200, 60, MK_LBUTTON);  // below: frozen, unpressed
    EXPECT_EQ(SendMessageW(KnobOf(sl), BM_GETCHECK, 0, 0), kLatchNormal);
    EXPECT_EQ(WindowPixel(KnobOf(sl), 40, 20), kIdleInside);
    // Back inside, the knob follows to 240: 240 * 10000 / 320 = 7500.
    Mouse(sl, WM_MOUSEMOVE, 10 + 240, 20, MK_LBUTTON);
    EXPECT_EQ(WindowPixel(KnobOf(sl), 40, 20), kPressedInside);
    Mouse(sl, WM_LBUTTONUP, 10 + 240, 20);
    EXPECT_EQ(HScrolls(host), (std::vector<std::pair<int, int>>{
                                  {SB_THUMBTRACK, 5000}, {SB_THUMBTRACK, 7500}, {SB_ENDSCROLL, 7500}}));
    // The release frees the mouse capture taken at the press.
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST(Slider, DisabledAndEmptyRangeIgnoreTouches) {
    ControlHost host;
    HWND sl = MakeSlider(host.Window(), 400, 40);
    SendMessageW(sl, KVSL_SETRANGE, 0, MAKELPARAM(0, 10000));
    // BM_SETCHECK with kLatchDisabled disables the slider, and wParam 0 below enables it again.
    SendMessageW(sl, BM_SETCHECK, kLatchDisabled, 0);
    EXPECT_EQ(WindowPixel(KnobOf(sl), 40, 20), kDisabledInside);
    Mouse(sl, WM_LBUTTONDOWN, 300, 20, MK_LBUTTON);
    Mouse(sl, WM_LBUTTONUP, 300, 20);
    EXPECT_TRUE(host.Of(WM_HSCROLL).empty());
    SendMessageW(sl, BM_SETCHECK, 0, 0);
    EXPECT_EQ(WindowPixel(KnobOf(sl), 40, 20), kIdleInside);
    Mouse(sl, WM_LBUTTONDOWN, 300, 20, MK_LBUTTON);
    Mouse(sl, WM_LBUTTONUP, 300, 20);
    EXPECT_EQ(HScrolls(host).size(), 1u);

    // The notices are cleared, so the empty check below sees only what comes after the range
    // change.
    host.notices.clear();
    // A range of 0 to 0 parks the knob at 0, disables it, and makes the slider ignore taps.
    SendMessageW(sl, KVSL_SETRANGE, 0, 0);
    EXPECT_EQ(KnobX(sl), 0);
    EXPECT_EQ(SendMessageW(KnobOf(sl), BM_GETCHECK, 0, 0), kLatchDisabled);
    Mouse(sl, WM_LBUTTONDOWN, 300, 20, MK_LBUTTON);
    Mouse(sl, WM_LBUTTONUP, 300, 20);
    EXPECT_TRUE(host.Of(WM_HSCROLL).empty());

    // Too narrow and zero-sized sliders neither crash nor divide by zero.
    HWND narrow = MakeSlider(host.Window(), 50, 40);
    Mouse(narrow, WM_LBUTTONDOWN, 10, 10, MK_LBUTTON);
    Mouse(narrow, WM_MOUSEMOVE, 30, 10, MK_LBUTTON);
    Mouse(narrow, WM_LBUTTONUP, 30, 10);
    HWND zero = MakeSlider(host.Window(), 0, 0);
    // The zero-sized slider keeps the position 30 it was given and paints without failing.
    SendMessageW(zero, KVSL_SETPOS, 0, 30);
    SendMessageW(zero, WM_PAINT, 0, 0);
    EXPECT_EQ(SendMessageW(zero, KVSL_GETPOS, 0, 0), 30);
}

TEST(Spectrum, SevenFullGradientBarsInAWhiteFramedBox) {
    RegisterSpectrumClass(GetModuleHandleW(nullptr));
    // The first call is made only to register the class, so its result is not checked.
    EXPECT_EQ(RegisterSpectrumClass(GetModuleHandleW(nullptr)), 0) << "a second registration is refused harmlessly";
    ControlHost host;
    HWND sp = CreateWindowExW(0, KV_SPECTRUM_CLASS, L"", WS_CHILD | WS_VISIBLE, 10, 10, 97, 54, host.Window(),
                              reinterpret_cast<HMENU>(kSpectrumId), GetModuleHandleW(nullptr), nullptr);
    PumpFor(250);
    EXPECT_EQ(WindowPixel(sp, 0, 0), RGB(0, 0, 0));
    EXPECT_EQ(WindowPixel(sp, 96, 53), RGB(0, 0, 0));
    EXPECT_EQ(WindowPixel(sp, 2, 20), RGB(255, 255, 255)) << "left margin";
    EXPECT_EQ(WindowPixel(sp, 14, 20), RGB(255, 255, 255)) << "between bars";
    for (int x : {5, 18, 31, 44, 57, 70, 83}) {
        // x + 4 is the middle of an 8-wide bar, and rows 4 and 50 lie inside its 3..52 span: red
        // near the top, green near the bottom.
        COLORREF top = WindowPixel(sp, x + 4, 4), bottom = WindowPixel(sp, x + 4, 50);
        EXPECT_GT(GetRValue(top), 200) << x;
        EXPECT_LT(GetGValue(top), 60) << x;
        EXPECT_GT(GetGValue(bottom), 200) << x;
        EXPECT_LT(GetRValue(bottom), 60) << x;
    }
    // Short bars keep a white top: 18 high gives bars of 13 rows, 5 of them white.
    MoveWindow(sp, 10, 100, 97, 18, TRUE);
    PumpFor(250);
    // At this height the bars' top 5 rows, from y 3, stay white, so y 5 is white and y 9 is
    // already coloured.
    EXPECT_EQ(WindowPixel(sp, 9, 5), RGB(255, 255, 255));
    EXPECT_NE(WindowPixel(sp, 9, 9), RGB(255, 255, 255));
    // Resizing to nothing must repaint without failing.
    MoveWindow(sp, 10, 100, 0, 0, TRUE);
    PumpFor(150);
}

TEST(Ticker, ShowsItsTextAndScrollsOnlyWhatDoesNotFit) {
    RegisterTickerClass(GetModuleHandleW(nullptr));
    ControlHost host;
    HWND t = CreateWindowExW(0, KV_TICKERBOX_CLASS, L"ignored", WS_CHILD | WS_VISIBLE, 10, 10, 200, 40, host.Window(),
                             reinterpret_cast<HMENU>(1200), GetModuleHandleW(nullptr), nullptr);
    PumpFor(20);
    // Finds the first column inside the 1-pixel border area that holds a non-white pixel, or -1
    // when the box is blank.
    auto inkLeft = [&]() {
        for (int x = 1; x < 199; ++x)
            for (int y = 2; y < 38; ++y)
                if (WindowPixel(t, x, y) != RGB(255, 255, 255)) return x;
        return -1;
    };
    EXPECT_EQ(inkLeft(), -1) << "a name given at creation is not shown";
    // The control draws the text it is sent but, as the check below shows, the window text stays
    // the name given at creation.
    SetWindowTextW(t, L"ABC");
    PumpFor(20);
    const int fitsAt = inkLeft();
    EXPECT_GE(fitsAt, 0);
    EXPECT_LE(fitsAt, 8) << "drawn from x = 0 (GDI+ puts a sixth of an em before the first glyph)";
    PumpFor(700);
    EXPECT_EQ(inkLeft(), fitsAt) << "text that fits never moves";
    wchar_t own[32];
    GetWindowTextW(t, own, 32);
    EXPECT_STREQ(own, L"ignored") << "the window's own text is not changed";

    SetWindowTextW(t, L"The quick brown fox jumps over the lazy dog again and again");
    PumpFor(20);
    const int start = inkLeft();
    PumpFor(1400);  // two rests, then about 30 steps left
    const int later = inkLeft();
    EXPECT_EQ(start, fitsAt) << "a new text starts at its start";
    EXPECT_NE(later, start) << "a wide text scrolls";
    // Setting the same text again restarts it at its start.
    SetWindowTextW(t, L"The quick brown fox jumps over the lazy dog again and again");
    PumpFor(20);
    EXPECT_EQ(inkLeft(), start) << "setting a text again restarts it";

    Mouse(t, WM_LBUTTONDOWN, 12, 7, MK_LBUTTON);
    Mouse(t, WM_LBUTTONUP, 12, 7);
    // The host records no mouse messages; relay to it is shown by the default result and no crash.
    SetWindowTextW(t, nullptr);
    MoveWindow(t, 10, 10, 0, 0, TRUE);
    PumpFor(30);
}

}  // namespace
