#pragma once
#include "base/Screen.h"

// The program's seven screens, in slot order.
const ScreenFactories& ProgramScreens();
