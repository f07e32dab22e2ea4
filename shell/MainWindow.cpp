#include "shell/MainWindow.h"
#include "base/Window.h"
#include "controls/Button.h"
#include "controls/ControlIds.h"
#include "controls/Draw.h"
#include "controls/Registration.h"
#include "library/LibraryStore.h"
#include "playback/PopupLayout.h"
#include "resources/ResourceIds.h"
#include "shell/Geometry.h"
#include "shell/Screens.h"
#include <dbt.h>

namespace {
const wchar_t kMainClass[] = L"RVIXPLR_MN";
const wchar_t kMainTitle[] = L"TRAVO Media Player";
constexpr int kFirstScreenButton = 1001;
constexpr int kAttenuationButton = 1009;
constexpr int kNoSlot = -1;
constexpr int kAllBuilt = (1 << kSlotCount) - 1;

const int kButtonIds[kSlotCount] = {1001, 1002, 1003, 1004, 1005, 1006, 1007};
const int kButtonIcons[kSlotCount] = {IDI_PLAYER,  IDI_TUNER,  IDI_PLAYLISTS, IDI_SORTED,
                                      IDI_SEARCH,  IDI_VIDEO,  IDI_SETTINGS};
// Built in this order, so the settings screen registers last and its registration restores
// the player's state once every screen exists.
const int kCreateOrder[kSlotCount] = {kSlotPlayer, kSlotVideo,  kSlotTuner,   kSlotPlaylists,
                                      kSlotSorted, kSlotSearch, kSlotSettings};
// Deleted in this order: the settings screen first, so its Scanner stops before anything it
// reports to goes away.
const int kDeleteOrder[kSlotCount] = {kSlotSettings, kSlotVideo, kSlotSearch, kSlotPlaylists,
                                      kSlotSorted,   kSlotTuner, kSlotPlayer};
// The start-up trace's name for the creation of each slot's screen.
const char* const kScreenSteps[kSlotCount] = {"player screen",        "tuner screen",  "playlists screen",
                                              "sorted lists screen",  "search screen", "video screen",
                                              "settings screen"};
}  // namespace

MainWindow::MainWindow(HINSTANCE instance, HWND parent, const ScreenFactories* factories, const char* dataFolder) {
    trace_.Mark("GDI+ start-up");
    context_.instance = instance;
    factories_ = factories ? *factories : ProgramScreens();

    win::ClassSpec spec;
    spec.name = kMainClass;
    spec.proc = &win::WindowHost::Proc;
    spec.style = CS_HREDRAW | CS_VREDRAW;
    spec.icon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_PLAYER));
    spec.smallIcon =
        static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_PLAYER), IMAGE_ICON, 16, 16, LR_SHARED));
    win::RegisterWindowClass(instance, spec);

    rememberedScreen_ = kNoSlot;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        table_[slot].buttonId = kButtonIds[slot];
        table_[slot].iconId = kButtonIcons[slot];
    }

    LauncherUnit unit = ReadLauncherUnit();
    startButton_ = unit.startButton;
    w0_ = unit.w0;
    context_.unitB = unit.unitB;

    store_.reset(dataFolder ? new LibraryStore(dataFolder) : new LibraryStore());
    context_.store = store_.get();
    trace_.Mark("window class, launcher unit");
    context_.store->OpenAll();
    trace_.Mark("library open and indexes");

    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    GetStartupInfoW(&startup);
    if (parent) startup.dwFlags &= ~static_cast<DWORD>(STARTF_USESIZE | STARTF_USEPOSITION);
    WindowGeometry g = ChooseStartGeometry(startup, *context_.store, context_.unitB);

    currentScreen_ = kSlotPlayer;
    void* p = &runMode_;
    if (context_.store->GetConfig("RunMode", &p, kConfigInt) && runMode_ == 1) currentScreen_ = kSlotTuner;
    context_.trafficAnnouncement = context_.store->GetConfigBool("TrafficAnnouncement");
    trace_.Mark("configuration");

    CreateWindowExW(0, kMainClass, kMainTitle, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, g.x, g.y, g.width, g.height,
                    parent, nullptr, instance, static_cast<win::WindowHost*>(this));
}

