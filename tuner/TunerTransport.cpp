/*
 * Performs one request/reply exchange over a message-mode named pipe. It opens the pipe, waiting
 * once for a free instance when all are busy, then switches the handle to message reads. It then
 * starts an overlapped TransactNamedPipe and waits at most replyWaitMs_ for it to finish. Each
 * call opens and closes its own handle, so nothing is kept between exchanges.
 */
#include "tuner/TunerTransport.h"
#include "base/Handles.h"

NamedPipeTransport::NamedPipeTransport(std::wstring pipeName, DWORD replyWaitMs)
    : pipeName_(std::move(pipeName)), replyWaitMs_(replyWaitMs) {}

int NamedPipeTransport::Exchange(const uint8_t* request, int length, uint8_t* reply, int capacity,
                                 DWORD* replyLength, DWORD* error) {
    *replyLength = 0;
    *error = 0;
    const DWORD access = GENERIC_READ | GENERIC_WRITE;
    // Opening for overlapped I/O is what lets the wait for the reply be bounded instead of
    // blocking inside TransactNamedPipe.
    UniqueHandle pipe(CreateFileW(pipeName_.c_str(), access, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr));
    if (!pipe.Valid()) {
        DWORD openError = GetLastError();
        // Every instance busy: wait for one, like CallNamedPipeW, then try once more.
        if (openError != ERROR_PIPE_BUSY || !WaitNamedPipeW(pipeName_.c_str(), kPipeWaitMs)) {
            *error = openError == ERROR_PIPE_BUSY ? GetLastError() : openError;
            return 0;
        }
        pipe.Reset(CreateFileW(pipeName_.c_str(), access, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr));
        if (!pipe.Valid()) {
            *error = GetLastError();
            return 0;
        }
    }
    DWORD mode = PIPE_READMODE_MESSAGE;
    if (!SetNamedPipeHandleState(pipe.Get(), &mode, nullptr, nullptr)) {
        *error = GetLastError();
        return 0;
    }
    UniqueHandle done(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!done.Valid()) {
        *error = GetLastError();
        return 0;
    }
    OVERLAPPED overlapped = {};
    overlapped.hEvent = done.Get();
    DWORD got = 0;
    BOOL ok = TransactNamedPipe(pipe.Get(), const_cast<uint8_t*>(request), static_cast<DWORD>(length), reply,
                                static_cast<DWORD>(capacity), &got, &overlapped);
    DWORD result = ok ? ERROR_SUCCESS : GetLastError();
    if (!ok && result == ERROR_IO_PENDING) {
        if (WaitForSingleObject(done.Get(), replyWaitMs_) != WAIT_OBJECT_0) {
            // The cancelled transaction still uses the OVERLAPPED and reply buffer on this stack,
            // so GetOverlappedResult waits for it to end before they go out of scope.
            CancelIo(pipe.Get());
            GetOverlappedResult(pipe.Get(), &overlapped, &got, TRUE);
            *error = ERROR_TIMEOUT;
            return 0;
        }
        ok = GetOverlappedResult(pipe.Get(), &overlapped, &got, FALSE);
        result = ok ? ERROR_SUCCESS : GetLastError();
    }
    *replyLength = got;
    if (!ok) {
        *error = result;
        return 0;
    }
    return 1;
}
