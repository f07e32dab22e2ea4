#pragma once
// One Tunedeck at a time, and the newest one wins: a starting instance asks the running one to
// close (WM_CLOSE to its main window, which saves its state first) and goes on only once it
// owns the instance mutex, which the running one holds for its whole life. Looking for the
// window alone left a race: two instances started together both found none and both ran.
#include "base/Handles.h"
#include <windows.h>

// Ownership of the named mutex, given back when the owner goes (after the program has closed
// its files, so that the next instance finds them closed).
struct OwnedMutexTraits {
    static HANDLE Invalid() { return nullptr; }
    static bool IsValid(HANDLE h) { return h != nullptr; }
    static void Close(HANDLE h) {
        ReleaseMutex(h);
        CloseHandle(h);
    }
};
using OwnedMutex = UniqueResource<HANDLE, OwnedMutexTraits>;

enum class InstanceResult {
    kOwned,      // this is the one instance
    kUnguarded,  // the mutex could not be made or waited for: running without it
};

// Waits until this process owns mutexName, sending WM_CLOSE to each shown top-level window of
// class windowClass meanwhile. A window still being created (not shown yet) is left until it
// is shown: closing it half made would break its creation.
InstanceResult TakeInstance(const wchar_t* mutexName, const wchar_t* windowClass, OwnedMutex* owned);
