/*
 * Runs the tuner screen: a hidden child of the main window that owns a TunerLink, serves as its
 * observer, and turns button, slider and preset-list events into link calls. One timer drives it:
 * while the link is not connected each tick retries Connect at the slow period, and while
 * connected it polls and redraws the frequency box when the link is dirty. Each successful
 * connection loads the range, mono, channel and preset settings; SaveSettings writes them once and
 * sets saved_, which the next LoadSettings clears. The frequency box is composed off-screen and
 * copied to the window.
 */
#include "tuner/TunerScreen.h"
#include "base/MessageBox.h"
#include "base/Messages.h"
#include "base/Text.h"
#include "controls/Button.h"
#include "controls/ControlIds.h"
#include "controls/Draw.h"
#include "controls/InfoWindows.h"
#include "controls/Spectrum.h"
#include "controls/Ticker.h"
#include "library/LibraryStore.h"
#include "tuner/IconImage.h"
#include <cstdio>

using namespace tuner;

namespace {
constexpr wchar_t kClassName[] = L"RVIX_TNR";
constexpr wchar_t kWindowTitle[] = L"Rovix am.fm tuner";
constexpr wchar_t kMonoOn[] = L"MON";
constexpr wchar_t kMonoOff[] = L">|<";

// In creation order.
const ButtonSpec kButtons[] = {
    {kIdSeekDown, L"", kIconSeekDown, 1000, kLatchNormal},
    {kIdStepDown, L"", kIconStepDown, 500, kLatchNormal},
    {kIdNoFunction, L"", kIconRadio, 0, kLatchDisabled},
    {kIdStepUp, L"", kIconStepUp, 500, kLatchNormal},
    {kIdSeekUp, L"", kIconSeekUp, 1000, kLatchNormal},
    {kIdTrafficButton, L"TA", 0, 0, kLatchNormal},
    {kIdAppendPreset, L"", kIconAddPreset, 0, kLatchNormal},
    {kIdSpare, L"", 0, 0, kLatchDisabled},
    {kIdRange, L"DX", 0, 0, kLatchDisabled},
    {kIdMono, kMonoOff, 0, 0, kLatchDisabled},
    {kIdToggle, L"", kIconToggle, 0, kLatchDisabled},
    {kIdHelp, L"", kIconHelp, 0, kLatchNormal},
    {kIdInsertPreset, L"", kIconAddPreset, 0, kLatchNormal},
    {kIdPresetUp, L"", kIconPresetUp, 0, kLatchDisabled},
    {kIdPresetDown, L"", kIconPresetDown, 0, kLatchDisabled},
    {kIdDeletePreset, L"", kIconDeletePreset, 0, kLatchDisabled},
    {kIdTunePreset, L"", kIconTunePreset, 0, kLatchDisabled},
};
// Enabled on connection, disabled while the tuner cannot be reached.
const int kTuningControls[] = {kIdSeekDown, kIdStepDown, kIdStepUp, kIdSeekUp, kIdInsertPreset, kIdAppendPreset};

}  // namespace

Screen* CreateTunerScreen(SharedContext* context) { return new TunerScreen(context); }

Gdiplus::RectF TunerScreen::RectOf(const ControlRect& r) {
    return Gdiplus::RectF(static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.w),
                          static_cast<float>(r.h));
}

// With no transport given, the screen makes its own NamedPipeTransport and lends it to link_.
// link_ reads ownTransport_ while initialising, which works only because members are initialised
// in declaration order, so ownTransport_ must stay declared before link_. With unitB 60, h1_ is 40
// and y2_ is 150.
TunerScreen::TunerScreen(SharedContext* context, TunerTransport* transport)
    : context_(context),
      ownTransport_(transport ? nullptr : new NamedPipeTransport()),
      link_(transport ? transport : ownTransport_.get(), this),
      h1_(2 * context->unitB / 3),
      y2_(5 * context->unitB / 2) {
    win::ClassSpec spec;
    spec.name = kClassName;
    spec.proc = &win::WindowHost::Proc;
    spec.style = CS_HREDRAW | CS_VREDRAW;
    win::RegisterWindowClass(context->instance, spec);
    RegisterTickerClass(context->instance);
    RegisterSpectrumClass(context->instance);
    CreateDrawingObjects();

    RECT main = {};
    GetClientRect(context->mainWindow, &main);
    // WM_CREATE, handled in OnMessage, sets window_ before this call returns, so CreateControls
    // can use it. The window has no WS_VISIBLE and stays hidden until show(1). It fills the main
    // client area less one unit at the bottom.
    CreateWindowExW(0, kClassName, kWindowTitle, WS_CHILD | WS_CLIPCHILDREN, 0, 0, main.right,
                    main.bottom - context->unitB, context->mainWindow, nullptr, context->instance,
                    static_cast<win::WindowHost*>(this));
    CreateControls();

    // Without COM only the message box appears: Connect is not called, so no timer is set and the
    // service is never tried.
    if (!com_.Ready()) {
        ShowMessageBoxW(window_, L"CoInit failed", L"Error", MB_OK);
        return;
    }
    Connect();
}

