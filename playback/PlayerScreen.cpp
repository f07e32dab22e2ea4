#include "playback/PlayerScreen.h"
#include "base/MessageBox.h"
#include "base/Messages.h"
#include "base/StartupTrace.h"
#include "controls/Button.h"
#include "controls/ControlIds.h"
#include "controls/Draw.h"
#include "controls/InfoWindows.h"
#include "controls/Spectrum.h"
#include "controls/Ticker.h"
#include "library/LibraryStore.h"
#include "playback/DirectShow.h"
#include "playback/PlayerLayout.h"
#include "playback/PopupLayout.h"
#include "resources/ResourceIds.h"
#include <dbt.h>
#include <evcode.h>
#include <cstdio>
#include <vector>

using namespace player;

namespace {
const wchar_t kPlayerClass[] = L"RVIX_PLYR";
const wchar_t kIdleTitle[] = L"TRAVO media player";

constexpr UINT kHelpPeriodMs = 5000;
constexpr UINT kEmptyCheckPeriodMs = 1000;
constexpr int kRepeatPeriodMs = 1500;
constexpr int kQueueItemHeight = 24;
constexpr int kSliderRange = 10000;
// A title that has played this long has shown that its files are there.
constexpr LONGLONG kPlayedEnough = 3 * kUnitsPerSecond;

// The player's messages to itself, posted so that the operation in hand finishes first.
enum : UINT {
    kMsgSkipFailedTitle = WM_APP + 1,
    kMsgTellStop = WM_APP + 2,
};

// A button's start latch that the user's settings decide (traffic announcements, shuffle,
// repeat) rather than the table.
constexpr int kLatchFromSetting = -1;

// In creation order.
const ButtonSpec kButtons[] = {
    {kIdPrevious, L"", IDI_SKIP_PREVIOUS, kRepeatPeriodMs, kLatchNormal},
    {kIdPlay, L"", IDI_PLAY, 0, kLatchNormal},
    {kIdStop, L"", IDI_STOP, 0, kLatchNormal},
    {kIdPause, L"", IDI_PAUSE, 0, kLatchNormal},
    {kIdNext, L"", IDI_SKIP_NEXT, kRepeatPeriodMs, kLatchNormal},
    {kIdThumbDown, L"", IDI_THUMB_DOWN, 0, kLatchDisabled},
    {kIdThumbUp, L"", IDI_THUMB_UP, 0, kLatchDisabled},
    {kIdTrafficAnnouncement, L"TA", 0, 0, kLatchFromSetting},
    {kIdNotePad, L"", IDI_NOTEPAD, 0, kLatchDisabled},
    {kIdRemoveDialog, L"", IDI_RECYCLE, 0, kLatchDisabled},
    {kIdCrossFade, L"XF", 0, 0, kLatchDisabled},
    {kIdShuffle, L"SHF", 0, 0, kLatchFromSetting},
    {kIdRepeat, L"", IDI_REPEAT, 0, kLatchFromSetting},
    {kIdHelp, L"", IDI_HELP, 0, kLatchNormal},
    {kIdNotePadRow, L"", IDI_NOTEPAD, 0, kLatchDisabled},
    {kIdNow, L"", IDI_NOW, 0, kLatchDisabled},
    {kIdMoveNext, L"", IDI_NEXT, 0, kLatchDisabled},
    {kIdRemoveRow, L"", IDI_CANCEL, 0, kLatchDisabled},
    {kIdClear, L"", IDI_CLEAR, 0, kLatchNormal},
};

bool IsRecord(LPARAM data) {
    return data != 0 && data != -1;
}

// S_OK when the file opens and its last bytes can be read, else the failure.
HRESULT CheckReadable(const wchar_t* path) {
    UniqueHandle file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
    if (!file) return HRESULT_FROM_WIN32(GetLastError());
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(file.Get(), &size)) return HRESULT_FROM_WIN32(GetLastError());
    char tail[16];
    LARGE_INTEGER at = {};
    at.QuadPart = size.QuadPart > static_cast<LONGLONG>(sizeof tail) ? size.QuadPart - sizeof tail : 0;
    DWORD got = 0;
    if (!SetFilePointerEx(file.Get(), at, nullptr, FILE_BEGIN) || !ReadFile(file.Get(), tail, sizeof tail, &got, nullptr))
        return HRESULT_FROM_WIN32(GetLastError());
    return S_OK;
}

