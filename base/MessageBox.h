#pragma once
#include <windows.h>

// Every message box of the program goes through here, so tests can capture the text
// (and answer it) instead of blocking on a modal loop.
typedef int (*MessageBoxHook)(void* ctx, HWND owner, const wchar_t* text, const wchar_t* caption, UINT type);

// A null hook restores real message boxes. Safe to call from any thread.
void SetMessageBoxHook(MessageBoxHook hook, void* ctx);

int ShowMessageBoxW(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type);
// 8-bit texts (SQLite's error texts, database paths) are widened with the ANSI code page.
int ShowMessageBoxA(HWND owner, const char* text, const char* caption, UINT type);
