#include "library/SearchIndex.h"
#include <gtest/gtest.h>

TEST(SearchFold, TextsAsLikeReadsThem) {
    const struct {
        const char* text;
        const char* folded;
    } cases[] = {
        {"Kite 7", "KITE 7"},
        {"\xC3\xA9t\xC3\xA9", "\xC3\xA9T\xC3\xA9"},  // valid UTF-8 stays, only ASCII folds
        {"\xC4rger", "\xEF\xBF\xBDRGER"},            // a lone ANSI capital: the replacement character
        {"\xE4rger", "\xEF\xBF\xBDRGER"},            // and its small form the same one
        {"a\x80z", "A\xC2\x80Z"},                    // a stray continuation byte is a character of its own
        {"\xED\xA0\x80!", "\xEF\xBF\xBD!"},          // a surrogate is replaced
        {"\xC4\xA0", "\xC4\xA0"},                    // lead and continuation: one character
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(searchfold::Fold(c.text), c.folded) << c.text;
    EXPECT_EQ(searchfold::Fold(nullptr), "");
}

TEST(SearchIndexFind, FieldsApartInIdOrderAndLimited) {
    SearchIndex index;
    index.Add(2, "Blue Kite", "Band", "Z:\\m\\2.mp3");
    index.Add(3, nullptr, nullptr, nullptr);  // no texts at all: never found
    index.Add(5, "xA", "By", "Z:\\kite\\5.mp3");
    index.Add(8, nullptr, "KITE", nullptr);
    index.Add(9, "", nullptr, nullptr);
    const struct {
        const char* text;
        size_t limit;
        std::vector<int> ids;
    } cases[] = {
        {"kite", 10, {2, 5, 8}},
        {"kite", 2, {2, 5}},
        {"ab", 10, {}},         // "xA" then "By": a match may not run across two fields
        {"a\\", 10, {}},        // nor into the path's separator from another field
        {"\\M\\", 10, {2}},
        {"", 10, {2, 5, 8, 9}},  // every entry with a text, even an empty one
        {"", 3, {2, 5, 8}},
        {"q", 10, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(index.Find(c.text, c.limit), c.ids) << c.text << " " << c.limit;
    index.Clear();
    EXPECT_EQ(index.Size(), 0u);
    EXPECT_TRUE(index.Find("", 10).empty());
}
