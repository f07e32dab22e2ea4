#include "library/LibraryStore.h"
#include "scanner/MediaFiles.h"

namespace {
bool IdentifyFile(LibraryStore* store, const wchar_t* folder, const wchar_t* fileName, bool video) {
    if (!store) return false;
    ScannedFile file;
    if (!PrepareScannedFile(folder, fileName, video, file)) return false;
    const TagValues& t = file.tags;
    const char* artist = video ? "Video" : t.artist;
    const char* album = video ? "Video" : t.album;
    return store->StoreScannedFile(artist, album, t.title, t.genre, YearNumber(t.year), file.path, t.track,
                                   file.hash) != 0;
}
}  // namespace

bool IdentifyAudioFile(LibraryStore* store, const wchar_t* folder, const wchar_t* fileName) {
    return IdentifyFile(store, folder, fileName, false);
}

bool IdentifyVideoFile(LibraryStore* store, const wchar_t* folder, const wchar_t* fileName) {
    return IdentifyFile(store, folder, fileName, true);
}
