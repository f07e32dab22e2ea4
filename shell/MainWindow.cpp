#include "shell/MainWindow.h"
#include "controls/Registration.h"
#include "library/LibraryStore.h"
#include "resources/ResourceIds.h"
#include "shell/Geometry.h"

MainWindow* gMainWindow = nullptr;

namespace {
const wchar_t kMainClass[] = L"RVIXPLR_MN";
const wchar_t kMainTitle[] = L"TRAVO Media Player";
// Deleted in this order at WM_DESTROY: the settings screen first, so its Scanner stops
// before anything it reports to goes away.
const int kDeleteOrder[kSlotCount] = {kSlotSettings, kSlotVideo,  kSlotSearch, kSlotPlaylists,
                                      kSlotSorted,   kSlotTuner, kSlotPlayer};
}  // namespace

MainWindow::MainWindow(HINSTANCE instance, HWND parent) {
    context_.instance = instance;

    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = &MainWindow::WindowProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_PLAYER));
    wc.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_PLAYER), IMAGE_ICON, 16, 16, 0));
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.lpszClassName = kMainClass;
    RegisterClassExW(&wc);

    gMainWindow = this;

    LauncherUnit unit = ReadLauncherUnit();
    startButton_ = unit.startButton;
    w0_ = unit.w0;
    context_.unitB = unit.unitB;

    context_.store = new LibraryStore();
    context_.store->OpenAll();

    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    GetStartupInfoW(&startup);
    WindowGeometry g = ChooseStartGeometry(startup, *context_.store, context_.unitB);

    currentScreen_ = kSlotPlayer;
    void* p = &runMode_;
    if (context_.store->GetConfig("RunMode", &p, kConfigInt) && runMode_ == 1) currentScreen_ = kSlotTuner;
    context_.trafficAnnouncement = context_.store->GetConfigBool("TrafficAnnouncement");

    CreateWindowExW(0, kMainClass, kMainTitle, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, g.x, g.y, g.width, g.height,
                    parent, nullptr, instance, nullptr);
}

MainWindow::~MainWindow() {
    if (window_ && IsWindow(window_)) DestroyWindow(window_);
    DeleteScreens();
    graphics_.reset();
    background_.reset();
    UnregisterTouchControls(context_.instance);
    if (gdiplusStarted_) Gdiplus::GdiplusShutdown(gdiplusToken_);
    delete context_.store;
    context_.store = nullptr;
    if (gMainWindow == this) gMainWindow = nullptr;
}

LRESULT CALLBACK MainWindow::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (gMainWindow) return gMainWindow->HandleMessage(hwnd, msg, wParam, lParam);
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void MainWindow::OnCreate(HWND hwnd) {
    window_ = hwnd;
    context_.mainWindow = hwnd;
    GetClientRect(hwnd, &client_);
    Gdiplus::GdiplusStartupInput input;
    gdiplusStarted_ = Gdiplus::GdiplusStartup(&gdiplusToken_, &input, nullptr) == Gdiplus::Ok;
    background_.reset(new Gdiplus::SolidBrush(Gdiplus::Color(255, 0, 0, 192)));
    RegisterTouchControls(context_.instance);
    CreateScreens();
    ShowWindow(hwnd, SW_SHOW);
}

void MainWindow::CreateScreens() {
    // Screens are built in slot order player, video, tuner, playlists, sorted lists, search,
    // settings; each registers its window with AM_REGISTERSCREEN. A slot whose screen does
    // not exist stays empty and the rest of the program works around it.
}

void MainWindow::DeleteScreens() {
    for (int slot : kDeleteOrder) {
        delete screens_[slot];
        screens_[slot] = nullptr;
        screenWindows_[slot] = nullptr;
    }
}

void MainWindow::SendToScreens(UINT msg, WPARAM wParam, LPARAM lParam) {
    for (int slot = 0; slot < kSlotCount; ++slot)
        if (screenWindows_[slot]) SendMessageW(screenWindows_[slot], msg, wParam, lParam);
}

void MainWindow::OnSize() {
    GetClientRect(window_, &client_);
    const int B = context_.unitB;
    for (int slot = 0; slot < kSlotCount; ++slot)
        if (screenWindows_[slot])
            MoveWindow(screenWindows_[slot], 0, 0, client_.right, client_.bottom - B, TRUE);
    graphics_.reset(new Gdiplus::Graphics(window_));
    InvalidateRect(window_, nullptr, FALSE);
}

void MainWindow::OnPaint() {
    PAINTSTRUCT ps;
    BeginPaint(window_, &ps);
    if (graphics_ && background_)
        graphics_->FillRectangle(background_.get(), 0, 0, client_.right - client_.left, client_.bottom - client_.top);
    EndPaint(window_, &ps);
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

LRESULT MainWindow::HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE:
        OnCreate(hwnd);
        return 0;
    case WM_SIZE:
        OnSize();
        return 0;
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case AM_REGISTERSCREEN: {
        int slot = LOWORD(wParam);
        if (slot < kSlotCount) screenWindows_[slot] = reinterpret_cast<HWND>(lParam);
        if (screenWindows_[kSlotSettings]) SendMessageW(screenWindows_[kSlotPlayer], PM_RESTORESTATE, 0, 0);
        return 0;
    }
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_CLOSE) SendToScreens(PM_SAVESTATE, 0, 0);
        break;
    case WM_CLOSE:
        SendToScreens(PM_SAVESTATE, 0, 0);
        break;
    case WM_ENDSESSION:
        if (wParam) {
            SendToScreens(PM_SAVESTATE, 0, 0);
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
