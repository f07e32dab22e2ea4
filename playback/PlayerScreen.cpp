#include "playback/PlayerScreen.h"
#include <string>
#include "base/MessageBox.h"
#include "base/Messages.h"
#include "controls/Button.h"
#include "controls/ControlIds.h"
#include "controls/InfoWindows.h"
#include "controls/Spectrum.h"
#include "controls/Ticker.h"
#include "library/LibraryStore.h"
#include "playback/DirectShow.h"
#include "playback/PlayerLayout.h"
#include "playback/PopupLayout.h"
#include "playback/RemoveDialog.h"
#include "resources/ResourceIds.h"
#include <evcode.h>
#include <cstdio>
#include <vector>

using namespace player;

PlayerScreen* gPlayer = nullptr;

namespace {
const wchar_t kPlayerClass[] = L"RVIX_PLYR";
const wchar_t kIdleTitle[] = L"TRAVO media player";

enum PlayerTimer : UINT_PTR {
    kTimerPanel = 1,     // the time panel, once a second for the life of the window
    kTimerHelp = 2,      // help mode ends after 5 s without a command
    kTimerEmptyLibrary = 3,
};
constexpr UINT kPanelPeriodMs = 1000;
constexpr UINT kHelpPeriodMs = 5000;
constexpr UINT kEmptyCheckPeriodMs = 1000;
constexpr int kRepeatPeriodMs = 1500;
constexpr int kQueueItemHeight = 24;
constexpr int kSliderRange = 10000;

bool IsRecord(LPARAM data) {
    return data != 0 && data != -1;
}
}  // namespace

Screen* CreatePlayerScreen(SharedContext* context) {
    return new PlayerScreen(context);
}

PlayerScreen::PlayerScreen(SharedContext* context)
    : context_(context),
      store_(context->store),
      B_(context->unitB),
      T_(MakePlayerUnits(context->unitB).T),
      R_(MakePlayerUnits(context->unitB).R),
      queue_(context->store, this) {
    gPlayer = this;
    HINSTANCE instance = context_->instance;

    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = &PlayerScreen::WindowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = CreateSolidBrush(RGB(200, 255, 200));
    wc.lpszClassName = kPlayerClass;
    if (!RegisterClassExW(&wc)) DeleteObject(wc.hbrBackground);
    RegisterGraphEventClass(instance);
    RegisterTickerClass(instance);
    RegisterSpectrumClass(instance);

    CreateDrawingObjects();

    RECT main = {};
    GetClientRect(context_->mainWindow, &main);
    CreateWindowExW(0, kPlayerClass, L"Rovix play window", WS_CHILD | WS_CLIPCHILDREN, 0, 0, main.right,
                    main.bottom - B_, context_->mainWindow, nullptr, instance, nullptr);
    CreateControls();
    graph_.SetClippingWindow(window_);
    graph_.CreateEventWindow(instance, window_, this);
    if (window_) popup_ = new PopupWindow(instance, window_, B_, &popupWindow_, store_);
    SetWindowTextW(Control(kIdTitleLine), kIdleTitle);
    if (popupWindow_) SetWindowTextW(popupWindow_, kIdleTitle);

    comReady_ = SUCCEEDED(CoInitialize(nullptr));
    if (!comReady_) {
        ShowMessageBoxW(nullptr, L"CoInit failed", L"Error", MB_OK);
        return;
    }
    if (store_) store_->LoadPlayingList(queue_.List());
}

PlayerScreen::~PlayerScreen() {
    if (window_ && IsWindow(window_)) DestroyWindow(window_);
    window_ = nullptr;
    delete popup_;
    popup_ = nullptr;
    popupWindow_ = nullptr;
    // Drawing objects must all go before GDI+ is shut down by the main window.
    rowBlack_.reset();
    rowWhite_.reset();
    rowLight_.reset();
    rowDark_.reset();
    rowFont_.reset();
    for (auto& image : stateImages_) image.reset();
    panelGraphics_.reset();
    panel_.reset();
    largeFont_.reset();
    smallFont_.reset();
    whiteBrush_.reset();
    lightBrush_.reset();
    blueBrush_.reset();
    blackPen_.reset();
    surface_.reset();
    graph_.ReleaseGraph();
    if (comReady_) CoUninitialize();
    if (gPlayer == this) gPlayer = nullptr;
}

