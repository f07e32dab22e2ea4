/*
 * Tests the skin canvas arithmetic without windows and then the KV_DESTBUTTON window: taps, drags,
 * auto-repeat, latch states set with BM_SETCHECK, icons and skin files named in the registry.
 * Window tests create buttons on a ControlHost, drive them with Mouse and messages, and check both
 * the notifications the host recorded and pixels read back from the screen against the face
 * colours below. Skin expansion is checked with source pixels that encode their own coordinates,
 * so each canvas pixel tells which source pixel it came from.
 */
#include <cstdio>
#include <string>
#include <vector>
#include "controls/Button.h"
#include "controls/ControlIds.h"
#include "controls/Registration.h"
#include "controls/SkinCanvas.h"
#include "controls/tests/ControlsTest.h"
#include "tests/support/TempFolder.h"

namespace {

// Inside colours of the built-in idle, pressed and disabled faces, as read from the screen.
constexpr COLORREF kIdleInside = RGB(65, 102, 150);
constexpr COLORREF kPressedInside = RGB(99, 121, 173);
constexpr COLORREF kDisabledInside = RGB(152, 157, 162);

HWND MakeButton(HWND parent, int id, int x, int y, int w, int h, const wchar_t* caption = L"") {
    HWND b = CreateWindowExW(0, KV_DESTBUTTON_CLASS, caption, WS_CHILD | WS_VISIBLE, x, y, w, h, parent,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    PumpFor(10);  // its first paint
    return b;
}

// ---- canvas expansion, window-free ------------------------------------------------------------

struct Canvas {
    // Every pixel starts at a sentinel value so a test can see which ones ExpandSkin left
    // unwritten; the cases below treat the canvas as 400 by 150.
    std::vector<uint32_t> px = std::vector<uint32_t>(skin::kCanvasWidth * skin::kCanvasHeight, 0x12345678u);
    // Row-major index into the canvas.
    uint32_t At(int x, int y) const { return px[static_cast<size_t>(y * skin::kCanvasWidth + x)]; }
};

// The reader fails outside the W x H source, and for every pixel when readable is false; the
// writer stores into the canvas row by row.
Canvas Expand(int W, int H, uint32_t (*pixel)(int, int), bool readable = true) {
    Canvas c;
    skin::ExpandSkin(
        W, H,
        [&](int x, int y, uint32_t* out) {
            if (!readable || x < 0 || y < 0 || x >= W || y >= H) return false;
            *out = pixel(x, y);
            return true;
        },
        [&](int x, int y, uint32_t v) { c.px[static_cast<size_t>(y * skin::kCanvasWidth + x)] = v; });
    return c;
}

// x goes into bits 8 and up and y into the low byte, with full alpha, so distinct source pixels
// give distinct values while y stays below 256.
uint32_t Coded(int x, int y) { return 0xFF000000u | static_cast<uint32_t>(x << 8 | y); }

// In these cases the left corners take source columns 0 to 17 and the right corners columns 18 to
// 35, placed at canvas columns 382 to 399; rows split the same way at 18 and 132, edges stretch
// column or row 18, and the whole inside repeats source pixel (17, 17).
TEST(SkinCanvas, KeepsCornersStretchesEdgesAndFillsTheInside) {
    const int W = 36, H = 36;
    Canvas c = Expand(W, H, Coded);
    struct Case {
        int cx, cy, sx, sy;
        const char* what;
    } cases[] = {
        {0, 0, 0, 0, "top-left corner"},         {17, 17, 17, 17, "top-left corner inner pixel"},
        {399, 0, 35, 0, "top-right corner"},      {382, 17, 18, 17, "top-right corner inner pixel"},
        {0, 149, 0, 35, "bottom-left corner"},    {399, 149, 35, 35, "bottom-right corner"},
        {200, 0, 18, 0, "top edge, middle column"}, {200, 149, 18, 35, "bottom edge, middle column"},
        {0, 75, 0, 18, "left edge, middle row"},  {399, 75, 35, 18, "right edge, middle row"},
        {200, 75, 17, 17, "inside"},              {18, 18, 17, 17, "inside, first pixel"},
        {381, 131, 17, 17, "inside, last pixel"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(c.At(k.cx, k.cy), Coded(k.sx, k.sy));
    }
    for (uint32_t v : c.px) ASSERT_NE(v, 0x12345678u) << "every canvas pixel is written";
}

TEST(SkinCanvas, OddSizedAndUnreadableSources) {
    // With W = 7 the right part is 7 - 3 = 4 columns, starting at canvas column 396 with source
    // column 3; the stretched top edge uses column 3 and the inside pixel (2, 1).
    Canvas odd = Expand(7, 5, Coded);  // w2 = 3, h2 = 2
    EXPECT_EQ(odd.At(2, 1), Coded(2, 1));
    EXPECT_EQ(odd.At(100, 1), Coded(3, 1));
    EXPECT_EQ(odd.At(396, 1), Coded(3, 1));  // 400 - 7 + 3: the right part starts with the middle column
    EXPECT_EQ(odd.At(399, 149), Coded(6, 4));
    EXPECT_EQ(odd.At(200, 75), Coded(2, 1));
    // A source that cannot be read, or one of zero size, fills the whole canvas with opaque black.
    Canvas black = Expand(36, 36, Coded, false);
    for (uint32_t v : black.px) ASSERT_EQ(v, skin::kOpaqueBlack);
    Canvas empty = Expand(0, 0, Coded);
    for (uint32_t v : empty.px) ASSERT_EQ(v, skin::kOpaqueBlack);
}

TEST(SkinCanvas, FacePiecesTileTheButtonFromTheCanvasCorners) {
    skin::FacePiece p[4];
    // The expected numbers are the pieces for a 101 x 61 button; the first two pieces span its
    // width and the first and fourth its height.
    skin::FacePieces(101, 61, p);
    EXPECT_EQ(p[0].width + p[1].width, 101);
    EXPECT_EQ(p[0].height + p[3].height, 61);
    EXPECT_EQ(p[1].srcX, 350);
    EXPECT_EQ(p[2].srcY, 120);
    EXPECT_EQ(p[2].width, 51);
    EXPECT_EQ(p[2].height, 31);
}

// ---- the window ---------------------------------------------------------------------------------

TEST(Button, TapSendsPushedOnPressAndOneClickOnRelease) {
    ControlHost host;
    HWND b = MakeButton(host.Window(), 1001, 10, 10, 100, 60, L"Play");
    // The press alone sends BN_PUSHED and takes mouse capture; BN_CLICKED waits for the release.
    Mouse(b, WM_LBUTTONDOWN, 50, 30, MK_LBUTTON);
    EXPECT_EQ(host.Commands(1001), std::vector<int>{BN_PUSHED});
    EXPECT_EQ(GetCapture(), b);
    EXPECT_EQ(WindowPixel(b, 50, 45), kPressedInside);
    Mouse(b, WM_LBUTTONUP, 50, 30);
    EXPECT_EQ(host.Commands(1001), (std::vector<int>{BN_PUSHED, BN_CLICKED}));
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(WindowPixel(b, 50, 45), kIdleInside);
    // Press and release also reach the parent as WM_PARENTNOTIFY, with the mouse message in the
    // low word, the id in the high word and the position in lParam.
    auto notes = host.Of(WM_PARENTNOTIFY);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(LOWORD(notes[0].wParam), WM_LBUTTONDOWN);
    EXPECT_EQ(HIWORD(notes[0].wParam), 1001);
    EXPECT_EQ(notes[1].lParam, MAKELPARAM(50, 30));
    auto cmd = host.Of(WM_COMMAND);
    // The WM_COMMAND notice carries the button's own handle in lParam.
    EXPECT_EQ(reinterpret_cast<HWND>(cmd[1].lParam), b);
}

TEST(Button, DisabledLatchIgnoresPressesButStillReportsTheMouse) {
    ControlHost host;
    HWND b = MakeButton(host.Window(), 7, 10, 10, 100, 60);
    SendMessageW(b, BM_SETCHECK, kLatchDisabled, 0);
    EXPECT_EQ(SendMessageW(b, BM_GETCHECK, 0, 0), kLatchDisabled);
    EXPECT_EQ(WindowPixel(b, 50, 30), kDisabledInside);
    Mouse(b, WM_LBUTTONDOWN, 50, 30, MK_LBUTTON);
    Mouse(b, WM_MOUSEMOVE, 52, 30, MK_LBUTTON);
    Mouse(b, WM_LBUTTONUP, 52, 30);
    // Three mouse messages but no command: the disabled latch drops BN_PUSHED and BN_CLICKED, not
    // the parent notices.
    EXPECT_TRUE(host.Of(WM_COMMAND).empty());
    auto notes = host.Of(WM_PARENTNOTIFY);
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(LOWORD(notes[0].wParam), WM_LBUTTONDOWN);
    EXPECT_EQ(LOWORD(notes[1].wParam), WM_MOUSEMOVE);
    EXPECT_EQ(LOWORD(notes[2].wParam), WM_LBUTTONUP);
    EXPECT_EQ(WindowPixel(b, 50, 30), kDisabledInside);
    // Values other than 0, 1 and 2 leave the latch state alone.
    SendMessageW(b, BM_SETCHECK, 5, 0);
    EXPECT_EQ(SendMessageW(b, BM_GETCHECK, 0, 0), kLatchDisabled);
}

TEST(Button, DraggedOffAndReleasedOutsideSendsNoClick) {
    ControlHost host;
    HWND b = MakeButton(host.Window(), 5, 10, 10, 100, 60);
    Mouse(b, WM_LBUTTONDOWN, 50, 30, MK_LBUTTON);
    // At x = 150 the finger is past the 100-pixel-wide button.
    Mouse(b, WM_MOUSEMOVE, 150, 30, MK_LBUTTON);
    EXPECT_EQ(WindowPixel(b, 50, 45), kIdleInside) << "latch look while the finger is outside";
    Mouse(b, WM_MOUSEMOVE, 50, 30, MK_LBUTTON);
    EXPECT_EQ(WindowPixel(b, 50, 45), kPressedInside) << "pressed look when it comes back";
    // y = -3 is just above the button, so the release there sends no BN_CLICKED.
    Mouse(b, WM_MOUSEMOVE, 50, -3, MK_LBUTTON);
    Mouse(b, WM_LBUTTONUP, 50, -3);
    EXPECT_EQ(host.Commands(5), std::vector<int>{BN_PUSHED});
}

TEST(Button, AutoRepeatClicksPerPeriodAndNotOnRelease) {
    ControlHost host;
    HWND b = MakeButton(host.Window(), 9, 10, 10, 60, 60, L"v");
    // lParam 100 sets the repeat period the click counts below are based on.
    SendMessageW(b, KVBM_SETREPEAT, 0, 100);
    Mouse(b, WM_LBUTTONDOWN, 30, 30, MK_LBUTTON);
    PumpFor(350);
    auto held = host.Commands(9);
    Mouse(b, WM_LBUTTONUP, 30, 30);
    // Commands before and after the release are compared, so a click sent at release would show.
    auto after = host.Commands(9);
    EXPECT_EQ(after, held) << "no click on release after a repeat";
    ASSERT_GE(held.size(), 3u);  // pushed + clicks
    EXPECT_EQ(held[0], BN_PUSHED);
    // Three ticks in 350 ms; a busy machine may deliver one late, never one extra.
    EXPECT_GE(held.size() - 1, 2u);
    EXPECT_LE(held.size() - 1, 3u);
    for (size_t i = 1; i < held.size(); ++i) EXPECT_EQ(held[i], BN_CLICKED);

    host.notices.clear();
    // A press of 30 ms ends before the first repeat, so the only BN_CLICKED comes with the
    // release.
    Mouse(b, WM_LBUTTONDOWN, 30, 30, MK_LBUTTON);
    PumpFor(30);
    Mouse(b, WM_LBUTTONUP, 30, 30);
    EXPECT_EQ(host.Commands(9), (std::vector<int>{BN_PUSHED, BN_CLICKED})) << "short press clicks once, on release";

    host.notices.clear();
    Mouse(b, WM_LBUTTONDOWN, 30, 30, MK_LBUTTON);
    // y = 90 lies below the 60-pixel-high button.
    Mouse(b, WM_MOUSEMOVE, 30, 90, MK_LBUTTON);
    PumpFor(250);
    Mouse(b, WM_LBUTTONUP, 30, 90);
    EXPECT_EQ(host.Commands(9), std::vector<int>{BN_PUSHED}) << "no repeat while the finger is outside";
}

TEST(Button, LatchedButtonClicksAndStaysLatched) {
    ControlHost host;
    HWND b = MakeButton(host.Window(), 3, 10, 10, 100, 60);
    SendMessageW(b, BM_SETCHECK, kLatchOn, 0);
    // kLatchOn shows the pressed face with no finger on it.
    EXPECT_EQ(WindowPixel(b, 50, 30), kPressedInside);
    Mouse(b, WM_LBUTTONDOWN, 50, 30, MK_LBUTTON);
    Mouse(b, WM_LBUTTONUP, 50, 30);
    EXPECT_EQ(host.Commands(3), (std::vector<int>{BN_PUSHED, BN_CLICKED}));
    EXPECT_EQ(WindowPixel(b, 50, 30), kPressedInside);
    SendMessageW(b, BM_SETCHECK, kLatchNormal, 0);
    EXPECT_EQ(WindowPixel(b, 50, 30), kIdleInside);
}

// A screen sets up its buttons before it shows, and changes their latches while another screen
// covers it: when it shows, each button has the look of the latch and icon it has then.
TEST(Button, ButtonsOfAHiddenScreenShowTheirLatestLookWhenItShows) {
    ControlHost host;
    // The STATIC parent lacks WS_VISIBLE, so its buttons are set up and changed while nothing of
    // them is on the screen.
    HWND screen = CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 400, 300, host.Window(), nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(screen, nullptr);
    struct Case {
        const char* what;
        int firstLatch;   // while hidden before the first show
        int laterLatch;   // while hidden again, after the screen was seen once
        COLORREF first, later;
    } cases[] = {
        {"disabled, then enabled", kLatchDisabled, kLatchNormal, kDisabledInside, kIdleInside},
        {"on, then disabled", kLatchOn, kLatchDisabled, kPressedInside, kDisabledInside},
        {"normal, then on", kLatchNormal, kLatchOn, kIdleInside, kPressedInside},
    };
    std::vector<HWND> buttons;
    int id = 20;
    for (const Case& k : cases) {
        // Buttons sit 110 pixels apart so each is read at its own place.
        HWND b = MakeButton(screen, id, 10 + 110 * (id - 20), 10, 100, 60);
        SetButtonIcon(GetModuleHandleW(nullptr), b, IDI_KEY_CARET_RIGHT);
        SendMessageW(b, BM_SETCHECK, static_cast<WPARAM>(k.firstLatch), 0);
        buttons.push_back(b);
        ++id;
    }
    ShowWindow(screen, SW_SHOW);
    PumpFor(20);
    for (size_t i = 0; i < buttons.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        // Beside the icon: the face's inside colour of the look.
        EXPECT_EQ(WindowPixel(buttons[i], 25, 30), cases[i].first);
    }
    ShowWindow(screen, SW_HIDE);
    for (size_t i = 0; i < buttons.size(); ++i)
        SendMessageW(buttons[i], BM_SETCHECK, static_cast<WPARAM>(cases[i].laterLatch), 0);
    ShowWindow(screen, SW_SHOW);
    PumpFor(20);
    for (size_t i = 0; i < buttons.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(WindowPixel(buttons[i], 25, 30), cases[i].later);
    }
    DestroyWindow(screen);
}

TEST(Button, FaceKeepsTheSkinCornersAtEverySize) {
    // The built-in idle skin is loaded as a DIB section into a memory DC, so its pixels can be
    // compared with the button's.
    HBITMAP skin = static_cast<HBITMAP>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDB_BUTTON_IDLE), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    ASSERT_NE(skin, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, skin);
    ControlHost host;
    const int sizes[][2] = {{100, 60}, {48, 48}, {36, 36}, {420, 170}};
    for (auto& sz : sizes) {
        SCOPED_TRACE(std::to_string(sz[0]) + "x" + std::to_string(sz[1]));
        HWND b = MakeButton(host.Window(), 1, 0, 0, sz[0], sz[1]);
        const int w = sz[0], h = sz[1];
        // k runs 0, 4, 8, 12, 16 along each corner's diagonal; the source's last row and column
        // are 35, so the mirrored corners compare with 35 - k.
        for (int k = 0; k < 18; k += 4) {
            EXPECT_EQ(WindowPixel(b, k, k), GetPixel(dc, k, k));
            EXPECT_EQ(WindowPixel(b, w - 1 - k, h - 1 - k), GetPixel(dc, 35 - k, 35 - k));
            EXPECT_EQ(WindowPixel(b, w - 1 - k, k), GetPixel(dc, 35 - k, k));
        }
        EXPECT_EQ(WindowPixel(b, w / 2, 1), GetPixel(dc, 18, 1)) << "top edge stretched";
        EXPECT_EQ(WindowPixel(b, w / 2, h / 2), kIdleInside);
        DestroyWindow(b);
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(skin);
}

TEST(Button, ResizeRebuildsTheFaceAndIconFollows) {
    ControlHost host;
    HWND b = MakeButton(host.Window(), 1, 0, 0, 100, 60);
    // MoveWindow resizes to 120 x 80, and the direct WM_PAINT draws the rebuilt face before the
    // pixels are read.
    MoveWindow(b, 0, 0, 120, 80, TRUE);
    SendMessageW(b, WM_PAINT, 0, 0);
    HBITMAP skin = static_cast<HBITMAP>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDB_BUTTON_IDLE), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, skin);
    // The button's bottom-right pixel must match the skin's bottom-right pixel at the new size.
    EXPECT_EQ(WindowPixel(b, 119, 79), GetPixel(dc, 35, 35));
    EXPECT_EQ(WindowPixel(b, 60, 40), kIdleInside);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(skin);

    // A 48 x 48 button shows icons 32 pixels wide, a 40 x 100 one 16 pixels wide.
    struct Case {
        int w, h, iconSize;
    } cases[] = {{48, 48, 32}, {100, 40, 16}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.iconSize);
        HWND ib = MakeButton(host.Window(), 2, 200, 0, k.w, k.h);
        // This form names the button by its parent and id 2.
        SetButtonIcon(GetModuleHandleW(nullptr), host.Window(), 2, IDI_KEY_CARET_RIGHT);
        // The caret's shaft runs through the middle row; measure the white run across it.
        int first = -1, last = -1;
        for (int x = 0; x < k.w; ++x) {
            COLORREF c = WindowPixel(ib, x, k.h / 2);
            if (GetRValue(c) > 230 && GetGValue(c) > 230 && GetBValue(c) > 230) {
                if (first < 0) first = x;
                last = x;
            }
        }
        ASSERT_GE(first, 0);
        // Example: a 48-wide button centres its 32-pixel icon at x0 = 8, so the white run must lie
        // in columns 8 to 39 and be longer than 19 pixels.
        const int x0 = (k.w - k.iconSize) / 2;
        EXPECT_GE(first, x0);
        EXPECT_LE(last, x0 + k.iconSize - 1);
        EXPECT_GT(last - first + 1, k.iconSize * 6 / 10);
        // Icon number 0 takes the icon away.
        SetButtonIcon(GetModuleHandleW(nullptr), host.Window(), 2, 0);
        EXPECT_EQ(WindowPixel(ib, k.w / 2, k.h / 2), kIdleInside) << "icon removed";
        DestroyWindow(ib);
    }
}

