#pragma once
// DirectShow's declarations, for the files that call its interfaces. The player's headers only
// name the interfaces, so this stays out of everything that merely includes them.
// dshow.h pulls in strsafe.h, which would otherwise poison swprintf for the includer.
#ifndef STRSAFE_NO_DEPRECATE
#define STRSAFE_NO_DEPRECATE
#endif
#include <dshow.h>
#include <strmif.h>
