#pragma once
// The video screen (slot 5, class RVIXPLR_VID): the surface the player's renderer draws into,
// with a control strip (class RVIXPLR_VIDCNT) along its bottom edge. A double tap switches
// between a child of the main window and a full-screen tool window; the pointer and the strip
// hide 5 s after their last use while a video plays. It plays nothing itself: it tells the
// player where to draw and asks it to repaint, through the main window. Where the renderer can
// only present into a top-level window (Wine), it draws into a picture window: an owned popup kept
// over the video area, which passes its taps to the video window and holds the strip while it
// shows. User-interface thread only; one per process.
#include "base/Gdiplus.h"
#include "base/Handles.h"
#include "base/Screen.h"
#include "base/Window.h"
#include <windows.h>

// Creates the video screen; the main window keeps and deletes it.
Screen* CreateVideoWindow(SharedContext* context);

// The video window's own messages reach the object as its window host; the strip's reach it
// through a host of its own.
class VideoWindow : public Screen, public win::WindowHost {
public:
    explicit VideoWindow(SharedContext* context);
    ~VideoWindow() override;
    VideoWindow(const VideoWindow&) = delete;
    VideoWindow& operator=(const VideoWindow&) = delete;

    void show(int flag) override;

    HWND Window() const { return window_; }
    HWND Strip() const { return strip_; }
    // The popup the renderer clips to; null where the video window itself is the clipping window.
    HWND Picture() const { return picture_.Get(); }
    int VideoPresent() const { return videoPresent_; }
    int PointerHidden() const { return pointerHidden_; }
    // Full screen: the window's placement says maximized.
    int FullScreen() const;
    long Position() const { return position_; }
    long Duration() const { return duration_; }

    // The object behind a video window (class RVIXPLR_VID); null for any other window.
    static VideoWindow* FromWindow(HWND window);

protected:
    LRESULT OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    LRESULT OnStripMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT OnPictureMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    void CreatePicture();
    void PlacePicture();
    HWND PointerWindow() const;
    void OnCreate(HWND hwnd);
    void OnVideoState(int present);
    void ToggleFullScreen();
    void BackToWindow(WINDOWPLACEMENT* placement, bool focusMain);
    void RecreateSurface();
    void DrawFace();
    void ShowPointer();
    void TellPlayerWhereToDraw();
    int MainUnitB() const { return context_->unitB; }
    void MainClient(int* width, int* height) const;

    void OnStripCreate(HWND hwnd);
    void OnStripSize();
    void OnStripCommand(WPARAM wParam);
    void OnStripScroll(WPARAM wParam);
    void DrawTimeBox();
    void FreeStripDrawing();

    SharedContext* context_;
    win::MemberHost<VideoWindow> stripHost_{this, &VideoWindow::OnStripMessage};
    win::MemberHost<VideoWindow> pictureHost_{this, &VideoWindow::OnPictureMessage};
    UniqueHwnd picture_;
    HWND window_ = nullptr;
    HWND strip_ = nullptr;

    GdipPtr<Gdiplus::Graphics> surface_;
    RECT client_ = {};
    GdipPtr<Gdiplus::SolidBrush> blackBrush_, greenBrush_;
    GdipPtr<Gdiplus::Font> messageFont_;
    bool destroying_ = false;
    int videoPresent_ = 0;
    int pointerHidden_ = 0;
    int restacksLeft_ = 0;
    // The picture window's shape as last sent: the hole for the strip (empty for none) in
    // the window's rectangle. Each new shape is a round trip to the display server and a
    // repaint, so only a change is sent.
    RECT pictureHole_ = {};
    RECT pictureWhole_ = {};
    WPARAM lastMouseWParam_ = 0;
    LPARAM lastMouseLParam_ = 0;

    GdipPtr<Gdiplus::Graphics> stripSurface_;
    GdipPtr<Gdiplus::Bitmap> timeBox_;
    GdipPtr<Gdiplus::Graphics> timeBoxGraphics_;
    GdipPtr<Gdiplus::SolidBrush> whiteBrush_, blueBrush_;
    GdipPtr<Gdiplus::Pen> blackPen_;
    GdipPtr<Gdiplus::Font> timeFont_;
    long position_ = 0;
    long duration_ = 0;
};