// Help is closed and the settings saved (skipped if already saved) before the tuner is powered
// down. The timer is killed before DestroyWindow so no tick reaches the screen while it is torn
// down.
TunerScreen::~TunerScreen() {
    EndHelp();
    SaveSettings();
    link_.PowerDown();
    if (window_) {
        KillTimer(window_, kTunerTimer);
        DestroyWindow(window_);
    }
    window_ = nullptr;
}

// Creates the brushes, fonts and off-screen box bitmap that the drawing methods use. With unitB 60
// and h1_ 40, the frequency font is 42 pixels, the small font 23 pixels, and the box bitmap 240 by
// 150. The signal images come from consecutive icon ids at 64 pixels.
void TunerScreen::CreateDrawingObjects() {
    const int B = context_->unitB;
    white_.reset(new Gdiplus::SolidBrush(draw::palette::kWhite.Plus()));
    panel_.reset(new Gdiplus::SolidBrush(draw::palette::kPanel.Plus()));
    lightRow_.reset(new Gdiplus::SolidBrush(draw::palette::kLightRow.Plus()));
    ink_.reset(new Gdiplus::SolidBrush(draw::palette::kInk.Plus()));
    black_.reset(new Gdiplus::SolidBrush(draw::palette::kBlack.Plus()));
    blackPen_.reset(new Gdiplus::Pen(draw::palette::kBlack.Plus(), 1.0f));
    f1_ = draw::UiFont(static_cast<float>(h1_ + 2), Gdiplus::UnitPixel);
    f2_ = draw::UiFont(static_cast<float>(B / 2 - 7), Gdiplus::UnitPixel);
    listFont_ = draw::UiFont(16.0f, Gdiplus::UnitPoint);
    boxImage_.reset(new Gdiplus::Bitmap(4 * B, y2_, PixelFormat32bppARGB));
    boxGraphics_.reset(new Gdiplus::Graphics(boxImage_.get()));
    for (int i = 0; i < kIconSignalCount; ++i)
        signalImages_[i] = LoadIconImage(context_->instance, kIconSignalFirst + i, 64);
}

// Needs window_, so it returns when WM_CREATE never ran. Buttons are created in kButtons order
// with their initial latch, then the other controls at their layout rectangles.
void TunerScreen::CreateControls() {
    if (!window_) return;
    TunerLayout layout(context_->unitB, 0, 0);
    RECT client;
    GetClientRect(window_, &client);
    layout = TunerLayout(context_->unitB, client.right, client.bottom);
    auto make = [&](const wchar_t* cls, int id, const wchar_t* text, DWORD style, void* param) {
        ControlRect r = layout.Control(id);
        return CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, r.x, r.y, r.w, r.h, window_,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), context_->instance, param);
    };
    for (const ButtonSpec& spec : kButtons) {
        ControlRect r = layout.Control(spec.id);
        CreateSpecButton(context_->instance, window_, spec, r.x, r.y, r.w, r.h, spec.latch);
    }
    // LBS_HASSTRINGS keeps the row texts in the list so ListText can read them back for drawing
    // and moving. LBS_NOTIFY sends the LBN_SELCHANGE that updates the preset buttons.
    HWND list = make(KV_LISTBOX_CLASS, kIdPresetList, L"", LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS,
                     reinterpret_cast<void*>(static_cast<INT_PTR>(2 * context_->unitB / 3)));
    SendMessageW(list, LB_SETITEMHEIGHT, 0, kPresetRowHeight);
    HWND slider = make(KV_DESTSLIDER_CLASS, kIdFrequencySlider, L"", 0, nullptr);
    // This range holds only until Connect's SetBand calls BandChanged, which sets it to the band's
    // highest channel.
    SendMessageW(slider, KVSL_SETRANGE, 0, MAKELPARAM(0, 10000));
    make(KV_TICKERBOX_CLASS, kIdStationLine, L"", 0, nullptr);
    make(KV_SPECTRUM_CLASS, kIdSpectrum, L"", 0, nullptr);
    make(KV_TICKERBOX_CLASS, kIdRadioTextLine, L"", 0, nullptr);
    make(KV_TICKERBOX_CLASS, kIdSmallTicker, L"", 0, nullptr);
    SetWindowTextW(Control(kIdStationLine), link_.StationText().c_str());
}

