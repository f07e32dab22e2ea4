/*
 * Tests TunerLink against an in-memory transport. EchoTransport logs every request and capacity
 * and answers from its queued script first. With the script empty, it decodes the request with the
 * wire functions and acts as sixteen registers that keep what was written. RecordingObserver keeps
 * what the link last pushed. LinkFixture connects and clears the log, so request counts start at
 * the operation under test, and its Group stages one RDS group and polls. The cases cover retrying
 * and giving up, the connect probe and power-up, tuning, option bits, frequency arithmetic, RDS
 * texts and announcements, redraw flags, status text and restoring audio.
 */
#include "tuner/TunerLink.h"
#include <gtest/gtest.h>
#include <deque>
#include <string>
#include <vector>

namespace {
// Answers like a service whose registers simply hold what was written, with the complete bit
// clear; a script of outcomes can be queued in front of that for the retry rules.
class EchoTransport : public TunerTransport {
public:
    // A scripted answer: called becomes Exchange's return value, error is passed back as is, and
    // reply is copied up to the caller's capacity.
    struct Outcome {
        int called;      // 0: the call fails with error
        DWORD error;
        std::vector<uint8_t> reply;
    };

    int Exchange(const uint8_t* request, int length, uint8_t* reply, int capacity, DWORD* replyLength,
                 DWORD* error) override {
        // The request is logged before anything else, so failed calls count as attempts too.
        requests.emplace_back(request, request + length);
        capacities.push_back(capacity);
        if (!script.empty()) {
            Outcome o = script.front();
            script.pop_front();
            *error = o.error;
            *replyLength = static_cast<DWORD>(std::min<size_t>(o.reply.size(), capacity));
            // The reply is cut to capacity, but error is not changed; the over-long case scripts
            // ERROR_MORE_DATA itself.
            std::copy(o.reply.begin(), o.reply.begin() + *replyLength, reply);
            return o.called;
        }
        TunerRequest parsed;
        // Bytes the decoder rejects get an ERR reply with a successful call, as the service would
        // give.
        if (!DecodeRequest(request, length, &parsed)) {
            *replyLength = static_cast<DWORD>(EncodeErrorReply(reply));
            return 1;
        }
        // Both reads and writes answer with the register's value after any write.
        if (parsed.write) regs[parsed.index] = parsed.value;
        *replyLength = static_cast<DWORD>(EncodeReply(regs[parsed.index], reply));
        *error = 0;
        return 1;
    }
    // The value of the last write to a register, from the bytes sent.
    int LastWrite(int index) const {
        // This walks from the newest request back and gives -1 when the register was never
        // written.
        for (auto it = requests.rbegin(); it != requests.rend(); ++it) {
            TunerRequest parsed;
            if (DecodeRequest(it->data(), static_cast<int>(it->size()), &parsed) && parsed.write && parsed.index == index)
                return parsed.value;
        }
        return -1;
    }

    uint16_t regs[16] = {};
    std::deque<Outcome> script;
    std::vector<std::vector<uint8_t>> requests;
    std::vector<int> capacities;
};

class RecordingObserver : public TunerLinkObserver {
public:
    void StationTextChanged(const std::wstring& text) override { station = text; }
    void RadioTextChanged(const std::wstring& text) override { radio = text; }
    void AnnouncementIconChanged(int shown) override { icon = shown; }
    void TrafficAnnouncement(int begins) override { announcements.push_back(begins); }
    void BandChanged(int highestChannel) override { highest = highestChannel; }

    // This starts at kNoRdsText, the link's text before any station name, so "no name yet" checks
    // hold without a callback.
    std::wstring station = kNoRdsText, radio;
    int icon = 0;
    // This stays -1 until BandChanged arrives.
    int highest = -1;
    std::vector<int> announcements;
};

// kFail makes the call itself fail; kErr makes the call succeed with an ERR reply.
const EchoTransport::Outcome kFail{0, ERROR_FILE_NOT_FOUND, {}};
const EchoTransport::Outcome kErr{1, 0, {'E', 'R', 'R', 0}};

struct LinkFixture : testing::Test {
    EchoTransport pipe;
    RecordingObserver seen;
    TunerLink link{&pipe, &seen};

