/*
 * Checks the FORM header for an AIFF or AIFC form type, then walks the big-endian chunks and reads
 * the ID3v2 tag of each ID3 chunk until one is found.
 */
#include "scanner/tags/Aiff.h"
#include "scanner/tags/Chunks.h"
#include "scanner/tags/Id3v2.h"
#include <cstring>

TagReadResult ReadAiff(ByteSource& source, TagFields& fields) {
    unsigned char h[12];
    if (source.ReadAt(0, h, 12) != 12 || memcmp(h, "FORM", 4) != 0) return kTagAbsent;
    if (memcmp(h + 8, "AIFF", 4) != 0 && memcmp(h + 8, "AIFC", 4) != 0) return kTagAbsent;
    TagReadResult result = kTagAbsent;
    WalkChunks(source, 12, source.Size(), true, [&](const Chunk& c) {
        if (strcmp(c.id, "ID3 ") != 0 && strcmp(c.id, "id3 ") != 0) return true;
        result = ReadId3v2At(source, c.body, fields);
        return result != kTagFound;
    });
    return result;
}
