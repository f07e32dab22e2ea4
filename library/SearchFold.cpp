#include "library/SearchFold.h"
#include "base/Utf8.h"
#include "library/SearchFoldTable.h"
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace searchfold {

namespace {

void FoldCharacter(std::string& out, char32_t c) {
    const FoldEntry* end = kFoldEntries + kFoldEntryCount;
    const FoldEntry* entry =
        std::lower_bound(kFoldEntries, end, c, [](const FoldEntry& e, char32_t key) { return e.from < key; });
    if (entry != end && entry->from == c)
        out.append(kFoldBytes + entry->at, entry->length);
    else
        utf8::Append(out, c);
}

// Bytes of the UTF-8 character that starts with this lead byte (1 for any other byte: the
// texts looked at are folded, so well-formed).
size_t CharacterLength(unsigned char lead) {
    return lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

}  // namespace

void FoldInto(std::string& out, const char* text, size_t length) {
    for (size_t at = 0; at < length;) {
        // Most texts are ASCII: eight bytes at a time while they are, each capital made small
        // by setting its 0x20 bit (no byte below 0x80 carries into the next when 0x3F or 0x25
        // is added to it: bit 7 of the sum says "from A on" and "past Z").
        const uint64_t kHigh = 0x8080808080808080ull;
        while (at + 8 <= length) {
            uint64_t word;
            memcpy(&word, text + at, 8);
            if (word & kHigh) break;
            const uint64_t capitals = (word + 0x3F3F3F3F3F3F3F3Full) & ~(word + 0x2525252525252525ull) & kHigh;
            word |= capitals >> 2;
            char bytes[8];
            memcpy(bytes, &word, 8);
            out.append(bytes, 8);
            at += 8;
        }
        if (at == length) break;
        size_t end = at;
        while (end < length && static_cast<unsigned char>(text[end]) < 0x80) ++end;
        if (end > at) {
            const size_t from = out.size();
            out.resize(from + (end - at));
            char* to = &out[from];
            for (; at < end; ++at, ++to) {
                const unsigned char c = static_cast<unsigned char>(text[at]);
                *to = static_cast<char>(c | (static_cast<unsigned char>(c - 'A') < 26 ? 0x20 : 0));
            }
            continue;
        }
        size_t taken;
        FoldCharacter(out, utf8::Decode(text, length, at, &taken));
        at += taken;
    }
}

std::string Fold(const char* text) {
    std::string out;
    if (text) FoldInto(out, text, strlen(text));
    return out;
}

LikePattern::LikePattern(const char* pattern, size_t length, char32_t escape) {
    std::string literal;
    for (size_t at = 0; at < length;) {
        size_t taken;
        char32_t c = utf8::Decode(pattern, length, at, &taken);
        at += taken;
        bool escaped = false;
        if (escape && c == escape) {
            if (at >= length) {
                never_ = true;
                break;
            }
            c = utf8::Decode(pattern, length, at, &taken);
            at += taken;
            escaped = true;
        }
        if (!escaped && (c == '%' || c == '_')) {
            const int unit = c == '%' ? kRun : kOne;
            // Runs side by side are one run.
            if (!(unit == kRun && !units_.empty() && units_.back() == kRun)) units_.push_back(unit);
            continue;
        }
        literal.clear();
        FoldCharacter(literal, c);
        for (char b : literal) units_.push_back(static_cast<unsigned char>(b));
    }
    // The search's own pattern, "%text%": a search for the text.
    if (units_.size() == 1 && units_[0] == kRun) {
        plain_ = true;
    } else if (units_.size() >= 2 && units_.front() == kRun && units_.back() == kRun) {
        const bool literalInside = std::all_of(units_.begin() + 1, units_.end() - 1, [](int u) { return u >= 0; });
        if (literalInside) {
            plain_ = true;
            for (auto it = units_.begin() + 1; it < units_.end() - 1; ++it) inner_ += static_cast<char>(*it);
        }
    }
}

bool LikePattern::Matches(const char* text, size_t length, std::string& scratch) const {
    if (never_) return false;
    scratch.clear();
    FoldInto(scratch, text, length);
    return MatchesFolded(scratch.data(), scratch.size());
}

bool LikePattern::MatchesFolded(const char* folded, size_t length) const {
    if (never_) return false;
    if (plain_) return std::string_view(folded, length).find(inner_) != std::string_view::npos;
    // Matched from the left; on a mismatch the last run takes one character more. Every unit
    // but a run matches a fixed part of the text where it stands, so the first way found
    // after the last run is as good as any.
    const auto* text = reinterpret_cast<const unsigned char*>(folded);
    const size_t units = units_.size();
    size_t u = 0, t = 0;
    size_t runUnit = units, runText = 0;
    while (t < length) {
        if (u < units && units_[u] == kRun) {
            runUnit = u++;
            runText = t;
        } else if (u < units && units_[u] == kOne) {
            t += CharacterLength(text[t]);
            ++u;
        } else if (u < units && units_[u] == text[t]) {
            ++t;
            ++u;
        } else if (runUnit < units) {
            runText += CharacterLength(text[runText]);
            t = runText;
            u = runUnit + 1;
        } else {
            return false;
        }
    }
    while (u < units && units_[u] == kRun) ++u;
    return u == units && t == length;
}

}  // namespace searchfold