// Buttons move without a repaint and the other controls with one; WM_SIZE then invalidates the
// whole screen.
void TunerScreen::LayOut() {
    RECT client;
    GetClientRect(window_, &client);
    TunerLayout layout(context_->unitB, client.right, client.bottom);
    for (const ButtonSpec& spec : kButtons) {
        ControlRect r = layout.Control(spec.id);
        MoveWindow(Control(spec.id), r.x, r.y, r.w, r.h, FALSE);
    }
    for (int id : {kIdPresetList, kIdFrequencySlider, kIdStationLine, kIdSpectrum, kIdRadioTextLine, kIdSmallTicker}) {
        ControlRect r = layout.Control(id);
        MoveWindow(Control(id), r.x, r.y, r.w, r.h, TRUE);
    }
}

// Latch states travel as button check states, and Latch reads them back.
void TunerScreen::SetLatch(int id, int state) { SendMessageW(Control(id), BM_SETCHECK, state, 0); }

int TunerScreen::Latch(int id) const { return static_cast<int>(SendMessageW(Control(id), BM_GETCHECK, 0, 0)); }

// Only the tuning controls and the slider follow the connection. kIdNoFunction is disabled with
// them but never enabled again.
void TunerScreen::SetControlsEnabled(int enabled) {
    int state = enabled ? kLatchNormal : kLatchDisabled;
    for (int id : kTuningControls) SetLatch(id, state);
    if (!enabled) SetLatch(kIdNoFunction, kLatchDisabled);
    SendMessageW(Control(kIdFrequencySlider), BM_SETCHECK, state, 0);
}

void TunerScreen::SetMonoCaption(int on) { SetWindowTextW(Control(kIdMono), on ? kMonoOn : kMonoOff); }

// On success, loads the settings, enables the tuning controls and re-arms the timer at the
// connected period. On failure, shows the link's status on the radio-text line and re-arms it at
// the disconnected period. SetTimer with the same id replaces the running timer, so each call only
// changes its period.
void TunerScreen::Connect() {
    if (link_.Connect() == kConnected) {
        LoadSettings();
        SetControlsEnabled(1);
        SetLatch(kIdTrafficButton, context_->trafficAnnouncement ? kLatchOn : kLatchNormal);
        SetTimer(window_, kTunerTimer, kConnectedPeriodMs, nullptr);
        return;
    }
    SetWindowTextW(Control(kIdRadioTextLine), link_.StatusText().c_str());
    SetControlsEnabled(0);
    SetTimer(window_, kTunerTimer, kDisconnectedPeriodMs, nullptr);
}

void TunerScreen::OnTimer() {
    if (!link_.Connected()) {
        Connect();
        return;
    }
    link_.Poll();
    // RedrawDue gets a count that advances only while the link is dirty. The dirty flag stays set
    // until a due redraw clears it, so a change may be drawn late but is not lost.
    if (link_.Dirty() && RedrawDue(redrawCount_++)) {
        DrawFrequencyBox();
        link_.ClearDirty();
    }
}

void TunerScreen::show(int flag) {
    if (!flag) {
        EndHelp();
        ShowWindow(window_, SW_HIDE);
        return;
    }
    // Showing asks for tuner audio; while the link is not connected this only records the wish,
    // and Connect writes it after power-up. The traffic latch is refreshed from the flag kept in
    // the shared context.
    SetTunerAudio(1);
    ShowWindow(window_, SW_SHOW);
    SetLatch(kIdTrafficButton, context_->trafficAnnouncement ? kLatchOn : kLatchNormal);
}

void TunerScreen::SetTunerAudio(int on) { link_.SetTunerAudio(on); }

void TunerScreen::StationTextChanged(const std::wstring& text) { SetWindowTextW(Control(kIdStationLine), text.c_str()); }

