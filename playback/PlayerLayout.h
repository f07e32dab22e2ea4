#pragma once
// The player screen's control ids and where each control goes, as a pure function of the
// layout unit B and the window's client size W x H (integer arithmetic, truncating).
#include <windows.h>

// Scoped, because the tuner screen names its controls alike (kIdHelp, kIdSpectrum).
namespace player {
enum PlayerControlId {
    kIdPlay = 1101,
    kIdNext = 1102,
    kIdPrevious = 1103,
    kIdStop = 1104,
    kIdPause = 1105,
    kIdShuffle = 1106,
    kIdCrossFade = 1107,
    kIdRepeat = 1108,
    kIdNow = 1109,
    kIdMoveNext = 1110,
    kIdRemoveRow = 1111,
    kIdSlider = 1112,
    kIdTitleLine = 1113,
    kIdAlbumLine = 1114,
    kIdQueue = 1115,
    kIdNotePadRow = 1118,
    kIdClear = 1119,
    kIdThumbUp = 1120,
    kIdThumbDown = 1121,
    kIdNotePad = 1122,
    kIdRemoveDialog = 1123,
    kIdHelp = 1124,
    kIdScoreLine = 1125,
    kIdSpectrum = 1126,
    kIdTrafficAnnouncement = 1127,
};

// The player window's timers: the screen sets them and its drawing re-arms the time panel's.
enum PlayerTimer : UINT_PTR {
    kTimerPanel = 1,     // the time panel, once a second for the life of the window
    kTimerHelp = 2,      // help mode ends after 5 s without a command
    kTimerEmptyLibrary = 3,
    kTimerSaveSoon = 4,  // once, after a title start
};
constexpr UINT kPanelPeriodMs = 1000;
}  // namespace player

struct PlayerUnits {
    int B, T, R;  // T = 2B/3 (top row), R = 5B/2 (y of the transport row)
};
PlayerUnits MakePlayerUnits(int B);

struct ControlPlace {
    int id;
    int x, y, width, height;
};

// Every control's place, in creation order; count is returned. places needs room for 25.
constexpr int kPlayerControlCount = 25;
int LayoutPlayer(int B, int W, int H, ControlPlace* places);
// One control's place; false for an id the player does not have.
bool PlaceOf(int B, int W, int H, int id, ControlPlace* place);