LRESULT CALLBACK PlayerScreen::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (gPlayer) return gPlayer->HandleMessage(hwnd, msg, wParam, lParam);
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void PlayerScreen::CreateDrawingObjects() {
    using namespace Gdiplus;
    whiteBrush_.reset(new SolidBrush(Color(255, 255, 255, 255)));
    lightBrush_.reset(new SolidBrush(Color(255, 201, 211, 227)));
    blueBrush_.reset(new SolidBrush(Color(255, 0, 0, 192)));
    blackPen_.reset(new Pen(Color(255, 0, 0, 0), 1.0f));
    largeFont_.reset(new Font(L"Arial", static_cast<REAL>(T_ + 2), FontStyleRegular, UnitPixel));
    smallFont_.reset(new Font(L"Arial", static_cast<REAL>(B_ / 2 - 7), FontStyleRegular, UnitPixel));
    // The state icons are drawn on the time panel's white box, so white is their background.
    const int icons[3] = {IDI_PANEL_STOP, IDI_PANEL_PLAY, IDI_PANEL_PAUSE};
    for (int i = 0; i < 3; ++i) {
        HICON icon = static_cast<HICON>(
            LoadImageW(context_->instance, MAKEINTRESOURCEW(icons[i]), IMAGE_ICON, 32, 32, LR_DEFAULTCOLOR));
        auto* image = new Bitmap(32, 32, PixelFormat32bppARGB);
        {
            Graphics g(image);
            g.Clear(Color(255, 255, 255, 255));
            if (icon) {
                HDC dc = g.GetHDC();
                DrawIconEx(dc, 0, 0, icon, 32, 32, 0, nullptr, DI_NORMAL);
                g.ReleaseHDC(dc);
            }
        }
        if (icon) DestroyIcon(icon);
        stateImages_[i].reset(image);
    }
    panel_.reset(new Bitmap(3 * B_, R_, PixelFormat32bppARGB));
    panelGraphics_.reset(new Graphics(panel_.get()));
}

HWND PlayerScreen::CreateButton(int id, const wchar_t* caption, int icon, int latch) {
    ControlPlace p;
    PlaceOf(B_, client_.right, client_.bottom, id, &p);
    HWND button = CreateWindowExW(0, KV_DESTBUTTON_CLASS, caption, WS_CHILD | WS_VISIBLE, p.x, p.y, p.width,
                                  p.height, window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                  context_->instance, nullptr);
    if (icon) SetButtonIcon(context_->instance, window_, id, icon);
    SendMessageW(button, BM_SETCHECK, latch, 0);
    return button;
}