void TunerScreen::RadioTextChanged(const std::wstring& text) { SetWindowTextW(Control(kIdRadioTextLine), text.c_str()); }

void TunerScreen::AnnouncementIconChanged(int shown) {
    announcementIcon_ = shown;
    SetButtonIcon(context_->instance, window_, kIdTrafficButton, shown ? kIconTraffic : 0);
}

void TunerScreen::TrafficAnnouncement(int begins) {
    // The begin or end flag travels in lParam with wParam 0; OnCommand sends wParam 1 to make this
    // the screen to stay on.
    SendMessageW(context_->mainWindow, AM_TRAFFICANNOUNCEMENT, 0, begins);
}

void TunerScreen::BandChanged(int highestChannel) {
    // Slider positions are channel numbers: Europe at 100 kHz gives 0 to 205.
    SendMessageW(Control(kIdFrequencySlider), KVSL_SETRANGE, 0, MAKELPARAM(0, highestChannel));
}

void TunerScreen::OnCommand(int id, int code, HWND from) {
    // Any touch on this screen makes it the one to stay on after an announcement.
    SendMessageW(context_->mainWindow, AM_TRAFFICANNOUNCEMENT, 1, 0);
    const bool click = code == BN_CLICKED;
    switch (id) {
    case kIdSeekUp:
    case kIdSeekDown:
        if (click) link_.Seek(id == kIdSeekUp);
        return;
    case kIdStepUp:
    case kIdStepDown:
        if (click) link_.Step(id == kIdStepUp);
        return;
    case kIdTunePreset: {
        if (!click) return;
        HWND list = Control(kIdPresetList);
        LRESULT selected = SendMessageW(list, LB_GETCURSEL, 0, 0);
        if (selected != LB_ERR) link_.Tune(static_cast<int>(SendMessageW(list, LB_GETITEMDATA, selected, 0)));
        return;
    }
    case kIdRange: {
        if (!click) return;
        // The new state is the opposite of the latch read back; it is stored under TunerRange and
        // applied through SetSeekSensitivity.
        int on = Latch(kIdRange) == kLatchOn ? 0 : 1;
        SetLatch(kIdRange, on);
        if (context_->store) context_->store->SetConfigBool("TunerRange", on);
        link_.SetSeekSensitivity(on);
        return;
    }
    case kIdMono: {
        if (!click) return;
        int on = Latch(kIdMono) == kLatchOn ? 0 : 1;
        SetLatch(kIdMono, on);
        if (context_->store) context_->store->SetConfigBool("TunerMono", on);
        SetMonoCaption(on);
        // The caption is changed and the button repainted before the link call, whose pipe
        // exchange blocks.
        SendMessageW(Control(kIdMono), WM_PAINT, 0, 0);
        link_.SetMono(on);
        return;
    }
    case kIdTrafficButton:
        if (!click) return;
        // Only the shared flag, its stored value and the latch change; no link call is made.
        context_->trafficAnnouncement = context_->trafficAnnouncement ? 0 : 1;
        if (context_->store) context_->store->SetConfigBool("TrafficAnnouncement", context_->trafficAnnouncement);
        SetLatch(kIdTrafficButton, context_->trafficAnnouncement ? kLatchOn : kLatchNormal);
        return;
    case kIdToggle:
        if (click) SetLatch(kIdToggle, Latch(kIdToggle) == kLatchOn ? kLatchNormal : kLatchOn);
        return;
    case kIdInsertPreset:
    case kIdAppendPreset:
    case kIdPresetUp:
    case kIdPresetDown:
    case kIdDeletePreset:
        if (click) OnPresetCommand(id);
        return;
    case kIdPresetList:
        if (code == LBN_SELCHANGE) UpdatePresetButtons();
        return;
    case kIdNoFunction:
        return;
    case kIdHelp:
        // The main window relays only its own children's commands, so help passed on from here
        // never reached the player: the screen shows the help window itself.
        if (click) ToggleHelp();
        return;
    default:
        // Whatever else the screen does not handle goes to the player.
        PostMessageW(context_->mainWindow, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(from));
        return;
    }
}

