// The ID3v1 reader on a trailer: ISO-8859-1 texts become UTF-8 (each of a field's bytes one
// character), taken from their own field; a trailer that is not a tag reads nothing.
#include "scanner/tags/Id3v1.h"
#include "tests/fuzz/targets/TagCheck.h"
#include <vector>

namespace {

// The text is the field's bytes up to its first zero, blanks trimmed, as UTF-8.
bool FromField(const std::string& text, const unsigned char* field, size_t width) {
    for (size_t from = 0; from < width; ++from)
        for (size_t to = from; to <= width; ++to)
            if (utf8::FromLatin1(field + from, to - from) == text) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // Half the inputs are made tags, so that the fuzzer need not find the mark first.
    std::vector<unsigned char> trailer(data + 1, data + size);
    if ((data[0] & 1) && trailer.size() >= 3) memcpy(trailer.data(), "TAG", 3);
    TagFields f;
    const TagReadResult result = ParseId3v1(trailer.data(), trailer.size(), f);
    CheckTagFields(f);
    const bool isTag = trailer.size() >= static_cast<size_t>(kId3v1Size) && memcmp(trailer.data(), "TAG", 3) == 0;
    if (!isTag) {
        FUZZ_CHECK(result == kTagAbsent);
        FUZZ_CHECK(f.title.empty() && f.artist.empty() && f.album.empty() && f.year.empty() && f.genre.empty());
        FUZZ_CHECK(f.track == -1);
        return 0;
    }
    FUZZ_CHECK(result == kTagFound);
    FUZZ_CHECK(FromField(f.title, trailer.data() + 3, 30));
    FUZZ_CHECK(FromField(f.artist, trailer.data() + 33, 30));
    FUZZ_CHECK(FromField(f.album, trailer.data() + 63, 30));
    FUZZ_CHECK(FromField(f.year, trailer.data() + 93, 4));
    FUZZ_CHECK(f.track == (trailer[125] == 0 && trailer[126] != 0 ? trailer[126] : -1));
    FUZZ_CHECK(f.genre == std::to_string(trailer[127]));
    // Through the whole file path too: the trailer at the end of a longer file.
    std::vector<unsigned char> file(300, 0x55);
    file.insert(file.end(), trailer.end() - kId3v1Size, trailer.end());
    MemorySource source(file.data(), file.size());
    TagFields again;
    FUZZ_CHECK(ReadId3v1(source, again) == (memcmp(&file[300], "TAG", 3) == 0 ? kTagFound : kTagAbsent));
    return 0;
}
