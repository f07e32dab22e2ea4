// RVIX_PLLST: the place of a playlist editor. Its eight buttons have no action and its two
// panes are of a class nobody registers, so the screen is a light green page with buttons;
// the main window keeps its button disabled.
#include "base/Gdiplus.h"
#include "base/Messages.h"
#include "controls/ControlWindow.h"
#include "controls/Draw.h"
#include "screens/ScreenIds.h"
#include "screens/Screens.h"

namespace {

const wchar_t kPaneClass[] = L"KV_DESTLISTBOX";

class PlaylistsScreen;
PlaylistsScreen* gPlaylistsScreen = nullptr;

class PlaylistsScreen : public Screen {
public:
    explicit PlaylistsScreen(SharedContext* context) : context_(context), B_(context->unitB) {
        green_.reset(new Gdiplus::SolidBrush(draw::palette::kPanel.Plus()));
        WNDCLASSW wc = {};
        wc.style = CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = &PlaylistsScreen::WindowProc;
        wc.hInstance = context_->instance;
        wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        wc.lpszClassName = RVIX_PLLST_CLASS;
        RegisterClassW(&wc);
        RECT main = {};
        GetClientRect(context_->mainWindow, &main);
        const int W = main.right, Hs = main.bottom - B_, B = B_;
        gPlaylistsScreen = this;
        CreateWindowExW(0, RVIX_PLLST_CLASS, L"Rovix playlists", WS_CHILD | WS_CLIPCHILDREN, 0, 0, W, Hs,
                        context_->mainWindow, nullptr, context_->instance, nullptr);
        if (!window_) return;
        for (int i = 0; i < 4; ++i) buttons_[i] = ctl::CreateButton(window_, L"", 0, i * B, 0, B, B);
        panes_[0] = CreatePane(0, B, W / 2 - 2, Hs - B);
        for (int i = 0; i < 4; ++i) buttons_[4 + i] = ctl::CreateButton(window_, L"", 0, W / 2 + 2 + i * B, 0, B, B);
        panes_[1] = CreatePane(W / 2 + 2, B, W / 2 - 2, Hs - B);
    }
    ~PlaylistsScreen() override {
        if (window_ && IsWindow(window_)) DestroyWindow(window_);
        graphics_.reset();
        if (gPlaylistsScreen == this) gPlaylistsScreen = nullptr;
    }
    void show(int flag) override {
        if (!window_) return;
        if (!flag) {
            ShowWindow(window_, SW_HIDE);
            return;
        }
        ShowWindow(window_, SW_SHOW);
        UpdateWindow(window_);
        PostMessageW(window_, WM_PAINT, 0, 0);
    }

private:
    HWND CreatePane(int x, int y, int w, int h) {
        return CreateWindowExW(0, kPaneClass, L"", WS_CHILD | WS_VISIBLE, x, y, w, h, window_, nullptr,
                               context_->instance, nullptr);
    }
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        if (gPlaylistsScreen) return gPlaylistsScreen->HandleMessage(hwnd, msg, wParam, lParam);
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
    LRESULT HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        switch (msg) {
        case WM_CREATE:
            window_ = hwnd;
            graphics_.reset(new Gdiplus::Graphics(hwnd));
            SendMessageW(context_->mainWindow, AM_REGISTERSCREEN, kSlotPlaylists, reinterpret_cast<LPARAM>(hwnd));
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            BeginPaint(hwnd, &ps);
            RECT rc;
            GetClientRect(hwnd, &rc);
            if (graphics_)
                graphics_->FillRectangle(green_.get(), 0, 0, static_cast<int>(rc.right), static_cast<int>(rc.bottom));
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_ERASEBKGND:
            return 1;
        case WM_SIZE: {
            const int W = LOWORD(lParam), H = HIWORD(lParam), B = B_;
            const int g = W - 8 * B < 2 ? W - 8 * B : 2;
            for (int i = 0; i < 4; ++i) {
                if (buttons_[i]) SetWindowPos(buttons_[i], nullptr, i * B, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
                if (buttons_[4 + i])
                    SetWindowPos(buttons_[4 + i], nullptr, W / 2 + g + i * B, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
            }
            if (panes_[0]) MoveWindow(panes_[0], 0, B, W / 2 - 2, H - B, TRUE);
            if (panes_[1]) MoveWindow(panes_[1], W / 2 + 2, B, W / 2 - 2, H - B, TRUE);
            graphics_.reset(new Gdiplus::Graphics(hwnd));
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        }
        case WM_LBUTTONDOWN:
            SetCapture(hwnd);
            return 0;
        case WM_LBUTTONUP:
            ReleaseCapture();
            return 0;
        }
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }

    SharedContext* context_;
    int B_;
    HWND window_ = nullptr;
    HWND buttons_[8] = {};
    HWND panes_[2] = {};
    GdipPtr<Gdiplus::Graphics> graphics_;
    GdipPtr<Gdiplus::SolidBrush> green_;
};

}  // namespace

Screen* CreatePlaylistsScreen(SharedContext* context) { return new PlaylistsScreen(context); }
