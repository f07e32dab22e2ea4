#pragma once
// Every icon and bitmap of the program, one line each. They are loaded by these numbers; the
// numbers are part of the program's interface. Screens that use an image for a meaning of
// their own give it a name of their own, defined as one of these. make_images.py draws
// exactly this list (it stops the build when a number is drawn but not listed, or listed but
// not drawn), so keep this file to plain #define lines the resource compiler can read.

// The main window's screen buttons, its attenuation button, and the program's icon (IDI_PLAYER).
#define IDI_PLAYER 101
#define IDI_PLAYLISTS 102
#define IDI_SORTED 103
#define IDI_SEARCH 104
#define IDI_TUNER 105
#define IDI_VIDEO 106
#define IDI_SETTINGS 107
#define IDI_ATTENUATE_OFF 109
#define IDI_ATTENUATE_ON 110
#define IDI_KEYBOARD 111

// Transport, queue and note buttons.
#define IDI_PLAY 201
#define IDI_SKIP_NEXT 202
#define IDI_SKIP_PREVIOUS 203
#define IDI_STOP 204
#define IDI_PAUSE 205
#define IDI_NOW 209
#define IDI_NEXT 210
#define IDI_QUEUE 211
#define IDI_RECYCLE 212
#define IDI_ARTIST 213
#define IDI_POWER 214
#define IDI_CANCEL 215
// The player's time panel: the graph's state, drawn on its white box.
#define IDI_PANEL_STOP 220
#define IDI_PANEL_PLAY 221
#define IDI_PANEL_PAUSE 222
#define IDI_THUMB_UP 226
#define IDI_THUMB_DOWN 227
#define IDI_NOTEPAD 228
#define IDI_HELP 229
#define IDI_FOLDER_SEARCH 231
#define IDI_FOLDER_RESCAN 233
#define IDI_FOLDER_FILE 234
#define IDI_REPEAT 235
#define IDI_KEY_CARET_LEFT 236
#define IDI_KEY_CARET_RIGHT 237
#define IDI_CLEAR 238

// The tuner: seek, step and preset moves, the signal strength in six levels, RDS marks.
#define IDI_SEEK_UP 239
#define IDI_SEEK_DOWN 240
#define IDI_STEP_UP 241
#define IDI_STEP_DOWN 242
#define IDI_PRESET_UP 243
#define IDI_PRESET_DOWN 244
#define IDI_SIGNAL_0 245
#define IDI_SIGNAL_1 246
#define IDI_SIGNAL_2 247
#define IDI_SIGNAL_3 248
#define IDI_SIGNAL_4 249
#define IDI_SIGNAL_5 250
#define IDI_ALL 251
#define IDI_RADIO 252
#define IDI_TRAFFIC 253

// Bitmaps: the about window's logo and the built-in button skin (normal, pressed, disabled).
#define IDB_LOGO 3003
#define IDB_BUTTON_IDLE 9001
#define IDB_BUTTON_PRESSED 9002
#define IDB_BUTTON_DISABLED 9003
