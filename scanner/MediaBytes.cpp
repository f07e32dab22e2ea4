/*
 * Computes the sampling hash of a file's content and cleans tag texts in place. HashBytes feeds
 * ContentHash block by block from StartOffset, which is a twenty-fifth of the size (40 for a
 * 1000-byte file), and stops once AddBlock reports enough samples. The tag helpers trim, normalize
 * letter case and underscores, reset the values, and parse a year.
 */
#include "scanner/MediaBytes.h"
#include <cstring>
#include <string>

namespace {

// The number of sampled bytes after which AddBlock reports that the hash has enough.
constexpr unsigned kHashSample = 256;

}  // namespace

bool ContentHash::AddBlock(const unsigned char* bytes, size_t got) {
    // Zeros stand for the bytes past the end of a short last block: a zero is never sampled.
    unsigned char block[kHashBlock] = {};
    memcpy(block, bytes, got < kHashBlock ? got : kHashBlock);
    // A byte is sampled only if it is nonzero and differs from the next byte, so a run such as
    // AAAB samples only its last A. The block's final byte has no successor and is never sampled.
    for (unsigned i = 0; i < kHashBlock - 1; ++i) {
        if (block[i] != 0 && block[i] != block[i + 1]) {
            a_ = (a_ << 8) | block[i];
            ++taken_;
        }
        // Every fourth position folds the last four samples into h_, whether or not a new sample
        // was taken.
        if (i % 4 == 3) h_ ^= a_;
    }
    h_ = (h_ << 3) | (h_ >> 29);
    return taken_ >= kHashSample;
}

uint32_t HashBytes(const unsigned char* data, size_t size) {
    ContentHash hash(size);
    for (uint64_t at = ContentHash::StartOffset(size); at < size; at += kHashBlock) {
        size_t left = static_cast<size_t>(size - at);
        if (hash.AddBlock(data + at, left < kHashBlock ? left : kHashBlock)) break;
    }
    return hash.Value();
}

void TrimSpaces(char* text) {
    if (!text) return;
    size_t lead = 0;
    while (text[lead] == ' ') ++lead;
    size_t length = strlen(text + lead);
    // Moving length+1 bytes brings the end mark along.
    if (lead) memmove(text, text + lead, length + 1);
    while (length > 0 && text[length - 1] == ' ') text[--length] = '\0';
}

void NormalizeTagText(char* title, char* artist, char* album, int size) {
    if (size <= 0) return;
    char* fields[3] = {title, artist, album};
    std::string joined;
    joined.reserve(3 * (static_cast<size_t>(size) + 1));
    for (char* f : fields) {
        if (!f) continue;
        if (!joined.empty()) joined += ' ';
        joined.append(f, strnlen(f, static_cast<size_t>(size)));
    }
    int underscores = 0, small = 0, capitals = 0;
    for (char c : joined) {
        if (c == '_') ++underscores;
        if (c >= 'a' && c <= 'z') ++small;
    }
    // Underscores are counted across all three texts. For example, THE_BEST_OF becomes THE BEST
    // OF, then the all-capital step lowers it to the best of, and the word step raises it to The
    // Best Of.
    if (underscores >= 2)
        for (char* f : fields)
            for (char* p = f; p && *p; ++p)
                if (*p == '_') *p = ' ';
    // Lowering joined as well leaves capitals at 0, so the texts are then given capital word
    // starts.
    if (small == 0) {
        for (char& c : joined)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        for (char* f : fields)
            for (char* p = f; p && *p; ++p)
                if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
    }
    for (char c : joined)
        if (c >= 'A' && c <= 'Z') ++capitals;
    if (capitals == 0)
        for (char* f : fields)
            for (char* p = f; p && *p; ++p)
                if ((p == f || p[-1] == ' ') && *p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
}

void ResetTagValues(TagValues& values) {
    memset(&values, 0, sizeof values);
    values.track = -1;
}

int YearNumber(const char* year) {
    if (!year) return 0;
    while (*year == ' ') ++year;
    int value = 0;
    // At most nine digits keep the value below the int limit; "  1999a" gives 1999, and no digits
    // gives 0.
    for (int n = 0; n < 9 && *year >= '0' && *year <= '9'; ++n, ++year) value = value * 10 + (*year - '0');
    return value;
}
