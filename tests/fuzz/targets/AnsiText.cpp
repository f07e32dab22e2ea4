// The native runs have no Windows code page functions: this stands in for them with Windows
// code page 1252 (what the test prefix uses), converting exactly as MultiByteToWideChar and
// WideCharToMultiByte do for that page, "?" for a character it cannot spell.
#include "base/Text.h"

namespace {
// 0x80 to 0x9F; the five bytes the page leaves undefined map to the same control code.
const wchar_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

wchar_t Widen(unsigned char c) { return c >= 0x80 && c < 0xA0 ? kHigh[c - 0x80] : static_cast<wchar_t>(c); }

char Narrow(wchar_t w) {
    if (w < 0x80 || (w >= 0xA0 && w <= 0xFF)) return static_cast<char>(w);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == w) return static_cast<char>(0x80 + i);
    return '?';
}
}  // namespace

std::wstring WidenAnsi(const char* text) {
    std::wstring out;
    for (const char* p = text; p && *p; ++p) out += Widen(static_cast<unsigned char>(*p));
    return out;
}

std::wstring WidenAnsi(const std::string& text) { return WidenAnsi(text.c_str()); }

std::string NarrowAnsi(const wchar_t* text) {
    std::string out;
    for (const wchar_t* p = text; p && *p; ++p) out += Narrow(*p);
    return out;
}

std::string NarrowAnsi(const std::wstring& text) { return NarrowAnsi(text.c_str()); }
