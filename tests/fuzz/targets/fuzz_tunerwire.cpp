// The pipe coding of tuner requests and replies. Anything the service side accepts codes back
// to a request it reads the same way and to the same bytes, every request the program can send
// is read back exactly, and no coded value can look like the "ERR" reply or end early.
#include "tests/fuzz/targets/FuzzCheck.h"
#include "tuner/TunerWire.h"
#include <fuzzer/FuzzedDataProvider.h>
#include <cstring>
#include <vector>

namespace {

int Encode(const TunerRequest& r, uint8_t* out) {
    return r.write ? EncodeWriteRequest(r.index, r.value, out) : EncodeReadRequest(r.index, out);
}

// A coded request ends at its only zero byte, as the service's string does.
void CheckTerminated(const uint8_t* bytes, int n) {
    FUZZ_CHECK(n >= kReadRequestLength && n <= kMaxRequestLength);
    FUZZ_CHECK(bytes[n - 1] == 0);
    FUZZ_CHECK(memchr(bytes, 0, static_cast<size_t>(n - 1)) == nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The raw bytes as a request arriving at the service.
    std::vector<uint8_t> bytes(data, data + size);
    TunerRequest request;
    if (DecodeRequest(bytes.data(), static_cast<int>(bytes.size()), &request)) {
        FUZZ_CHECK(request.write == 0 || request.write == 1);
        FUZZ_CHECK(request.index >= 0 && request.index < kRegisterCount);
        uint8_t coded[kMaxRequestLength];
        int n = Encode(request, coded);
        CheckTerminated(coded, n);
        FUZZ_CHECK(static_cast<size_t>(n) <= size && memcmp(coded, data, static_cast<size_t>(n)) == 0);
        TunerRequest again;
        FUZZ_CHECK(DecodeRequest(coded, n, &again) == 1);
        FUZZ_CHECK(again.write == request.write && again.index == request.index && again.value == request.value);
    }

    // The same bytes as a reply arriving at the program.
    uint16_t value = 0;
    int kind = DecodeReply(bytes.data(), static_cast<int>(bytes.size()), &value);
    FUZZ_CHECK(kind == kReplyValue || kind == kReplyError || kind == kReplyMalformed);
    FUZZ_CHECK((kind == kReplyMalformed) == (size < 3));
    if (kind == kReplyValue) {
        uint8_t reply[kReplyLength];
        FUZZ_CHECK(EncodeReply(value, reply) == kReplyLength);
        uint16_t back = 0;
        FUZZ_CHECK(DecodeReply(reply, kReplyLength, &back) == kReplyValue && back == value);
    }

    // Requests and replies the program and the service make from a register and a value.
    FuzzedDataProvider in(data, size);
    const int index = in.ConsumeIntegralInRange<int>(0, kRegisterCount - 1);
    const uint16_t written = in.ConsumeIntegral<uint16_t>();
    uint8_t coded[kMaxRequestLength];
    int n = EncodeWriteRequest(index, written, coded);
    CheckTerminated(coded, n);
    FUZZ_CHECK(DecodeRequest(coded, n, &request) == 1);
    FUZZ_CHECK(request.write == 1 && request.index == index && request.value == written);
    n = EncodeReadRequest(index, coded);
    CheckTerminated(coded, n);
    FUZZ_CHECK(DecodeRequest(coded, n, &request) == 1 && request.write == 0 && request.index == index);
    uint8_t reply[kReplyLength];
    EncodeReply(written, reply);
    FUZZ_CHECK(reply[kReplyLength - 1] == 0 && memchr(reply, 0, 2) == nullptr);
    FUZZ_CHECK(DecodeReply(reply, kReplyLength, &value) == kReplyValue && value == written);
    return 0;
}
