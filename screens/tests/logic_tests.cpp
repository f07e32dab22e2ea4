// The screens' rules without windows: folder items and paths, option rows and their buttons,
// the status line, the settings layout, the result rows' colours and the sorted lists' texts.
#include "controls/ControlIds.h"
#include "library/MediaRecord.h"
#include "screens/FolderScreen.h"
#include "screens/ResultRows.h"
#include "screens/SearchScreen.h"
#include "screens/SettingsScreen.h"
#include "screens/SortedListsScreen.h"
#include "gtest/gtest.h"

namespace {

// Builds a find-data record with only the attributes and the name set and every other field
// zeroed, which is all the folder item rule reads here.
WIN32_FIND_DATAW Entry(const wchar_t* name, DWORD attributes) {
    WIN32_FIND_DATAW e = {};
    e.dwFileAttributes = attributes;
    wcscpy(e.cFileName, name);
    return e;
}

// Each case pairs a directory entry with the list item it must give, or with null when the entry
// must be left out.
TEST(FolderPick, OnlyVisibleFoldersAreListed) {
    const struct {
        const wchar_t* name;
        DWORD attributes;
        const wchar_t* item;  // null: not listed
    } cases[] = {
        {L"Rock", FILE_ATTRIBUTE_DIRECTORY, L"  Rock"},
        {L"..", FILE_ATTRIBUTE_DIRECTORY, L"Parent folder"},
        {L".", FILE_ATTRIBUTE_DIRECTORY, nullptr},
        {L"song.mp3", FILE_ATTRIBUTE_ARCHIVE, nullptr},
        {L"Hidden", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN, nullptr},
        {L"System", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_SYSTEM, nullptr},
        {L"Temp", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_TEMPORARY, nullptr},
        {L"Away", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_OFFLINE, nullptr},
        {L"Pop", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY, L"  Pop"},
    };
    // Each case is checked on its own, and a failure is labelled with the entry's name.
    for (const auto& c : cases) {
        std::wstring item;
        bool listed = folderpick::ItemForEntry(Entry(c.name, c.attributes), &item);
        // ItemForEntry's result says whether the entry is listed. A folder gets two leading
        // blanks, and ".." becomes "Parent folder". The ".", plain files and folders marked
        // hidden, system, temporary or offline are dropped, while a read-only folder is still
        // listed.
        EXPECT_EQ(listed, c.item != nullptr) << c.name;
        if (c.item) {
            EXPECT_EQ(item, c.item);
        }
    }
}

TEST(FolderPick, SelectionPathsAndStartFolder) {
    // The two leading blanks are stripped and the name is joined to the current path with a
    // backslash.
    EXPECT_EQ(folderpick::PathForItem(L"D:\\Music", L"  Rock"), L"D:\\Music\\Rock");
    // "Parent folder" drops the last part of the path, so D:\Music\Rock gives D:\Music.
    EXPECT_EQ(folderpick::PathForItem(L"D:\\Music\\Rock", L"Parent folder"), L"D:\\Music");
    // A folder whose name begins with P is still a folder: its item begins with blanks.
    EXPECT_EQ(folderpick::PathForItem(L"D:\\Music", L"  Pop"), L"D:\\Music\\Pop");
    // The start folder is the parent of the folder added last, so the siblings of the folder added
    // before are listed.
    EXPECT_EQ(folderpick::StartFolder(L"D:\\Music\\Rock"), L"D:\\Music");
    // A path with no backslash has no parent and comes back unchanged.
    EXPECT_EQ(folderpick::StartFolder(L"Music"), L"Music");
}

// The option table ends at the first row whose flags are zero, and each row before it must have a
// flag set with no conflict.
TEST(SettingsOptions, TableRowsTextsAndButtons) {
    using namespace settings;
    int rows = 0;
    const OptionRow* spectrum = nullptr;
    const OptionRow* popup = nullptr;
    const OptionRow* deleteDb = nullptr;
    for (const OptionRow* row = Options(); row->flags; ++row, ++rows) {
        EXPECT_EQ(FlagConflict(row->flags), nullptr) << rows;
        // Rows are found by their key where they have one. The delete row is found by its on-text,
        // because a row's key may be null.
        if (row->key && std::string(row->key) == "Spectrum") spectrum = row;
        if (row->key && std::string(row->key) == "Popup") popup = row;
        if (std::wstring(row->textOn) == L"Delete database") deleteDb = row;
    }
    // The table holds ten rows before its end row.
    EXPECT_EQ(rows, 10);
    ASSERT_TRUE(spectrum && popup && deleteDb);
    // For a yes/no row, RowText picks its text by the stored value, 0 or 1.
    EXPECT_STREQ(RowText(*popup, 0), L"No popup window for next song");
    EXPECT_STREQ(RowText(*popup, 1), L"Show a popup window for next song");
    // An exec row shows the same text at value 0.
    EXPECT_STREQ(RowText(*deleteDb, 0), L"Delete database");
    // The third row's text keeps its inch mark as a plain quote character.
    EXPECT_EQ(Options()[2].textOn, std::wstring(L"Video is adjusted for 7\" widescreen monitor"));

    // At 0, a yes/no row enables ON and disables OFF; at 1 it is the other way round, so the
    // button for the current value can't be pressed.
    OptionButtons off = ButtonsFor(*popup, 0);
    EXPECT_EQ(std::make_pair(off.onLatch, off.offLatch), std::make_pair(int(kLatchNormal), int(kLatchDisabled)));
    OptionButtons on = ButtonsFor(*popup, 1);
    EXPECT_EQ(std::make_pair(on.onLatch, on.offLatch), std::make_pair(int(kLatchDisabled), int(kLatchNormal)));
    // The spectrum row is shown only: both buttons stay disabled at either value.
    for (int value : {0, 1}) {
        OptionButtons ro = ButtonsFor(*spectrum, value);
        EXPECT_EQ(std::make_pair(ro.onLatch, ro.offLatch), std::make_pair(int(kLatchDisabled), int(kLatchDisabled)));
    }
    // An exec row has one action: ON reads "OK", OFF has no text and stays disabled.
    OptionButtons exec = ButtonsFor(*deleteDb, 0);
    EXPECT_STREQ(exec.onText, L"OK");
    EXPECT_STREQ(exec.offText, L"");
    EXPECT_EQ(std::make_pair(exec.onLatch, exec.offLatch), std::make_pair(int(kLatchNormal), int(kLatchDisabled)));

    // FlagConflict names the first clash it finds in a flag combination, and it is null when there
    // is none.
    EXPECT_STREQ(FlagConflict(OPT_CONFIG | OPT_EXEC), L"Exec parameter not possible with database entry");
    EXPECT_STREQ(FlagConflict(OPT_FUNCTION | OPT_YESNO), L"Yes/no parameter not possible with function entry");
}

TEST(SettingsOptions, StatusLineFormat) {
    // The format is "<added> files added, <updated> updated", then "\n\r", then the folder. An
    // empty folder leaves the text ending at "\n\r".
    EXPECT_EQ(settings::StatusText(0, 0, L""), L"0 files added, 0 updated\n\r");
    // 4000000000 is above the largest signed 32-bit value, and it still prints in full.
    EXPECT_EQ(settings::StatusText(4000000000ul, 7, L"C:\\Music\\Rock"),
              L"4000000000 files added, 7 updated\n\rC:\\Music\\Rock");
    // The files a walk skipped, with the reason most of them had, only when there are any.
    EXPECT_EQ(settings::StatusText(301, 0, L"D:\\Music", 1699, SkipReasonText(FileOutcome::kNoSpace)),
              L"301 files added, 0 updated, 1699 skipped (no space)\n\rD:\\Music");
    // A single skipped file is written as "1 skipped" with its reason in brackets.
    EXPECT_EQ(settings::StatusText(3, 2, L"", 1, SkipReasonText(FileOutcome::kPathTooLong)),
              L"3 files added, 2 updated, 1 skipped (path too long)\n\r");
    // With no skipped files, the skipped part is left out even though a reason is given.
    EXPECT_EQ(settings::StatusText(3, 2, L"", 0, SkipReasonText(FileOutcome::kUnreadable)),
              L"3 files added, 2 updated\n\r");
}

TEST(SettingsLayout, FormulasOfTheControlTable) {
    // B = 48 and a 800 x 552 screen: H/2 - B - 2 = 226, nine whole rows of 24.
    settings::Layout l = settings::ComputeLayout(800, 552, 48);
    // With 226 room, nine rows of 24 fit: D = 9 × 24 + 2 = 218, and E = (216 + 3) / 3 = 73.
    EXPECT_EQ(l.D, 9 * 24 + 2);
    EXPECT_EQ(l.E, (9 * 24 + 3) / 3);
    EXPECT_EQ(l.options.w, 800 - 144);
    // The options list ends at half the height, 552 / 2 = 276, minus B = 48, so its height is 228.
    EXPECT_EQ(l.options.h, 276 - 48);
    EXPECT_EQ(l.on.x, 800 - 288);
    EXPECT_EQ(l.off.x, 800 - 216);
    // The ON button starts at the same height as row D.
    EXPECT_EQ(l.on.y, l.D);
    EXPECT_EQ(l.quit.x, 800 - 120);
    EXPECT_EQ(l.logo.x, 800 - 127);
    EXPECT_EQ(l.folders.x, 48);
    // The folder list starts at half the screen height, 276.
    EXPECT_EQ(l.folders.y, 276);
    // The rescan button sits two E steps below the folder list's top: 276 + 146 = 422.
    EXPECT_EQ(l.rescan.y, 276 + 2 * l.E);
    EXPECT_EQ(l.description.y, l.D - 1);
    EXPECT_EQ(l.description.w, 800 - 288 - 1);
    // The status line starts B above the bottom, at 504, and spans the width less B, which is 752.
    EXPECT_EQ(l.status.y, 552 - 48);
    EXPECT_EQ(l.status.w, 800 - 48);
    EXPECT_EQ(l.idle.x, 800 - 48);
    // The description box ends above the folder list.
    EXPECT_LE(l.description.y + l.description.h, l.folders.y);
}

TEST(ResultRowsColours, ItemsAndFreeRowsAlternate) {
    using resultrows::ItemFill;
    // Even items: blue-grey cell, white rest; odd: all blue-grey; black text.
    EXPECT_TRUE(ItemFill(0, false, false).cellBlueGrey && !ItemFill(0, false, false).restBlueGrey);
    // The third argument chooses the sorted list's colours over the search's. Unselected, an odd
    // row is blue-grey throughout in both screens.
    EXPECT_TRUE(ItemFill(1, false, true).cellBlueGrey && ItemFill(1, false, true).restBlueGrey);
    EXPECT_FALSE(ItemFill(1, false, false).whiteText);
    // Selected: the search keeps its number cell blue-grey, the sorted list is black throughout.
    EXPECT_TRUE(ItemFill(3, true, false).cellBlueGrey && ItemFill(3, true, false).restBlack);
    // With the sorted list's colours, a selected row loses its blue-grey number cell and its text
    // turns white.
    EXPECT_FALSE(ItemFill(3, true, true).cellBlueGrey);
    EXPECT_TRUE(ItemFill(3, true, true).whiteText);
    // Rows below the last item keep alternating: even rows are white and odd rows are blue-grey.
    EXPECT_FALSE(resultrows::FreeFill(4).restBlueGrey);
    EXPECT_TRUE(resultrows::FreeFill(5).restBlueGrey);
}

TEST(SortedTexts, FileEntriesShowTheirNameAndLevelsTheirIcon) {
    // A file entry shows only the name after the last backslash of its path.
    EXPECT_EQ(sorted::ShownText(L"C:\\Music\\Rock\\a.mp3", LE_FILE | LE_LEVELTEXT), L"a.mp3");
    // A non-file entry keeps its backslash, because the text is a name and not a path.
    EXPECT_EQ(sorted::ShownText(L"AC\\DC", LE_ARTIST | LE_LEVELTEXT), L"AC\\DC");
    // The icon is chosen by level, and the LE_LEVELTEXT bit set alongside LE_TITLE still gives the
    // title's icon. The root level has none, which is 0.
    EXPECT_EQ(sorted::LevelIcon(LE_TITLE | LE_LEVELTEXT), 105);
    EXPECT_EQ(sorted::LevelIcon(LE_ARTIST), 213);
    EXPECT_EQ(sorted::LevelIcon(LE_ALBUM), 102);
    EXPECT_EQ(sorted::LevelIcon(LE_FILE), 234);
    EXPECT_EQ(sorted::LevelIcon(LE_ROOT), 0);
}

TEST(SearchHint, ShortTextsOnlyWithTheLimit) {
    // With the limit on (second argument 1), a text of 0 to 2 characters shows the hint and a text
    // of 3 does not. With the limit off, even an empty text gets no hint.
    EXPECT_TRUE(search::ShowsHint(0, 1));
    EXPECT_TRUE(search::ShowsHint(2, 1));
    EXPECT_FALSE(search::ShowsHint(3, 1));
    EXPECT_FALSE(search::ShowsHint(0, 0));
}

}  // namespace
