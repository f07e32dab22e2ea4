// The ASF reader over any bytes; half the inputs start with the header object's GUID and have
// their objects named by GUIDs the reader reads, chosen by the input.
#include "scanner/tags/Asf.h"
#include "tests/fuzz/targets/TagCheck.h"
#include <vector>

namespace {
const uint8_t kGuids[3][16] = {
    {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11, 0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C},
    {0x33, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11, 0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C},
    {0x40, 0xA4, 0xD0, 0xD2, 0x07, 0xE3, 0xD2, 0x11, 0x97, 0xF0, 0x00, 0xA0, 0xC9, 0x5E, 0xA8, 0x50},
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    std::vector<uint8_t> bytes(data + 2, data + size);
    if ((data[0] & 1) && bytes.size() >= 30) {
        memcpy(bytes.data(), kGuids[0], 16);
        // The first object after the header: a content description or extended content.
        if (bytes.size() >= 30 + 24) memcpy(bytes.data() + 30, kGuids[1 + (data[1] & 1)], 16);
    }
    FuzzTagReader(&ReadAsf, bytes.data(), bytes.size());
    return 0;
}
