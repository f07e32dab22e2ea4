#pragma once
// Stayawake's only user interface: warning boxes. They all pass through here so tests can
// record (and answer) them instead of blocking on a modal loop.
#include <windows.h>

typedef int (*AlertHook)(void* context, HWND owner, const wchar_t* text, const wchar_t* caption, UINT type);

// A null hook restores real message boxes. The program has one thread, so there is no lock.
void SetAlertHook(AlertHook hook, void* context);
int ShowAlert(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type);
