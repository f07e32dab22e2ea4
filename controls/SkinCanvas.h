#pragma once
// Expansion of a small skin image into the 400 x 150 canvas every button cuts its face from:
// the source's corners stay in the canvas corners, its middle column stretches the top and
// bottom edges, its middle row the left and right edges, and the inside takes one colour.
#include <cstdint>

namespace skin {

constexpr int kCanvasWidth = 400;
constexpr int kCanvasHeight = 150;
constexpr uint32_t kOpaqueBlack = 0xFF000000u;

// read(x, y, &argb) returns false when the pixel cannot be read; the last colour read is then
// written again, so an unreadable source gives a canvas of opaque black.
// write(x, y, argb) is only called inside the canvas.
template <typename Read, typename Write>
void ExpandSkin(int W, int H, Read read, Write write) {
    const int w2 = W / 2;
    const int h2 = H / 2;
    uint32_t colour = kOpaqueBlack;
    auto get = [&](int x, int y) {
        uint32_t c;
        if (read(x, y, &c)) colour = c;
        return colour;
    };
    auto put = [&](int x, int y, uint32_t c) {
        if (x >= 0 && y >= 0 && x < kCanvasWidth && y < kCanvasHeight) write(x, y, c);
    };
    auto band = [&](int sy, int ty) {
        for (int x = 0; x < w2; ++x) put(x, ty, get(x, sy));
        const uint32_t middle = get(w2, sy);
        for (int x = w2; x <= kCanvasWidth - 1 - w2; ++x) put(x, ty, middle);
        for (int x = w2; x < W; ++x) put(kCanvasWidth - W + x, ty, get(x, sy));
    };
    for (int y = 0; y < h2; ++y) band(y, y);
    for (int x = 0; x < w2; ++x) {
        const uint32_t c = get(x, h2);
        for (int y = h2; y <= kCanvasHeight - 1 - h2; ++y) put(x, y, c);
    }
    const uint32_t inside = get(w2 - 1, h2 - 1);
    for (int x = w2; x <= kCanvasWidth - 1 - w2; ++x)
        for (int y = h2; y <= kCanvasHeight - 1 - h2; ++y) put(x, y, inside);
    for (int x = w2; x < W; ++x) {
        const uint32_t c = get(x, h2);
        for (int y = h2; y <= kCanvasHeight - 1 - h2; ++y) put(kCanvasWidth - W + x, y, c);
    }
    for (int y = h2; y < H; ++y) band(y, kCanvasHeight - H + y);
}

// The four canvas rectangles a w x h face is composed of: the face's top-left quarter from the
// canvas's top-left corner, and so on round the corners.
struct FacePiece {
    int destX, destY, srcX, srcY, width, height;
};
inline void FacePieces(int w, int h, FacePiece out[4]) {
    const int cw = w / 2;
    const int ch = h / 2;
    out[0] = {0, 0, 0, 0, cw, ch};
    out[1] = {cw, 0, kCanvasWidth - cw, 0, w - cw, ch};
    out[2] = {cw, ch, kCanvasWidth - cw, kCanvasHeight - ch, w - cw, h - ch};
    out[3] = {0, ch, 0, kCanvasHeight - ch, cw, h - ch};
}

}  // namespace skin
