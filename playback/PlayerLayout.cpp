/*
 * Computes where each player control sits, from the unit B and the client size W x H, using
 * truncating integer arithmetic. LayoutPlayer fills the places in creation order, and PlaceOf
 * reruns the whole layout to find one id.
 */
#include "playback/PlayerLayout.h"

using namespace player;

PlayerUnits MakePlayerUnits(int B) {
    // T is 2B/3 and R is 5B/2; for B=48, T=32 and R=120.
    return {B, 2 * B / 3, 5 * B / 2};
}

int LayoutPlayer(int B, int W, int H, ControlPlace* p) {
    const PlayerUnits u = MakePlayerUnits(B);
    const int T = u.T, R = u.R;
    // The transport row splits W minus the five right queue buttons into fifths. For W=800 and
    // B=48, w5 is 112.
    const int w5 = (W - 5 * B) / 5;
    int n = 0;
    // Creation order: transport row, top row, queue buttons, list, info area.
    p[n++] = {kIdPrevious, 0, R, w5, B};
    p[n++] = {kIdPlay, w5, R, w5, B};
    p[n++] = {kIdStop, 2 * w5, R, w5, B};
    p[n++] = {kIdPause, 3 * w5, R, w5, B};
    // Next takes the remainder, so truncation leaves no gap before the queue buttons.
    p[n++] = {kIdNext, 4 * w5, R, W - 5 * B - 4 * w5, B};
    p[n++] = {kIdThumbDown, 0, 0, 3 * B / 2, T};
    // This width is 3B minus 3B/2, so both thumbs fill exactly 3B; for B=47 they are 70 and 71.
    p[n++] = {kIdThumbUp, 3 * B / 2, 0, 3 * B - 3 * B / 2, T};
    p[n++] = {kIdTrafficAnnouncement, W - 7 * B, 0, B, T};
    p[n++] = {kIdNotePad, W - 6 * B, 0, B, T};
    p[n++] = {kIdRemoveDialog, W - 5 * B, 0, B, T};
    p[n++] = {kIdCrossFade, W - 4 * B, 0, B, T};
    p[n++] = {kIdShuffle, W - 3 * B, 0, B, T};
    p[n++] = {kIdRepeat, W - 2 * B, 0, B, T};
    p[n++] = {kIdHelp, W - B, 0, B, T};
    p[n++] = {kIdNotePadRow, W - 5 * B, R, B, B};
    p[n++] = {kIdNow, W - 4 * B, R, B, B};
    p[n++] = {kIdMoveNext, W - 3 * B, R, B, B};
    p[n++] = {kIdRemoveRow, W - 2 * B, R, B, B};
    p[n++] = {kIdClear, W - B, R, B, B};
    p[n++] = {kIdQueue, 0, R + B, W, H - R - B};
    p[n++] = {kIdSlider, 3 * B + 2, 3 * T - 5, W - 3 * B - 4, B / 2 + 2};
    p[n++] = {kIdTitleLine, 3 * B + 2, T + 2, W - 5 * B - 4, T + 6};
    p[n++] = {kIdSpectrum, W - 2 * B - 3, T + 2, 2 * B + 1, T + 6};
    p[n++] = {kIdAlbumLine, 3 * B + 2, 2 * T + 7, W - 5 * B - 4, B / 2 - 8};
    p[n++] = {kIdScoreLine, W - 2 * B - 3, 2 * T + 7, 2 * B + 1, B / 2 - 8};
    return n;
}

bool PlaceOf(int B, int W, int H, int id, ControlPlace* place) {
    // The array holds kPlayerControlCount places, the 25 that LayoutPlayer writes.
    ControlPlace all[kPlayerControlCount];
    const int n = LayoutPlayer(B, W, H, all);
    for (int i = 0; i < n; ++i) {
        if (all[i].id == id) {
            *place = all[i];
            return true;
        }
    }
    return false;
}
