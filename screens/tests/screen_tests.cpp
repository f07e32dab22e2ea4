// The screens in their windows, driven through their controls' notifications, with a real
// library and a stand-in main window that receives what would go to the player.
#include <memory>
#include "base/Messages.h"
#include "base/Text.h"
#include "controls/ControlIds.h"
#include "library/tests/TestList.h"
#include "scanner/Scanner.h"
#include "playback/RemoveDialog.h"
#include "screens/FolderScreen.h"
#include "screens/ScreenFactories.h"
#include "screens/ScreenIds.h"
#include "screens/SearchScreen.h"
#include "screens/SettingsScreen.h"
#include "screens/SortedListsScreen.h"
#include "screens/tests/ScreensTest.h"

namespace {

// Widens each byte on its own into one wide character. The paths here are built from the fixture's
// folder and plain ASCII names.
std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// ---- folder selection ---------------------------------------------------------------------

class FolderScreenTest : public ScreenFixture {
protected:
    // Builds a Music folder with Rock, Jazz, Hidden and System, a Live folder inside Rock and an
    // empty song.mp3 file. Hidden and System then get the attributes that must keep them out of
    // the list.
    void SetUp() override {
        ScreenFixture::SetUp();
        // The folder screen's window class must be registered before OpenFolderScreen can create
        // the window.
        RegisterFolderScreenClass(GetModuleHandleW(nullptr));
        music = folder.Path() + "\\Music";
        CreateDirectoryA(music.c_str(), nullptr);
        for (const char* name : {"Rock", "Jazz", "Hidden", "System"})
            CreateDirectoryA((music + "\\" + name).c_str(), nullptr);
        CreateDirectoryA((music + "\\Rock\\Live").c_str(), nullptr);
        SetFileAttributesA((music + "\\Hidden").c_str(), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN);
        SetFileAttributesA((music + "\\System").c_str(), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_SYSTEM);
        // The file is created only so that the listing has a non-folder entry to leave out. Its
        // handle is closed at once.
        HANDLE f = CreateFileA((music + "\\song.mp3").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        CloseHandle(f);
    }
    // Opens the screen as the settings screen does, starting from a folder added before.
    HWND Open(const std::string& lastAdded) {
        HWND screen = OpenFolderScreen(GetModuleHandleW(nullptr), main->Window(), 48, Wide(lastAdded).c_str());
        // The items arrive while messages are pumped. The test waits up to 3000 ms for at least
        // three of them (the two visible siblings and "Parent folder"), then pumps 50 ms more for
        // any that come late.
        PumpUntil([&] { return Items(Child(screen, kFolderList)).size() >= 3; }, 3000);
        PumpFor(50);
        return screen;
    }
    // Sorting a copy makes the comparisons independent of the order in which the screen adds the
    // items.
    std::vector<std::wstring> Sorted(HWND screen) {
        auto items = Items(Child(screen, kFolderList));
        std::sort(items.begin(), items.end());
        return items;
    }
    std::string music;
};

TEST_F(FolderScreenTest, ListsSubfoldersOnlyAndStepsDownAndUp) {
    HWND screen = Open(music + "\\Rock");
    ASSERT_TRUE(screen);
    // Started in the parent of the folder added last: its siblings are listed, files and
    // hidden or system folders are not.
    EXPECT_EQ(Sorted(screen), (std::vector<std::wstring>{L"  Jazz", L"  Rock", L"Parent folder"}));
    // The path field shows the folder being listed, and OK stays disabled until an item is
    // selected.
    EXPECT_EQ(Text(Child(screen, kFolderPath)), Wide(music));
    EXPECT_EQ(Latch(screen, kFolderOk), kLatchDisabled);

    auto items = Items(Child(screen, kFolderList));
    // Select takes a position in the list's own order, so Rock is looked up in the unsorted items.
    int rock = static_cast<int>(std::find(items.begin(), items.end(), L"  Rock") - items.begin());
    Select(screen, kFolderList, rock);
    // Selecting a folder puts its full path in the path field and enables OK.
    EXPECT_EQ(Text(Child(screen, kFolderPath)), Wide(music + "\\Rock"));
    EXPECT_EQ(Latch(screen, kFolderOk), kLatchNormal);
    // GO steps into the selected folder. Rock holds only Live, so the refill is complete at two
    // items.
    Click(screen, kFolderGo);
    PumpUntil([&] { return Items(Child(screen, kFolderList)).size() == 2; }, 3000);
    PumpFor(50);
    EXPECT_EQ(Sorted(screen), (std::vector<std::wstring>{L"  Live", L"Parent folder"}));

    items = Items(Child(screen, kFolderList));
    int parent = static_cast<int>(std::find(items.begin(), items.end(), L"Parent folder") - items.begin());
    // Selecting "Parent folder" sets the path back to Music without stepping up.
    Select(screen, kFolderList, parent);
    EXPECT_EQ(Text(Child(screen, kFolderPath)), Wide(music));
    // Neither OK nor Cancel was pressed, so the window is destroyed here.
    DestroyWindow(screen);
}

TEST_F(FolderScreenTest, OkPostsTheTypedPathAndCancelNothing) {
    HWND screen = Open(music + "\\Rock");
    // OK sends whatever the path field holds, even a folder that does not exist.
    SetWindowTextW(Child(screen, kFolderPath), L"Q:\\Not\\There");
    Click(screen, kFolderOk);
    MSG m;
    // The choice is posted to the main window, not sent, so it waits in the queue. Its lParam is a
    // GlobalAlloc block that the receiver frees.
    ASSERT_TRUE(PeekMessageW(&m, main->Window(), SELDIR_CHOSEN, SELDIR_CHOSEN, PM_REMOVE));
    auto* chosen = reinterpret_cast<wchar_t*>(m.lParam);
    EXPECT_STREQ(chosen, L"Q:\\Not\\There");
    // wParam counts the characters including the terminator: the 12 of "Q:\Not\There" plus one,
    // which is 13.
    EXPECT_EQ(m.wParam, wcslen(L"Q:\\Not\\There") + 1);
    GlobalFree(chosen);
    // Pumping lets the screen's close arrive, so the window is gone after OK.
    PumpFor(100);
    EXPECT_FALSE(IsWindow(screen));

    screen = Open(music + "\\Rock");
    Click(screen, kFolderCancel);
    PumpFor(100);
    EXPECT_FALSE(IsWindow(screen));
    // Cancel closes the screen without posting any choice.
    EXPECT_FALSE(PeekMessageW(&m, main->Window(), SELDIR_CHOSEN, SELDIR_CHOSEN, PM_REMOVE));
}

// ---- search -------------------------------------------------------------------------------

class SearchTest : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        // Five titles match "ocean" through both their titles and their paths. With Quartz and the
        // two Odd titles, the library holds eight.
        for (int i = 0; i < 5; ++i) {
            std::string n = std::to_string(i);
            AddTitle("Harbor Lights", "Coast", ("Ocean Drive " + n).c_str(), ("C:\\lib\\ocean" + n + ".mp3").c_str());
        }
        AddTitle("Signal", "Tide", "Quartz", "C:\\lib\\quartz.mp3");
        // The second Odd title would match "100%" and "a_b" if % and _ acted as wildcards, so
        // literal matching must find only the first.
        AddTitle("Odd", "Marks", "It's 100% a_b", "C:\\lib\\odd.mp3");
        AddTitle("Odd", "Marks", "It is 1000 aXb", "C:\\lib\\odd2.mp3");
    }
    void Open() {
        // The factory returns a Screen, which is cast back so the test can read its window and
        // call show.
        screen.reset(static_cast<SearchScreen*>(CreateSearchScreen(&context)));
        window = screen->Window();
        screen->show(1);
        // The first fill runs from a timer, so the pump gives it 200 ms to happen.
        PumpFor(200);
    }
    // The results are read right after this call, so the list is refilled while the edit's change
    // notification is handled, inside SetWindowText.
    void Type(const wchar_t* text) { SetWindowTextW(Child(window, kSearchEdit), text); }
    std::vector<std::wstring> Results() { return Items(Child(window, kSearchList)); }
    void TearDown() override {
        screen.reset();
        ScreenFixture::TearDown();
    }
    std::unique_ptr<SearchScreen> screen;
    HWND window = nullptr;
};

