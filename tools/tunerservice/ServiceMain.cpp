// Substitute for the car computer's System Access Service: serves the tuner pipe with the
// service's request and reply formats around a model of the tuner, and takes test commands
// (faults, slowness, stop, restart) on a second pipe.
#include "tools/tunerservice/StationTable.h"
#include "tools/tunerservice/TunerModel.h"
#include "tuner/TunerWire.h"
#include <windows.h>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {
// Both the maximum instance count given to CreateNamedPipeW and the number of threads serving the
// tuner pipe; each thread holds one instance at a time, so up to four callers are served at once.
constexpr int kInstances = 4;
// The wait loops wake this often to check for stop, restart or a lifted hang; failed pipe creation
// and a closed service also retry at this interval.
constexpr DWORD kPollMs = 10;
// Sizes both pipe buffers and every request and reply array; a command answer is cut to 511
// characters so that it still fits with its terminating NUL.
constexpr int kMaxMessage = 512;

// Chosen by the "reply" command; Answer applies it only after the model has handled the request,
// so a read or write takes effect even when the caller gets a broken answer.
enum ReplyFault : int { kReplyNormal, kReplyShort, kReplyLong, kReplyGarbage, kReplyNoise, kReplyDrop, kReplyCut };

// How one request is answered.
struct ReplyPlan {
    // Copied from slowMs for each request; ServeInstances sleeps this long before writing, outside
    // the lock.
    DWORD delayMs = 0;
    int hang = 0;        // never answer
    int disconnect = 0;  // close the caller's pipe as soon as the (possibly empty) reply is written
};

// One instance, shared by every serving thread and by the command handler; Command, Answer and
// Restart change its plain fields under lock, while quit, generation and closed are atomics polled
// without it.
struct ServiceState {
    std::mutex lock;
    // Not owned: wmain points it at a local model that lives until all serving threads have been
    // joined.
    TunerModel* model = nullptr;
    std::wstring pipeName;
    // Faults, changed by test commands.
    int answerErr = 0;
    int errCount = 0;        // answer this many more requests with "ERR"
    DWORD slowMs = 0;
    int hang = 0;
    int replyFault = kReplyNormal;
    // Counters for tests.
    long requests = 0;
    long errReplies = 0;
    long malformed = 0;
    // The xorshift state behind NextNoise; only Answer advances it, under the lock, so the noise
    // sequence depends on the order of the faulty requests alone.
    uint32_t noiseSeed = 0x2545F491;
    std::atomic<int> quit{0};
    std::atomic<int> generation{0};   // bumped by a restart: open instances close
    std::atomic<int> closed{0};       // while a restart lasts, no instance is offered
};
ServiceState gState;

// Milliseconds since boot, the clock passed to the model on each read and write and as its start
// time.
uint64_t Now() { return GetTickCount64(); }

// Waits for an overlapped operation while watching for stop and, unless generation is -1,
// restart. 1 done, 0 abandoned.
int WaitIo(HANDLE pipe, OVERLAPPED* ov, int generation, DWORD* got) {
    for (;;) {
        if (WaitForSingleObject(ov->hEvent, kPollMs) == WAIT_OBJECT_0) {
            // ERROR_MORE_DATA counts as done: in message mode it means the message was longer than
            // the buffer, and the part read is kept.
            return GetOverlappedResult(pipe, ov, got, FALSE) ? 1 : (GetLastError() == ERROR_MORE_DATA ? 1 : 0);
        }
        // Control threads pass -1, so a restart never cuts a command call short; only quit
        // abandons those.
        if (gState.quit || (generation >= 0 && gState.generation != generation)) {
            CancelIo(pipe);
            // Waiting here until the cancel has completed keeps the kernel from writing into the
            // OVERLAPPED or the buffer after the caller's frame has moved on.
            GetOverlappedResult(pipe, ov, got, TRUE);
            return 0;
        }
    }
}

