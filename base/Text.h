#pragma once
#include <string>

// Every narrow text of the program (paths, tag texts, the databases' texts, the
// configuration's) is UTF-8; the user interface and the file system calls are UTF-16.
// Conversions name UTF-8 themselves rather than rely on the process code page, which only
// the program's manifest sets.
std::wstring WidenUtf8(const char* text);
std::wstring WidenUtf8(const std::string& text);
std::string NarrowUtf8(const wchar_t* text);
std::string NarrowUtf8(const std::wstring& text);
