#include "library/SearchIndex.h"
#include "library/MediaRecord.h"
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>

namespace {

// A title row whose title, artist and file each name a value of their own (ids id*10 + 1, 2,
// 3); a null text is a NULL column, which names no value at all.
void AddTitle(SearchIndex& index, int id, const char* title, const char* artist, const char* file) {
    SearchIndex::Row row = {};
    row.words[kWordId] = id;
    const struct {
        HeldTable table;
        int word;
        unsigned null;
        const char* text;
    } fields[] = {{kHeldTitle, kWordTitle, SearchIndex::kNullTitle, title},
                  {kHeldArtist, kWordArtist, SearchIndex::kNullArtist, artist},
                  {kHeldFile, kWordFile, SearchIndex::kNullFile, file}};
    for (int k = 0; k < 3; ++k) {
        if (!fields[k].text) {
            row.nulls |= fields[k].null;
            continue;
        }
        row.words[fields[k].word] = id * 10 + k + 1;
        ASSERT_TRUE(index.PutValue(fields[k].table, id * 10 + k + 1, fields[k].text));
    }
    ASSERT_TRUE(index.PutRow(row));
}

std::vector<int> FoundIds(const SearchIndex& index, const char* text, size_t limit) {
    std::vector<int> ids;
    for (const SearchIndex::Row* row : index.Find(text, limit)) ids.push_back(row->words[kWordId]);
    return ids;
}

}  // namespace

