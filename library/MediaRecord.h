#pragma once
#include <windows.h>
#include <cstddef>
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

// The column list of every read of whole titles: column i fills word i.
constexpr const char* kMediaColumns =
    "id f0, invalid f1, title f2, artist f3, album f4, track f5, year f6, genre f7, type f8, file f9, "
    "folder f10, root f11, playtime f12, rating f13 FROM Tmedia";

// Entry flags (word 14): how a list entry was made and how its text is shown.
constexpr int LE_TITLE = 0x0001;      // level titles; a title text shows the title
constexpr int LE_ARTIST = 0x0002;     // level artists; a title text shows the artist
constexpr int LE_ALBUM = 0x0004;      // level albums; a title text shows the album
constexpr int LE_YEAR = 0x0010;       // years (text only)
constexpr int LE_FILE = 0x0040;       // level files
constexpr int LE_ROOT = 0x0080;       // level library roots
constexpr int LE_TIME = 0x0100;       // a title text ends with the play time
constexpr int LE_LEVELMASK = 0x03FF;
constexpr int LE_LEVELTEXT = 0x1000;  // text made by FormatLevelText
constexpr int LE_TITLETEXT = 0x2000;  // text made by FormatTitleText
constexpr int LE_ATTOP = 0x4000;      // inserted at the top of the list

// Which value text GetFieldText reads: the bit names the value table and the record word.
enum FieldSelector {
    kFieldTitle = 1,
    kFieldArtist = 2,
    kFieldAlbum = 4,
    kFieldYear = 16,
    kFieldGenre = 32,
    kFieldFile = 64,
    kFieldRoot = 128,
};

inline MediaRecord* NewMediaRecord() {
    return static_cast<MediaRecord*>(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, sizeof(MediaRecord)));
}
inline void FreeMediaRecord(MediaRecord* record) {
    if (record) GlobalFree(record);
}

// Owns one record until Release() hands it on (to a list box, a message, the caller).
class MediaRecordPtr {
public:
    MediaRecordPtr() = default;
    explicit MediaRecordPtr(MediaRecord* record) : record_(record) {}
    virtual ~MediaRecordPtr() { FreeMediaRecord(record_); }
    MediaRecordPtr(const MediaRecordPtr&) = delete;
    MediaRecordPtr& operator=(const MediaRecordPtr&) = delete;
    MediaRecordPtr(MediaRecordPtr&& other) noexcept : record_(other.Release()) {}
    MediaRecordPtr& operator=(MediaRecordPtr&& other) noexcept {
        if (this != &other) {
            FreeMediaRecord(record_);
            record_ = other.Release();
        }
        return *this;
    }
    MediaRecord* Get() const { return record_; }
    MediaRecord* operator->() const { return record_; }
    explicit operator bool() const { return record_ != nullptr; }
    MediaRecord* Release() {
        MediaRecord* record = record_;
        record_ = nullptr;
        return record;
    }

private:
    MediaRecord* record_ = nullptr;
};

// The record's words by number, as the queries fill them column by column.
inline int32_t* RecordWords(MediaRecord* record) { return reinterpret_cast<int32_t*>(record); }
inline const int32_t* RecordWords(const MediaRecord* record) { return reinterpret_cast<const int32_t*>(record); }
constexpr int kRecordWords = 16;

// Word numbers of the fields, for the code that walks a record word by word.
constexpr int kWordId = offsetof(MediaRecord, id) / sizeof(int32_t);
constexpr int kWordInvalid = offsetof(MediaRecord, invalid) / sizeof(int32_t);
constexpr int kWordTitle = offsetof(MediaRecord, title) / sizeof(int32_t);
constexpr int kWordArtist = offsetof(MediaRecord, artist) / sizeof(int32_t);
constexpr int kWordAlbum = offsetof(MediaRecord, album) / sizeof(int32_t);
constexpr int kWordTrack = offsetof(MediaRecord, track) / sizeof(int32_t);
constexpr int kWordYear = offsetof(MediaRecord, year) / sizeof(int32_t);
constexpr int kWordGenre = offsetof(MediaRecord, genre) / sizeof(int32_t);
constexpr int kWordFile = offsetof(MediaRecord, file) / sizeof(int32_t);
constexpr int kWordRoot = offsetof(MediaRecord, root) / sizeof(int32_t);
constexpr int kWordPlaytime = offsetof(MediaRecord, playtime) / sizeof(int32_t);
constexpr int kWordRating = offsetof(MediaRecord, rating) / sizeof(int32_t);
// The words a file's tags set, title .. genre, side by side.
constexpr int kTagWordCount = kWordGenre - kWordTitle + 1;
// Columns of a whole-title read (kMediaColumns): words id .. rating.
constexpr int kMediaColumnCount = kWordRating + 1;
static_assert(kMediaColumnCount == 14, "a title read fills words 0 .. 13");
