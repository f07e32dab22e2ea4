/*
 * Builds and runs the popup. The constructor makes the drawing objects, registers the classes and
 * creates the window. WM_CREATE, reached through WindowHost::Proc, sets window_ and the drawing
 * surface; then the children from PopupChildren are created. show(1) checks the option and whether
 * the player is visible, then shows the popup topmost and starts a 200 ms timer. Each Tick
 * advances progress_ and repaints the bar, and at 100 it hides the popup. Clicks are handled here
 * first and then posted on to the player. Hiding always kills the timer.
 */
#include "playback/PopupWindow.h"
#include "controls/Button.h"
#include "controls/ControlIds.h"
#include "controls/Draw.h"
#include "controls/Ticker.h"
#include "library/LibraryStore.h"
#include "playback/PopupLayout.h"

namespace {
const wchar_t kPopupClass[] = L"RVIX_POPUP";
constexpr UINT_PTR kCountdownTimer = 1;
}  // namespace

PopupWindow::PopupWindow(HINSTANCE instance, HWND playerWindow, int unitB, HWND* window, LibraryStore* store)
    : instance_(instance), player_(playerWindow), B_(unitB), store_(store) {
    using namespace Gdiplus;
    namespace palette = draw::palette;
    whiteBrush_.reset(new SolidBrush(palette::kWhite.Plus()));
    greenBrush_.reset(new SolidBrush(palette::kPanel.Plus()));
    lightBrush_.reset(new SolidBrush(palette::kLightRow.Plus()));
    blueBrush_.reset(new SolidBrush(palette::kInk.Plus()));
    blackPen_.reset(new Pen(palette::kBlack.Plus(), 1.0f));

    win::ClassSpec spec;
    spec.name = kPopupClass;
    spec.proc = &win::WindowHost::Proc;
    spec.style = CS_HREDRAW | CS_VREDRAW;
    win::RegisterWindowClass(instance, spec);
    RegisterTickerClass(instance);

    const PopupBox place =
        PopupWindowPlace(B_, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    CreateWindowExW(WS_EX_TOOLWINDOW, kPopupClass, L"", WS_POPUP | WS_DLGFRAME, place.x, place.y, place.width,
                    place.height, nullptr, nullptr, instance, static_cast<win::WindowHost*>(this));
    // window_ is only set by WM_CREATE during CreateWindowExW; if creation fails it stays null and
    // every later call returns early.
    if (window_) {
        PopupChild children[kPopupChildCount];
        PopupChildren(B_, children);
        for (const PopupChild& c : children) {
            CreateWindowExW(0, c.ticker ? KV_TICKERBOX_CLASS : KV_DESTBUTTON_CLASS, c.caption, WS_CHILD | WS_VISIBLE,
                            c.place.x, c.place.y, c.place.width, c.place.height, window_,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.id)), instance, nullptr);
            if (c.icon) SetButtonIcon(instance, window_, c.id, c.icon);
        }
        // A ticker takes its text through WM_SETTEXT, which its creation does not send.
        SetDlgItemTextW(window_, kPopupTickerId, L"TICK");
    }
    if (window) *window = window_;
}

PopupWindow::~PopupWindow() {
    // The window goes first: its timer must not find the drawing objects gone.
    if (window_ && IsWindow(window_)) DestroyWindow(window_);
}

bool PopupWindow::PlayerInView() const {
    RECT player = {};
    if (!GetWindowRect(player_, &player)) return false;
    POINT corners[4];
    PlayerCorners(player, corners);
    const DWORD ownThread = GetWindowThreadProcessId(window_, nullptr);
    for (const POINT& corner : corners) {
        HWND found = WindowFromPoint(corner);
        // Only windows of this thread count, so another program's window at a corner leaves the
        // player out of view.
        if (found && GetWindowThreadProcessId(found, nullptr) == ownThread) return true;
    }
    return false;
}

void PopupWindow::show(int flag) {
    if (!window_) return;
    if (!flag) {
        ShowWindow(window_, SW_HIDE);
        KillTimer(window_, kCountdownTimer);
        return;
    }
    // With no store or with the option off, nothing is shown and no timer runs.
    if (!store_ || !store_->GetConfigBool("Popup")) return;
    if (PlayerInView()) return;
    ShowWindow(window_, SW_SHOW);
    UpdateWindow(window_);
    SetWindowPos(window_, HWND_TOPMOST, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE);
    // Each show restarts the countdown from zero, even when the popup was already up.
    progress_ = 0;
    SetTimer(window_, kCountdownTimer, kPopupTickMs, nullptr);
    SetFocus(window_);
}

