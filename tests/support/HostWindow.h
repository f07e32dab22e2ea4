#pragma once
// Top-level windows that own what a test creates.
#include <windows.h>

// Registers a window class of the program's own with the given procedure (and a brush of its own
// in the colour of the solid `background`); nonzero on the first registration, 0 when the class
// exists already.
ATOM RegisterTestClass(const wchar_t* className, WNDPROC proc, HBRUSH background = nullptr);

// A plain hidden top-level window to own and clip what a test creates; the caller destroys it.
HWND CreateHostWindow(const wchar_t* title = L"test host");

// One visible top-level window of class `className` serves every test of the program: destroying
// a top-level window under Wine without a window manager takes seconds, destroying its children
// does not. Attach gives it to `owner` (its user data, read by `proc`) at the given size;
// Detach destroys its children, while their notices still have a home, and takes it back.
HWND AttachSharedHost(const wchar_t* className, WNDPROC proc, DWORD exStyle, int width, int height, void* owner);
void DetachSharedHost(HWND host);
