#pragma once
// Deciding what a file in a library folder is, and what the library keeps of it: the
// content hash that is its identity, and the texts of its ID3v1 tag or its file name.
#include "base/MediaExtensions.h"
#include "scanner/MediaBytes.h"
#include <windows.h>
#include <cstddef>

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

// The tag readers: fill what they find and answer true when no further reader is needed.
typedef bool (*TagReader)(const wchar_t* path, char* title, char* artist, char* album, int size, char* year,
                          int* genre, int* track);
bool ReadId3v1Tag(const wchar_t* path, char* title, char* artist, char* album, int size, char* year,
                  int* genre, int* track);
bool TitleFromFileName(const wchar_t* path, char* title, char* artist, char* album, int size, char* year,
                       int* genre, int* track);

// Narrow form of a folder path and a file name joined by one backslash, as the library
// keeps it. Names the ANSI code page cannot represent are given by their short (8.3)
// names where the file system has them, so the stored path still opens the file. False
// when the result does not fit in size bytes.
bool FormStoredPath(const wchar_t* folder, const wchar_t* fileName, char* path, int size);

// One file made ready for the library: everything StoreScannedFile takes.
struct ScannedFile {
    TagValues tags;
    char path[kVideoPathBytes];
    unsigned long hash;
};

// Hashes the file and reads its texts. False when it is not to be stored: missing
// arguments, a path that does not fit, a file that cannot be opened or identified.
bool PrepareScannedFile(const wchar_t* folder, const wchar_t* fileName, bool video, ScannedFile& file);

// Stores a prepared file (artist and album "Video" for a video). True when the library
// already knew its hash (or the store failed).
bool StoreScannedMedia(LibraryStore* store, const ScannedFile& file, bool video);