void PopupWindow::Paint() {
    if (!surface_) return;
    using namespace Gdiplus;
    surface_->FillRectangle(greenBrush_.get(), 0, 0, client_.right - client_.left, client_.bottom - client_.top);
    const PopupBar bar = PopupProgressBar(B_);
    surface_->DrawRectangle(blackPen_.get(), bar.outline.x, bar.outline.y, bar.outline.width, bar.outline.height);
    surface_->FillRectangle(whiteBrush_.get(), bar.inside.x, bar.inside.y, bar.inside.width, bar.inside.height);
    surface_->FillRectangle(lightBrush_.get(), bar.track.x, bar.track.y, bar.track.width, bar.track.height);
}

void PopupWindow::Tick() {
    // The pause state is read from the popup's own Pause button latch, not from the player.
    const bool paused = SendDlgItemMessageW(window_, kPopupPauseId, BM_GETCHECK, 0, 0) == kLatchOn;
    if (surface_ && !paused) {
        // The paused case is already excluded, so false is passed and the step is always added.
        const PopupTick tick = PopupCountdown(B_, progress_, false);
        progress_ = tick.progress;
        const PopupBar bar = PopupProgressBar(B_);
        const PopupBox& t = bar.track;
        surface_->FillRectangle(blueBrush_.get(), t.x, t.y, tick.filled, t.height);
        // The part past the blue fill is repainted light, so a restart from zero shrinks the bar
        // again.
        surface_->FillRectangle(lightBrush_.get(), t.x + tick.filled, t.y, t.width - tick.filled, t.height);
    }
    // The countdown goes on ticking while paused, so it resumes as soon as the pause ends.
    if (progress_ < 100)
        SetTimer(window_, kCountdownTimer, kPopupTickMs, nullptr);
    else
        show(0);
}

void PopupWindow::OnCommand(WPARAM wParam, LPARAM lParam) {
    // Only notification code 0, which includes button clicks, is handled. Other notifications are
    // neither acted on nor posted to the player.
    if (HIWORD(wParam) != 0) return;
    switch (LOWORD(wParam)) {
    case kPopupPlayerId:
        show(0);
        // The player is a child window; it comes forward with the window that holds it.
        SetForegroundWindow(GetAncestor(player_, GA_ROOT));
        break;
    case kPopupNextId:
        // The countdown starts over; the next title shows the popup again anyway.
        progress_ = 0;
        UpdateWindow(window_);
        break;
    case kPopupHideId:
        show(0);
        break;
    }
    // Player and Hide are posted as well; the player itself decides which commands it acts on.
    PostMessageW(player_, WM_COMMAND, wParam, lParam);
}

LRESULT PopupWindow::OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE:
        window_ = hwnd;
        // The surface is bound to the window itself, so Tick can draw outside WM_PAINT.
        surface_.reset(new Gdiplus::Graphics(hwnd));
        // The client size is taken once at creation and used for the background fill.
        GetClientRect(hwnd, &client_);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        Paint();
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_TIMER:
        // Timers with any other id are ignored.
        if (wParam == kCountdownTimer) Tick();
        return 0;
    case WM_SETTEXT:
        // The title goes to the ticker; the popup has no caption of its own.
        lstrcpynW(text_, lParam ? reinterpret_cast<const wchar_t*>(lParam) : L"", 66);
        SetDlgItemTextW(hwnd, kPopupTickerId, reinterpret_cast<const wchar_t*>(lParam));
        return 0;
    case WM_COMMAND:
        OnCommand(wParam, lParam);
        return 0;
    case WM_KEYDOWN:
        show(0);
        return 0;
    case WM_NCACTIVATE:
        // Losing activation hides the popup. The message then falls through to DefWindowProcW,
        // which handles the frame.
        if (!wParam) show(0);
        break;
    case WM_MOUSEWHEEL: {
        // The coordinates are signed, since screens left of or above the primary one give negative
        // positions.
        POINT at = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        RECT r = {};
        GetWindowRect(hwnd, &r);
        // A wheel turn outside the popup hides it.
        if (!PtInRect(&r, at)) show(0);
        return 0;
    }
    case WM_DESTROY:
        KillTimer(hwnd, kCountdownTimer);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}
