#pragma once
// The generated fold table (SearchFoldTable.cpp, written by make_search_fold.py): every
// character that does not fold to itself, in code point order, and the UTF-8 it folds to.
#include <cstddef>
#include <cstdint>

namespace searchfold {

struct FoldEntry {
    char32_t from;
    uint16_t at;      // into kFoldBytes
    uint8_t length;   // 0: the character is dropped (a diacritical mark)
};

extern const char kFoldBytes[];
extern const FoldEntry kFoldEntries[];
extern const size_t kFoldEntryCount;

}  // namespace searchfold