// Takes the BOOL from a ReadFile or WriteFile just issued: a synchronous finish only collects the
// byte count, a truncated message is accepted, a pending one goes to WaitIo, and any other error
// fails.
int StartIo(BOOL started, HANDLE pipe, OVERLAPPED* ov, int generation, DWORD* got) {
    if (started) return GetOverlappedResult(pipe, ov, got, TRUE) ? 1 : 0;
    DWORD error = GetLastError();
    if (error == ERROR_MORE_DATA) return GetOverlappedResult(pipe, ov, got, TRUE), 1;
    if (error != ERROR_IO_PENDING) return 0;
    return WaitIo(pipe, ov, generation, got);
}

// Noise replies: a fixed sequence, so a failing run can be repeated.
uint32_t NextNoise() {
    // Xorshift with shifts 13, 17 and 5; the result is both stored back and returned.
    uint32_t x = gState.noiseSeed;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return gState.noiseSeed = x;
}

// Computes the reply to one tuner request; returns its length.
int Answer(const uint8_t* request, int length, uint8_t* reply, ReplyPlan* plan) {
    // The lock is held for the whole answer, so model calls and counters are serialised across the
    // tuner threads; delay and hang take place in ServeInstances after this returns, so a slow
    // answer does not block the others.
    std::lock_guard<std::mutex> guard(gState.lock);
    ++gState.requests;
    plan->delayMs = gState.slowMs;
    plan->hang = gState.hang;
    // errCount counts down even while err is on; after "errcount 3" with err off, the next three
    // requests get ERR and the fourth a normal reply.
    if (gState.answerErr || gState.errCount > 0) {
        if (gState.errCount > 0) --gState.errCount;
        ++gState.errReplies;
        return EncodeErrorReply(reply);
    }
    TunerRequest parsed;
    // A request that fails to decode raises both malformed and errReplies.
    if (!DecodeRequest(request, length, &parsed)) {
        ++gState.malformed;
        ++gState.errReplies;
        return EncodeErrorReply(reply);
    }
    uint16_t value = parsed.write ? gState.model->Write(parsed.index, parsed.value, Now())
                                  : gState.model->Read(parsed.index, Now());
    int n = EncodeReply(value, reply);
    switch (gState.replyFault) {
    case kReplyShort:
        return 2;
    case kReplyLong:
        // The encoded reply is padded with letters up to 12 bytes; were n 4, bytes 4 to 11 would
        // become 'e' to 'l'. When n is 12 or more, the reply is cut to 12 bytes.
        for (int i = n; i < 12; ++i) reply[i] = static_cast<uint8_t>('a' + i);
        return 12;
    case kReplyGarbage:
        reply[0] = 0x07;
        reply[1] = 0xE5;
        reply[2] = 0xFC;
        return 3;
    case kReplyNoise: {
        // Anything from 1 to 12 bytes, whatever they spell.
        int noise = 1 + static_cast<int>(NextNoise() % 12);
        for (int i = 0; i < noise; ++i) reply[i] = static_cast<uint8_t>(NextNoise());
        return noise;
    }
    case kReplyDrop:
        // The request was taken; the pipe closes with no answer at all.
        plan->disconnect = 1;
        // With length 0, ServeInstances writes nothing and then disconnects.
        return 0;
    case kReplyCut:
        // The pipe closes in the middle of the reply.
        plan->disconnect = 1;
        // One byte goes out before the disconnect.
        return 1;
    default:
        return n;
    }
}

using Handler = int (*)(const uint8_t* request, int length, uint8_t* reply, ReplyPlan* plan);

