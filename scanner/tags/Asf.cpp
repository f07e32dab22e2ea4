/*
 * Reads the header object's fixed 30 bytes, then steps through the object headers inside it,
 * clamped to the file's size, and hands the bodies of the Content Description and Extended Content
 * Description objects to their readers. Each reader checks every length against its object's end
 * before moving on, so a bad length stops the reading of that object only. Texts are little-endian
 * UTF-16, cut to kTextRead bytes and trimmed by TagText.
 */
#include "scanner/tags/Asf.h"
#include "base/Utf8.h"
#include <cstring>

namespace {

const unsigned char kHeaderObject[16] = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                         0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
const unsigned char kContentDescription[16] = {0x33, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                               0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
const unsigned char kExtendedContent[16] = {0x40, 0xA4, 0xD0, 0xD2, 0x07, 0xE3, 0xD2, 0x11,
                                            0x97, 0xF0, 0x00, 0xA0, 0xC9, 0x5E, 0xA8, 0x50};
constexpr size_t kObjectHeader = 24;
constexpr size_t kTextRead = 2048;  // bytes of UTF-16 kept of one text
constexpr size_t kNameMax = 64;     // the attribute names wanted are shorter

// Extended Content value types; only text and the three number types are turned into text, the
// rest are skipped.
enum ValueType { kUnicode = 0, kBytes = 1, kBool = 2, kDword = 3, kQword = 4, kWord = 5 };

struct AttributeName {
    const char* name;
    TagFieldId field;
};
const AttributeName kAttributes[] = {{"WM/AlbumTitle", kTagAlbum}, {"WM/Year", kTagYear},
                                     {"WM/TrackNumber", kTagTrack}, {"WM/Genre", kTagGenre}};

TagFieldId FieldOfAttribute(const std::string& name) {
    for (const AttributeName& a : kAttributes)
        if (name == a.name) return a.field;
    return kTagNone;
}

// A short read shortens the text rather than failing; TagText then cuts it at a zero and trims its
// spaces.
std::string Utf16Text(ByteSource& source, uint64_t at, size_t length) {
    std::string bytes(length < kTextRead ? length : kTextRead, '\0');
    bytes.resize(source.ReadAt(at, &bytes[0], bytes.size()));
    return TagText(utf8::FromUtf16(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), false));
}

void ReadContentDescription(ByteSource& source, uint64_t body, uint64_t end, TagFields& fields) {
    unsigned char lengths[10];
    // The body starts with five 16-bit lengths, of which the first two, title and author, are
    // used; their texts follow the lengths in that order.
    if (end - body < sizeof lengths || source.ReadAt(body, lengths, sizeof lengths) != sizeof lengths) return;
    const uint32_t title = Le16(lengths), author = Le16(lengths + 2);
    uint64_t at = body + sizeof lengths;
    if (title > end - at) return;
    KeepTagText(fields, kTagTitle, Utf16Text(source, at, title));
    at += title;
    if (author > end - at) return;
    KeepTagText(fields, kTagArtist, Utf16Text(source, at, author));
}

void ReadExtendedContent(ByteSource& source, uint64_t body, uint64_t end, TagFields& fields) {
    unsigned char count[2];
    if (end - body < 2 || source.ReadAt(body, count, 2) != 2) return;
    uint64_t at = body + 2;
    // Each attribute is a name length, the name, a value type, a value length and the value; each
    // length is checked against the object's end before it is skipped.
    for (uint32_t i = 0, n = Le16(count); i < n; ++i) {
        unsigned char two[2];
        if (end - at < 2 || source.ReadAt(at, two, 2) != 2) return;
        const uint32_t nameLength = Le16(two);
        at += 2;
        if (nameLength > end - at) return;
        std::string name;
        // Longer names are skipped unread and stay empty, so FieldOfAttribute finds no field for
        // them.
        if (nameLength <= kNameMax) name = Utf16Text(source, at, nameLength);
        at += nameLength;
        unsigned char typeAndLength[4];
        if (end - at < 4 || source.ReadAt(at, typeAndLength, 4) != 4) return;
        const uint32_t type = Le16(typeAndLength), length = Le16(typeAndLength + 2);
        at += 4;
        if (length > end - at) return;
        const uint64_t value = at;
        at += length;
        const TagFieldId field = FieldOfAttribute(name);
        if (field == kTagNone) continue;
        std::string text;
        if (type == kUnicode) {
            text = Utf16Text(source, value, length);
        } else if (type == kDword || type == kQword || type == kWord) {
            unsigned char number[8] = {};
            const size_t size = type == kDword ? 4 : type == kQword ? 8 : 2;
            // Example: a DWORD WM/TrackNumber of bytes 05 00 00 00 becomes "5"; a value shorter
            // than its type is skipped.
            if (length < size || source.ReadAt(value, number, size) != size) continue;
            text = std::to_string(type == kWord ? Le16(number) : type == kDword ? Le32(number) : Le64(number));
        } else {
            continue;
        }
        KeepTagText(fields, field, text);
    }
}

}  // namespace

TagReadResult ReadAsf(ByteSource& source, TagFields& fields) {
    unsigned char h[30];
    if (source.ReadAt(0, h, sizeof h) != sizeof h || memcmp(h, kHeaderObject, 16) != 0) return kTagAbsent;
    uint64_t end = Le64(h + 16);
    if (end > source.Size()) end = source.Size();
    uint64_t pos = sizeof h;
    // Stops at the object count the header gives, at the header object's end, or when fewer than
    // 24 bytes are left.
    for (uint32_t i = 0, n = Le32(h + 24); i < n && pos < end && end - pos >= kObjectHeader; ++i) {
        unsigned char o[kObjectHeader];
        if (source.ReadAt(pos, o, sizeof o) != sizeof o) break;
        const uint64_t size = Le64(o + 16);
        // An object smaller than its own header or running past the header object's end stops the
        // walk.
        if (size < kObjectHeader || size > end - pos) break;
        const uint64_t body = pos + kObjectHeader, objectEnd = pos + size;
        if (memcmp(o, kContentDescription, 16) == 0) ReadContentDescription(source, body, objectEnd, fields);
        else if (memcmp(o, kExtendedContent, 16) == 0) ReadExtendedContent(source, body, objectEnd, fields);
        pos = objectEnd;
    }
    return kTagFound;
}
