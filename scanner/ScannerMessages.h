#pragma once
#include <windows.h>

// Thread messages of the scanner thread, and the reports it sends to its report window.
enum : UINT {
    SCN_DESCEND = WM_USER + 9,     // wParam level: list the current folder at this level
    SCN_NEXTENTRY = WM_USER + 10,  // wParam level: next entry of that level's listing
    SCN_ADDFOLDER = WM_USER + 12,  // wParam 1 new library folder / 0 rescan; lParam GlobalAlloc'ed path
    SCN_COLLECT = WM_USER + 13,    // clean-up of orphaned library rows
    SCN_FOLDER = WM_USER + 16,     // wParam: full path of the folder entered, valid during the call
    SCN_COUNTS = WM_USER + 17,     // wParam files added, lParam files updated
};