// A screen names its buttons' icons by resource number; the button reads each at the size it
// draws it (32 pixels from 48 up, else 16). A number the module lacks leaves the button plain.
TEST(Button, IconByResourceNumberAtTheButtonsIconSize) {
    ControlHost host;
    HINSTANCE module = GetModuleHandleW(nullptr);
    struct Case {
        const char* what;
        int w, h, number;
        int iconSize;  // 0: no icon drawn
    } cases[] = {
        {"48 x 48", 48, 48, IDI_KEY_CARET_RIGHT, 32},
        {"100 x 40", 100, 40, IDI_KEY_CARET_RIGHT, 16},
        {"no such resource", 48, 48, 31999, 0},
        {"none", 48, 48, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        HWND b = MakeButton(host.Window(), 2, 200, 0, k.w, k.h);
        // wParam is the resource number and lParam the module that holds it.
        SendMessageW(b, KVBM_SETICONRESOURCE, static_cast<WPARAM>(k.number), reinterpret_cast<LPARAM>(module));
        // The caret's shaft runs through the middle row; the white run across it.
        int first = -1, last = -1;
        for (int x = 0; x < k.w; ++x) {
            const COLORREF c = WindowPixel(b, x, k.h / 2);
            if (GetRValue(c) > 230 && GetGValue(c) > 230 && GetBValue(c) > 230) {
                if (first < 0) first = x;
                last = x;
            }
        }
        // 31999 and 0 both leave the middle row without white and the centre at the idle colour.
        if (k.iconSize == 0) {
            EXPECT_EQ(first, -1);
            EXPECT_EQ(WindowPixel(b, k.w / 2, k.h / 2), kIdleInside);
        } else {
            ASSERT_GE(first, 0);
            const int x0 = (k.w - k.iconSize) / 2;
            EXPECT_GE(first, x0);
            EXPECT_LE(last, x0 + k.iconSize - 1);
            EXPECT_GT(last - first + 1, k.iconSize * 6 / 10);
        }
        DestroyWindow(b);
    }
}

// A screen names its buttons' icons while it is hidden; each icon is read when its button is
// first drawn, and the last one named is the one shown.
TEST(Button, IconsNamedWhileHiddenShowWithTheScreen) {
    ControlHost host;
    HINSTANCE module = GetModuleHandleW(nullptr);
    HWND screen = CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 400, 300, host.Window(), nullptr, module, nullptr);
    ASSERT_NE(screen, nullptr);
    struct Case {
        const char* what;
        int first, last;  // the icons named, one after the other, while hidden
        bool shown;       // the caret is seen once the screen shows
    } cases[] = {
        {"one icon", IDI_KEY_CARET_RIGHT, IDI_KEY_CARET_RIGHT, true},
        {"named, then taken away", IDI_KEY_CARET_RIGHT, 0, false},
        {"none, then named", 0, IDI_KEY_CARET_RIGHT, true},
        {"a number the module lacks", IDI_KEY_CARET_RIGHT, 31999, false},
    };
    std::vector<HWND> buttons;
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        HWND b = MakeButton(screen, static_cast<int>(20 + i), 10 + 60 * static_cast<int>(i), 10, 48, 48);
        // Two icons are named in a row before the screen first shows; only the second decides what
        // appears.
        SetButtonIcon(module, b, cases[i].first);
        SetButtonIcon(module, b, cases[i].last);
        buttons.push_back(b);
    }
    ShowWindow(screen, SW_SHOW);
    PumpFor(20);
    for (size_t i = 0; i < buttons.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        // The caret's shaft runs through the middle row, inside the 32-pixel icon.
        int first = -1, last = -1;
        for (int x = 0; x < 48; ++x) {
            const COLORREF c = WindowPixel(buttons[i], x, 24);
            if (GetRValue(c) > 230 && GetGValue(c) > 230 && GetBValue(c) > 230) {
                if (first < 0) first = x;
                last = x;
            }
        }
        if (cases[i].shown) {
            ASSERT_GE(first, 0);
            // For these 48 x 48 buttons the 32-pixel icon spans columns 8 to 39.
            EXPECT_GE(first, 8);
            EXPECT_LE(last, 39);
            EXPECT_GT(last - first + 1, 32 * 6 / 10);
        } else {
            EXPECT_EQ(first, -1);
            EXPECT_EQ(WindowPixel(buttons[i], 24, 24), kIdleInside);
        }
    }
    DestroyWindow(screen);
}

