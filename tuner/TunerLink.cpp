#include "tuner/TunerLink.h"
#include "base/Text.h"

const wchar_t kNoRdsText[] = L"FM RDS Tuner";
const wchar_t kServiceNotRunning[] = L" TRAVO System Access Service not running";
const wchar_t kServiceError[] = L" Communication error with TRAVO System Access Controller";

// Brackets one operation the screen or the main window asks for. An exchange that gave up
// stops the pipe calls of its own operation only; the next operation tries the service again.
class LinkOperation {
public:
    explicit LinkOperation(TunerLink* link) : link_(link) {
        if (link_->operationDepth_++ == 0) link_->gaveUp_ = 0;
    }
    virtual ~LinkOperation() { --link_->operationDepth_; }
    LinkOperation(const LinkOperation&) = delete;
    LinkOperation& operator=(const LinkOperation&) = delete;

private:
    TunerLink* link_;
};

int HighestChannelFor(int band, int spacing) {
    int highest;
    switch (band) {
    case kBandEurope: highest = 205; break;
    case kBandWide: highest = 320; break;
    case kBandJapan: highest = 140; break;
    default: highest = 10; break;
    }
    if (spacing == kSpacing50) highest *= 2;
    else if (spacing == kSpacing200) highest /= 2;
    return highest;
}

double FrequencyFor(int channel, int band, int spacing) {
    double step;
    switch (spacing) {
    case kSpacing200: step = 0.2; break;
    case kSpacing100: step = 0.1; break;
    case kSpacing50: step = 0.05; break;
    default: step = 0; break;
    }
    double base;
    switch (band) {
    case kBandEurope: base = 87.5; break;
    case kBandWide:
    case kBandJapan: base = 76.0; break;
    default: return 0;
    }
    return channel * step + base;
}

TunerLink::TunerLink(TunerTransport* transport, TunerLinkObserver* observer)
    : transport_(transport), observer_(observer), stationText_(kNoRdsText) {}

void TunerLink::GiveUp() {
    connected_ = 0;
    gaveUp_ = 1;
}

int TunerLink::Exchange(const uint8_t* request, int length, uint16_t* value) {
    int attempts = 0;
    while (!gaveUp_) {
        uint8_t reply[kExchangeReplyCapacity] = {};
        DWORD got = 0, error = 0;
        int called = transport_->Exchange(request, length, reply, sizeof(reply), &got, &error);
        if (!called && error == ERROR_TIMEOUT) {
            // The service took the request and went silent; retrying would only freeze the
            // screen again for each attempt.
            GiveUp();
            return 0;
        }
        int kind = called ? DecodeReply(reply, static_cast<int>(got), value) : kReplyMalformed;
        if (kind == kReplyValue) return 1;
        if (kind == kReplyError) {
            if (++attempts >= kMaxErrorReplies) GiveUp();
            continue;
        }
        // A failed call, or a reply too short to hold a value.
        if (!called && error == ERROR_TOO_MANY_OPEN_FILES) Sleep(1);
        if (++attempts >= kMaxAttempts) GiveUp();
    }
    return 0;
}

uint16_t TunerLink::ReadRegister(int index) {
    index &= 0x0F;
    uint8_t request[kMaxRequestLength];
    int length = EncodeReadRequest(index, request);
    uint16_t value;
    if (Exchange(request, length, &value)) cache_[index] = value;
    return cache_[index];
}

uint16_t TunerLink::WriteRegister(int index, uint16_t mask, uint16_t bits) {
    index &= 0x0F;
    uint16_t wanted = static_cast<uint16_t>((cache_[index] & ~mask) | bits);
    uint8_t request[kMaxRequestLength];
    int length = EncodeWriteRequest(index, wanted, request);
    uint16_t value;
    if (Exchange(request, length, &value)) cache_[index] = value;
    return cache_[index];
}

