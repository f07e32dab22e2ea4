/*
 * Holds the helpers the tag readers share: reading from memory, trimming texts, keeping the first
 * non-empty value of each field, merging the fields of several tags in order of preference, and
 * turning a genre text into a seeded genre number or a free name. ToTagValues puts the result into
 * the library's fixed-size values, using the file's title when the tag has none.
 */
#include "scanner/tags/TagFields.h"
#include "base/Utf8.h"
#include "library/Genres.h"
#include <cstring>

// A read starting past the end gives zero bytes; a read across the end is cut to what is left.
size_t MemorySource::ReadAt(uint64_t offset, void* to, size_t n) {
    if (offset >= size_) return 0;
    const size_t left = size_ - static_cast<size_t>(offset);
    if (n > left) n = left;
    if (n) memcpy(to, data_ + offset, n);
    return n;
}

// Cuts at the first zero, then trims spaces at both ends only; an all-space text becomes empty.
std::string TagText(std::string text) {
    const size_t zero = text.find('\0');
    if (zero != std::string::npos) text.resize(zero);
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    const size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

// Leading digits after spaces, at most nine so the value fits an int; example: " 3/12" gives 3,
// "A1" gives -1.
int TrackNumber(const std::string& text) {
    size_t at = 0;
    while (at < text.size() && text[at] == ' ') ++at;
    int value = -1;
    for (int digits = 0; at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 9; ++at, ++digits)
        value = (value < 0 ? 0 : value * 10) + (text[at] - '0');
    return value;
}

void KeepTagText(TagFields& fields, TagFieldId field, const std::string& given) {
    const std::string text = TagText(given);
    if (text.empty()) return;
    std::string* kept = nullptr;
    switch (field) {
    case kTagTitle: kept = &fields.title; break;
    case kTagArtist: kept = &fields.artist; break;
    case kTagAlbum: kept = &fields.album; break;
    case kTagYear: kept = &fields.year; break;
    case kTagGenre: kept = &fields.genre; break;
    case kTagTrack:
        // A track already above zero stays; a text with no leading digits sets -1.
        if (fields.track <= 0) fields.track = TrackNumber(text);
        return;
    case kTagNone: return;
    }
    // The first non-empty text kept for a field wins over later frames or items of the same field.
    if (kept->empty()) *kept = text;
}

void TagMerge::Add(const TagFields& found) {
    std::string TagFields::*const texts[] = {&TagFields::title, &TagFields::artist, &TagFields::album,
                                             &TagFields::year, &TagFields::genre};
    for (auto text : texts)
        if (fields_.*text == "" && found.*text != "") fields_.*text = found.*text;
    // Track 0 is no track: the library never writes it.
    if (fields_.track <= 0 && found.track > 0) fields_.track = found.track;
}

namespace {

bool SameLetters(const std::string& a, const char* b) {
    size_t n = strlen(b);
    while (n > 0 && b[n - 1] == ' ') --n;  // a seeded name may keep a trailing blank
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// A genre number of the seeded list, or -1; at most three digits and nothing after them.
int GenreNumber(const std::string& text, size_t from, size_t to) {
    // Example: "017" gives 17 when kGenreCount exceeds it; "1234" and "" give -1.
    if (to <= from || to - from > 3) return -1;
    int value = 0;
    for (size_t i = from; i < to; ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value < kGenreCount ? value : -1;
}

}  // namespace

int SeededGenre(const std::string& given, std::string& name) {
    std::string text = TagText(given);
    name.clear();
    if (text.empty()) return -1;
    // "(17)", "(17)Rock", "(17)(18)": the first reference counts. "((" opens a name that
    // itself starts with a parenthesis; "(RX)" and "(CR)" stand for remix and cover.
    if (text[0] == '(' && text.size() > 1 && text[1] != '(') {
        const size_t close = text.find(')');
        if (close != std::string::npos) {
            // Example: "(17)Rock" gives 17 at once; "(RX)" becomes "Remix" and goes on to the name
            // lookup below.
            const int id = GenreNumber(text, 1, close);
            if (id >= 0) return id;
            const std::string inner = text.substr(1, close - 1);
            if (inner == "RX") text = "Remix";
            else if (inner == "CR") text = "Cover";
            // A reference past the list: only a name after it counts.
            else if (!inner.empty() && inner.find_first_not_of("0123456789") == std::string::npos)
                text = TagText(text.substr(close + 1));
            else if (close + 1 < text.size()) text = TagText(text.substr(close + 1));
            if (text.empty()) return -1;
        }
    } else if (text.compare(0, 2, "((") == 0) {
        text.erase(0, 1);
    }
    const int number = GenreNumber(text, 0, text.size());
    if (number >= 0) return number;
    // A number past the list (255 is "none" in an ID3v1 tag) is no genre at all.
    if (text.find_first_not_of("0123456789") == std::string::npos) return -1;
    // Names are matched without regard to letter case; empty entries of the list are skipped.
    for (int i = 0; i < kGenreCount; ++i)
        if (kGenreNames[i][0] && SameLetters(text, kGenreNames[i])) return i;
    name = text;
    return -1;
}

void ToTagValues(const TagFields& fields, const std::string& fileTitle, TagValues& values) {
    ResetTagValues(values);
    utf8::CopyCut(values.title, sizeof values.title, fields.title.empty() ? fileTitle.c_str() : fields.title.c_str());
    utf8::CopyCut(values.artist, sizeof values.artist, fields.artist.c_str());
    utf8::CopyCut(values.album, sizeof values.album, fields.album.c_str());
    utf8::CopyCut(values.year, sizeof values.year, fields.year.c_str());
    values.track = fields.track > 0 ? fields.track : -1;
    std::string name;
    const int id = SeededGenre(fields.genre, name);
    // Both -1 and 0 give 0; a name not in the seeded list goes to genreName instead.
    values.genre = id > 0 ? id : 0;
    utf8::CopyCut(values.genreName, sizeof values.genreName, name.c_str());
}