// One pipe instance at a time per thread: accept, read one message, answer, wait for the
// caller to close its end (closing ours first could drop the reply), and start over.
void ServeInstances(std::wstring name, Handler handler, int stopsOnRestart) {
    while (!gState.quit) {
        // Captured once per instance, so every wait of this connection is measured against the
        // restart count at its start.
        int generation = stopsOnRestart ? gState.generation.load() : -1;
        // While a restart lasts, no instance exists, and callers find the pipe absent or busy.
        if (stopsOnRestart && gState.closed) {
            Sleep(kPollMs);
            continue;
        }
        // Message mode: each WriteFile reaches the caller as one message, and the single ReadFile
        // below takes exactly one request.
        HANDLE pipe = CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
                                       PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, kInstances,
                                       kMaxMessage, kMaxMessage, 0, nullptr);
        if (pipe == INVALID_HANDLE_VALUE) {
            Sleep(kPollMs);
            continue;
        }
        HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        OVERLAPPED ov = {};
        ov.hEvent = event;
        DWORD got = 0;
        BOOL connected = ConnectNamedPipe(pipe, &ov);
        // ERROR_PIPE_CONNECTED means a caller connected between creation and ConnectNamedPipe; it
        // counts as connected.
        int ok = connected || GetLastError() == ERROR_PIPE_CONNECTED;
        if (!ok && GetLastError() == ERROR_IO_PENDING) ok = WaitIo(pipe, &ov, generation, &got);
        uint8_t request[kMaxMessage];
        if (ok) {
            // The event is manual-reset and is still signalled by the connect, so each new
            // operation clears it first.
            ResetEvent(event);
            ok = StartIo(ReadFile(pipe, request, sizeof(request), &got, &ov), pipe, &ov, generation, &got);
        }
        if (ok) {
            uint8_t reply[kMaxMessage] = {};
            ReplyPlan plan;
            int length = handler(request, static_cast<int>(got), reply, &plan);
            // A hang writes no reply at all: once the loop ends, ok is 0 and the caller is
            // disconnected with nothing to read.
            if (plan.hang) {
                // Keep the caller waiting until the test lifts the fault, restarts or stops us.
                while (!gState.quit && (generation < 0 || gState.generation == generation) && gState.hang) Sleep(kPollMs);
                ok = 0;
            } else if (plan.delayMs) {
                Sleep(plan.delayMs);
            }
            // A zero length, as from the drop fault, skips the write.
            if (ok && length > 0) {
                ResetEvent(event);
                ok = StartIo(WriteFile(pipe, reply, static_cast<DWORD>(length), &got, &ov), pipe, &ov, generation, &got);
            }
            // Disconnecting at once throws away whatever the caller has not read yet.
            if (plan.disconnect) ok = 0;
            // The caller's close completes this read with an error; if the caller has not closed
            // after two seconds, or stop is set, the read is cancelled and the instance
            // disconnected anyway.
            if (ok) {
                ResetEvent(event);
                uint8_t rest[16];
                DWORD until = GetTickCount() + 2000;
                BOOL more = ReadFile(pipe, rest, sizeof(rest), &got, &ov);
                if (!more && GetLastError() == ERROR_IO_PENDING) {
                    while (WaitForSingleObject(event, kPollMs) != WAIT_OBJECT_0 && GetTickCount() < until && !gState.quit) {
                    }
                    CancelIo(pipe);
                    GetOverlappedResult(pipe, &ov, &got, TRUE);
                }
            }
        }
        // Every path ends here, so each connection gets a fresh instance on the next pass of the
        // loop.
        DisconnectNamedPipe(pipe);
        CloseHandle(pipe);
        CloseHandle(event);
    }
}

// Bytes are widened one by one, so only ASCII keeps its meaning; NUL separates words as well
// because callers send the terminating NUL, so "slow 200" followed by NUL gives {"slow", "200"}.
// Tabs are not separators.
std::vector<std::wstring> SplitWords(const std::string& text) {
    std::vector<std::wstring> words;
    std::wstring current;
    for (char c : text) {
        if (c == ' ' || c == '\0' || c == '\r' || c == '\n') {
            if (!current.empty()) words.push_back(current);
            current.clear();
        } else {
            current.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
        }
    }
    if (!current.empty()) words.push_back(current);
    return words;
}

