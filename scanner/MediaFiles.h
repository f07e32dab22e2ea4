#pragma once
// Deciding what a file in a library folder is, and what the library keeps of it: the
// content hash that is its identity, and the texts of its ID3v1 tag or its file name.
#include "scanner/MediaBytes.h"
#include <windows.h>
#include <cstddef>

class LibraryStore;

constexpr int kAudioExtensionCount = 11;
constexpr int kVideoExtensionCount = 9;
extern const wchar_t* const kAudioExtensions[kAudioExtensionCount];
extern const wchar_t* const kVideoExtensions[kVideoExtensionCount];

// Narrow path buffers: the stored path must fit, or the file is not stored at all.
constexpr int kAudioPathBytes = 260;
constexpr int kVideoPathBytes = 512;
constexpr int kAudioWidePath = 520;
constexpr int kVideoWidePath = 1024;

// True when the text after the last "." of the name is one of the video (video true) or
// audio (video false) extensions, in any letter case.
bool IsMediaExtension(const wchar_t* fileName, bool video);

// The extension after the last "." of a path, at most 19 characters, in upper case; empty
// when there is none.
void UpperExtension(const wchar_t* path, wchar_t* extension, int size);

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

// Whether a file could be made ready for the library, and if not, why.
enum class PrepareResult {
    kReady,
    kEmpty,        // no bytes to identify it by
    kPathTooLong,  // its path does not fit what the library keeps
    kUnreadable,   // missing arguments, or the file cannot be opened or read
};

// Hashes the file and reads its texts. Anything but kReady: it is not to be stored.
PrepareResult PrepareScannedFile(const wchar_t* folder, const wchar_t* fileName, bool video, ScannedFile& file);

// Stores a prepared file (artist and album "Video" for a video). 1 when the library already
// knew its hash, 0 when it was inserted, -1 when it could not be stored (the error is shown).
int StoreScannedMedia(LibraryStore* store, const ScannedFile& file, bool video);

