/*
 * Records named start-up timestamps into a fixed array and writes them as tab-separated lines. The
 * constructor turns recording on only when the environment variable holds a path that fits. It
 * anchors the wall clock to the performance counter and registers itself in a global, so MarkStep
 * can reach it; Write and the destructor unregister it. Each point pairs wall-clock microseconds
 * since 1970 with the process's processor microseconds.
 */
#include "base/StartupTrace.h"
#include <stdio.h>
#include "base/Handles.h"

namespace {
constexpr wchar_t kTraceVariable[] = L"TD_STARTUP_TRACE";
// FILETIME counts 100 ns from 1601; the bench counts from 1970.
constexpr ULONGLONG kEpochDifference100ns = 116444736000000000ULL;

ULONGLONG Ticks100ns(const FILETIME& t) {
    ULARGE_INTEGER v;
    v.LowPart = t.dwLowDateTime;
    v.HighPart = t.dwHighDateTime;
    return v.QuadPart;
}

ULONGLONG UnixMicros(const FILETIME& t) {
    const ULONGLONG ticks = Ticks100ns(t);
    // Times before 1970 become 0 instead of wrapping around.
    return ticks > kEpochDifference100ns ? (ticks - kEpochDifference100ns) / 10 : 0;
}

// The one trace that records, from its start to its Write (user-interface thread only).
StartupTrace* g_recording = nullptr;
}  // namespace

StartupTrace::StartupTrace() {
    const DWORD n = GetEnvironmentVariableW(kTraceVariable, path_, MAX_PATH);
    // n is 0 when the variable is absent, and MAX_PATH or more when the path would not fit; in
    // both cases recording stays off.
    if (n == 0 || n >= MAX_PATH) return;
    on_ = true;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    QueryPerformanceCounter(&anchorCounter_);
    QueryPerformanceFrequency(&frequency_);
    anchorMicros_ = UnixMicros(now);
    FILETIME created, exited, kernel, user;
    if (GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) {
        // The creation point carries no processor time, so its third column is 0.
        points_[count_++] = {"process created", UnixMicros(created), 0};
    }
    points_[count_++] = {"entry", anchorMicros_, CpuMicros()};
    g_recording = this;
}

StartupTrace::~StartupTrace() {
    if (g_recording == this) g_recording = nullptr;
}

void StartupTrace::MarkStep(const char* step) {
    if (g_recording) g_recording->Mark(step);
}

ULONGLONG StartupTrace::MicrosNow() const {
    LARGE_INTEGER c;
    QueryPerformanceCounter(&c);
    // Ticks since the anchor are converted with a whole-second split, to avoid overflow, and added
    // to the anchor's wall-clock time.
    const ULONGLONG ticks = static_cast<ULONGLONG>(c.QuadPart - anchorCounter_.QuadPart);
    return anchorMicros_ + ticks / frequency_.QuadPart * 1000000ULL +
           ticks % frequency_.QuadPart * 1000000ULL / frequency_.QuadPart;
}

ULONGLONG StartupTrace::CpuMicros() {
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
    return (Ticks100ns(kernel) + Ticks100ns(user)) / 10;
}

void StartupTrace::Mark(const char* step) {
    // Marks past kMaxPoints are dropped without notice; the constructor's two points count toward
    // that limit.
    if (!on_ || count_ >= kMaxPoints) return;
    points_[count_++] = {step, MicrosNow(), CpuMicros()};
}

void StartupTrace::Write() {
    if (!on_) return;
    // on_ is cleared first, so a Mark after Write records nothing and a second Write returns at
    // once.
    on_ = false;
    if (g_recording == this) g_recording = nullptr;
    UniqueHandle file(CreateFileW(path_, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return;
    for (int i = 0; i < count_; ++i) {
        char line[160];
        const int len =
            snprintf(line, sizeof line, "%s\t%llu\t%llu\n", points_[i].step, points_[i].micros, points_[i].cpuMicros);
        // A line that fails to format or would be cut short is skipped rather than written
        // truncated.
        if (len <= 0 || len >= static_cast<int>(sizeof line)) continue;
        DWORD written = 0;
        WriteFile(file.Get(), line, static_cast<DWORD>(len), &written, nullptr);
    }
}
