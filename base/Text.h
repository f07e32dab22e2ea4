#pragma once
#include <string>

// The databases hold 8-bit text in the ANSI code page; the user interface is UTF-16.
std::wstring WidenAnsi(const char* text);
std::wstring WidenAnsi(const std::string& text);
std::string NarrowAnsi(const wchar_t* text);
std::string NarrowAnsi(const std::wstring& text);
