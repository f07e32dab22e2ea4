/*
 * Holds the search screen's copy of the library. ValueTexts keeps each value table's texts by id
 * in one arena, each stored text followed by its folded form. SearchIndex keeps the Tmedia rows
 * sorted by id and counts the rows per title and artist pair. PutRow, RemoveRow and PutValue each
 * bump state_, and Find reuses the previous search's work only while state_ is unchanged. Removed
 * rows are only marked gone and are dropped in bulk by Compact. HeldChanges collects, per held
 * table, the row ids a connection changed, so several sets can be merged and counted.
 */
#include "library/SearchIndex.h"
#include "library/MediaRecord.h"
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

// Appends table by table and keeps repeats, as HeldChanges allows.
void HeldChanges::Merge(const HeldChanges& other) {
    for (int t = 0; t < kHeldTables; ++t) ids[t].insert(ids[t].end(), other.ids[t].begin(), other.ids[t].end());
}

size_t HeldChanges::Count() const {
    size_t n = 0;
    for (const auto& table : ids) n += table.size();
    return n;
}

void HeldChanges::Clear() {
    for (auto& table : ids) table.clear();
}

int HeldChanges::TableOf(const char* database, const char* table) {
    static const char* const kNames[kHeldTables] = {"Tmedia", "Ttitle", "Tartist", "Talbum", "Tfile"};
    // Only the main database counts: a table of the same name in any other database gives -1.
    if (!database || !table || strcmp(database, "main") != 0) return -1;
    for (int t = 0; t < kHeldTables; ++t)
        if (strcmp(table, kNames[t]) == 0) return t;
    return -1;
}

void ValueTexts::Clear() {
    slots_.clear();
    arena_.clear();
    garbage_ = 0;
}

bool ValueTexts::Set(long long id, const char* text) {
    // Ids are dense from 1 in every table the program writes; one far beyond the rows held
    // would cost a slot for every id below it.
    const long long kSpare = 1 << 16;
    // The bound grows with the table. With 1000 slots, ids up to 2000 + 65536 = 67536 are taken; a
    // larger or negative id gives false.
    if (id < 0 || id > static_cast<long long>(slots_.size()) * 2 + kSpare) return false;
    const size_t at = static_cast<size_t>(id);
    if (at >= slots_.size()) {
        // Clearing an id beyond the slots needs no slot, so it succeeds without growing.
        if (!text) return true;
        slots_.resize(at + 1);
    }
    Slot& slot = slots_[at];
    // The old bytes, both texts and their two NULs, become garbage. The slot is reset first, so a
    // failed append below leaves the id with no text.
    if (slot.at != kNone) garbage_ += slot.length + slot.foldedLength + 2;
    slot = Slot();
    if (text) {
        const std::string folded = searchfold::Fold(text);
        const size_t length = strlen(text);
        // Offsets are 32-bit and kNone marks an empty slot, so the arena must stay below
        // UINT32_MAX bytes.
        if (arena_.size() + length + folded.size() + 2 >= kNone) return false;
        slot.at = static_cast<uint32_t>(arena_.size());
        slot.length = static_cast<uint32_t>(length);
        slot.foldedLength = static_cast<uint32_t>(folded.size());
        arena_.append(text, length);
        arena_ += '\0';
        arena_ += folded;
        arena_ += '\0';
    }
    // Texts replaced one by one (a retagged library) leave their old bytes behind.
    if (garbage_ > arena_.size() / 2 && garbage_ > (1u << 20)) {
        std::string packed;
        packed.reserve(arena_.size() - garbage_);
        // Slots are walked in id order, so each slot's offset is rewritten to its text's place in
        // the packed arena.
        for (Slot& s : slots_) {
            if (s.at == kNone) continue;
            const uint32_t moved = static_cast<uint32_t>(packed.size());
            packed.append(arena_, s.at, s.length + s.foldedLength + 2);
            s.at = moved;
        }
        arena_.swap(packed);
        garbage_ = 0;
    }
    return true;
}

const char* ValueTexts::Text(int id) const {
    if (id < 0 || static_cast<size_t>(id) >= slots_.size() || slots_[id].at == kNone) return nullptr;
    return arena_.data() + slots_[id].at;
}

void ValueTexts::Match(const std::string& needle, std::vector<char>& hits) const {
    hits.assign(slots_.size(), 0);
    for (size_t id = 0; id < slots_.size(); ++id) {
        const Slot& slot = slots_[id];
        if (slot.at == kNone) continue;
        // The folded text starts right after the stored text and its NUL.
        const char* folded = arena_.data() + slot.at + slot.length + 1;
        if (needle.empty() || std::string_view(folded, slot.foldedLength).find(needle) != std::string_view::npos)
            hits[id] = 1;
    }
}

bool ValueTexts::Holds(int id, const std::string& needle) const {
    if (id < 0 || static_cast<size_t>(id) >= slots_.size()) return false;
    const Slot& slot = slots_[static_cast<size_t>(id)];
    if (slot.at == kNone) return false;
    const char* folded = arena_.data() + slot.at + slot.length + 1;
    return needle.empty() || std::string_view(folded, slot.foldedLength).find(needle) != std::string_view::npos;
}

void SearchIndex::Clear() {
    ++state_;
    rows_.clear();
    goneRows_ = 0;
    for (ValueTexts& values : values_) values.Clear();
    pairs_.clear();
    filled_ = false;
    dataVersion_ = changes_ = 0;
}

