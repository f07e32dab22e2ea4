// The video window inside a real main window, with a stand-in player in slot 0 that records
// what the video window asks of it. The layout formulas are checked on their own first.
#include "base/MessageBoxCapture.h"
#include "base/Messages.h"
#include "controls/ControlIds.h"
#include "library/LibraryStore.h"
#include "playback/video/VideoLayout.h"
#include "playback/video/VideoWindow.h"
#include "shell/MainWindow.h"
#include "tests/support/HostWindow.h"
#include "tests/support/Picture.h"
#include "tests/support/Pump.h"
#include "tests/support/TempFolder.h"
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>

namespace {

// ---- layout formulas ------------------------------------------------------------------------

struct Place {
    int x, y, width, height;
};
bool operator==(const Place& a, const Place& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
std::ostream& operator<<(std::ostream& os, const Place& p) {
    return os << p.x << "," << p.y << " " << p.width << "x" << p.height;
}
Place P(const VidPlace& v) { return {v.x, v.y, v.width, v.height}; }

TEST(VideoLayout, WindowStripAndControlsFollowTheUnitAndTheMainClientArea) {
    EXPECT_EQ(P(VideoWindowPlace(48, 800, 600)), (Place{0, 0, 800, 552}));
    EXPECT_EQ(P(WindowedStripPlace(48, 800, 600)), (Place{0, 504, 800, 48}));
    EXPECT_EQ(P(StripControlPlace(48, 800, 0)), (Place{2, 2, 140, 44}));
    EXPECT_EQ(P(StripControlPlace(48, 800, kVidPauseId)), (Place{144, 0, 48, 48}));
    EXPECT_EQ(P(StripControlPlace(48, 800, kVidTickerId)), (Place{194, 2, 506, 20}));
    EXPECT_EQ(P(StripControlPlace(48, 800, kVidSliderId)), (Place{194, 24, 506, 22}));
    EXPECT_EQ(P(StripControlPlace(48, 800, kVidSpectrumId)), (Place{701, 2, 97, 44}));
    // An odd unit: every half is an integer division.
    EXPECT_EQ(P(StripControlPlace(37, 640, kVidSliderId)), (Place{150, 18, 412, 16}));
    EXPECT_EQ(P(StripControlPlace(37, 640, kVidTickerId)), (Place{150, 2, 412, 14}));

    const RECT launcher = {0, 720, 100, 768};
    EXPECT_EQ(P(FullScreenStripPlace(48, &launcher, 1024, 768)), (Place{100, 720, 924, 48}));
    EXPECT_EQ(P(FullScreenStripPlace(48, nullptr, 1024, 768)), (Place{0, 720, 1024, 48}));
}

TEST(VideoLayout, ElapsedTimeAndSliderPosition) {
    struct Case {
        long duration, position;
        int slider;
        const wchar_t* text;
    } cases[] = {
        {3725, 61, 163, L"0:01:01"},
        {3725, 3725, 10000, L"1:02:05"},
        {0, 0, 0, L"0:00:00"},
        {0, 17, 0, L"0:00:17"},                // no duration yet: the slider stays at the start
        {400000, 300000, 7500, L"83:20:00"},   // a position times the range beyond 32 bits
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StripSliderPosition(c.duration, c.position), c.slider) << c.duration << " " << c.position;
        wchar_t text[40];
        FormatElapsed(c.position, text, 40);
        EXPECT_STREQ(text, c.text);
    }
}

// ---- the window with a stand-in player ------------------------------------------------------

struct Received {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};
std::vector<Received> gPlayerLog;

LRESULT CALLBACK StandInProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case PM_SETVIDEOWINDOW:
    case PM_REPAINTVIDEO:
    case PM_PAUSE:
    case PM_SEEK:
    case PM_SAVESTATE:
        gPlayerLog.push_back({msg, wp, lp});
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

class StandInPlayer : public PlayerScreenApi {
public:
    explicit StandInPlayer(SharedContext* ctx) {
        window_ = CreateWindowExW(0, L"TD_VIDEOTEST_PLAYER", L"", WS_CHILD, 0, 0, 10, 10, ctx->mainWindow, nullptr,
                                  ctx->instance, nullptr);
        SendMessageW(ctx->mainWindow, AM_REGISTERSCREEN, kSlotPlayer, reinterpret_cast<LPARAM>(window_));
    }
    ~StandInPlayer() override {
        if (IsWindow(window_)) DestroyWindow(window_);
    }
    void show(int flag) override { ShowWindow(window_, flag ? SW_SHOW : SW_HIDE); }
    void SetPaused(int) override {}
    int Playing() override { return 0; }

private:
    HWND window_;
};

// The ticker keeps its text to itself; a subclass records what reaches it.
WNDPROC gTickerProc = nullptr;
std::wstring gTickerText;
LRESULT CALLBACK TickerSpy(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_SETTEXT) gTickerText = lp ? reinterpret_cast<const wchar_t*>(lp) : L"";
    return CallWindowProcW(gTickerProc, hwnd, msg, wp, lp);
}

