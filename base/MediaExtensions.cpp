/*
 * Holds the two extension tables and matches a file name against them. IsMediaExtension rejects
 * names without a dot or with too long an extension, then has UpperExtension copy and upper-case
 * the extension, and compares it exactly with each entry of the audio or video table.
 */
#include "base/MediaExtensions.h"
#include <windows.h>
#include <cwchar>

const wchar_t* const kAudioExtensions[kAudioExtensionCount] = {
    L"MPA", L"MP1", L"MP2", L"MP3", L"WAV", L"SND", L"AIF", L"AIFF", L"AIFC", L"AU", L"WMA",
};
const wchar_t* const kVideoExtensions[kVideoExtensionCount] = {
    L"AVI", L"MPG", L"MPE", L"M1V", L"MPEG", L"ASF", L"WMV", L"MOV", L"QT",
};

void UpperExtension(const wchar_t* path, wchar_t* extension, int size) {
    if (size <= 0) return;
    extension[0] = L'\0';
    const wchar_t* dot = path ? wcsrchr(path, L'.') : nullptr;
    if (!dot) return;
    // At most kExtensionChars characters are copied, and one place is kept for the terminator;
    // with size 4 and "song.flac" the result is "FLA".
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
    // The length check above guarantees the whole extension fits here, so wcscmp sees it uncut.
    UpperExtension(fileName, extension, kExtensionChars + 1);
    const wchar_t* const* list = video ? kVideoExtensions : kAudioExtensions;
    int count = video ? kVideoExtensionCount : kAudioExtensionCount;
    for (int i = 0; i < count; ++i)
        if (wcscmp(extension, list[i]) == 0) return true;
    return false;
}
