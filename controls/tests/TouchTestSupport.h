#pragma once
// Shared by the test programs of windows built from touch controls. Linking TouchTestSupport.cpp
// keeps GDI+ running and the touch-control classes registered for the whole run, as the
// program's main window does.
#include <windows.h>

// Runs the message loop for `ms` milliseconds (timers, posted messages).
void Pump(int ms);
