// How the search folds texts, and LIKE on a connection that folds as the search does.
#include "base/Utf8.h"
#include "library/FoldedLike.h"
#include "library/SearchFold.h"
#include "library/SearchFoldTable.h"
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <cstring>
#include <string>

TEST(SearchFold, CaseAndDiacriticsOfEveryScript) {
    const struct {
        const char* text;
        const char* folded;
    } cases[] = {
        {"Kite 7", "kite 7"},
        // ASCII is folded eight bytes at a time: texts that end on, before and after such a step.
        {"ABCDEFGH", "abcdefgh"},
        {"@AZ[`az{ MIXED 16", "@az[`az{ mixed 16"},
        {u8"ABCDEFGHÉ", "abcdefghe"},
        {u8"ÉABCDEFGHIJ", "eabcdefghij"},
        // Typed on a keyboard of A to Z.
        {u8"Björk", "bjork"},
        {u8"Beyoncé", "beyonce"},
        {u8"MOTÖRHEAD", "motorhead"},
        {u8"Sigur Rós", "sigur ros"},
        {u8"Việt Nam", "viet nam"},             // two marks on one letter
        {u8"Bjo\u0308rk", "bjork"},             // stored decomposed: the lone mark goes
        {u8"İstanbul", "istanbul"},
        // Letters spelt out, small and capital.
        {u8"Straße STRAẞE", "strasse strasse"},
        {u8"Æther æ", "aether ae"},
        {u8"Øresund ø", "oresund o"},
        {u8"Łódź ł", "lodz l"},
        // Other scripts: their own letters, case folded where the script has case.
        {u8"ПЕСНИ", u8"песни"},
        {u8"Ёлка", u8"елка"},
        {u8"ΣΟΦΊΑ", u8"σοφια"},
        {u8"Πέτρος", u8"πετροσ"},               // the final sigma is a sigma
        {u8"ԱՐԱՄ", u8"արամ"},
        {u8"ありがとう ガ", u8"ありがとう ガ"},  // Japanese voicing marks are letters of their own
        {u8"宇多田", u8"宇多田"},
        {u8"한국어", u8"한국어"},
        // Bytes that are not well-formed UTF-8: each is the replacement character.
        {"\xC4rger", u8"\uFFFDrger"},
        {"a\x80z", u8"a\uFFFDz"},
        {"\xED\xA0\x80!", u8"\uFFFD\uFFFD\uFFFD!"},  // a surrogate's three bytes
        {"end\xE2\x82", u8"end\uFFFD\uFFFD"},         // cut short
        {"", ""},
    };
    for (const auto& c : cases) {
        const std::string folded = searchfold::Fold(c.text);
        EXPECT_EQ(folded, c.folded) << c.text;
        EXPECT_EQ(searchfold::Fold(folded.c_str()), folded) << c.text;
    }
    EXPECT_EQ(searchfold::Fold(nullptr), "");
}

// Every character the table changes becomes well-formed UTF-8 that folds to itself: a folded
// text searched for is found in the text it was folded from.
TEST(SearchFold, TableFoldsToItself) {
    ASSERT_GT(searchfold::kFoldEntryCount, 1000u);
    char32_t previous = 0;
    for (size_t i = 0; i < searchfold::kFoldEntryCount; ++i) {
        const searchfold::FoldEntry& entry = searchfold::kFoldEntries[i];
        EXPECT_TRUE(i == 0 || entry.from > previous) << "entries out of order at " << i;
        previous = entry.from;
        const std::string to(searchfold::kFoldBytes + entry.at, entry.length);
        std::string from;
        utf8::Append(from, entry.from);
        EXPECT_TRUE(utf8::IsValid(to.data(), to.size())) << std::hex << entry.from;
        EXPECT_EQ(searchfold::Fold(from.c_str()), to) << std::hex << entry.from;
        EXPECT_EQ(searchfold::Fold(to.c_str()), to) << std::hex << entry.from;
    }
}

TEST(SearchFold, LikePatternsOverFoldedTexts) {
    const struct {
        const char* pattern;
        char32_t escape;
        const char* text;
        bool matches;
    } cases[] = {
        {"%bjork%", 0, u8"Björk", true},
        {u8"%BJÖRK%", 0, "bjork", true},
        {u8"%рок%", 0, u8"РОК-Н-РОЛЛ", true},
        {"%ss%", 0, u8"Straße", true},
        {"bj_rk", 0, u8"Björk", true},          // _ is one character of the folded text
        {"_", 0, u8"é", true},
        {"__", 0, u8"é", false},
        {"_", 0, u8"宇", true},
        {"a%", 0, "ba", false},
        {"%a", 0, "ab", false},
        {"%a%b", 0, "xaxbx", false},
        {"%a%b%", 0, "xaxxbx", true},
        {"%aab%", 0, "aaab", true},              // the run takes one character more, and again
        {"a%b%c", 0, "abxbxc", true},
        {"%ab%ab", 0, "abab", true},
        {"%", 0, "", true},
        {"", 0, "", true},
        {"", 0, "a", false},
        {"I%", 0, "Ialbum_val", true},
        {"%\\%%", '\\', "100% pure", true},
        {"%\\%%", '\\', "100 pure", false},
        {"a\\_c", '\\', "a_c", true},
        {"a\\_c", '\\', "abc", false},
        {"a\\\\c", '\\', "a\\c", true},
        {"a\\", '\\', "a", false},                // an escape with nothing after it
        {"Z:\\m\\%", 0, "Z:\\m\\1.mp3", true},   // no escape: a backslash is a letter
        {"%E%", 'e', "cafe", true},               // the escape is the character itself, not its folded form
    };
    for (const auto& c : cases) {
        searchfold::LikePattern pattern(c.pattern, strlen(c.pattern), c.escape);
        std::string scratch = "left over";
        EXPECT_EQ(pattern.Matches(c.text, strlen(c.text), scratch), c.matches)
            << c.pattern << " / " << c.text;
    }
}

