#include "controls/Registration.h"
#include "controls/Button.h"

void RegisterTouchControls(HINSTANCE instance) {
    RegisterButtonClass(instance);
}

void UnregisterTouchControls(HINSTANCE instance) {
    UnregisterButtonClass(instance);
}
