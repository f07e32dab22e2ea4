#pragma once
#include <windows.h>
#include <cstdint>

// One title as sixteen 32-bit words: a zero-filled GlobalAlloc block whose last owner frees it
// (list boxes own the records they hold; a record sent in a player message passes to the player).
struct MediaRecord {
    int32_t id;        // Tmedia id; 0 for an entry that stands for a group
    int32_t invalid;   // 1 after the user removed the title from the library
    int32_t title;     // Ttitle id
    int32_t artist;    // Tartist id
    int32_t album;     // Talbum id
    int32_t track;     // track number
    int32_t year;      // Tyear id
    int32_t genre;     // Tgenre id (the ID3v1 genre number)
    int32_t type;
    int32_t file;      // Tfile id
    int32_t folder;
    int32_t root;      // Troot id
    uint32_t playtime; // seconds
    int32_t rating;    // score
    int32_t entryFlags;
    int32_t historyPosition;
};
static_assert(sizeof(MediaRecord) == 64, "MediaRecord is sixteen 32-bit words");

inline MediaRecord* NewMediaRecord() {
    return static_cast<MediaRecord*>(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, sizeof(MediaRecord)));
}
inline void FreeMediaRecord(MediaRecord* record) {
    if (record) GlobalFree(record);
}
