#pragma once
// Byte coding of the System Access Service's tuner requests and replies. Pure functions: the
// program and the substitute service both use them, and the tests pin them byte for byte.
#include <cstdint>

constexpr wchar_t kTunerPipeName[] = L"\\\\.\\pipe\\kelvarsysaccess";
constexpr int kReadRequestLength = 5;
constexpr int kMaxRequestLength = 8;
constexpr int kReplyLength = 4;       // high, low, flags, terminating zero
constexpr int kRegisterCount = 16;

// A data byte of zero would end the service's string early, so it travels as 0xFF and a
// flag says which byte was really zero.
constexpr uint8_t kEscapedZero = 0xFF;
constexpr uint8_t kHighWasZero = 0x01;
constexpr uint8_t kLowWasZero = 0x02;

// Returns kReadRequestLength.
int EncodeReadRequest(int index, uint8_t* out);
// Returns 7, or 8 when a data byte is zero and the flags byte is needed.
int EncodeWriteRequest(int index, uint16_t value, uint8_t* out);

enum ReplyKind : int {
    kReplyValue = 1,
    kReplyError = 0,      // the service's "ERR"
    kReplyMalformed = -1, // too short to hold a value
};
// Bytes after the third are ignored.
int DecodeReply(const uint8_t* reply, int length, uint16_t* value);

// Service side.
struct TunerRequest {
    int write = 0;   // 0 read, 1 write
    int index = 0;   // 0 to 15
    uint16_t value = 0;
};
// 1 and *request filled, or 0 when the bytes are no valid request.
int DecodeRequest(const uint8_t* bytes, int length, TunerRequest* request);
// Returns kReplyLength.
int EncodeReply(uint16_t value, uint8_t* out);
// "ERR" with its terminating zero; returns 4.
int EncodeErrorReply(uint8_t* out);
