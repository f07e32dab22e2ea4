#pragma once
// Temporary folders and files of the tests, under the system's temporary folder.
#include <windows.h>
#include <string>

// A fresh, empty folder per test, removed with everything in it afterwards.
class TempFolder {
public:
    TempFolder();
    virtual ~TempFolder() { RemoveTree(path_); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& Path() const { return path_; }
    std::string File(const char* name) const { return path_ + "\\" + name; }

    // Removes `dir` with everything below it, read-only files included.
    static void RemoveTree(const std::string& dir);

private:
    std::string path_;
};

// A TempFolder seen with wide paths.
class WideTemp {
public:
    std::wstring Path() const;
    std::wstring File(const std::wstring& name) const { return Path() + L"\\" + name; }
    const TempFolder& Folder() const { return folder_; }

private:
    TempFolder folder_;
};

// The full path of a file called `name` in the system's temporary folder.
std::wstring TempFilePath(const wchar_t* name);
