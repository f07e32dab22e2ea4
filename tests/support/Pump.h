#pragma once
// The test's thread stands in for a program's message loop: timers, posted messages and the
// messages other threads send arrive only while it pumps.
#include <windows.h>
#include <functional>

// Dispatches this thread's messages until done() holds or timeoutMs have passed; true when it held.
// The queue is emptied at least once before done() is asked.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs);
// Dispatches this thread's messages for `ms` milliseconds.
void PumpFor(DWORD ms);
// Dispatches what is queued now and returns.
void PumpPending();
