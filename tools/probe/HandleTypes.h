#pragma once
// The kernel handles open in a process, counted by kind ("Event", "Key", "Thread", ...). Wine
// answers GetProcessHandleCount with 0 and knows no handle snapshot, so the handle values are
// tried one by one: a value that can be copied into this process is open, and the copy tells
// its kind. Values are multiples of 4 given out lowest first, so a long run of unused ones
// ends the table.
#include <windows.h>
#include <winternl.h>
#include <map>
#include <string>

inline std::map<std::wstring, long> OpenHandlesByType(HANDLE process) {
    std::map<std::wstring, long> kinds;
    constexpr UINT_PTR kStep = 4, kGiveUpAfter = 4096;
    UINT_PTR unusedRun = 0;
    for (UINT_PTR value = kStep; unusedRun < kGiveUpAfter; value += kStep) {
        HANDLE copy = nullptr;
        if (!DuplicateHandle(process, reinterpret_cast<HANDLE>(value), GetCurrentProcess(), &copy, 0, FALSE,
                             DUPLICATE_SAME_ACCESS)) {
            if (GetLastError() == ERROR_INVALID_HANDLE) {
                ++unusedRun;
            } else {
                ++kinds[L"?"];  // open, but of a kind that cannot be copied
                unusedRun = 0;
            }
            continue;
        }
        unusedRun = 0;
        alignas(8) BYTE buffer[1024];
        ULONG got = 0;
        std::wstring kind = L"?";
        if (NtQueryObject(copy, ObjectTypeInformation, buffer, sizeof(buffer), &got) == 0) {
            const auto* info = reinterpret_cast<const PUBLIC_OBJECT_TYPE_INFORMATION*>(buffer);
            if (info->TypeName.Length) kind.assign(info->TypeName.Buffer, info->TypeName.Length / sizeof(wchar_t));
        }
        CloseHandle(copy);
        ++kinds[kind];
    }
    return kinds;
}

// "Event:5,Key:28,..." and the total.
inline std::string HandleKinds(const std::map<std::wstring, long>& kinds, long* total) {
    std::string text;
    *total = 0;
    for (const auto& kind : kinds) {
        if (!text.empty()) text += ',';
        for (wchar_t c : kind.first) text += static_cast<char>(c);
        text += ':' + std::to_string(kind.second);
        *total += kind.second;
    }
    return text.empty() ? "-" : text;
}
