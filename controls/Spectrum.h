#pragma once
// KV_SPECTRUM: the small level display: a white box with a black frame and seven green-to-red
// bars, redrawn ten times a second. Registered by each screen that shows one; registering it
// again is harmless.
#include <windows.h>

int RegisterSpectrumClass(HINSTANCE instance);
