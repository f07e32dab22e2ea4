/*
 * Turns a title's duration and position into whole seconds, then writes the total, remaining and
 * elapsed texts in one shared form (with or without hours) and the slider's share of the total.
 */
#include "playback/TimeTexts.h"
#include "playback/PlaybackGraph.h"
#include <cstdio>
#include <cstdlib>

void MakeTimeTexts(LONGLONG duration, LONGLONG position, TimeTexts* t) {
    const long long secs = duration / kUnitsPerSecond;
    const long long pos = position / kUnitsPerSecond;
    const long long d = secs - pos;
    // Strictly more than an hour: a title of exactly 3600 s still shows "60:00".
    const bool hours = secs > 3600;
    if (hours) {
        swprintf(t->total, 32, L"%lld:%02lld:%02lld", secs / 3600, secs % 3600 / 60, secs % 60);
        // Each part is made positive separately, so a position past the end keeps its minus.
        swprintf(t->remaining, 32, L"-%lld:%02lld:%02lld", llabs(d / 3600), llabs(d % 3600 / 60), llabs(d % 60));
        swprintf(t->elapsed, 32, L"%lld:%02lld:%02lld", pos / 3600, pos % 3600 / 60, pos % 60);
    } else {
        swprintf(t->total, 32, L"%lld:%02lld", secs / 60, secs % 60);
        swprintf(t->remaining, 32, L"-%lld:%02lld", llabs(d / 60), llabs(d % 60));
        swprintf(t->elapsed, 32, L"%lld:%02lld", pos / 60, pos % 60);
    }
    // Both texts and slider use truncated seconds, so 90 s of 180 s gives 5000; a title under one
    // second has secs 0 and gets 0 rather than a division by zero.
    t->slider = (duration != 0 && secs != 0) ? static_cast<int>(pos * 10000 / secs) : 0;
}
