#pragma once
// Shared by the playback tests: where the generated media files are.
#include "tests/support/HostWindow.h"
#include "tests/support/Pump.h"
#include <windows.h>
#include <string>

// The fixtures folder beside the test program (made at build time).
inline std::wstring FixturePath(const wchar_t* name) {
    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring path = exe;
    path.resize(path.find_last_of(L'\\') + 1);
    return path + L"fixtures\\" + name;
}
