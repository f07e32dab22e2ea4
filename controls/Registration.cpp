#include "controls/Registration.h"
#include "base/StartupTrace.h"
#include "controls/Button.h"
#include "controls/ControlIds.h"
#include "controls/Edit.h"
#include "controls/Keyboard.h"
#include "controls/ListBox.h"
#include "controls/ScrollBar.h"
#include "controls/Slider.h"

void RegisterTouchControls(HINSTANCE instance) {
    RegisterButtonClass(instance);
    StartupTrace::MarkStep("touch controls: button skin");
    RegisterListBoxClass(instance);
    RegisterSliderClass(instance);
    RegisterScrollBarClass(instance);
    RegisterKeyboardClass(instance);
    RegisterEditClass(instance);
}

// The skin holds GDI+ objects, so this runs before GDI+ shuts down. The other classes are
// left to the end of the process.
void UnregisterTouchControls(HINSTANCE instance) {
    UnregisterButtonClass(instance);
    UnregisterKeyboardClass(instance);
}
