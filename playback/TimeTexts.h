#pragma once
// The time panel's texts and the slider position for a title of `duration` at `position`
// (both in 100-ns units). The hour form is chosen by the total, not by the elapsed time.
#include <windows.h>

struct TimeTexts {
    wchar_t total[32];
    wchar_t remaining[32];
    wchar_t elapsed[32];
    int slider;  // 0 to 10000 of the slider's range
};

void MakeTimeTexts(LONGLONG duration, LONGLONG position, TimeTexts* texts);