void PlayerScreen::CreateControls() {
    if (!window_) return;
    // Shuffle is on for a new user; what the user chose later is kept.
    void* probe = nullptr;
    if (store_ && !store_->GetConfig("Shuffle", &probe, kConfigBool)) store_->SetConfigBool("Shuffle", 1);
    free(probe);
    const int shuffle = store_ && store_->GetConfigBool("Shuffle") ? 1 : 0;
    const int repeat = store_ && store_->GetConfigBool("Repeat") ? 1 : 0;

    CreateButton(kIdPrevious, L"", IDI_SKIP_PREVIOUS, 0);
    CreateButton(kIdPlay, L"", IDI_PLAY, 0);
    CreateButton(kIdStop, L"", IDI_STOP, 0);
    CreateButton(kIdPause, L"", IDI_PAUSE, 0);
    CreateButton(kIdNext, L"", IDI_SKIP_NEXT, 0);
    SendMessageW(Control(kIdPrevious), KVBM_SETREPEAT, 0, kRepeatPeriodMs);
    SendMessageW(Control(kIdNext), KVBM_SETREPEAT, 0, kRepeatPeriodMs);
    CreateButton(kIdThumbDown, L"", IDI_THUMB_DOWN, 2);
    CreateButton(kIdThumbUp, L"", IDI_THUMB_UP, 2);
    CreateButton(kIdTrafficAnnouncement, L"TA", 0, context_->trafficAnnouncement ? 1 : 0);
    CreateButton(kIdNotePad, L"", IDI_NOTEPAD, 2);
    CreateButton(kIdRemoveDialog, L"", IDI_RECYCLE, 2);
    CreateButton(kIdCrossFade, L"XF", 0, 2);
    CreateButton(kIdShuffle, L"SHF", 0, shuffle);
    CreateButton(kIdRepeat, L"", IDI_REPEAT, repeat);
    CreateButton(kIdHelp, L"", IDI_HELP, 0);
    CreateButton(kIdNotePadRow, L"", IDI_NOTEPAD, 2);
    CreateButton(kIdNow, L"", IDI_NOW, 2);
    CreateButton(kIdMoveNext, L"", IDI_NEXT, 2);
    CreateButton(kIdRemoveRow, L"", IDI_CANCEL, 2);
    CreateButton(kIdClear, L"", IDI_CLEAR, 0);

    ControlPlace p;
    PlaceOf(B_, client_.right, client_.bottom, kIdQueue, &p);
    listWindow_ = CreateWindowExW(0, KV_LISTBOX_CLASS, L"",
                                  WS_CHILD | WS_VISIBLE | LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, p.x, p.y,
                                  p.width, p.height, window_, reinterpret_cast<HMENU>(kIdQueue), context_->instance,
                                  reinterpret_cast<void*>(static_cast<INT_PTR>(2 * B_ / 3)));
    SendMessageW(listWindow_, LB_SETITEMHEIGHT, 0, kQueueItemHeight);
    queue_.SetList(listWindow_);
    RebuildListDrawing();

    const struct {
        int id;
        const wchar_t* cls;
    } info[] = {{kIdSlider, KV_DESTSLIDER_CLASS},
                {kIdTitleLine, KV_TICKERBOX_CLASS},
                {kIdSpectrum, KV_SPECTRUM_CLASS},
                {kIdAlbumLine, KV_TICKERBOX_CLASS},
                {kIdScoreLine, KV_TICKERBOX_CLASS}};
    for (const auto& c : info) {
        PlaceOf(B_, client_.right, client_.bottom, c.id, &p);
        CreateWindowExW(0, c.cls, L"", WS_CHILD | WS_VISIBLE, p.x, p.y, p.width, p.height, window_,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.id)), context_->instance, nullptr);
    }
    SendMessageW(Control(kIdSlider), KVSL_SETRANGE, 0, MAKELPARAM(0, kSliderRange));
}

int PlayerScreen::Latch(int id) const {
    return static_cast<int>(SendMessageW(Control(id), BM_GETCHECK, 0, 0));
}

void PlayerScreen::SetLatch(int id, int state) {
    SendMessageW(Control(id), BM_SETCHECK, state, 0);
}

void PlayerScreen::SetPauseLatch(int state) {
    SetLatch(kIdPause, state);
    if (popupWindow_) SendDlgItemMessageW(popupWindow_, kPopupPauseId, BM_SETCHECK, state, 0);
}

void PlayerScreen::show(int flag) {
    if (!window_) return;
    if (flag) {
        ShowWindow(window_, SW_SHOW);
        SetLatch(kIdTrafficAnnouncement, context_->trafficAnnouncement ? 1 : 0);
        if (queue_.Count() == 0) SetTimer(window_, kTimerEmptyLibrary, kEmptyCheckPeriodMs, nullptr);
    } else {
        ShowWindow(window_, SW_HIDE);
        EndHelp();
    }
}

void PlayerScreen::SetPaused(int pause) {
    if (!graph_.HasControl()) return;
    const int state = graph_.State();
    if (state == kGraphRunning && pause) {
        graph_.Pause();
        SetLatch(kIdPrevious, 2);
        SetLatch(kIdNext, 2);
        SetPauseLatch(1);
    } else if (!pause) {
        graph_.Run();
        SetLatch(kIdPrevious, 0);
        SetLatch(kIdNext, 0);
        SetPauseLatch(0);
    }
}

// ---- queue host ---------------------------------------------------------------------------

int PlayerScreen::ShuffleOn() {
    return Latch(kIdShuffle) != 0;
}

int PlayerScreen::RepeatOn() {
    return Latch(kIdRepeat) == 1;
}

void PlayerScreen::SelectionGone() {
    SetLatch(kIdNotePadRow, 2);
    SetLatch(kIdNow, 2);
    SetLatch(kIdMoveNext, 2);
    SetLatch(kIdRemoveRow, 2);
}

void PlayerScreen::QueueRanDry() {
    if (window_) SetTimer(window_, kTimerEmptyLibrary, kEmptyCheckPeriodMs, nullptr);
}

void PlayerScreen::UserPlayed() {
    SendMessageW(context_->mainWindow, PM_USERPLAY, 0, 0);
}

