#pragma once
// RVIX_REMOVE, the remove-file dialog the player opens over itself: the class, what it is
// created with and how it answers.
#include <windows.h>
#include "base/Messages.h"

struct MediaRecord;
class LibraryStore;

constexpr wchar_t kRemoveDialogClass[] = L"RVIX_REMOVE";

// The dialog answers its owner with PM_REMOVERESULT (numbered in base/Messages.h): wParam 0
// cancel, 1 remove from the library, 2 delete the file; lParam the dialog's copy of the
// title's record, valid during the call.

// The creation parameter (lpParam of CreateWindowExW): the dialog copies the record.
struct RemoveDialogArgs {
    int unitB;
    LibraryStore* store;
    MediaRecord* record;
};

enum RemoveIds : int {
    kRemoveTitle = 2001,
    kRemoveRemove = 2005,
    kRemoveDelete = 2003,
    kRemoveCancel = 2004,
};

// 1 when the class is registered afterwards (now or before), 0 when it cannot be.
int RegisterRemoveDialogClass(HINSTANCE instance);
