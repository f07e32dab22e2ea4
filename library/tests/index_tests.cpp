// The library's indexes: every open adds them to files that lack them, and they change
// nothing a list shows (contents and order), only how fast it is made.
#include "library/tests/StoreFixture.h"
#include "library/tests/TestList.h"
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const char* const kIndexNames[] = {"Ialbum_val", "Iartist_val", "Ifile_val", "Imedia_entry",
                                   "Imedia_hash", "Ititle_val",  "Iyear_val"};

Rows IndexNames(sqlite3* db) {
    return Query(db, "SELECT name FROM sqlite_master WHERE type='index' AND name LIKE 'I%' ORDER BY name;");
}

Rows ExpectedIndexNames() {
    Rows rows;
    for (const char* name : kIndexNames) rows.push_back({name});
    return rows;
}

class IndexTest : public LibraryFixture {
protected:
    void DropIndexes() {
        for (const char* name : kIndexNames) Sql(std::string("DROP INDEX ") + name + ";");
    }

    // A library whose row order differs from every value table's id order and text order:
    // titles renamed by a later scan, a deleted row, texts differing only in case, an album of
    // two artists, a title and artist pair on two albums, an invalid row, accented and Cyrillic
    // texts.
    void FillAwkwardLibrary() {
        ASSERT_EQ(store.AddRoot(L"Z:\\m"), 1);
        struct File {
            const char *artist, *album, *title, *path;
            unsigned long hash;
        } files[] = {
            {"zed", "Hits", "Yellow", "Z:\\m\\a\\1.mp3", 11},     {"Abba", "Gold", "Waterloo", "Z:\\m\\b\\2.mp3", 12},
            {"ABBA", "gold", "waterloo", "Z:\\m\\b\\3.mp3", 13},  {"Mix", "Hits", "Beta", "Z:\\m\\c\\4.mp3", 14},
            {"Abba", "Live", "Waterloo", "Z:\\m\\d\\5.mp3", 15},  {"", "", "", "Z:\\m\\e\\Alpha.mp3", 16},
            {"Cure", "Disintegration", "Alpha", "Z:\\m\\f\\7.mp3", 17}, {"zed", "Hits", "Omega", "Z:\\m\\a\\8.mp3", 18},
            {u8"Björk", u8"Début", u8"Jóga", u8"Z:\\m\\ö\\9.mp3", 19},  {u8"Кино", u8"Группа крови", u8"ПЕСНИ", "Z:\\m\\h\\10.mp3", 20},
        };
        for (const File& f : files) Scan(f.artist, f.album, f.title, f.path, f.hash, 17, 1990 + int(f.hash % 4));
        // Rescans with other tags: rows keep their place, their texts get new (higher) ids.
        Scan("Aardvark", "Hits", "Zulu", "Z:\\m\\a\\1.mp3", 11);
        Scan("Mix", "Best of", "Apple", "Z:\\m\\c\\4.mp3", 14);
        Sql("DELETE FROM Tmedia WHERE hash=12;");
        Sql("UPDATE Tmedia SET invalid=1 WHERE hash=18;");
        Sql("UPDATE Tmedia SET playtime=200 WHERE hash=13;");
        for (int i = 0; i < 30; ++i) {
            std::string n = std::to_string(30 - i);
            std::string title = "Song " + n, path = "Z:\\m\\g\\" + n + ".mp3";
            Scan(i % 3 ? "Band" : "band", i % 2 ? "One" : "Two", title.c_str(), path.c_str(), 100 + 30 - i, i % 5);
        }
    }