void PlayerScreen::StartTitle(MediaRecord* record, int userStart) {
    if (!record) return;
    if (!store_) {
        FreeMediaRecord(record);
        return;
    }
    queue_.BecomeCurrent(record);
    if (FAILED(graph_.BuildGraph())) {
        queue_.Refill();
        FreeMediaRecord(record);
        return;
    }
    titleText_[0] = L'\0';
    albumText_[0] = L'\0';
    wchar_t* path = nullptr;
    const int count = store_->GetFieldText(record, kFieldFile, &path);
    if (count <= 1 || !path) {
        // A title without a file: it is current, but there is nothing to render.
        if (path) GlobalFree(path);
        FreeMediaRecord(record);
        return;
    }
    lstrcpynW(path_, path, static_cast<int>(sizeof path_ / sizeof path_[0]));
    GlobalFree(path);

    ComposeTexts(record);
    graph_.OpenTitle(path_);
    RefreshTimePanel();
    if (userStart && popup_) popup_->show(1);
    graph_.ApplyVolume();
    if (userStart) graph_.Run();
    PlaceTexts();
    if (popupWindow_) SetWindowTextW(popupWindow_, titleText_);

    if (graph_.DetectVideo()) {
        HWND target = graph_.VideoTarget();
        if (target) SendMessageW(target, PM_VIDEOSTATE, 0, 1);
        SendMessageW(context_->mainWindow, PM_VIDEOSTATE, 0, 1);
        if (target) SetWindowTextW(target, titleText_);
    }
    SetLatch(kIdThumbDown, 0);
    SetLatch(kIdThumbUp, 0);
    if (!removeDialog_) {
        SetLatch(kIdRemoveDialog, 0);
        SetLatch(kIdNotePad, 0);
    }
    queue_.Refill();
    FreeMediaRecord(record);
}

// ---- graph events -------------------------------------------------------------------------

void PlayerScreen::ShowTitleGone() {
    SetLatch(kIdThumbDown, 2);
    SetLatch(kIdThumbUp, 2);
    if (!removeDialog_) SetLatch(kIdRemoveDialog, 2);
    SetLatch(kIdNotePad, 2);
    if (graph_.VideoPresent() == 1) SendMessageW(context_->mainWindow, PM_VIDEOENDED, 0, 0);
    graph_.SetVideoPresent(0);
    if (graph_.VideoTarget()) SendMessageW(graph_.VideoTarget(), PM_VIDEOSTATE, 0, 0);
    UpdateWindow(window_);
}

void PlayerScreen::OnTitleEnding() {
    ShowTitleGone();
    const LONGLONG position = graph_.Position();
    if (position != 0 && store_) {
        MediaRecord& current = queue_.Current();
        current.playtime = static_cast<uint32_t>(position / kUnitsPerSecond);
        store_->StoreRecordState(&current);
    }
}

void PlayerScreen::OnTitleFailing(long code, LONG_PTR param1, LONG_PTR param2) {
    // What played of the title is not its length, so its play time stays as it was.
    ShowTitleGone();
    titleFailed_ = 1;
    failureText_[0] = L'\0';
    if (code == EC_USERABORT) return;  // closed on purpose, not a fault to report
    const HRESULT hr = static_cast<HRESULT>(param1);
    const wchar_t* detail = code == EC_ERRORABORTEX && param2 ? reinterpret_cast<const wchar_t*>(param2) : nullptr;
    if (detail && detail[0])
        _snwprintf(failureText_, 399, L"Playback of %ls stopped.\n\n%ls (0x%08lX)", titleText_, detail,
                   static_cast<unsigned long>(hr));
    else
        _snwprintf(failureText_, 399, L"Playback of %ls stopped.\n\nError 0x%08lX", titleText_,
                   static_cast<unsigned long>(hr));
    failureText_[399] = L'\0';
}

int PlayerScreen::Playing() { return graph_.HasControl() && graph_.State() == kGraphRunning ? 1 : 0; }

void PlayerScreen::OnTitleEnded() {
    if (!titleFailed_) {
        queue_.EndOfTitle();
        return;
    }
    titleFailed_ = 0;
    wchar_t text[400];
    lstrcpynW(text, failureText_, 400);
    queue_.EndOfFailedTitle();
    // Told once the next title plays, so the music goes on while the box waits for a tap.
    if (text[0]) ShowMessageBoxW(nullptr, text, L"Error", MB_OK);
}