bool FolderExists(const std::wstring& folder) {
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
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
      queue_(context->store, this),
      saves_(SaveSchedule::kMaxPlayLostMs, kPanelPeriodMs) {
    HINSTANCE instance = context_->instance;
    StartupTrace::MarkStep("player: COM, queue");

    win::ClassSpec spec;
    spec.name = kPlayerClass;
    spec.proc = &win::WindowHost::Proc;
    spec.style = CS_HREDRAW | CS_VREDRAW;
    spec.background = draw::palette::kPanel.Ref();
    win::RegisterWindowClass(instance, spec);
    RegisterGraphEventClass(instance);
    RegisterTickerClass(instance);
    RegisterSpectrumClass(instance);
    StartupTrace::MarkStep("player: window classes");

    CreateDrawingObjects();
    StartupTrace::MarkStep("player: drawing objects, fonts");

    RECT main = {};
    GetClientRect(context_->mainWindow, &main);
    CreateWindowExW(0, kPlayerClass, L"Rovix play window", WS_CHILD | WS_CLIPCHILDREN, 0, 0, main.right,
                    main.bottom - B_, context_->mainWindow, nullptr, instance, static_cast<win::WindowHost*>(this));
    StartupTrace::MarkStep("player: window");
    CreateControls();
    StartupTrace::MarkStep("player: queue list, slider, texts");
    graph_.SetClippingWindow(window_);
    SetWindowTextW(Control(kIdTitleLine), kIdleTitle);
    SetPopupText(kIdleTitle);

    if (!com_.Ready()) {
        ShowMessageBoxW(nullptr, L"CoInit failed", L"Error", MB_OK);
        return;
    }
    // Emptied on file after the first picture (PM_FIRSTPICTURE).
    if (store_) store_->ReadPlayingList(queue_.List());
    StartupTrace::MarkStep("player: saved queue");
}

// The members go in reverse order of declaration after the window: the popup and the drawing
// objects, the queue, the graph and last COM. All of them go before the main window shuts
// GDI+ down.
PlayerScreen::~PlayerScreen() {
    // The window first: its messages reach the queue, the graph and the drawing objects.
    if (window_ && IsWindow(window_)) DestroyWindow(window_);
    window_ = nullptr;
}

void PlayerScreen::CreateDrawingObjects() {
    using namespace Gdiplus;
    namespace palette = draw::palette;
    whiteBrush_.reset(new SolidBrush(palette::kWhite.Plus()));
    lightBrush_.reset(new SolidBrush(palette::kLightRow.Plus()));
    blueBrush_.reset(new SolidBrush(palette::kInk.Plus()));
    blackPen_.reset(new Pen(palette::kBlack.Plus(), 1.0f));
    // Null for a unit too small to have a text size; the panel then draws no such text.
    largeFont_ = draw::UiFont(static_cast<REAL>(T_ + 2), UnitPixel);
    smallFont_ = draw::UiFont(static_cast<REAL>(B_ / 2 - 7), UnitPixel);
    // The state icons are drawn on the time panel's white box, so white is their background.
    const int icons[3] = {IDI_PANEL_STOP, IDI_PANEL_PLAY, IDI_PANEL_PAUSE};
    for (int i = 0; i < 3; ++i) {
        const UniqueIcon icon(static_cast<HICON>(
            LoadImageW(context_->instance, MAKEINTRESOURCEW(icons[i]), IMAGE_ICON, 32, 32, LR_DEFAULTCOLOR)));
        auto* image = new Bitmap(32, 32, PixelFormat32bppARGB);
        {
            Graphics g(image);
            g.Clear(palette::kWhite.Plus());
            if (icon) {
                HDC dc = g.GetHDC();
                DrawIconEx(dc, 0, 0, icon.Get(), 32, 32, 0, nullptr, DI_NORMAL);
                g.ReleaseHDC(dc);
            }
        }
        stateImages_[i].reset(image);
    }
    panel_.reset(new Bitmap(3 * B_, R_, PixelFormat32bppARGB));
    panelGraphics_.reset(new Graphics(panel_.get()));
}

void PlayerScreen::CreateControls() {
    if (!window_) return;
    // Shuffle is on for a new user; what the user chose later is kept.
    void* probe = nullptr;
    if (store_ && !store_->GetConfig("Shuffle", &probe, kConfigBool)) store_->SetConfigBool("Shuffle", 1);
    free(probe);
    const int shuffle = store_ && store_->GetConfigBool("Shuffle") ? 1 : 0;
    const int repeat = store_ && store_->GetConfigBool("Repeat") ? 1 : 0;

    const int traffic = context_->trafficAnnouncement ? 1 : 0;

    ControlPlace p;
    for (const ButtonSpec& spec : kButtons) {
        PlaceOf(B_, client_.right, client_.bottom, spec.id, &p);
        int latch = spec.latch;
        if (latch == kLatchFromSetting) latch = spec.id == kIdShuffle ? shuffle : spec.id == kIdRepeat ? repeat : traffic;
        CreateSpecButton(context_->instance, window_, spec, p.x, p.y, p.width, p.height, latch);
    }
    StartupTrace::MarkStep("player: buttons");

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
    popupPause_ = state;
    if (popupWindow_) SendDlgItemMessageW(popupWindow_, kPopupPauseId, BM_SETCHECK, state, 0);
}

// The video screen is built after the main window's first picture. A title started sooner
// (the restored one) needs it first, whatever its file's name says: the renderer takes its
// clipping window once, when the graph is built, and any file may hold a picture (a cover in
// an MP3, a damaged file that decodes as one).
void PlayerScreen::AskForVideoScreen() {
    if (!graph_.VideoTarget() && context_->mainWindow) SendMessageW(context_->mainWindow, AM_NEEDVIDEOSCREEN, 0, 0);
}

void PlayerScreen::SetPopupText(const wchar_t* text) {
    lstrcpynW(popupText_, text, static_cast<int>(sizeof popupText_ / sizeof popupText_[0]));
    if (popupWindow_) SetWindowTextW(popupWindow_, popupText_);
}

// Nobody sees the popup before a title starts with the player out of view, so it is not made
// before the main window's first picture: it is made after it, or at its first use if a title
// is started sooner. Made late, it takes the text and the pause latch it would have been given.
PopupWindow* PlayerScreen::BuildPopup() {
    if (popup_ || !window_) return popup_.get();
    popup_.reset(new PopupWindow(context_->instance, window_, B_, &popupWindow_, store_));
    if (popupWindow_) {
        SetWindowTextW(popupWindow_, popupText_);
        SendDlgItemMessageW(popupWindow_, kPopupPauseId, BM_SETCHECK, popupPause_, 0);
    }
    return popup_.get();
}

// The graph's events arrive through a hidden window of their own, needed only once a title
// is built: it is made after the first picture, or before the first graph if a title starts
// sooner (a hidden owned window is an X window of its own under Wine, a few milliseconds).
void PlayerScreen::BuildEventWindow() {
    if (!graph_.EventWindow() && window_) graph_.CreateEventWindow(context_->instance, window_, this);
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
    waitingForFiles_ = 0;
    heardUpTo_ = 0;
    queue_.BecomeCurrent(record);
    RequestSave();
    AskForVideoScreen();
    BuildEventWindow();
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
    if (FAILED(graph_.OpenTitle(path_))) {
        // Nothing was rendered: run, the empty graph would report its end at once, and the
        // queue would race on from title to title in silence.
        graph_.ReleaseGraph();
        FreeMediaRecord(record);
        TitleUnplayable(0);
        return;
    }
    RefreshTimePanel();
    if (userStart && BuildPopup()) popup_->show(1);
    graph_.ApplyVolume();
    if (userStart) graph_.Run();
    PlaceTexts();
    SetPopupText(titleText_);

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
    // Wine's graph reports reads that fail part-way (a memory stick pulled) as the end of the
    // stream, and the position as the title's end. A file that cannot be read now did not end:
    // it broke off where it was last heard.
    const HRESULT readable = CheckReadable(path_);
    if (FAILED(readable)) {
        OnTitleFailing(EC_ERRORABORT, readable, 0);
        brokeOffAt_ = heardUpTo_;
        return;
    }
    TitlePlayed();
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
    brokeOffAt_ = graph_.Position();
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
    TitleUnplayable(brokeOffAt_);
}

// ---- titles that cannot be played ---------------------------------------------------------

void PlayerScreen::TitlePlayed() {
    failures_.Played();
    queue_.ForgetFailures();
    stopTold_ = 0;
}

void PlayerScreen::TitleUnplayable(LONGLONG position) {
    if (failures_.InRow() == 0) resumeAt_ = position;
    queue_.CurrentFailed();
    if (failures_.Failed(queue_.Count()) == FailureStep::kStop) {
        StopForMissingFiles();
        return;
    }
    if (window_) PostMessageW(window_, kMsgSkipFailedTitle, 0, 0);
}

void PlayerScreen::SkipFailedTitle() {
    // The user may have started a title meanwhile, or playback has stopped: nothing to skip.
    if (!queue_.CurrentHasFailed() || waitingForFiles_) return;
    queue_.EndOfFailedTitle();
    TellPendingFailure();
}

void PlayerScreen::TellPendingFailure() {
    // Told once the next title plays, so the music goes on while the box waits for a tap.
    if (!failureText_[0] || !graph_.Built()) return;
    wchar_t text[400];
    lstrcpynW(text, failureText_, 400);
    failureText_[0] = L'\0';
    ShowMessageBoxW(nullptr, text, L"Error", MB_OK);
}

void PlayerScreen::StopForMissingFiles() {
    graph_.ReleaseGraph();
    stopText_ = StopText(queue_.GiveBackFailures());
    waitingForFiles_ = 1;
    // The one box names what is missing; what broke off on the way is part of it.
    failureText_[0] = L'\0';
    ShowTitleGone();
    if (store_) ComposeTexts(&queue_.Current());
    PlaceTexts();
    SetPopupText(titleText_);
    RefreshTimePanel();
    RequestSave();
    if (!stopTold_ && window_) PostMessageW(window_, kMsgTellStop, 0, 0);
}

void PlayerScreen::TellStop() {
    if (!waitingForFiles_ || stopTold_) return;
    const std::wstring text = stopText_;
    // Nothing of the player is touched after the box: a newer instance may close the program
    // while it is open.
    stopTold_ = 1;
    ShowMessageBoxW(window_, text.c_str(), L"Tunedeck", MB_ICONWARNING);
}

void PlayerScreen::ResumeAfterFailures(int quiet) {
    if (!waitingForFiles_) return;
    MediaRecord* record = NewMediaRecord();
    if (!record) return;
    *record = queue_.Current();
    const LONGLONG at = resumeAt_;
    if (!quiet) stopTold_ = 0;
    StartTitle(record, 1);
    // A title that broke off goes on from where it did.
    if (at > 0 && graph_.Built() && !queue_.CurrentHasFailed()) graph_.SeekTo(at);
}

void PlayerScreen::DeviceArrived() {
    // Another drive than the one playback waits for changes nothing.
    if (!waitingForFiles_) return;
    const std::wstring path = PathOf(&queue_.Current());
    if (path.empty() || GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return;
    ResumeAfterFailures(1);
}

std::wstring PlayerScreen::PathOf(const MediaRecord* record) {
    wchar_t* path = nullptr;
    std::wstring result;
    if (store_ && record && record->id != 0 && store_->GetFieldText(record, kFieldFile, &path) > 1 && path)
        result = path;
    if (path) GlobalFree(path);
    return result;
}

std::wstring PlayerScreen::StopText(int failed) {
    // A title that broke off may still be there; the titles after it name the missing folder.
    std::wstring first;
    for (int i = 0; i < failed; ++i) {
        const std::wstring path = PathOf(i == 0 ? &queue_.Current() : queue_.RecordAt(i - 1));
        if (i == 0) first = path;
        const std::wstring folder = MissingFolder(path, FolderExists);
        if (!folder.empty()) return L"The folder " + folder + L" is not there.\nPlayback goes on when it is back.";
    }
    return first + L" cannot be played.";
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
    if (Latch(kIdHelp) != 0) {
        EndHelp();
        return;
    }
    helpMode_ = 1;
    SetLatch(kIdHelp, 1);
    savedCursor_ = SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_WAIT)));
    RECT list = {};
    GetWindowRect(listWindow_, &list);
    RECT help = {list.left + 2 * B_, list.top + B_ / 2, 0, 0};
    help.right = help.left + client_.right - 4 * B_;
    help.bottom = help.top + (list.bottom - list.top) - B_ + 6;
    helpWindow_ = OpenHelpWindow(context_->instance, window_, help, B_);
    SetTimer(window_, kTimerHelp, kHelpPeriodMs, nullptr);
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

