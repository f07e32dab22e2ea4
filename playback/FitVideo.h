#pragma once
#include <windows.h>

// Where the renderer takes the picture from (source, in video pixels) and where it puts it
// (dest, in the target's client pixels) for a vw x vh video in a W x H target.
// Widescreen on fills the target by cropping the source; off fits the whole picture with bars.
// Lilliput keeps only the middle 640/800 of the source rows, for small widescreen car displays.
// All arithmetic is 32-bit integer with truncating division, so the result is exact and testable.
void FitVideoRects(int vw, int vh, int W, int H, int widescreen, int lilliput, RECT* source, RECT* dest);