// ---- window -------------------------------------------------------------------------------

void PlayerScreen::OnCreate(HWND hwnd) {
    window_ = hwnd;
    GetClientRect(hwnd, &client_);
    surface_.reset(new Gdiplus::Graphics(hwnd));
    SendMessageW(context_->mainWindow, AM_REGISTERSCREEN, kSlotPlayer, reinterpret_cast<LPARAM>(hwnd));
    helpMode_ = 0;
    savedCursor_ = nullptr;
    helpWindow_ = nullptr;
}

void PlayerScreen::OnSize() {
    GetClientRect(window_, &client_);
    const int W = client_.right, H = client_.bottom;
    ControlPlace places[kPlayerControlCount];
    const int n = LayoutPlayer(B_, W, H, places);
    for (int i = 0; i < n; ++i) {
        HWND control = Control(places[i].id);
        if (control) MoveWindow(control, places[i].x, places[i].y, places[i].width, places[i].height, TRUE);
    }
    RebuildListDrawing();
    queue_.Refill();
    surface_.reset(new Gdiplus::Graphics(window_));
    RefreshTimePanel();
}

void PlayerScreen::DevWarning(WPARAM wParam) {
    if (!wParam) return;
    ShowMessageBoxW(window_, L"wParam not necesary", L"Dev warning", MB_ICONWARNING);
    GlobalFree(reinterpret_cast<HGLOBAL>(wParam));
}

void PlayerScreen::OnPlayerMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    MediaRecord* record = reinterpret_cast<MediaRecord*>(lParam);
    switch (msg) {
    case PM_PLAYNOW:
        queue_.PlayNow(record);
        DevWarning(wParam);
        break;
    case PM_QUEUEINSERT:
        queue_.Insert(static_cast<int>(wParam), record);
        break;
    case PM_QUEUEADD:
        queue_.Add(record);
        DevWarning(wParam);
        break;
    }
}

bool PlayerScreen::DeleteTitleFile(const wchar_t* path) {
    // Another program may hold the file for a moment (a scan hashing it, say): wait that out.
    // A holder that shares deletion lets DeleteFileW succeed while the file stays on the disk
    // until it lets go, so success means the name is gone.
    bool deleted = false;
    for (int attempt = 0; attempt < 60; ++attempt) {
        if (!deleted) {
            if (DeleteFileW(path)) {
                deleted = true;
            } else {
                const DWORD error = GetLastError();
                if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
                    std::wstring text = std::wstring(L"The file is already gone:\n") + path;
                    ShowMessageBoxW(window_, text.c_str(), L"Tunedeck", MB_ICONINFORMATION);
                    return true;
                }
                if (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED && error != ERROR_LOCK_VIOLATION)
                    break;
            }
        }
        if (deleted && GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) return true;
        Sleep(50);
    }
    if (deleted) {
        std::wstring text = std::wstring(L"The file is still in use; it goes when it is closed:\n") + path;
        ShowMessageBoxW(window_, text.c_str(), L"Tunedeck", MB_ICONINFORMATION);
        return true;
    }
    std::wstring text = std::wstring(L"The file could not be deleted:\n") + path;
    ShowMessageBoxW(window_, text.c_str(), L"Tunedeck", MB_ICONWARNING);
    return false;
}

void PlayerScreen::DeleteRemovedTitle(const MediaRecord* record) {
    wchar_t* path = nullptr;
    if (store_->GetFieldText(record, kFieldFile, &path) <= 1 && path) {
        GlobalFree(path);
        path = nullptr;
    }
    // Its rows leave the queue first, or the advance could start the title again from the very
    // file that is to go.
    queue_.DropTitle(record->id);
    bool keepRow = false;
    if (path) {
        // The graph playing the file holds it open with delete sharing: deleting it then only
        // marks it, and it stays on the disk for as long as the title plays.
        if (graph_.Built() && lstrcmpiW(path_, path) == 0) {
            ShowTitleGone();
            graph_.ReleaseGraph();
        }
        keepRow = !DeleteTitleFile(path);
        GlobalFree(path);
    }
    // A file that could not be deleted keeps its row, so the library still knows it.
    if (!keepRow) store_->DeleteRecord(record);
}