// The screens go first: they use the store and the touch controls; the button skin goes
// before GDI+ (a member declared first, so it ends last).
MainWindow::~MainWindow() {
    if (window_ && IsWindow(window_)) DestroyWindow(window_);
    DeleteScreens();
    UnregisterTouchControls(context_.instance);
}

void MainWindow::OnCreate(HWND hwnd) {
    trace_.Mark("main window created");
    window_ = hwnd;
    context_.mainWindow = hwnd;
    GetClientRect(hwnd, &client_);
    background_.reset(new Gdiplus::SolidBrush(draw::palette::kInk.Plus()));
    RegisterTouchControls(context_.instance);
    trace_.Mark("touch controls registered");
    CreateButtons();
    trace_.Mark("screen buttons");
    CreateScreens(1);
    ShowWindow(hwnd, SW_SHOW);
    trace_.Mark("shown, first layout");
    PostMessageW(hwnd, AM_AFTERSHOW, 0, 0);
}

// The first message after the window went on screen: what is shown is painted before the
// hidden screens are built, so the person sees the first picture as early as it can be had.
void MainWindow::OnAfterShow() {
    RedrawWindow(window_, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    trace_.Mark("painted");
    CreateRemainingScreens();
    SendToSlot(kSlotPlayer, PM_FIRSTPICTURE, 0, 0);
    trace_.Mark("ready");
    trace_.Write();
}

void MainWindow::CreateButtons() {
    const int B = context_.unitB;
    const int y = client_.bottom - B;
    int i = 0;
    for (; table_[i].buttonId != 0; ++i) {
        table_[i].button = CreateWindowExW(0, KV_DESTBUTTON_CLASS, L"", WS_CHILD | WS_VISIBLE, w0_ + i * B, y, B, B,
                                           window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(table_[i].buttonId)),
                                           context_.instance, nullptr);
        SetButtonIcon(context_.instance, table_[i].button, table_[i].iconId);
    }
    attenuation_ = CreateWindowExW(0, KV_DESTBUTTON_CLASS, L"", WS_CHILD | WS_VISIBLE, w0_ + i * B, y, B, B, window_,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(kAttenuationButton)),
                                   context_.instance, nullptr);
    SetButtonIcon(context_.instance, attenuation_, IDI_ATTENUATE_OFF);
    // The playlists screen is not reachable from the main window.
    SendMessageW(table_[kSlotPlaylists].button, BM_SETCHECK, kLatchDisabled, 0);
}

// Before the window shows, only what its first picture and the player's restore need: the
// player (its queue is on it, and it is the audio source) and the screen shown first. The
// player restores as soon as they exist, so the resumed title is heard as early as before; a
// restored title has the video screen built first (AM_NEEDVIDEOSCREEN).
void MainWindow::CreateScreens(int firstPicture) {
    for (int slot : kCreateOrder) {
        if (firstPicture && slot != kSlotPlayer && slot != currentScreen_) continue;
        CreateScreen(slot);
    }
    if (!restored_) {
        restored_ = 1;
        SendToSlot(kSlotPlayer, PM_RESTORESTATE, 0, 0);
        trace_.Mark("queue restore");
    }
}

// Each slot is tried once; its bit is set before its factory runs, so what the factory sends
// here cannot build it again.
void MainWindow::CreateScreen(int slot) {
    if (built_ & (1 << slot)) return;
    built_ |= 1 << slot;
    if (factories_.create[slot]) screens_[slot].reset(factories_.create[slot](&context_));
    trace_.Mark(kScreenSteps[slot]);
}

// The hidden screens, in the order of creation. Called after the first paint, and earlier by
// whatever needs a screen before then (a switch, a save, a look-up).
void MainWindow::CreateRemainingScreens() {
    if (built_ != kAllBuilt) CreateScreens(0);
}

