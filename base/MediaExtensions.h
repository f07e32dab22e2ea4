#pragma once
// The file kinds the program takes, by extension: the scanner decides with them what a
// library file is, and the player what kind of graph a title needs.
#include <cstddef>

constexpr int kExtensionChars = 19;  // longer extensions are none of ours
constexpr int kAudioExtensionCount = 11;
constexpr int kVideoExtensionCount = 9;
extern const wchar_t* const kAudioExtensions[kAudioExtensionCount];
extern const wchar_t* const kVideoExtensions[kVideoExtensionCount];

// True when the text after the last "." of the name is one of the video (video true) or
// audio (video false) extensions, in any letter case.
bool IsMediaExtension(const wchar_t* fileName, bool video);

// The extension after the last "." of a path, at most 19 characters, in upper case; empty
// when there is none.
void UpperExtension(const wchar_t* path, wchar_t* extension, int size);
