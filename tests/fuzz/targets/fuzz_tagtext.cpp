// The clean-up of title, artist and album: lengths kept, only letter case and underscores
// changed, the same answer a second time, and nothing touched past a field's end mark.
#include "tests/fuzz/targets/FuzzCheck.h"
#include "scanner/MediaBytes.h"
#include <fuzzer/FuzzedDataProvider.h>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// True only for two ASCII letters equal apart from case; equal non-letters are matched by the
// caller's own comparison.
bool SameLetter(char a, char b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(a) == lower(b) && ((a >= 'a' && a <= 'z') || (a >= 'A' && a <= 'Z'));
}

// The trimmed copy must be the original without leading and trailing blanks and nothing more, and
// a second trim changes nothing. "  ab c " gives "ab c": lead is 2, the four characters from there
// match, and nothing but a blank follows index 6.
void CheckTrim(const std::string& original) {
    std::vector<char> text(original.begin(), original.end());
    text.push_back(0);
    TrimSpaces(text.data());
    std::string trimmed(text.data());
    FUZZ_CHECK(trimmed.empty() || (trimmed.front() != ' ' && trimmed.back() != ' '));
    size_t lead = original.find_first_not_of(' ');
    FUZZ_CHECK(lead == std::string::npos ? trimmed.empty() : original.compare(lead, trimmed.size(), trimmed) == 0);
    if (lead != std::string::npos)
        FUZZ_CHECK(original.find_first_not_of(' ', lead + trimmed.size()) == std::string::npos);
    TrimSpaces(text.data());
    FUZZ_CHECK(trimmed == text.data());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    // At least 1 byte, so the buffer always holds the terminator.
    const int bufferSize = in.ConsumeIntegralInRange<int>(1, kTagTextSize);
    const int absent = in.ConsumeIntegralInRange<int>(0, 3);  // 3: all three present
    std::unique_ptr<char[]> fields[3];
    std::string original[3];
    for (int i = 0; i < 3; ++i) {
        // At most bufferSize - 1 characters, so text and zero fit the buffer.
        std::string text = in.ConsumeRandomLengthString(static_cast<size_t>(bufferSize - 1));
        // Cut at the first zero, as the buffer will see it, so this may be shorter than text.
        original[i] = text.c_str();
        CheckTrim(original[i]);
        // Exactly the buffer's size, its end filled with a pattern that must stay.
        fields[i].reset(new char[static_cast<size_t>(bufferSize)]);
        // The '#' bytes after the terminator show any write past a field's end.
        memset(fields[i].get(), '#', static_cast<size_t>(bufferSize));
        memcpy(fields[i].get(), original[i].c_str(), original[i].size() + 1);
    }
    char* f[3] = {fields[0].get(), fields[1].get(), fields[2].get()};
    // One field, picked by the input, goes in as null; 3 passes all three.
    if (absent < 3) f[absent] = nullptr;

    NormalizeTagText(f[0], f[1], f[2], bufferSize);
    std::string first[3];
    int underscoresBefore = 0;
    for (int i = 0; i < 3; ++i) {
        if (!f[i]) continue;
        // Underscores are counted over all present fields; with two or more in all, no field may
        // keep one after the pass.
        for (char c : original[i]) underscoresBefore += c == '_';
        first[i] = f[i];
        FUZZ_CHECK(first[i].size() == original[i].size());
        for (size_t k = original[i].size() + 1; k < static_cast<size_t>(bufferSize); ++k) FUZZ_CHECK(f[i][k] == '#');
        for (size_t k = 0; k < first[i].size(); ++k) {
            char was = original[i][k], now = first[i][k];
            // Each character stays, changes letter case, or turns from underscore to blank.
            FUZZ_CHECK(was == now || SameLetter(was, now) || (was == '_' && now == ' '));
        }
    }
    for (int i = 0; i < 3; ++i)
        if (f[i] && underscoresBefore >= 2) FUZZ_CHECK(first[i].find('_') == std::string::npos);

    // Cleaned text is clean: a second pass changes nothing.
    NormalizeTagText(f[0], f[1], f[2], bufferSize);
    for (int i = 0; i < 3; ++i)
        if (f[i]) FUZZ_CHECK(first[i] == f[i]);

    // The title read as a year must stay between 0 and nine digits.
    const int year = YearNumber(original[0].c_str());
    FUZZ_CHECK(year >= 0 && year <= 999999999);
    return 0;
}