// Runs on a detached thread so that the "restart" command is answered first. Closing before
// bumping the generation makes abandoned instances find the service closed rather than reopen at
// once; the model is reset and hang cleared, while err, slow and reply faults stay set.
void Restart(DWORD downMs) {
    gState.closed = 1;
    ++gState.generation;
    Sleep(downMs);
    {
        std::lock_guard<std::mutex> guard(gState.lock);
        gState.model->Reset();
        gState.hang = 0;
    }
    gState.closed = 0;
}

// Applies one test command; returns the text answered.
std::string Command(const std::vector<std::wstring>& words) {
    // stop and restart take no lock here; the other commands change shared state under it.
    if (words.empty()) return "error: empty command";
    const std::wstring& verb = words[0];
    auto arg = [&](size_t i) { return i < words.size() ? words[i] : std::wstring(); };
    // Only "on" or "1" switch a fault on; any other word, or none, switches it off.
    auto flag = [&](size_t i) { return arg(i) == L"on" || arg(i) == L"1"; };
    if (verb == L"ping") return "ok";
    if (verb == L"stop") {
        gState.quit = 1;
        return "ok";
    }
    if (verb == L"restart") {
        // Without an argument the service stays down 500 ms; a word that is not a number gives 0.
        DWORD ms = words.size() > 1 ? static_cast<DWORD>(_wtoi(arg(1).c_str())) : 500;
        std::thread(Restart, ms).detach();
        return "ok";
    }
    std::lock_guard<std::mutex> guard(gState.lock);
    if (verb == L"err") gState.answerErr = flag(1);
    else if (verb == L"errcount") gState.errCount = _wtoi(arg(1).c_str());
    else if (verb == L"slow") gState.slowMs = static_cast<DWORD>(_wtoi(arg(1).c_str()));
    else if (verb == L"hang") gState.hang = flag(1);
    else if (verb == L"stuck") gState.model->SetStuckComplete(flag(1));
    else if (verb == L"ta") gState.model->SetForcedAnnouncement(arg(1) == L"table" ? -1 : flag(1));
    else if (verb == L"reply") {
        const std::wstring& kind = arg(1);
        if (kind == L"short") gState.replyFault = kReplyShort;
        else if (kind == L"long") gState.replyFault = kReplyLong;
        else if (kind == L"garbage") gState.replyFault = kReplyGarbage;
        else if (kind == L"noise") gState.replyFault = kReplyNoise;
        else if (kind == L"drop") gState.replyFault = kReplyDrop;
        else if (kind == L"cut") gState.replyFault = kReplyCut;
        else if (kind == L"normal") gState.replyFault = kReplyNormal;
        else return "error: reply short|long|garbage|noise|drop|cut|normal";
    } else if (verb == L"reset") {
        // Clears the counters only; faults and the model stay as they are.
        gState.requests = gState.errReplies = gState.malformed = 0;
    } else if (verb == L"state") {
        char text[400];
        uint16_t r[16];
        // All 16 registers are peeked, but only r2 to r6 are printed, in hex.
        for (int i = 0; i < 16; ++i) r[i] = gState.model->Peek(i);
        std::snprintf(text, sizeof(text),
                      "powered=%d audio=%d channel=%d frequency=%.1f r2=%04X r3=%04X r4=%04X r5=%04X r6=%04X "
                      "requests=%ld err=%ld malformed=%ld",
                      gState.model->Powered(), gState.model->AudioOn(), gState.model->Channel(), gState.model->FrequencyMhz(), r[2], r[3],
                      r[4], r[5], r[6], gState.requests, gState.errReplies, gState.malformed);
        return text;
    } else {
        return "error: unknown command";
    }
    return "ok";
}

