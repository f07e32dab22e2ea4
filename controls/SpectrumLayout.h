#pragma once
// Geometry of the spectrum display's seven bars, free of windows.

namespace spectrum {

constexpr int kBars = 7;

struct Bar {
    int x, y, width, height;
};

inline void LayoutBars(int W, int H, Bar out[kBars]) {
    const int margin = W / 21;
    const int pitch = (W - 2 * W / 21) / 7;
    for (int i = 0; i < kBars; ++i) out[i] = {i * pitch + margin + i + 1, 3, pitch - margin, H - 5};
}

// Rows left white at the top of a bar `h` high; bars of 42 rows or more are full.
inline int EmptyRows(int h) {
    const int e = h - 8 * (h / 7);
    return e < 0 ? 0 : e;
}

}  // namespace spectrum
