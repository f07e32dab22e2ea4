#pragma once
// The scanner's messages (SCN_*) are in the program's message map.
#include "base/Messages.h"
