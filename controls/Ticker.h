#pragma once
// KV_TICKERBOX: a one-line text in large letters that, when wider than the box, scrolls
// slowly to its end, rests, runs back quickly, rests and starts again. Its text is set with
// WM_SETTEXT; touches and characters go on to the parent. Registered by each screen that
// shows one; registering it again is harmless.
#include <windows.h>

int RegisterTickerClass(HINSTANCE instance);