Screen* MakeStandIn(SharedContext* ctx) { return new StandInPlayer(ctx); }
const ScreenFactories kScreens = {{MakeStandIn, nullptr, nullptr, nullptr, nullptr, CreateVideoWindow, nullptr}};

// The display counter of the pointer, as ShowCursor keeps it.
int CursorCount() {
    const int count = ShowCursor(TRUE);
    ShowCursor(FALSE);
    return count - 1;
}

RECT ScreenRect(HWND hwnd) {
    RECT r = {};
    GetWindowRect(hwnd, &r);
    return r;
}

// A child's rectangle in its parent's client coordinates.
Place ChildPlace(HWND child) {
    RECT r = ScreenRect(child);
    MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}
// Colour counts in a rectangle of a window, read back from the screen.
struct Colours {
    int black = 0, green = 0, white = 0, blue = 0, total = 0;
};
Colours CountColours(HWND hwnd, RECT r) {
    Colours c;
    const WindowPicture shown(hwnd);
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            const COLORREF p = shown.At(x, y);
            const int red = GetRValue(p), green = GetGValue(p), blue = GetBValue(p);
            ++c.total;
            if (red < 30 && green < 30 && blue < 30) ++c.black;
            if (green > 150 && red < 80 && blue < 80) ++c.green;
            if (red > 240 && green > 240 && blue > 240) ++c.white;
            if (blue > 120 && red < 80 && green < 80) ++c.blue;
        }
    }
    return c;
}

class VideoWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTestClass(L"TD_VIDEOTEST_PLAYER", StandInProc);
        gPlayerLog.clear();
        baseCursor = CursorCount();
    }
    void TearDown() override {
        Stop();
        DestroyLauncher();
        PumpPending();
        EXPECT_EQ(boxes.Count(), 0u);
        EXPECT_EQ(CursorCount(), baseCursor) << "the pointer's display counter is left unbalanced";
    }
    void Start() {
        app = new MainWindow(GetModuleHandleW(nullptr), nullptr, &kScreens, folder.Path().c_str());
        ASSERT_NE(app->Window(), nullptr);
        // A main client area of 800 x 600, whatever frame the window has.
        RECT outer = ScreenRect(app->Window()), client = {};
        GetClientRect(app->Window(), &client);
        SetWindowPos(app->Window(), nullptr, 0, 0, 800 + (outer.right - outer.left) - client.right,
                     600 + (outer.bottom - outer.top) - client.bottom, SWP_NOZORDER);
        PumpPending();
        GetClientRect(app->Window(), &client);
        ASSERT_EQ(client.right, 800);
        ASSERT_EQ(client.bottom, 600);
        ASSERT_EQ(app->Context().unitB, 48);
        video = VideoWindow::FromWindow(FindWindowExW(app->Window(), nullptr, L"RVIXPLR_VID", nullptr));
        ASSERT_NE(video, nullptr);
    }
    void Stop() {
        delete app;
        app = nullptr;
        video = nullptr;
    }
    HWND Main() const { return app->Window(); }
    HWND Video() const { return video->Window(); }
    HWND StripControl(int id) const { return GetDlgItem(video->Strip(), id); }
    int Latch(int id) const { return static_cast<int>(SendMessageW(StripControl(id), BM_GETCHECK, 0, 0)); }
    void StartVideo() {
        // As the player does: to the video window, then to the main window, which switches to
        // the video screen and passes it on again.
        SendMessageW(Video(), PM_VIDEOSTATE, 0, 1);
        SendMessageW(Main(), PM_VIDEOSTATE, 0, 1);
        PumpPending();
    }
    void EndVideo() {
        SendMessageW(Main(), PM_VIDEOENDED, 0, 0);
        SendMessageW(Video(), PM_VIDEOSTATE, 0, 0);
        PumpPending();
    }
    void DoubleTap() {
        SendMessageW(Video(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(100, 100));
        PumpPending();
    }
    int Told(UINT msg, HWND window) {
        int n = 0;
        for (const Received& r : gPlayerLog) n += r.msg == msg && r.wParam == reinterpret_cast<WPARAM>(window);
        return n;
    }
    int Count(UINT msg) {
        int n = 0;
        for (const Received& r : gPlayerLog) n += r.msg == msg;
        return n;
    }
    int StoredFullscreen() {
        int value = -1;
        void* p = &value;
        return app->Context().store->GetConfig("Fullscreen", &p, kConfigBool) ? value : -1;
    }
    void MakeLauncher(RECT r) {
        RegisterTestClass(L"RVIX_STRTBTTN", DefWindowProcW);
        launcher = CreateWindowExW(WS_EX_TOOLWINDOW, L"RVIX_STRTBTTN", L"", WS_POPUP, r.left, r.top,
                                   r.right - r.left, r.bottom - r.top, nullptr, nullptr, GetModuleHandleW(nullptr),
                                   nullptr);
    }
    void DestroyLauncher() {
        if (launcher) DestroyWindow(launcher);
        launcher = nullptr;
    }

    TempFolder folder;
    MessageBoxCapture boxes;
    MainWindow* app = nullptr;
    VideoWindow* video = nullptr;
    HWND launcher = nullptr;
    int baseCursor = 0;
};

}  // namespace

