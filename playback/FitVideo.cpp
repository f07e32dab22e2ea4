/*
 * Works out the crop of the video and its place in the target from the two sizes alone, then
 * optionally trims the source's middle rows; nothing is kept between calls.
 */
#include "playback/FitVideo.h"

void FitVideoRects(int vw, int vh, int W, int H, int widescreen, int lilliput, RECT* source, RECT* dest) {
    RECT S = {0, 0, vw, vh};
    RECT D = {0, 0, W, H};
    // H·vw < W·vh: the window is relatively wider than the video.
    const bool windowWider = H * vw < W * vh;
    if (widescreen) {
        if (windowWider) {
            if (W != 0) {
                // 640x480 in 800x400: excess = 480 - 400*640/800 = 160, so rows 80..400 are shown.
                int excess = vh - H * vw / W;
                S.top += excess / 2;
                S.bottom -= excess / 2;
            }
        } else if (H != 0) {
            int excess = vw - vh * W / H;
            S.left += excess / 2;
            S.right -= excess / 2;
        }
    } else {
        if (windowWider) {
            if (vh != 0) {
                // 640x480 in 800x400: excess = 800 - 533 = 267, bars of 133 each, dest 133..667.
                int excess = W - H * vw / vh;
                D.left += excess / 2;
                D.right -= excess / 2;
            }
        } else if (vw != 0) {
            int excess = H - vh * W / vw;
            D.top += excess / 2;
            D.bottom -= excess / 2;
        }
    }
    if (lilliput) {
        int h = S.bottom - S.top;
        // Uses the height left after any widescreen crop: 480 rows give excess 96, rows 48..432.
        int excess = h - h * 640 / 800;
        S.top += excess / 2;
        S.bottom -= excess / 2;
    }
    *source = S;
    *dest = D;
}
