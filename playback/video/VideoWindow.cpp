#include "playback/video/VideoWindow.h"
#include "base/Messages.h"
#include "controls/Button.h"
#include "controls/ControlIds.h"
#include "controls/Draw.h"
#include "controls/Spectrum.h"
#include "controls/Ticker.h"
#include "library/LibraryStore.h"
#include "playback/video/VideoLayout.h"

namespace {
const wchar_t kVideoClass[] = L"RVIXPLR_VID";
const wchar_t kStripClass[] = L"RVIXPLR_VIDCNT";
const wchar_t kPictureClass[] = L"RVIXPLR_VIDPIC";
const wchar_t kVideoTitle[] = L"TRAVO video player";
const wchar_t kLauncherClass[] = L"RVIX_STRTBTTN";
const wchar_t kNoVideo[] = L"No video";
constexpr UINT_PTR kHideTimer = 1;  // the pointer on the video window, the strip on the strip
constexpr UINT kHidePeriodMs = 5000;
// A moment after the main window has moved, Wine puts it back above the picture window, with no
// message that says so. The picture is put back on top a few times over the following half second.
constexpr UINT_PTR kRestackTimer = 2;
constexpr UINT kRestackPeriodMs = 120;
constexpr int kRestackTimes = 5;

// Both windows take double taps; each reaches its object through the window host.
void RegisterVideoClass(HINSTANCE instance, const wchar_t* name, COLORREF background) {
    win::ClassSpec spec;
    spec.name = name;
    spec.proc = &win::WindowHost::Proc;
    spec.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    spec.background = background;
    win::RegisterWindowClass(instance, spec);
}

// Wine 8 presents the windowless renderer only into top-level windows: its Direct3D renderer
// copies a child window's frames to an X drawable that a child does not have, so a child
// clipping window stays black. There the picture goes into an owned popup kept over the video
// area. Windows presents into the child itself, which keeps the picture inside the main window
// and under every window above it, so the popup is left out there. The one place that decides.
bool RendererNeedsTopLevelWindow() {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

HWND CreateStripControl(HWND strip, HINSTANCE instance, const wchar_t* cls, int id, const VidPlace& p) {
    return CreateWindowExW(0, cls, L"", WS_CHILD | WS_VISIBLE, p.x, p.y, p.width, p.height, strip,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
}
}  // namespace

Screen* CreateVideoWindow(SharedContext* context) {
    return new VideoWindow(context);
}

VideoWindow::VideoWindow(SharedContext* context) : context_(context) {
    HINSTANCE instance = context_->instance;
    RegisterVideoClass(instance, kStripClass, draw::palette::kPanel.Ref());
    RegisterVideoClass(instance, kVideoClass, draw::palette::kBlack.Ref());
    // The renderer paints all of the picture window; an erased background would flash black
    // over a paused frame that the renderer cannot draw again.
    RegisterVideoClass(instance, kPictureClass, win::kNoBackground);

    using namespace Gdiplus;
    blackBrush_.reset(new SolidBrush(draw::palette::kBlack.Plus()));
    greenBrush_.reset(new SolidBrush(Color(255, 0, 255, 0)));
    messageFont_ = draw::UiFont(16.0f);

    int width = 0, height = 0;
    MainClient(&width, &height);
    const VidPlace p = VideoWindowPlace(MainUnitB(), width, height);
    CreateWindowExW(0, kVideoClass, kVideoTitle, WS_CHILD | WS_CLIPCHILDREN, p.x, p.y, p.width, p.height,
                    context_->mainWindow, nullptr, instance, static_cast<win::WindowHost*>(this));
}

// The drawing objects go with the members, before the main window shuts GDI+ down.
VideoWindow::~VideoWindow() {
    destroying_ = true;
    if (window_ && IsWindow(window_)) DestroyWindow(window_);
    picture_.Reset();
    window_ = nullptr;
    strip_ = nullptr;
}

VideoWindow* VideoWindow::FromWindow(HWND window) {
    wchar_t name[32] = {};
    if (!window || !GetClassNameW(window, name, 32) || lstrcmpW(name, kVideoClass) != 0) return nullptr;
    return static_cast<VideoWindow*>(win::StateOf<win::WindowHost>(window));
}

void VideoWindow::MainClient(int* width, int* height) const {
    RECT r = {};
    GetClientRect(context_->mainWindow, &r);
    *width = r.right;
    *height = r.bottom;
}

int VideoWindow::FullScreen() const {
    WINDOWPLACEMENT wp = {};
    wp.length = sizeof wp;
    if (!window_ || !GetWindowPlacement(window_, &wp)) return 0;
    return wp.showCmd == SW_MAXIMIZE ? 1 : 0;
}

void VideoWindow::show(int flag) {
    if (!window_) return;
    if (flag) {
        // A video window left in full screen without a video comes back into the main window.
        if (!videoPresent_) {
            WINDOWPLACEMENT wp = {};
            wp.length = sizeof wp;
            GetWindowPlacement(window_, &wp);
            BackToWindow(&wp, false);
            SetWindowPlacement(window_, &wp);
        }
        ShowWindow(window_, SW_SHOW);
        UpdateWindow(window_);
        DrawFace();
        TellPlayerWhereToDraw();
    } else {
        KillTimer(window_, kHideTimer);
        ShowPointer();
        ShowWindow(window_, SW_HIDE);
    }
    PlacePicture();
}

// ---- video window -------------------------------------------------------------------------

void VideoWindow::OnCreate(HWND hwnd) {
    window_ = hwnd;
    RecreateSurface();
    // Before the player first hears of the window: the renderer's clipping window is chosen
    // when its graph is built.
    if (RendererNeedsTopLevelWindow()) CreatePicture();
    SendMessageW(context_->mainWindow, AM_REGISTERSCREEN, kSlotVideo, reinterpret_cast<LPARAM>(hwnd));
    TellPlayerWhereToDraw();
    int width = 0, height = 0;
    MainClient(&width, &height);
    const VidPlace p = WindowedStripPlace(MainUnitB(), width, height);
    CreateWindowExW(0, kStripClass, L"", WS_CHILD | WS_CLIPCHILDREN, p.x, p.y, p.width, p.height, hwnd, nullptr,
                    context_->instance, static_cast<win::WindowHost*>(&stripHost_));
    SendMessageW(strip_, BM_SETCHECK, kLatchDisabled, 0);
}

LRESULT VideoWindow::OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE:
        OnCreate(hwnd);
        return 0;
    case PM_VIDEOSTATE:
        OnVideoState(lParam != 0);
        return 0;
    case PM_VIDEOSURFACE:
        return reinterpret_cast<LRESULT>(picture_.Get());
    case PM_MAINMOVED:
        PlacePicture();
        if (picture_) {
            restacksLeft_ = kRestackTimes;
            SetTimer(hwnd, kRestackTimer, kRestackPeriodMs, nullptr);
        }
        return 0;
    case WM_WINDOWPOSCHANGED:
        // Before WM_SIZE, which tells the player to fit the picture into the picture window.
        PlacePicture();
        break;
    case WM_LBUTTONDOWN:
        // A tap shows the strip; on a strip already shown it restarts the strip's hide timer.
        if (ShowWindow(strip_, SW_SHOW)) SendMessageW(strip_, WM_SHOWWINDOW, 1, 0);
        return 0;
    case WM_LBUTTONDBLCLK:
        ToggleFullScreen();
        return 0;
    case WM_MOUSEMOVE:
        // Wine and Windows repeat WM_MOUSEMOVE without a move; only a real move counts as use.
        if (wParam == lastMouseWParam_ && lParam == lastMouseLParam_) return 0;
        lastMouseWParam_ = wParam;
        lastMouseLParam_ = lParam;
        ShowPointer();
        if (videoPresent_) {
            TRACKMOUSEEVENT track = {};
            track.cbSize = sizeof track;
            track.dwFlags = TME_LEAVE;
            track.hwndTrack = PointerWindow();
            TrackMouseEvent(&track);
            SetTimer(hwnd, kHideTimer, kHidePeriodMs, nullptr);
        }
        return 0;
    case WM_MOUSELEAVE:
        KillTimer(hwnd, kHideTimer);
        return 0;
    case WM_TIMER:
        if (wParam == kRestackTimer) {
            PlacePicture();
            if (--restacksLeft_ <= 0) KillTimer(hwnd, kRestackTimer);
            return 0;
        }
        if (wParam != kHideTimer) return 0;
        if (videoPresent_ && IsWindowVisible(hwnd) && !pointerHidden_) {
            ShowCursor(FALSE);
            pointerHidden_ = 1;
        }
        KillTimer(hwnd, kHideTimer);
        return 0;
    case WM_SHOWWINDOW:
        if (wParam) {
            ShowWindow(strip_, SW_SHOW);
            if (videoPresent_) SetTimer(hwnd, kHideTimer, kHidePeriodMs, nullptr);
        }
        break;
    case WM_PAINT: {
        if (!FullScreen()) {
            int width = 0, height = 0;
            MainClient(&width, &height);
            const VidPlace p = VideoWindowPlace(MainUnitB(), width, height);
            SetWindowPos(hwnd, nullptr, 0, 0, p.width, p.height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        DrawFace();
        EndPaint(hwnd, &ps);
        SendMessageW(context_->mainWindow, PM_REPAINTVIDEO, 0, 0);
        return 0;
    }
    case WM_SIZE:
        if (!FullScreen()) {
            int width = 0, height = 0;
            MainClient(&width, &height);
            const VidPlace p = WindowedStripPlace(MainUnitB(), width, height);
            MoveWindow(strip_, p.x, p.y, p.width, p.height, TRUE);
        }
        RecreateSurface();
        DrawFace();
        TellPlayerWhereToDraw();
        return 0;
    case WM_SETTEXT:
        // The player's title goes to the strip's ticker; the window keeps its own name.
        SendMessageW(strip_, WM_SETTEXT, wParam, lParam);
        return TRUE;
    case PM_PAUSE:
        SendMessageW(strip_, PM_PAUSE, wParam, lParam);
        return 0;
    case PM_POSITION:
        if (videoPresent_) SendMessageW(strip_, PM_POSITION, wParam, lParam);
        return 0;
    case WM_DESTROY:
        KillTimer(hwnd, kHideTimer);
        KillTimer(hwnd, kRestackTimer);
        picture_.Reset();
        if (FullScreen()) {
            // A full-screen window is no child of the main window, so it can be closed on its
            // own; that ends the program. The main window's own close saves every screen's
            // state first, so the program ends through it while it is still there.
            if (!destroying_ && IsWindow(context_->mainWindow))
                PostMessageW(context_->mainWindow, WM_CLOSE, 0, 0);
            else
                PostQuitMessage(0);
            return 1;
        }
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void VideoWindow::OnVideoState(int present) {
    videoPresent_ = present;
    if (present) {
        // Every new video starts in the main window, whatever the last double tap chose.
        WINDOWPLACEMENT wp = {};
        wp.length = sizeof wp;
        GetWindowPlacement(window_, &wp);
        BackToWindow(&wp, true);
        SetWindowPlacement(window_, &wp);
        RecreateSurface();
        DrawFace();
        SetTimer(window_, kHideTimer, kHidePeriodMs, nullptr);
        SendMessageW(strip_, BM_SETCHECK, kLatchNormal, 0);
    } else {
        SendMessageW(strip_, PM_POSITION, 0, 0);
        SendMessageW(strip_, BM_SETCHECK, kLatchDisabled, 0);
        ShowPointer();
        SetWindowTextW(strip_, L"");
    }
    PlacePicture();
    PostMessageW(context_->mainWindow, PM_SETVIDEOWINDOW, reinterpret_cast<WPARAM>(window_), 0);
}

void VideoWindow::BackToWindow(WINDOWPLACEMENT* placement, bool focusMain) {
    SetWindowLongPtrW(window_, GWL_STYLE, GetWindowLongPtrW(window_, GWL_STYLE) | WS_CHILD);
    SetWindowLongPtrW(window_, GWL_EXSTYLE, 0);
    SetParent(window_, context_->mainWindow);
    if (focusMain) {
        UpdateWindow(context_->mainWindow);
        SetFocus(context_->mainWindow);
    }
    placement->showCmd = SW_SHOWNORMAL;
}

void VideoWindow::ToggleFullScreen() {
    WINDOWPLACEMENT wp = {};
    wp.length = sizeof wp;
    GetWindowPlacement(window_, &wp);
    const int B = MainUnitB();
    if (wp.showCmd == SW_MAXIMIZE) {
        BackToWindow(&wp, true);
        int width = 0, height = 0;
        MainClient(&width, &height);
        const VidPlace p = WindowedStripPlace(B, width, height);
        MoveWindow(strip_, p.x, p.y, p.width, p.height, TRUE);
        if (context_->store) context_->store->SetConfigBool("Fullscreen", 0);
    } else if (videoPresent_) {
        SetWindowLongPtrW(window_, GWL_STYLE, GetWindowLongPtrW(window_, GWL_STYLE) & ~static_cast<LONG_PTR>(WS_CHILD));
        SetWindowLongPtrW(window_, GWL_EXSTYLE, WS_EX_TOOLWINDOW);
        SetParent(window_, nullptr);
        wp.showCmd = SW_MAXIMIZE;
        RECT launcher = {};
        HWND startButton = FindWindowW(kLauncherClass, nullptr);
        const bool found = startButton && GetWindowRect(startButton, &launcher);
        const VidPlace p = FullScreenStripPlace(B, found ? &launcher : nullptr, GetSystemMetrics(SM_CXSCREEN),
                                                GetSystemMetrics(SM_CYSCREEN));
        MoveWindow(strip_, p.x, p.y, p.width, p.height, TRUE);
        if (context_->store) context_->store->SetConfigBool("Fullscreen", 1);
    }
    SetWindowPlacement(window_, &wp);
    RecreateSurface();
    DrawFace();
    TellPlayerWhereToDraw();
}

void VideoWindow::RecreateSurface() {
    surface_.reset();
    if (!window_) return;
    surface_.reset(new Gdiplus::Graphics(window_));
    GetClientRect(window_, &client_);
}

void VideoWindow::DrawFace() {
    // With a video the renderer paints the window; drawing here would flicker over it.
    if (!surface_ || videoPresent_) return;
    using namespace Gdiplus;
    const REAL width = static_cast<REAL>(client_.right - client_.left);
    const REAL height = static_cast<REAL>(client_.bottom - client_.top);
    surface_->FillRectangle(blackBrush_.get(), 0.0f, 0.0f, width, height);
    if (width <= 2 || height <= 2) return;  // a window sized to nothing has no room for text
    StringFormat format;
    format.SetAlignment(StringAlignmentCenter);
    format.SetLineAlignment(StringAlignmentCenter);
    format.SetTrimming(StringTrimmingNone);
    surface_->DrawString(kNoVideo, -1, messageFont_.get(), RectF(1.0f, 1.0f, width - 2, height - 2), &format,
                         greenBrush_.get());
}

void VideoWindow::ShowPointer() {
    if (!pointerHidden_) return;
    ShowCursor(TRUE);
    pointerHidden_ = 0;
}

void VideoWindow::TellPlayerWhereToDraw() {
    SendMessageW(context_->mainWindow, PM_SETVIDEOWINDOW, reinterpret_cast<WPARAM>(window_), 0);
}

// ---- picture window -----------------------------------------------------------------------

void VideoWindow::CreatePicture() {
    // Owned by the main window: it stays above it and goes when it goes.
    HWND hwnd = CreateWindowExW(WS_EX_TOOLWINDOW, kPictureClass, L"", WS_POPUP | WS_CLIPCHILDREN, 0, 0, 0, 0,
                                context_->mainWindow, nullptr, context_->instance,
                                static_cast<win::WindowHost*>(&pictureHost_));
    picture_.Reset(hwnd);
    pictureHole_ = {};  // a new window has no shape
}

// Over the video window's client area while a video shows there, above the window the video
// window belongs to and below whatever was above that; hidden otherwise. The strip stays a
// child of the video window: while it shows, the picture window leaves a hole where it is.
// A strip inside the picture window is not seen: Wine presents each frame over the whole
// window it renders into, children included.
void VideoWindow::PlacePicture() {
    HWND picture = picture_.Get();
    if (!picture || !window_ || !strip_) return;
    if (!videoPresent_ || !IsWindowVisible(window_)) {
        if (IsWindowVisible(picture)) ShowWindow(picture, SW_HIDE);
        return;
    }
    RECT r = {};
    GetClientRect(window_, &r);
    // The picture window lies exactly over the client area: the strip's place in the video
    // window is its place in the picture window.
    RECT hole = {};
    if (IsWindowVisible(strip_)) {
        GetWindowRect(strip_, &hole);
        MapWindowPoints(HWND_DESKTOP, window_, reinterpret_cast<POINT*>(&hole), 2);
    }
    // Without a hole the shape is the whole window, whatever its size.
    if (!EqualRect(&hole, &pictureHole_) || (!IsRectEmpty(&hole) && !EqualRect(&r, &pictureWhole_))) {
        UniqueGdiObject shape;
        if (!IsRectEmpty(&hole)) {
            shape.Reset(CreateRectRgn(r.left, r.top, r.right, r.bottom));
            UniqueGdiObject cut(CreateRectRgn(hole.left, hole.top, hole.right, hole.bottom));
            if (shape.Get() && cut.Get())
                CombineRgn(static_cast<HRGN>(shape.Get()), static_cast<HRGN>(shape.Get()),
                           static_cast<HRGN>(cut.Get()), RGN_DIFF);
        }
        // The window takes the region over when it accepts it; none means the whole window.
        if (SetWindowRgn(picture, static_cast<HRGN>(shape.Get()), TRUE)) {
            shape.Release();
            pictureHole_ = hole;
            pictureWhole_ = r;
        }
    }
    MapWindowPoints(window_, HWND_DESKTOP, reinterpret_cast<POINT*>(&r), 2);
    HWND above = GetWindow(GetAncestor(window_, GA_ROOT), GW_HWNDPREV);
    UINT flags = SWP_NOACTIVATE | SWP_SHOWWINDOW;
    if (above == picture) flags |= SWP_NOZORDER;
    SetWindowPos(picture, above ? above : HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top, flags);
}

// Where the pointer is over the video area: the picture window while it shows.
HWND VideoWindow::PointerWindow() const {
    HWND picture = picture_.Get();
    return picture && IsWindowVisible(picture) ? picture : window_;
}

LRESULT VideoWindow::OnPictureMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_MOUSEACTIVATE:
        // A tap on the picture leaves the keyboard focus where it was, as a tap on the child did.
        return MA_NOACTIVATE;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_MOUSEMOVE:
    case WM_MOUSELEAVE:
        // The picture window lies exactly over the video window's client area, so the
        // positions mean the same there.
        if (window_) SendMessageW(window_, msg, wParam, lParam);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        // Only the renderer draws here. Where it cannot repaint a paused frame (Wine), the
        // frame it left is the best picture there is.
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        SendMessageW(context_->mainWindow, PM_REPAINTVIDEO, 0, 0);
        return 0;
    }
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// ---- control strip ------------------------------------------------------------------------

void VideoWindow::OnStripCreate(HWND hwnd) {
    strip_ = hwnd;
    HINSTANCE instance = context_->instance;
    RegisterTickerClass(instance);
    RegisterSpectrumClass(instance);

    using namespace Gdiplus;
    const int B = MainUnitB();
    const VidPlace box = StripControlPlace(B, 0, 0);
    timeBox_.reset(new Bitmap(box.width, box.height, PixelFormat32bppARGB));
    timeBoxGraphics_.reset(new Graphics(timeBox_.get()));
    whiteBrush_.reset(new SolidBrush(draw::palette::kWhite.Plus()));
    blueBrush_.reset(new SolidBrush(draw::palette::kInk.Plus()));
    blackPen_.reset(new Pen(draw::palette::kBlack.Plus(), 1.0f));
    timeFont_ = draw::UiFont(2.0f * B / 3.0f + 2.0f, UnitPixel);
    position_ = 0;
    duration_ = 0;

    RECT client = {};
    GetClientRect(hwnd, &client);
    const int W = client.right;
    CreateStripControl(hwnd, instance, KV_DESTBUTTON_CLASS, kVidPauseId, StripControlPlace(B, W, kVidPauseId));
    SetButtonIcon(instance, hwnd, kVidPauseId, IDI_PAUSE);
    CreateStripControl(hwnd, instance, KV_TICKERBOX_CLASS, kVidTickerId, StripControlPlace(B, W, kVidTickerId));
    HWND slider =
        CreateStripControl(hwnd, instance, KV_DESTSLIDER_CLASS, kVidSliderId, StripControlPlace(B, W, kVidSliderId));
    SendMessageW(slider, KVSL_SETRANGE, 0, MAKELPARAM(0, kVidSliderRange));
    CreateStripControl(hwnd, instance, KV_SPECTRUM_CLASS, kVidSpectrumId, StripControlPlace(B, W, kVidSpectrumId));
    stripSurface_.reset(new Graphics(hwnd));
}

void VideoWindow::FreeStripDrawing() {
    stripSurface_.reset();
    timeBoxGraphics_.reset();
    timeBox_.reset();
    whiteBrush_.reset();
    blueBrush_.reset();
    blackPen_.reset();
    timeFont_.reset();
}

void VideoWindow::OnStripSize() {
    RECT client = {};
    GetClientRect(strip_, &client);
    const int B = MainUnitB();
    const int W = client.right;
    const VidPlace ticker = StripControlPlace(B, W, kVidTickerId);
    const VidPlace slider = StripControlPlace(B, W, kVidSliderId);
    const VidPlace spectrum = StripControlPlace(B, W, kVidSpectrumId);
    const UINT keep = SWP_NOZORDER | SWP_NOACTIVATE;
    SetWindowPos(GetDlgItem(strip_, kVidTickerId), nullptr, 0, 0, ticker.width, ticker.height, keep | SWP_NOMOVE);
    SetWindowPos(GetDlgItem(strip_, kVidSliderId), nullptr, 0, 0, slider.width, slider.height, keep | SWP_NOMOVE);
    SetWindowPos(GetDlgItem(strip_, kVidSpectrumId), nullptr, spectrum.x, spectrum.y, 0, 0, keep | SWP_NOSIZE);
    stripSurface_.reset(new Gdiplus::Graphics(strip_));
    DrawTimeBox();
}

void VideoWindow::DrawTimeBox() {
    if (!timeBoxGraphics_ || !stripSurface_) return;
    using namespace Gdiplus;
    const VidPlace box = StripControlPlace(MainUnitB(), 0, 0);
    Graphics& g = *timeBoxGraphics_;
    g.DrawRectangle(blackPen_.get(), 0, 0, box.width - 1, box.height - 1);
    g.FillRectangle(whiteBrush_.get(), 1, 1, box.width - 2, box.height - 2);
    wchar_t text[40];
    FormatElapsed(position_, text, 40);
    // The time ends three pixels inside the outline, as the player's times do.
    draw::DrawLineEndingAt(g, text, *timeFont_, *blueBrush_, static_cast<REAL>(box.width - 4), 2.0f,
                           static_cast<REAL>(box.width - 7));
    stripSurface_->DrawImage(timeBox_.get(), box.x, box.y, box.width, box.height);
}

void VideoWindow::OnStripCommand(WPARAM wParam) {
    if (HIWORD(wParam) != 0) return;
    if (LOWORD(wParam) == kVidPauseId) {
        const LRESULT latch = SendMessageW(GetDlgItem(strip_, kVidPauseId), BM_GETCHECK, 0, 0);
        SendMessageW(context_->mainWindow, PM_PAUSE, 0, latch == kLatchNormal ? 1 : 0);
    }
    SetTimer(strip_, kHideTimer, kHidePeriodMs, nullptr);
}

void VideoWindow::OnStripScroll(WPARAM wParam) {
    const int code = LOWORD(wParam);
    if (code != SB_THUMBTRACK && code != SB_ENDSCROLL) return;
    int value = HIWORD(wParam);
    if (value == 0) value = static_cast<int>(SendMessageW(GetDlgItem(strip_, kVidSliderId), KVSL_GETPOS, 0, 0));
    // An idle strip's slider does nothing: without a video there is nothing to seek.
    if (!videoPresent_) return;
    SendMessageW(context_->mainWindow, PM_SEEK, static_cast<WPARAM>(value), 0);
    SetTimer(strip_, kHideTimer, kHidePeriodMs, nullptr);
}

LRESULT VideoWindow::OnStripMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE:
        OnStripCreate(hwnd);
        return 0;
    case WM_SIZE:
        OnStripSize();
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        DrawTimeBox();
        EndPaint(hwnd, &ps);
        return 0;
    }
    case PM_POSITION:
        duration_ = static_cast<long>(wParam);
        position_ = static_cast<long>(lParam);
        SendMessageW(GetDlgItem(hwnd, kVidSliderId), KVSL_SETPOS, 0, StripSliderPosition(duration_, position_));
        DrawTimeBox();
        return 0;
    case PM_PAUSE: {
        HWND pause = GetDlgItem(hwnd, kVidPauseId);
        if (SendMessageW(pause, BM_GETCHECK, 0, 0) != kLatchDisabled)
            SendMessageW(pause, BM_SETCHECK, lParam != 0 ? kLatchOn : kLatchNormal, 0);
        return 0;
    }
    case BM_SETCHECK:
        SendMessageW(GetDlgItem(hwnd, kVidSliderId), BM_SETCHECK, wParam, 0);
        SendMessageW(GetDlgItem(hwnd, kVidPauseId), BM_SETCHECK, wParam, 0);
        return 0;
    case WM_SETTEXT:
        return SendMessageW(GetDlgItem(hwnd, kVidTickerId), WM_SETTEXT, wParam, lParam);
    case WM_COMMAND:
        OnStripCommand(wParam);
        return 0;
    case WM_HSCROLL:
        OnStripScroll(wParam);
        return 0;
    case WM_PARENTNOTIFY:
        if (LOWORD(wParam) == WM_DESTROY) return 0;
        SetTimer(hwnd, kHideTimer, kHidePeriodMs, nullptr);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        SetTimer(hwnd, kHideTimer, kHidePeriodMs, nullptr);
        return 0;
    case WM_SHOWWINDOW:
        if (wParam) SetTimer(hwnd, kHideTimer, kHidePeriodMs, nullptr);
        break;
    case WM_WINDOWPOSCHANGED:
        // Shown, hidden or moved: the hole in the picture window follows.
        PlacePicture();
        break;
    case WM_TIMER:
        if (wParam != kHideTimer) return 0;
        KillTimer(hwnd, kHideTimer);
        ShowWindow(hwnd, SW_HIDE);
        return 0;
    case WM_DESTROY:
        KillTimer(hwnd, kHideTimer);
        FreeStripDrawing();
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}
