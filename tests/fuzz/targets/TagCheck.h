#pragma once
// Properties every tag reader's result keeps, whatever the bytes: texts are well-formed UTF-8
// without a zero and without blanks at either end; the track is none or a number of at most
// nine digits; the working values made of them end inside their buffers and name a seeded
// genre or one of the file's own. A reader reads no more than a bounded multiple of what it
// is given, and never past its source.
#include "base/Utf8.h"
#include "library/Genres.h"
#include "scanner/tags/TagFields.h"
#include "tests/fuzz/targets/FuzzCheck.h"
#include <cstring>

inline void CheckTagText(const std::string& text) {
    FUZZ_CHECK(utf8::IsValid(text.data(), text.size()));
    FUZZ_CHECK(text.find('\0') == std::string::npos);
    FUZZ_CHECK(text.empty() || (text.front() != ' ' && text.back() != ' '));
}

inline void CheckTagFields(const TagFields& f) {
    for (const std::string* text : {&f.title, &f.artist, &f.album, &f.year, &f.genre}) CheckTagText(*text);
    FUZZ_CHECK(f.track >= -1 && f.track <= 999999999);
    TagValues v;
    memset(&v, 'k', sizeof v);
    ToTagValues(f, "name", v);
    for (const char* buffer : {v.title, v.artist, v.album}) {
        const void* end = memchr(buffer, 0, kTagTextSize);
        FUZZ_CHECK(end != nullptr);
        FUZZ_CHECK(utf8::IsValid(buffer, static_cast<size_t>(static_cast<const char*>(end) - buffer)));
    }
    FUZZ_CHECK(memchr(v.year, 0, kYearSize) != nullptr);
    FUZZ_CHECK(memchr(v.genreName, 0, kGenreNameSize) != nullptr);
    FUZZ_CHECK(v.genre >= 0 && v.genre < kGenreCount);
    FUZZ_CHECK(v.genre == 0 || v.genreName[0] == 0);
    FUZZ_CHECK(v.track == -1 || v.track > 0);
    FUZZ_CHECK(f.title.empty() ? strcmp(v.title, "name") == 0 : v.title[0] != 0);
}

// A memory source that checks what it is asked for.
class CheckedSource : public MemorySource {
public:
    CheckedSource(const unsigned char* data, size_t size) : MemorySource(data, size), size_(size) {}
    size_t ReadAt(uint64_t offset, void* to, size_t n) override {
        asked_ += n;
        // A picture or the audio is skipped, not read: a reader asks for about as much as the
        // tags hold, plus its fixed reads of headers and a text's first kilobytes.
        FUZZ_CHECK(asked_ <= 64 * size_ + 65536);
        return MemorySource::ReadAt(offset, to, n);
    }

private:
    size_t size_;
    size_t asked_ = 0;
};

// Runs a reader over the bytes and checks its result.
inline void FuzzTagReader(TagReaderFn reader, const uint8_t* data, size_t size) {
    CheckedSource source(data, size);
    TagFields fields;
    const TagReadResult result = reader(source, fields);
    FUZZ_CHECK(result == kTagAbsent || result == kTagFound);
    CheckTagFields(fields);
}
