#pragma once
// RVIX_SELDIR: the folder selection popup. It lists the subfolders of one folder at a time,
// one directory entry per posted message, and posts the chosen path to its owner as
// SELDIR_CHOSEN (a GlobalAlloc'ed wide string the owner frees).
#include <windows.h>
#include <string>

// 1 when the class is registered afterwards (also when it was before), 0 when it cannot be.
int RegisterFolderScreenClass(HINSTANCE instance);

// Opens the popup over `owner` (its window rectangle inset by 3B/2, 2B shorter) and tells it
// where to start: in the parent of `lastAdded` when that is not empty.
HWND OpenFolderScreen(HINSTANCE instance, HWND owner, int unitB, const wchar_t* lastAdded);

// The folder logic without windows.
namespace folderpick {
constexpr int kPathChars = 260;
extern const wchar_t kParentItem[];
// The list item of one directory entry; false when the entry is not listed (files, ".",
// hidden, system, temporary and offline folders).
bool ItemForEntry(const WIN32_FIND_DATAW& entry, std::wstring* item);
// The path a selected item stands for, seen from the current folder.
std::wstring PathForItem(const std::wstring& current, const std::wstring& item);
// The start folder offered after `lastAdded` was chosen: its parent, or itself without a
// backslash. Empty when nothing was added.
std::wstring StartFolder(const std::wstring& lastAdded);
}  // namespace folderpick
