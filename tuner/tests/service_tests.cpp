// TunerLink against the real substitute service program, through real named pipes.
#include "tests/support/TempFolder.h"
#include "tuner/TunerLink.h"
#include <gtest/gtest.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

namespace {
// Built once and kept static, so the returned pointer stays valid. The process id in the name
// gives test runs in different processes different pipes.
const wchar_t* PipeName() {
    static std::wstring name = L"\\\\.\\pipe\\kelvarsysaccess.test" + std::to_wstring(GetCurrentProcessId());
    return name.c_str();
}

// Turns a slash-separated path into a backslash one on drive Z:, widening each byte on its own, so
// only ASCII paths come through intact.
std::wstring WindowsPath(const char* unixPath) {
    std::wstring path = L"Z:";
    for (const char* p = unixPath; *p; ++p) path.push_back(*p == '/' ? L'\\' : static_cast<wchar_t>(*p));
    return path;
}

// The tests treat channels as (MHz − 87.5) × 10: 136 is KELVAR at 101.1, 170 is CITY 104 at 104.5,
// 73 is the weak VALLEYFM at 94.8 and 11 is HIGHWAY at 88.6. KELVAR's text holds two blanks, which
// end its radio text.
const char kStations[] =
    "[station]\nfrequency = 88.6\nsignal = 58\nstereo = 1\nname = HIGHWAY\n"
    "[station]\nfrequency = 94.8\nsignal = 28\nstereo = 0\nname = VALLEYFM\n"
    "[station]\nfrequency = 101.1\nsignal = 66\nstereo = 1\nname = KELVAR\ntext = Kelvar FM  news\ntp = 1\n"
    "[station]\nfrequency = 104.5\nsignal = 39\nstereo = 1\nname = CITY 104\ntext = City 104 live\ngroup2b = 1\n";

// Sends the command with its terminating zero to the pipe named PipeName plus ".control" and
// returns the answer. The buffer is zeroed and the read is capped one byte short, so the answer is
// always terminated. Each attempt waits up to 2 s, and 40 failed attempts 50 ms apart give "no
// service".
std::string Control(const std::string& command) {
    std::wstring control = std::wstring(PipeName()) + L".control";
    char answer[512] = {};
    DWORD got = 0;
    // Between two clients the service may not have its next control pipe instance up yet, which
    // reads as "no such pipe" rather than "busy": try again for a moment before giving up.
    bool answered = false;
    for (int attempt = 0; attempt < 40 && !answered; ++attempt) {
        answered = CallNamedPipeW(control.c_str(), const_cast<char*>(command.c_str()),
                                  static_cast<DWORD>(command.size() + 1), answer, sizeof(answer) - 1, &got, 2000);
        if (!answered) Sleep(50);
    }
    if (!answered) return "no service";
    return answer;
}

// A number from the service's "state" answer, e.g. StateValue("requests").
long StateValue(const char* key) {
    std::string state = Control("state");
    size_t at = state.find(std::string(key) + "=");
    if (at == std::string::npos) return -1;
    return std::strtol(state.c_str() + at + std::strlen(key) + 1, nullptr, 0);
}

class ServiceProcess {
public:
    virtual ~ServiceProcess() { Stop(); }
    // Writes the station table to a temporary file and launches the service on this process's pipe
    // with every simulated delay at zero. It then pings the service up to 200 times, 25 ms apart,
    // and returns 1 only once the service answers "ok".
    int Start() {
        std::wstring table = TempFilePath(L"tuner_test_stations.txt");
        FILE* f = _wfopen(table.c_str(), L"wb");
        if (!f) return 0;
        std::fputs(kStations, f);
        std::fclose(f);
        std::wstring exe = WindowsPath(TD_BUILD_DIR "/tools/tunerservice.exe");
        std::wstring command = L"\"" + exe + L"\" --pipe " + PipeName() + L" --stations \"" + table +
                               L"\" --group-ms 0 --tune-ms 0 --seek-step-ms 0";
        STARTUPINFOW si = {};
        si.cb = sizeof(si);
        // The command line is passed through a writable buffer, as CreateProcessW requires.
        if (!CreateProcessW(exe.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &process_))
            return 0;
        // Only the process handle is needed, for Stop to wait on.
        CloseHandle(process_.hThread);
        for (int i = 0; i < 200; ++i) {
            if (Control("ping") == "ok") return 1;
            Sleep(25);
        }
        return 0;
    }
    // Asks the service to stop, waits up to 3 s and terminates it otherwise. Clearing hProcess
    // makes a second Stop a no-op and lets Start launch a new process.
    void Stop() {
        if (!process_.hProcess) return;
        Control("stop");
        if (WaitForSingleObject(process_.hProcess, 3000) != WAIT_OBJECT_0) TerminateProcess(process_.hProcess, 1);
        CloseHandle(process_.hProcess);
        process_.hProcess = nullptr;
    }

private:
    PROCESS_INFORMATION process_ = {};
};

class Seen : public TunerLinkObserver {
public:
    void StationTextChanged(const std::wstring&) override {}
    void RadioTextChanged(const std::wstring&) override {}
    void AnnouncementIconChanged(int) override {}
    void TrafficAnnouncement(int begins) override { announcements.push_back(begins); }
    void BandChanged(int) override {}
    std::vector<int> announcements;
};

class ServiceTest : public testing::Test {
protected:
    // One service process serves the whole suite; each test resets the service's fault switches in
    // SetUp instead of relaunching it.
    static void SetUpTestSuite() {
        service_ = new ServiceProcess;
        ASSERT_TRUE(service_->Start()) << "the substitute service did not start";
    }
    static void TearDownTestSuite() {
        delete service_;
        service_ = nullptr;
    }
    void SetUp() override {
        // Clears every fault switch the tests set. Each test, and each fault case that calls SetUp
        // again, then starts from a service that answers normally.
        for (const char* c : {"err off", "errcount 0", "slow 0", "hang off", "stuck off", "reply normal", "ta table"})
            ASSERT_EQ(Control(c), "ok") << c;
    }
    // Polls until the condition holds; a group arrives on every status read.
    template <typename F>
    int PollUntil(F condition, int polls = 200) {
        for (int i = 0; i < polls; ++i) {
            link.Poll();
            if (condition()) return 1;
        }
        return 0;
    }

