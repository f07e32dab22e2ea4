#pragma once
#include <windows.h>

// Registers every touch-control window class; unregistering also frees the shared button skin.
void RegisterTouchControls(HINSTANCE instance);
void UnregisterTouchControls(HINSTANCE instance);