TEST_F(VideoWindowTest, CreatedHiddenInItsSlotWithADisabledStripLaidOutByTheUnit) {
    Start();
    wchar_t name[64];
    GetClassNameW(Video(), name, 64);
    EXPECT_STREQ(name, L"RVIXPLR_VID");
    GetClassNameW(video->Strip(), name, 64);
    EXPECT_STREQ(name, L"RVIXPLR_VIDCNT");
    GetWindowTextW(Video(), name, 64);
    EXPECT_STREQ(name, L"TRAVO video player");
    HWND registered = nullptr;
    SendMessageW(Main(), AM_GETSCREENWINDOW, kSlotVideo, reinterpret_cast<LPARAM>(&registered));
    EXPECT_EQ(registered, Video());
    EXPECT_EQ(GetParent(Video()), Main());
    EXPECT_FALSE(IsWindowVisible(Video()));
    EXPECT_GE(Told(PM_SETVIDEOWINDOW, Video()), 1) << "the player learns the window at its creation";

    EXPECT_EQ(ChildPlace(Video()), (Place{0, 0, 800, 552}));
    EXPECT_EQ(ChildPlace(video->Strip()), (Place{0, 504, 800, 48}));
    EXPECT_EQ(ChildPlace(StripControl(kVidPauseId)), (Place{144, 0, 48, 48}));
    EXPECT_EQ(ChildPlace(StripControl(kVidTickerId)), (Place{194, 2, 506, 20}));
    EXPECT_EQ(ChildPlace(StripControl(kVidSliderId)), (Place{194, 24, 506, 22}));
    EXPECT_EQ(ChildPlace(StripControl(kVidSpectrumId)), (Place{701, 2, 97, 44}));
    GetClassNameW(StripControl(kVidSliderId), name, 64);
    EXPECT_STREQ(name, L"KV_DESTSLIDER");
    EXPECT_EQ(Latch(kVidPauseId), kLatchDisabled);
    EXPECT_EQ(Latch(kVidSliderId), kLatchDisabled);

    // Shown without a video: the black "No video" face, the strip along the bottom.
    SendMessageW(Main(), WM_COMMAND, MAKEWPARAM(1006, 0), reinterpret_cast<LPARAM>(app->ScreenButton(kSlotVideo)));
    PumpFor(200);
    EXPECT_EQ(app->CurrentScreen(), kSlotVideo);
    EXPECT_TRUE(IsWindowVisible(Video()));
    EXPECT_TRUE(IsWindowVisible(video->Strip()));
    const Colours face = CountColours(Video(), RECT{200, 150, 600, 400});
    EXPECT_GT(face.green, 20) << "the green text";
    EXPECT_GT(face.black, face.total * 9 / 10);
    EXPECT_EQ(CountColours(Video(), RECT{0, 0, 100, 100}).black, 100 * 100);
    // Painting asks the player to repaint its frame.
    gPlayerLog.clear();
    InvalidateRect(Video(), nullptr, TRUE);
    UpdateWindow(Video());
    EXPECT_EQ(Count(PM_REPAINTVIDEO), 1);

    // Main window resized: window and strip follow.
    RECT outer = ScreenRect(Main());
    SetWindowPos(Main(), nullptr, 0, 0, outer.right - outer.left + 200, outer.bottom - outer.top + 100,
                 SWP_NOMOVE | SWP_NOZORDER);
    PumpPending();
    EXPECT_EQ(ChildPlace(Video()), (Place{0, 0, 1000, 652}));
    EXPECT_EQ(ChildPlace(video->Strip()), (Place{0, 604, 1000, 48}));
    EXPECT_EQ(ChildPlace(StripControl(kVidSliderId)), (Place{194, 24, 706, 22}));
    EXPECT_EQ(ChildPlace(StripControl(kVidSpectrumId)), (Place{901, 2, 97, 44}));
}