void MainWindow::DeleteScreens() {
    built_ = kAllBuilt;  // what a screen's teardown sends here must not build another
    for (int slot : kDeleteOrder) {
        // Out of the table first: what the screen's teardown sends here finds no screen.
        std::unique_ptr<Screen> screen = std::move(screens_[slot]);
        table_[slot].screen = nullptr;
        screen.reset();
    }
}

LRESULT MainWindow::SendToSlot(int slot, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (slot < 0 || slot >= kSlotCount || !table_[slot].screen) return 0;
    return SendMessageW(table_[slot].screen, msg, wParam, lParam);
}

// Only to the screens built so far: a screen built later asks for what it shows itself, as it
// always did when the player reported its position while the others were still to come.
void MainWindow::SendToScreens(UINT msg, WPARAM wParam, LPARAM lParam) {
    for (int slot = 0; table_[slot].buttonId != 0; ++slot) SendToSlot(slot, msg, wParam, lParam);
}

// Every screen saves, the ones not built yet included (the settings screen's options).
void MainWindow::SaveScreens() {
    CreateRemainingScreens();
    SendToScreens(PM_SAVESTATE, 0, 0);
}

void MainWindow::SetTunerAudio(int on) {
    if (screens_[kSlotTuner]) static_cast<TunerScreenApi*>(screens_[kSlotTuner].get())->SetTunerAudio(on);
}

void MainWindow::SetPlayerPaused(int pause) {
    if (screens_[kSlotPlayer]) static_cast<PlayerScreenApi*>(screens_[kSlotPlayer].get())->SetPaused(pause);
}

int MainWindow::PlayerPlaying() {
    return screens_[kSlotPlayer] ? static_cast<PlayerScreenApi*>(screens_[kSlotPlayer].get())->Playing() : 0;
}

void MainWindow::SwitchTo(int slot, int moveSource) {
    if (slot == currentScreen_) return;
    if (slot == -1) slot = currentScreen_;
    if (slot < 0 || slot >= kSlotCount) return;
    if (!(built_ & (1 << slot))) CreateRemainingScreens();
    if (screens_[slot]) screens_[slot]->show(1);

    int newRunMode = slot == kSlotPlayer ? 0 : slot == kSlotTuner ? 1 : runMode_;
    if (moveSource && newRunMode != runMode_) {
        if (runMode_ == 1)
            SetTunerAudio(0);
        else
            SetPlayerPaused(1);
        if (newRunMode == 1)
            SetTunerAudio(1);
        else
            SetPlayerPaused(0);
        runMode_ = newRunMode;
    }
    if (slot != currentScreen_) {
        if (screens_[currentScreen_]) screens_[currentScreen_]->show(0);
        currentScreen_ = slot;
    }
    for (int s = 0; s < kSlotCount; ++s)
        if (s != kSlotPlaylists) SendMessageW(table_[s].button, BM_SETCHECK, s == currentScreen_ ? 1 : 0, 0);
}

