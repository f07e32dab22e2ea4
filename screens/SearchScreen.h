#pragma once
// RVIX_MDDB: the search screen. Every change of the search text runs the library search;
// results are played now, queued next, appended, or all queued at the head.
#include <windows.h>
#include "base/Gdiplus.h"
#include "base/Handles.h"
#include "base/Screen.h"
#include "base/Window.h"
#include "screens/ResultRows.h"

namespace search {
constexpr wchar_t kHint[] = L"Enter 3 characters to start query...";
constexpr int kMaxText = 58;
// Whether a text of `length` characters is searched, or only the hint is shown.
inline bool ShowsHint(int length, int searchLimit) { return searchLimit && length <= 2; }
}  // namespace search

class SearchScreen : public Screen, public win::WindowHost {
public:
    explicit SearchScreen(SharedContext* context);
    ~SearchScreen() override;
    void show(int flag) override;
    HWND Window() const { return Hwnd(); }

protected:
    LRESULT OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void Layout();
    void Fill();
    void OnTextChange();
    void OnCommand(int id, int code);
    void SendSelected(UINT message, WPARAM wParam, int button);
    void QueueAll();
    void ToggleKeyboard();
    void ApplyKeyboardFlag();
    void Paint();
    HWND Control(int id) const { return GetDlgItem(Hwnd(), id); }

    SharedContext* context_;
    int B_;
    HWND keyboard_ = nullptr;
    UniqueGdiObject editFont_;
    int keyboardFlag_ = 0;
    int nextInsert_ = 0;
    GdipPtr<Gdiplus::Graphics> graphics_;
    GdipPtr<Gdiplus::SolidBrush> green_;
    GdipPtr<Gdiplus::Pen> pen_;
    ResultRows rows_;
};