    void ConnectNow() {
        ASSERT_EQ(link.Connect(), kConnected);
        pipe.requests.clear();
    }
    // One RDS group ready for the next poll.
    void Group(uint16_t b, uint16_t c, uint16_t d) {
        // Register 10 gets two flag bits and 50 in its low bits, which Poll reports as Signal() ==
        // 50.
        pipe.regs[10] = 0x8000 | 0x0100 | 50;
        pipe.regs[12] = 0xD1F0;
        // Register 13 carries the group type and segment address that the RDS tests vary.
        pipe.regs[13] = b;
        pipe.regs[14] = c;
        pipe.regs[15] = d;
        link.Poll();
    }
};
}  // namespace

// Each case swaps the service's answers for a script and counts the calls made by one register
// read. A failing call, a short reply or a too-long reply each allows 26 calls, but ERR replies
// allow only 6.
TEST_F(LinkFixture, RetryRules) {
    struct Case {
        const char* what;
        std::vector<EchoTransport::Outcome> script;
        int attempts;     // calls made by one register read
        int connected;    // afterwards
    } cases[] = {
        {"26 failed calls give up", std::vector<EchoTransport::Outcome>(30, kFail), 26, 0},
        {"25 failed calls, then an answer", std::vector<EchoTransport::Outcome>(25, kFail), 26, 1},
        {"6 ERR replies give up", std::vector<EchoTransport::Outcome>(8, kErr), 6, 0},
        {"5 ERR replies, then an answer", std::vector<EchoTransport::Outcome>(5, kErr), 6, 1},
        {"failures and ERRs share one counter", {kFail, kFail, kFail, kFail, kFail, kErr, kErr}, 6, 0},
        {"short replies count like failed calls", std::vector<EchoTransport::Outcome>(30, {1, 0, {0x12}}), 26, 0},
        {"an over-long reply is a failed call", std::vector<EchoTransport::Outcome>(30, {0, ERROR_MORE_DATA, {1, 2, 3, 4, 5}}), 26, 0},
        {"no answer at all gives up at once", {{0, ERROR_TIMEOUT, {}}}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case connects again, since the previous case may have given up.
        ConnectNow();
        // The first read succeeds and caches 0x1234. The value then changes, so a success shows
        // 0x4321 while giving up shows the old 0x1234.
        pipe.regs[7] = 0x1234;
        link.ReadRegister(7);
        pipe.requests.clear();
        pipe.regs[7] = 0x4321;
        // Once the script runs out, the echo answers. So 25 failures are followed by a successful
        // 26th call, and 5 ERRs by a successful 6th.
        pipe.script.assign(c.script.begin(), c.script.end());
        uint16_t value = link.ReadRegister(7);
        // In the shared-counter case, 5 failures and 1 ERR already reach 6 calls, so failures
        // count toward the ERR limit too.
        EXPECT_EQ(static_cast<int>(pipe.requests.size()), c.attempts);
        for (const auto& r : pipe.requests) EXPECT_EQ(r, pipe.requests[0]) << "every attempt repeats the request";
        EXPECT_EQ(link.Connected(), c.connected);
        // Giving up returns the cached value and leaves the cache alone.
        EXPECT_EQ(value, c.connected ? 0x4321 : 0x1234);
        EXPECT_EQ(link.CachedRegister(7), value);
        pipe.script.clear();
    }
}

TEST_F(LinkFixture, AfterGivingUpAnOperationMakesNoFurtherCalls) {
    ConnectNow();
    // 40 failures are queued, but Poll stops after 26 calls, the same limit as one register read.
    pipe.script.assign(40, kFail);
    link.Poll();
    EXPECT_EQ(pipe.requests.size(), 26u);
    EXPECT_EQ(link.Connected(), 0);
    // The next operation tries the service again.
    pipe.script.clear();
    link.SetMono(1);
    EXPECT_EQ(pipe.LastWrite(2) & kR2Mono, kR2Mono);
}

// Connect first probes register 0, then powers the tuner up. A failed probe call gives kNoService,
// and an ERR anywhere gives kServiceFault.
TEST_F(LinkFixture, ConnectProbeAndPowerUp) {
    struct Case {
        const char* what;
        std::vector<EchoTransport::Outcome> script;
        int result;
        std::wstring status;
    } cases[] = {
        {"no service", {kFail}, kNoService, kServiceNotRunning},
        {"service answers ERR", {kErr}, kServiceFault, kServiceError},
        {"service answers the probe, then fails", std::vector<EchoTransport::Outcome>(60, kErr), kServiceFault, kServiceError},
        {"service works", {}, kConnected, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pipe.requests.clear();
        pipe.capacities.clear();
        pipe.script.assign(c.script.begin(), c.script.end());
        // With more than one outcome, the first is replaced by a valid probe reply, so the probe
        // succeeds and the power-up meets the ERRs.
        if (c.script.size() > 1) pipe.script.front() = {1, 0, {0x12, 0x42, 0x00}};
        EXPECT_EQ(link.Connect(), c.result);
        EXPECT_EQ(link.Connected(), c.result == kConnected);
        EXPECT_EQ(link.StatusText(), c.status);
        EXPECT_EQ(link.StationText(), kNoRdsText);
        // The probe: register 0 read, once, with room for ten bytes.
        ASSERT_FALSE(pipe.requests.empty());
        EXPECT_EQ(pipe.requests[0], std::vector<uint8_t>({'T', '1', 'r', '1', 0}));
        EXPECT_EQ(pipe.capacities[0], kProbeReplyCapacity);
        // A failed call or an ERR on the probe stops Connect before any power-up write.
        if (c.result == kNoService || c.script.size() == 1) {
            EXPECT_EQ(pipe.requests.size(), 1u);
        }
        pipe.script.clear();
    }
    // The power-up sequence as the tuner receives it.
    EXPECT_EQ(pipe.regs[2], 0x8001);
    EXPECT_EQ(pipe.regs[3], 0x0000);
    EXPECT_EQ(pipe.regs[4], 0x1800);
    EXPECT_EQ(pipe.regs[5], 0x191F);  // threshold 0x19, band 0, spacing 0x10, volume 0xF
    EXPECT_EQ(pipe.regs[6], 0x0048);
    EXPECT_EQ(seen.highest, 205);
    // The first request after the probe writes 0x0040 to register 2. The index byte is 0x31 + 2,
    // the zero high byte travels as 0xFF, and flags 0x01 follows, so the request is 8 bytes.
    std::vector<uint8_t> first = pipe.requests[1];
    EXPECT_EQ(first, std::vector<uint8_t>({0x54, 0x31, 0x77, 0x33, 0xFF, 0x40, 0x01, 0x00}));
}

// Tuning uses Europe at 100 kHz spacing, where 205 is the top channel. A step up from 205 wraps to
// 0, a step down from 0 stays at 0, 900 is lowered to 205, and 1024 + 136 keeps only 136.
TEST_F(LinkFixture, TuningEdges) {
    struct Case {
        const char* what;
        int start;        // channel the tuner reports
        int op;           // 0 Tune(arg), 1 Step(arg)
        int arg;
        int written;      // channel written into register 3 with the tune bit
    } cases[] = {
        {"step up from the top wraps to 0", 205, 1, 1, 0},
        {"step down from 0 stays at 0", 0, 1, 0, 0},
        {"step up", 136, 1, 1, 137},
        {"step down", 136, 1, 0, 135},
        {"tune above the band is lowered to the top", 0, 0, 900, 205},
        {"tune keeps 10 bits", 0, 0, 1024 + 136, 136},
        {"tune", 0, 0, 136, 136},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ConnectNow();
        // Register 11 holds the channel the tuner reports; this poll is how the link learns the
        // starting channel.
        pipe.regs[11] = static_cast<uint16_t>(c.start);
        link.Poll();
        pipe.requests.clear();
        if (c.op == 0) link.Tune(c.arg);
        else link.Step(c.arg);
        // The channel is written with the tune bit 0x8000 set, for example 136 as 0x8088.
        EXPECT_EQ(pipe.LastWrite(3), c.written | 0x8000);
        // The prelude stopped any seek and tune first.
        ASSERT_GE(pipe.requests.size(), 4u);
        TunerRequest r;
        // The first request after the operation starts is a write to register 2 with the seek bit
        // clear.
        ASSERT_TRUE(DecodeRequest(pipe.requests[0].data(), static_cast<int>(pipe.requests[0].size()), &r));
        EXPECT_EQ(r.index, 2);
        EXPECT_EQ(r.value & kR2Seek, 0);
    }
}

TEST_F(LinkFixture, SeekAndOptionsWriteTheirBits) {
    ConnectNow();
    link.Seek(1);
    // Seeking up and seeking down differ in the 0x0200 bit, while 0x0500 is set for both
    // directions.
    EXPECT_EQ(pipe.LastWrite(2) & 0x0700, 0x0700);
    link.Seek(0);
    EXPECT_EQ(pipe.LastWrite(2) & 0x0700, 0x0500);
    // Mono and audio are separate bits, and setting one keeps the other as it was.
    link.SetMono(1);
    EXPECT_EQ(pipe.LastWrite(2) & kR2Mono, kR2Mono);
    link.SetTunerAudio(1);
    EXPECT_EQ(pipe.LastWrite(2) & (kR2Audio | kR2Mono), kR2Audio | kR2Mono);
    link.SetMono(0);
    EXPECT_EQ(pipe.LastWrite(2) & (kR2Audio | kR2Mono), kR2Audio);
    // Sensitivity 0 clears the high byte of register 5 and writes 0x004F to register 6.
    link.SetSeekSensitivity(0);
    EXPECT_EQ(pipe.LastWrite(5) & 0xFF00, 0);
    EXPECT_EQ(pipe.LastWrite(6), 0x004F);
    link.PowerDown();
    // PowerDown writes 0x0040, the same value the power-up writes first.
    EXPECT_EQ(pipe.LastWrite(2), 0x0040);
}

// When register 10's complete bit never clears, Tune gives up after kTuneIdleReads status reads
// without setting the tune bit. The link stays connected, so a stuck tuner does not count as a
// lost service.
TEST_F(LinkFixture, StuckCompleteBitStopsTheOperation) {
    ConnectNow();
    pipe.regs[10] = kR10Complete;
    pipe.regs[3] = 0x0050;
    link.Tune(100);
    // Two prelude writes, then 102 status reads, and no tune.
    EXPECT_EQ(pipe.requests.size(), 2u + kTuneIdleReads);
    EXPECT_EQ(pipe.regs[3] & 0x8000, 0);
    EXPECT_EQ(link.Connected(), 1);
}

TEST(TunerLinkFrequency, BandsAndSpacings) {
    struct Case {
        int channel, band, spacing;
        double mhz;
        int highest;
    } cases[] = {
        {136, kBandEurope, kSpacing100, 101.1, 205},
        {0, kBandEurope, kSpacing100, 87.5, 205},
        {205, kBandEurope, kSpacing100, 108.0, 205},
        {10, kBandEurope, kSpacing200, 89.5, 102},
        {10, kBandWide, kSpacing50, 76.5, 640},
        {140, kBandJapan, kSpacing100, 90.0, 140},
        {5, 0xC0, kSpacing100, 0.0, 10},
        {5, kBandEurope, 0x30, 87.5, 205},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "channel " << c.channel << " band " << c.band << " spacing " << c.spacing);
        EXPECT_NEAR(FrequencyFor(c.channel, c.band, c.spacing), c.mhz, 1e-9);
        EXPECT_EQ(HighestChannelFor(c.band, c.spacing), c.highest);
    }
    char shown[32];
    // One decimal place is how the frequency is shown, so 101.1 must not print as 101.09 or
    // similar.
    std::snprintf(shown, sizeof(shown), "%.1f MHz", FrequencyFor(136, kBandEurope, kSpacing100));
    EXPECT_STREQ(shown, "101.1 MHz");
}

// The station name is pushed only once all four two-character segments, addresses 0 to 3, have
// arrived. Before that, the observer still holds kNoRdsText.
TEST_F(LinkFixture, PollShowsRdsAndAnnouncements) {
    ConnectNow();
    pipe.regs[11] = 136;
    link.Poll();
    Group(0x0400 | 0, 0, 0x4B45);
    Group(0x0400 | 1, 0, 0x4C56);
    Group(0x0400 | 2, 0, 0x4152);
    EXPECT_EQ(seen.station, kNoRdsText);
    Group(0x0400 | 3, 0, 0x2020);
    EXPECT_EQ(seen.station, L"KELVAR  ");
    Group(0x2000, 0x4869, 0x2121);
    EXPECT_EQ(seen.radio, L" Hi!!");
    EXPECT_STREQ(link.StereoText(), L"STEREO");
    EXPECT_EQ(link.Signal(), 50);

    // Four groups with the announcement bit set change nothing; the fifth in a row begins the
    // announcement and shows the icon.
    for (int i = 0; i < 4; ++i) Group(0x0410, 0, 0x4B45);
    EXPECT_TRUE(seen.announcements.empty());
    Group(0x0410, 0, 0x4B45);
    EXPECT_EQ(seen.announcements, std::vector<int>({1}));
    EXPECT_EQ(seen.icon, 1);
    // Five groups without the bit end the announcement and hide the icon.
    for (int i = 0; i < 5; ++i) Group(0x0400, 0, 0x4B45);
    EXPECT_EQ(seen.announcements, std::vector<int>({1, 0}));
    EXPECT_EQ(seen.icon, 0);
}

TEST_F(LinkFixture, ChannelChangeClearsTextsAndCount) {
    ConnectNow();
    pipe.regs[11] = 136;
    for (int s = 0; s < 4; ++s) Group(static_cast<uint16_t>(0x0410 | s), 0, 0x4142);
    Group(0x2000, 0x5465, 0x7874);
    EXPECT_EQ(seen.station, L"ABABABAB");
    EXPECT_EQ(seen.radio, L" Text");
    // The new channel has no RDS flag in register 10. The link must clear the station name, radio
    // text and stereo text, and reset the announcement count.
    pipe.regs[11] = 137;
    pipe.regs[10] = 40;  // no RDS on the new channel yet
    link.Poll();
    EXPECT_EQ(seen.station, kNoRdsText);
    EXPECT_EQ(seen.radio, L"");
    EXPECT_EQ(link.Channel(), 137);
    EXPECT_STREQ(link.StereoText(), L"MONO");
    // Four TA groups were counted on the old channel; one more on the new one must not commit.
    Group(0x0410, 0, 0x4142);
    EXPECT_TRUE(seen.announcements.empty());
}

TEST_F(LinkFixture, RdsLostAfterSixtySevenPolls) {
    ConnectNow();
    for (int s = 0; s < 4; ++s) Group(static_cast<uint16_t>(s), 0, 0x4142);
    EXPECT_EQ(seen.station, L"ABABABAB");
    // With the RDS flag gone, the name survives exactly kRdsMissingPolls polls and is cleared on
    // the next one.
    pipe.regs[10] = 30;
    for (int i = 0; i < kRdsMissingPolls; ++i) link.Poll();
    EXPECT_EQ(seen.station, L"ABABABAB");
    link.Poll();
    EXPECT_EQ(seen.station, kNoRdsText);
}

// Dirty is raised only when something shown changes.
TEST_F(LinkFixture, DirtyOnlyWhenTheDisplayChanges) {
    ConnectNow();
    pipe.regs[10] = 40;
    link.Poll();
    link.ClearDirty();
    // Polling again with the same registers must not mark the display dirty.
    link.Poll();
    EXPECT_FALSE(link.Dirty());
    // A signal change from 40 to 41 is a change, and so is stereo turning on.
    pipe.regs[10] = 41;
    link.Poll();
    EXPECT_TRUE(link.Dirty());
    link.ClearDirty();
    pipe.regs[10] = 41 | kR10Stereo;
    link.Poll();
    EXPECT_TRUE(link.Dirty());
    link.ClearDirty();
    pipe.regs[10] = 41;  // back to mono: the display must say so
    link.Poll();
    EXPECT_TRUE(link.Dirty());
}

// While disconnected, the status message replaces the radio text on its line. On reconnecting, the
// line is cleared. The same radio text sent again must then be shown, and not dropped as
// unchanged.
TEST_F(LinkFixture, StatusOnTheRadioTextLineGivesWayToTheRadioTextAfterReconnecting) {
    struct Case {
        const char* what;
        EchoTransport::Outcome fault;
        std::wstring status;
        int withText;   // a radio text was shown before the service went away
    } cases[] = {
        {"service gone, radio text before", kFail, kServiceNotRunning, 1},
        {"service gone, no radio text before", kFail, kServiceNotRunning, 0},
        {"service answering ERR, radio text before", kErr, kServiceError, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case builds a new link but shares the pipe and observer, so registers and
        // seen.radio carry over unless reset here.
        TunerLink fresh(&pipe, &seen);
        seen.radio.clear();
        ASSERT_EQ(fresh.Connect(), kConnected);
        pipe.regs[11] = 136;
        pipe.regs[10] = 0x8000 | 50;
        // A radio-text group, or else a station-name group.
        pipe.regs[13] = c.withText ? 0x2000 : 0x0000;
        pipe.regs[14] = 0x4869;
        pipe.regs[15] = 0x2121;
        fresh.Poll();
        const std::wstring text = c.withText ? L" Hi!!" : L"";
        ASSERT_EQ(seen.radio, text);

        // 40 faults make this poll give up and drop the connection.
        pipe.script.assign(40, c.fault);
        fresh.Poll();
        ASSERT_EQ(fresh.Connected(), 0);
        // One fault is enough for Connect to fail at the probe and put the status on the
        // radio-text line.
        pipe.script.assign(1, c.fault);
        EXPECT_NE(fresh.Connect(), kConnected);
        EXPECT_EQ(seen.radio, c.status);

        pipe.script.clear();
        ASSERT_EQ(fresh.Connect(), kConnected);
        EXPECT_EQ(seen.radio, L"") << "the status stayed on the line";
        // The station sends the same radio text as before the loss: it is shown again.
        pipe.regs[10] = 0x8000 | 50;
        fresh.Poll();
        EXPECT_EQ(seen.radio, text);
    }
}

// Every power-up writes register 2 whole and mutes the tuner; the audio the program asked for
// must come back however the connection was lost and whenever the request was made.
TEST_F(LinkFixture, TunerAudioAsAskedAfterEveryPowerUp) {
    // Each loss leaves the link disconnected in a different way. The last case never connects
    // before its request.
    enum Loss { kNone, kServiceGone, kReplyTooSlow, kAudioWriteLost };
    struct Case {
        const char* what;
        int before;      // SetTunerAudio while connected; -1 none
        Loss loss;
        int whileDown;   // SetTunerAudio while the service is gone; -1 none
        int heard;       // the tuner's audio bit after the reconnection
    } cases[] = {
        {"on, the service restarts", 1, kServiceGone, -1, 1},
        {"on, a reply comes too late", 1, kReplyTooSlow, -1, 1},
        {"off, the service restarts", 0, kServiceGone, -1, 0},
        {"off, switched on while the service is gone", 0, kServiceGone, 1, 1},
        {"on, switched off while the service is gone", 1, kServiceGone, 0, 0},
        {"the write switching it on was lost", -1, kAudioWriteLost, -1, 1},
        {"switched on before the service ever answered", -1, kNone, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TunerLink fresh(&pipe, &seen);
        pipe.script.clear();
        if (c.loss != kNone) {
            ASSERT_EQ(fresh.Connect(), kConnected);
        }
        if (c.before >= 0) {
            fresh.SetTunerAudio(c.before);
            ASSERT_EQ(pipe.regs[2] & kR2Audio, c.before ? kR2Audio : 0);
        }
        switch (c.loss) {
        case kServiceGone:
            pipe.script.assign(40, kFail);
            fresh.Poll();
            break;
        case kReplyTooSlow:
            // A single timeout drops the connection at once, unlike ordinary failures.
            pipe.script.assign(1, {0, ERROR_TIMEOUT, {}});
            fresh.Poll();
            break;
        case kAudioWriteLost:
            // Here the write that turns audio on is itself lost, yet the link must still remember
            // the request.
            pipe.script.assign(40, kFail);
            fresh.SetTunerAudio(1);
            break;
        case kNone:
            break;
        }
        ASSERT_EQ(fresh.Connected(), 0);
        if (c.whileDown >= 0) {
            // Audio is requested while every call fails; this Connect then reports kNoService.
            pipe.script.assign(40, kFail);
            fresh.SetTunerAudio(c.whileDown);
            EXPECT_EQ(fresh.Connect(), kNoService);
        }
        pipe.script.clear();
        // Every power-up writes register 2 whole, so the audio bit seen next must come from the
        // remembered request.
        ASSERT_EQ(fresh.Connect(), kConnected);
        EXPECT_EQ(pipe.regs[2] & (kR2PowerUpFlag | kR2PowerUp), kR2PowerUpFlag | kR2PowerUp) << "powered up";
        EXPECT_EQ(pipe.regs[2] & kR2Audio, c.heard ? kR2Audio : 0);
        // What the screen does after each connection keeps the bit as it is.
        fresh.SetMono(1);
        fresh.Tune(136);
        fresh.Poll();
        EXPECT_EQ(pipe.regs[2] & kR2Audio, c.heard ? kR2Audio : 0);
        EXPECT_EQ(fresh.TunerAudioWanted(), c.heard);
    }
}
