/*
 * Finds an APE tag footer at the very end of the source or just before a 128-byte ID3v1 trailer,
 * then walks the items that precede it, starting the tag's size back from the footer's end. Each
 * item's header and key come in one bounded read; a key matched without regard to letter case
 * selects a field, and only text items have up to kValueRead bytes of their value read.
 */
#include "scanner/tags/Ape.h"
#include "base/Utf8.h"
#include <cstring>

namespace {

constexpr size_t kFooterSize = 32;
constexpr size_t kKeyMax = 255;
constexpr size_t kValueRead = 1024;

// Lowers only the key's letters, so name must already be in small letters; equal only when both
// end together.
bool KeyIs(const char* key, const char* name) {
    for (; *key && *name; ++key, ++name) {
        char k = *key;
        if (k >= 'A' && k <= 'Z') k = static_cast<char>(k - 'A' + 'a');
        if (k != *name) return false;
    }
    return *key == *name;
}

struct KeyName {
    const char* key;  // in small letters: keys are compared in any letter case
    TagFieldId field;
};
const KeyName kKeys[] = {{"title", kTagTitle}, {"artist", kTagArtist}, {"album", kTagAlbum},
                         {"year", kTagYear},   {"genre", kTagGenre},   {"track", kTagTrack}};

TagFieldId FieldOfKey(const char* key) {
    for (const KeyName& k : kKeys)
        if (KeyIs(key, k.key)) return k.field;
    return kTagNone;
}

// The footer's offset, or false when neither place holds one.
bool FindFooter(ByteSource& source, uint64_t& footer, unsigned char* bytes) {
    const uint64_t size = source.Size();
    // behind 0 looks for a footer at the very end; 128 counts only when a "TAG" trailer sits
    // there.
    for (uint64_t behind : {uint64_t{0}, uint64_t{128}}) {
        if (size < behind + kFooterSize) continue;
        if (behind) {
            unsigned char tag[3];
            if (source.ReadAt(size - behind, tag, 3) != 3 || memcmp(tag, "TAG", 3) != 0) continue;
        }
        footer = size - behind - kFooterSize;
        if (source.ReadAt(footer, bytes, kFooterSize) == kFooterSize && memcmp(bytes, "APETAGEX", 8) == 0) return true;
    }
    return false;
}

}  // namespace

TagReadResult ReadApe(ByteSource& source, TagFields& fields) {
    unsigned char f[kFooterSize];
    uint64_t footer = 0;
    if (!FindFooter(source, footer, f)) return kTagAbsent;
    const uint32_t size = Le32(f + 12);  // the items and the footer
    const uint32_t count = Le32(f + 16);
    // A size too small for the footer or reaching before the start of the source still counts as a
    // tag, but no items are read.
    if (size < kFooterSize || size - kFooterSize > footer) return kTagFound;
    uint64_t pos = footer + kFooterSize - size;
    for (uint32_t item = 0; item < count && pos + 9 <= footer; ++item) {
        // Item header: a 4-byte value size, 4-byte flags, then the zero-ended key; the buffer
        // holds a key of kKeyMax bytes plus its zero.
        unsigned char head[8 + kKeyMax + 1];
        const size_t got = source.ReadAt(pos, head, sizeof head);
        if (got < 10) break;
        const uint32_t valueSize = Le32(head);
        const uint32_t itemFlags = Le32(head + 4);
        const void* zero = memchr(head + 8, 0, got - 8);
        if (!zero) break;
        const char* key = reinterpret_cast<const char*>(head + 8);
        const uint64_t value = pos + 8 + strlen(key) + 1;
        // Example: an item at 1000 with key "Title" has its value at 1000 + 8 + 5 + 1 = 1014; a
        // value running past the footer ends the walk.
        if (value > footer || valueSize > footer - value) break;
        pos = value + valueSize;
        // Binary items and links to outside data are no text.
        if (((itemFlags >> 1) & 3) != 0) continue;
        const TagFieldId field = FieldOfKey(key);
        if (field == kTagNone) continue;
        std::string bytes(valueSize < kValueRead ? valueSize : kValueRead, '\0');
        bytes.resize(source.ReadAt(value, &bytes[0], bytes.size()));
        const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes.data());
        // Version 2 texts are UTF-8; version 1 left the encoding open.
        KeepTagText(fields, field, utf8::FromUnknown(b, bytes.size()));
    }
    return kTagFound;
}
