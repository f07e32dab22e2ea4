// The chunk readers over any bytes: RIFF (INFO list and ID3 chunk, WAV and AVI) and IFF
// (the ID3 chunk of AIFF). Half the inputs start with the form the reader looks for.
#include "scanner/tags/Aiff.h"
#include "scanner/tags/RiffInfo.h"
#include "tests/fuzz/targets/TagCheck.h"
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::vector<uint8_t> riff(data + 1, data + size), aiff = riff;
    if ((data[0] & 1) && riff.size() >= 12) {
        memcpy(riff.data(), "RIFF", 4);
        memcpy(riff.data() + 8, "WAVE", 4);
        memcpy(aiff.data(), "FORM", 4);
        memcpy(aiff.data() + 8, "AIFF", 4);
    }
    FuzzTagReader(&ReadRiffInfo, riff.data(), riff.size());
    FuzzTagReader(&ReadAiff, aiff.data(), aiff.size());
    return 0;
}