TEST_F(SearchTest, LimitShowsHintUntilThreeCharacters) {
    // The limit is stored before the screen opens, because the screen reads it when it is shown.
    store->SetConfigBool("SearchLimit", 1);
    Open();
    EXPECT_EQ(main->registered[kSlotSearch], window);
    // The first fill (timer) found the empty text: only the hint.
    EXPECT_EQ(Results(), std::vector<std::wstring>{search::kHint});
    Type(L"oc");
    // Two characters are still below the limit, yet ALL stays enabled while the hint is listed.
    EXPECT_EQ(Results(), std::vector<std::wstring>{search::kHint});
    EXPECT_EQ(Latch(window, kSearchAll), kLatchNormal);
    Type(L"oce");
    // At three characters the five ocean titles are listed.
    EXPECT_EQ(Results().size(), 5u);
    Type(L"zzz");
    // A text that matches nothing leaves the list empty, with no hint.
    EXPECT_TRUE(Results().empty());
}

TEST_F(SearchTest, WithoutLimitAnEmptyTextListsEverything) {
    Open();
    // Without the limit, an empty text lists all eight titles.
    EXPECT_EQ(Results().size(), 8u);
}

TEST_F(SearchTest, QuotesPercentAndUnderscoreMatchLiterally) {
    Open();
    Type(L"100%");
    EXPECT_EQ(Results().size(), 1u);
    Type(L"a_b");
    EXPECT_EQ(Results().size(), 1u);
    Type(L"It's");
    EXPECT_EQ(Results().size(), 1u);
    // A text shaped like SQL finds nothing, and the table keeps its eight titles, so the text is
    // only ever matched as a value.
    Type(L"'; DROP TABLE Tmedia; --");
    EXPECT_TRUE(Results().empty());
    EXPECT_EQ(LibScalar("SELECT COUNT(*) FROM Tmedia WHERE id<>0;"), "8");
    // No message box appeared during any of the searches.
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(SearchTest, PlayButtonsSendCopiesAndNextCountsUp) {
    Open();
    Type(L"ocean");
    // NOW is disabled while nothing is selected.
    EXPECT_EQ(Latch(window, kSearchNow), kLatchDisabled);
    Click(window, kSearchNext);  // nothing selected: nothing sent
    EXPECT_TRUE(main->player.empty());
    for (int i = 0; i < 3; ++i) {
        // After each NEXT the button disables itself until the next selection. The three sends
        // insert at positions 0, 1 and 2, so each goes after the one before.
        Select(window, kSearchList, i);
        EXPECT_EQ(Latch(window, kSearchNext), kLatchNormal);
        Click(window, kSearchNext);
        EXPECT_EQ(Latch(window, kSearchNext), kLatchDisabled);
    }
    // NOW and QUEUE on the same row send the same record, as a play-now and a queue-add.
    Select(window, kSearchList, 4);
    Click(window, kSearchNow);
    Click(window, kSearchQueue);
    ASSERT_EQ(main->player.size(), 5u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(main->player[i].msg, UINT(PM_QUEUEINSERT));
        EXPECT_EQ(main->player[i].position, WPARAM(i));
        EXPECT_GT(main->player[i].id, 0);
    }
    EXPECT_EQ(main->player[3].msg, UINT(PM_PLAYNOW));
    EXPECT_EQ(main->player[4].msg, UINT(PM_QUEUEADD));
    EXPECT_EQ(main->player[3].id, main->player[4].id);

    // Shown again: NEXT starts at the head once more.
    screen->show(0);
    screen->show(1);
    Select(window, kSearchList, 0);
    Click(window, kSearchNext);
    EXPECT_EQ(main->player.back().position, WPARAM(0));
}

TEST_F(SearchTest, AllQueuesResultsAtTheHeadInListOrder) {
    Open();
    Type(L"ocean");
    HWND list = Child(window, kSearchList);
    std::vector<int> listed;
    for (int i = 0; i < 5; ++i)
        listed.push_back(reinterpret_cast<MediaRecord*>(SendMessageW(list, LB_GETITEMDATA, i, 0))->id);
    Click(window, kSearchAll);
    ASSERT_EQ(main->player.size(), 5u);
    // Each goes to position 0, last item first: the queue ends up in list order.
    std::vector<int> queue;
    for (const PlayerMessage& m : main->player) {
        EXPECT_EQ(m.msg, UINT(PM_QUEUEINSERT));
        EXPECT_EQ(m.position, WPARAM(0));
        // Putting each id at the front undoes the order of sending. The result equals the list
        // only if the last row was sent first.
        queue.insert(queue.begin(), m.id);
    }
    EXPECT_EQ(queue, listed);
    // After ALL, every play button is disabled.
    for (int id : {kSearchAll, kSearchNow, kSearchNext, kSearchQueue}) EXPECT_EQ(Latch(window, id), kLatchDisabled);
}

// The list as the screen fills it from memory holds exactly the rows, texts and records the
// statement gives, in the order a sorted list gives them added one by one.
TEST_F(SearchTest, ListAsFilledIsTheStatementsRowsInTheSortedListsOrder) {
    // Triples of artist, title and album that differ only in case, accents, punctuation or
    // emptiness. Each is added three times, so 48 titles go into the library.
    const char* const names[][3] = {
        {"band", "Song", "A"},   {"Band", "song", "A"},   {"BAND", "Song", "A"},   {"B\xe4nd", "Song", "A"},
        {"Band", "Song", "A"},   {"Band", "Song", "A"},   {"Band", "Song", "B"},   {"Co-op", "Tune", "A"},
        {"Coop", "Tune", "A"},   {"Band", "It's", "A"},   {"Band", "Its", "A"},    {"\xc9lan", "Elan", "A"},
        {"elan", "\xe9lan", "A"}, {"", "Song", "A"},       {"Band", "", "A"},        {"band", "Song", "A"},
    };
    int n = 0;
    for (const auto& name : names)
        for (int copy = 0; copy < 3; ++copy, ++n)
            AddTitle(name[0], name[2], name[1], ("C:\\lib\\same " + std::to_string(n) + ".mp3").c_str());
    // The search is prepared before the screen opens, as the screen's first fill uses it.
    store->PrepareSearch();
    Open();
    HWND list = Child(window, kSearchList);
    struct Row {
        std::wstring text;
        MediaRecord record;
        // Two rows are equal only when their texts match and every byte of their records matches.
        bool operator==(const Row& o) const { return text == o.text && !memcmp(&record, &o.record, sizeof record); }
    };
    auto rows = [](HWND l) {
        std::vector<Row> out;
        const std::vector<std::wstring> texts = Items(l);
        for (size_t i = 0; i < texts.size(); ++i) {
            const auto* record = reinterpret_cast<const MediaRecord*>(SendMessageW(l, LB_GETITEMDATA, i, 0));
            // A row without item data is compared as a default record.
            out.push_back({texts[i], record ? *record : MediaRecord{}});
        }
        return out;
    };
    for (const wchar_t* typed : {L"", L"so", L"band", L"co", L"\xe9", L"it", L"lib"}) {
        Type(typed);
        // The expected list is a sorted list box that the statement fills one row at a time.
        TestList byStatement(true, LBS_SORT);
        store->SearchTitlesByStatement(typed, byStatement.Get());
        const std::vector<Row> expected = rows(byStatement.Get());
        // Each typed text must find something, so the comparison is never between two empty lists.
        EXPECT_FALSE(expected.empty()) << NarrowUtf8(typed);
        EXPECT_EQ(Items(list), Items(byStatement.Get())) << NarrowUtf8(typed);
        EXPECT_TRUE(rows(list) == expected) << NarrowUtf8(typed) << ": the records differ";
    }
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(SearchTest, KeyboardButtonWritesTheSettingAndSettingsChangeIsApplied) {
    Open();
    HWND list = Child(window, kSearchList);
    RECT without;
    GetWindowRect(list, &without);
    // The keyboard button stores the setting, latches, and shrinks the list by more than 100
    // pixels to make room.
    Click(window, kSearchKeyboardButton);
    EXPECT_EQ(store->GetConfigBool("OnScreenKeyboard"), 1);
    EXPECT_EQ(Latch(window, kSearchKeyboardButton), 1);
    RECT with;
    GetWindowRect(list, &with);
    EXPECT_LT(with.bottom - with.top, without.bottom - without.top - 100);
    // Changed elsewhere (the settings screen): applied at the next show.
    store->SetConfigBool("OnScreenKeyboard", 0);
    // A value stored elsewhere is applied only when the screen is hidden and shown again.
    screen->show(0);
    screen->show(1);
    EXPECT_EQ(Latch(window, kSearchKeyboardButton), 0);
}

// ---- sorted lists -------------------------------------------------------------------------

class SortedTest : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        AddTitle("Blue Coast", "Harbor", "First Light", "C:\\lib\\a1.mp3");
        AddTitle("Blue Coast", "Harbor", "Second Tide", "C:\\lib\\a2.mp3");
        AddTitle("Blue Coast", "River", "Third Signal", "C:\\lib\\a3.mp3");
        AddTitle("Amber Kite", "Harbor", "Glass Night", "C:\\lib\\b1.mp3");
        // The screen is created here but not shown. Each test shows it itself.
        screen.reset(static_cast<SortedListsScreen*>(CreateSortedListsScreen(&context)));
        window = screen->Window();
    }
    void TearDown() override {
        screen.reset();
        ScreenFixture::TearDown();
    }
    std::unique_ptr<SortedListsScreen> screen;
    HWND window = nullptr;
};

