#pragma once
// A person sees what is drawn change at most once per screen refresh: a pace lets something
// happen at most once per interval, and says how long until it may happen again.
#include <windows.h>

constexpr ULONGLONG kFrameUs = 15000;  // microseconds: about one refresh of the screen

// Microseconds of the performance counter: GetTickCount64 moves in steps of up to 16 ms on
// Windows, as long as the interval itself.
ULONGLONG MicrosecondClock();

class Pace {
public:
    typedef ULONGLONG (*Clock)();
    // clock: MicrosecondClock unless a test wants another.
    explicit Pace(ULONGLONG intervalUs = kFrameUs, Clock clock = nullptr);

    // Microseconds until the interval since the last time has passed; 0 once it has, and
    // before the first time.
    ULONGLONG Wait() const;
    // It happened now: the next interval runs from here.
    void Happened();

private:
    Clock clock_;
    ULONGLONG intervalUs_;
    bool before_ = false;
    ULONGLONG at_ = 0;
};
