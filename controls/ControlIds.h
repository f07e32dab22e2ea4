#pragma once
#include <windows.h>

// Window classes of the touch controls.
#define KV_DESTBUTTON_CLASS L"KV_DESTBUTTON"
#define KV_LISTBOX_CLASS L"KV_LISTBOX"
#define KV_DESTSCROLL_CLASS L"KV_DESTSCROLL"
#define KV_DESTSLIDER_CLASS L"KV_DESTSLIDER"
#define KV_KEYBOARD_CLASS L"KV_KEYBOARD"
#define KV_EDIT_CLASS L"KV_EDIT"
#define KV_TICKERBOX_CLASS L"KV_TICKERBOX"
#define KV_SPECTRUM_CLASS L"KV_SPECTRUM"

// Messages the touch controls accept or send, named after the control that receives them.
enum : UINT {
    // Scroll bar and slider share their numbers.
    KVSB_GETPOS = WM_USER + 0,
    KVSB_SETPOS = WM_USER + 5,
    KVSB_SETRANGE = WM_USER + 6,
    KVSB_SETPAGE = WM_USER + 21,
    KVSB_GETPAGE = WM_USER + 22,
    KVSL_GETPOS = WM_USER + 0,
    KVSL_SETPOS = WM_USER + 5,
    KVSL_SETRANGE = WM_USER + 6,
    // Sent by a list box whose parent draws the rows, after every paint.
    KVLBN_DRAWEMPTY = WM_USER + 18,
    KVBM_SETALIGN = WM_USER + 1001,
    KVKB_SETTARGET = WM_USER + 1002,
    KVBM_SETREPEAT = WM_USER + 1003,
};

// KVBM_SETALIGN wParam.
enum : int {
    kAlignLeft = 0,
    kAlignRight = 2,
};

// Latch states of a touch button (BM_SETCHECK / BM_GETCHECK).
enum : int {
    kLatchNormal = 0,
    kLatchOn = 1,
    kLatchDisabled = 2,
};

// Icons and bitmaps of the controls, loaded by number from the program's resources.
#define IDI_KEY_CARET_LEFT 236
#define IDI_KEY_CARET_RIGHT 237
#define IDB_BUTTON_IDLE 9001
#define IDB_BUTTON_PRESSED 9002
#define IDB_BUTTON_DISABLED 9003

// The registry key naming the button skin files.
#define KV_SKIN_KEY L"SOFTWARE\\Kelvar\\Rovix\\Buttons"

// The slider's control id on every screen that has one, and the spectrum display's.
enum : int {
    kSliderId = 1112,
    kSpectrumId = 1126,
};
