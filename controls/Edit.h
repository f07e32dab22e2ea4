#pragma once
// KV_EDIT: a large-type edit field: a hidden standard edit (id 111) does the editing, the
// control shows up to 24 characters of its text centred in a white framed box. Messages the
// control does not handle go to the edit; the edit's notifications go to the parent.
#include <windows.h>

int RegisterEditClass(HINSTANCE instance);
