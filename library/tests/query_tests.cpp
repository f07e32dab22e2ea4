/*
 * Tests the library store's queries against a fixture database: entry, title and level texts,
 * filtered listing, search from memory and by statement, browsing levels, autoplay picks, scoring
 * and a locked database. QueryTest stores titles through the fixture's Scan, each with a fresh
 * hash counted from 1000, and bulk-inserts rows with one SQL statement. Most tests fill TestList
 * objects through the store, compare their ids, texts or raw record words, and then check that
 * boxes holds no message, since failed queries are reported there. Tests that compare the memory
 * search with SearchTitlesByStatement call PrepareSearch first.
 */
#include "library/tests/StoreFixture.h"
#include "library/tests/TestList.h"
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>

namespace {

// Fixture whose hash_ keeps the hash of every Title call distinct within a test: the first Title
// gets 1001, the second 1002, and so on.
class QueryTest : public LibraryFixture {
protected:
    // A scanned title with a play time; returns its id.
    int Title(const char* artist, const char* album, const char* title, const char* path, unsigned playtime = 0) {
        // Pre-increment, so hashes start at 1001; the change test relies on this when it rescans
        // Z:\m\1.mp3 with hash 1001 and Z:\m\2.mp3 with 1002 and expects Scan to report an
        // existing title (1).
        unsigned long hash = ++hash_;
        EXPECT_EQ(Scan(artist, album, title, path, hash), 0);
        // Scan returns only a status (0 for a new title), so the id is looked up by the hash just
        // stored.
        int id = IdOfHash(hash);
        // A play time of zero leaves the column as Scan wrote it; a nonzero one is written
        // straight into Tmedia so that entry texts gain the bracketed time.
        if (playtime) Sql("UPDATE Tmedia SET playtime=" + std::to_string(playtime) + " WHERE id=" + std::to_string(id) + ";");
        return id;
    }
    std::wstring EntryText(int id) {
        MediaRecordPtr record(store.ReadRecord(id));
        // A missing record yields a marker text instead of a null dereference.
        return record ? TakeText(store.FormatEntryText(record.Get())) : L"<no record>";
    }
    // n titles inserted in one statement: title "<prefix> i", artist "Band", file Z:\bulk\i.mp3.
    void Bulk(int n, const std::string& prefix) {
        // Two recursive counts produce titles '<prefix> 1'..'<prefix> n' and files Z:\bulk\1.mp3
        // onward, and each media row joins a title to its file by the number after the prefix.
        // substr is 1-based, so for prefix 'Many' (4 characters) it starts at 6, turning 'Many 17'
        // into '17' to match Z:\bulk\17.mp3. The title id serves as hash, title and title_org.
        Sql("WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM s WHERE i<" + std::to_string(n) +
            ") INSERT INTO Ttitle(val) SELECT '" + prefix + " ' || i FROM s;"
            "INSERT INTO Tartist(val) VALUES('Band');"
            "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM s WHERE i<" + std::to_string(n) +
            ") INSERT INTO Tfile(val) SELECT 'Z:\\bulk\\' || i || '.mp3' FROM s;"
            "INSERT INTO Tmedia(hash, invalid, title, title_org, artist, artist_org, file, folder, root) "
            "SELECT t.id, 0, t.id, t.id, (SELECT id FROM Tartist WHERE val='Band'), 0, f.id, 0, 0 "
            "FROM Ttitle t JOIN Tfile f ON f.val = 'Z:\\bulk\\' || substr(t.val, " + std::to_string(prefix.size() + 2) +
            ") || '.mp3' WHERE t.val LIKE '" + prefix + " %';");
    }
    // A member of the fixture, so each test gets a new instance and starts again from 1001.
    unsigned long hash_ = 1000;
};

// Takes the vector by value and returns it sorted, for lists whose order the store does not
// guarantee; the sort compares code units, so 'Gamma' comes before 'beta'.
std::vector<std::wstring> Sorted(std::vector<std::wstring> texts) {
    std::sort(texts.begin(), texts.end());
    return texts;
}

}  // namespace

// Under an hour gives m:ss, an hour or more gives h:mm:ss, and zero gives no text. 7322 = 2*3600 +
// 2*60 + 2 gives [2:02:02]. 4000000000 = 1111111*3600 + 400 gives 1111111 hours plus 400 s = 6:40,
// so hours are not limited to two digits.
TEST(PlayTimeText, WholeSecondsAsMinutesOrHours) {
    const struct {
        uint32_t seconds;
        const wchar_t* text;
    } cases[] = {
        {7322, L" [2:02:02]"}, {59, L" [0:59]"},     {3600, L" [1:00:00]"}, {0, L""},
        {165, L" [2:45]"},     {3599, L" [59:59]"},  {60, L" [1:00]"},      {4000000000u, L" [1111111:06:40]"},
    };
    for (const auto& c : cases) EXPECT_EQ(LibraryStore::PlayTimeText(c.seconds), c.text) << c.seconds;
}

