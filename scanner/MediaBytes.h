#pragma once
// What the library keeps of a media file's bytes: the content hash and the clean-up of tag
// texts (the tag readers are in scanner/tags). No platform calls: the scanner feeds it what
// it read from the file, and the same code also builds natively for the sanitizer and
// fuzzing runs.
#include <cstddef>
#include <cstdint>

constexpr int kTagTextSize = 256;  // title, artist and album buffers
constexpr int kYearSize = 5;       // four characters and the end mark
constexpr int kGenreNameSize = 64;  // a genre name that is not one of the seeded genres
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

// What the library stores of a file's tags, in UTF-8. Zero-filled, track -1 when none.
struct TagValues {
    char title[kTagTextSize];
    char artist[kTagTextSize];
    char album[kTagTextSize];
    char year[kYearSize];
    int genre;                      // a seeded genre's id; 0 for none
    char genreName[kGenreNameSize];  // or a genre of the file's own, stored in a row of its own
    int track;
};
void ResetTagValues(TagValues& values);

// Year text as a number: leading blanks skipped, digits up to the first other character.
int YearNumber(const char* year);