void PlayerScreen::OnRemoveResult(int answer, MediaRecord* record) {
    removeDialog_ = nullptr;
    if (!record) return;
    if (answer == 0) {
        SetLatch(kIdRemoveDialog, 0);
        SetLatch(kIdNotePad, 0);
        return;
    }
    if (answer != 1 && answer != 2) return;
    // The file and its row go before the head row starts, so the top-up cannot pick the title
    // again.
    if (answer == 2 && store_) DeleteRemovedTitle(record);
    queue_.StartHead();
    if (answer == 1 && store_) {
        // The title stays in the library, marked invalid, so it is not picked again.
        record->invalid = 1;
        store_->StoreRecordState(record);
    }
}

void PlayerScreen::OnSeek(int value) {
    // The slider's 0..10000 of the duration the time panel shows, division first.
    const LONGLONG target = (graph_.Duration() / kSliderRange) * value;
    // Applied whenever the title can seek: the slider is where the user wants to be, also
    // from the very start of a title.
    if (graph_.HasSeeking()) graph_.SeekTo(target);
}

void PlayerScreen::ShowVote(int delta, int button) {
    SetLatch(button, 2);
    const int score = queue_.Vote(delta);
    _snwprintf(scoreText_, 30, score > 0 ? L"New score: +%d" : L"New score: %d", score);
    scoreText_[29] = L'\0';
    SetWindowTextW(Control(kIdScoreLine), scoreText_);
}

void PlayerScreen::ToggleHelp() {
    helpMode_ = Latch(kIdHelp) == 0 ? 1 : 0;
    SetLatch(kIdHelp, helpMode_);
    HCURSOR previous = SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_WAIT)));
    if (helpMode_) {
        savedCursor_ = previous;
        RECT list = {};
        GetWindowRect(listWindow_, &list);
        RECT help = {list.left + 2 * B_, list.top + B_ / 2, 0, 0};
        help.right = help.left + client_.right - 4 * B_;
        help.bottom = help.top + (list.bottom - list.top) - B_ + 6;
        helpWindow_ = OpenHelpWindow(context_->instance, window_, help, B_);
        SetTimer(window_, kTimerHelp, kHelpPeriodMs, nullptr);
    } else {
        KillTimer(window_, kTimerHelp);
        if (savedCursor_) SetCursor(savedCursor_);
        savedCursor_ = nullptr;
        if (helpWindow_ && IsWindow(helpWindow_)) DestroyWindow(helpWindow_);
        helpWindow_ = nullptr;
    }
}

void PlayerScreen::EndHelp() {
    if (window_) KillTimer(window_, kTimerHelp);
    helpMode_ = 0;
    SetLatch(kIdHelp, 0);
    if (savedCursor_) SetCursor(savedCursor_);
    savedCursor_ = nullptr;
    if (helpWindow_ && IsWindow(helpWindow_)) DestroyWindow(helpWindow_);
    helpWindow_ = nullptr;
}

void PlayerScreen::ToggleRemoveDialog() {
    if (removeDialog_) {
        PostMessageW(removeDialog_, WM_CLOSE, 0, 0);
        removeDialog_ = nullptr;
        SetLatch(kIdRemoveDialog, 0);
        SetLatch(kIdNotePad, 0);
        return;
    }
    // The dialog asks about the title playing now; with none there is nothing to ask.
    if (queue_.Current().id == 0) return;
    RegisterRemoveDialogClass(context_->instance);
    RECT screen = {};
    GetWindowRect(window_, &screen);
    const int W = client_.right, H = client_.bottom;
    RemoveDialogArgs args = {B_, store_, &queue_.Current()};
    removeDialog_ = CreateWindowExW(0, kRemoveDialogClass, L"", WS_POPUP | WS_VISIBLE | WS_DLGFRAME,
                                    screen.left + W / 5, screen.top + H / 5, 3 * W / 5, 3 * H / 5, window_, nullptr,
                                    context_->instance, &args);
    if (!removeDialog_) return;
    SetLatch(kIdRemoveDialog, 1);
    SetLatch(kIdNotePad, 2);
}

