// Test driver: puts every audio file below a folder into the user's library the way the
// scanner does (root registered, each file identified and stored), so that end-to-end tests
// start the program on a scanned library before the settings screen exists.
//   scanfolder <folder>      prints "stored=<n>"
#include "library/LibraryStore.h"
#include "scanner/MediaFiles.h"
#include <cstdio>
#include <string>

namespace {
int Walk(LibraryStore& store, const std::wstring& folder) {
    int stored = 0;
    WIN32_FIND_DATAW fd;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &fd);
    if (find == INVALID_HANDLE_VALUE) return 0;
    do {
        std::wstring name = fd.cFileName;
        if (name == L"." || name == L"..") continue;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            stored += Walk(store, folder + L"\\" + name);
        } else if (IsMediaExtension(name.c_str(), false)) {
            ScannedFile file;
            if (PrepareScannedFile(folder.c_str(), name.c_str(), false, file) == PrepareResult::kReady) StoreScannedMedia(&store, file, false);
            ++stored;
        }
    } while (FindNextFileW(find, &fd));
    FindClose(find);
    return stored;
}
}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 2;
    LibraryStore store;
    store.OpenAll();
    store.AddRoot(argv[1]);
    printf("stored=%d\n", Walk(store, argv[1]));
    return 0;
}
