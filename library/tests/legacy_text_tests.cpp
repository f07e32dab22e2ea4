#include "base/MessageBoxCapture.h"
#include "library/LegacyText.h"
#include "library/LibraryStore.h"
#include "library/tests/DbQuery.h"
#include "base/Utf8.h"
#include "tests/support/TempFolder.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <string>

namespace {

// Every row of every table, each value with its type, in a fixed order: what a file holds.
Rows Everything(sqlite3* db) {
    Rows all;
    for (const auto& table : Query(db, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name;")) {
        Rows columns = Query(db, "SELECT name FROM pragma_table_info('" + table[0] + "');");
        std::string select = "SELECT '" + table[0] + "'";
        for (const auto& c : columns) select += ", typeof(" + c[0] + ") || ':' || ifnull(" + c[0] + ", '')";
        for (auto& row : Query(db, select + " FROM " + table[0] + " ORDER BY rowid;")) all.push_back(row);
    }
    return all;
}

Rows EverythingIn(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    Rows rows = Everything(db);
    sqlite3_close(db);
    return rows;
}

void Exec(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "") << sql;
    sqlite3_free(error);
    sqlite3_close(db);
}

// What the conversion must make of a value: a text that is not UTF-8 read in code page 1252,
// the test prefix's, and everything else exactly as it was.
Rows Converted(Rows rows) {
    for (auto& row : rows)
        for (auto& value : row)
            if (value.rfind("text:", 0) == 0 && !utf8::IsValid(value.data(), value.size()))
                value = "text:" + FromSystemCodePage(value.data() + 5, value.size() - 5);
    return rows;
}

}  // namespace

// A library and a configuration written before the texts were UTF-8: titles, folders and
// paths, votes, play times, the queue, the history, the stations and the settings are all
// there after the first open, the texts in UTF-8 and everything else untouched.
TEST(LegacyText, AnOldLibraryIsConvertedOnceAndLosesNothing) {
    TempFolder folder;
    MessageBoxCapture boxes;
    const std::string library = folder.File("Tunedeck.sql"), config = folder.File("Tunedeck.cfg");
    {
        LibraryStore store(folder.Path().c_str());
        store.OpenAll();
        ASSERT_EQ(store.StoreScannedFile("Mot\xf6rhead", "Ace of Sp\xe4" "des", "Caf\xe9 \x92" "92", 17, 1980,
                                         "C:\\M\xfcsik\\Caf\xe9.mp3", 3, 4242),
                  0);
        ASSERT_EQ(store.StoreScannedFile("Plain", "Album", "Ascii", 1, 2001, "C:\\M\xfcsik\\a.mp3", 1, 4343), 0);
        store.SetConfig("LastFolder", "D:\\Lieder \xfc" "ber", kConfigString);
        const wchar_t wide[] = L"wide \u00e9";
        store.SetConfig("WideKey", wide, kConfigWideString);
    }
    // As an old version wrote them: the folder, a vote and a play time; a wide setting in the
    // code page.
    Exec(library,
         "INSERT INTO Troot(val) VALUES('C:\\M\xfcsik'); UPDATE Tmedia SET root = (SELECT max(id) FROM Troot);"
         "UPDATE Tmedia SET rating = 5, playtime = 187 WHERE hash = 4242; PRAGMA user_version = 0;");
    Exec(config,
         "INSERT INTO Tplaying(id) VALUES(2); INSERT INTO Tplaying(id) VALUES(1);"
         "INSERT INTO Thistory(id, prev) VALUES(1, 0);"
         "INSERT INTO Tstations(name, channel) VALUES('R\xe4" "dio 1', 123);"
         "UPDATE Tconfig SET value = 'wide \xe9' WHERE tag = 'WideKey';"
         "PRAGMA user_version = 0;");
    const Rows oldLibrary = EverythingIn(library), oldConfig = EverythingIn(config);

    {
        LibraryStore store(folder.Path().c_str());
        store.OpenAll();
        EXPECT_EQ(Scalar(store.UserDb(), "SELECT val FROM Ttitle WHERE id = (SELECT title FROM Tmedia WHERE hash=4242);"),
                  "Caf\xc3\xa9 \xe2\x80\x99" "92");
        EXPECT_EQ(Scalar(store.UserDb(), "SELECT val FROM Tartist WHERE id = (SELECT artist FROM Tmedia WHERE hash=4242);"),
                  "Mot\xc3\xb6rhead");
        EXPECT_EQ(Scalar(store.UserDb(), "SELECT val FROM Troot ORDER BY id DESC;"), "C:\\M\xc3\xbcsik");
        EXPECT_EQ(Scalar(store.ConfigDb(), "SELECT name FROM Tstations;"), "R\xc3\xa4" "dio 1");
        char* last = nullptr;
        store.GetConfig("LastFolder", reinterpret_cast<void**>(&last), kConfigString);
        ASSERT_NE(last, nullptr);
        EXPECT_STREQ(last, "D:\\Lieder \xc3\xbc" "ber");
        free(last);
        wchar_t* wide = nullptr;
        store.GetConfig("WideKey", reinterpret_cast<void**>(&wide), kConfigWideString);
        ASSERT_NE(wide, nullptr);
        EXPECT_STREQ(wide, L"wide \u00e9");
        free(wide);
        EXPECT_EQ(Scalar(store.UserDb(), "PRAGMA user_version;"), "1");
    }
    EXPECT_EQ(EverythingIn(library), Converted(oldLibrary));
    EXPECT_EQ(EverythingIn(config), Converted(oldConfig));
    EXPECT_EQ(boxes.Count(), 0u);

    // Once only: a file marked as converted is not read again, whatever bytes it holds.
    Exec(library, "UPDATE Tartist SET val = 'x\xe9' WHERE val = 'Plain';");
    {
        LibraryStore store(folder.Path().c_str());
        store.OpenAll();
    }
    Rows artists = EverythingIn(library);
    bool kept = false;
    for (const auto& row : artists) kept = kept || (row[0] == "Tartist" && row[2] == "text:x\xe9");
    EXPECT_TRUE(kept);
}
