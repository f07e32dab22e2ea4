#include "tuner/TunerWire.h"
#include <gtest/gtest.h>
#include <vector>

namespace {
std::vector<uint8_t> Bytes(const uint8_t* p, int n) { return std::vector<uint8_t>(p, p + n); }
}  // namespace

TEST(TunerWire, RequestsAreByteExact) {
    struct Case {
        int write;
        int index;
        uint16_t value;
        std::vector<uint8_t> bytes;
    } cases[] = {
        // Register 0 read is the text "T1r1".
        {0, 0, 0, {0x54, 0x31, 0x72, 0x31, 0x00}},
        {0, 15, 0, {0x54, 0x31, 0x72, 0x40, 0x00}},
        // Low byte zero: sent as 0xFF, flag bit 1.
        {1, 3, 0x8000, {0x54, 0x31, 0x77, 0x34, 0x80, 0xFF, 0x02, 0x00}},
        // No zero byte: seven bytes, no flags byte.
        {1, 2, 0x8001, {0x54, 0x31, 0x77, 0x33, 0x80, 0x01, 0x00}},
        // High byte zero: flag bit 0.
        {1, 5, 0x0040, {0x54, 0x31, 0x77, 0x36, 0xFF, 0x40, 0x01, 0x00}},
        // Both zero.
        {1, 3, 0x0000, {0x54, 0x31, 0x77, 0x34, 0xFF, 0xFF, 0x03, 0x00}},
        // A real 0xFF byte travels unflagged.
        {1, 2, 0xFF01, {0x54, 0x31, 0x77, 0x33, 0xFF, 0x01, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "register " << c.index << " value " << std::hex << c.value);
        uint8_t out[kMaxRequestLength] = {};
        int n = c.write ? EncodeWriteRequest(c.index, c.value, out) : EncodeReadRequest(c.index, out);
        EXPECT_EQ(Bytes(out, n), c.bytes);
    }
}

TEST(TunerWire, RepliesDecode) {
    struct Case {
        std::vector<uint8_t> bytes;
        int kind;
        uint16_t value;
    } cases[] = {
        {{0xFF, 0x12, 0x01}, kReplyValue, 0x0012},
        {{0x12, 0xFF, 0x02}, kReplyValue, 0x1200},
        {{0xFF, 0xFF, 0x03}, kReplyValue, 0x0000},
        {{0xFF, 0xFF, 0x00}, kReplyValue, 0xFFFF},
        {{0x80, 0x01, 0x00, 0x00}, kReplyValue, 0x8001},
        // Bytes after the third are ignored.
        {{0x12, 0x34, 0x00, 0x99, 0x98}, kReplyValue, 0x1234},
        {{'E', 'R', 'R', 0}, kReplyError, 0},
        {{'E', 'R', 'R'}, kReplyError, 0},
        {{0x12, 0x34}, kReplyMalformed, 0},
        {{}, kReplyMalformed, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        uint16_t value = 0xABCD;
        EXPECT_EQ(DecodeReply(c.bytes.data(), static_cast<int>(c.bytes.size()), &value), c.kind);
        if (c.kind == kReplyValue) {
            EXPECT_EQ(value, c.value);
        }
    }
}

// Every value of every register survives both directions of the service's coding, and no
// coded byte before the terminator is zero.
TEST(TunerWire, EveryValueRoundTrips) {
    for (int index = 0; index < kRegisterCount; ++index) {
        for (int v = 0; v <= 0xFFFF; ++v) {
            uint8_t request[kMaxRequestLength];
            int n = EncodeWriteRequest(index, static_cast<uint16_t>(v), request);
            for (int i = 0; i < n - 1; ++i) ASSERT_NE(request[i], 0) << v;
            ASSERT_EQ(request[n - 1], 0);
            TunerRequest parsed;
            ASSERT_EQ(DecodeRequest(request, n, &parsed), 1) << v;
            ASSERT_EQ(parsed.write, 1);
            ASSERT_EQ(parsed.index, index);
            ASSERT_EQ(parsed.value, v);
            uint8_t reply[kReplyLength];
            uint16_t back = 0;
            ASSERT_EQ(DecodeReply(reply, EncodeReply(static_cast<uint16_t>(v), reply), &back), kReplyValue);
            ASSERT_EQ(back, v);
        }
    }
}

TEST(TunerWire, ServiceRejectsMalformedRequests) {
    std::vector<std::vector<uint8_t>> bad = {
        {},
        {0x54, 0x31, 0x72},                                 // cut short
        {0x54, 0x31, 0x72, 0x30, 0x00},                     // index below 0
        {0x54, 0x31, 0x72, 0x41, 0x00},                     // index above 15
        {0x54, 0x32, 0x72, 0x31, 0x00},                     // not the tuner
        {0x54, 0x31, 0x78, 0x31, 0x00},                     // neither read nor write
        {0x54, 0x31, 0x77, 0x33, 0x80, 0x01},               // write without terminator
        {0x54, 0x31, 0x77, 0x33, 0x80, 0xFF, 0x02},         // flags without terminator
        {0x54, 0x31, 0x77, 0x33, 0x80, 0xFF, 0x08, 0x00},   // unknown flag
        {0x54, 0x31, 0x77, 0x33, 0x80, 0x00, 0x02, 0x00},   // an unescaped zero data byte
        {0x54, 0x31, 0x77, 0x31, 0x31, 0x3F, 0x03, 0x00},   // flagged zeros that are not the escape
        {0x54, 0x31, 0x77, 0x33, 0x12, 0xFF, 0x03, 0x00},   // the high one of them
    };
    for (const auto& bytes : bad) {
        SCOPED_TRACE(testing::PrintToString(bytes));
        TunerRequest parsed;
        EXPECT_EQ(DecodeRequest(bytes.data(), static_cast<int>(bytes.size()), &parsed), 0);
    }
}
