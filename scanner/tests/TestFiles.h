#pragma once
// Small files written byte for byte, and ID3v1 trailers built field by field.
#include "base/Text.h"
#include "tests/support/TempFolder.h"
#include <windows.h>
#include <cstring>
#include <string>
#include <vector>

using Bytes = std::vector<unsigned char>;

inline bool WriteBytes(const std::wstring& path, const Bytes& bytes) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD done = 0;
    BOOL ok = bytes.empty() || WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
    CloseHandle(h);
    return ok && done == bytes.size();
}

// A body that differs per seed, without zeros or runs, so that its hash differs too.
inline Bytes Body(size_t size, unsigned seed) {
    Bytes b(size);
    unsigned x = seed * 2654435761u + 1;
    for (size_t i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        b[i] = static_cast<unsigned char>((x >> 16) | 1);
    }
    return b;
}

struct Id3Fields {
    const char* title;
    const char* artist;
    const char* album;
    const char* year;
    const char* comment;  // up to 30 bytes (v1) or 28 (v1.1)
    int track;            // -1: version 1, no track byte
    int genre;
};

inline void PutField(unsigned char* at, const char* text, size_t width) {
    size_t n = text ? strlen(text) : 0;
    memcpy(at, text ? text : "", n < width ? n : width);
}

inline Bytes Id3v1(const Id3Fields& f) {
    Bytes t(128, 0);
    memcpy(t.data(), "TAG", 3);
    PutField(&t[3], f.title, 30);
    PutField(&t[33], f.artist, 30);
    PutField(&t[63], f.album, 30);
    PutField(&t[93], f.year, 4);
    if (f.track >= 0) {
        PutField(&t[97], f.comment, 28);
        t[125] = 0;
        t[126] = static_cast<unsigned char>(f.track);
    } else {
        PutField(&t[97], f.comment, 30);
    }
    t[127] = static_cast<unsigned char>(f.genre);
    return t;
}

inline Bytes Concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