TEST(SearchIndexFind, FieldsApartInIdOrderAndLimited) {
    SearchIndex index;
    AddTitle(index, 2, "Blue Kite", "Band", "Z:\\m\\2.mp3");
    AddTitle(index, 3, nullptr, nullptr, nullptr);  // no texts at all: never found
    AddTitle(index, 5, "xA", "By", "Z:\\kite\\5.mp3");
    AddTitle(index, 8, nullptr, "KITE", nullptr);
    AddTitle(index, 9, "", nullptr, nullptr);
    AddTitle(index, 11, u8"Jóga", u8"Björk", u8"Z:\\Músicas\\11.mp3");
    AddTitle(index, 12, u8"ПЕСНИ", u8"Кино", u8"Z:\\r\\12.mp3");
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
        {"", 10, {2, 5, 8, 9, 11, 12}},  // every entry with a text, even an empty one
        {"", 3, {2, 5, 8}},
        {"q", 10, {}},
        {"bjork", 10, {11}},
        {u8"BJÖRK", 10, {11}},
        {"musicas", 10, {11}},
        {u8"песни", 10, {12}},
        {u8"пе", 10, {12}},
        {"pe", 10, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(FoundIds(index, c.text, c.limit), c.ids) << c.text << " " << c.limit;
    index.Clear();
    EXPECT_EQ(index.Size(), 0u);
    EXPECT_TRUE(index.Find("", 10).empty());
}

// What a change does to memory: a row put again in its place, a value text replaced (for
// every row naming it), a row removed; the count of rows sharing a title and artist follows.
TEST(SearchIndexFind, RowsAndTextsChangedInPlace) {
    SearchIndex index;
    AddTitle(index, 4, "Song", "Band", "Z:\\a.mp3");
    AddTitle(index, 6, "Other", "Crew", "Z:\\b.mp3");
    AddTitle(index, 7, "Third", "Solo", "Z:\\c.mp3");
    SearchIndex::Row moved = *index.Find("third", 1).at(0);
    SearchIndex::Row twin = *index.Find("song", 1).at(0);
    twin.words[kWordId] = 5;  // a new row between two held ones, same title and artist as 4
    const SearchIndex::Row* song = index.Find("song", 1).at(0);
    EXPECT_EQ(index.SameTitleAndArtist(*song), 1);

    const struct {
        const char* change;
        std::function<void()> make;
        const char* text;
        std::vector<int> ids;
        int sameAsFour;  // rows sharing row 4's title and artist
    } steps[] = {
        {"a row between", [&] { ASSERT_TRUE(index.PutRow(twin)); }, "song", {4, 5}, 2},
        {"a title renamed", [&] { ASSERT_TRUE(index.PutValue(kHeldTitle, 41, "Renamed")); }, "song", {}, 2},
        {"the renamed title found", [] {}, "renamed", {4, 5}, 2},
        {"a row given another artist",
         [&] {
             moved.words[kWordArtist] = 42;  // row 4's artist
             moved.words[kWordTitle] = 41;
             ASSERT_TRUE(index.PutRow(moved));
         },
         "band", {4, 5, 7}, 3},
        {"a row removed", [&] { index.RemoveRow(5); }, "band", {4, 7}, 2},
        {"a row with no title column", [&] {
             moved.nulls = SearchIndex::kNullTitle;
             ASSERT_TRUE(index.PutRow(moved));
         },
         "renamed", {4}, 1},
        {"a value gone", [&] { ASSERT_TRUE(index.PutValue(kHeldArtist, 62, nullptr)); }, "crew", {}, 1},
    };
    for (const auto& step : steps) {
        step.make();
        EXPECT_EQ(FoundIds(index, step.text, 10), step.ids) << step.change;
        EXPECT_EQ(index.SameTitleAndArtist(*index.Find("z:\\a", 1).at(0)), step.sameAsFour) << step.change;
        EXPECT_STREQ(index.TextOf(*index.Find("z:\\a", 1).at(0), kHeldArtist), "Band") << step.change;
    }
    EXPECT_EQ(index.Size(), 3u);
    EXPECT_EQ(index.TextOf(*index.Find("z:\\b", 1).at(0), kHeldArtist), nullptr);
    // Texts replaced many times over keep reading back whole, as stored and as found.
    for (int round = 0; round < 40000; ++round) {
        const std::string text = "Take " + std::to_string(round) + std::string(40, 'x');
        ASSERT_TRUE(index.PutValue(kHeldTitle, 61, text.c_str()));
    }
    EXPECT_STREQ(index.TextOf(*index.Find("z:\\b", 1).at(0), kHeldTitle), ("Take 39999" + std::string(40, 'x')).c_str());
    EXPECT_EQ(FoundIds(index, "take 39999", 10), (std::vector<int>{6}));
    EXPECT_EQ(FoundIds(index, "take 39998", 10), (std::vector<int>{}));
    EXPECT_STREQ(index.TextOf(*index.Find("z:\\a", 1).at(0), kHeldTitle), "Renamed");
}

// Typing narrows the search a letter at a time: each answer is what a search of that text
// alone gives, also when the last one stopped at its limit and when texts or rows changed
// between two keystrokes.
TEST(SearchIndexFind, EachLetterTypedFindsWhatTheTextAloneFinds) {
    struct Title {
        int id;
        const char* title;
        const char* artist;
        const char* file;
    };
    std::vector<Title> titles = {
        {1, "Kite", "Band", "Z:\\a\\1.mp3"},  {2, "Blue", "Kites", "Z:\\a\\2.mp3"}, {3, "Red", "Crew", "Z:\\kit\\3.mp3"},
        {4, "Skiing", "Solo", "Z:\\a\\4.mp3"}, {5, "Kit", "Duo", "Z:\\a\\5.mp3"},    {6, "Other", "Kite", "Z:\\a\\6.mp3"},
        {7, "Kitten", nullptr, nullptr},       {8, "kite kite", "Band", "Z:\\a\\8.mp3"},
        {10, u8"Straße", u8"Björk", "Z:\\a\\10.mp3"}, {11, u8"Sigur Rós", u8"ΣΟΦΊΑ", "Z:\\a\\11.mp3"},
    };
    auto build = [&](SearchIndex& index) {
        index.Clear();
        for (const Title& t : titles) AddTitle(index, t.id, t.title, t.artist, t.file);
    };
    auto alone = [&](const char* text, size_t limit) {
        SearchIndex fresh;
        build(fresh);
        return FoundIds(fresh, text, limit);
    };
    SearchIndex index;
    build(index);
    const struct {
        const char* typed;
        size_t limit;
        std::function<void()> before;  // a change made before the keystroke
    } steps[] = {
        {"k", 2, nullptr},
        {"ki", 2, nullptr},
        {"kit", 4, nullptr},
        // A title that did not hold "kit" now does; one that did is gone.
        {"kit", 10,
         [&] {
             titles[3].title = "Kite flying";
             ASSERT_TRUE(index.PutValue(kHeldTitle, 4 * 10 + 1, "Kite flying"));
             titles.erase(titles.begin() + 4);
             index.RemoveRow(5);
         }},
        {"kite", 2, nullptr},
        {"kite", 10, nullptr},
        {"kite k", 10, nullptr},
        {"e", 3, nullptr},
        {"te", 3, nullptr},
        {"ite", 10, nullptr},
        {"xyz", 10, nullptr},
        {"s", 3, nullptr},
        {u8"ß", 10, nullptr},
        {u8"straß", 10, nullptr},
        {"b", 3, nullptr},
        {u8"bjö", 10, nullptr},
        {"bjor", 10, nullptr},
        {u8"ро", 10, nullptr},
        {u8"σοφ", 10, nullptr},
        {u8"σοφί", 10, nullptr},
        {"", 2, nullptr},
        {"a", 4, nullptr},
        // A row put in place with another text.
        {"a\\", 10,
         [&] {
             titles.push_back({9, "New", "Band", "Z:\\a\\9.mp3"});
             AddTitle(index, 9, "New", "Band", "Z:\\a\\9.mp3");
         }},
    };
    for (const auto& step : steps) {
        if (step.before) step.before();
        EXPECT_EQ(FoundIds(index, step.typed, step.limit), alone(step.typed, step.limit))
            << "\"" << step.typed << "\" " << step.limit;
    }
}
