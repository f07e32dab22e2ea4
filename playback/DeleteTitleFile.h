#pragma once
// Deleting a title's file for the remove dialog's "delete" answer.
#include <windows.h>

// true when the file is gone, also when it was gone already or goes once another holder
// closes it; false when it stays. Whatever is not as asked is told in a box owned by owner.
// A holder that only keeps the file for a moment is waited out for about three seconds.
bool DeleteTitleFile(HWND owner, const wchar_t* path);