TEST_F(SortedTest, FirstShowListsArtistsAndTheFirstArtistsAlbumsThenTitles) {
    // The first show latches the Artists mode and lists the artists in sorted order.
    screen->show(1);
    EXPECT_EQ(main->registered[kSlotSorted], window);
    EXPECT_EQ(Latch(window, kSortedArtists), 1);
    EXPECT_EQ(Items(Child(window, kSortedLeft)), (std::vector<std::wstring>{L"Amber Kite", L"Blue Coast"}));
    Select(window, kSortedLeft, 1);
    // An artist's albums come first, followed by its titles.
    EXPECT_EQ(Items(Child(window, kSortedRight)),
              (std::vector<std::wstring>{L"Harbor", L"River", L"First Light", L"Second Tide", L"Third Signal"}));
    EXPECT_EQ(Latch(window, kSortedNow), kLatchDisabled);

    // An album entry is sent as one record holding the album; the player expands it.
    Select(window, kSortedRight, 0);
    EXPECT_EQ(Latch(window, kSortedNow), kLatchNormal);
    EXPECT_EQ(Latch(window, kSortedOpen), kLatchDisabled);
    Click(window, kSortedNext);
    Select(window, kSortedRight, 3);
    Click(window, kSortedNext);
    ASSERT_EQ(main->player.size(), 2u);
    // The album is sent as one message with an id of 0 and the album set, at position 0. The title
    // sent next gets position 1.
    EXPECT_EQ(main->player[0].id, 0);
    EXPECT_NE(main->player[0].album, 0);
    EXPECT_EQ(main->player[0].position, WPARAM(0));
    EXPECT_GT(main->player[1].id, 0);
    EXPECT_EQ(main->player[1].position, WPARAM(1));
}