    static ServiceProcess* service_;
    // Declared before link, so transport and seen are constructed first and link receives pointers
    // to live objects.
    NamedPipeTransport transport{PipeName()};
    Seen seen;
    TunerLink link{&transport, &seen};
};
ServiceProcess* ServiceTest::service_ = nullptr;

double ElapsedMs(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}
}  // namespace

TEST_F(ServiceTest, TunesAndReadsStationNameTextStereoAndSignal) {
    ASSERT_EQ(link.Connect(), kConnected);
    EXPECT_EQ(StateValue("powered"), 1);
    link.Tune(136);
    EXPECT_TRUE(PollUntil([&] { return link.StationText() == L"KELVAR  " && link.RadioTextLine() == L" Kelvar FM "; }))
        << "station text " << testing::PrintToString(link.StationText()) << " radio text "
        << testing::PrintToString(link.RadioTextLine());
    EXPECT_EQ(link.Channel(), 136);
    EXPECT_NEAR(link.Frequency(), 101.1, 1e-9);
    EXPECT_STREQ(link.StereoText(), L"STEREO");
    EXPECT_EQ(link.Signal(), 66);
    // Mono is forced from the link even though the station's table entry says stereo.
    link.SetMono(1);
    link.Poll();
    EXPECT_STREQ(link.StereoText(), L"MONO");
    // 2B radio text: two characters a group, block C ignored.
    link.Tune(170);
    EXPECT_TRUE(PollUntil([&] { return link.RadioTextLine() == L" City 104 live"; }))
        << testing::PrintToString(link.RadioTextLine());
    link.PowerDown();
    EXPECT_EQ(StateValue("powered"), 0);
}

