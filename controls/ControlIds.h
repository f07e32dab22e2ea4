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

// The messages the touch controls accept or send (KVSB_, KVSL_, KVLBN_, KVBM_, KVKB_) are in
// the program's message map.
#include "base/Messages.h"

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

// Icons and bitmaps of the controls (the keyboard's carets, the button skin) are numbered in
// the program's one list.
#include "resources/ResourceIds.h"

// The registry key naming the button skin files.
#define KV_SKIN_KEY L"SOFTWARE\\Kelvar\\Rovix\\Buttons"

// The slider's control id on every screen that has one, and the spectrum display's.
enum : int {
    kSliderId = 1112,
    kSpectrumId = 1126,
};
