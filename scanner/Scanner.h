#pragma once
// The Scanner: a background thread that walks library folders and stores every media file
// it meets, reporting progress to a window with SCN_FOLDER and SCN_COUNTS.
#include "base/Handles.h"
#include <windows.h>

class LibraryStore;
struct ScannerShared;

// Starts the scanner thread; CreateThread unless a test wants otherwise.
typedef HANDLE (*ScannerThreadStarter)(LPTHREAD_START_ROUTINE routine, void* param, DWORD* threadId);

class Scanner {
public:
    // Starts the thread and waits up to 1,000 ms until it can take requests.
    Scanner(HWND reportWindow, LibraryStore* store, ScannerThreadStarter starter = nullptr);
    // Asks the thread to quit after the entry it is handling and waits up to 2,500 ms for it.
    // A thread still inside a library operation then is made to leave it, and the destructor
    // returns only once it has: the store may be closed right after.
    virtual ~Scanner();
    Scanner(const Scanner&) = delete;
    Scanner& operator=(const Scanner&) = delete;

    // Walks a folder (flag 1: newly added to the library, 0: rescan). Paths that are empty
    // or of 260 characters or more are ignored.
    void RequestFolder(int flag, const wchar_t* path);
    // Removes the titles of removed library folders and the texts nothing uses.
    void RequestCollect();
    // True while requests are queued or a walk is in progress (for actions that must not
    // run while the scanner writes the library).
    bool IsBusy() const;

    DWORD ThreadId() const { return threadId_; }

private:
    void ReleaseStore();

    ScannerShared* shared_ = nullptr;
    UniqueHandle thread_;
    DWORD threadId_ = 0;
    UniqueHwnd relay_;
};