TEST_F(SortedTest, ArtistOfAnAlbumOpensInArtistsMode) {
    screen->show(1);
    Click(window, kSortedAlbums);
    // The mode buttons latch one at a time: pressing Albums releases Artists.
    EXPECT_EQ(Latch(window, kSortedAlbums), 1);
    EXPECT_EQ(Latch(window, kSortedArtists), 0);
    auto albums = Items(Child(window, kSortedLeft));
    // An album's item only begins with its name, so it is matched by prefix.
    int harbor = static_cast<int>(std::find_if(albums.begin(), albums.end(),
                                               [](const std::wstring& s) { return s.find(L"Harbor") == 0; }) -
                                  albums.begin());
    ASSERT_LT(harbor, static_cast<int>(albums.size()));
    Select(window, kSortedLeft, harbor);
    auto right = Items(Child(window, kSortedRight));
    int blue = static_cast<int>(std::find(right.begin(), right.end(), L"Blue Coast") - right.begin());
    ASSERT_LT(blue, static_cast<int>(right.size()));
    Select(window, kSortedRight, blue);
    // An artist under an album enables OPEN, not NOW.
    EXPECT_EQ(Latch(window, kSortedOpen), kLatchNormal);
    EXPECT_EQ(Latch(window, kSortedNow), kLatchDisabled);
    // OPEN switches to Artists mode with that artist selected. Its two albums and three titles
    // then fill the right list.
    Click(window, kSortedOpen);
    PumpFor(50);
    EXPECT_EQ(Latch(window, kSortedArtists), 1);
    HWND left = Child(window, kSortedLeft);
    EXPECT_EQ(Items(left)[SendMessageW(left, LB_GETCURSEL, 0, 0)], L"Blue Coast");
    EXPECT_EQ(Items(Child(window, kSortedRight)).size(), 5u);
}

