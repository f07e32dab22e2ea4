/*
 * Reads the fixed 128-byte trailer at the end of the source and splits it into fixed-width Latin-1
 * fields. ParseId3v1 sets title, artist, album, year, track and genre outright rather than through
 * KeepTagText, so it overwrites what fields held.
 */
#include "scanner/tags/Id3v1.h"
#include "base/Utf8.h"
#include <cstring>

namespace {

// A field ends at its first zero or fills its width; example: "Abc" followed by 27 zeros gives
// "Abc".
std::string Field(const unsigned char* at, size_t width) {
    const void* zero = memchr(at, 0, width);
    const size_t n = zero ? static_cast<size_t>(static_cast<const unsigned char*>(zero) - at) : width;
    return TagText(utf8::FromLatin1(at, n));
}

}  // namespace

TagReadResult ParseId3v1(const unsigned char* trailer, size_t length, TagFields& fields) {
    if (!trailer || length < static_cast<size_t>(kId3v1Size) || memcmp(trailer, "TAG", 3) != 0) return kTagAbsent;
    fields.title = Field(trailer + 3, 30);
    fields.artist = Field(trailer + 33, 30);
    fields.album = Field(trailer + 63, 30);
    fields.year = Field(trailer + 93, 4);
    // A zero track byte means no track even in version 1.1.
    fields.track = trailer[125] == 0 && trailer[126] != 0 ? trailer[126] : -1;
    fields.genre = std::to_string(trailer[127]);
    return kTagFound;
}

TagReadResult ReadId3v1(ByteSource& source, TagFields& fields) {
    const uint64_t size = source.Size();
    if (size < static_cast<uint64_t>(kId3v1Size)) return kTagAbsent;
    unsigned char trailer[kId3v1Size];
    if (source.ReadAt(size - kId3v1Size, trailer, sizeof trailer) != sizeof trailer) return kTagAbsent;
    return ParseId3v1(trailer, sizeof trailer, fields);
}
