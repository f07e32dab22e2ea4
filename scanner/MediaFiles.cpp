#include "scanner/MediaFiles.h"
#include "base/Handles.h"
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

const wchar_t* const kAudioExtensions[kAudioExtensionCount] = {
    L"MPA", L"MP1", L"MP2", L"MP3", L"WAV", L"SND", L"AIF", L"AIFF", L"AIFC", L"AU", L"WMA",
};
const wchar_t* const kVideoExtensions[kVideoExtensionCount] = {
    L"AVI", L"MPG", L"MPE", L"M1V", L"MPEG", L"ASF", L"WMV", L"MOV", L"QT",
};

namespace {

constexpr int kExtensionChars = 19;

UniqueHandle OpenForReading(const wchar_t* path) {
    return UniqueHandle(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
}

// Under Wine each size asked for is a stat and an attribute read: a file's is asked once.
bool SizeOf(HANDLE file, uint64_t& size) {
    LARGE_INTEGER got;
    if (!GetFileSizeEx(file, &got)) return false;
    size = static_cast<uint64_t>(got.QuadPart);
    return true;
}

// The ID3v1 trailer of a file already open, whose size is known: under Wine each size asked
// for, also the one a seek from the end asks for itself, is a stat and an attribute read.
bool ReadId3v1TagFrom(HANDLE file, uint64_t fileSize, char* title, char* artist, char* album, int size, char* year,
                      int* genre, int* track) {
    title[0] = '\0';
    if (fileSize < kId3v1Size) return false;
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(fileSize - kId3v1Size);
    if (!SetFilePointerEx(file, at, nullptr, FILE_BEGIN)) return false;
    unsigned char trailer[kId3v1Size];
    DWORD got = 0;
    if (!ReadFile(file, trailer, kId3v1Size, &got, nullptr) || got != kId3v1Size) return false;
    return ParseId3v1Tag(trailer, got, title, artist, album, size, year, genre, track);
}

typedef bool (*OpenFileTagReader)(HANDLE file, uint64_t fileSize, char* title, char* artist, char* album, int size,
                                  char* year, int* genre, int* track);

struct TagReaderEntry {
    const wchar_t* extension;  // null: used for every file
    TagReader reader;
    // The same reader for the file the hash was taken from, which is still open: the
    // scanner opens each file once (every open is a round trip to the server under Wine).
    OpenFileTagReader fromOpenFile;
};
const TagReaderEntry kTagReaders[] = {
    {L"MP3", &ReadId3v1Tag, &ReadId3v1TagFrom},
    {nullptr, &TitleFromFileName, nullptr},
};

// Narrow text exactly as the ANSI code page spells it; false when a character had to be
// replaced.
bool NarrowExact(const wchar_t* text, std::string& out) {
    out.clear();
    if (!*text) return true;
    const UINT cp = GetACP();
    BOOL usedDefault = FALSE;
    BOOL* used = cp == CP_UTF8 ? nullptr : &usedDefault;
    const DWORD flags = cp == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
    int n = WideCharToMultiByte(cp, flags, text, -1, nullptr, 0, nullptr, used);
    if (n <= 0) return false;
    out.resize(static_cast<size_t>(n));
    WideCharToMultiByte(cp, flags, text, -1, &out[0], n, nullptr, used);
    out.resize(static_cast<size_t>(n - 1));
    return !usedDefault;
}

// Lossy narrow text, for when nothing better exists.
std::string NarrowLossy(const wchar_t* text) {
    std::string out;
    int n = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return out;
    out.resize(static_cast<size_t>(n));
    WideCharToMultiByte(CP_ACP, 0, text, -1, &out[0], n, nullptr, nullptr);
    out.resize(static_cast<size_t>(n - 1));
    return out;
}

std::wstring ShortPath(const std::wstring& path) {
    DWORD n = GetShortPathNameW(path.c_str(), nullptr, 0);
    if (n == 0) return std::wstring();
    std::wstring out(n, L'\0');
    DWORD got = GetShortPathNameW(path.c_str(), &out[0], n);
    if (got == 0 || got >= n) return std::wstring();
    out.resize(got);
    return out;
}

// Splits at every backslash, keeping empty parts so that "D:\" and "D:\\x" survive.
std::vector<std::wstring> SplitPath(const std::wstring& path) {
    std::vector<std::wstring> parts;
    size_t start = 0;
    for (;;) {
        size_t end = path.find(L'\\', start);
        parts.push_back(path.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
        if (end == std::wstring::npos) return parts;
        start = end + 1;
    }
}

// The folder in narrow text; each part the code page cannot spell is replaced by its short
// name when the file system has one.
std::string NarrowFolder(const wchar_t* folder) {
    std::string exact;
    if (NarrowExact(folder, exact)) return exact;
    std::wstring shortFolder = ShortPath(folder);
    if (shortFolder.empty()) return NarrowLossy(folder);
    std::vector<std::wstring> longParts = SplitPath(folder), shortParts = SplitPath(shortFolder);
    if (longParts.size() != shortParts.size()) return NarrowLossy(shortFolder.c_str());
    std::string out, part;
    for (size_t i = 0; i < longParts.size(); ++i) {
        if (i > 0) out += '\\';
        if (NarrowExact(longParts[i].c_str(), part))
            out += part;
        else
            out += NarrowLossy(shortParts[i].c_str());
    }
    return out;
}

}  // namespace

void UpperExtension(const wchar_t* path, wchar_t* extension, int size) {
    if (size <= 0) return;
    extension[0] = L'\0';
    const wchar_t* dot = path ? wcsrchr(path, L'.') : nullptr;
    if (!dot) return;
    int limit = size - 1 < kExtensionChars ? size - 1 : kExtensionChars;
    int n = 0;
    while (n < limit && dot[1 + n]) {
        extension[n] = dot[1 + n];
        ++n;
    }
    extension[n] = L'\0';
    CharUpperW(extension);
}

bool IsMediaExtension(const wchar_t* fileName, bool video) {
    if (!fileName) return false;
    const wchar_t* dot = wcsrchr(fileName, L'.');
    // A longer extension cannot be one of ours; it must not match by its first 19 letters.
    if (!dot || wcslen(dot + 1) > static_cast<size_t>(kExtensionChars)) return false;
    wchar_t extension[kExtensionChars + 1];
    UpperExtension(fileName, extension, kExtensionChars + 1);
    const wchar_t* const* list = video ? kVideoExtensions : kAudioExtensions;
    int count = video ? kVideoExtensionCount : kAudioExtensionCount;
    for (int i = 0; i < count; ++i)
        if (wcscmp(extension, list[i]) == 0) return true;
    return false;
}

namespace {

unsigned long HashFileOfSize(HANDLE file, uint64_t size) {
    ContentHash hash(size);
    LARGE_INTEGER start;
    start.QuadPart = static_cast<LONGLONG>(ContentHash::StartOffset(size));
    if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) return 0;
    // A block yields fewer samples than the hash takes, so every file with the data is read
    // for two blocks at least: the first read takes both (each read is a system call), the
    // next ones a block each, as far as the hash goes on wanting them.
    unsigned char blocks[2 * kHashBlock];
    DWORD want = sizeof blocks;
    for (;;) {
        DWORD got = 0;
        // A read error (a range locked by another process) must not pass for the end of the
        // file: the sample would be missing and unrelated files would share a hash.
        if (!ReadFile(file, blocks, want, &got, nullptr)) return 0;
        if (got == 0) break;
        for (DWORD at = 0; at < got; at += kHashBlock)
            if (hash.AddBlock(blocks + at, got - at < kHashBlock ? got - at : kHashBlock)) return hash.Value();
        want = kHashBlock;
    }
    return hash.Value();
}

}  // namespace

unsigned long HashFile(HANDLE file) {
    uint64_t size = 0;
    return SizeOf(file, size) ? HashFileOfSize(file, size) : 0;
}

bool ReadId3v1Tag(const wchar_t* path, char* title, char* artist, char* album, int size, char* year,
                  int* genre, int* track) {
    if (size <= kId3v1FieldLength) return false;
    UniqueHandle file = OpenForReading(path);
    uint64_t fileSize = 0;
    if (!file || !SizeOf(file.Get(), fileSize)) return false;
    return ReadId3v1TagFrom(file.Get(), fileSize, title, artist, album, size, year, genre, track);
}

bool TitleFromFileName(const wchar_t* path, char* title, char*, char*, int size, char*, int*, int*) {
    if (!path || size <= 0 || title[0] != '\0') return false;
    const wchar_t* slash = wcsrchr(path, L'\\');
    const wchar_t* name = slash ? slash + 1 : path;
    std::string narrow = NarrowLossy(name);
    // Cut to the buffer without splitting a double-byte character.
    size_t limit = static_cast<size_t>(size - 1), keep = 0;
    for (size_t i = 0; i < narrow.size();) {
        size_t step = IsDBCSLeadByte(static_cast<BYTE>(narrow[i])) ? 2 : 1;
        if (i + step > limit || i + step > narrow.size()) break;
        i += step;
        keep = i;
    }
    memcpy(title, narrow.data(), keep);
    title[keep] = '\0';
    char* dot = strrchr(title, '.');
    if (dot) *dot = '\0';
    return false;
}

bool FormStoredPath(const wchar_t* folder, const wchar_t* fileName, char* path, int size) {
    if (!folder || !fileName || size <= 0) return false;
    std::string narrowFolder = NarrowFolder(folder);
    std::string name;
    if (!NarrowExact(fileName, name)) {
        std::wstring full = std::wstring(folder) + L"\\" + fileName;
        std::wstring shortFull = ShortPath(full);
        size_t slash = shortFull.rfind(L'\\');
        name = slash == std::wstring::npos ? NarrowLossy(fileName) : NarrowLossy(shortFull.c_str() + slash + 1);
    }
    int n = snprintf(path, static_cast<size_t>(size), "%s\\%s", narrowFolder.c_str(), name.c_str());
    // A cut path would name another file, or none: such a file is not stored.
    return n > 0 && n < size;
}

PrepareResult PrepareScannedFile(const wchar_t* folder, const wchar_t* fileName, bool video, ScannedFile& file) {
    if (!folder || !*folder || !fileName || !*fileName) return PrepareResult::kUnreadable;
    memset(&file, 0, sizeof file);
    ResetTagValues(file.tags);
    const int wideSize = video ? kVideoWidePath : kAudioWidePath;
    const int narrowSize = video ? kVideoPathBytes : kAudioPathBytes;
    wchar_t widePath[kVideoWidePath];
    int n = _snwprintf(widePath, static_cast<size_t>(wideSize), L"%ls\\%ls", folder, fileName);
    if (n < 0 || n >= wideSize) return PrepareResult::kPathTooLong;
    widePath[n] = L'\0';
    if (!FormStoredPath(folder, fileName, file.path, narrowSize)) return PrepareResult::kPathTooLong;
    UniqueHandle handle = OpenForReading(widePath);
    uint64_t fileSize = 0;
    if (!handle || !SizeOf(handle.Get(), fileSize)) return PrepareResult::kUnreadable;
    file.hash = HashFileOfSize(handle.Get(), fileSize);
    if (file.hash == 0) return fileSize == 0 ? PrepareResult::kEmpty : PrepareResult::kUnreadable;

    wchar_t extension[kExtensionChars + 1];
    UpperExtension(widePath, extension, kExtensionChars + 1);
    TagValues& t = file.tags;
    for (const TagReaderEntry& entry : kTagReaders) {
        if (entry.extension && wcscmp(entry.extension, extension) != 0) continue;
        const bool done =
            entry.fromOpenFile
                ? entry.fromOpenFile(handle.Get(), fileSize, t.title, t.artist, t.album, kTagTextSize, t.year, &t.genre,
                                     &t.track)
                : entry.reader(widePath, t.title, t.artist, t.album, kTagTextSize, t.year, &t.genre, &t.track);
        if (done) break;
    }
    NormalizeTagText(t.title, t.artist, t.album, kTagTextSize);
    return PrepareResult::kReady;
}