void MainWindow::OnSize() {
    RECT client;
    GetClientRect(window_, &client);
    int cw = client.right, ch = client.bottom;
    const int B = context_.unitB;
    const int minWidth = std::max(w0_ + 8 * B, 10 * B);
    const int minHeight = std::max(3 * (w0_ + 8 * B) / 4, 3 * (10 * B) / 4);
    if (cw < w0_ + 8 * B || cw < 10 * B || ch < 3 * (w0_ + 8 * B) / 4) {
        cw = std::max(cw, minWidth);
        ch = std::max(ch, minHeight);
        RECT outer;
        GetWindowRect(window_, &outer);
        int frameW = (outer.right - outer.left) - client.right;
        int frameH = (outer.bottom - outer.top) - client.bottom;
        SetWindowPos(window_, nullptr, 0, 0, cw + frameW, ch + frameH, SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
        GetClientRect(window_, &client);
        cw = client.right;
        ch = client.bottom;
    } else {
        int i = 0;
        for (; table_[i].buttonId != 0; ++i)
            SetWindowPos(table_[i].button, nullptr, w0_ + i * B, ch - B, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        SetWindowPos(attenuation_, nullptr, cw - B, ch - B, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
    for (int i = 0; table_[i].buttonId != 0; ++i)
        if (table_[i].screen) MoveWindow(table_[i].screen, 0, 0, cw, ch - B, TRUE);
    graphics_.reset(new Gdiplus::Graphics(window_));
    GetClientRect(window_, &client_);
    InvalidateRect(window_, nullptr, FALSE);
    UpdateWindow(window_);
    SwitchTo(-1);
}

void MainWindow::OnPaint() {
    PAINTSTRUCT ps;
    BeginPaint(window_, &ps);
    if (graphics_ && background_)
        graphics_->FillRectangle(background_.get(), 0, 0, client_.right - client_.left, client_.bottom - client_.top);
    EndPaint(window_, &ps);
}

void MainWindow::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(wParam) != 0) return;  // only clicks act; presses are ignored
    const int id = LOWORD(wParam);
    if (id >= kFirstScreenButton && id < kFirstScreenButton + kSlotCount)
        SwitchTo(id - kFirstScreenButton);
    else
        SwitchTo(currentScreen_);
    // The now-playing popup's speaker button reaches here as well as the main window's own.
    if (id == kPopupSpeakerId || id == kAttenuationButton) {
        bool attenuated = SendMessageW(attenuation_, BM_GETCHECK, 0, 0) == 1;
        SetButtonIcon(context_.instance, attenuation_, attenuated ? IDI_ATTENUATE_OFF : IDI_ATTENUATE_ON);
        SendMessageW(attenuation_, BM_SETCHECK, attenuated ? 0 : 1, 0);
        if (table_[kSlotPlayer].screen) PostMessageW(table_[kSlotPlayer].screen, PM_ATTENUATE, attenuated ? 0 : 1, 0);
    }
    HWND sender = reinterpret_cast<HWND>(lParam);
    if (sender && GetParent(sender) == window_) SendToSlot(kSlotPlayer, WM_COMMAND, wParam, lParam);
}

void MainWindow::OnTrafficAnnouncement(WPARAM wParam, LPARAM lParam) {
    if (wParam) rememberedScreen_ = currentScreen_;
    if (!context_.trafficAnnouncement) return;
    if (lParam) {
        // On the tuner screen the listener already hears the radio: nothing to take over, and
        // so nothing to give back when the announcement ends.
        if (currentScreen_ == kSlotTuner) return;
        interrupted_.held = 1;
        interrupted_.runMode = runMode_;
        interrupted_.playing = PlayerPlaying();
        rememberedScreen_ = currentScreen_;
        SwitchTo(kSlotTuner);
        SetTunerAudio(1);
        SetPlayerPaused(1);
    } else {
        EndAnnouncement();
    }
}

// Gives back what the announcement interrupted: the screen, the run mode, and the player
// running or paused as it was. Resuming unconditionally restarted a paused title, and leaving
// the run mode at the tuner let the radio and the player play together.
void MainWindow::EndAnnouncement() {
    const Interrupted was = interrupted_;
    interrupted_ = Interrupted();
    if (!was.held) return;
    // A touch on the tuner screen during the announcement: the listener stays with the radio.
    if (rememberedScreen_ == kSlotTuner || rememberedScreen_ < 0 || rememberedScreen_ >= kSlotCount) return;
    // A screen chosen meanwhile with the main window's buttons stays; so does a source chosen
    // meanwhile (the player button, or a title started from a list).
    if (currentScreen_ == kSlotTuner) SwitchTo(rememberedScreen_, 0);
    if (runMode_ != 1) return;
    if (was.runMode == 0) {
        SetTunerAudio(0);
        if (was.playing) SetPlayerPaused(0);
    }
    runMode_ = was.runMode;
}

void MainWindow::SavePlacement() {
    LibraryStore* store = context_.store;
    int stored = 0;
    void* p = &stored;
    if (!store->GetConfig("RunMode", &p, kConfigInt) || stored != runMode_) store->SetConfigInt("RunMode", runMode_);
    if (GetWindowLongW(window_, GWL_STYLE) & (WS_MINIMIZE | WS_MAXIMIZE)) return;
    RECT r;
    if (!GetWindowRect(window_, &r)) return;
    store->SetConfigInt("WindowPosX", r.left);
    store->SetConfigInt("WindowPosH", r.top);
    store->SetConfigInt("WindowWidth", r.right - r.left);
    store->SetConfigInt("WindowHeight", r.bottom - r.top);
}

LRESULT MainWindow::OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE:
        OnCreate(hwnd);
        return 0;
    case WM_SIZE:
        OnSize();
        return 0;
    case AM_AFTERSHOW:
        OnAfterShow();
        return 0;
    case WM_MOVE:
        // The video's picture window is no child: it follows the main window only when told.
        SendToSlot(kSlotVideo, PM_MAINMOVED, 0, 0);
        return 0;
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_COMMAND:
        OnCommand(wParam, lParam);
        return 0;
    case WM_LBUTTONDOWN:
        SetCapture(hwnd);
        return 0;
    case WM_LBUTTONUP:
        ReleaseCapture();
        return 0;
    case PM_SETVIDEOWINDOW:
    case PM_REPAINTVIDEO:
    case PM_PLAYNOW:
    case PM_QUEUEINSERT:
    case PM_QUEUEADD:
        SendToSlot(kSlotPlayer, msg, wParam, lParam);
        return 0;
    case AM_REGISTERSCREEN: {
        int slot = LOWORD(wParam);
        if (slot < kSlotCount) table_[slot].screen = reinterpret_cast<HWND>(lParam);
        return 0;
    }
    case AM_MOVEVIDEOBUTTON: {
        const int B = context_.unitB;
        SetWindowPos(table_[kSlotVideo].button, nullptr, w0_ + 4 * B, client_.bottom - B, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER);
        return 0;
    }
    case PM_VIDEOENDED:
        SwitchTo(kSlotPlayer);
        return 0;
    case PM_VIDEOSTATE:
        SwitchTo(kSlotVideo);
        SendToSlot(kSlotVideo, msg, wParam, lParam);
        return 0;
    case PM_USERPLAY:
        if (runMode_ == 1) {
            SetTunerAudio(0);
            SetPlayerPaused(0);
            runMode_ = 0;
        }
        return 0;
    case AM_NEEDVIDEOSCREEN:
        CreateScreen(kSlotVideo);
        return 0;
    case AM_GETSCREENWINDOW: {
        int slot = LOWORD(wParam);
        HWND* out = reinterpret_cast<HWND*>(lParam);
        CreateRemainingScreens();
        if (out && slot < kSlotCount) *out = table_[slot].screen;
        return 0;
    }
    case AM_TRAFFICANNOUNCEMENT:
        OnTrafficAnnouncement(wParam, lParam);
        return 0;
    case WM_DEVICECHANGE:
        // Only top-level windows hear of drives; the player waits for one when its files
        // were not there.
        if (wParam == DBT_DEVICEARRIVAL) SendToSlot(kSlotPlayer, msg, wParam, lParam);
        return TRUE;
    case PM_PAUSE:
    case PM_POSITION:
    case PM_SEEK:
        SendToScreens(msg, wParam, lParam);
        return 0;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_CLOSE) SaveScreens();
        break;
    case WM_CLOSE:
        SaveScreens();
        break;
    case WM_ENDSESSION:
        if (wParam) {
            SaveScreens();
            SavePlacement();
        }
        return 0;
    case WM_DESTROY:
        SavePlacement();
        DeleteScreens();
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}