// The strip's time box, short and long positions: no digit reaches the box's right edge and its
// outline stays whole.
TEST_F(VideoWindowTest, ElapsedTimeStaysInsideTheTimeBox) {
    Start();
    StartVideo();
    SendMessageW(Video(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));  // a tap shows the strip
    PumpFor(100);
    const VidPlace box = StripControlPlace(48, 800, 0);
    const int right = box.x + box.width - 1;  // the outline's right line
    for (int position : {3, 61, 35999}) {
        SCOPED_TRACE(testing::Message() << "position " << position);
        SendMessageW(Main(), PM_POSITION, 36000, position);
        PumpFor(50);
        const WindowPicture shown(video->Strip());
        EXPECT_GT(shown.CountOther(RECT{box.x + 1, box.y + 1, right, box.y + box.height - 1}, RGB(255, 255, 255)), 0)
            << "no time drawn";
        EXPECT_EQ(shown.CountOther(RECT{right - 2, box.y + 1, right, box.y + box.height - 1}, RGB(255, 255, 255)), 0)
            << "text reaches the box's right edge";
        EXPECT_EQ(shown.Count(RECT{right, box.y, right + 1, box.y + box.height}, RGB(0, 0, 0)), box.height)
            << "the box's right line is drawn over";
    }
}

