#include "controls/Registration.h"

// The control classes register themselves here as they are added.
void RegisterTouchControls(HINSTANCE) {}
void UnregisterTouchControls(HINSTANCE) {}
