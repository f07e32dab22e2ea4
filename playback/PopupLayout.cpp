/*
 * Turns the layout unit B and the screen size into the popup's window box, child rectangles, bar
 * rectangles and countdown step, so the window code only places and draws what these return.
 */
#include "playback/PopupLayout.h"
#include "resources/ResourceIds.h"

PopupBox PopupWindowPlace(int B, int screenWidth, int screenHeight) {
    // The +6 is added after centring, so the frame makes the window slightly larger. Example with
    // B=48 on a 1920×1080 screen: x=(1920-288)/2=816, y=(1080-120)/2=480, size 294×126.
    return {(screenWidth - 6 * B) / 2, (screenHeight - 5 * B / 2) / 2, 6 * B + 6, 5 * B / 2 + 6};
}

void PopupChildren(int B, PopupChild out[kPopupChildCount]) {
    const PopupChild children[kPopupChildCount] = {
        {kPopupTickerId, true, {3, 4, 5 * B - 6, 2 * B / 3 + 7}, 0, L"TICK"},
        {kPopupNextId, false, {5 * B, 0, B, B}, IDI_SKIP_NEXT, L""},
        {kPopupPlayerId, false, {0, B, B, B}, IDI_PLAYER, L""},
        {kPopupSpeakerId, false, {B, B, B, B}, IDI_ATTENUATE_OFF, L""},
        {kPopupPauseId, false, {2 * B, B, B, B}, IDI_PAUSE, L""},
        {kPopupHideId, false, {3 * B, B, 3 * B, B}, 0, L"HIDE"},
    };
    for (int i = 0; i < kPopupChildCount; ++i) out[i] = children[i];
}

PopupBar PopupProgressBar(int B) {
    return {{3, 2 * B + 3, 6 * B - 9, B / 2 - 9}, {4, 2 * B + 4, 6 * B - 10, B / 2 - 10},
            {6, 2 * B + 6, 6 * B - 14, B / 2 - 14}};
}

PopupTick PopupCountdown(int B, int progress, bool paused) {
    PopupTick tick = {progress, 0, false};
    if (!paused) tick.progress += kPopupStep;
    // The track is 6B-14 wide. Example with B=48: the track is 274, and progress 50 fills
    // 274*50/100=137.
    tick.filled = (6 * B - 14) * tick.progress / 100;
    // Starting from 0 and adding 2 per tick, hide comes on the 50th tick.
    tick.hide = tick.progress >= 100;
    return tick;
}

void PlayerCorners(const RECT& r, POINT out[4]) {
    out[0] = {r.left, r.bottom};
    out[1] = {r.left, r.top};
    out[2] = {r.right, r.bottom};
    out[3] = {r.right, r.top};
}
