#pragma once
#include <windows.h>

// Window messages between the program's windows, named after their receiver.
enum : UINT {
    PM_SETVIDEOWINDOW = WM_USER + 1,
    AM_REGISTERSCREEN = WM_USER + 2,
    PM_REPAINTVIDEO = WM_USER + 3,
    AM_MOVEVIDEOBUTTON = WM_USER + 4,
    PM_VIDEOENDED = WM_USER + 5,
    PM_VIDEOSTATE = WM_USER + 6,
    PM_ATTENUATE = WM_USER + 8,
    PM_SAVESTATE = WM_USER + 11,
    PM_USERPLAY = WM_USER + 14,
    AM_GETSCREENWINDOW = WM_USER + 19,
    PM_RESTORESTATE = WM_USER + 20,
    AM_TRAFFICANNOUNCEMENT = WM_USER + 23,
    PM_PAUSE = WM_USER + 24,
    PM_POSITION = WM_USER + 25,
    PM_SEEK = WM_USER + 26,
    PM_PLAYNOW = WM_USER + 100,
    PM_QUEUEINSERT = WM_USER + 101,
    PM_QUEUEADD = WM_USER + 102,
};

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