// Shuffle 0 returns cursor+1 and wraps to min past max: cursor 5 in 0..5 gives 0, and cursor 9 in
// 3..7 gives 3. Shuffle 1 maps a 30-bit value with r1 as its high 15 bits onto min..max. All zeros
// give min, 32767 twice give max, and r1=16384, r2=0 (exactly half) gives 11 in 10..12. In 0..1,
// one step below half (16383, 32767) still gives 0.
TEST(AutoplayCandidate, SequentialWrapsAndShuffleStaysInRange) {
    const struct {
        int shuffle, cursor, min, max, r1, r2, expected;
    } cases[] = {
        {0, 0, 0, 5, 0, 0, 1},     {0, 4, 0, 5, 0, 0, 5},          {0, 5, 0, 5, 0, 0, 0},  // wraps to the lowest id
        {0, 9, 3, 7, 0, 0, 3},     {1, 0, 0, 5, 0, 0, 0},          {1, 0, 10, 12, 32767, 32767, 12},  // max itself
        {1, 0, 10, 12, 16384, 0, 11},  // the middle of the 30-bit value: the middle id
        {1, 0, 0, 1, 32767, 32767, 1}, {1, 0, 0, 1, 16383, 32767, 0},  {1, 0, 1, 1, 99, 99, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LibraryStore::AutoplayCandidate(c.shuffle, c.cursor, c.min, c.max, c.r1, c.r2), c.expected)
            << c.shuffle << " " << c.cursor << " " << c.min << ".." << c.max;
}

// The album is added in parentheses only when the same artist and title occur more than once and
// the album has text. Without an artist only the title shows, and without a title only the artist
// shows. With neither, the file name after its last backslash is used, and 61 seconds reads
// [1:01].
TEST_F(QueryTest, EntryTextsOfTitles) {
    int song = Title("Artist", "Best of", "Song", "Z:\\m\\1.mp3", 165);
    Title("Artist", "Live", "Song", "Z:\\m\\2.mp3");
    int emptyAlbum = Title("Artist", "", "Song", "Z:\\m\\3.mp3", 59);
    int unique = Title("Artist", "Best of", "Other", "Z:\\m\\4.mp3", 7322);
    int noArtist = Title("", "Best of", "Lonely", "Z:\\m\\5.mp3");
    int noTitle = Title("Nameless", "Best of", "", "Z:\\m\\6.mp3", 3600);
    int nothing = Title("", "Best of", "", "Z:\\m\\deep\\track 07.ogg", 61);
    const struct {
        int id;
        const wchar_t* text;
    } cases[] = {
        {song, L"Artist - Song (Best of) [2:45]"},  // the pair occurs three times
        {emptyAlbum, L"Artist - Song [0:59]"},      // ... but this album has no text
        {unique, L"Artist - Other [2:02:02]"},
        {noArtist, L"Lonely"},
        {noTitle, L"Nameless [1:00:00]"},
        {nothing, L"track 07.ogg [1:01]"},
    };
    for (const auto& c : cases) EXPECT_EQ(EntryText(c.id), c.text) << c.id;
    // None of these texts needs an error report.
    EXPECT_EQ(boxes.Count(), 0u);
}

// Each flag combination selects parts of one record. The expected strings pin the exact
// concatenation, including the album suffix that comes from the repeated artist-title pair and the
// file-name fallback when neither artist nor title is asked for.
TEST_F(QueryTest, TitleTextsWithChosenParts) {
    int song = Title("Artist", "Best of", "Song", "Z:\\m\\1.mp3", 165);
    int twin = Title("Artist", "Live", "Song", "Z:\\m\\2.mp3", 10);
    // The table below holds raw pointers from Get(), so both owners must outlive it.
    MediaRecordPtr record(store.ReadRecord(song));
    MediaRecordPtr twinRecord(store.ReadRecord(twin));
    const struct {
        const MediaRecord* record;
        int flags;
        const wchar_t* text;
    } cases[] = {
        {record.Get(), LE_ARTIST | LE_TITLE, L"Artist - Song (Best of)"},
        {record.Get(), LE_ARTIST | LE_TITLE | LE_TIME, L"Artist - Song (Best of) [2:45]"},
        {twinRecord.Get(), LE_TITLE, L"Song (Live)"},
        {record.Get(), LE_ARTIST, L"Artist (Best of)"},
        {record.Get(), LE_TITLE | LE_ALBUM, L"SongBest of (Best of)"},
        {record.Get(), LE_ALBUM, L"Best of1.mp3"},  // neither artist nor title: the file name
        {record.Get(), LE_TIME, L"1.mp3 [2:45]"},
    };
    for (const auto& c : cases) EXPECT_EQ(TakeText(store.FormatTitleText(c.record, c.flags)), c.text) << c.flags;
}

TEST_F(QueryTest, LevelTextsComeFromTheValueIds) {
    ASSERT_EQ(store.AddRoot(L"Z:\\m"), 1);
    int id = Title("Artist", "Album", "Song", "Z:\\m\\1.mp3", 100);
    MediaRecordPtr title(store.ReadRecord(id));
    MediaRecord level = *title.Get();  // the id is ignored: a level entry names values
    // The row is changed after the copy was taken, yet LE_ARTIST with the copied artist id still
    // reads 'Artist', so FormatLevelText reads the values named in the record it is given, not the
    // row with that id.
    Sql("UPDATE Tmedia SET artist=1 WHERE id=" + std::to_string(id) + ";");
    const struct {
        int flags;
        int artistWord;
        const wchar_t* text;
    } cases[] = {
        {LE_ARTIST, level.artist, L"Artist"},
        {LE_ARTIST | LE_TITLE, level.artist, L"Artist"},
        {LE_TITLE, level.artist, L"Song"},
        {LE_ALBUM, level.artist, L"Album (Artist)"},
        {LE_ALBUM, 0, L"Album"},
        {LE_ROOT, 0, L"Z:\\m"},
        {LE_FILE, 0, L"Z:\\m\\1.mp3"},
        {LE_YEAR, 0, L"1999"},
        {LE_ARTIST, 1, L"<null>"},  // the empty artist
        {LE_TIME, 0, L"<null>"},
    };
    // Each case starts from a fresh copy, so one case's artist word cannot leak into the next.
    for (const auto& c : cases) {
        MediaRecord r = level;
        r.artist = c.artistWord;
        EXPECT_EQ(TakeText(store.FormatLevelText(&r, c.flags)), c.text) << c.flags;
    }
}

// A null filter lists every valid title. Otherwise the filter matches on the value ids it sets and
// on its invalid flag, so invalid=1 lists only removed titles.
TEST_F(QueryTest, MatchingTitlesByFilterWithEntryFlags) {
    int a1 = Title("Alpha", "One", "First", "Z:\\m\\1.mp3", 60);
    int a2 = Title("Alpha", "Two", "Second", "Z:\\m\\2.mp3");
    int b1 = Title("Beta", "One", "Third", "Z:\\m\\3.mp3");
    int gone = Title("Alpha", "One", "Removed", "Z:\\m\\4.mp3");
    // The row stays in Tmedia; the listings show it only when the filter asks for invalid rows.
    Sql("UPDATE Tmedia SET invalid=1 WHERE id=" + std::to_string(gone) + ";");
    MediaRecordPtr first(store.ReadRecord(a1));

    TestList all;
    store.ListTitlesMatching(nullptr, all.Get());
    EXPECT_EQ(all.Ids(), (std::vector<int>{a1, a2, b1}));  // neither the placeholder nor the removed title

    MediaRecord filter = {};
    filter.artist = first->artist;
    TestList byArtist;
    store.ListTitlesMatching(&filter, byArtist.Get());
    EXPECT_EQ(byArtist.Texts(), (std::vector<std::wstring>{L"Alpha - First [1:00]", L"Alpha - Second"}));
    ASSERT_EQ(byArtist.Count(), 2);
    MediaRecordPtr second(store.ReadRecord(a2));
    EXPECT_EQ(memcmp(byArtist.Record(1), second.Get(), sizeof(MediaRecord)), 0);  // the complete row

    filter.album = first->album;
    // The filter keeps artist Alpha, adds album One and asks for invalid rows, so only the removed
    // title matches.
    filter.invalid = 1;
    TestList removed;
    store.ListTitlesMatching(&filter, removed.Get());
    EXPECT_EQ(removed.Ids(), (std::vector<int>{gone}));

    // Title texts at the top of the list: the flags travel in word 14.
    MediaRecord top = {};
    top.album = first->album;
    // LE_ATTOP puts the new entries before the existing one. LE_TITLETEXT with LE_ARTIST|LE_TITLE
    // gives 'artist - title' with no time, because LE_TIME is absent: First's 60 seconds would
    // otherwise add [1:00].
    top.entryFlags = LE_ATTOP | LE_TITLETEXT | LE_ARTIST | LE_TITLE;
    TestList atTop;
    atTop.Add(L"existing", 0);
    store.ListTitlesMatching(&top, atTop.Get());
    EXPECT_EQ(atTop.Texts(), (std::vector<std::wstring>{L"Beta - Third", L"Alpha - First", L"existing"}));
    // The entry's record carries the flags of the request.
    EXPECT_EQ(atTop.Record(0)->entryFlags, top.entryFlags);

    // Both text builders asked for: the query stops without an entry and without an error.
    top.entryFlags = LE_LEVELTEXT | LE_TITLETEXT | LE_TITLE;
    TestList none;
    store.ListTitlesMatching(&top, none.Get());
    EXPECT_EQ(none.Count(), 0);
    EXPECT_EQ(boxes.Count(), 0u);
}

// The search matches artist, title and path regardless of case, takes quotes and percent signs
// literally, lists everything for null, reads at most 16 characters of the text and stops at
// kSearchRowLimit rows.
TEST_F(QueryTest, SearchIgnoresCaseMatchesPathsAndIsCapped) {
    int mixed = Title("The aBc Band", "X", "Tune", "Z:\\m\\1.mp3");
    int inTitle = Title("Other", "X", "ABCdef", "Z:\\m\\2.mp3");
    int inPath = Title("Other", "X", "Plain", "Z:\\abc folder\\3.mp3");
    int quoted = Title("Rock 'n' Roll", "X", "100% pure", "Z:\\m\\4.mp3");
    Title("Other", "X", "Nothing", "Z:\\m\\5.mp3");
    // All three spellings give the same ids, in id order.
    for (const wchar_t* text : {L"abc", L"ABC", L"aBc"}) {
        TestList list;
        store.SearchTitles(text, list.Get());
        EXPECT_EQ(list.Ids(), (std::vector<int>{mixed, inTitle, inPath})) << text;
    }
    TestList apostrophe;
    // The apostrophes must match as text instead of ending a quoted SQL string.
    store.SearchTitles(L"'n' r", apostrophe.Get());
    EXPECT_EQ(apostrophe.Ids(), (std::vector<int>{quoted}));
    TestList percent;
    // The percent sign is literal: '0% p' matches only '100% pure', not every text with a 0
    // followed later by a p.
    store.SearchTitles(L"0% p", percent.Get());
    EXPECT_EQ(percent.Ids(), (std::vector<int>{quoted}));
    TestList injected;
    // A text shaped like SQL finds nothing and, as the later box check shows, raises no error.
    store.SearchTitles(L"x') OR 1=1 --", injected.Get());
    EXPECT_EQ(injected.Count(), 0);
    TestList everything;
    // Null means no filter: all five valid titles.
    store.SearchTitles(nullptr, everything.Get());
    EXPECT_EQ(everything.Count(), 5);
    EXPECT_EQ(boxes.Count(), 0u);

    // Only the first 16 characters count: the 17th would not match.
    Title("Other", "X", "0123456789abcdefNOT", "Z:\\m\\6.mp3");
    TestList longText;
    // Cut to 16 characters, '0123456789ABCDEF' matches the title's '0123456789abcdef'; the
    // remaining 'GHIJ' would not match.
    store.SearchTitles(L"0123456789ABCDEFGHIJ", longText.Get());
    EXPECT_EQ(longText.Count(), 1);

    // 1100 matching rows exceed the cap, so exactly kSearchRowLimit entries are listed.
    Bulk(1100, "Many");
    TestList capped;
    store.SearchTitles(L"many", capped.Get());
    EXPECT_EQ(capped.Count(), kSearchRowLimit);
    EXPECT_EQ(capped.Text(0), L"Band - Many 1");
    EXPECT_EQ(boxes.Count(), 0u);
}

// Typed on a keyboard of A to Z, or in the title's own script: the titles are found with
// their case and diacritics aside, from memory and by the statement alike.
TEST_F(QueryTest, SearchFindsAccentedTitlesAndOtherScripts) {
    // Björk is stored precomposed here and as o plus a combining diaeresis on the next line; both
    // must match 'bjork' and 'BJÖRK'.
    const int bjork = Title(u8"Björk", "Debut", "Human Behaviour", "Z:\\m\\1.mp3");
    const int decomposed = Title(u8"Bjo\u0308rk", "Post", "Army of Me", "Z:\\m\\2.mp3");
    const int beyonce = Title(u8"Beyoncé", "X", "Halo", "Z:\\m\\3.mp3");
    const int motorhead = Title(u8"Motörhead", "X", "Ace of Spades", "Z:\\m\\4.mp3");
    const int sigur = Title(u8"Sigur Rós", "X", u8"Hoppípolla", "Z:\\m\\5.mp3");
    // Ø, Ł, Æ and ß carry no combining mark to drop; the cases expect them to be found when typed
    // as o, l, ae and ss.
    const int spelt = Title(u8"Øystein", "X", u8"Łódź Æther Straße", "Z:\\m\\6.mp3");
    const int russian = Title(u8"Кино", "X", u8"ПЕСНИ", "Z:\\m\\7.mp3");
    const int greek = Title(u8"Χάρις Αλεξίου", "X", u8"ΣΟΦΊΑ", "Z:\\m\\8.mp3");
    const int japanese = Title(u8"宇多田ヒカル", "X", u8"ありがとう", "Z:\\m\\9.mp3");
    const int inPath = Title("Other", "X", "Plain", u8"Z:\\Músicas\\10.mp3");
    // X plus seven ä: one 1-byte character and seven 2-byte ones, 15 bytes in UTF-8.
    const int shortTitle = Title("Other", "X", u8"Xäääääää", "Z:\\m\\11.mp3");
    // Each typed text must give the same ids from memory and by statement. Cyrillic and Greek fold
    // case and Greek drops its accent (ΣΟΦΊΑ is found by σοφια), but a kana's voicing mark is
    // kept, and Latin 'pesni' does not reach Cyrillic.
    const struct {
        const wchar_t* typed;
        std::vector<int> ids;
    } cases[] = {
        {L"bjork", {bjork, decomposed}},
        {L"BJ\u00D6RK", {bjork, decomposed}},
        {L"beyonce", {beyonce}},
        {L"motorhead", {motorhead}},
        {L"ros", {sigur}},
        {L"c\u00E9", {beyonce, motorhead}},  // "Ace of Spades" holds "ce" too
        {L"oystein", {spelt}},
        {L"lodz aether strasse", {spelt}},
        {L"STRA\u1E9EE", {spelt}},
        {L"\u043f\u0435\u0441\u043d\u0438", {russian}},  // песни
        {L"\u03c3\u03bf\u03c6\u03b9\u03b1", {greek}},  // σοφια
        {L"\u03a7\u0391\u03a1\u0399\u03a3", {greek}},  // ΧΑΡΙΣ, the final sigma typed as a capital
        {L"\u3042\u308a\u304c", {japanese}},             // ありが
        {L"\u3042\u308a\u304b", {}},                     // ありか: the voicing mark is a letter of its own
        {L"musicas", {inPath}},
        {L"pesni", {}},
        // 17 bytes typed: cut to 16 where a character begins, "x" and seven "ä".
        {L"x\u00E4\u00E4\u00E4\u00E4\u00E4\u00E4\u00E4\u00E4", {shortTitle}},
    };
    // The texts are read into memory once, so every case compares both searches on the same data.
    store.PrepareSearch();
    for (const auto& c : cases) {
        TestList fromMemory, byStatement;
        store.SearchTitles(c.typed, fromMemory.Get());
        store.SearchTitlesByStatement(c.typed, byStatement.Get());
        EXPECT_EQ(fromMemory.Ids(), c.ids) << NarrowUtf8(c.typed);
        EXPECT_EQ(byStatement.Ids(), c.ids) << NarrowUtf8(c.typed);
    }
    EXPECT_EQ(boxes.Count(), 0u);
}

// After each change PrepareSearch must notice it and the memory search must see it, whether the
// change came through the Scanner's connection or through the searching one.
TEST_F(QueryTest, SearchSeesWhatChangedSinceTheLastSearch) {
    Title("Band", "X", "Plain", "Z:\\m\\1.mp3");
    // Each search is made from memory, read again by PrepareSearch when the library changed.
    auto search = [&](const wchar_t* text) {
        store.PrepareSearch();
        TestList list;
        store.SearchTitles(text, list.Get());
        return list.Texts();
    };
    EXPECT_TRUE(search(L"zebra").empty());
    // Stored through the Scanner's connection, as a scan does.
    Title("Band", "X", "Zebra", "Z:\\m\\2.mp3");
    EXPECT_EQ(search(L"zebra"), (std::vector<std::wstring>{L"Band - Zebra"}));
    // Changed and removed through the searching connection itself.
    Sql("UPDATE Ttitle SET val='Okapi' WHERE val='Zebra';");
    EXPECT_TRUE(search(L"zebra").empty());
    EXPECT_EQ(search(L"okapi"), (std::vector<std::wstring>{L"Band - Okapi"}));
    // Deleting the media row removes the title from results even though its Ttitle text remains.
    Sql("DELETE FROM Tmedia WHERE title=(SELECT id FROM Ttitle WHERE val='Okapi');");
    EXPECT_TRUE(search(L"okapi").empty());
    EXPECT_EQ(search(L"plain"), (std::vector<std::wstring>{L"Band - Plain"}));
    // The memory holds one entry per Tmedia row, compared here with COUNT(*) over the whole table.
    EXPECT_EQ(store.SearchIndexSize(), static_cast<size_t>(atoi(LibScalar("SELECT COUNT(*) FROM Tmedia;").c_str())));
    EXPECT_EQ(boxes.Count(), 0u);
}

// While a scan runs, a keystroke adds the titles the Scanner appended to the texts in
// memory; anything else the Scanner's connection changed sends it back to the statement.
TEST_F(QueryTest, SearchFromMemoryFollowsTitlesTheScannerAppends) {
    Title("Band", "X", "Plain", "Z:\\m\\1.mp3");
    store.PrepareSearch();
    // The size before the Scanner appends anything, used to count what each append adds.
    const size_t first = store.SearchIndexSize();
    auto search = [&](const wchar_t* text) {
        TestList list;
        store.SearchTitles(text, list.Get());
        return list.Texts();
    };
    // Stored as the Scanner stores: in a transaction of its connection.
    auto scanned = [&](const char* title, const char* path, unsigned long hash) {
        // Scan writes only between these two calls, inside one transaction on the Scanner's
        // connection.
        ASSERT_TRUE(store.BeginScannerWrite());
        Scan("Band", "X", title, path, hash);
        store.CommitScannerWrite();
    };
    auto onScanner = [&](const char* sql) {
        // Runs SQL directly on the Scanner's connection, so a transaction can be opened and left
        // pending.
        ASSERT_EQ(sqlite3_exec(store.ScannerDb(), sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    };
    const std::vector<std::wstring> none;

    scanned("Zebra", "Z:\\m\\2.mp3", 5000);
    EXPECT_EQ(search(L"zebra"), (std::vector<std::wstring>{L"Band - Zebra"}));
    EXPECT_EQ(store.SearchIndexSize(), first + 1) << "the appended title was not added to the texts in memory";
    // Not committed yet: not there, in memory or on disk.
    onScanner("BEGIN IMMEDIATE;");
    Scan("Band", "X", "Yak", "Z:\\m\\3.mp3", 5001);
    // Until COMMIT the row is invisible to the reading connection, so memory must not hold it
    // either.
    EXPECT_EQ(search(L"yak"), none);
    onScanner("COMMIT;");
    EXPECT_EQ(search(L"yak"), (std::vector<std::wstring>{L"Band - Yak"}));
    // Scanned again unchanged: the texts in memory still serve, and still hold both.
    scanned("Zebra", "Z:\\m\\2.mp3", 5000);
    EXPECT_EQ(search(L"band"), (std::vector<std::wstring>{L"Band - Plain", L"Band - Zebra", L"Band - Yak"}));
    // Two appends so far, Zebra and Yak; the unchanged rescan of hash 5000 added nothing.
    EXPECT_EQ(store.SearchIndexSize(), first + 2);

    // Each of these changes a text memory holds; the search must see the change at once.
    scanned("Okapi", "Z:\\m\\2.mp3", 5000);  // a rescan that finds another title
    // The same hash now carries another title, so the old text must leave memory at once.
    EXPECT_EQ(search(L"zebra"), none);
    EXPECT_EQ(search(L"okapi"), (std::vector<std::wstring>{L"Band - Okapi"}));
    // PrepareSearch before each direct change brings memory up to date first, so each following
    // search tests only that one change.
    store.PrepareSearch();
    onScanner("UPDATE Ttitle SET val='Gnu' WHERE val='Okapi';");
    EXPECT_EQ(search(L"okapi"), none);
    EXPECT_EQ(search(L"gnu"), (std::vector<std::wstring>{L"Band - Gnu"}));
    store.PrepareSearch();
    // Hash 5001 now points at 1.mp3, so the path search for 3.mp3 must no longer find it.
    onScanner("UPDATE Tmedia SET file=(SELECT id FROM Tfile WHERE val='Z:\\m\\1.mp3') WHERE hash=5001;");
    EXPECT_EQ(search(L"3.mp3"), none);
    store.PrepareSearch();
    onScanner("DELETE FROM Tmedia WHERE hash=5001;");
    EXPECT_EQ(search(L"yak"), none);
    // And a change by another connection altogether.
    store.PrepareSearch();
    // Memory must also follow a change made outside both of the store's connections.
    OtherConnection other(store.LibraryPath());
    ASSERT_EQ(sqlite3_exec(other.Get(), "UPDATE Ttitle SET val='Moose' WHERE val='Gnu';", nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_EQ(search(L"moose"), (std::vector<std::wstring>{L"Band - Moose"}));
    EXPECT_EQ(boxes.Count(), 0u);
}

// The search from memory lists what the statement lists: the same rows in the same order,
// the same texts and every record word, without a statement per row; and it stays so
// through every kind of change the program makes, each followed in memory rather than by
// reading every text again or falling back to the statement.
TEST_F(QueryTest, SearchFromMemoryListsWhatTheStatementListsThroughEveryChange) {
    // Two roots, so the last change can remove Z:\n together with its titles.
    ASSERT_EQ(store.AddRoot(L"Z:\\m"), 1);
    ASSERT_EQ(store.AddRoot(L"Z:\\n"), 1);
    Title("Band", "First", "Song", "Z:\\m\\1.mp3", 165);
    Title("Band", "Second", "Song", "Z:\\m\\2.mp3");       // the same title and artist: albums shown
    Title("", "", "", "Z:\\m\\Untagged name.mp3", 59);     // no texts: the file name
    // These narrow strings hold single high bytes that are not valid UTF-8 on their own; the typed
    // list searches them both as Ä and as U+FFFD, and both paths must agree.
    Title("\xC4rger", "Kl\xE4nge", "\xFC" "ber", "Z:\\m\\3.mp3", 7322);
    Title(u8"Motörhead", u8"Ørkenen", u8"Straße", u8"Z:\\m\\Músicas 3b.mp3");
    Title(u8"Кино", u8"ГРУППА", u8"ПЕСНИ", "Z:\\m\\3c.mp3", 61);
    Title(u8"Χάρις", "", u8"Σοφία", "Z:\\m\\3d.mp3");
    Title(u8"宇多田ヒカル", "", u8"ありがとう", "Z:\\m\\3e.mp3");
    Title("Other", "Hits", "Band aid", "Z:\\n\\4.mp3", 3600);
    Title("Solo", "", "Tune", "Z:\\n\\5.mp3");
    // Twenty-four numbered tracks alternate artists and albums. i*7 gives play times 0, 7, ...
    // 161; the first leaves the column as Scan wrote it.
    for (int i = 0; i < 24; ++i) {
        const std::string n = std::to_string(i);
        Title(i % 2 ? "Band" : "Crew", i % 3 ? "One" : "Two", ("Track " + n).c_str(), ("Z:\\m\\t" + n + ".mp3").c_str(), i * 7);
    }
    // A row as another version might have left it: no title column at all.
    Sql("INSERT INTO Tmedia(hash, invalid, title, title_org, artist, artist_org, file, folder, root) "
        "VALUES(9, 0, NULL, NULL, (SELECT id FROM Tartist WHERE val='Band'), 0, (SELECT id FROM Tfile WHERE val LIKE "
        "'%t3.mp3'), 0, 0);");
    store.PrepareSearch();
    const size_t all = static_cast<size_t>(atoi(LibScalar("SELECT COUNT(*) FROM Tmedia;").c_str()));
    // Every row must be in memory, the one with a NULL title included.
    ASSERT_EQ(store.SearchIndexSize(), all);

    // Each entry as its text and its sixteen record words, in list order.
    auto entries = [](const TestList& list) {
        // Texts are narrowed to UTF-8 so that a mismatch prints readably; record words follow the
        // text only for entries that have a record.
        std::vector<std::string> lines;
        for (int i = 0; i < list.Count(); ++i) {
            std::string line = NarrowUtf8(list.Text(i).c_str());
            if (const MediaRecord* r = list.Record(i))
                for (int w = 0; w < kRecordWords; ++w) line += " " + std::to_string(RecordWords(r)[w]);
            lines.push_back(line);
        }
        return lines;
    };
    // The empty text, a path piece, both readings of the invalid byte, a text with no match and
    // texts in several scripts cover each kind of field memory holds.
    const wchar_t* const typed[] = {L"",           L"band",   L"SONG", L"\\n\\",  L"name",  L"\u00C4rg",
                                    L"\uFFFDrg",   L"rack 1", L"zzz",  L"motor", L"\u00d6R", L"STRASSE",
                                    L"musicas",    L"\u043f\u0435\u0441", L"\u03a3\u039f\u03a6",
                                    L"\u3042\u308a"};
    auto sameAsStatement = [&](const char* after) {
        SCOPED_TRACE(after);
        bool firstKeystroke = true;
        for (const wchar_t* text : typed) {
            TestList fromMemory, byStatement;
            // Counts statements on the user connection only around the memory search; the
            // statement search below is left out of the count.
            StatementCounter statements(store.UserDb());
            store.SearchTitles(text, fromMemory.Get());
            const int runs = statements.Runs();
            store.SearchTitlesByStatement(text, byStatement.Get());
            EXPECT_EQ(entries(fromMemory), entries(byStatement)) << NarrowUtf8(text);
            // By the statement the widest search would run about a hundred (three lookups a
            // row). From memory: the read transaction and its data version, and at the first
            // keystroke after a change one read of each row the change touched.
            EXPECT_LE(runs, firstKeystroke ? 25 : 3) << NarrowUtf8(text) << ": " << fromMemory.Count() << " rows";
            // Later keystrokes follow no change, so no row is read again.
            firstKeystroke = false;
        }
        EXPECT_EQ(store.SearchIndexSize(), static_cast<size_t>(atoi(LibScalar("SELECT COUNT(*) FROM Tmedia;").c_str())));
    };
    auto first = [&](const char* title) {
        // The lowest id with the given title text, so a repeated title always yields the same row.
        return MediaRecordPtr(store.ReadRecord(
            atoi(LibScalar(std::string("SELECT MIN(id) FROM Tmedia WHERE title=(SELECT id FROM Ttitle WHERE val='") +
                           title + "');")
                     .c_str())));
    };
    // Generic lambda that wraps the work in BeginScannerWrite and CommitScannerWrite, as a scan
    // does.
    auto scannerWrite = [&](auto work) {
        ASSERT_TRUE(store.BeginScannerWrite());
        work();
        store.CommitScannerWrite();
    };
    // Compared once before any change, as the baseline.
    sameAsStatement("read whole");

    // Run in order, each on the state the previous ones left: 'Brand new song' must exist from the
    // scan to be removed, and the rename of 'Song' reaches every row sharing that text.
    const struct {
        const char* change;
        std::function<void()> make;
    } changes[] = {
        {"a vote", [&] { store.AddScore(first("Tune").Get(), 3); }},
        {"a play time and the invalid flag written back",
         [&] {
             // The play time and invalid flag are changed on the record and written back through
             // StoreRecordState, which returns 0 here.
             MediaRecordPtr record = first("Band aid");
             record->playtime = 61;
             record->invalid = 1;
             EXPECT_EQ(store.StoreRecordState(record.Get()), 0);
         }},
        {"a scan adding titles, one the same title and artist as another",
         [&] {
             scannerWrite([&] {
                 // Solo - Tune already exists on Z:\n\5.mp3, so the pair now occurs twice and its
                 // entry texts can gain album parts.
                 EXPECT_EQ(Scan("Solo", "Live", "Tune", "Z:\\n\\6.mp3", 7001), 0);
                 EXPECT_EQ(Scan("New", "Fresh", "Brand new song", "Z:\\n\\7.mp3", 7002), 0);
             });
         }},
        {"a rescan finding other tags",
         [&] { scannerWrite([&] { EXPECT_EQ(Scan("Band", "Third", "Track 3", "Z:\\m\\2.mp3", 1002), 1); }); }},
        {"a rescan finding the same tags", [&] { scannerWrite([&] { EXPECT_EQ(Scan("Band", "First", "Song", "Z:\\m\\1.mp3", 1001), 1); }); }},
        {"a title renamed", [&] { Sql("UPDATE Ttitle SET val='Song renamed' WHERE val='Song';"); }},
        {"an artist renamed by the scanner's connection",
         [&] {
             scannerWrite([&] {
                 ASSERT_EQ(sqlite3_exec(store.ScannerDb(), "UPDATE Tartist SET val='Crew two' WHERE val='Crew';", nullptr,
                                        nullptr, nullptr),
                           SQLITE_OK);
             });
         }},
        {"a title removed", [&] { store.DeleteRecord(first("Brand new song").Get()); }},
        {"a root removed and its titles cleaned up",
         [&] {
             // RemoveRoot reports 1 for the removed root; RemoveOrphans then removes the titles
             // the test label calls cleaned up.
             EXPECT_EQ(store.RemoveRoot(L"Z:\\n"), 1);
             store.RemoveOrphans();
         }},
    };
    for (const auto& c : changes) {
        // Each change is followed by the full comparison and the per-keystroke statement bounds.
        c.make();
        sameAsStatement(c.change);
    }
    EXPECT_EQ(boxes.Count(), 0u);
}

// ListLevel lists the distinct values of one level as LE_LEVELTEXT entries with id 0 and only that
// level's value id set. With LE_ARTIST, LE_ALBUM or LE_FILE, a set title, artist or album id
// narrows the list. With no flags, the level is taken from the first id set in the order title,
// artist, album, root, and the list is not narrowed.
TEST_F(QueryTest, BrowsingLevels) {
    ASSERT_EQ(store.AddRoot(L"Z:\\m"), 1);
    ASSERT_EQ(store.AddRoot(L"Z:\\n"), 1);
    int one = Title("Alpha", "Shared", "One", "Z:\\m\\1.mp3");
    Title("beta", "Shared", "Two", "Z:\\m\\2.mp3");
    Title("Alpha", "Solo", "One", "Z:\\m\\3.mp3");
    Title("Gamma", "Zeta", "Three", "Z:\\n\\4.mp3");
    MediaRecordPtr first(store.ReadRecord(one));
    // Value ids of the first title, used below as filters.
    const int title = first->title, artist = first->artist, album = first->album, root = first->root;
    const struct {
        const char* name;
        int flags, title, artist, album, root;
        std::vector<std::wstring> texts;
        bool ordered;
        int level;  // the entries' flags without LE_LEVELTEXT
    } cases[] = {
        {"titles", LE_TITLE, 0, 0, 0, 0, {L"One", L"Three", L"Two"}, false, LE_TITLE},
        {"artists of a title", LE_ARTIST, title, 0, 0, 0, {L"Alpha"}, true, LE_ARTIST},
        {"artists of an album", LE_ARTIST, 0, 0, album, 0, {L"Alpha", L"beta"}, true, LE_ARTIST},
        {"all artists", LE_ARTIST, 0, 0, 0, 0, {L"Alpha", L"Gamma", L"beta"}, false, LE_ARTIST},
        {"albums of a title", LE_ALBUM, title, 0, 0, 0, {L"Shared", L"Solo"}, true, LE_ALBUM},
        {"albums of an artist", LE_ALBUM, 0, artist, 0, 0, {L"Shared", L"Solo"}, true, LE_ALBUM},
        {"all albums", LE_ALBUM, 0, 0, 0, 0, {L"Shared (Alpha)", L"Shared (beta)", L"Solo", L"Zeta"}, false, LE_ALBUM},
        {"roots", LE_ROOT, 0, 0, 0, 0, {L"Z:\\m", L"Z:\\n"}, false, LE_ROOT},
        {"files of a title", LE_FILE, title, 0, 0, 0, {L"Z:\\m\\1.mp3", L"Z:\\m\\3.mp3"}, true, LE_FILE},
        {"all files", LE_FILE, 0, 0, 0, 0, {L"Z:\\m\\1.mp3", L"Z:\\m\\2.mp3", L"Z:\\m\\3.mp3", L"Z:\\n\\4.mp3"}, true,
         LE_FILE},
        {"years are not a level", LE_YEAR, 0, 0, 0, 0, {}, true, 0},
        {"level from a title id", 0, title, artist, 0, 0, {L"One", L"Three", L"Two"}, false, LE_TITLE},
        {"level from an artist id", 0, 0, artist, album, 0, {L"Alpha", L"Gamma", L"beta"}, false, LE_ARTIST},
        {"level from an album id", 0, 0, 0, album, root, {L"Shared", L"Solo", L"Zeta"}, false, LE_ALBUM},
        {"level from a root id", 0, 0, 0, 0, root, {L"Z:\\m", L"Z:\\n"}, false, LE_ROOT},
        {"no id, no level", 0, 0, 0, 0, 0, {}, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MediaRecord filter = {};
        filter.entryFlags = c.flags;
        filter.title = c.title;
        filter.artist = c.artist;
        filter.album = c.album;
        filter.root = c.root;
        TestList list;
        store.ListLevel(&filter, list.Get());
        // Lists whose order the store does not guarantee are sorted before comparing.
        EXPECT_EQ(c.ordered ? list.Texts() : Sorted(list.Texts()), c.texts);
        for (int i = 0; i < list.Count(); ++i) {
            const MediaRecord* entry = list.Record(i);
            // Level entries name values, not rows, so they carry no media id.
            EXPECT_EQ(entry->id, 0);
            EXPECT_EQ(entry->entryFlags, c.level | LE_LEVELTEXT);
            // The one value id sits in its own word.
            int word = c.level == LE_TITLE ? 2 : c.level == LE_ARTIST ? 3 : c.level == LE_ALBUM ? 4
                     : c.level == LE_FILE ? 9 : 11;
            // Word indices per level: title 2, artist 3, album 4, file 9, and 11 for the remaining
            // level here, the root.
            EXPECT_NE(RecordWords(entry)[word], 0);
        }
    }
    EXPECT_EQ(boxes.Count(), 0u);
}

// Both modes add nothing and report nothing, first when only the placeholder row exists and then
// with Tmedia empty.
TEST_F(QueryTest, AutoplayWithEmptyLibraryAddsNothing) {
    int cursor = 0;
    TestList queue;
    store.PickAutoplayTitle(1, &cursor, queue.Get());
    store.PickAutoplayTitle(0, &cursor, queue.Get());
    EXPECT_EQ(queue.Count(), 0);  // only the placeholder row
    Sql("DELETE FROM Tmedia;");
    store.PickAutoplayTitle(1, &cursor, queue.Get());
    store.PickAutoplayTitle(0, &cursor, queue.Get());
    EXPECT_EQ(queue.Count(), 0);
    EXPECT_EQ(boxes.Count(), 0u);
}

// Sequential mode picks the next existing, unqueued id after the cursor, wraps past the highest
// and moves the cursor to the pick. From d it wraps to a; with a and b queued and c deleted, d
// follows; then nothing is left to add.
TEST_F(QueryTest, SequentialAutoplayWrapsAndSkipsQueuedAndMissingTitles) {
    int a = Title("A", "X", "a", "Z:\\m\\a.mp3", 30);
    int b = Title("B", "X", "b", "Z:\\m\\b.mp3");
    int c = Title("C", "X", "c", "Z:\\m\\c.mp3");
    int d = Title("D", "X", "d", "Z:\\m\\d.mp3");
    Sql("DELETE FROM Tmedia WHERE id=" + std::to_string(c) + ";");  // a gap below the highest id
    TestList queue;
    int cursor = d;
    store.PickAutoplayTitle(0, &cursor, queue.Get());
    EXPECT_EQ(queue.Ids(), (std::vector<int>{a}));
    EXPECT_EQ(queue.Text(0), L"A - a [0:30]");
    EXPECT_EQ(cursor, a);
    // b is queued already, c is gone: d comes next; then everything is queued.
    queue.Add(L"b", reinterpret_cast<LPARAM>(store.ReadRecord(b)));
    store.PickAutoplayTitle(0, &cursor, queue.Get());
    EXPECT_EQ(queue.Ids(), (std::vector<int>{a, b, d}));
    EXPECT_EQ(cursor, d);
    // Every remaining title is queued, so this pick adds nothing.
    store.PickAutoplayTitle(0, &cursor, queue.Get());
    EXPECT_EQ(queue.Count(), 3);
    EXPECT_EQ(boxes.Count(), 0u);
}

// Eight shuffle picks over six titles: a queued title is never picked again, so each id appears
// once and the two extra picks add nothing.
TEST_F(QueryTest, ShufflePicksEveryTitleOnceIncludingTheHighestId) {
    std::set<int> ids;
    for (int i = 0; i < 6; ++i)
        ids.insert(Title("Artist", "X", ("t" + std::to_string(i)).c_str(), ("Z:\\m\\" + std::to_string(i)).c_str()));
    TestList queue;
    int cursor = 0;
    for (int i = 0; i < 8; ++i) store.PickAutoplayTitle(1, &cursor, queue.Get());
    std::vector<int> picked = queue.Ids();
    EXPECT_EQ(std::set<int>(picked.begin(), picked.end()), ids);
    EXPECT_EQ(picked.size(), ids.size());

    // A library of a single title still plays it.
    Sql("DELETE FROM Tmedia WHERE id NOT IN (0, " + std::to_string(*ids.begin()) + ");");
    TestList single;
    store.PickAutoplayTitle(1, &cursor, single.Get());
    EXPECT_EQ(single.Ids(), (std::vector<int>{*ids.begin()}));
    // ... also once the placeholder row is gone, in either mode.
    Sql("DELETE FROM Tmedia WHERE id=0;");
    for (int shuffle : {1, 0}) {
        TestList alone;
        store.PickAutoplayTitle(shuffle, &cursor, alone.Get());
        EXPECT_EQ(alone.Ids(), (std::vector<int>{*ids.begin()})) << shuffle;
    }
}

// Shuffle over a small library, the way a driver meets it: one pick after another with
// nothing queued. Each title must come up about equally often. The generator is seeded, so
// the counts are the same on every run; the bound leaves a wide margin for a fair pick
// (chi-square with 10 degrees of freedom: 29.6 is exceeded by chance once in a thousand),
// while a pick that favours some ids gives several hundred.
TEST_F(QueryTest, ShufflePicksEveryTitleAboutEquallyOften) {
    // Eleven titles; each pick below starts from an empty queue, so no title is excluded.
    std::map<int, int> picks;
    for (int i = 0; i < 11; ++i)
        picks[Title("Artist", "X", ("t" + std::to_string(i)).c_str(), ("Z:\\m\\" + std::to_string(i)).c_str())] = 0;
    // 660 picks over 11 titles expect 60 each, which puts the bounds on fewest and most at 30 and
    // 90.
    const int kPicks = 660;
    srand(20261216);
    int cursor = 0;
    TestList queue;
    for (int i = 0; i < kPicks; ++i) {
        // Cleared before each pick, so every title is a candidate every time.
        queue.Clear();
        store.PickAutoplayTitle(1, &cursor, queue.Get());
        ASSERT_EQ(queue.Count(), 1) << i;
        ASSERT_EQ(picks.count(queue.Record(0)->id), 1u) << queue.Record(0)->id;
        ++picks[queue.Record(0)->id];
    }
    const double expected = static_cast<double>(kPicks) / static_cast<double>(picks.size());
    double chiSquare = 0;
    int fewest = kPicks, most = 0;
    for (const auto& p : picks) {
        // A title picked 70 times adds (70-60)^2/60, about 1.67, to the sum.
        chiSquare += (p.second - expected) * (p.second - expected) / expected;
        fewest = std::min(fewest, p.second);
        most = std::max(most, p.second);
    }
    EXPECT_LT(chiSquare, 29.6);
    EXPECT_GT(fewest, expected / 2) << "most " << most;
    EXPECT_LT(most, expected * 3 / 2) << "fewest " << fewest;
    EXPECT_EQ(boxes.Count(), 0u);
}

// The clip is skipped while AutoVideo is off, but the lower-case 'video' artist's mp3 is still
// picked.
TEST_F(QueryTest, AutoplaySkipsVideosUnlessAllowed) {
    int video = Title("Video", "", "Clip", "Z:\\m\\clip.avi");
    int lower = Title("video", "", "Not a video artist", "Z:\\m\\x.mp3");
    int song = Title("Band", "X", "Song", "Z:\\m\\s.mp3");
    TestList queue;
    int cursor = 0;
    // Six shuffle picks reach only the two titles that are not skipped, once each.
    for (int i = 0; i < 6; ++i) store.PickAutoplayTitle(1, &cursor, queue.Get());
    EXPECT_EQ(Sorted(queue.Texts()), (std::vector<std::wstring>{L"Band - Song", L"video - Not a video artist"}));
    cursor = 0;
    queue.Clear();
    // Three sequential picks from cursor 0 give lower, then song; the third finds both queued and
    // adds nothing.
    for (int i = 0; i < 3; ++i) store.PickAutoplayTitle(0, &cursor, queue.Get());
    EXPECT_EQ(queue.Ids(), (std::vector<int>{lower, song}));

    // With AutoVideo on, the clip, which has the lowest id, is the first sequential pick.
    ASSERT_EQ(store.SetConfigBool("AutoVideo", 1), 1);
    cursor = 0;
    queue.Clear();
    store.PickAutoplayTitle(0, &cursor, queue.Get());
    EXPECT_EQ(queue.Ids(), (std::vector<int>{video}));
}

// For 150 and 250 titles the library is rebuilt with Bulk and the kHistoryKept lowest ids are
// entered as played. Above kAutoplayHistoryThreshold they are skipped, so the first sequential
// pick from cursor 0 is lowest + kHistoryKept; at or below it the pick is lowest.
TEST_F(QueryTest, AutoplayAvoidsRecentTitlesOnlyInLargeLibraries) {
    for (int titles : {150, 250}) {
        SCOPED_TRACE(titles);
        Sql("DELETE FROM Tmedia WHERE id<>0;");
        // Keeps Ttitle ids up to 1 and drops every file, so Bulk's numbered rows start afresh.
        Sql("DELETE FROM Ttitle WHERE id>1; DELETE FROM Tfile;");
        Bulk(titles, "Title");
        int lowest = atoi(LibScalar("SELECT MIN(id) FROM Tmedia WHERE id<>0;").c_str());
        // The 100 lowest ids were played recently.
        sqlite3_exec(store.ConfigDb(), "DELETE FROM Thistory;", nullptr, nullptr, nullptr);
        for (int i = 0; i < kHistoryKept; ++i) {
            MediaRecord played = {};
            // Relies on Bulk giving its rows consecutive ids starting at lowest.
            played.id = lowest + i;
            store.AddHistory(&played);
        }
        TestList queue;
        int cursor = 0;
        store.PickAutoplayTitle(0, &cursor, queue.Get());
        ASSERT_EQ(queue.Count(), 1);
        EXPECT_EQ(queue.Record(0)->id, titles > kAutoplayHistoryThreshold ? lowest + kHistoryKept : lowest);
    }
    EXPECT_EQ(boxes.Count(), 0u);
}

// Deltas add up in both the stored rating and the record: -1, then 2, 5 and -5. A record with id 0
// and a null record change nothing, so only one row ends up rated.
TEST_F(QueryTest, AddScoreChangesStoredRatingAndRecord) {
    int id = Title("A", "X", "a", "Z:\\m\\a.mp3");
    MediaRecordPtr record(store.ReadRecord(id));
    const struct {
        int delta;
        const char* stored;
    } steps[] = {{-1, "-1"}, {3, "2"}, {3, "5"}, {-10, "-5"}};
    for (const auto& step : steps) {
        store.AddScore(record.Get(), step.delta);
        EXPECT_EQ(LibScalar("SELECT rating FROM Tmedia WHERE id=" + std::to_string(id) + ";"), step.stored);
        EXPECT_EQ(record->rating, atoi(step.stored));
    }
    MediaRecord group = {};
    store.AddScore(&group, 5);
    store.AddScore(nullptr, 5);
    EXPECT_EQ(group.rating, 0);
    EXPECT_EQ(LibScalar("SELECT count(*) FROM Tmedia WHERE rating IS NOT NULL;"), "1");
    EXPECT_EQ(boxes.Count(), 0u);
}

// An exclusive transaction held on another connection makes each store call fail with 'database is
// locked'. Each of the three calls raises exactly one box and leaves the list, the record and the
// stored rating unchanged.
TEST_F(QueryTest, LockedLibraryIsReportedOnceAndChangesNothing) {
    int id = Title("A", "X", "a", "Z:\\m\\a.mp3");
    Title("B", "X", "b", "Z:\\m\\b.mp3");
    Sql("UPDATE Tmedia SET rating=4 WHERE id=" + std::to_string(id) + ";");
    MediaRecordPtr record(store.ReadRecord(id));
    OtherConnection holder(store.LibraryPath());
    ASSERT_EQ(sqlite3_exec(holder.Get(), "BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr), SQLITE_OK);
    // With a zero busy timeout, the store's connection fails at once instead of waiting for the
    // holder.
    sqlite3_busy_timeout(store.UserDb(), 0);

    TestList list;
    store.SearchTitles(L"a", list.Get());
    EXPECT_EQ(boxes.Count(), 1u);
    int cursor = 0;
    store.PickAutoplayTitle(1, &cursor, list.Get());
    EXPECT_EQ(boxes.Count(), 2u);
    store.AddScore(record.Get(), 3);
    EXPECT_EQ(boxes.Count(), 3u);
    EXPECT_EQ(record->rating, 4);
    EXPECT_EQ(list.Count(), 0);
    for (const auto& box : boxes.Boxes()) EXPECT_EQ(box.Text8(), "database is locked");
    // After the holder commits, the stored rating is still 4, so the failed AddScore wrote
    // nothing.
    sqlite3_exec(holder.Get(), "COMMIT;", nullptr, nullptr, nullptr);
    EXPECT_EQ(LibScalar("SELECT rating FROM Tmedia WHERE id=" + std::to_string(id) + ";"), "4");
}
