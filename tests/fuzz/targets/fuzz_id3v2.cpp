// The ID3v2 reader over any bytes, half of them starting with a header the fuzzer need not
// find first; and the unsynchronisation scheme applied and undone over any bytes.
#include "scanner/tags/Id3v2.h"
#include "tests/fuzz/targets/TagCheck.h"
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::vector<uint8_t> bytes(data + 1, data + size);
    // A header: "ID3", a version of 2 to 4, the flags and a synchsafe size from the input.
    if ((data[0] & 1) && bytes.size() >= 10) {
        memcpy(bytes.data(), "ID3", 3);
        bytes[3] = static_cast<uint8_t>(2 + data[0] / 2 % 3);
        for (int i = 6; i < 10; ++i) bytes[i] &= 0x7F;
    }
    FuzzTagReader(&ReadId3v2, bytes.data(), bytes.size());

    // Undoing the scheme gives back exactly the bytes it was applied to.
    const std::string original(bytes.begin(), bytes.end());
    std::string escaped;
    for (char c : original) {
        escaped += c;
        if (static_cast<unsigned char>(c) == 0xFF) escaped += '\0';
    }
    RemoveUnsynchronisation(escaped);
    FUZZ_CHECK(escaped == original);
    return 0;
}
