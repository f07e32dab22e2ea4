// The APEv2 reader over any bytes; half the inputs end with a footer whose size and count are
// the input's, so that the items are reached without the fuzzer finding the mark first.
#include "scanner/tags/Ape.h"
#include "tests/fuzz/targets/TagCheck.h"
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::vector<uint8_t> bytes(data + 1, data + size);
    if ((data[0] & 1) && bytes.size() >= 32) {
        uint8_t* footer = bytes.data() + bytes.size() - 32;
        // Behind an ID3v1 trailer when the input is long enough and asks for it.
        if ((data[0] & 2) && bytes.size() >= 160) {
            footer -= 128;
            memcpy(bytes.data() + bytes.size() - 128, "TAG", 3);
        }
        memcpy(footer, "APETAGEX", 8);
    }
    FuzzTagReader(&ReadApe, bytes.data(), bytes.size());
    return 0;
}
