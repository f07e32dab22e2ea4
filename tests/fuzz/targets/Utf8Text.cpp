// The native runs have no Windows conversion functions: this stands in for them with the
// same UTF-8 rules (a malformed byte reads as U+FFFD). Native wide characters are 32-bit, so
// a code point is one wide character here.
#include "base/Text.h"
#include "base/Utf8.h"
#include <cstring>

std::wstring WidenUtf8(const char* text) {
    std::wstring out;
    const size_t length = text ? strlen(text) : 0;
    for (size_t at = 0, taken = 0; at < length; at += taken)
        out += static_cast<wchar_t>(utf8::Decode(text, length, at, &taken));
    return out;
}

std::wstring WidenUtf8(const std::string& text) { return WidenUtf8(text.c_str()); }

std::string NarrowUtf8(const wchar_t* text) {
    std::string out;
    for (const wchar_t* p = text; p && *p; ++p) utf8::Append(out, static_cast<char32_t>(*p));
    return out;
}

std::string NarrowUtf8(const std::wstring& text) { return NarrowUtf8(text.c_str()); }