void SearchIndex::Count(const Row& row, int delta) {
    // Only live rows whose title and artist are both non-NULL are counted. A pair whose count
    // falls to 0 is erased, so pairs_ holds only pairs in use.
    if (row.gone || !Paired(row)) return;
    auto it = pairs_.emplace(PairKey(row), 0).first;
    it->second += delta;
    if (it->second == 0) pairs_.erase(it);
}

bool SearchIndex::PutRow(const Row& row) {
    ++state_;
    Row held = row;
    held.gone = false;
    // A scan appends: the new row goes after every one held.
    if (rows_.empty() || rows_.back().words[0] < held.words[0]) {
        rows_.push_back(held);
        Count(held, 1);
        return true;
    }
    auto at = std::lower_bound(rows_.begin(), rows_.end(), held.words[0],
                               [](const Row& r, int id) { return r.words[0] < id; });
    // The replaced row's pair count is taken back first. If it was marked gone, the gone count
    // drops, since the new row is live.
    if (at != rows_.end() && at->words[0] == held.words[0]) {
        Count(*at, -1);
        if (at->gone) --goneRows_;
        *at = held;
    } else {
        at = rows_.insert(at, held);
    }
    Count(*at, 1);
    return true;
}

void SearchIndex::RemoveRow(int id) {
    auto at = std::lower_bound(rows_.begin(), rows_.end(), id, [](const Row& r, int key) { return r.words[0] < key; });
    if (at == rows_.end() || at->words[0] != id || at->gone) return;
    ++state_;
    Count(*at, -1);
    at->gone = true;
    ++goneRows_;
    Compact();
}

void SearchIndex::Compact() {
    // Both conditions must hold: 1024 gone of 4000 rows compacts, 1024 of 5000 does not. The
    // indexes in last_ then go stale, but RemoveRow has already bumped state_, so they are never
    // reused.
    if (goneRows_ < 1024 || goneRows_ * 4 < rows_.size()) return;
    rows_.erase(std::remove_if(rows_.begin(), rows_.end(), [](const Row& r) { return r.gone; }), rows_.end());
    goneRows_ = 0;
}

std::vector<const SearchIndex::Row*> SearchIndex::Find(const char* text, size_t limit) const {
    std::vector<const Row*> found;
    const std::string needle = searchfold::Fold(text);
    // Each title, artist and file text is looked at once at most: 0 not yet, 1 no, 2 holds it.
    std::vector<char> seen[3] = {std::vector<char>(values_[kHeldTitle].Size(), 0),
                                 std::vector<char>(values_[kHeldArtist].Size(), 0),
                                 std::vector<char>(values_[kHeldFile].Size(), 0)};
    static const struct {
        HeldTable table;
        int word;
        unsigned null;
    } kSearched[3] = {{kHeldTitle, kWordTitle, kNullTitle}, {kHeldArtist, kWordArtist, kNullArtist},
                      {kHeldFile, kWordFile, kNullFile}};
    auto matches = [&](const Row& row) {
        for (int k = 0; k < 3; ++k) {
            if (row.nulls & kSearched[k].null) continue;
            const int32_t id = row.words[kSearched[k].word];
            // An id outside the table names no held text and cannot match.
            if (id < 0 || static_cast<size_t>(id) >= seen[k].size()) continue;
            char& known = seen[k][static_cast<size_t>(id)];
            if (!known) known = values_[kSearched[k].table].Holds(id, needle) ? 2 : 1;
            if (known == 2) return true;
        }
        return false;
    };
    // A text that holds the last one's matches only rows that one matched or did not reach.
    const bool narrower = last_.state == state_ && needle.find(last_.needle) != std::string::npos;
    const std::vector<size_t> earlier = narrower ? std::move(last_.matched) : std::vector<size_t>();
    const size_t from = narrower ? last_.reached : 0;
    LastFind now;
    now.needle = needle;
    now.state = state_;
    // Stays at rows_.size() when the limit is never hit, so the next narrower search looks at no
    // row beyond the matched ones.
    now.reached = rows_.size();
    auto look = [&](size_t i) {
        if (found.size() >= limit) {
            // Records the index where looking stopped. If that falls among the earlier matches,
            // the next narrower search looks again from there, skipping none.
            now.reached = i;
            return false;
        }
        const Row& row = rows_[i];
        if (!row.gone && matches(row)) {
            found.push_back(&row);
            now.matched.push_back(i);
        }
        return true;
    };
    bool going = true;
    for (size_t i : earlier)
        if (!(going = look(i))) break;
    for (size_t i = from; going && i < rows_.size(); ++i) going = look(i);
    last_ = std::move(now);
    return found;
}

const char* SearchIndex::TextOf(const Row& row, HeldTable table) const {
    static const struct {
        int word;
        unsigned null;
    } kNamed[kHeldTables] = {{kWordId, 0}, {kWordTitle, kNullTitle}, {kWordArtist, kNullArtist}, {kWordAlbum, kNullAlbum}, {kWordFile, kNullFile}};
    // kHeldMedia holds no texts, so it and tables out of range give null, as does a column that
    // was NULL.
    if (table <= kHeldMedia || table >= kHeldTables || (row.nulls & kNamed[table].null)) return nullptr;
    return values_[table].Text(row.words[kNamed[table].word]);
}

int SearchIndex::SameTitleAndArtist(const Row& row) const {
    if (!Paired(row)) return 0;
    auto it = pairs_.find(PairKey(row));
    return it == pairs_.end() ? 0 : it->second;
}