void PlayerScreen::OnClick(int id, LPARAM lParam) {
    switch (id) {
    case kIdPlay:
        SendMessageW(Control(kIdSlider), KVSL_SETRANGE, 0, MAKELPARAM(0, kSliderRange));
        if (graph_.HasControl()) {
            graph_.Run();
            SetPauseLatch(0);
            SetLatch(kIdPrevious, 0);
            SetLatch(kIdNext, 0);
        }
        break;
    case kIdStop:
        if (graph_.HasControl()) graph_.Stop();
        if (graph_.HasSeeking()) graph_.SeekTo(0);
        SetPauseLatch(0);
        SetLatch(kIdPrevious, 0);
        SetLatch(kIdNext, 0);
        break;
    case kIdPause:
        SendMessageW(context_->mainWindow, PM_PAUSE, 0, Latch(kIdPause) == 0 ? 1 : 0);
        break;
    case kIdNext:
        queue_.Next();
        break;
    case kIdPrevious:
        queue_.Previous();
        break;
    case kIdNow:
        queue_.PlaySelectedNow();
        break;
    case kIdMoveNext:
        queue_.MoveSelectedToHead();
        break;
    case kIdRemoveRow:
        queue_.RemoveSelected();
        break;
    case kIdClear:
        queue_.ClearExceptSelected();
        break;
    case kIdThumbUp:
        ShowVote(kScoreThumbUp, kIdThumbUp);
        break;
    case kIdThumbDown:
        ShowVote(kScoreThumbDown, kIdThumbDown);
        break;
    case kIdShuffle:
    case kIdRepeat: {
        const int on = Latch(id) == 0 ? 1 : 0;
        if (store_) store_->SetConfigBool(id == kIdShuffle ? "Shuffle" : "Repeat", on);
        SetLatch(id, on);
        break;
    }
    case kIdTrafficAnnouncement:
        context_->trafficAnnouncement = context_->trafficAnnouncement ? 0 : 1;
        if (store_) store_->SetConfigBool("TrafficAnnouncement", context_->trafficAnnouncement);
        SetLatch(kIdTrafficAnnouncement, context_->trafficAnnouncement);
        break;
    case kIdRemoveDialog:
        ToggleRemoveDialog();
        break;
    case kIdNotePad:
    case kIdNotePadRow:
        break;
    default:
        if (lParam && IsChild(window_, reinterpret_cast<HWND>(lParam)))
            PostMessageW(context_->mainWindow, WM_COMMAND, MAKEWPARAM(id, 0), lParam);
        break;
    }
}

void PlayerScreen::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (id == kIdHelp && code == 0) {
        ToggleHelp();
        return;
    }
    if (helpMode_) {
        // In help mode a tap explains instead of acting; it only keeps help mode alive.
        SetTimer(window_, kTimerHelp, kHelpPeriodMs, nullptr);
        return;
    }
    if (code == 0) {
        OnClick(id, lParam);
    } else if (code == LBN_SELCHANGE && id == kIdQueue) {
        const int selected = queue_.Selected();
        if (selected < 0) {
            SelectionGone();
        } else {
            SetLatch(kIdNotePadRow, 0);
            SetLatch(kIdNow, 0);
            SetLatch(kIdRemoveRow, 0);
            SetLatch(kIdMoveNext, selected == 0 ? 2 : 0);
        }
    }
}

void PlayerScreen::OnTimer(UINT_PTR id) {
    switch (id) {
    case kTimerPanel:
        RefreshTimePanel();
        break;
    case kTimerHelp:
        EndHelp();
        break;
    case kTimerEmptyLibrary:
        if (queue_.Count() > 0 || emptyMessageShown_) {
            KillTimer(window_, kTimerEmptyLibrary);
        } else if (IsWindowVisible(window_)) {
            emptyMessageShown_ = 1;
            ShowMessageBoxW(window_,
                            L"Please go to the settings window to add\none or more folders containing music or "
                            L"video files.\n",
                            L"Tunedeck", MB_ICONINFORMATION);
        }
        break;
    }
}

