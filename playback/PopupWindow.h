#pragma once
// RVIX_POPUP: the small always-on-top window that announces a newly started title while the
// player is out of view (another program covers it). It shows the title in a ticker, offers
// Next, Pause, a speaker, the player and HIDE, and closes itself after ten seconds, shown by a
// filling bar; its pause stops the countdown. The "Popup" option switches it off. Owned by the
// player screen; user-interface thread only; one per process.
#include "base/Gdiplus.h"
#include "base/Window.h"
#include <windows.h>

class LibraryStore;

class PopupWindow : public win::WindowHost {
public:
    // Creates the hidden window; *window receives it.
    PopupWindow(HINSTANCE instance, HWND playerWindow, int unitB, HWND* window, LibraryStore* store);
    ~PopupWindow() override;
    PopupWindow(const PopupWindow&) = delete;
    PopupWindow& operator=(const PopupWindow&) = delete;

    // 1: show it, when the option is on and the player is out of view; 0: hide it.
    void show(int flag);

    HWND Window() const { return window_; }
    int Progress() const { return progress_; }
    // The text the ticker was last given: the title announced.
    const wchar_t* Text() const { return text_; }

protected:
    LRESULT OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    bool PlayerInView() const;
    void Paint();
    void Tick();
    void OnCommand(WPARAM wParam, LPARAM lParam);

    HINSTANCE instance_;
    HWND player_;
    int B_;
    LibraryStore* store_;
    HWND window_ = nullptr;
    GdipPtr<Gdiplus::Graphics> surface_;
    RECT client_ = {};
    GdipPtr<Gdiplus::SolidBrush> whiteBrush_, greenBrush_, lightBrush_, blueBrush_;
    GdipPtr<Gdiplus::Pen> blackPen_;
    int progress_ = 0;
    wchar_t text_[66] = {};
};
