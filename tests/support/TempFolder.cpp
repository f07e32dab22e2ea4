/*
 * Creates a uniquely named folder under the system's temporary folder for each TempFolder and
 * deletes it recursively when the object goes away; WideTemp gives the same folder as
 * wide-character paths.
 */
#include "tests/support/TempFolder.h"
#include "base/Text.h"
#include <cstdio>

TempFolder::TempFolder() {
    char base[MAX_PATH];
    GetTempPathA(MAX_PATH, base);
    static unsigned counter = 0;
    char name[MAX_PATH];
    // The process id, a per-process counter and the tick count together keep two folders made by
    // one process in the same tick apart, and keep parallel test processes apart.
    snprintf(name, sizeof name, "%stdtest-%lu-%u-%lu", base, GetCurrentProcessId(), ++counter, GetTickCount());
    path_ = name;
    CreateDirectoryA(path_.c_str(), nullptr);
}

void TempFolder::RemoveTree(const std::string& dir) {
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((dir + "\\*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::string name = fd.cFileName;
            if (name == "." || name == "..") continue;
            std::string full = dir + "\\" + name;
            // Subfolders are emptied and removed by the recursive call before this folder's own
            // RemoveDirectoryA.
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(full);
            else {
                // DeleteFileA fails on read-only files, so the attribute is cleared first.
                SetFileAttributesA(full.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(full.c_str());
            }
        } while (FindNextFileA(h, &fd));
        FindClose(h);
    }
    RemoveDirectoryA(dir.c_str());
}

std::wstring WideTemp::Path() const { return WidenUtf8(folder_.Path()); }

std::wstring TempFilePath(const wchar_t* name) {
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    // GetTempPathW returns the folder with a trailing backslash, so the name is appended directly.
    return std::wstring(dir) + name;
}
