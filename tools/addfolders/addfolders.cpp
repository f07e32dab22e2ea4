// Adds folders to the library in the program's data folder and walks them with the
// program's own Scanner, as the settings screen does when a folder is chosen there, before
// the program starts. Then, unless the saved current title is still in the library, makes
// the first music title the current one at second 0: the player resumes it at the next start,
// so music plays without a tap.
//
//   wine addfolders.exe FOLDER...
//
// Prints one line per folder and the title made current. Exit code 0 when every folder was
// walked, 1 when a folder does not exist or the library could not be opened, 2 without folders.
#include "base/MessageBox.h"
#include "base/Messages.h"
#include "base/Text.h"
#include "base/Window.h"
#include "library/LibraryStore.h"
#include "scanner/Scanner.h"
#include <windows.h>
#include <sqlite3.h>
#include <cstdio>
#include <string>

namespace {

unsigned long gAdded = 0;
unsigned long gUpdated = 0;

LRESULT CALLBACK ReportProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == SCN_COUNTS) {
        gAdded = static_cast<unsigned long>(wParam);
        gUpdated = static_cast<unsigned long>(lParam);
        return 0;
    }
    if (message == SCN_FOLDER) return 0;
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Nobody is at the screen to answer a box: it goes to the console, answered with OK.
int PrintBox(void*, HWND, const wchar_t* text, const wchar_t* caption, UINT) {
    fprintf(stderr, "addfolders: [%s] %s\n", NarrowUtf8(caption).c_str(), NarrowUtf8(text).c_str());
    return IDOK;
}

void WaitIdle(Scanner& scanner) {
    while (scanner.IsBusy()) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
}

int FirstMusicTitle(sqlite3* db) {
    // Video titles carry the artist "Video".
    sqlite3_stmt* first = nullptr;
    int id = 0;
    if (sqlite3_prepare_v2(db,
                           "SELECT m.id FROM Tmedia m JOIN Tartist a ON a.id = m.artist "
                           "WHERE m.id > 0 AND a.val <> 'Video' ORDER BY m.id LIMIT 1;",
                           -1, &first, nullptr) == SQLITE_OK &&
        sqlite3_step(first) == SQLITE_ROW)
        id = sqlite3_column_int(first, 0);
    sqlite3_finalize(first);
    return id;
}

// Keeps the title the player saved at its last exit while it is still in the library.
void ChooseCurrentTitle(LibraryStore& store) {
    int saved = 0;
    void* value = &saved;
    if (store.GetConfig("CurrentMedia", &value, kConfigInt) == 1) {
        MediaRecord* record = store.ReadRecord(saved);
        if (record) {
            FreeMediaRecord(record);
            printf("current title: %d (kept)\n", saved);
            return;
        }
    }
    const int id = FirstMusicTitle(store.UserDb());
    if (id == 0) {
        printf("current title: none (no music in the library)\n");
        return;
    }
    int position = 0;
    store.SetConfig("CurrentMedia", &id, kConfigInt);
    store.SetConfig("CurrentPosition", &position, kConfigLong);
    printf("current title: %d\n", id);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: addfolders FOLDER...\n");
        return 2;
    }
    SetMessageBoxHook(&PrintBox, nullptr);
    LibraryStore store;
    store.OpenAll();
    if (!store.UserDb() || !store.ScannerDb() || !store.ConfigDb()) {
        fprintf(stderr, "addfolders: the library in %s could not be opened\n", store.DataFolder());
        return 1;
    }
    HINSTANCE instance = GetModuleHandleW(nullptr);
    win::ClassSpec spec;
    spec.name = L"TdAddFoldersReport";
    spec.proc = &ReportProc;
    win::RegisterWindowClass(instance, spec);
    HWND report = CreateWindowExW(0, spec.name, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);

    int result = 0;
    {
        Scanner scanner(report, &store);
        for (int i = 1; i < argc; ++i) {
            wchar_t full[MAX_PATH];
            DWORD n = GetFullPathNameW(argv[i], MAX_PATH, full, nullptr);
            DWORD attributes = n && n < MAX_PATH ? GetFileAttributesW(full) : INVALID_FILE_ATTRIBUTES;
            if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
                fprintf(stderr, "addfolders: no folder %s\n", NarrowUtf8(argv[i]).c_str());
                result = 1;
                continue;
            }
            // Already a root: walked again, as the settings screen's rescan does.
            const int added = store.AddRoot(full);
            scanner.RequestFolder(added, full);
            WaitIdle(scanner);
            printf("%s: %lu titles added, %lu updated\n", NarrowUtf8(full).c_str(), gAdded, gUpdated);
        }
    }
    ChooseCurrentTitle(store);
    DestroyWindow(report);
    return result;
}
