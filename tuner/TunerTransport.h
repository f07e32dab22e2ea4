#pragma once
// One request/reply exchange with the System Access Service. TunerLink owns the retry rules;
// a transport only carries bytes, so tests can script the service's answers.
#include "tuner/TunerWire.h"
#include <windows.h>
#include <cstdint>
#include <string>

// How long a caller waits for a free pipe instance.
constexpr DWORD kPipeWaitMs = 100;
// How long a caller waits for the reply once its request is written. The service answers in
// a few milliseconds; one that stops answering must not hang the user interface.
constexpr DWORD kReplyWaitMs = 250;

class TunerTransport {
public:
    virtual ~TunerTransport() = default;
    // 1 with *replyLength set; or 0 with *error set to the Win32 error (ERROR_TIMEOUT when the
    // service took the request and never answered, ERROR_MORE_DATA when the reply did not fit).
    virtual int Exchange(const uint8_t* request, int length, uint8_t* reply, int capacity,
                         DWORD* replyLength, DWORD* error) = 0;
};

// Opens the pipe, writes the request, reads the reply and closes the pipe, as CallNamedPipeW
// does, but with a bound on the wait for the reply.
class NamedPipeTransport : public TunerTransport {
public:
    explicit NamedPipeTransport(std::wstring pipeName = kTunerPipeName, DWORD replyWaitMs = kReplyWaitMs);
    int Exchange(const uint8_t* request, int length, uint8_t* reply, int capacity,
                 DWORD* replyLength, DWORD* error) override;

private:
    std::wstring pipeName_;
    DWORD replyWaitMs_;
};
