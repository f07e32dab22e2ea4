#pragma once
// What a window shows, read back from its device context: for the tests that look at drawn
// pixels (a clipped digit, a stray line) rather than at the state behind them.
#include <windows.h>
#include <vector>

class WindowPicture {
public:
    // The client area of `window` as it is on the screen now.
    explicit WindowPicture(HWND window);
    int Width() const { return width_; }
    int Height() const { return height_; }
    // The colour at (x, y) of the client area; CLR_INVALID outside it.
    COLORREF At(int x, int y) const;
    // How many pixels of the rectangle (clipped to the picture) are not `background`.
    int CountOther(RECT area, COLORREF background) const;
    // How many pixels of the rectangle are `colour`.
    int Count(RECT area, COLORREF colour) const;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<COLORREF> pixels_;
};
