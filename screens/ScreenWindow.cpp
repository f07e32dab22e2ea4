/*
 * Registers the screen's window class with win::WindowHost::Proc as its procedure, then creates
 * the screen as a child of the main window, sized from the main window's client area.
 */
#include "screens/ScreenWindow.h"

HWND CreateScreenWindow(const SharedContext& context, const ScreenClass& screenClass, const wchar_t* title,
                        win::WindowHost* host, RECT* client) {
    win::ClassSpec spec;
    spec.name = screenClass.name;
    spec.proc = &win::WindowHost::Proc;
    spec.style = screenClass.style;
    spec.background = screenClass.background;
    // A failed registration returns null before any window exists.
    if (!win::RegisterWindowClass(context.instance, spec)) return nullptr;
    RECT main = {};
    GetClientRect(context.mainWindow, &main);
    // The height leaves context.unitB free at the bottom of the main window; `host` goes as the
    // creation parameter.
    HWND window = CreateWindowExW(0, screenClass.name, title, WS_CHILD | WS_CLIPCHILDREN, 0, 0, main.right,
                                  main.bottom - context.unitB, context.mainWindow, nullptr, context.instance, host);
    if (window && client) GetClientRect(window, client);
    return window;
}