// The player's help window, over the preset list.
void TunerScreen::ToggleHelp() {
    // A second press closes an open help window. The rectangle comes from the list's screen
    // rectangle. With unitB 60 and a 400-pixel list, it starts 120 right of and 30 below the
    // list's corner, is the client width less 240 wide and 346 tall. The help timer closes it
    // after kHelpPeriodMs.
    if (helpWindow_ && IsWindow(helpWindow_)) {
        EndHelp();
        return;
    }
    const int B = context_->unitB;
    RECT list = {}, client = {};
    GetWindowRect(Control(kIdPresetList), &list);
    GetClientRect(window_, &client);
    RECT help = {list.left + 2 * B, list.top + B / 2, 0, 0};
    help.right = help.left + client.right - 4 * B;
    help.bottom = help.top + (list.bottom - list.top) - B + 6;
    helpWindow_ = OpenHelpWindow(context_->instance, window_, help, B);
    SetLatch(kIdHelp, helpWindow_ ? kLatchOn : kLatchNormal);
    if (helpWindow_) SetTimer(window_, kTunerHelpTimer, kHelpPeriodMs, nullptr);
}

// Runs from show(0), the destructor and the help timer; without a window, only the help window
// itself is handled.
void TunerScreen::EndHelp() {
    if (window_) {
        KillTimer(window_, kTunerHelpTimer);
        SetLatch(kIdHelp, kLatchNormal);
    }
    // A tap closes the help window by itself; only one still open is destroyed here.
    if (helpWindow_ && IsWindow(helpWindow_)) DestroyWindow(helpWindow_);
    helpWindow_ = nullptr;
}

void TunerScreen::LoadSettings() {
    LibraryStore* store = context_->store;
    int range = store ? store->GetConfigBool("TunerRange") : 0;
    SetLatch(kIdRange, range ? kLatchOn : kLatchNormal);
    link_.SetSeekSensitivity(range);
    int mono = store ? store->GetConfigBool("TunerMono") : 0;
    SetLatch(kIdMono, mono ? kLatchOn : kLatchNormal);
    SetMonoCaption(mono);
    link_.SetMono(mono);
    // After a reconnection the listener stays where they are; only the first connection (and
    // one after the presets were saved away) comes back to the stored channel and presets.
    if (saved_) {
        if (store) link_.SetChannel(store->GetConfigInt("TunerChannel"));
        if (store) store->LoadStations(Control(kIdPresetList));
        UpdatePresetButtons();
    }
    // Tunes after every connection, because Connect's power-up wrote 0 to register 3. The two
    // settings calls above run after Connect's SetSeekSensitivity(1) and override it.
    link_.Tune(link_.Channel());
    saved_ = 0;
}

// Writes the channel and presets once. PM_SAVESTATE and the destructor both call it, and only the
// first call since the last LoadSettings writes anything.
void TunerScreen::SaveSettings() {
    if (saved_) return;
    if (context_->store) {
        context_->store->SetConfigInt("TunerChannel", link_.Channel());
        context_->store->SaveStations(Control(kIdPresetList));
    }
    saved_ = 1;
}

// Keeps the window the size of the main client area less one unit row, fills an ink band h1_ tall
// above the panel colour, then pushes the texts to the tickers. The radio line gets the radio text
// when connected and the status otherwise; an empty text is not pushed.
void TunerScreen::Paint() {
    RECT main = {}, own = {};
    GetClientRect(context_->mainWindow, &main);
    GetClientRect(window_, &own);
    const int B = context_->unitB;
    if (own.right != main.right || own.bottom != main.bottom - B) {
        SetWindowPos(window_, nullptr, 0, 0, main.right, main.bottom - B, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        GetClientRect(window_, &own);
    }
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window_, &ps);
    {
        Gdiplus::Graphics g(dc);
        g.FillRectangle(ink_.get(), 0, 0, own.right, h1_);
        g.FillRectangle(panel_.get(), 0, h1_, own.right, own.bottom - h1_);
    }
    EndPaint(window_, &ps);
    if (!link_.StationText().empty()) SetWindowTextW(Control(kIdStationLine), link_.StationText().c_str());
    const std::wstring& radio = link_.Connected() ? link_.RadioTextLine() : link_.StatusText();
    if (!radio.empty()) SetWindowTextW(Control(kIdRadioTextLine), radio.c_str());
    DrawFrequencyBox();
}

