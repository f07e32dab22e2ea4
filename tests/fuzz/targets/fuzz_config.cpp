// The configuration value kinds: every value a kind can hold reads back as written, any stored
// text (a damaged or hand-edited file) reads as a defined value into a buffer it fits, and an
// unknown kind neither writes text nor reads a value.
#include "tests/fuzz/targets/FuzzCheck.h"
#include "library/ConfigValue.h"
#include "base/Utf8.h"
#include <fuzzer/FuzzedDataProvider.h>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// What the C library reads from the text, held to the 32-bit range.
int LibraryNumber(const char* text) {
    errno = 0;
    long long value = strtoll(text, nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

void CheckStoredText(const std::string& stored) {
    const char* text = stored.c_str();
    FUZZ_CHECK(ConfigNumber(text) == LibraryNumber(text));
    for (int kind = kConfigBool; kind <= kConfigLong; ++kind) {
        void* allocated = nullptr;
        FUZZ_CHECK(ConfigValueFromText(text, kind, &allocated) == 1);
        const int expected = kind == kConfigBool ? ConfigNumber(text) != 0 : ConfigNumber(text);
        FUZZ_CHECK(*static_cast<int*>(allocated) == expected);
        free(allocated);
    }
    void* narrow = nullptr;
    FUZZ_CHECK(ConfigValueFromText(text, kConfigString, &narrow) == 1);
    FUZZ_CHECK(strcmp(static_cast<char*>(narrow), text) == 0);
    free(narrow);
    // The wide buffer is as large as its text needs and no larger: the sanitizer sees any
    // write past it.
    void* wide = nullptr;
    FUZZ_CHECK(ConfigValueFromText(text, kConfigWideString, &wide) == 1);
    const wchar_t* w = static_cast<wchar_t*>(wide);
    FUZZ_CHECK(wcslen(w) <= strlen(text));
    std::string back;
    FUZZ_CHECK(ConfigValueText(w, kConfigWideString, back));
    // A UTF-8 text widens and narrows back exactly; a malformed byte comes back as U+FFFD.
    FUZZ_CHECK(utf8::IsValid(text, strlen(text)) ? back == text : utf8::IsValid(back.data(), back.size()));
    free(wide);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const int number = in.ConsumeIntegral<int>();
    const int kind = in.ConsumeIntegralInRange<int>(-1, 7);
    const std::string stored = in.ConsumeRandomLengthString(512);
    const std::wstring widePart = [&] {
        std::wstring w;
        while (in.remaining_bytes() >= 2) {
            wchar_t c = in.ConsumeIntegralInRange<wchar_t>(1, 0xFFFF);
            w += c;
        }
        return w;
    }();

    // Numbers: the stored text reads back as written, for every number kind.
    for (int k = kConfigBool; k <= kConfigLong; ++k) {
        std::string text;
        FUZZ_CHECK(ConfigValueText(&number, k, text));
        int read = 12345;
        void* into = &read;
        FUZZ_CHECK(ConfigValueFromText(text.c_str(), k, &into) == 1 && into == &read);
        FUZZ_CHECK(read == (k == kConfigBool ? number != 0 : number));
    }

    CheckStoredText(stored);
    CheckStoredText(std::string(stored.c_str()) + std::to_string(number));

    // Wide strings: every character comes back exactly through UTF-8; a lone surrogate, which
    // is no character, comes back as U+FFFD.
    std::string text;
    FUZZ_CHECK(ConfigValueText(widePart.c_str(), kConfigWideString, text));
    FUZZ_CHECK(utf8::IsValid(text.data(), text.size()));
    void* wide = nullptr;
    FUZZ_CHECK(ConfigValueFromText(text.c_str(), kConfigWideString, &wide) == 1);
    const wchar_t* w = static_cast<wchar_t*>(wide);
    for (size_t i = 0; i < widePart.size(); ++i) {
        const bool surrogate = widePart[i] >= 0xD800 && widePart[i] <= 0xDFFF;
        FUZZ_CHECK(w[i] == (surrogate ? static_cast<wchar_t>(0xFFFD) : widePart[i]));
    }
    FUZZ_CHECK(w[widePart.size()] == 0);
    free(wide);

    // Unknown kinds, and a missing text.
    if (kind < kConfigBool || kind > kConfigWideString) {
        std::string untouched = "untouched";
        FUZZ_CHECK(!ConfigValueText(&number, kind, untouched) && untouched == "untouched");
        void* empty = nullptr;
        FUZZ_CHECK(ConfigValueFromText(stored.c_str(), kind, &empty) == 0);
        FUZZ_CHECK(empty != nullptr && *static_cast<int*>(empty) == 0);
        free(empty);
    } else {
        void* none = nullptr;
        FUZZ_CHECK(ConfigValueFromText(nullptr, kind, &none) == 1);
        FUZZ_CHECK(static_cast<char*>(none)[0] == 0);
        free(none);
    }
    return 0;
}