TEST_F(VideoWindowTest, VideoStateEnablesTheStripWhichFollowsPositionPauseAndTitle) {
    Start();
    // Before any video: positions are ignored, the slider cannot seek.
    SendMessageW(Main(), PM_POSITION, 3725, 61);
    EXPECT_EQ(video->Position(), 0);
    SendMessageW(video->Strip(), WM_HSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
    EXPECT_EQ(Count(PM_SEEK), 0);

    gPlayerLog.clear();
    StartVideo();
    EXPECT_EQ(video->VideoPresent(), 1);
    EXPECT_EQ(app->CurrentScreen(), kSlotVideo);
    EXPECT_TRUE(IsWindowVisible(Video()));
    EXPECT_GE(Told(PM_SETVIDEOWINDOW, Video()), 2) << "told on show and again after the state";
    EXPECT_EQ(Latch(kVidPauseId), kLatchNormal);
    EXPECT_EQ(Latch(kVidSliderId), kLatchNormal);

    // The second PM_VIDEOSTATE 1 (sent directly and relayed) changed nothing visible.
    EXPECT_EQ(GetParent(Video()), Main());
    EXPECT_EQ(ChildPlace(Video()), (Place{0, 0, 800, 552}));
    EXPECT_FALSE(video->FullScreen());

    SendMessageW(Main(), PM_POSITION, 3725, 61);
    EXPECT_EQ(video->Position(), 61);
    EXPECT_EQ(video->Duration(), 3725);
    EXPECT_EQ(SendMessageW(StripControl(kVidSliderId), KVSL_GETPOS, 0, 0), 163);
    SendMessageW(Video(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));  // a tap shows the strip
    PumpFor(100);
    const VidPlace box = StripControlPlace(48, 800, 0);
    const Colours time = CountColours(video->Strip(), RECT{box.x + 1, box.y + 1, box.x + box.width - 1,
                                                           box.y + box.height - 1});
    EXPECT_GT(time.blue, 20) << "the elapsed time in blue";
    EXPECT_GT(time.white, time.total / 2) << "on white";

    gTickerProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(StripControl(kVidTickerId), GWLP_WNDPROC,
                                                               reinterpret_cast<LONG_PTR>(TickerSpy)));
    SetWindowTextW(Video(), L"Pattern clip");
    EXPECT_EQ(gTickerText, L"Pattern clip");
    wchar_t text[64] = {};
    GetWindowTextW(Video(), text, 64);
    EXPECT_STREQ(text, L"TRAVO video player") << "the window keeps its own name";

    // Pause from the strip: the main window broadcasts it, the button follows the broadcast.
    gPlayerLog.clear();
    SendMessageW(video->Strip(), WM_COMMAND, MAKEWPARAM(kVidPauseId, BN_CLICKED),
                 reinterpret_cast<LPARAM>(StripControl(kVidPauseId)));
    ASSERT_EQ(Count(PM_PAUSE), 1);
    EXPECT_EQ(gPlayerLog[0].lParam, 1);
    EXPECT_EQ(Latch(kVidPauseId), kLatchOn);
    SendMessageW(video->Strip(), WM_COMMAND, MAKEWPARAM(kVidPauseId, BN_CLICKED),
                 reinterpret_cast<LPARAM>(StripControl(kVidPauseId)));
    EXPECT_EQ(gPlayerLog.back().lParam, 0);
    EXPECT_EQ(Latch(kVidPauseId), kLatchNormal);

    // Seeks: the thumb's value, or the slider's position when the value is 0.
    gPlayerLog.clear();
    SendMessageW(video->Strip(), WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 2500), 0);
    SendMessageW(video->Strip(), WM_HSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
    SendMessageW(video->Strip(), WM_HSCROLL, MAKEWPARAM(SB_LINELEFT, 0), 0);
    ASSERT_EQ(Count(PM_SEEK), 2);
    EXPECT_EQ(gPlayerLog[0].wParam, 2500u);
    EXPECT_EQ(gPlayerLog[1].wParam, 163u);

    // The video ends: back to the player, the strip idle and empty.
    EndVideo();
    EXPECT_EQ(app->CurrentScreen(), kSlotPlayer);
    EXPECT_EQ(video->VideoPresent(), 0);
    EXPECT_EQ(Latch(kVidPauseId), kLatchDisabled);
    EXPECT_EQ(SendMessageW(StripControl(kVidSliderId), KVSL_GETPOS, 0, 0), 0);
    EXPECT_EQ(video->Position(), 0);
    EXPECT_EQ(gTickerText, L"");
    SendMessageW(video->Strip(), PM_PAUSE, 0, 1);  // a disabled pause button stays disabled
    EXPECT_EQ(Latch(kVidPauseId), kLatchDisabled);
}