// The plan is left at its zero defaults, so control answers are never delayed, hung or cut,
// whatever faults are set; the reply carries its terminating NUL.
int AnswerCommand(const uint8_t* request, int length, uint8_t* reply, ReplyPlan*) {
    std::string text(reinterpret_cast<const char*>(request), static_cast<size_t>(length));
    std::string answer = Command(SplitWords(text));
    if (answer.size() >= kMaxMessage) answer.resize(kMaxMessage - 1);
    std::memcpy(reply, answer.c_str(), answer.size() + 1);
    return static_cast<int>(answer.size() + 1);
}

std::wstring ControlPipe(const std::wstring& pipe) { return pipe + L".control"; }

// One command to the running service; 1 with its answer, 0 when it did not answer.
int CallControl(const std::wstring& pipe, const std::string& command, std::string* answer) {
    // One byte is kept back from the read, so the answer stays NUL-terminated even when the reply
    // carries no NUL.
    char text[kMaxMessage] = {};
    DWORD got = 0;
    // CallNamedPipeW connects, writes the command with its NUL, reads one reply and closes,
    // waiting up to 2000 ms for a free instance.
    if (!CallNamedPipeW(ControlPipe(pipe).c_str(), const_cast<char*>(command.c_str()),
                        static_cast<DWORD>(command.size() + 1), text, sizeof(text) - 1, &got, 2000))
        return 0;
    *answer = text;
    return 1;
}

int SendCommand(const std::wstring& pipe, const std::wstring& command) {
    std::string narrow, answer;
    // Each wchar_t is cut to one byte, the reverse of SplitWords' widening; non-ASCII characters
    // do not survive.
    for (wchar_t c : command) narrow.push_back(static_cast<char>(c));
    if (!CallControl(pipe, narrow, &answer)) {
        std::fprintf(stderr, "tunerservice: the service does not answer (error %lu)\n", GetLastError());
        return 1;
    }
    std::printf("%s\n", answer.c_str());
    // The exit code is 1 for any answer beginning with "error", so scripts can test it.
    return answer.compare(0, 5, "error") == 0 ? 1 : 0;
}

// Commands from standard input, one a line, each answered on one line ("no service" when the
// service is not there): a test keeps one client for many commands, also across restarts of
// the service, without starting a program for each.
int CommandConsole(const std::wstring& pipe) {
    char line[kMaxMessage];
    // Every line is a separate call, so after a restart the next line simply answers "no service"
    // until the service listens again; a line longer than 511 bytes arrives as several commands.
    while (std::fgets(line, sizeof(line), stdin)) {
        std::string command(line);
        while (!command.empty() && (command.back() == '\n' || command.back() == '\r')) command.pop_back();
        std::string answer;
        if (!CallControl(pipe, command, &answer)) answer = "no service";
        std::printf("%s\n", answer.c_str());
        std::fflush(stdout);
    }
    return 0;
}

void Usage() {
    std::fprintf(stderr,
                 "usage: tunerservice [--stations FILE] [--pipe NAME] [--group-ms N] [--tune-ms N]\n"
                 "                    [--seek-step-ms N] [--err] [--slow MS] [--hang] [--stuck]\n"
                 "                    [--reply short|long|garbage|noise|drop|cut] [--ta on|off|table]\n"
                 "       tunerservice [--pipe NAME] --send \"COMMAND\"\n"
                 "       tunerservice [--pipe NAME] --console   (commands from standard input)\n"
                 "commands: ping, stop, restart [MS], err on|off, errcount N, slow MS, hang on|off,\n"
                 "          stuck on|off, reply short|long|garbage|noise|drop|cut|normal, ta on|off|table,\n"
                 "          state, reset\n");
}

