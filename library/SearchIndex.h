#pragma once
// The library's titles, artists and paths held in memory for the search screen, so that a
// keystroke looks through a few megabytes of text instead of running SQLite's LIKE over three
// whole tables. It answers exactly what "val LIKE '%text%'" answers on each of them: texts
// are kept as LIKE reads them (its UTF-8 decoding, ASCII letters in one case).
#include <cstddef>
#include <string>
#include <vector>

namespace searchfold {
// The text as LIKE compares it: every character decoded as SQLite decodes UTF-8 (so that
// a lone ANSI byte from 0xC0 up is the one replacement character, as it is for LIKE),
// ASCII letters upper-cased, and written out again in a prefix-free UTF-8 form, so that a
// byte match is a match of whole characters.
std::string Fold(const char* text);
}  // namespace searchfold

class SearchIndex {
public:
    virtual ~SearchIndex() = default;

    void Clear();
    // Entries go in ascending id order; a null field is one that LIKE can never match.
    void Add(int id, const char* title, const char* artist, const char* file);
    // The ids of the first `limit` entries, in id order, with a field holding the text
    // (folded as above; an empty text matches every entry with a field).
    std::vector<int> Find(const char* text, size_t limit) const;

    // What the entries were read from: the connection's data version (changes others
    // committed) and its own count of changed rows.
    bool Holds(long long dataVersion, long long changes) const {
        return filled_ && dataVersion_ == dataVersion && changes_ == changes;
    }
    void MarkFilled(long long dataVersion, long long changes) {
        filled_ = true;
        dataVersion_ = dataVersion;
        changes_ = changes;
    }
    size_t Size() const { return ids_.size(); }
    bool Filled() const { return filled_; }
    long long Changes() const { return changes_; }
    // The highest id held; entries added later must come after it.
    long long LastId() const { return ids_.empty() ? 0 : ids_.back(); }

private:
    std::vector<int> ids_;
    std::vector<size_t> begins_;  // where each entry's fields start in texts_
    std::string texts_;           // every field folded and ended by a NUL
    bool filled_ = false;
    long long dataVersion_ = 0;
    long long changes_ = 0;
};
