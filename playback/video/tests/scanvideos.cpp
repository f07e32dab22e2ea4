// Test driver: puts the video files of one folder into the user's library the way the scanner
// does, so that the end-to-end test starts the program on a scanned video.
//   scanvideos <folder>      prints "stored=<n>"
#include "library/LibraryStore.h"
#include "scanner/MediaFiles.h"
#include <cstdio>
#include <string>

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 2;
    const std::wstring folder = argv[1];
    LibraryStore store;
    store.OpenAll();
    store.AddRoot(argv[1]);
    int stored = 0;
    WIN32_FIND_DATAW fd;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &fd);
    if (find == INVALID_HANDLE_VALUE) return 1;
    do {
        ScannedFile file;
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && IsMediaExtension(fd.cFileName, true) &&
            PrepareScannedFile(folder.c_str(), fd.cFileName, true, file) == PrepareResult::kReady) {
            StoreScannedMedia(&store, file, true);
            ++stored;
        }
    } while (FindNextFileW(find, &fd));
    FindClose(find);
    printf("stored=%d\n", stored);
    return 0;
}
