/*
 * Converts between UTF-8 and UTF-16 in two passes. The first call measures the length, including
 * the terminator; the second fills a string of that size; the terminator is then trimmed off.
 */
#include "base/Text.h"
#include <windows.h>

std::wstring WidenUtf8(const char* text) {
    // Null and empty input return an empty string without calling the system, and so does a failed
    // measurement.
    if (!text || !*text) return std::wstring();
    int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    if (n <= 0) return std::wstring();
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, &out[0], n);
    // n includes the terminator because the length -1 was passed, so n - 1 characters remain.
    out.resize(static_cast<size_t>(n - 1));
    return out;
}

std::wstring WidenUtf8(const std::string& text) { return WidenUtf8(text.c_str()); }

std::string NarrowUtf8(const wchar_t* text) {
    if (!text || !*text) return std::string();
    int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return std::string();
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], n, nullptr, nullptr);
    out.resize(static_cast<size_t>(n - 1));
    return out;
}

std::string NarrowUtf8(const std::wstring& text) { return NarrowUtf8(text.c_str()); }
