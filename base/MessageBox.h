#pragma once
#include <windows.h>

// Every message box of the program goes through here, so tests can capture the text
// (and answer it) instead of blocking on a modal loop.
typedef int (*MessageBoxHook)(void* ctx, HWND owner, const wchar_t* text, const wchar_t* caption, UINT type);

// A null hook restores real message boxes. Safe to call from any thread.
void SetMessageBoxHook(MessageBoxHook hook, void* ctx);

int ShowMessageBoxW(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type);
// How many boxes this thread has open now: a box's modal loop runs timers and posted
// messages, and what would show a box of its own there can wait for it to close.
int MessageBoxesOpen();
// 8-bit texts (SQLite's error texts, database paths) are widened with the ANSI code page.
int ShowMessageBoxA(HWND owner, const char* text, const char* caption, UINT type);

// Called on the thread about to show a box, before the box (or the test hook) runs: a thread
// that holds what others wait for (an open write transaction) lets it go here, since a box
// can stay up for as long as the user takes. Returning false drops the box unshown (its
// result is 0): the thread is being stopped and nobody is left to answer. Boxes the guard
// itself shows are not guarded again. Each thread sets its own; null removes it.
typedef bool (*MessageBoxGuard)(void* ctx);
void SetThreadMessageBoxGuard(MessageBoxGuard guard, void* ctx);
