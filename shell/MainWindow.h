#pragma once
#include "base/Gdiplus.h"
#include "base/Messages.h"
#include "base/Screen.h"
#include "base/StartupTrace.h"
#include "base/Window.h"
#include <windows.h>
#include <memory>

class LibraryStore;

// The application object: owns the main window, the library store and the seven screens. The
// window reaches it through its user data.
class MainWindow : public win::WindowHost {
public:
    // factories: the screens to build (null: the program's own); dataFolder: where the two
    // database files live (null: the user's application-data folder).
    explicit MainWindow(HINSTANCE instance, HWND parent = nullptr, const ScreenFactories* factories = nullptr,
                        const char* dataFolder = nullptr);
    ~MainWindow() override;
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

protected:
    LRESULT OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void OnCreate(HWND hwnd);
    void OnAfterShow();
    void OnSize();
    void OnPaint();
    void OnCommand(WPARAM wParam, LPARAM lParam);
    void OnTrafficAnnouncement(WPARAM wParam, LPARAM lParam);
    void SendToScreens(UINT msg, WPARAM wParam, LPARAM lParam);
    void SaveScreens();  // PM_SAVESTATE to every screen, built first where it is still to come
    LRESULT SendToSlot(int slot, UINT msg, WPARAM wParam, LPARAM lParam);
    void CreateButtons();
    // firstPicture 1: only the screens the window shows first; 0: every screen not built yet.
    void CreateScreens(int firstPicture);
    void CreateScreen(int slot);
    void CreateRemainingScreens();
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

    // First, so that it sees GDI+ start.
    StartupTrace trace_;
    // Declared before everything drawn with GDI+, the touch controls' skin included.
    GdiplusScope gdiplus_;
    std::unique_ptr<LibraryStore> store_;  // outlives the screens, which use it
    HWND window_ = nullptr;
    GdipPtr<Gdiplus::Graphics> graphics_;
    GdipPtr<Gdiplus::SolidBrush> background_;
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
    std::unique_ptr<Screen> screens_[kSlotCount];  // deleted in a fixed order by DeleteScreens
    int built_ = 0;  // bit per slot whose screen was built (or failed to be)
    int restored_ = 0;  // PM_RESTORESTATE sent to the player, once
    ScreenEntry table_[kSlotCount + 1] = {};  // ends with an entry whose button id is 0
    HWND attenuation_ = nullptr;
    ScreenFactories factories_ = {};
    SharedContext context_;
};
