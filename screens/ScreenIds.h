#pragma once
// Window classes, messages and control ids of the library screens and the settings screen.
#include <windows.h>
#include "resources/ResourceIds.h"

#define RVIX_MDDB_CLASS L"RVIX_MDDB"
#define RVIX_SRTD_CLASS L"RVIX_SRTD"
#define RVIX_PLLST_CLASS L"RVIX_PLLST"
#define RVIX_STTNGS_CLASS L"RVIX_STTNGS"
#define RVIX_SELDIR_CLASS L"RVIX_SELDIR"

// The folder selection screen's messages (SELDIR_) are in the program's message map.
#include "base/Messages.h"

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

// Icons the screens load, by what they mean on the screens.
enum ScreenIcons : int {
    kIconAlbum = IDI_PLAYLISTS,
    kIconTitle = IDI_TUNER,
    kIconKeyboard = IDI_KEYBOARD,
    kIconNow = IDI_NOW,
    kIconNext = IDI_NEXT,
    kIconQueue = IDI_QUEUE,
    kIconRecycle = IDI_RECYCLE,
    kIconArtist = IDI_ARTIST,
    kIconPower = IDI_POWER,
    kIconCancel = IDI_CANCEL,
    kIconAddFolder = IDI_FOLDER_SEARCH,
    kIconRescan = IDI_FOLDER_RESCAN,
    kIconFile = IDI_FOLDER_FILE,
    kIconAll = IDI_ALL,
};

constexpr int kScreenItemHeight = 24;