TEST_F(VideoWindowTest, DoubleTapSwitchesFullScreenOnlyWithAVideoAndStoresTheChoice) {
    Start();
    SendMessageW(Main(), WM_COMMAND, MAKEWPARAM(1006, 0), reinterpret_cast<LPARAM>(app->ScreenButton(kSlotVideo)));
    PumpPending();
    DoubleTap();
    EXPECT_FALSE(video->FullScreen()) << "no video, no full screen";
    EXPECT_EQ(GetParent(Video()), Main());
    EXPECT_EQ(StoredFullscreen(), -1);

    StartVideo();
    gPlayerLog.clear();
    DoubleTap();
    const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    EXPECT_TRUE(video->FullScreen());
    EXPECT_EQ(GetAncestor(Video(), GA_PARENT), GetDesktopWindow());
    EXPECT_EQ(GetWindowLongPtrW(Video(), GWL_STYLE) & WS_CHILD, 0);
    EXPECT_EQ(GetWindowLongPtrW(Video(), GWL_EXSTYLE) & WS_EX_TOOLWINDOW, WS_EX_TOOLWINDOW);
    RECT r = ScreenRect(Video());
    EXPECT_EQ(r.right - r.left, sw);
    EXPECT_EQ(r.bottom - r.top, sh);
    // No launcher: the strip spans the bottom of the screen from x 0.
    EXPECT_EQ(ChildPlace(video->Strip()), (Place{0, sh - 48, sw, 48}));
    EXPECT_EQ(StoredFullscreen(), 1);
    EXPECT_GE(Told(PM_SETVIDEOWINDOW, Video()), 1);

    DoubleTap();
    EXPECT_FALSE(video->FullScreen());
    EXPECT_EQ(GetParent(Video()), Main());
    EXPECT_NE(GetWindowLongPtrW(Video(), GWL_STYLE) & WS_CHILD, 0);
    EXPECT_EQ(ChildPlace(Video()), (Place{0, 0, 800, 552}));
    EXPECT_EQ(ChildPlace(video->Strip()), (Place{0, 504, 800, 48}));
    EXPECT_EQ(StoredFullscreen(), 0);

    // With the launcher's start button the strip sits beside it.
    MakeLauncher(RECT{0, sh - 48, 100, sh});
    DoubleTap();
    EXPECT_EQ(ChildPlace(video->Strip()), (Place{100, sh - 48, sw - 100, 48}));

    // The video ends while in full screen: a double tap without a video still leaves it.
    SendMessageW(Video(), PM_VIDEOSTATE, 0, 0);
    PumpPending();
    EXPECT_TRUE(video->FullScreen());
    DoubleTap();
    EXPECT_FALSE(video->FullScreen());
    EXPECT_EQ(GetParent(Video()), Main());
    EXPECT_EQ(StoredFullscreen(), 0);
}

TEST_F(VideoWindowTest, StoredFullScreenSurvivesARestartAndTheNextVideoStartsInTheWindow) {
    Start();
    StartVideo();
    DoubleTap();
    ASSERT_TRUE(video->FullScreen());
    Stop();  // shut down in full screen: the program ends cleanly
    PumpPending();

    Start();
    EXPECT_EQ(StoredFullscreen(), 1);
    EXPECT_FALSE(video->FullScreen());
    StartVideo();
    EXPECT_FALSE(video->FullScreen());
    EXPECT_EQ(GetParent(Video()), Main());
    EXPECT_EQ(ChildPlace(Video()), (Place{0, 0, 800, 552}));
    // A new video while the last one is shown full screen also comes back into the window.
    DoubleTap();
    ASSERT_TRUE(video->FullScreen());
    StartVideo();
    EXPECT_FALSE(video->FullScreen());
    EXPECT_EQ(GetParent(Video()), Main());
}

TEST_F(VideoWindowTest, PointerAndStripHideFiveSecondsAfterTheirLastUseWhileAVideoPlays) {
    Start();
    StartVideo();
    SetForegroundWindow(Main());
    SendMessageW(Video(), WM_MOUSEMOVE, 0, MAKELPARAM(300, 200));
    const DWORD started = GetTickCount();
    ASSERT_TRUE(IsWindowVisible(video->Strip()));
    PumpFor(3500);
    EXPECT_EQ(video->PointerHidden(), 0);
    EXPECT_TRUE(IsWindowVisible(video->Strip()));
    while (GetTickCount() - started < 5600) PumpFor(50);
    EXPECT_EQ(video->PointerHidden(), 1);
    EXPECT_EQ(CursorCount(), baseCursor - 1);
    EXPECT_FALSE(IsWindowVisible(video->Strip()));

    // A repeated report of the same place is no movement; a real move shows the pointer.
    SendMessageW(Video(), WM_MOUSEMOVE, 0, MAKELPARAM(300, 200));
    EXPECT_EQ(video->PointerHidden(), 1);
    SendMessageW(Video(), WM_MOUSEMOVE, 0, MAKELPARAM(301, 200));
    EXPECT_EQ(video->PointerHidden(), 0);
    EXPECT_EQ(CursorCount(), baseCursor);

    // The pointer comes back when the screen is hidden and when the video ends, once only.
    SendMessageW(Video(), WM_TIMER, 1, 0);
    SendMessageW(Video(), WM_TIMER, 1, 0);
    EXPECT_EQ(CursorCount(), baseCursor - 1) << "hidden once, however often the timer fires";
    video->show(0);
    EXPECT_EQ(video->PointerHidden(), 0);
    EXPECT_EQ(CursorCount(), baseCursor);
    video->show(1);
    SendMessageW(Video(), WM_TIMER, 1, 0);
    EXPECT_EQ(video->PointerHidden(), 1);
    EndVideo();
    EXPECT_EQ(video->PointerHidden(), 0);
    EXPECT_EQ(CursorCount(), baseCursor);
    EndVideo();  // a second end leaves the counter alone
    EXPECT_EQ(CursorCount(), baseCursor);

    // Without a video the pointer never hides.
    video->show(1);
    SendMessageW(Video(), WM_TIMER, 1, 0);
    EXPECT_EQ(video->PointerHidden(), 0);
}

