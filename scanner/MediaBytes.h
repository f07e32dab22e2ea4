#pragma once
// What the library keeps of a media file's bytes: the content hash, the ID3v1 trailer and the
// clean-up of tag texts. No platform calls: the scanner feeds it what it read from the file,
// and the same code also builds natively for the sanitizer and fuzzing runs.
#include <cstddef>
#include <cstdint>

constexpr int kTagTextSize = 256;  // title, artist and album buffers
constexpr int kYearSize = 5;       // four characters and the end mark
constexpr int kId3v1Size = 128;
constexpr int kId3v1FieldLength = 30;  // title, artist and album in the trailer
constexpr unsigned kHashBlock = 256;

// The sampling hash of a file's content, fed block by block. The caller reads from
// StartOffset(size) onward and stops when AddBlock answers true or the data ends.
class ContentHash {
public:
    // size: the file's size; only its low 32 bits count.
    explicit ContentHash(uint64_t size) : h_(static_cast<uint32_t>(size)) {}

    static uint64_t StartOffset(uint64_t size) { return static_cast<uint32_t>(size) / 25u; }
    // One block as read: got bytes (at most kHashBlock). Bytes past a short last block count
    // as zeros, so the value depends on the file's bytes alone. True when enough is sampled.
    bool AddBlock(const unsigned char* bytes, size_t got);
    uint32_t Value() const { return h_; }

private:
    uint32_t h_;
    uint32_t a_ = 0;
    unsigned taken_ = 0;
};

// The hash of a file held whole in memory; 0 for no bytes, as for an empty file.
uint32_t HashBytes(const unsigned char* data, size_t size);

// Removes blanks (code 32 only) at both ends, in place.
void TrimSpaces(char* text);

// Letter case and underscores of the three texts, decided once for all three together.
// Each text ends within size bytes; none changes its length.
void NormalizeTagText(char* title, char* artist, char* album, int size);

// Everything the tag readers may fill. Zero-filled, track -1 before the first reader.
struct TagValues {
    char title[kTagTextSize];
    char artist[kTagTextSize];
    char album[kTagTextSize];
    char year[kYearSize];
    int genre;
    int track;
};
void ResetTagValues(TagValues& values);

// The 128-byte trailer of an MP3 file, already read. True when it is a tag with a title
// (false without "TAG", and for a blank title: the next reader supplies one). size is that of
// the title, artist and album buffers, which must hold a whole field and its end mark; year
// holds kYearSize bytes.
bool ParseId3v1Tag(const unsigned char* trailer, size_t length, char* title, char* artist, char* album,
                   int size, char* year, int* genre, int* track);

// Year text as a number: leading blanks skipped, digits up to the first other character.
int YearNumber(const char* year);
