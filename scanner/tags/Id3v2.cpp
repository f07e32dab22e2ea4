#include "scanner/tags/Id3v2.h"
#include "base/Utf8.h"
#include <cstring>
#include <vector>

namespace {

constexpr size_t kHeaderSize = 10;
// A text frame is read up to this many bytes: the library keeps 255 bytes of a text, and a
// UTF-16 text with unsynchronisation takes at most four times that.
constexpr size_t kTextFrameRead = 4096;
// A v2.2 or v2.3 tag unsynchronised as a whole is read whole to undo the scheme before its
// frames can be found; a bigger one is left alone.
constexpr uint64_t kWholeTagLimit = 16u << 20;

struct FrameName {
    const char* id;
    TagFieldId field;
};
const FrameName kFrames22[] = {{"TT2", kTagTitle}, {"TP1", kTagArtist}, {"TAL", kTagAlbum},
                               {"TYE", kTagYear},  {"TRK", kTagTrack},  {"TCO", kTagGenre}};
const FrameName kFrames23[] = {{"TIT2", kTagTitle}, {"TPE1", kTagArtist}, {"TALB", kTagAlbum}, {"TYER", kTagYear},
                               {"TDRC", kTagYear},  {"TRCK", kTagTrack},  {"TCON", kTagGenre}};

TagFieldId FieldOf(const char* id, int version) {
    if (version == 2) {
        for (const FrameName& f : kFrames22)
            if (memcmp(f.id, id, 3) == 0) return f.field;
    } else {
        for (const FrameName& f : kFrames23)
            if (memcmp(f.id, id, 4) == 0) return f.field;
    }
    return kTagNone;
}

uint32_t Synchsafe(const unsigned char* p) {
    return (static_cast<uint32_t>(p[0] & 0x7F) << 21) | (static_cast<uint32_t>(p[1] & 0x7F) << 14) |
           (static_cast<uint32_t>(p[2] & 0x7F) << 7) | static_cast<uint32_t>(p[3] & 0x7F);
}

bool IsFrameIdChar(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// A text frame's body: its encoding byte, then the text in that encoding. Nothing for an
// encoding the standard does not have.
bool DecodeText(const std::string& body, std::string& text) {
    if (body.empty()) return false;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(body.data()) + 1;
    size_t n = body.size() - 1;
    switch (static_cast<unsigned char>(body[0])) {
    case 0:
        text = utf8::FromLatin1(p, n);
        break;
    case 1: {
        // UTF-16 with its byte order mark; without one, little-endian as most writers use.
        bool bigEndian = false;
        if (n >= 2 && p[0] == 0xFE && p[1] == 0xFF) bigEndian = true;
        if (n >= 2 && ((p[0] == 0xFE && p[1] == 0xFF) || (p[0] == 0xFF && p[1] == 0xFE))) p += 2, n -= 2;
        text = utf8::FromUtf16(p, n, bigEndian);
        break;
    }
    case 2:
        text = utf8::FromUtf16(p, n, true);
        break;
    case 3:
        text = utf8::FromUnknown(p, n);
        break;
    default:
        return false;
    }
    return true;
}

// The frames between pos and end. version 2 to 4; unsynchronised: a v2.4 tag whose frames
// all use the scheme.
void ReadFrames(ByteSource& source, uint64_t pos, uint64_t end, int version, bool unsynchronised,
                TagFields& fields) {
    const size_t headerSize = version == 2 ? 6 : 10;
    while (pos + headerSize <= end) {
        unsigned char h[10];
        if (source.ReadAt(pos, h, headerSize) != headerSize) return;
        const size_t idLength = version == 2 ? 3 : 4;
        // Padding, or bytes that are no frame: the frames end here.
        for (size_t i = 0; i < idLength; ++i)
            if (!IsFrameIdChar(h[i])) return;
        uint32_t size;
        unsigned flags = 0;
        if (version == 2) {
            size = (static_cast<uint32_t>(h[3]) << 16) | (static_cast<uint32_t>(h[4]) << 8) | h[5];
        } else {
            // Some writers put plain sizes in v2.4 tags; a byte with its top bit set cannot be
            // synchsafe, so such a size is taken as plain.
            size = version == 4 && !(h[4] & 0x80 || h[5] & 0x80 || h[6] & 0x80 || h[7] & 0x80) ? Synchsafe(h + 4)
                                                                                               : Be32(h + 4);
            flags = (static_cast<unsigned>(h[8]) << 8) | h[9];
        }
        pos += headerSize;
        // A frame that runs past the tag is cut: nothing after it can be trusted.
        if (size > end - pos) return;
        const uint64_t next = pos + size;
        const TagFieldId field = FieldOf(reinterpret_cast<const char*>(h), version);
        if (field == kTagNone || size == 0) {
            pos = next;
            continue;
        }
        size_t skip = 0;
        bool undo = false;
        if (version == 3) {
            // Compressed or encrypted: not readable here.
            if (flags & 0x00C0) {
                pos = next;
                continue;
            }
            if (flags & 0x0020) skip += 1;  // group id
        } else if (version == 4) {
            if (flags & 0x000C) {
                pos = next;
                continue;
            }
            if (flags & 0x0040) skip += 1;  // group id
            if (flags & 0x0001) skip += 4;  // data length indicator
            undo = unsynchronised || (flags & 0x0002);
        }
        if (skip >= size) {
            pos = next;
            continue;
        }
        const size_t want = size - skip < kTextFrameRead ? size - skip : kTextFrameRead;
        std::string body(want, '\0');
        body.resize(source.ReadAt(pos + skip, &body[0], want));
        if (undo) RemoveUnsynchronisation(body);
        std::string text;
        if (DecodeText(body, text)) KeepTagText(fields, field, text);
        pos = next;
    }
}

}  // namespace

void RemoveUnsynchronisation(std::string& bytes) {
    size_t out = 0;
    for (size_t in = 0; in < bytes.size(); ++in) {
        bytes[out++] = bytes[in];
        if (static_cast<unsigned char>(bytes[in]) == 0xFF && in + 1 < bytes.size() && bytes[in + 1] == 0) ++in;
    }
    bytes.resize(out);
}

TagReadResult ReadId3v2At(ByteSource& source, uint64_t at, TagFields& fields) {
    unsigned char h[kHeaderSize];
    if (source.ReadAt(at, h, sizeof h) != sizeof h) return kTagAbsent;
    if (memcmp(h, "ID3", 3) != 0 || h[3] < 2 || h[3] > 4 || h[4] == 0xFF) return kTagAbsent;
    if ((h[6] | h[7] | h[8] | h[9]) & 0x80) return kTagAbsent;
    const int version = h[3];
    const unsigned flags = h[5];
    // A v2.2 tag marked compressed has no defined compression: nothing in it is readable.
    if (version == 2 && (flags & 0x40)) return kTagFound;
    uint64_t pos = at + kHeaderSize;
    uint64_t end = pos + Synchsafe(h + 6);
    // A tag that claims more than the file holds is read as far as the file goes.
    if (end > source.Size()) end = source.Size();
    if (pos >= end) return kTagFound;

    if (version < 4 && (flags & 0x80)) {
        if (end - pos > kWholeTagLimit) return kTagFound;
        std::string whole(static_cast<size_t>(end - pos), '\0');
        whole.resize(source.ReadAt(pos, &whole[0], whole.size()));
        RemoveUnsynchronisation(whole);
        MemorySource plain(reinterpret_cast<const unsigned char*>(whole.data()), whole.size());
        uint64_t start = 0;
        if (version == 3 && (flags & 0x40)) {
            unsigned char e[4];
            if (plain.ReadAt(0, e, 4) != 4) return kTagFound;
            start = 4 + static_cast<uint64_t>(Be32(e));
        }
        ReadFrames(plain, start, plain.Size(), version, false, fields);
        return kTagFound;
    }
    if (version >= 3 && (flags & 0x40)) {
        unsigned char e[4];
        if (source.ReadAt(pos, e, 4) != 4) return kTagFound;
        // v2.3 counts the extended header without its size field, v2.4 with it.
        pos += version == 3 ? 4 + static_cast<uint64_t>(Be32(e)) : static_cast<uint64_t>(Synchsafe(e));
        if (pos >= end) return kTagFound;
    }
    ReadFrames(source, pos, end, version, version == 4 && (flags & 0x80), fields);
    return kTagFound;
}

TagReadResult ReadId3v2(ByteSource& source, TagFields& fields) { return ReadId3v2At(source, 0, fields); }