TEST_F(ServiceTest, SeekFindsStationsByThresholdAndStopsAtTheBandEdge) {
    ASSERT_EQ(link.Connect(), kConnected);
    struct Case {
        const char* what;
        int dx;
        int from;
        int up;
        int found;
    } cases[] = {
        {"up to the next station", 1, 136, 1, 170},
        {"up past the last station stops at the top", 1, 170, 1, 205},
        {"down finds the weak station with DX on", 1, 75, 0, 73},
        {"down skips the weak station with DX off", 0, 75, 0, 11},
        {"down past the first station stops at 0", 0, 11, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // With DX on the seek stops at VALLEYFM (signal 28); with DX off it passes that station
        // for HIGHWAY (signal 58), so the DX-off threshold lies between those two signals.
        link.SetSeekSensitivity(c.dx);
        link.Tune(c.from);
        link.Poll();
        ASSERT_EQ(link.Channel(), c.from);
        link.Seek(c.up);
        link.Poll();
        EXPECT_EQ(link.Channel(), c.found);
        // The band-edge bit is set exactly when the seek ran off either end, at channel 0 or 205.
        EXPECT_EQ((link.CachedRegister(kStatusRegister) & kR10BandEdge) != 0, c.found == 0 || c.found == 205);
    }
}

TEST_F(ServiceTest, TrafficAnnouncementBeginsAndEnds) {
    ASSERT_EQ(link.Connect(), kConnected);
    link.Tune(136);
    PollUntil([&] { return link.StationText() == L"KELVAR  "; });
    // The announcement is switched on only after the link is tuned to KELVAR, whose table entry
    // has tp = 1, and has read its name.
    ASSERT_EQ(Control("ta on"), "ok");
    EXPECT_TRUE(PollUntil([&] { return !seen.announcements.empty(); }));
    EXPECT_EQ(seen.announcements, std::vector<int>({1}));
    ASSERT_EQ(Control("ta off"), "ok");
    EXPECT_TRUE(PollUntil([&] { return seen.announcements.size() == 2; }));
    EXPECT_EQ(seen.announcements, std::vector<int>({1, 0}));
}

TEST_F(ServiceTest, FaultsGiveThePromisedBehaviour) {
    ASSERT_EQ(link.Connect(), kConnected);
    struct Case {
        const char* what;
        const char* fault;
        long requests;    // what one register read cost the service
        int connected;
    } cases[] = {
        {"five ERRs, then the value", "errcount 5", 6, 1},
        {"ERR on every request gives up after six", "err on", 6, 0},
        {"short replies give up after 26", "reply short", 26, 0},
        {"over-long replies give up after 26", "reply long", 26, 0},
        {"a pipe closed without a reply gives up after 26", "reply drop", 26, 0},
        {"a pipe closed mid-reply gives up after 26", "reply cut", 26, 0},
        {"garbage of the right length is taken as a value", "reply garbage", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // SetUp clears the previous case's fault, and Connect restores a link that the previous
        // case may have dropped.
        SetUp();
        ASSERT_EQ(link.Connect(), kConnected);
        // After reset, the service's request count covers only the single read below.
        ASSERT_EQ(Control("reset"), "ok");
        ASSERT_EQ(Control(c.fault), "ok");
        link.ReadRegister(7);
        ASSERT_EQ(Control("err off"), "ok");
        ASSERT_EQ(Control("reply normal"), "ok");
        EXPECT_EQ(StateValue("requests"), c.requests);
        EXPECT_EQ(link.Connected(), c.connected);
    }
    EXPECT_EQ(link.CachedRegister(7), 0x07E5);
    SetUp();
    ASSERT_EQ(Control("err on"), "ok");
    // With every request answered ERR, Connect fails as a service fault rather than as an absent
    // service.
    EXPECT_EQ(link.Connect(), kServiceFault);
    EXPECT_EQ(link.StatusText(), kServiceError);
}

TEST_F(ServiceTest, SilentOrStuckServiceNeverHoldsTheCallerLong) {
    ASSERT_EQ(link.Connect(), kConnected);
    ASSERT_EQ(Control("hang on"), "ok");
    auto start = std::chrono::steady_clock::now();
    // A hung service must cost one poll less than twice kReplyWaitMs and drop the connection; the
    // following Connect is held to the same bound.
    link.Poll();
    double ms = ElapsedMs(start);
    EXPECT_EQ(link.Connected(), 0);
    EXPECT_LT(ms, 2.0 * kReplyWaitMs);
    start = std::chrono::steady_clock::now();
    EXPECT_EQ(link.Connect(), kNoService);
    EXPECT_EQ(link.StatusText(), kServiceNotRunning);
    EXPECT_LT(ElapsedMs(start), 2.0 * kReplyWaitMs);
    ASSERT_EQ(Control("hang off"), "ok");

    // A slow service still works.
    ASSERT_EQ(Control("slow 60"), "ok");
    start = std::chrono::steady_clock::now();
    // The read goes through a 60 ms delay; the 55 ms floor allows for timer granularity.
    EXPECT_EQ(link.ReadRegister(0), 0x1242);
    EXPECT_GE(ElapsedMs(start), 55.0);
    ASSERT_EQ(Control("slow 0"), "ok");

    // A complete bit that never clears: the tune is not started, and the wait is bounded.
    ASSERT_EQ(link.Connect(), kConnected);
    link.Tune(50);
    link.Poll();
    ASSERT_EQ(link.Channel(), 50);
    ASSERT_EQ(Control("stuck on"), "ok");
    start = std::chrono::steady_clock::now();
    // With the complete bit stuck, Tune gives up after kTuneIdleReads status reads, so the channel
    // stays at 50 in both the link and the service.
    link.Tune(60);
    ms = ElapsedMs(start);
    link.Poll();
    EXPECT_EQ(link.Channel(), 50);
    EXPECT_EQ(StateValue("channel"), 50);
    EXPECT_LT(ms, 2000.0);
    std::printf("stuck complete bit: the refused tune took %.0f ms for %d status reads\n", ms, kTuneIdleReads);
}

TEST_F(ServiceTest, StopAndRestartAreSeenAndRecovered) {
    ASSERT_EQ(link.Connect(), kConnected);
    ASSERT_EQ(Control("restart 800"), "ok");
    // The service is gone 100 ms after the restart command and answers again a second later.
    Sleep(100);
    link.Poll();
    EXPECT_EQ(link.Connected(), 0);
    EXPECT_EQ(link.Connect(), kNoService);
    EXPECT_EQ(link.StatusText(), kServiceNotRunning);
    Sleep(1000);
    EXPECT_EQ(link.Connect(), kConnected);
    EXPECT_EQ(StateValue("powered"), 1);

    // Stop and a fresh Start reuse the same pipe name, so the existing transport reaches the new
    // process.
    service_->Stop();
    EXPECT_EQ(link.Connect(), kNoService);
    EXPECT_EQ(link.StatusText(), kServiceNotRunning);
    ASSERT_TRUE(service_->Start());
    EXPECT_EQ(link.Connect(), kConnected);
}

// The service's own view of the audio bit: a restarted service powers the tuner up again muted,
// and the link must switch it back on only when the program had it on.
TEST_F(ServiceTest, AudioComesBackAsItWasAfterARestart) {
    for (int on : {1, 0}) {
        SCOPED_TRACE(on ? "audio on" : "audio off");
        // A new link for each pass starts with no remembered audio state; it shares the fixture's
        // transport and observer.
        TunerLink fresh(&transport, &seen);
        ASSERT_EQ(fresh.Connect(), kConnected);
        fresh.SetTunerAudio(on);
        EXPECT_EQ(StateValue("audio"), on);
        ASSERT_EQ(Control("restart 300"), "ok");
        Sleep(50);
        fresh.Poll();
        ASSERT_EQ(fresh.Connected(), 0);
        int result = kNoService;
        for (int attempt = 0; attempt < 40 && result != kConnected; ++attempt) {
            Sleep(50);
            result = fresh.Connect();
        }
        ASSERT_EQ(result, kConnected);
        EXPECT_EQ(StateValue("powered"), 1);
        // The restarted service powers up muted, so audio 1 here shows the link switched it back
        // on, and audio 0 shows it left it off.
        EXPECT_EQ(StateValue("audio"), on);
    }
}
