/*
 * Captures a window's client area once as COLORREF values and answers pixel and count queries from
 * that copy. The constructor blits the client area into a top-down 32-bit DIB section and converts
 * each pixel's byte order. If the window, device context, memory DC or section can't be had, no
 * pixels are stored. At, CountOther and Count all read that stored array.
 */
#include "tests/support/Picture.h"
#include <algorithm>

WindowPicture::WindowPicture(HWND window) {
    RECT client = {};
    if (!window || !GetClientRect(window, &client) || client.right <= 0 || client.bottom <= 0) return;
    const int width = client.right, height = client.bottom;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height makes the DIB top-down, so buffer row y is window row y and At can index y
    // * width + x.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC dc = GetDC(window);
    if (!dc) return;
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP image = memory ? CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    if (image && bits) {
        HGDIOBJ old = SelectObject(memory, image);
        BitBlt(memory, 0, 0, width, height, dc, 0, 0, SRCCOPY);
        // Makes sure the blit has written the bits before they are read.
        GdiFlush();
        const DWORD* source = static_cast<const DWORD*>(bits);
        pixels_.resize(static_cast<size_t>(width) * height);
        for (size_t i = 0; i < pixels_.size(); ++i)
            pixels_[i] = RGB((source[i] >> 16) & 0xFF, (source[i] >> 8) & 0xFF, source[i] & 0xFF);
        width_ = width;
        height_ = height;
        SelectObject(memory, old);
    }
    if (image) DeleteObject(image);
    if (memory) DeleteDC(memory);
    ReleaseDC(window, dc);
}

COLORREF WindowPicture::At(int x, int y) const {
    // A point outside gives CLR_INVALID, which no stored pixel equals, since RGB leaves the top
    // byte zero.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return CLR_INVALID;
    return pixels_[static_cast<size_t>(y) * width_ + x];
}

int WindowPicture::CountOther(RECT area, COLORREF background) const {
    int n = 0;
    // The area is clipped to the picture; parts outside count for nothing.
    for (int y = std::max(0, static_cast<int>(area.top)); y < std::min(height_, static_cast<int>(area.bottom)); ++y)
        for (int x = std::max(0, static_cast<int>(area.left)); x < std::min(width_, static_cast<int>(area.right)); ++x)
            n += At(x, y) != background;
    return n;
}

int WindowPicture::Count(RECT area, COLORREF colour) const {
    // The clipped area minus the pixels of other colours; an area from (-5,-5) to (5,5) clips to 5
    // by 5, so at most 25.
    const int w = std::max(0, std::min(width_, static_cast<int>(area.right)) - std::max(0, static_cast<int>(area.left)));
    const int h = std::max(0, std::min(height_, static_cast<int>(area.bottom)) - std::max(0, static_cast<int>(area.top)));
    return w * h - CountOther(area, colour);
}
