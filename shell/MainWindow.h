#pragma once
#include "base/Gdiplus.h"
#include "base/Messages.h"
#include "base/Screen.h"
#include <windows.h>

class LibraryStore;

// The application object: owns the main window, the library store and the seven screens.
class MainWindow {
public:
    explicit MainWindow(HINSTANCE instance, HWND parent = nullptr);
    virtual ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // Writes RunMode (when changed) and, unless minimized or maximized, the window geometry.
    void SavePlacement();

    HWND Window() const { return window_; }
    SharedContext& Context() { return context_; }
    int CurrentScreen() const { return currentScreen_; }
    int RunMode() const { return runMode_; }

    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

private:
    LRESULT HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    void OnCreate(HWND hwnd);
    void OnSize();
    void OnPaint();
    void SendToScreens(UINT msg, WPARAM wParam, LPARAM lParam);
    void CreateScreens();
    void DeleteScreens();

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
    Screen* screens_[kSlotCount] = {};
    HWND screenWindows_[kSlotCount] = {};
    SharedContext context_;
};

// The one application object; window procedures of screens reach the shell through it.
extern MainWindow* gMainWindow;