int TunerLink::WaitTuneIdle() {
    for (int i = 0; i < kTuneIdleReads; ++i) {
        uint16_t status = ReadRegister(kStatusRegister);
        if (gaveUp_) return 0;
        if (!(status & kR10Complete)) return 1;
    }
    return 0;
}

int TunerLink::Connect() {
    LinkOperation operation(this);
    SetStationText(kNoRdsText);
    uint8_t probe[kMaxRequestLength];
    int probeLength = EncodeReadRequest(0, probe);
    uint8_t reply[kProbeReplyCapacity] = {};
    DWORD got = 0, error = 0;
    int called = transport_->Exchange(probe, probeLength, reply, sizeof(reply), &got, &error);
    uint16_t ignored;
    if (!called) {
        connected_ = 0;
        ShowStatus(kServiceNotRunning);
        return kNoService;
    }
    if (DecodeReply(reply, static_cast<int>(got), &ignored) == kReplyError) {
        connected_ = 0;
        ShowStatus(kServiceError);
        return kServiceFault;
    }

    for (auto& value : cache_) value = 0;
    WriteRegister(2, 0xFFFF, kR2PowerDown);
    WriteRegister(2, 0xFFFF, kR2PowerUpFlag | kR2PowerUp);
    WriteRegister(3, 0xFFFF, 0);
    WriteRegister(4, 0xFFFF, kR4PowerUpValue);
    WriteRegister(5, 0xFFFF, kR5PowerUpValue);
    SetBand(kBandEurope, kSpacing100);
    SetSeekSensitivity(1);
    // The power-up above cleared the audio bit; without this the screen shows the station and
    // nothing is heard until the listener switches sources again.
    WriteRegister(2, kR2Audio, audioWanted_ ? kR2Audio : 0);
    for (int i = 0; i < kRegisterCount; ++i) ReadRegister(i);
    // A complete bit that never clears would fail all sixteen waits alike; one is enough.
    for (int i = 0; i < 16 && !gaveUp_; ++i) {
        if (!WaitTuneIdle()) break;
    }
    if (gaveUp_) {
        // Reporting a half-done power-up as connected would poll a tuner that is not on.
        connected_ = 0;
        ShowStatus(kServiceError);
        return kServiceFault;
    }
    connected_ = 1;
    ShowStatus(L"");
    dirty_ = 1;
    return kConnected;
}

void TunerLink::Poll() {
    LinkOperation operation(this);
    uint16_t tuned = ReadRegister(kChannelRegister);
    if (gaveUp_) return;
    if ((tuned & kR11Channel) != channel_) {
        ClearRdsTexts();
        dirty_ = 1;
        rds_.ResetDebounce();
    }
    channel_ = ReadRegister(kChannelRegister) & kR11Channel;

    uint16_t status = ReadRegister(kStatusRegister);
    if (gaveUp_) return;
    int signal = status & kR10Signal;
    if (signal != signal_) dirty_ = 1;
    signal_ = signal;
    int stereo = (status & kR10Stereo) ? 1 : 0;
    // A drop to mono must reach the display as much as stereo does.
    if (stereo || stereo != stereo_) dirty_ = 1;
    stereo_ = stereo;

    if (!(status & kR10RdsReady)) {
        if (missingPolls_ < kRdsMissingPolls + 1) ++missingPolls_;
        if (missingPolls_ > kRdsMissingPolls) ClearRdsTexts();
        return;
    }
    missingPolls_ = 0;
    uint16_t blocks[4];
    for (int i = 0; i < 4; ++i) blocks[i] = ReadRegister(kRdsBlockA + i);
    if (gaveUp_) return;
    unsigned events = rds_.Decode(blocks[0], blocks[1], blocks[2], blocks[3]);
    if (events & kRdsAnnouncementBegins) {
        SetAnnouncementIcon(1);
        if (observer_) observer_->TrafficAnnouncement(1);
    }
    if (events & kRdsAnnouncementEnds) {
        SetAnnouncementIcon(0);
        if (observer_) observer_->TrafficAnnouncement(0);
    }
    if (events & kRdsNameShown) SetStationText(WidenUtf8(rds_.StationName()));
    if (events & kRdsTextShown) SetRadioTextLine(L" " + WidenUtf8(rds_.RadioText()));
}