void PlayerScreen::OnClick(int id, LPARAM lParam) {
    switch (id) {
    case kIdPlay:
        SendMessageW(Control(kIdSlider), KVSL_SETRANGE, 0, MAKELPARAM(0, kSliderRange));
        if (waitingForFiles_) {
            ResumeAfterFailures(0);
            break;
        }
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
        SaveWhileRunning();
        if (graph_.State() == kGraphRunning) heardUpTo_ = graph_.Position();
        if (failures_.InRow() > 0 && graph_.Position() >= kPlayedEnough) TitlePlayed();
        break;
    case kTimerSaveSoon:
        KillTimer(window_, kTimerSaveSoon);
        SaveWhileRunning();
        break;
    case kTimerHelp:
        EndHelp();
        break;
    case kTimerEmptyLibrary:
        if (queue_.Count() > 0 || emptyMessageShown_) {
            KillTimer(window_, kTimerEmptyLibrary);
        } else if (IsWindowVisible(window_) && MessageBoxesOpen() == 0) {
            // Not over a box still open from the start-up (a library that cannot be read
            // reports each failed statement): the notice comes after them, once they close.
            emptyMessageShown_ = 1;
            ShowMessageBoxW(window_,
                            L"Please go to the settings window to add\none or more folders containing music or "
                            L"video files.\n",
                            L"Tunedeck", MB_ICONINFORMATION);
        }
        break;
    }
}

