// RVIX_PLLST: the place of a playlist editor. Its eight buttons have no action and its two
// panes are of a class nobody registers, so the screen is a light green page with buttons;
// the main window keeps its button disabled.
#include "base/Gdiplus.h"
#include "base/Messages.h"
#include "controls/ControlWindow.h"
#include "controls/Draw.h"
#include "screens/ScreenFactories.h"
#include "screens/ScreenIds.h"
#include "screens/ScreenWindow.h"

namespace {

// Window class of the two panes, passed to CreateWindowExW as it stands.
const wchar_t kPaneClass[] = L"KV_DESTLISTBOX";

class PlaylistsScreen : public Screen, public win::WindowHost {
public:
    // When CreateScreenWindow fails, the object stays without a window; show and the destructor
    // check Hwnd() for that.
    explicit PlaylistsScreen(SharedContext* context) : context_(context), B_(context->unitB) {
        green_.reset(new Gdiplus::SolidBrush(draw::palette::kPanel.Plus()));
        const ScreenClass screenClass = {RVIX_PLLST_CLASS, CS_HREDRAW | CS_VREDRAW, win::kNoBackground};
        RECT client = {};
        if (!CreateScreenWindow(*context_, screenClass, L"Rovix playlists", this, &client)) return;
        // The panes fill the height below the button row. Each is W/2 − 2 wide, leaving a 4-pixel
        // gap at the middle.
        const int W = client.right, Hs = client.bottom, B = B_;
        for (int i = 0; i < 4; ++i) buttons_[i] = ctl::CreateButton(Hwnd(), L"", 0, i * B, 0, B, B);
        panes_[0] = CreatePane(0, B, W / 2 - 2, Hs - B);
        for (int i = 0; i < 4; ++i) buttons_[4 + i] = ctl::CreateButton(Hwnd(), L"", 0, W / 2 + 2 + i * B, 0, B, B);
        panes_[1] = CreatePane(W / 2 + 2, B, W / 2 - 2, Hs - B);
    }
    ~PlaylistsScreen() override {
        if (Hwnd()) DestroyWindow(Hwnd());
        graphics_.reset();
    }
    // A flag of 0 hides the window; any other value shows it and forces a paint.
    void show(int flag) override {
        if (!Hwnd()) return;
        if (!flag) {
            ShowWindow(Hwnd(), SW_HIDE);
            return;
        }
        ShowWindow(Hwnd(), SW_SHOW);
        UpdateWindow(Hwnd());
        PostMessageW(Hwnd(), WM_PAINT, 0, 0);
    }

private:
    HWND CreatePane(int x, int y, int w, int h) {
        return CreateWindowExW(0, kPaneClass, L"", WS_CHILD | WS_VISIBLE, x, y, w, h, Hwnd(), nullptr,
                               context_->instance, nullptr);
    }
    LRESULT OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
        switch (msg) {
        case WM_CREATE:
            // WM_CREATE arrives during window creation, before the constructor adds buttons and
            // panes. It registers the window with the main window under kSlotPlaylists.
            graphics_.reset(new Gdiplus::Graphics(hwnd));
            SendMessageW(context_->mainWindow, AM_REGISTERSCREEN, kSlotPlaylists, reinterpret_cast<LPARAM>(hwnd));
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            BeginPaint(hwnd, &ps);
            RECT rc;
            GetClientRect(hwnd, &rc);
            // The green brush covers the whole client, which is why WM_ERASEBKGND does no erasing.
            if (graphics_)
                graphics_->FillRectangle(green_.get(), 0, 0, static_cast<int>(rc.right), static_cast<int>(rc.bottom));
            EndPaint(hwnd, &ps);
            return 0;
        }
        // Reports the background as erased; the class has no background, and WM_PAINT fills all of
        // it.
        case WM_ERASEBKGND:
            return 1;
        case WM_SIZE: {
            const int W = LOWORD(lParam), H = HIWORD(lParam), B = B_;
            // g is the smaller of 2 and W − 8B. With B = 48, W = 400 gives g = 2 and a right group
            // at 202–394. W = 380 gives g = −4 and 186–378, where g = 2 would end at 384, past the
            // edge.
            const int g = W - 8 * B < 2 ? W - 8 * B : 2;
            for (int i = 0; i < 4; ++i) {
                if (buttons_[i]) SetWindowPos(buttons_[i], nullptr, i * B, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
                if (buttons_[4 + i])
                    SetWindowPos(buttons_[4 + i], nullptr, W / 2 + g + i * B, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
            }
            if (panes_[0]) MoveWindow(panes_[0], 0, B, W / 2 - 2, H - B, TRUE);
            if (panes_[1]) MoveWindow(panes_[1], W / 2 + 2, B, W / 2 - 2, H - B, TRUE);
            // The Graphics is rebuilt for the new size, then the client is invalidated without
            // erasing.
            graphics_.reset(new Gdiplus::Graphics(hwnd));
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        }
        // Captures the mouse on press and releases it on release; nothing else is done with the
        // clicks.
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
    HWND buttons_[8] = {};
    HWND panes_[2] = {};
    GdipPtr<Gdiplus::Graphics> graphics_;
    GdipPtr<Gdiplus::SolidBrush> green_;
};

}  // namespace

Screen* CreatePlaylistsScreen(SharedContext* context) { return new PlaylistsScreen(context); }
