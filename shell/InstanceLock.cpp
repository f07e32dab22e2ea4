#include "shell/InstanceLock.h"

namespace {
// How long to wait for the mutex between looks for the running instance's window.
constexpr DWORD kLookPeriodMs = 100;
}  // namespace

InstanceResult TakeInstance(const wchar_t* mutexName, const wchar_t* windowClass, OwnedMutex* owned) {
    UniqueHandle mutex(CreateMutexW(nullptr, FALSE, mutexName));
    if (!mutex) return InstanceResult::kUnguarded;
    for (DWORD wait = 0;; wait = kLookPeriodMs) {
        const DWORD got = WaitForSingleObject(mutex.Get(), wait);
        // Abandoned: the running instance ended without giving it back (it crashed).
        if (got == WAIT_OBJECT_0 || got == WAIT_ABANDONED) {
            owned->Reset(mutex.Release());
            return InstanceResult::kOwned;
        }
        if (got != WAIT_TIMEOUT) return InstanceResult::kUnguarded;
        // The running instance saves its state and destroys its window before this returns;
        // it gives the mutex back once it has closed its files.
        HWND running = FindWindowW(windowClass, nullptr);
        if (running && IsWindowVisible(running)) SendMessageW(running, WM_CLOSE, 0, 0);
    }
}
