// The content hash on a file held in memory: the identity of a library title, so equal
// bytes must give equal values wherever they lie, and bytes it never samples must not count.
#include "tests/fuzz/targets/FuzzCheck.h"
#include "scanner/MediaBytes.h"
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint32_t hash = HashBytes(data, size);
    if (size == 0) FUZZ_CHECK(hash == 0);

    // The same bytes at another address, with other bytes behind them: nothing past the end
    // may be read or sampled.
    std::vector<unsigned char> elsewhere(size + 1 + kHashBlock, 0x5A);
    if (size) memcpy(elsewhere.data() + 1, data, size);
    FUZZ_CHECK(HashBytes(elsewhere.data() + 1, size) == hash);

    // The part before one 25th of the file is never sampled.
    const size_t start = static_cast<size_t>(ContentHash::StartOffset(size));
    if (start > 0) {
        std::vector<unsigned char> head(data, data + size);
        for (size_t i = 0; i < start; ++i) head[i] = static_cast<unsigned char>(~head[i] + i);
        FUZZ_CHECK(HashBytes(head.data(), size) == hash);
    }

    // Fed as a file is read, a full block at a time, the value is the same.
    ContentHash blocks(size);
    for (size_t at = start; at < size; at += kHashBlock) {
        unsigned char block[kHashBlock];
        size_t got = size - at < kHashBlock ? size - at : kHashBlock;
        memcpy(block, data + at, got);
        if (blocks.AddBlock(block, got)) break;
    }
    FUZZ_CHECK(blocks.Value() == hash);
    return 0;
}
