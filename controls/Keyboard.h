#pragma once
// KV_KEYBOARD: the full-width on-screen keyboard: 55 touch keys in four rows, shift for one
// key, locking caps, forward delete, backspace, enter, space and two caret keys. Characters go
// as posted WM_CHAR to the target edit named with KVKB_SETTARGET (to the parent without one);
// keys act on release.
#include <windows.h>

int RegisterKeyboardClass(HINSTANCE instance);
void UnregisterKeyboardClass(HINSTANCE instance);
