// Starts a program with a start-up information block that carries a position and size,
// as a shell shortcut or another launcher would:  startwith X Y WIDTH HEIGHT PROGRAM
#include <windows.h>
#include <cstdio>
#include <cstdlib>
#include <string>

int wmain(int argc, wchar_t** argv) {
    if (argc < 6) {
        fprintf(stderr, "usage: startwith X Y WIDTH HEIGHT PROGRAM\n");
        return 2;
    }
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USEPOSITION | STARTF_USESIZE;
    si.dwX = static_cast<DWORD>(_wtoi(argv[1]));
    si.dwY = static_cast<DWORD>(_wtoi(argv[2]));
    si.dwXSize = static_cast<DWORD>(_wtoi(argv[3]));
    si.dwYSize = static_cast<DWORD>(_wtoi(argv[4]));
    std::wstring command = L"\"" + std::wstring(argv[5]) + L"\"";
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(argv[5], &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        fprintf(stderr, "CreateProcess failed: %lu\n", GetLastError());
        return 1;
    }
    // Stay until the program ends, so the caller sees its exit code.
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return static_cast<int>(code);
}