TEST_F(VideoWindowTest, WindowSizedToNothingIsRepaintedBackToItsPlace) {
    Start();
    StartVideo();
    EndVideo();
    SendMessageW(Main(), WM_COMMAND, MAKEWPARAM(1006, 0), reinterpret_cast<LPARAM>(app->ScreenButton(kSlotVideo)));
    PumpPending();
    gPlayerLog.clear();
    SetWindowPos(Video(), nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(Told(PM_SETVIDEOWINDOW, Video()), 1) << "the player refits to the new size";
    RedrawWindow(Video(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    SendMessageW(Video(), WM_PAINT, 0, 0);
    PumpPending();
    EXPECT_EQ(ChildPlace(Video()), (Place{0, 0, 800, 552}));
}

// Under Wine the renderer presents only into top-level windows, so the video window names a
// popup over its area as the window to clip to. Each step leaves the popup shown exactly over
// the video area, or hidden, with the strip inside it while it shows.
TEST_F(VideoWindowTest, PictureWindowCoversTheVideoAreaOnlyWhileAVideoShowsThereAndPassesTapsOn) {
    Start();
    HWND picture = reinterpret_cast<HWND>(SendMessageW(Video(), PM_VIDEOSURFACE, 0, 0));
    ASSERT_NE(picture, nullptr) << "no window the renderer can present into here";
    EXPECT_EQ(GetAncestor(picture, GA_PARENT), GetDesktopWindow());
    EXPECT_EQ(GetWindow(picture, GW_OWNER), Main());
    EXPECT_NE(GetWindowLongPtrW(picture, GWL_STYLE) & WS_POPUP, 0);
    EXPECT_NE(GetWindowLongPtrW(picture, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0);
    const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    auto showScreen = [this](int slot, WORD id) {
        SendMessageW(Main(), WM_COMMAND, MAKEWPARAM(id, 0), reinterpret_cast<LPARAM>(app->ScreenButton(slot)));
        PumpPending();
    };
    auto tapPicture = [&](UINT msg, int x) {
        SendMessageW(picture, msg, MK_LBUTTON, MAKELPARAM(x, 100));
        PumpPending();
    };
    RECT outer = ScreenRect(Main());
    struct Step {
        const char* what;
        std::function<void()> act;
        bool shown;
        Place strip;  // in the video window's client area, which the picture window covers exactly
    };
    // Where the strip shows, the picture window has a hole: the renderer draws over all of
    // the window it renders into, so the strip is seen only through the hole.
    auto expectHoleForStrip = [&](const Place& strip) {
        UniqueGdiObject region(CreateRectRgn(0, 0, 0, 0));
        const int kind = GetWindowRgn(picture, static_cast<HRGN>(region.Get()));
        if (!IsWindowVisible(video->Strip())) {
            EXPECT_EQ(kind, ERROR) << "a hole in the picture with no strip to show";
            return;
        }
        ASSERT_NE(kind, ERROR) << "the strip shows, the picture covers it";
        HRGN r = static_cast<HRGN>(region.Get());
        EXPECT_FALSE(PtInRegion(r, strip.x + strip.width / 2, strip.y + strip.height / 2));
        EXPECT_FALSE(PtInRegion(r, strip.x, strip.y));
        EXPECT_TRUE(PtInRegion(r, strip.x + strip.width / 2, strip.y - 1));
        EXPECT_TRUE(PtInRegion(r, 10, 10));
    };
    const Step steps[] = {
        {"the video screen without a video", [&] { showScreen(kSlotVideo, 1006); }, false, {0, 504, 800, 48}},
        {"a video starts", [&] { StartVideo(); }, true, {0, 504, 800, 48}},
        {"the main window grows",
         [&] {
             SetWindowPos(Main(), nullptr, 0, 0, outer.right - outer.left + 200, outer.bottom - outer.top + 100,
                          SWP_NOMOVE | SWP_NOZORDER);
             PumpPending();
         },
         true, {0, 604, 1000, 48}},
        {"the main window moves",
         [&] {
             SetWindowPos(Main(), nullptr, 30, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
             PumpFor(800);  // time for the display server to expose the moved window
         },
         true, {0, 604, 1000, 48}},
        {"the main window is moved from outside, as the display server reports a move",
         [&] {
             SetWindowPos(Main(), nullptr, 60, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
             PumpFor(800);
         },
         true, {0, 604, 1000, 48}},
        {"a double tap on the picture", [&] { tapPicture(WM_LBUTTONDBLCLK, 100); }, true, {0, sh - 48, sw, 48}},
        {"another double tap", [&] { tapPicture(WM_LBUTTONDBLCLK, 100); }, true, {0, 604, 1000, 48}},
        {"the player screen", [&] { showScreen(kSlotPlayer, 1001); }, false, {0, 604, 1000, 48}},
        {"the video screen again", [&] { showScreen(kSlotVideo, 1006); }, true, {0, 604, 1000, 48}},
        {"the video ends", [&] { EndVideo(); }, false, {0, 604, 1000, 48}},
        {"the next video", [&] { StartVideo(); }, true, {0, 604, 1000, 48}},
    };
    for (const Step& step : steps) {
        step.act();
        SCOPED_TRACE(step.what);
        EXPECT_EQ(IsWindowVisible(picture) != 0, step.shown);
        EXPECT_EQ(GetParent(video->Strip()), Video());
        EXPECT_EQ(ChildPlace(video->Strip()), step.strip);
        if (!step.shown) continue;
        expectHoleForStrip(step.strip);
        RECT area = {}, placed = ScreenRect(picture);
        GetClientRect(Video(), &area);
        MapWindowPoints(Video(), HWND_DESKTOP, reinterpret_cast<POINT*>(&area), 2);
        EXPECT_EQ(Place({placed.left, placed.top, placed.right - placed.left, placed.bottom - placed.top}),
                  Place({area.left, area.top, area.right - area.left, area.bottom - area.top}));
        // Directly above the window the video belongs to, under nothing that was above it.
        EXPECT_EQ(GetWindow(GetAncestor(Video(), GA_ROOT), GW_HWNDPREV), picture);
    }

    // A tap on the picture shows the hidden strip; moving the pointer there shows the pointer.
    ShowWindow(video->Strip(), SW_HIDE);
    expectHoleForStrip(ChildPlace(video->Strip()));
    tapPicture(WM_LBUTTONDOWN, 100);
    EXPECT_TRUE(IsWindowVisible(video->Strip()));
    expectHoleForStrip(ChildPlace(video->Strip()));
    SendMessageW(Video(), WM_TIMER, 1, 0);
    ASSERT_EQ(video->PointerHidden(), 1);
    tapPicture(WM_MOUSEMOVE, 120);
    EXPECT_EQ(video->PointerHidden(), 0);
    EXPECT_EQ(CursorCount(), baseCursor);

    // A paused frame asks the player for its picture and erases nothing.
    gPlayerLog.clear();
    EXPECT_EQ(SendMessageW(picture, WM_ERASEBKGND, 0, 0), 1);
    InvalidateRect(picture, nullptr, TRUE);
    UpdateWindow(picture);
    EXPECT_EQ(Count(PM_REPAINTVIDEO), 1);

    Stop();
    EXPECT_FALSE(IsWindow(picture)) << "the picture window outlived the video window";
}

TEST_F(VideoWindowTest, ClosingTheFullScreenWindowEndsTheProgramThroughTheMainWindow) {
    Start();
    StartVideo();
    DoubleTap();
    ASSERT_TRUE(video->FullScreen());
    gPlayerLog.clear();
    HWND main = Main();
    SendMessageW(Video(), WM_CLOSE, 0, 0);
    PumpFor(200);
    EXPECT_FALSE(IsWindow(main)) << "the main window closed";
    EXPECT_EQ(Count(PM_SAVESTATE), 1) << "the player saved its state on the way out";
}
