#pragma once
// Window classes, messages and control ids of the library screens and the settings screen.
#include <windows.h>

#define RVIX_MDDB_CLASS L"RVIX_MDDB"
#define RVIX_SRTD_CLASS L"RVIX_SRTD"
#define RVIX_PLLST_CLASS L"RVIX_PLLST"
#define RVIX_STTNGS_CLASS L"RVIX_STTNGS"
#define RVIX_SELDIR_CLASS L"RVIX_SELDIR"
#define RVIX_REMOVE_CLASS L"RVIX_REMOVE"

// Messages of the folder selection screen; SELDIR_CHOSEN goes to its owner.
enum : UINT {
    SELDIR_LIST = WM_USER + 9,
    SELDIR_NEXT = WM_USER + 10,
    SELDIR_CHOSEN = WM_USER + 12,
    SELDIR_SETSTART = WM_USER + 27,
};

// The remove dialog's answer to its owner (the player): wParam 0 cancel, 1 remove, 2 delete.
constexpr UINT PM_REMOVERESULT_MSG = WM_USER + 15;

enum SearchIds : int {
    kSearchKeyboardButton = 1501,
    kSearchEdit = 1301,
    kSearchAll = 1413,
    kSearchNow = 1406,
    kSearchNext = 1407,
    kSearchQueue = 1408,
    kSearchList = 1505,
};

enum SortedIds : int {
    kSortedArtists = 1401,
    kSortedAlbums = 1402,
    kSortedTitles = 1403,
    kSortedLeft = 1404,
    kSortedOpen = 1409,
    kSortedNow = 1406,
    kSortedNext = 1407,
    kSortedQueue = 1408,
    kSortedRight = 1405,
};

enum SettingsIds : int {
    kSettingsOptions = 2008,
    kSettingsOn = 2009,
    kSettingsOff = 2010,
    kSettingsQuit = 1803,
    kSettingsLogo = 2007,
    kSettingsFolders = 1806,
    kSettingsAddFolder = 1807,
    kSettingsRemoveFolder = 1809,
    kSettingsRescan = 1810,
    kSettingsIdle = 1802,
};

enum FolderIds : int {
    kFolderList = 2002,
    kFolderCurrent = 2006,
    kFolderPath = 2001,
    kFolderGo = 2005,
    kFolderOk = 2003,
    kFolderCancel = 2004,
};

enum RemoveIds : int {
    kRemoveTitle = 2001,
    kRemoveRemove = 2005,
    kRemoveDelete = 2003,
    kRemoveCancel = 2004,
};

// Icons the screens load by number.
enum ScreenIcons : int {
    kIconAlbum = 102,
    kIconTitle = 105,
    kIconKeyboard = 111,
    kIconNow = 209,
    kIconNext = 210,
    kIconQueue = 211,
    kIconRecycle = 212,
    kIconArtist = 213,
    kIconPower = 214,
    kIconCancel = 215,
    kIconAddFolder = 231,
    kIconRescan = 233,
    kIconFile = 234,
    kIconAll = 251,
};

constexpr int kScreenItemHeight = 24;
