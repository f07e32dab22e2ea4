#pragma once
#include <windows.h>

// Timestamps of the start-up's steps, read by the start-up bench. Off unless the environment
// variable TD_STARTUP_TRACE names a file: then it costs one look at the environment and
// nothing else. When on, Write puts one line per step into that file: the step's name, a
// tab and the wall-clock time at which the step ended, in microseconds since 1970 (the clock
// the bench's own timestamps use, so it can place the steps after the process's exec). The
// first line is the process's creation as the system recorded it. A third column holds the
// processor time the process had used by then (user and kernel, microseconds): a step's share
// of it changes far less with the machine's load than its wall-clock time.
class StartupTrace {
public:
    StartupTrace();
    StartupTrace(const StartupTrace&) = delete;
    StartupTrace& operator=(const StartupTrace&) = delete;
    ~StartupTrace();

    bool On() const { return on_; }
    // step: a string that lives as long as the process (a literal).
    void Mark(const char* step);
    // Marks a step on the trace that is recording in this process, if any: for the parts of
    // the start-up that do not see the trace's owner (a screen's own steps).
    static void MarkStep(const char* step);
    // Writes what was marked and stops recording; later calls do nothing.
    void Write();

private:
    ULONGLONG MicrosNow() const;
    static ULONGLONG CpuMicros();

    struct Point {
        const char* step;
        ULONGLONG micros;
        ULONGLONG cpuMicros;
    };
    static constexpr int kMaxPoints = 48;
    Point points_[kMaxPoints] = {};
    int count_ = 0;
    bool on_ = false;
    // Wall clock once, then the performance counter: the wall clock alone has a tick of up to
    // 15 ms on Windows.
    ULONGLONG anchorMicros_ = 0;
    LARGE_INTEGER anchorCounter_ = {};
    LARGE_INTEGER frequency_ = {};
    wchar_t path_[MAX_PATH] = {};
};
