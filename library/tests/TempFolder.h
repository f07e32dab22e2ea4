/*
 * Creates a uniquely named empty directory under the system temp path when constructed and deletes
 * it, with everything inside it, when destroyed. The name joins the process id, a per-process
 * counter and the tick count, so two instances in one process differ at least by the counter.
 * Copying is deleted so that only one object ever removes a given folder.
 */
#pragma once
// A fresh, empty folder per test, removed with everything in it afterwards.
#include <windows.h>
#include <string>

class TempFolder {
public:
    TempFolder() {
        char base[MAX_PATH];
        GetTempPathA(MAX_PATH, base);
        static unsigned counter = 0;
        char name[MAX_PATH];
        snprintf(name, sizeof name, "%stdtest-%lu-%u-%lu", base, GetCurrentProcessId(), ++counter, GetTickCount());
        path_ = name;
        CreateDirectoryA(path_.c_str(), nullptr);
    }
    virtual ~TempFolder() { RemoveTree(path_); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& Path() const { return path_; }
    std::string File(const char* name) const { return path_ + "\\" + name; }

    static void RemoveTree(const std::string& dir) {
        WIN32_FIND_DATAA fd;
        HANDLE h = FindFirstFileA((dir + "\\*").c_str(), &fd);
        if (h != INVALID_HANDLE_VALUE) {
            do {
                std::string name = fd.cFileName;
                // Skipping these entries keeps the recursion from walking back into this folder or
                // its parent.
                if (name == "." || name == "..") continue;
                std::string full = dir + "\\" + name;
                if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    RemoveTree(full);
                else {
                    // Clears a read-only attribute first, since DeleteFileA fails on read-only
                    // files.
                    SetFileAttributesA(full.c_str(), FILE_ATTRIBUTE_NORMAL);
                    DeleteFileA(full.c_str());
                }
            } while (FindNextFileA(h, &fd));
            FindClose(h);
        }
        // Runs after the loop because RemoveDirectoryA only removes an empty directory.
        RemoveDirectoryA(dir.c_str());
    }

private:
    std::string path_;
};
