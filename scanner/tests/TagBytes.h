#pragma once
// Tags built byte for byte for the reader tests: ID3v2 frames and tags, APE items, ASF
// objects and RIFF or IFF chunks.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using TagBytes = std::vector<unsigned char>;

inline TagBytes Text(const std::string& s) { return TagBytes(s.begin(), s.end()); }
inline TagBytes Join(std::initializer_list<TagBytes> parts) {
    TagBytes out;
    for (const TagBytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
inline TagBytes Be(uint32_t v, int n) {
    TagBytes out;
    for (int i = n - 1; i >= 0; --i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
    return out;
}
inline TagBytes Le(uint64_t v, int n) {
    TagBytes out;
    for (int i = 0; i < n; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
    return out;
}
inline TagBytes Synchsafe(uint32_t v) {
    return {static_cast<unsigned char>((v >> 21) & 0x7F), static_cast<unsigned char>((v >> 14) & 0x7F),
            static_cast<unsigned char>((v >> 7) & 0x7F), static_cast<unsigned char>(v & 0x7F)};
}
// UTF-16 of an ASCII or Latin-1 text, in either byte order.
inline TagBytes Utf16(const std::string& s, bool bigEndian = false) {
    TagBytes out;
    for (unsigned char c : s) {
        if (bigEndian) out.push_back(0);
        out.push_back(c);
        if (!bigEndian) out.push_back(0);
    }
    return out;
}
// A text frame's body: encoding byte and the encoded text.
inline TagBytes TextBody(int encoding, const TagBytes& text) {
    return Join({{static_cast<unsigned char>(encoding)}, text});
}

// One frame: v2.2 ids have three letters and 3-byte sizes, v2.3 plain 4-byte sizes, v2.4
// synchsafe ones (plainSize: as some writers do in v2.4 all the same).
inline TagBytes Frame(int version, const char* id, const TagBytes& body, unsigned flags = 0, bool plainSize = false) {
    if (version == 2) return Join({Text(id), Be(static_cast<uint32_t>(body.size()), 3), body});
    const uint32_t n = static_cast<uint32_t>(body.size());
    return Join({Text(id), version == 4 && !plainSize ? Synchsafe(n) : Be(n, 4), Be(flags, 2), body});
}
inline TagBytes Unsynchronised(const TagBytes& bytes) {
    TagBytes out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        out.push_back(bytes[i]);
        if (bytes[i] == 0xFF) out.push_back(0);
    }
    return out;
}
// A whole tag around its frames (already unsynchronised when the flags say so); padding
// zeros after them. sizeDelta changes the size the header gives.
inline TagBytes Id3v2Tag(int version, const TagBytes& frames, unsigned flags = 0, size_t padding = 0,
                         int sizeDelta = 0) {
    TagBytes body = frames;
    body.resize(body.size() + padding, 0);
    TagBytes tag = Join({Text("ID3"),
                         {static_cast<unsigned char>(version), 0, static_cast<unsigned char>(flags)},
                         Synchsafe(static_cast<uint32_t>(static_cast<int>(body.size()) + sizeDelta)),
                         body});
    if (flags & 0x10)
        tag = Join({tag,
                    Text("3DI"),
                    {static_cast<unsigned char>(version), 0, static_cast<unsigned char>(flags)},
                    Synchsafe(static_cast<uint32_t>(body.size()))});
    return tag;
}

// An APEv2 item and a tag of items with its footer (and header when asked).
inline TagBytes ApeItem(const std::string& key, const TagBytes& value, uint32_t flags = 0) {
    return Join({Le(value.size(), 4), Le(flags, 4), Text(key), {0}, value});
}
inline TagBytes ApeTag(const std::vector<TagBytes>& items, int sizeDelta = 0) {
    TagBytes body;
    for (const TagBytes& i : items) body = Join({body, i});
    const uint64_t size = body.size() + 32 + static_cast<uint64_t>(static_cast<int64_t>(sizeDelta));
    return Join({body, Text("APETAGEX"), Le(2000, 4), Le(size, 4), Le(items.size(), 4), Le(0, 4), TagBytes(8, 0)});
}

// RIFF (little-endian sizes) or IFF (big-endian) chunks, padded to an even size.
inline TagBytes Chunk(const char* id, const TagBytes& body, bool bigEndian = false) {
    TagBytes c = Join({Text(id), bigEndian ? Be(static_cast<uint32_t>(body.size()), 4) : Le(body.size(), 4), body});
    if (body.size() & 1) c.push_back(0);
    return c;
}
inline TagBytes InfoText(const std::string& s) { return Join({Text(s), {0}}); }

// ASF objects: a GUID, a 64-bit size and the body.
inline TagBytes AsfObject(const unsigned char (&guid)[16], const TagBytes& body) {
    return Join({TagBytes(guid, guid + 16), Le(24 + body.size(), 8), body});
}
const unsigned char kAsfHeaderGuid[16] = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                          0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
const unsigned char kAsfContentGuid[16] = {0x33, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                           0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
const unsigned char kAsfExtendedGuid[16] = {0x40, 0xA4, 0xD0, 0xD2, 0x07, 0xE3, 0xD2, 0x11,
                                            0x97, 0xF0, 0x00, 0xA0, 0xC9, 0x5E, 0xA8, 0x50};
const unsigned char kAsfOtherGuid[16] = {0xA1, 0xDC, 0xAB, 0x8C, 0x47, 0xA9, 0xCF, 0x11,
                                         0x8E, 0xE4, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
inline TagBytes AsfString(const std::string& s) { return Join({Utf16(s), {0, 0}}); }
inline TagBytes AsfContent(const std::string& title, const std::string& author) {
    const TagBytes t = AsfString(title), a = AsfString(author);
    return AsfObject(kAsfContentGuid, Join({Le(t.size(), 2), Le(a.size(), 2), Le(0, 2), Le(0, 2), Le(0, 2), t, a}));
}
inline TagBytes AsfAttribute(const std::string& name, int type, const TagBytes& value) {
    const TagBytes n = AsfString(name);
    return Join({Le(n.size(), 2), n, Le(static_cast<uint64_t>(type), 2), Le(value.size(), 2), value});
}
inline TagBytes AsfExtended(const std::vector<TagBytes>& attributes) {
    TagBytes body = Le(attributes.size(), 2);
    for (const TagBytes& a : attributes) body = Join({body, a});
    return AsfObject(kAsfExtendedGuid, body);
}
inline TagBytes AsfHeader(const std::vector<TagBytes>& objects, int sizeDelta = 0) {
    TagBytes body = Join({Le(objects.size(), 4), {1, 2}});
    for (const TagBytes& o : objects) body = Join({body, o});
    return Join({TagBytes(kAsfHeaderGuid, kAsfHeaderGuid + 16),
                 Le(static_cast<uint64_t>(static_cast<int64_t>(24 + body.size()) + sizeDelta), 8), body});
}