LRESULT PlayerScreen::OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE:
        OnCreate(hwnd);
        return 0;
    case WM_DESTROY:
        KillTimer(hwnd, kTimerPanel);
        KillTimer(hwnd, kTimerSaveSoon);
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
    case PM_FIRSTPICTURE:
        BuildPopup();
        BuildEventWindow();
        if (store_) store_->EmptyReadPlayingList();
        return 0;
    case PM_PAUSE:
        SetPaused(lParam != 0);
        SetLatch(kIdPause, lParam != 0 ? 1 : 0);
        return 0;
    case PM_SEEK:
        OnSeek(static_cast<int>(wParam));
        return 0;
    case kMsgSkipFailedTitle:
        SkipFailedTitle();
        return 0;
    case kMsgTellStop:
        TellStop();
        return 0;
    case WM_DEVICECHANGE:
        if (wParam == DBT_DEVICEARRIVAL) DeviceArrived();
        return TRUE;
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

PlayerResumePoint PlayerScreen::ResumePoint(int state, LONGLONG position) {
    PlayerResumePoint point;
    point.state = state;
    point.media = queue_.Current().id;
    point.position = static_cast<int>(position / kUnitsPerSecond);
    const int count = queue_.Count();
    for (int i = 0; i < count; ++i) {
        const MediaRecord* record = queue_.RecordAt(i);
        if (i == 0) point.writeQueue = record != nullptr;
        if (record && record->historyPosition == 0) point.queue.push_back(record->id);
    }
    return point;
}

