#pragma once
// KV_DESTSLIDER: the horizontal touch slider: a "||" knob (a touch button twice as wide as the
// slider is high) over a painted track. Reports drags and taps to its parent as WM_HSCROLL.
#include <windows.h>

int RegisterSliderClass(HINSTANCE instance);
