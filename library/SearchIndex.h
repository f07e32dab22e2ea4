#pragma once
// The library's titles held in memory for the search screen: every Tmedia row's record
// words, and the title, artist, album and path texts they refer to. A keystroke looks through
// a few megabytes of text instead of running LIKE over three whole tables, and fills its list
// without a statement per row. It answers exactly what the search statement answers: a row
// matches when the text its title, artist or file id names holds the typed text as
// "val LIKE '%text%'" reads it on the library's connections, both folded
// (library/SearchFold.h).
#include "library/SearchFold.h"
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// The value tables the search reads texts from.
enum HeldTable { kHeldMedia, kHeldTitle, kHeldArtist, kHeldAlbum, kHeldFile, kHeldTables };

// Rows of the held tables a connection changed, by row id (repeats allowed).
struct HeldChanges {
    std::vector<long long> ids[kHeldTables];
    void Add(int table, long long id) { ids[table].push_back(id); }
    void Merge(const HeldChanges& other);
    size_t Count() const;
    void Clear();
    // The held table of an SQLite table name in the main database; -1 for any other.
    static int TableOf(const char* database, const char* table);
};

// One value table's texts by id, as stored (for the entry texts) and folded (for the search).
class ValueTexts {
public:
    virtual ~ValueTexts() = default;
    void Clear();
    // text null: the id holds no text (no row, or a NULL value), which LIKE never matches.
    // False for an id memory does not hold (negative or far beyond the table's size).
    bool Set(long long id, const char* text);
    // The stored text; null when there is none.
    const char* Text(int id) const;
    // hits[id] becomes 1 for every id whose folded text holds the folded needle.
    void Match(const std::string& needle, std::vector<char>& hits) const;
    // Whether id's folded text holds the folded needle (an empty needle: whether it has a text).
    bool Holds(int id, const std::string& needle) const;
    size_t Size() const { return slots_.size(); }

private:
    static constexpr uint32_t kNone = UINT32_MAX;
    struct Slot {
        uint32_t at = kNone;  // the stored text and its NUL, then the folded text and its NUL
        uint32_t length = 0;
        uint32_t foldedLength = 0;
    };
    std::vector<Slot> slots_;
    std::string arena_;
    size_t garbage_ = 0;  // bytes of the arena no slot uses any more
};

class SearchIndex {
public:
    // Words 0 .. 13 of a record, column i of the media column list in word i.
    static constexpr int kWords = 14;
    // Columns that were NULL: they name no value (a NULL id is IN nothing, and equal to nothing).
    enum NullColumn { kNullTitle = 1, kNullArtist = 2, kNullAlbum = 4, kNullFile = 8 };
    struct Row {
        int32_t words[kWords];
        unsigned nulls;
        bool gone;
    };

    virtual ~SearchIndex() = default;

    void Clear();
    // A Tmedia row read now: added, or put in place of the one with its id. False when memory
    // cannot hold it.
    bool PutRow(const Row& row);
    void RemoveRow(int id);
    // A value table row read now; text null when it is gone or NULL.
    bool PutValue(HeldTable table, long long id, const char* text) {
        ++state_;
        return values_[table].Set(id, text);
    }
    // The first `limit` rows, in id order, whose title, artist or file text holds the text
    // (folded as above; an empty text matches every row with one of those texts). Rows are
    // looked at in id order until `limit` match; a text holding the last search's text looks
    // only at the rows that one matched and those it did not reach.
    std::vector<const Row*> Find(const char* text, size_t limit) const;
    // A value text a row names (table kHeldTitle .. kHeldFile); null when there is none.
    const char* TextOf(const Row& row, HeldTable table) const;
    // How many rows share the row's title and artist ids.
    int SameTitleAndArtist(const Row& row) const;

    // What the rows were read from: the connection's data version (changes others
    // committed) and its own count of changed rows.
    bool Holds(long long dataVersion, long long changes) const {
        return filled_ && dataVersion_ == dataVersion && changes_ == changes;
    }
    void MarkFilled(long long dataVersion, long long changes) {
        filled_ = true;
        dataVersion_ = dataVersion;
        changes_ = changes;
    }
    size_t Size() const { return rows_.size() - goneRows_; }
    bool Filled() const { return filled_; }
    long long DataVersion() const { return dataVersion_; }
    long long Changes() const { return changes_; }

private:
    static uint64_t PairKey(const Row& row) {
        // Words 2 and 3: the title and artist ids.
        return (static_cast<uint64_t>(static_cast<uint32_t>(row.words[2])) << 32) | static_cast<uint32_t>(row.words[3]);
    }
    static bool Paired(const Row& row) { return !(row.nulls & (kNullTitle | kNullArtist)); }
    void Count(const Row& row, int delta);
    // Drops the rows marked gone once they are a good part of all.
    void Compact();

    // The last search: every row before `reached` whose texts hold `needle` is in `matched`
    // (indexes into rows_), as long as nothing changed since (`state`).
    struct LastFind {
        std::string needle;
        std::vector<size_t> matched;
        size_t reached = 0;
        uint64_t state = UINT64_MAX;
    };

    std::vector<Row> rows_;  // in id order; removed rows stay, marked gone, until compacted
    uint64_t state_ = 0;  // counts every change of the rows and texts
    mutable LastFind last_;
    size_t goneRows_ = 0;
    ValueTexts values_[kHeldTables];  // kHeldMedia unused
    std::unordered_map<uint64_t, int> pairs_;  // rows per title and artist id pair
    bool filled_ = false;
    long long dataVersion_ = 0;
    long long changes_ = 0;
};