LRESULT PlayerScreen::HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE:
        OnCreate(hwnd);
        return 0;
    case WM_DESTROY:
        KillTimer(hwnd, kTimerPanel);
        return 0;
    case WM_SIZE:
        if (window_) OnSize();
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        RefreshTimePanel();
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_DRAWITEM:
        if (wParam == kIdQueue) DrawQueueRow(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return 0;
    case WM_DELETEITEM: {
        const auto* item = reinterpret_cast<const DELETEITEMSTRUCT*>(lParam);
        if (wParam == kIdQueue && item && IsRecord(static_cast<LPARAM>(item->itemData)))
            GlobalFree(reinterpret_cast<HGLOBAL>(item->itemData));
        return 0;
    }
    case KVLBN_DRAWEMPTY:
        PaintEmptyRows(reinterpret_cast<HWND>(wParam));
        return 0;
    case WM_COMMAND:
        OnCommand(wParam, lParam);
        return 0;
    case WM_TIMER:
        OnTimer(wParam);
        return 0;
    case WM_HSCROLL: {
        const int code = LOWORD(wParam);
        if (code == SB_THUMBTRACK || code == SB_ENDSCROLL) {
            int value = HIWORD(wParam);
            if (value == 0) value = static_cast<int>(SendMessageW(Control(kIdSlider), KVSL_GETPOS, 0, 0));
            OnSeek(value);
        }
        return 0;
    }
    case WM_LBUTTONDOWN:
        SetCapture(hwnd);
        return 0;
    case WM_LBUTTONUP:
        ReleaseCapture();
        return 0;
    case WM_DISPLAYCHANGE:
        graph_.DisplayModeChanged();
        return 0;
    case PM_SETVIDEOWINDOW: {
        HWND target = reinterpret_cast<HWND>(wParam);
        graph_.SetVideoTarget(target);
        if (graph_.HasWindowless() && store_)
            graph_.FitVideo(target, store_->GetConfigBool("Widescreen"), store_->GetConfigBool("Lilliput"));
        if (target) PostMessageW(target, WM_PAINT, 0, 0);
        return 0;
    }
    case PM_REPAINTVIDEO:
        graph_.RepaintVideo();
        return 0;
    case PM_ATTENUATE:
        graph_.SetAttenuate(wParam == 1 ? 1 : 0);
        return 0;
    case PM_SAVESTATE:
        SaveState();
        return 0;
    case PM_RESTORESTATE:
        RestoreState();
        queue_.Refill();
        return 0;
    case PM_PAUSE:
        SetPaused(lParam != 0);
        SetLatch(kIdPause, lParam != 0 ? 1 : 0);
        return 0;
    case PM_SEEK:
        OnSeek(static_cast<int>(wParam));
        return 0;
    case PM_REMOVERESULT:
        OnRemoveResult(static_cast<int>(wParam), reinterpret_cast<MediaRecord*>(lParam));
        return 0;
    case PM_PLAYNOW:
    case PM_QUEUEINSERT:
    case PM_QUEUEADD:
        OnPlayerMessage(msg, wParam, lParam);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// ---- state across restarts ----------------------------------------------------------------

void PlayerScreen::SaveState() {
    if (stateSaved_) return;
    // The position is read before stopping, so the stop cannot move it.
    const LONGLONG position = graph_.Position();
    int state = kGraphStopped;
    if (graph_.HasControl()) {
        state = graph_.State();
        if (state == kGraphRunning) graph_.Stop();
    }
    if (store_) {
        store_->SetConfig("CurrentState", &state, kConfigLong);
        int id = queue_.Current().id;
        store_->SetConfig("CurrentMedia", &id, kConfigInt);
        int seconds = static_cast<int>(position / kUnitsPerSecond);
        store_->SetConfig("CurrentPosition", &seconds, kConfigLong);
        const int count = queue_.Count();
        std::vector<MediaRecord*> records(count + 1, nullptr);
        for (int i = 0; i < count; ++i) records[i] = queue_.RecordAt(i);
        if (records[0]) store_->SavePlayingList(records.data());
    }
    stateSaved_ = 1;
}

void PlayerScreen::RestoreState() {
    int id = queue_.Current().id;
    void* p = &id;
    if (store_) store_->GetConfig("CurrentMedia", &p, kConfigInt);
    // No saved title: nothing to read (and nothing to report when the library is unreadable).
    MediaRecord* record = store_ && id != 0 ? store_->ReadRecord(id) : nullptr;
    // The restored title must not become its own predecessor in the history.
    queue_.Current().id = 0;
    StartTitle(record, 0);
    int seconds = 0;
    void* q = &seconds;
    if (store_) store_->GetConfig("CurrentPosition", &q, kConfigLong);
    const LONGLONG position = static_cast<LONGLONG>(seconds) * kUnitsPerSecond;
    if (graph_.HasSeeking()) {
        graph_.SetDuration(graph_.ReadDuration());
        graph_.SeekTo(position);
    }
    if (graph_.HasControl()) graph_.Run();
    stateSaved_ = 0;
}
