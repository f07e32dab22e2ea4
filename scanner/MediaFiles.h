#pragma once
// Deciding what a file in a library folder is, and what the library keeps of it: the
// content hash that is its identity, and the texts of its tags or its file name.
#include "base/MediaExtensions.h"
#include "library/SeenFiles.h"
#include "scanner/MediaBytes.h"
#include <windows.h>
#include <cstddef>
#include <string>

class LibraryStore;

// Narrow path buffers: the stored path must fit, or the file is not stored at all.
constexpr int kAudioPathBytes = 260;
constexpr int kVideoPathBytes = 512;
constexpr int kAudioWidePath = 520;
constexpr int kVideoWidePath = 1024;

// Identity of a file from its size and a sample of its content; 0 when it cannot be
// identified (empty, unreadable). Moves the handle's file position. Bytes past the end of a
// short last block count as zeros, so the value depends on the file's bytes alone.
unsigned long HashFile(HANDLE file);

// The title a file name gives: the name after the last backslash of the path, without its
// extension, in UTF-8 and cut to the title buffer at a character boundary.
std::string TitleFromFileName(const wchar_t* path);

// UTF-8 form of a folder path and a file name joined by one backslash, as the library keeps
// it. False when the result does not fit in size bytes: a cut path would name another file.
bool FormStoredPath(const wchar_t* folder, const wchar_t* fileName, char* path, int size);

// One file made ready for the library: everything StoreScannedFile takes.
struct ScannedFile {
    TagValues tags;
    char path[kVideoPathBytes];
    unsigned long hash;
};

// Whether a file could be made ready for the library, and if not, why.
enum class PrepareResult {
    kReady,
    kEmpty,        // no bytes to identify it by
    kPathTooLong,  // its path does not fit what the library keeps
    kUnreadable,   // missing arguments, or the file cannot be opened or read
};

// Hashes the file and reads its texts. Anything but kReady: it is not to be stored.
PrepareResult PrepareScannedFile(const wchar_t* folder, const wchar_t* fileName, bool video, ScannedFile& file);

// Stores a prepared file (artist and album "Video" for a video; a genre of the file's own
// gets a row of its own). 1 when the library already knew its hash, 0 when it was inserted,
// -1 when it could not be stored (the error is shown). seen: the file's listed size and time,
// noted with it for the next rescan.
int StoreScannedMedia(LibraryStore* store, const ScannedFile& file, bool video, const FileStamp* seen = nullptr);

// The size and last-write time a folder listing gives for a file.
FileStamp StampOf(const WIN32_FIND_DATAW& entry);

// True when the listed file is as the library last saw it and its record holds what
// reading it would store again: the file need not be opened. It then counts as updated,
// as it would when read.
bool StoredAsListed(LibraryStore* store, const wchar_t* folder, const WIN32_FIND_DATAW& entry, bool video);

// Media files opened to be read, by any thread, since the process started (tests, bench).
unsigned long MediaFilesOpened();

