// The ID3v1 reader on a trailer buffer, with buffers of exactly the size it is told: every
// field must end inside its buffer, and a trailer that is not a tag must change nothing.
#include "tests/fuzz/targets/FuzzCheck.h"
#include "library/Genres.h"
#include "scanner/MediaBytes.h"
#include <fuzzer/FuzzedDataProvider.h>
#include <cstring>
#include <memory>
#include <vector>

namespace {

bool TrimmedInside(const char* text, int size) {
    const void* end = memchr(text, 0, static_cast<size_t>(size));
    if (!end) return false;
    size_t n = static_cast<size_t>(static_cast<const char*>(end) - text);
    return n <= static_cast<size_t>(kId3v1FieldLength) && (n == 0 || (text[0] != ' ' && text[n - 1] != ' '));
}

// The text is the field's bytes up to its first zero, blanks trimmed: it lies in the field.
bool FromField(const char* text, const unsigned char* field) {
    size_t n = strlen(text);
    for (size_t at = 0; at + n <= static_cast<size_t>(kId3v1FieldLength); ++at)
        if (memcmp(field + at, text, n) == 0) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    // Mostly the program's own size, often the sizes around the field length.
    int bufferSize = in.ConsumeBool() ? kTagTextSize : in.ConsumeIntegralInRange<int>(0, 40);
    const int presetTrack = in.ConsumeIntegralInRange<int>(-1, 300);
    const int presetGenre = in.ConsumeIntegral<int>();
    // Half the inputs are made tags, so that the fuzzer need not find the mark first.
    const bool markTag = in.ConsumeBool();
    std::vector<unsigned char> trailer = in.ConsumeRemainingBytes<unsigned char>();
    if (markTag && trailer.size() >= 3) memcpy(trailer.data(), "TAG", 3);

    size_t room = bufferSize > 0 ? static_cast<size_t>(bufferSize) : 1;
    std::unique_ptr<char[]> fields[3];
    for (auto& f : fields) {
        f.reset(new char[room]);
        memset(f.get(), 'k', room - 1);
        f[room - 1] = 0;
    }
    std::unique_ptr<char[]> year(new char[kYearSize]);
    memcpy(year.get(), "kkkk", kYearSize);
    std::vector<char> before[3];
    for (int i = 0; i < 3; ++i) before[i].assign(fields[i].get(), fields[i].get() + room);
    int genre = presetGenre, track = presetTrack;

    bool result = ParseId3v1Tag(trailer.data(), trailer.size(), fields[0].get(), fields[1].get(), fields[2].get(),
                                bufferSize, year.get(), &genre, &track);

    const bool isTag = trailer.size() >= static_cast<size_t>(kId3v1Size) && memcmp(trailer.data(), "TAG", 3) == 0;
    const bool fits = bufferSize > kId3v1FieldLength;
    if (!isTag || !fits) {
        FUZZ_CHECK(!result);
        for (int i = 0; i < 3; ++i) FUZZ_CHECK(memcmp(before[i].data(), fields[i].get(), room) == 0);
        FUZZ_CHECK(memcmp(year.get(), "kkkk", kYearSize) == 0);
        FUZZ_CHECK(genre == presetGenre && track == presetTrack);
        return 0;
    }
    for (int i = 0; i < 3; ++i) {
        FUZZ_CHECK(TrimmedInside(fields[i].get(), bufferSize));
        FUZZ_CHECK(FromField(fields[i].get(), trailer.data() + 3 + 30 * i));
    }
    FUZZ_CHECK(memchr(year.get(), 0, kYearSize) != nullptr);
    FUZZ_CHECK(strncmp(year.get(), reinterpret_cast<const char*>(trailer.data()) + 93, strlen(year.get())) == 0);
    FUZZ_CHECK(result == (fields[0][0] != 0));
    FUZZ_CHECK(genre >= 0 && genre < kGenreCount);
    FUZZ_CHECK(track == (trailer[125] == 0 ? trailer[126] : presetTrack));
    const int yearNumber = YearNumber(year.get());
    FUZZ_CHECK(yearNumber >= 0 && yearNumber <= 9999);
    return 0;
}
