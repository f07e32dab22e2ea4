#pragma once
// The FM radio screen (window class RVIX_TNR, slot 1): frequency, signal, stereo, RDS texts,
// seek, step, frequency slider, presets, and the TA, DX and mono options. Owns the TunerLink;
// every pipe exchange runs on the user-interface thread, in the timer and message handlers.
#include "base/Gdiplus.h"
#include "base/Handles.h"
#include "base/Screen.h"
#include "base/Window.h"
#include "tuner/TunerLayout.h"
#include "tuner/TunerLink.h"
#include <memory>

constexpr UINT_PTR kTunerTimer = 1;
constexpr UINT_PTR kTunerHelpTimer = 2;   // the help window goes after a while, as the player's does
constexpr UINT kHelpPeriodMs = 5000;
constexpr UINT kConnectedPeriodMs = 30;
constexpr UINT kDisconnectedPeriodMs = 2000;

// The window (class RVIX_TNR) reaches this object through its user data.
class TunerScreen : public TunerScreenApi, public TunerLinkObserver, public win::WindowHost {
public:
    // transport: null for the System Access Service's pipe; tests hand in their own.
    explicit TunerScreen(SharedContext* context, TunerTransport* transport = nullptr);
    ~TunerScreen() override;
    TunerScreen(const TunerScreen&) = delete;
    TunerScreen& operator=(const TunerScreen&) = delete;

    void show(int flag) override;
    void SetTunerAudio(int on) override;

    HWND Window() const { return window_; }
    HWND HelpWindow() const { return helpWindow_; }
    TunerLink& Link() { return link_; }

    // TunerLinkObserver
    void StationTextChanged(const std::wstring& text) override;
    void RadioTextChanged(const std::wstring& text) override;
    void AnnouncementIconChanged(int shown) override;
    void TrafficAnnouncement(int begins) override;
    void BandChanged(int highestChannel) override;

private:
    static constexpr int kPresetRowHeight = 24;
    static Gdiplus::RectF RectOf(const ControlRect& r);

    LRESULT OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
    void CreateDrawingObjects();
    void CreateControls();
    void LayOut();
    void Connect();
    void OnTimer();
    void OnCommand(int id, int code, HWND from);
    void OnPresetCommand(int id);
    void ToggleHelp();
    void EndHelp();
    void UpdatePresetButtons();
    void AddPreset(int atTop);
    void MovePreset(int by);
    void Paint();
    void DrawFrequencyBox();
    void DrawPresetRow(const DRAWITEMSTRUCT* item);
    void DrawEmptyRows(HWND innerList);
    void LoadSettings();
    void SaveSettings();
    void SetLatch(int id, int state);
    int Latch(int id) const;
    void SetControlsEnabled(int enabled);
    void SetMonoCaption(int on);
    HWND Control(int id) const { return GetDlgItem(window_, id); }

    // COM on the screen's thread while the screen lives. Declared first, so it is left only
    // after everything else of the screen is gone.
    ComScope com_;
    SharedContext* context_;
    std::unique_ptr<TunerTransport> ownTransport_;
    TunerLink link_;
    HWND window_ = nullptr;
    HWND helpWindow_ = nullptr;
    int h1_, y2_;
    int saved_ = 1;          // nothing loaded yet, so nothing to save
    unsigned redrawCount_ = 0;
    int announcementIcon_ = 0;

    GdipPtr<Gdiplus::SolidBrush> white_, panel_, lightRow_, ink_, black_;
    GdipPtr<Gdiplus::Pen> blackPen_;
    GdipPtr<Gdiplus::Font> f1_, f2_, listFont_;
    GdipPtr<Gdiplus::Bitmap> boxImage_;
    GdipPtr<Gdiplus::Graphics> boxGraphics_;
    GdipPtr<Gdiplus::Bitmap> signalImages_[kIconSignalCount];
};

// The program's tuner screen for the main window's screen table.
Screen* CreateTunerScreen(SharedContext* context);
