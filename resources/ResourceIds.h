#pragma once
// Icons and bitmaps are loaded by these numbers; the numbers are part of the program's interface.
#define IDI_PLAYER 101
#define IDI_PLAYLISTS 102
#define IDI_SORTED 103
#define IDI_SEARCH 104
#define IDI_TUNER 105
#define IDI_VIDEO 106
#define IDI_SETTINGS 107
#define IDI_ATTENUATE_OFF 109
#define IDI_ATTENUATE_ON 110
#define IDB_LOGO 3003
#define IDB_SKIN_NORMAL 9001
#define IDB_SKIN_PRESSED 9002
#define IDB_SKIN_DISABLED 9003
