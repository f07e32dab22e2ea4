/*
 * Codes register requests and replies so that no data byte is zero. A zero data byte travels as
 * kEscapedZero, and a flags byte marks which byte it was. A request is a two-byte prefix, an r or
 * w opcode, an index offset by kIndexBase and a terminator. Writes add the two value bytes and,
 * only when one is zero, the flags byte. DecodeRequest is the strict service-side inverse of both
 * encoders.
 */
#include "tuner/TunerWire.h"
#include <cstring>

namespace {
constexpr uint8_t kPrefix0 = 0x54;  // "T"
constexpr uint8_t kPrefix1 = 0x31;  // "1"
constexpr uint8_t kRead = 0x72;     // "r"
constexpr uint8_t kWrite = 0x77;    // "w"
constexpr uint8_t kIndexBase = 0x31;

uint8_t Escape(uint8_t byte) { return byte == 0 ? kEscapedZero : byte; }

// A flag restores a zero, and an unflagged 0xFF stays 0xFF. For example, 0xFF00 travels as FF FF
// with kLowWasZero and decodes back to 0xFF00.
uint16_t Unescape(uint8_t high, uint8_t low, uint8_t flags) {
    if (flags & kHighWasZero) high = 0;
    if (flags & kLowWasZero) low = 0;
    return static_cast<uint16_t>(high << 8 | low);
}

uint8_t ZeroFlags(uint16_t value) {
    uint8_t flags = 0;
    if ((value >> 8) == 0) flags |= kHighWasZero;
    if ((value & 0xFF) == 0) flags |= kLowWasZero;
    return flags;
}
}  // namespace

int EncodeReadRequest(int index, uint8_t* out) {
    out[0] = kPrefix0;
    out[1] = kPrefix1;
    out[2] = kRead;
    // Only the low four bits of index are kept, so it always names one of the 16 registers; index
    // 2 gives byte 0x33.
    out[3] = static_cast<uint8_t>(kIndexBase + (index & 0x0F));
    out[4] = 0;
    return kReadRequestLength;
}

int EncodeWriteRequest(int index, uint16_t value, uint8_t* out) {
    int n = 0;
    out[n++] = kPrefix0;
    out[n++] = kPrefix1;
    out[n++] = kWrite;
    out[n++] = static_cast<uint8_t>(kIndexBase + (index & 0x0F));
    out[n++] = Escape(static_cast<uint8_t>(value >> 8));
    out[n++] = Escape(static_cast<uint8_t>(value & 0xFF));
    uint8_t flags = ZeroFlags(value);
    if (flags) out[n++] = flags;
    out[n++] = 0;
    return n;
}

int DecodeReply(const uint8_t* reply, int length, uint16_t* value) {
    // The ERR test comes before the length test, so a three-byte ERR is never read as a value.
    if (length >= 3 && std::memcmp(reply, "ERR", 3) == 0) return kReplyError;
    if (length < 3) return kReplyMalformed;
    *value = Unescape(reply[0], reply[1], reply[2]);
    return kReplyValue;
}

int DecodeRequest(const uint8_t* bytes, int length, TunerRequest* request) {
    if (length < kReadRequestLength || bytes[0] != kPrefix0 || bytes[1] != kPrefix1) return 0;
    // A byte below kIndexBase gives a negative index, which the next line rejects.
    int index = bytes[3] - kIndexBase;
    if (index < 0 || index >= kRegisterCount) return 0;
    if (bytes[2] == kRead) {
        if (bytes[4] != 0) return 0;
        request->write = 0;
        request->index = index;
        request->value = 0;
        return 1;
    }
    if (bytes[2] != kWrite || length < 7) return 0;
    uint8_t high = bytes[4], low = bytes[5], flags = 0;
    if (bytes[6] != 0) {
        // A flags byte is only sent when a data byte is zero, and then the terminator follows.
        if (length < 8 || bytes[7] != 0 || (bytes[6] & ~(kHighWasZero | kLowWasZero)) != 0) return 0;
        flags = bytes[6];
        // Only the escape stands for a zero: a flagged byte of any other value is no request
        // the program sends, and reading it as zero would take a value nobody wrote.
        if (((flags & kHighWasZero) && high != kEscapedZero) || ((flags & kLowWasZero) && low != kEscapedZero))
            return 0;
    }
    // A zero data byte here would have ended the string early, so no encoder output contains one.
    if (high == 0 || low == 0) return 0;
    request->write = 1;
    request->index = index;
    request->value = Unescape(high, low, flags);
    return 1;
}

int EncodeReply(uint16_t value, uint8_t* out) {
    out[0] = Escape(static_cast<uint8_t>(value >> 8));
    out[1] = Escape(static_cast<uint8_t>(value & 0xFF));
    // The flags byte is sent even when it is zero; DecodeReply reads the third byte as flags
    // whatever it holds.
    out[2] = ZeroFlags(value);
    out[3] = 0;
    return kReplyLength;
}

int EncodeErrorReply(uint8_t* out) {
    std::memcpy(out, "ERR", 4);
    return 4;
}