// Composes the box in boxImage_ (top band, framed white box, frequency, stereo text, signal level
// and signal image). It flushes synchronously, then copies the bitmap to the window's top-left
// corner in one draw. Channel 100 on the European band at 100 kHz prints 97.5 MHz.
void TunerScreen::DrawFrequencyBox() {
    if (!window_ || !boxGraphics_) return;
    const int B = context_->unitB;
    Gdiplus::Graphics& g = *boxGraphics_;
    g.FillRectangle(ink_.get(), 0, 0, 4 * B, h1_);
    g.FillRectangle(panel_.get(), 0, h1_, 4 * B, y2_ - h1_);
    TunerLayout layout(B, 0, 0);
    const ControlRect& box = layout.frequencyBox;
    g.FillRectangle(white_.get(), box.x, box.y, box.w, box.h);
    draw::Frame(g, *blackPen_, box.x, box.y, box.w, box.h);
    g.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
    auto format = draw::MakeLineFormat(Gdiplus::StringAlignmentFar, Gdiplus::StringAlignmentNear);
    wchar_t text[40];
    std::swprintf(text, 40, L"%.1f MHz", link_.Frequency());
    if (f1_) g.DrawString(text, -1, f1_.get(), RectOf({0, h1_ + 2, 4 * B, y2_}), format.get(), ink_.get());
    if (f2_) {
        g.DrawString(link_.StereoText(), -1, f2_.get(), RectOf({0, 2 * h1_ + 9, 4 * B - 4, y2_}), format.get(),
                     ink_.get());
        std::swprintf(text, 40, L"%u dB%cV", static_cast<unsigned>(link_.Signal()), static_cast<wchar_t>(0xB5));
        g.DrawString(text, -1, f2_.get(), RectOf({0, 3 * h1_ - 2, 4 * B - 4, y2_}), format.get(), ink_.get());
    }
    // The slider follows the link's channel on every redraw.
    SendMessageW(Control(kIdFrequencySlider), KVSL_SETPOS, 0, link_.Channel());
    Gdiplus::Bitmap* signal = signalImages_[SignalImage(link_.Signal())].get();
    if (signal) g.DrawImage(signal, 10, y2_ - B + 5, 64, 32);
    g.Flush(Gdiplus::FlushIntentionSync);

    HDC dc = GetDC(window_);
    {
        Gdiplus::Graphics target(dc);
        target.DrawImage(boxImage_.get(), 0, 0, boxImage_->GetWidth(), boxImage_->GetHeight());
    }
    ReleaseDC(window_, dc);
}

LRESULT TunerScreen::OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE:
        // window_ is set here, while the constructor's CreateWindowExW is still running, and the
        // screen registers itself with the main window in the tuner slot.
        window_ = hwnd;
        SendMessageW(context_->mainWindow, AM_REGISTERSCREEN, kSlotTuner, reinterpret_cast<LPARAM>(hwnd));
        return 0;
    case WM_SIZE:
        LayOut();
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    // Paint fills the whole client area, so erasing is skipped.
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        Paint();
        return 0;
    case WM_TIMER:
        if (wParam == kTunerTimer) OnTimer();
        else if (wParam == kTunerHelpTimer) EndHelp();
        return 0;
    case WM_COMMAND:
        // Only commands from controls, which carry their window in lParam, are handled.
        if (lParam) OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
        return 0;
    case WM_HSCROLL: {
        int code = LOWORD(wParam);
        // Thumb tracking and scroll end both tune. SetChannel stores the slider's channel at once,
        // so the box redraw shows it before the next Poll reads it back.
        if (reinterpret_cast<HWND>(lParam) == Control(kIdFrequencySlider) && (code == SB_THUMBTRACK || code == SB_ENDSCROLL)) {
            int channel = static_cast<int>(SendMessageW(Control(kIdFrequencySlider), KVSL_GETPOS, 0, 0));
            link_.Tune(channel);
            link_.SetChannel(channel);
            DrawFrequencyBox();
        }
        return 0;
    }
    case WM_DRAWITEM:
        if (wParam == static_cast<WPARAM>(kIdPresetList)) {
            DrawPresetRow(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
            return TRUE;
        }
        break;
    // The preset list asks for its empty area to be drawn, with the inner list's handle in wParam.
    case KVLBN_DRAWEMPTY:
        DrawEmptyRows(reinterpret_cast<HWND>(wParam));
        return 0;
    case PM_SAVESTATE:
        SaveSettings();
        return 0;
    case WM_LBUTTONDOWN:
        // Capture keeps the button-up coming to this window even when the button is released
        // outside it.
        SetCapture(hwnd);
        return 0;
    case WM_LBUTTONUP:
        ReleaseCapture();
        return 0;
    case WM_DESTROY:
        KillTimer(hwnd, kTunerTimer);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}
