#pragma once
// The chunks of a RIFF (WAV, AVI) or IFF (AIFF, AIFC) file, walked by their headers alone:
// the audio or video data in between is never read.
#include "scanner/tags/ByteSource.h"

struct Chunk {
    char id[5];
    uint64_t body;  // offset of its data
    uint32_t size;  // of its data, as the header says (it may run past the file's end)
};

// Calls visit for each chunk between pos and end, in order, until it answers false.
// bigEndian: IFF sizes; RIFF sizes are little-endian. Chunks are padded to an even size.
template <typename Visit>
void WalkChunks(ByteSource& source, uint64_t pos, uint64_t end, bool bigEndian, Visit visit) {
    if (end > source.Size()) end = source.Size();
    while (pos + 8 <= end) {
        unsigned char h[8];
        if (source.ReadAt(pos, h, 8) != 8) return;
        Chunk chunk;
        for (int i = 0; i < 4; ++i) chunk.id[i] = static_cast<char>(h[i]);
        chunk.id[4] = '\0';
        chunk.size = bigEndian ? Be32(h + 4) : Le32(h + 4);
        chunk.body = pos + 8;
        if (!visit(chunk)) return;
        pos = chunk.body + chunk.size + (chunk.size & 1);
    }
}
