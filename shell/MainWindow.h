#pragma once
#include "base/Gdiplus.h"
#include "base/Messages.h"
#include "base/Screen.h"
#include <windows.h>

class LibraryStore;

// The application object: owns the main window, the library store and the seven screens.
class MainWindow {
public:
    // factories: the screens to build (null: the program's own); dataFolder: where the two
    // database files live (null: the user's application-data folder).
    explicit MainWindow(HINSTANCE instance, HWND parent = nullptr, const ScreenFactories* factories = nullptr,
                        const char* dataFolder = nullptr);
    virtual ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // Writes RunMode (when changed) and, unless minimized or maximized, the window geometry.
    void SavePlacement();

    HWND Window() const { return window_; }
    SharedContext& Context() { return context_; }
    int CurrentScreen() const { return currentScreen_; }
    int RunMode() const { return runMode_; }
    HWND ScreenButton(int slot) const { return table_[slot].button; }
    HWND AttenuationButton() const { return attenuation_; }

    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

private:
    LRESULT HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    void OnCreate(HWND hwnd);
    void OnSize();
    void OnPaint();
    void OnCommand(WPARAM wParam, LPARAM lParam);
    void OnTrafficAnnouncement(WPARAM wParam, LPARAM lParam);
    void SendToScreens(UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT SendToSlot(int slot, UINT msg, WPARAM wParam, LPARAM lParam);
    void CreateButtons();
    void CreateScreens();
    void DeleteScreens();
    // moveSource 0: only the screen changes, the audio source stays as it is.
    void SwitchTo(int slot, int moveSource = 1);
    void SetTunerAudio(int on);
    void SetPlayerPaused(int pause);
    int PlayerPlaying();
    void EndAnnouncement();

    struct ScreenEntry {
        HWND button;
        HWND screen;  // registered window; null until the screen registers
        int buttonId;
        int iconId;
    };

    HWND window_ = nullptr;
    GdipPtr<Gdiplus::Graphics> graphics_;
    GdipPtr<Gdiplus::SolidBrush> background_;
    ULONG_PTR gdiplusToken_ = 0;
    bool gdiplusStarted_ = false;
    RECT client_ = {};
    RECT startButton_ = {};
    int w0_ = 0;
    int currentScreen_ = kSlotPlayer;
    int runMode_ = 0;
    int rememberedScreen_ = -1;
    // What an announcement interrupted, from its beginning to its end.
    struct Interrupted {
        int held = 0;       // an announcement took the tuner to the front and has not ended
        int runMode = 0;
        int playing = 0;    // the player was running a title
    } interrupted_;
    Screen* screens_[kSlotCount] = {};
    ScreenEntry table_[kSlotCount + 1] = {};  // ends with an entry whose button id is 0
    HWND attenuation_ = nullptr;
    ScreenFactories factories_ = {};
    SharedContext context_;
};

// The one application object; window procedures of screens reach the shell through it.
extern MainWindow* gMainWindow;
