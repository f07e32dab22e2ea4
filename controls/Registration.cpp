#include "controls/Registration.h"
#include "controls/Button.h"
#include "controls/ControlIds.h"
#include "controls/ListBox.h"
#include "controls/ScrollBar.h"

void RegisterTouchControls(HINSTANCE instance) {
    RegisterButtonClass(instance);
    RegisterListBoxClass(instance);
    RegisterScrollBarClass(instance);
}

void UnregisterTouchControls(HINSTANCE instance) {
    UnregisterButtonClass(instance);
}