// A click handler that destroys the button (a screen switch) must not bring the button down.
LRESULT CALLBACK DestroyOnClick(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The handle in lParam is the clicked button, destroyed while it is still handling its own
    // release.
    if (msg == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) DestroyWindow(reinterpret_cast<HWND>(lParam));
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

TEST(Button, BadInputNeitherCrashesNorDraws) {
    ControlHost host;
    // A zero-size button is still created and must handle a paint, a tap and BM_SETIMAGE with a
    // null icon and with a handle that is no bitmap.
    HWND zero = MakeButton(host.Window(), 4, 0, 0, 0, 0, L"caption");
    ASSERT_NE(zero, nullptr);
    SendMessageW(zero, WM_PAINT, 0, 0);
    Mouse(zero, WM_LBUTTONDOWN, 0, 0, MK_LBUTTON);
    Mouse(zero, WM_LBUTTONUP, 0, 0);
    SendMessageW(zero, BM_SETIMAGE, IMAGE_ICON, 0);
    SendMessageW(zero, BM_SETIMAGE, IMAGE_BITMAP, 12345);
    EXPECT_EQ(host.Commands(4), (std::vector<int>{BN_PUSHED, BN_CLICKED}));
    // Laid out later, it still shows a readable caption.
    MoveWindow(zero, 0, 0, 120, 48, TRUE);
    SendMessageW(zero, WM_PAINT, 0, 0);
    // Counts white pixels in an 80 x 20 area around the middle of the 120 x 48 face.
    int white = 0;
    for (int x = 20; x < 100; ++x)
        for (int y = 14; y < 34; ++y) white += WindowPixel(zero, x, y) == RGB(255, 255, 255);
    EXPECT_GT(white, 20) << "caption drawn in white";

    // From here the host's own Proc no longer runs, so nothing is recorded; the ControlHost
    // destructor puts it back.
    SetWindowLongPtrW(host.Window(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(DestroyOnClick));
    HWND b = MakeButton(host.Window(), 6, 0, 0, 50, 50);
    Mouse(b, WM_LBUTTONDOWN, 10, 10, MK_LBUTTON);
    Mouse(b, WM_LBUTTONUP, 10, 10);
    // The button is gone after the release, and reaching this line shows the release ran to its
    // end.
    EXPECT_FALSE(IsWindow(b));
}

// ---- skins from the registry --------------------------------------------------------------------

std::wstring WriteSolidBmp(const wchar_t* name, BYTE r, BYTE g, BYTE b) {
    // Writes a 12 x 12, 24-bit, bottom-up BMP of one colour; rows are 36 bytes, already a multiple
    // of four, so no row padding is written.
    std::wstring path = TempFilePath(name);
    const int w = 12, h = 12, stride = w * 3;
    BITMAPFILEHEADER fh = {};
    BITMAPINFOHEADER ih = {};
    // bfType holds the BMP file signature.
    fh.bfType = 0x4D42;
    fh.bfOffBits = sizeof fh + sizeof ih;
    fh.bfSize = fh.bfOffBits + static_cast<DWORD>(stride * h);
    ih.biSize = sizeof ih;
    ih.biWidth = w;
    ih.biHeight = h;
    ih.biPlanes = 1;
    ih.biBitCount = 24;
    FILE* f = _wfopen(path.c_str(), L"wb");
    fwrite(&fh, sizeof fh, 1, f);
    fwrite(&ih, sizeof ih, 1, f);
    for (int i = 0; i < w * h; ++i) {
        // BMP stores each pixel's bytes blue first, then green, then red.
        BYTE px[3] = {b, g, r};
        fwrite(px, 3, 1, f);
    }
    fclose(f);
    return path;
}

void SetSkinValue(const wchar_t* name, const std::wstring& value) {
    HKEY key;
    // The key is created under HKEY_LOCAL_MACHINE when missing, so the test needs rights to write
    // there; without them the assertion fails.
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, KV_SKIN_KEY, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // An empty value deletes the name rather than storing an empty string.
    if (value.empty())
        RegDeleteValueW(key, name);
    else
        RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

void Reregister() {
    // The test re-registers after writing skin values and before creating a button, and again when
    // it clears them.
    UnregisterTouchControls(GetModuleHandleW(nullptr));
    RegisterTouchControls(GetModuleHandleW(nullptr));
}

TEST(ButtonSkin, RegistryFilesReplaceTheBuiltInLooks) {
    const std::wstring red = WriteSolidBmp(L"td_skin_red.bmp", 200, 0, 0);
    const std::wstring green = WriteSolidBmp(L"td_skin_green.bmp", 0, 200, 0);
    const std::wstring blue = WriteSolidBmp(L"td_skin_blue.bmp", 0, 0, 200);
    // The cases expect that one missing value leaves all three looks built-in, while an unreadable
    // file costs only its own look.
    struct Case {
        const wchar_t *idle, *pressed, *disabled;
        COLORREF idleInside, pressedInside, disabledInside;
        const char* what;
    } cases[] = {
        {red.c_str(), green.c_str(), blue.c_str(), RGB(200, 0, 0), RGB(0, 200, 0), RGB(0, 0, 200), "all three files"},
        {red.c_str(), green.c_str(), L"", kIdleInside, kPressedInside, kDisabledInside, "no DisabledFile: built-in"},
        {L"Z:\\nowhere\\missing.png", green.c_str(), blue.c_str(), kIdleInside, RGB(0, 200, 0), RGB(0, 0, 200),
         "unreadable idle file keeps the built-in idle look"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        SetSkinValue(L"IdleFile", k.idle);
        SetSkinValue(L"PressedFile", k.pressed);
        SetSkinValue(L"DisabledFile", k.disabled);
        Reregister();
        // A new host and button for each case, created after Reregister.
        ControlHost host;
        HWND b = MakeButton(host.Window(), 1, 0, 0, 100, 60);
        EXPECT_EQ(WindowPixel(b, 50, 30), k.idleInside);
        SendMessageW(b, BM_SETCHECK, kLatchOn, 0);
        EXPECT_EQ(WindowPixel(b, 50, 30), k.pressedInside);
        SendMessageW(b, BM_SETCHECK, kLatchDisabled, 0);
        EXPECT_EQ(WindowPixel(b, 50, 30), k.disabledInside);
    }
    // Clearing the three values and re-registering gives later tests the built-in looks again.
    SetSkinValue(L"IdleFile", L"");
    SetSkinValue(L"PressedFile", L"");
    SetSkinValue(L"DisabledFile", L"");
    Reregister();
    DeleteFileW(red.c_str());
    DeleteFileW(green.c_str());
    DeleteFileW(blue.c_str());
}

}  // namespace
