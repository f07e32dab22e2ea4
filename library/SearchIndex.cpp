#include "library/SearchIndex.h"
#include <algorithm>
#include <cstdint>

namespace searchfold {

namespace {

// Lead-byte payloads of SQLite's UTF-8 reader (sqlite3Utf8Trans1), for bytes 0xC0 to 0xFF.
const unsigned char kLead[64] = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f,
    0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x1b, 0x1c, 0x1d, 0x1e, 0x1f,
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f,
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x00, 0x01, 0x02, 0x03, 0x00, 0x01, 0x00, 0x00,
};

// One character as SQLite's LIKE reads it.
uint32_t Next(const unsigned char*& p) {
    uint32_t c = *p++;
    if (c < 0xC0) return c;
    c = kLead[c - 0xC0];
    while ((*p & 0xC0) == 0x80) c = (c << 6) + (0x3F & *p++);
    if (c < 0x80 || (c & 0xFFFFF800) == 0xD800 || (c & 0xFFFFFFFE) == 0xFFFE) c = 0xFFFD;
    return c;
}

// Any 32-bit value, in the original UTF-8 scheme extended by one length: the lead byte
// gives the length, so no character's bytes can be taken for the start of another.
void Put(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        return;
    }
    int extra = c < 0x800 ? 1 : c < 0x10000 ? 2 : c < 0x200000 ? 3 : c < 0x4000000 ? 4 : c < 0x80000000u ? 5 : 6;
    static const unsigned char kMarks[] = {0, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE};
    out += static_cast<char>(kMarks[extra] | (extra < 6 ? (c >> (6 * extra)) : 0));
    for (int k = extra - 1; k >= 0; --k) out += static_cast<char>(0x80 | ((c >> (6 * k)) & 0x3F));
}

}  // namespace

std::string Fold(const char* text) {
    std::string out;
    if (!text) return out;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) Put(out, Next(p));
    return out;
}

}  // namespace searchfold

void SearchIndex::Clear() {
    ids_.clear();
    begins_.clear();
    texts_.clear();
    filled_ = false;
    dataVersion_ = changes_ = 0;
}

void SearchIndex::Add(int id, const char* title, const char* artist, const char* file) {
    ids_.push_back(id);
    begins_.push_back(texts_.size());
    for (const char* field : {title, artist, file}) {
        if (!field) continue;
        texts_ += searchfold::Fold(field);
        texts_ += '\0';
    }
}

std::vector<int> SearchIndex::Find(const char* text, size_t limit) const {
    std::vector<int> found;
    const std::string needle = searchfold::Fold(text);
    const size_t n = ids_.size();
    for (size_t i = 0; i < n && found.size() < limit;) {
        const size_t end = i + 1 < n ? begins_[i + 1] : texts_.size();
        if (needle.empty()) {
            if (end > begins_[i]) found.push_back(ids_[i]);
            ++i;
            continue;
        }
        // The next place the text occurs anywhere; fields end in NUL, which no text holds,
        // so a match never runs from one field into the next.
        const size_t at = texts_.find(needle, begins_[i]);
        if (at == std::string::npos) break;
        i = static_cast<size_t>(std::upper_bound(begins_.begin() + static_cast<std::ptrdiff_t>(i), begins_.end(), at) -
                                begins_.begin()) - 1;
        found.push_back(ids_[i]);
        ++i;
    }
    return found;
}