TEST_F(SortedTest, TitlesModeListsArtistsAlbumsAndFiles) {
    // A second First Light by another artist, on another album and in another folder.
    AddTitle("Amber Kite", "Night Drive", "First Light", "C:\\lib\\other\\first.mp3");
    screen->show(1);
    Click(window, kSortedTitles);
    auto titles = Items(Child(window, kSortedLeft));
    int first = static_cast<int>(std::find(titles.begin(), titles.end(), L"First Light") - titles.begin());
    ASSERT_LT(first, static_cast<int>(titles.size()));
    Select(window, kSortedLeft, first);
    auto right = Items(Child(window, kSortedRight));
    // For the title, the right list shows its two artists, two albums and two files, in that
    // order.
    ASSERT_EQ(right.size(), 6u);  // two artists, two albums, two files
    HWND list = Child(window, kSortedRight);
    auto* file = reinterpret_cast<MediaRecord*>(SendMessageW(list, LB_GETITEMDATA, 5, 0));
    EXPECT_EQ(file->entryFlags & LE_LEVELMASK, LE_FILE);
    // The file entry's shown text has no backslash left in it.
    EXPECT_EQ(sorted::ShownText(right[5], file->entryFlags).find(L'\\'), std::wstring::npos);
    // The latched mode button pressed again refreshes nothing.
    AddTitle("Zed", "Zed", "Zulu", "C:\\lib\\z.mp3");
    // Pressing the latched mode again leaves the list as it was, even though a title has been
    // added since.
    Click(window, kSortedTitles);
    EXPECT_EQ(Items(Child(window, kSortedLeft)).size(), titles.size());
}