    // Every list the library makes, each as its texts and record words in list order.
    std::vector<std::string> AllLists() {
        std::vector<std::string> out;
        // One list for all: each top-level window destroyed under Wine costs a good part of a second.
        TestList list;
        auto take = [&](const std::string& name) {
            std::string line = name + ":";
            for (int i = 0; i < list.Count(); ++i) {
                line += " [" + NarrowUtf8(list.Text(i).c_str());
                if (const MediaRecord* r = list.Record(i))
                    for (int w = 0; w < 16; ++w) line += " " + std::to_string(RecordWords(r)[w]);
                line += "]";
            }
            out.push_back(line);
            list.Clear();
        };
        const int ids[] = {1, 2, 3, 4, 5, 6};
        const int levels[] = {LE_TITLE, LE_ARTIST, LE_ALBUM, LE_ROOT, LE_FILE};
        for (int level : levels) {
            for (int word : {0, 2, 3, 4}) {
                for (int id : ids) {
                    if (word == 0 && id > 1) break;
                    MediaRecord filter = {};
                    filter.entryFlags = level;
                    if (word) RecordWords(&filter)[word] = id;
                    store.ListLevel(&filter, list.Get());
                    take("level " + std::to_string(level) + " word " + std::to_string(word) + "=" + std::to_string(id));
                }
            }
        }
        for (int word : {2, 3, 4, 11}) {
            MediaRecord filter = {};
            RecordWords(&filter)[word] = 2;
            store.ListLevel(&filter, list.Get());
            take("values " + std::to_string(word));
        }
        for (const wchar_t* text : {L"a", L"wa", L"SONG 1", L"hits", L"z", L"", L"alpha", L"bjork", L"\\o\\",
                                    L"\u043f\u0435\u0441"}) {
            store.SearchTitles(text, list.Get());
            take("search " + NarrowUtf8(text));
        }
        for (int artist : {0, 2, 3, 5}) {
            for (int invalid : {0, 1}) {
                MediaRecord filter = {};
                filter.artist = artist;
                filter.invalid = invalid;
                filter.entryFlags = LE_ARTIST | LE_TITLE | LE_TIME | LE_TITLETEXT;
                store.ListTitlesMatching(&filter, list.Get());
                take("matching artist " + std::to_string(artist) + " invalid " + std::to_string(invalid));
            }
        }
        for (int shuffle : {0, 1}) {
            srand(7);
            int cursor = 0;
            for (int i = 0; i < 12; ++i) store.PickAutoplayTitle(shuffle, &cursor, list.Get());
            take("autoplay " + std::to_string(shuffle));
        }
        return out;
    }
};

}  // namespace

TEST_F(IndexTest, ReopenedOldFileGainsTheIndexesWithTablesAndRowsUnchanged) {
    ASSERT_EQ(IndexNames(store.UserDb()), ExpectedIndexNames());
    EXPECT_EQ(Scan("Artist", "Album", "Title", "Z:\\m\\1.mp3", 42), 0);
    // What a file of an earlier version holds: the tables as created, no index.
    DropIndexes();
    const std::string before = "SELECT type, name, tbl_name, sql FROM sqlite_master WHERE type='table' ORDER BY rowid;";
    Rows tables = Lib(before);
    Rows media = Lib("SELECT * FROM Tmedia ORDER BY id;");
    ASSERT_EQ(IndexNames(store.UserDb()), Rows{});

    LibraryStore reopened(folder.Path().c_str());
    reopened.OpenAll();
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_EQ(IndexNames(reopened.UserDb()), ExpectedIndexNames());
    EXPECT_EQ(Query(reopened.UserDb(), before), tables);
    EXPECT_EQ(Query(reopened.UserDb(), "SELECT * FROM Tmedia ORDER BY id;"), media);
    EXPECT_EQ(Scalar(reopened.UserDb(), "PRAGMA integrity_check;"), "ok");
    // The scanner's lookups go through them.
    EXPECT_EQ(Query(reopened.UserDb(), "EXPLAIN QUERY PLAN SELECT id FROM Tmedia WHERE hash=42;")[0][3],
              "SEARCH Tmedia USING COVERING INDEX Imedia_hash (hash=?)");
    EXPECT_EQ(reopened.StoreScannedFile("Artist", "Album", "Title", 1, 2000, "Z:\\m\\1.mp3", 1, 42), 1);
    EXPECT_EQ(Scalar(reopened.UserDb(), "SELECT count(*) FROM Tmedia;"), "2");
}

TEST_F(IndexTest, EveryListHasTheSameEntriesInTheSameOrderWithoutThem) {
    FillAwkwardLibrary();
    std::vector<std::string> indexed = AllLists();
    ASSERT_EQ(boxes.Count(), 0u);
    DropIndexes();
    std::vector<std::string> plain = AllLists();
    ASSERT_EQ(indexed.size(), plain.size());
    for (size_t i = 0; i < plain.size(); ++i) EXPECT_EQ(indexed[i], plain[i]);
    // The lists are not trivially alike: the awkward rows are in them.
    size_t entries = 0;
    for (const std::string& line : plain) entries += static_cast<size_t>(std::count(line.begin(), line.end(), '['));
    EXPECT_GT(entries, 300u);
    EXPECT_EQ(boxes.Count(), 0u);
}
