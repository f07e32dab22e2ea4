#include "playback/DeleteTitleFile.h"
#include "base/MessageBox.h"
#include <string>

bool DeleteTitleFile(HWND owner, const wchar_t* path) {
    // Another program may hold the file for a moment (a scan hashing it, say): wait that out.
    // A holder that shares deletion lets DeleteFileW succeed while the file stays on the disk
    // until it lets go, so success means the name is gone.
    bool deleted = false;
    for (int attempt = 0; attempt < 60; ++attempt) {
        if (!deleted) {
            if (DeleteFileW(path)) {
                deleted = true;
            } else {
                const DWORD error = GetLastError();
                if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
                    std::wstring text = std::wstring(L"The file is already gone:\n") + path;
                    ShowMessageBoxW(owner, text.c_str(), L"Tunedeck", MB_ICONINFORMATION);
                    return true;
                }
                if (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED && error != ERROR_LOCK_VIOLATION)
                    break;
            }
        }
        if (deleted && GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) return true;
        Sleep(50);
    }
    if (deleted) {
        std::wstring text = std::wstring(L"The file is still in use; it goes when it is closed:\n") + path;
        ShowMessageBoxW(owner, text.c_str(), L"Tunedeck", MB_ICONINFORMATION);
        return true;
    }
    std::wstring text = std::wstring(L"The file could not be deleted:\n") + path;
    ShowMessageBoxW(owner, text.c_str(), L"Tunedeck", MB_ICONWARNING);
    return false;
}
