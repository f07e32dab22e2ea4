#pragma once
// The next-song popup's geometry and countdown as pure arithmetic on the layout unit B and the
// screen size (integer division throughout), kept apart from the window so it is tested directly.
#include <windows.h>

// Child ids of the popup. The buttons reuse the ids their commands have elsewhere: the popup
// posts every command on to the player, which acts only on Next and Pause.
enum PopupChildId : int {
    kPopupTickerId = 1113,
    kPopupNextId = 1102,
    kPopupPlayerId = 1001,
    kPopupSpeakerId = 1008,
    kPopupPauseId = 1105,
    kPopupHideId = 1117,
};

constexpr int kPopupChildCount = 6;
constexpr int kPopupTickMs = 200;
constexpr int kPopupStep = 2;  // percent per tick: 50 ticks, ten seconds

struct PopupBox {
    int x, y, width, height;
};

struct PopupChild {
    int id;
    bool ticker;             // KV_TICKERBOX, else KV_DESTBUTTON
    PopupBox place;          // client coordinates
    int icon;                // 0: none
    const wchar_t* caption;  // the ticker's first text or the button's caption
};

// The window (outer rectangle, dialog frame included), centred on the screen.
PopupBox PopupWindowPlace(int unitB, int screenWidth, int screenHeight);
// The six children in creation order.
void PopupChildren(int unitB, PopupChild out[kPopupChildCount]);

// The drawn progress bar: the black outline, the white inside and the track that fills.
struct PopupBar {
    PopupBox outline, inside, track;
};
PopupBar PopupProgressBar(int unitB);

// One tick of the countdown. Paused, the bar stands still; otherwise it grows by one step.
// filled is the blue part's width from the track's left edge; hide says the countdown is over.
struct PopupTick {
    int progress;
    int filled;
    bool hide;
};
PopupTick PopupCountdown(int unitB, int progress, bool paused);

// The corners of the player's screen rectangle in the order they are looked at: left-bottom,
// left-top, right-bottom, right-top. A window of the program at any of them means the player
// is in view and no popup is needed.
void PlayerCorners(const RECT& player, POINT out[4]);
