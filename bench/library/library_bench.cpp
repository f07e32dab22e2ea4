// Times the library store on a generated library in a temporary folder:
// storing scanned files, filling a list box from the search and the browsing levels,
// and topping up a queue with autoplay picks. Run under Wine: wine library_bench.exe [titles]
#include "base/MessageBoxCapture.h"
#include "library/LibraryStore.h"
#include "library/tests/TestList.h"
#include "tests/support/TempFolder.h"
#include <windows.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Elapsed milliseconds since `since`, as a fraction. A steady clock is used, so changes to the
// wall clock do not skew the timings.
double Ms(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
    // atoi answers 0 for text that is not a number. Zero or a negative count falls back to 2000,
    // so "abc" runs 2000 titles.
    int titles = argc > 1 ? atoi(argv[1]) : 2000;
    if (titles < 1) titles = 2000;
    TempFolder folder;
    // Records any message box the store shows instead of waiting on it; the count is printed at
    // the end.
    MessageBoxCapture boxes;
    LibraryStore store(folder.Path().c_str());
    store.OpenAll();
    store.AddRoot(L"Z:\\music");

    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < titles; ++i) {
        // With 2000 titles there are 97 artists and 211 albums. Track is i % 148 and year 1970 + i
        // % 50, so title 150 gets track 2 and year 1970. Its hash 1150 is unique.
        std::string artist = "Artist " + std::to_string(i % 97);
        std::string album = "Album " + std::to_string(i % 211);
        std::string title = "Title " + std::to_string(i);
        std::string path = "Z:\\music\\" + artist + "\\" + album + "\\" + title + ".mp3";
        store.StoreScannedFile(artist.c_str(), album.c_str(), title.c_str(), i % 148, 1970 + i % 50, path.c_str(),
                               i % 20 + 1, 1000u + static_cast<unsigned long>(i));
    }
    double scan = Ms(start);
    printf("StoreScannedFile: %d new titles in %.0f ms (%.2f ms each)\n", titles, scan, scan / titles);

    start = std::chrono::steady_clock::now();
    for (int i = 0; i < 200; ++i) {
        // Hashes 1000 to 1199 are those of the first 200 titles above, now under new paths and
        // tags.
        std::string path = "Z:\\music\\again\\" + std::to_string(i) + ".mp3";
        store.StoreScannedFile("Again", "Again", "Again", 1, 2000, path.c_str(), 1, 1000u + static_cast<unsigned long>(i));
    }
    printf("StoreScannedFile: 200 rescans in %.0f ms\n", Ms(start));

    struct Fill {
        const char* name;
        int flags;
    } levels[] = {{"artists", LE_ARTIST}, {"albums", LE_ALBUM}, {"titles", LE_TITLE}, {"files", LE_FILE}};
    for (const Fill& level : levels) {
        TestList list;
        MediaRecord filter = {};
        // Only entryFlags is set, so each level is listed unfiltered.
        filter.entryFlags = level.flags;
        start = std::chrono::steady_clock::now();
        store.ListLevel(&filter, list.Get());
        printf("ListLevel %-8s %5d entries in %6.0f ms\n", level.name, list.Count(), Ms(start));
    }
    {
        TestList list;
        start = std::chrono::steady_clock::now();
        store.SearchTitles(L"title", list.Get());
        printf("SearchTitles       %5d entries in %6.0f ms\n", list.Count(), Ms(start));
    }
    {
        TestList list;
        start = std::chrono::steady_clock::now();
        store.ListTitlesMatching(nullptr, list.Get());
        printf("ListTitlesMatching %5d entries in %6.0f ms\n", list.Count(), Ms(start));
    }
    // Ids 1 to 100 go into the history first, so the autoplay picks below run against a 100-title
    // history.
    for (int i = 1; i <= 100; ++i) {
        MediaRecord played = {};
        played.id = i;
        store.AddHistory(&played);
    }
    // Each mode starts from an empty queue with the cursor at 0 and makes 12 picks.
    for (int shuffle : {1, 0}) {
        TestList queue;
        int cursor = 0;
        start = std::chrono::steady_clock::now();
        for (int i = 0; i < 12; ++i) store.PickAutoplayTitle(shuffle, &cursor, queue.Get());
        printf("PickAutoplayTitle (shuffle %d): %d titles queued in %.0f ms\n", shuffle, queue.Count(), Ms(start));
    }
    printf("message boxes: %u\n", static_cast<unsigned>(boxes.Count()));
    return 0;
}
