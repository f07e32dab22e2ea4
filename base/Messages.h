#pragma once
#include <windows.h>

// The program's own messages, every one of them, in the order of their numbers. A number is
// only ever read by the window (or thread) it is sent to, so two messages may share one when
// their receivers differ; each such overlap is marked here and is deliberate. The prefix names
// the receiver: PM_ the player (the main window passes most on), AM_ the main window, KV*_
// a touch control, SELDIR_ the folder selection window, SCN_ the scanner thread and its report
// window.
//
// SELDIR_LIST, SELDIR_NEXT and SELDIR_CHOSEN share +9, +10 and +12 with the scanner's thread
// messages: those go to the scanner's thread queue, never to a window. The settings screen is
// the scanner's report window and SELDIR_CHOSEN's receiver; SCN_FOLDER and SCN_COUNTS keep
// numbers of their own so that it can tell all three apart.
//
// Tools keep private messages of their own above WM_APP (the control gallery's resize).
enum : UINT {
    KVSB_GETPOS = WM_USER + 0,         // scroll bar: the position
    KVSL_GETPOS = WM_USER + 0,         // slider: the position (shares the scroll bar's numbers)
    PM_SETVIDEOWINDOW = WM_USER + 1,   // player: draw video into window wParam (0: none)
    AM_REGISTERSCREEN = WM_USER + 2,   // main window: screen window lParam fills slot LOWORD(wParam)
    PM_REPAINTVIDEO = WM_USER + 3,     // player: the video window needs its picture again
    AM_MOVEVIDEOBUTTON = WM_USER + 4,  // main window: put the video button back in its place
    PM_VIDEOENDED = WM_USER + 5,       // main window: the video title ended; back to the player
    KVSB_SETPOS = WM_USER + 5,         // scroll bar: set the position to lParam
    KVSL_SETPOS = WM_USER + 5,         // slider: set the position to lParam
    PM_VIDEOSTATE = WM_USER + 6,       // main window, then video window: a video plays (lParam 1) or ends (0)
    KVSB_SETRANGE = WM_USER + 6,       // scroll bar: the range (maximum in the high word)
    KVSL_SETRANGE = WM_USER + 6,       // slider: the range (maximum in the high word)
    PM_GRAPHEVENT = WM_USER + 7,       // the player's event window: DirectShow queued graph events
    PM_ATTENUATE = WM_USER + 8,        // player: attenuate the volume (wParam 1) or not (0)
    SCN_DESCEND = WM_USER + 9,         // scanner thread: list the current folder at level wParam
    SELDIR_LIST = WM_USER + 9,         // folder selection (to itself): list the current folder
    SCN_NEXTENTRY = WM_USER + 10,      // scanner thread: next entry of level wParam's listing
    SELDIR_NEXT = WM_USER + 10,        // folder selection (to itself): the next entry of the listing
    PM_SAVESTATE = WM_USER + 11,       // every screen: save what survives a restart
    SCN_ADDFOLDER = WM_USER + 12,      // scanner thread: add (wParam 1) or rescan (0) the GlobalAlloc'ed path lParam
    SELDIR_CHOSEN = WM_USER + 12,      // folder selection's owner: the chosen folder (lParam, GlobalAlloc'ed)
    SCN_COLLECT = WM_USER + 13,        // scanner thread: clean up orphaned library rows
    PM_USERPLAY = WM_USER + 14,        // main window: the user started a title (the tuner's audio yields)
    PM_REMOVERESULT = WM_USER + 15,    // player: the remove dialog's answer (see playback/RemoveDialog.h)
    SCN_FOLDER = WM_USER + 16,         // scanner's report window: the folder entered (wParam, valid during the call)
    SCN_COUNTS = WM_USER + 17,         // scanner's report window: files added (wParam) and updated (lParam)
    KVLBN_DRAWEMPTY = WM_USER + 18,    // a list box's parent: draw the empty rows below the last item
    AM_GETSCREENWINDOW = WM_USER + 19, // main window: the window of slot LOWORD(wParam) into *(HWND*)lParam
    PM_RESTORESTATE = WM_USER + 20,    // player: every screen exists; restore the saved queue and title
    KVSB_SETPAGE = WM_USER + 21,       // scroll bar: set the page size to lParam
    KVSB_GETPAGE = WM_USER + 22,       // scroll bar: the page size
    AM_TRAFFICANNOUNCEMENT = WM_USER + 23,  // main window: a traffic announcement begins or ends
    PM_PAUSE = WM_USER + 24,           // every screen: paused (lParam 1) or running (0)
    PM_POSITION = WM_USER + 25,        // every screen: the title's length (wParam) and position (lParam) in s
    PM_SEEK = WM_USER + 26,            // every screen: seek to second wParam
    SELDIR_SETSTART = WM_USER + 27,    // folder selection: start in folder lParam
    PM_VIDEOSURFACE = WM_USER + 28,    // video window: the window the renderer is to clip to (0: this one)
    PM_MAINMOVED = WM_USER + 29,       // video window: the main window moved on the screen
    AM_AFTERSHOW = WM_USER + 30,       // main window (to itself): it is on screen; finish the start-up
    KVLB_ADDROWS = WM_USER + 31,       // list box: add wParam ListRow at lParam in one go; the rows added
    PM_FIRSTPICTURE = WM_USER + 32,    // player: the main window's first picture is up; build what waited for it
    AM_NEEDVIDEOSCREEN = WM_USER + 33, // main window: a title is about to start; build the video screen now
    SETTINGS_DRAWSTATUS = WM_USER + 34, // settings screen (to itself): draw the status line the Scanner changed
    SCN_SKIPPED = WM_USER + 35,        // scanner's report window, when a walk ends: wParam files skipped, lParam the main reason (FileOutcome)
    PM_PLAYNOW = WM_USER + 100,        // player: play record lParam now
    PM_QUEUEINSERT = WM_USER + 101,    // player: insert record lParam at queue row wParam
    PM_QUEUEADD = WM_USER + 102,       // player: add record lParam to the end of the queue
    KVBM_SETALIGN = WM_USER + 1001,    // button: the caption's alignment wParam (kAlignLeft, kAlignRight, else centred)
    KVKB_SETTARGET = WM_USER + 1002,   // keyboard: the edit window lParam its keys go to
    KVBM_SETREPEAT = WM_USER + 1003,   // button: repeat the click every lParam ms while held
    KVBM_SETICONRESOURCE = WM_USER + 1004,  // button: its icon is resource wParam of module lParam (0: none)
};

// A row of KVLB_ADDROWS: its text (the list copies it) and its item data (the list owns it
// once added, as after LB_SETITEMDATA). A list that added no row returns 0: a plain LISTBOX
// does, so the sender adds the rows one by one instead.
struct ListRow {
    const wchar_t* text;
    LPARAM data;
};

// Message-box captions are the system's exact texts and differ on purpose: "Sqlite error"
// when a library or settings file cannot be opened, "SQLite error" for every failed
// statement on an open one. Tests tell the two cases apart by them.

// Screen slots, fixed for every screen and message.
enum ScreenSlot : int {
    kSlotPlayer = 0,
    kSlotTuner = 1,
    kSlotPlaylists = 2,
    kSlotSorted = 3,
    kSlotSearch = 4,
    kSlotVideo = 5,
    kSlotSettings = 6,
    kSlotCount = 7,
};
