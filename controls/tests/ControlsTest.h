#pragma once
// Shared fixture of the control tests: GDI+ and the control classes for the whole program, a
// visible parent window that records every notification its controls send.
#include <windows.h>
#include <string>
#include <vector>
#include "gtest/gtest.h"
#include "tests/support/Pump.h"

struct Notice {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

class ControlHost {
public:
    ControlHost(int width = 600, int height = 400);
    virtual ~ControlHost();
    ControlHost(const ControlHost&) = delete;
    ControlHost& operator=(const ControlHost&) = delete;
    HWND Window() const { return hwnd_; }
    // Recorded WM_COMMAND, WM_PARENTNOTIFY, WM_VSCROLL, WM_HSCROLL, WM_CHAR, KVLBN_DRAWEMPTY...
    std::vector<Notice> notices;
    std::vector<Notice> Of(UINT msg) const;
    // WM_COMMAND notification codes received from control `id`, in order.
    std::vector<int> Commands(int id) const;
    std::wstring chars;  // WM_CHAR received
    int deleteItems = 0;
    std::vector<RECT> drawItemRects;
    std::vector<ULONG_PTR> deletedData;

private:
    static LRESULT CALLBACK Proc(HWND, UINT, WPARAM, LPARAM);
    HWND hwnd_ = nullptr;
};

// Reads a pixel of a window as drawn on the screen.
COLORREF WindowPixel(HWND hwnd, int x, int y);
inline COLORREF Rgb(int r, int g, int b) { return RGB(r, g, b); }
// Sends a mouse message with client coordinates.
void Mouse(HWND hwnd, UINT msg, int x, int y, WPARAM keys = 0);
