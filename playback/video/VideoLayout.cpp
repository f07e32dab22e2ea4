/*
 * Turns the layout unit B and window or screen sizes into rectangles for the video window, its
 * strip and the strip's controls, and a playback position into slider value and time text.
 */
#include "playback/video/VideoLayout.h"
#include <cwchar>

VidPlace VideoWindowPlace(int B, int mainWidth, int mainHeight) {
    return {0, 0, mainWidth, mainHeight - B};
}

VidPlace WindowedStripPlace(int B, int mainWidth, int mainHeight) {
    // The video window already stops B above the main client's bottom, so its last B rows start 2B
    // up; B 40, height 600 puts the strip at y 520.
    return {0, mainHeight - 2 * B, mainWidth, B};
}

VidPlace FullScreenStripPlace(int B, const RECT* launcher, int screenWidth, int screenHeight) {
    RECT r = {0, screenHeight - B, 0, 0};
    if (launcher) r = *launcher;
    // Without a launcher, r.right stays 0, so the strip spans the whole screen width at y
    // screenHeight - B.
    return {static_cast<int>(r.right), static_cast<int>(r.top), screenWidth - static_cast<int>(r.right), B};
}

VidPlace StripControlPlace(int B, int W, int id) {
    switch (id) {
    case kVidPauseId:
        return {3 * B, 0, B, B};
    case kVidTickerId:
        return {4 * B + 2, 2, W - 6 * B - 6, B / 2 - 4};
    case kVidSliderId:
        return {4 * B + 2, B / 2, W - 6 * B - 6, B / 2 - 2};
    case kVidSpectrumId:
        return {W - 2 * B - 3, 2, 2 * B + 1, B - 4};
    default:  // the drawn time box
        return {2, 2, 3 * B - 4, B - 4};
    }
}

int StripSliderPosition(long duration, long position) {
    if (duration == 0) return 0;
    // 64-bit: a long title's position times the range leaves 32 bits after 59 hours.
    return static_cast<int>(static_cast<long long>(position) * kVidSliderRange / duration);
}

void FormatElapsed(long position, wchar_t* out, int capacity) {
    swprintf(out, static_cast<size_t>(capacity), L"%ld:%02ld:%02ld", position / 3600, position % 3600 / 60,
             position % 60);
}
