#pragma once
// Where the video window, its control strip and the strip's controls go, and what the strip
// shows for a position. Pure arithmetic on the layout unit B and window sizes (integer
// division throughout), kept apart from the windows so it is tested directly.
#include <windows.h>

// Control ids of the strip.
enum : int {
    kVidPauseId = 1105,
    kVidSliderId = 1112,
    kVidTickerId = 1113,
    kVidSpectrumId = 1126,
};

constexpr int kVidSliderRange = 10000;

struct VidPlace {
    int x, y, width, height;
};

// The windowed video window: the main client area above the bottom bar.
VidPlace VideoWindowPlace(int unitB, int mainWidth, int mainHeight);
// The strip inside the windowed video window: its bottom B rows.
VidPlace WindowedStripPlace(int unitB, int mainWidth, int mainHeight);
// The strip in full screen: beside the launcher's start button (screen rectangle), or along the
// bottom of the screen from x 0 when there is no launcher.
VidPlace FullScreenStripPlace(int unitB, const RECT* launcher, int screenWidth, int screenHeight);
// A strip control (or the drawn time box, id 0) for a strip client width.
VidPlace StripControlPlace(int unitB, int stripWidth, int id);
// The slider position (0..10000) for a position within a duration, seconds; 0 without duration.
int StripSliderPosition(long duration, long position);
// The time box text "h:mm:ss".
void FormatElapsed(long position, wchar_t* out, int capacity);