// The function SQLite calls for LIKE, with and without ESCAPE, and what SQLite's own LIKE
// answers for NULL and a bad escape.
TEST(SearchFold, LikeOnAConnection) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    ASSERT_EQ(UseFoldedLike(db), SQLITE_OK);
    auto answer = [&](const std::string& expression) {
        sqlite3_stmt* statement = nullptr;
        std::string result = "<error>";
        if (sqlite3_prepare_v2(db, ("SELECT " + expression + ";").c_str(), -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(statement, 0);
            result = text ? reinterpret_cast<const char*>(text) : "NULL";
        }
        sqlite3_finalize(statement);
        return result;
    };
    const struct {
        const char* expression;
        const char* result;
    } cases[] = {
        {u8"'Björk' LIKE '%bjork%'", "1"},
        {u8"'Björk' NOT LIKE '%bjork%'", "0"},
        {u8"'ПЕСНИ' LIKE 'песни'", "1"},
        {"'abc' LIKE 'ABC'", "1"},
        {"'abc' LIKE 'abd'", "0"},
        {"'100% pure' LIKE '%0\\% p%' ESCAPE '\\'", "1"},
        {"'100 pure' LIKE '%0\\% p%' ESCAPE '\\'", "0"},
        {"'a_c' LIKE 'a!_c' ESCAPE '!'", "1"},
        {"'abc' LIKE 'a!_c' ESCAPE '!'", "0"},
        {u8"'x' LIKE 'x' ESCAPE 'é'", "1"},
        {"NULL LIKE 'a'", "NULL"},
        {"'a' LIKE NULL", "NULL"},
        {"'a' LIKE 'a' ESCAPE NULL", "NULL"},
        {"'a' LIKE 'a' ESCAPE 'xy'", "<error>"},
        {"'a' LIKE 'a' ESCAPE ''", "<error>"},
        {"like('%b%', 'abc')", "1"},
        {"12345 LIKE '%234%'", "1"},
        {"'abc' GLOB 'A*'", "0"},  // GLOB keeps its case
    };
    for (const auto& c : cases) EXPECT_EQ(answer(c.expression), c.result) << c.expression;
    // The pattern kept between rows changes with the rows when it is not a constant.
    ASSERT_EQ(sqlite3_exec(db,
                           u8"CREATE TABLE t(pattern, text); INSERT INTO t VALUES('%ö%', 'Björk'), ('%x%', 'Björk'), "
                           u8"('_j%', 'BJÖRK'), ('%ss', 'STRAẞE');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_EQ(answer("group_concat(text LIKE pattern, ',') FROM t"), "1,0,1,0");
    sqlite3_close(db);
}

// Over ASCII, where folding is only the case of letters, LIKE answers as SQLite's own does,
// with and without ESCAPE: every other LIKE of the program and its tools reads as before.
TEST(SearchFold, AsciiLikeAnswersAsSqlitesOwn) {
    sqlite3* folded = nullptr;
    sqlite3* own = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &folded), SQLITE_OK);
    ASSERT_EQ(sqlite3_open(":memory:", &own), SQLITE_OK);
    ASSERT_EQ(UseFoldedLike(folded), SQLITE_OK);
    const char* const sql = "SELECT ?1 LIKE ?2, ?1 LIKE ?2 ESCAPE '\\', ?1 LIKE ?2 ESCAPE 'a';";
    sqlite3_stmt* statements[2] = {};
    ASSERT_EQ(sqlite3_prepare_v2(folded, sql, -1, &statements[0], nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_prepare_v2(own, sql, -1, &statements[1], nullptr), SQLITE_OK);
    const char letters[] = {'a', 'A', 'b', 'x', '%', '_', '\\'};
    unsigned seed = 12345;
    auto next = [&](unsigned range) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % range;
    };
    auto word = [&] {
        std::string w;
        for (unsigned n = next(7); n > 0; --n) w += letters[next(sizeof letters)];
        return w;
    };
    int differing = 0;
    for (int round = 0; round < 20000 && differing < 5; ++round) {
        const std::string text = word(), pattern = word();
        std::string answers[2];
        for (int k = 0; k < 2; ++k) {
            sqlite3_bind_text(statements[k], 1, text.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(statements[k], 2, pattern.c_str(), -1, SQLITE_TRANSIENT);
            ASSERT_EQ(sqlite3_step(statements[k]), SQLITE_ROW);
            for (int c = 0; c < 3; ++c) answers[k] += std::to_string(sqlite3_column_int(statements[k], c));
            sqlite3_reset(statements[k]);
        }
        if (answers[0] != answers[1]) ++differing;
        EXPECT_EQ(answers[0], answers[1]) << "'" << text << "' LIKE '" << pattern << "'";
    }
    for (sqlite3_stmt* statement : statements) sqlite3_finalize(statement);
    sqlite3_close(folded);
    sqlite3_close(own);
}