// ---- one object per window ---------------------------------------------------------------

// A tap on a screen's window and the latch it must leave: a selection in `list` when given,
// else a click of `button`.
struct Tap {
    // When list is 0, button is clicked instead of a row being selected. latchOf is the control
    // whose latch must then equal latch.
    int list, row, button;
    int latchOf, latch;
};

// A selection and a click are the two ways a tap reaches the screen.
void Apply(HWND window, const Tap& tap) {
    if (tap.list)
        Select(window, tap.list, tap.row);
    else
        Click(window, tap.button);
}

// A screen built again while the one before it still lives, and gone again, must never take the
// older window's messages: every window reaches its own object, so the first screen answers
// its taps both while the second exists and after it has been destroyed.
TEST_F(ScreenFixture, EachScreenWindowReachesItsOwnObject) {
    const struct {
        const char* name;
        ScreenFactory create;
        int slot;
        Tap whileBoth;
        Tap afterSecondGone;
    } cases[] = {
        {"sorted", &CreateSortedListsScreen, kSlotSorted, {0, 0, kSortedTitles, kSortedTitles, 1},
         {0, 0, kSortedAlbums, kSortedAlbums, 1}},
        {"search", &CreateSearchScreen, kSlotSearch, {0, 0, kSearchKeyboardButton, kSearchKeyboardButton, 1},
         {0, 0, kSearchKeyboardButton, kSearchKeyboardButton, 0}},
        {"settings", &CreateSettingsScreen, kSlotSettings, {kSettingsOptions, 4, 0, kSettingsOn, kLatchNormal},
         {0, 0, kSettingsOn, kSettingsOn, kLatchDisabled}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Screen> first(c.create(&context));
        // The window is read from the slot that the first screen filled, before the second screen
        // overwrites it.
        HWND window = main->registered[c.slot];
        ASSERT_TRUE(window);
        first->show(1);
        std::unique_ptr<Screen> second(c.create(&context));
        second->show(1);

        Apply(window, c.whileBoth);
        EXPECT_EQ(Latch(window, c.whileBoth.latchOf), c.whileBoth.latch);
        // The second screen is destroyed before the next tap, which must still reach the first
        // screen's object.
        second.reset();
        Apply(window, c.afterSecondGone);
        EXPECT_EQ(Latch(window, c.afterSecondGone.latchOf), c.afterSecondGone.latch);
        first.reset();
    }
}

// ---- remove dialog ------------------------------------------------------------------------

TEST_F(ScreenFixture, RemoveDialogAnswersWithItsOwnCopy) {
    // The dialog's window class must be registered before CreateWindowExW can use it.
    RegisterRemoveDialogClass(GetModuleHandleW(nullptr));
    int id = AddTitle("Harbor Lights", "Coast", "Ocean Drive", "C:\\lib\\ocean.mp3");
    for (int button : {kRemoveRemove, kRemoveDelete, kRemoveCancel}) {
        MediaRecordPtr playing(store->ReadRecord(id));
        // The dialog gets its arguments through the creation parameter, with the record of the
        // title that is playing.
        RemoveDialogArgs args = {48, store, playing.Get()};
        HWND dialog = CreateWindowExW(0, kRemoveDialogClass, L"", WS_POPUP | WS_VISIBLE | WS_DLGFRAME, 100, 100, 480,
                                      300, main->Window(), nullptr, GetModuleHandleW(nullptr), &args);
        ASSERT_TRUE(dialog);
        // The title line shows the artist and the title joined by " - ".
        EXPECT_EQ(Text(Child(dialog, kRemoveTitle)), L"Harbor Lights - Ocean Drive");
        // Cancel holds the focus when the dialog opens.
        EXPECT_EQ(GetFocus(), Child(dialog, kRemoveCancel));
        // The player moves on: the dialog still speaks of the title it was opened for.
        playing.Get()->id = 9999;

        Click(dialog, button);
        // A second click gives no second answer: only one reaches the main window.
        Click(dialog, button);  // a second tap before the close arrives asks nothing new
        ASSERT_EQ(main->removeAnswers.size(), 1u);
        // The answer codes are 1 for Remove, 2 for Delete and 0 for Cancel.
        EXPECT_EQ(main->removeAnswers[0].first, button == kRemoveRemove ? 1 : button == kRemoveDelete ? 2 : 0);
        EXPECT_EQ(main->removeAnswers[0].second, id);
        main->removeAnswers.clear();
        // Pumping lets the dialog's close arrive.
        PumpFor(100);
        EXPECT_FALSE(IsWindow(dialog));
    }
    // The dialog itself changed nothing.
    EXPECT_EQ(LibScalar("SELECT invalid FROM Tmedia WHERE id=" + std::to_string(id) + ";"), "0");
}

}  // namespace