void PlayerScreen::RequestSave() {
    saves_.Request();
    if (window_) SetTimer(window_, kTimerSaveSoon, USER_TIMER_MINIMUM, nullptr);
}

void PlayerScreen::SaveWhileRunning() {
    // After the exit's save the state on file is final; the next restore starts saving again.
    if (stateSaved_ || !store_) return;
    const ULONGLONG now = GetTickCount64();
    if (!saves_.Due(now)) return;
    const int state = graph_.HasControl() ? graph_.State() : kGraphStopped;
    const PlayerResumePoint point = ResumePoint(state, graph_.Position());
    if (!saves_.NeedsWrite(now, point)) return;
    const int written = store_->SavePlayerState(point, saves_.ReportFailure());
    saves_.Written(GetTickCount64(), point, written != 0);
}

void PlayerScreen::SaveState() {
    if (stateSaved_) return;
    // The position is read before stopping, so the stop cannot move it.
    const LONGLONG position = graph_.Position();
    int state = kGraphStopped;
    if (graph_.HasControl()) {
        state = graph_.State();
        if (state == kGraphRunning) graph_.Stop();
    }
    // Written whether or not it changed: the file may have been replaced since (the settings
    // screen deletes the configuration), and this is the one write of the exit.
    if (store_) {
        const PlayerResumePoint point = ResumePoint(state, position);
        saves_.Written(GetTickCount64(), point, store_->SavePlayerState(point, true) != 0);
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
    // The queue was taken out of the file when it was loaded: it goes back at once, with the
    // title and its position, so a power cut now finds them there.
    RequestSave();
}