std::wstring ExeFolder() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    size_t slash = folder.find_last_of(L"\\/");
    // With no slash in the module path, the current folder is used, so stations.txt is looked up
    // there.
    return slash == std::wstring::npos ? L"." : folder.substr(0, slash);
}
}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::wstring pipe = kTunerPipeName;
    std::wstring stationsPath = ExeFolder() + L"\\stations.txt";
    std::wstring send;
    int sending = 0;
    ModelTiming timing;
    std::vector<std::vector<std::wstring>> startCommands;
    for (int i = 1; i < argc; ++i) {
        std::wstring a = argv[i];
        auto next = [&]() -> std::wstring {
            if (i + 1 >= argc) {
                Usage();
                std::exit(2);
            }
            return argv[++i];
        };
        // The last of --console and --send wins, because both set the same mode.
        if (a == L"--console") sending = 2;
        else if (a == L"--stations") stationsPath = next();
        else if (a == L"--pipe") pipe = next();
        else if (a == L"--send") {
            send = next();
            sending = 1;
        } else if (a == L"--group-ms") timing.groupMs = static_cast<uint64_t>(_wtoi(next().c_str()));
        else if (a == L"--tune-ms") timing.tuneMs = static_cast<uint64_t>(_wtoi(next().c_str()));
        else if (a == L"--seek-step-ms") timing.seekStepMs = static_cast<uint64_t>(_wtoi(next().c_str()));
        else if (a == L"--err") startCommands.push_back({L"err", L"on"});
        else if (a == L"--hang") startCommands.push_back({L"hang", L"on"});
        else if (a == L"--stuck") startCommands.push_back({L"stuck", L"on"});
        else if (a == L"--slow") startCommands.push_back({L"slow", next()});
        else if (a == L"--reply") startCommands.push_back({L"reply", next()});
        else if (a == L"--ta") startCommands.push_back({L"ta", next()});
        else {
            Usage();
            return 2;
        }
    }
    // Client modes return before the station table is loaded, so they need no stations file.
    if (sending == 1) return SendCommand(pipe, send);
    if (sending == 2) return CommandConsole(pipe);

    std::vector<Station> stations;
    std::string error;
    if (!LoadStationTable(stationsPath.c_str(), &stations, &error)) {
        std::fprintf(stderr, "tunerservice: %ls: %s\n", stationsPath.c_str(), error.c_str());
        return 1;
    }
    // A local; gState.model stays valid because wmain does not return until every serving thread
    // has been joined.
    TunerModel model(std::move(stations), timing);
    model.SetStartTime(Now());
    gState.model = &model;
    gState.pipeName = pipe;
    for (const auto& c : startCommands) {
        std::string answer = Command(c);
        if (answer != "ok") {
            std::fprintf(stderr, "tunerservice: %s\n", answer.c_str());
            return 2;
        }
    }
    // Only one service may own the pipe; a second one would split the callers between models.
    HANDLE probe = CreateFileW(ControlPipe(pipe).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    // A successful open means another service is listening, and ERROR_PIPE_BUSY means its
    // instances exist but are all busy; any other failure leaves the name free.
    if (probe != INVALID_HANDLE_VALUE || GetLastError() == ERROR_PIPE_BUSY) {
        if (probe != INVALID_HANDLE_VALUE) CloseHandle(probe);
        std::fprintf(stderr, "tunerservice: already running on %ls\n", pipe.c_str());
        return 1;
    }
    std::vector<std::thread> threads;
    // Tuner threads pass 1 so that restarts close them; control threads pass 0 and keep serving
    // through a restart.
    for (int i = 0; i < kInstances; ++i) threads.emplace_back(ServeInstances, pipe, &Answer, 1);
    // Two control instances, so one always listens while the other finishes with a caller.
    for (int i = 0; i < 2; ++i) threads.emplace_back(ServeInstances, ControlPipe(pipe), &AnswerCommand, 0);
    std::printf("tunerservice: serving %ls\n", pipe.c_str());
    std::fflush(stdout);
    // Returns only after a "stop" command has set quit and every serving loop has seen it.
    for (auto& t : threads) t.join();
    return 0;
}
