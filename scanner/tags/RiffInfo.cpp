/*
 * Walks the top-level chunks of a RIFF file to the file's end, reading every LIST INFO chunk into
 * one set of fields and every id3 chunk's ID3v2 tag into another, then merges the two through
 * TagMerge. A tag counts as found when either kind was seen, even if it held no text.
 */
#include "scanner/tags/RiffInfo.h"
#include "base/Utf8.h"
#include "scanner/tags/Chunks.h"
#include "scanner/tags/Id3v2.h"
#include <cstring>

namespace {

constexpr size_t kTextRead = 1024;

struct InfoName {
    const char* id;
    TagFieldId field;
};
const InfoName kInfoNames[] = {{"INAM", kTagTitle}, {"IART", kTagArtist}, {"IPRD", kTagAlbum},
                               {"ICRD", kTagYear},  {"IGNR", kTagGenre},  {"ITRK", kTagTrack}};

TagFieldId InfoField(const char* id) {
    for (const InfoName& n : kInfoNames)
        if (strcmp(n.id, id) == 0) return n.field;
    return kTagNone;
}

void ReadInfo(ByteSource& source, const Chunk& list, TagFields& info) {
    // The INFO sub-chunks start after the four-byte list type and end at the LIST size, clamped to
    // the file; each text is cut to kTextRead bytes.
    WalkChunks(source, list.body + 4, list.body + list.size, false, [&](const Chunk& c) {
        const TagFieldId field = InfoField(c.id);
        if (field == kTagNone) return true;
        std::string bytes(c.size < kTextRead ? c.size : kTextRead, '\0');
        bytes.resize(source.ReadAt(c.body, &bytes[0], bytes.size()));
        // The format leaves the encoding open: UTF-8 where it is that, else ISO-8859-1.
        KeepTagText(info, field, utf8::FromUnknown(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
        return true;
    });
}

}  // namespace

TagReadResult ReadRiffInfo(ByteSource& source, TagFields& fields) {
    unsigned char h[12];
    if (source.ReadAt(0, h, 12) != 12 || memcmp(h, "RIFF", 4) != 0) return kTagAbsent;
    TagFields id3, info;
    bool found = false;
    // The size in the header is often wrong in files cut or written by streaming tools: the
    // chunks are walked to the file's end.
    WalkChunks(source, 12, source.Size(), false, [&](const Chunk& c) {
        if (strcmp(c.id, "LIST") == 0) {
            char type[4];
            // Other LIST types are skipped by their size.
            if (c.size >= 4 && source.ReadAt(c.body, type, 4) == 4 && memcmp(type, "INFO", 4) == 0) {
                ReadInfo(source, c, info);
                found = true;
            }
        } else if (strcmp(c.id, "id3 ") == 0 || strcmp(c.id, "ID3 ") == 0) {
            // A second id3 chunk only fills fields the first left empty, since KeepTagText keeps
            // the first text it is given.
            if (ReadId3v2At(source, c.body, id3) == kTagFound) found = true;
        }
        return true;
    });
    TagMerge merge;
    merge.Add(id3);
    merge.Add(info);
    fields = merge.Fields();
    return found ? kTagFound : kTagAbsent;
}
