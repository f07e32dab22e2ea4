#pragma once
// KV_DESTSCROLL: the finger-sized vertical scroll bar: up arrow, square thumb and down arrow
// (touch buttons) over a painted track. Reports every change to its parent as WM_VSCROLL.
#include <windows.h>

int RegisterScrollBarClass(HINSTANCE instance);