void TunerLink::ClearRdsTexts() {
    SetStationText(kNoRdsText);
    SetRadioTextLine(L"");
    rds_.ClearTexts();
    SetAnnouncementIcon(0);
}

void TunerLink::SetStationText(const std::wstring& text) {
    if (text == stationText_) return;
    stationText_ = text;
    if (observer_) observer_->StationTextChanged(stationText_);
}

void TunerLink::SetRadioTextLine(const std::wstring& text) {
    if (text == radioTextLine_) return;
    radioTextLine_ = text;
    if (observer_) observer_->RadioTextChanged(radioTextLine_);
}

// The connection's trouble and the radio text share one line: a status shown there stands in
// for the radio text, so a radio text arriving after the reconnection is news to the line even
// when it is the same as before, and a status gone is taken off the line.
void TunerLink::ShowStatus(const std::wstring& status) {
    int wasShown = !statusText_.empty();
    statusText_ = status;
    if (!status.empty()) SetRadioTextLine(status);
    else if (wasShown) SetRadioTextLine(L"");
}

void TunerLink::SetAnnouncementIcon(int shown) {
    if (shown == announcementIcon_) return;
    announcementIcon_ = shown;
    if (observer_) observer_->AnnouncementIconChanged(shown);
}

int TunerLink::Prelude() {
    WriteRegister(2, kR2Seek, 0);
    WriteRegister(3, kR3Tune, 0);
    return WaitTuneIdle();
}

void TunerLink::SetBand(int band, int spacing) {
    LinkOperation operation(this);
    WriteRegister(5, kR5BandSpacing, static_cast<uint16_t>(band | spacing));
    band_ = band;
    spacing_ = spacing;
    highestChannel_ = HighestChannelFor(band, spacing);
    if (observer_) observer_->BandChanged(highestChannel_);
}

void TunerLink::Tune(int channel) {
    LinkOperation operation(this);
    if (!Prelude()) return;
    channel &= kR3Channel;
    if (channel > highestChannel_) channel = highestChannel_;
    WriteRegister(3, 0xFFFF, static_cast<uint16_t>(channel | kR3Tune));
}

void TunerLink::Step(int up) {
    LinkOperation operation(this);
    if (!Prelude()) return;
    int channel = (cache_[kChannelRegister] + (up ? 1 : 1023)) & kR3Channel;
    if (channel > highestChannel_) channel = 0;
    WriteRegister(3, 0xFFFF, static_cast<uint16_t>(channel | kR3Tune));
}

void TunerLink::Seek(int up) {
    LinkOperation operation(this);
    if (!Prelude()) return;
    WriteRegister(2, kR2SeekBits, up ? kR2SeekBits : (kR2SeekStopAtEdge | kR2Seek));
}

void TunerLink::SetMono(int on) {
    LinkOperation operation(this);
    WriteRegister(2, kR2Mono, on ? kR2Mono : 0);
}

void TunerLink::SetSeekSensitivity(int on) {
    LinkOperation operation(this);
    WriteRegister(5, kR5SeekThreshold, on ? 0x1900 : 0);
    WriteRegister(6, kR6SeekSettings, on ? 0x48 : 0x4F);
}

void TunerLink::SetTunerAudio(int on) {
    audioWanted_ = on ? 1 : 0;
    // While the tuner is given up the write could only be lost, or be undone by the power-up
    // that comes next; Connect writes the wanted state instead.
    if (!connected_) return;
    LinkOperation operation(this);
    WriteRegister(2, kR2Audio, audioWanted_ ? kR2Audio : 0);
}

void TunerLink::PowerDown() {
    LinkOperation operation(this);
    WriteRegister(2, 0xFFFF, kR2PowerDown);
}

double TunerLink::Frequency() const { return FrequencyFor(channel_, band_, spacing_); }
