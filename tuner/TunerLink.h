#pragma once
// The program's side of the tuner: a cache of the tuner's sixteen registers kept equal to the
// System Access Service's replies, the tuning operations built on them, and the decoding of
// status and RDS registers. Window-free: what the screen must show arrives through an observer.
// User-interface thread only; every call blocks for its pipe exchanges.
#include "tuner/RdsDecoder.h"
#include "tuner/TunerTransport.h"
#include "tuner/TunerWire.h"
#include <cstdint>
#include <string>

// Tuner register bits the program uses.
enum : uint16_t {
    kR2PowerUpFlag = 0x8000,
    kR2Audio = 0x4000,
    kR2Mono = 0x2000,
    kR2SeekStopAtEdge = 0x0400,
    kR2SeekUp = 0x0200,
    kR2Seek = 0x0100,
    kR2SeekBits = 0x0700,
    kR2PowerDown = 0x0040,
    kR2PowerUp = 0x0001,
    kR3Tune = 0x8000,
    kR3Channel = 0x03FF,
    kR4PowerUpValue = 0x1800,
    kR5SeekThreshold = 0xFF00,
    kR5BandSpacing = 0x00F0,
    kR5PowerUpValue = 0x140F,
    kR6SeekSettings = 0x00FF,
    kR10RdsReady = 0x8000,
    kR10Complete = 0x4000,
    kR10BandEdge = 0x2000,
    kR10Stereo = 0x0100,
    kR10Signal = 0x00FF,
    kR11Channel = 0x03FF,
};
enum : int {
    kBandEurope = 0x00,   // 87.5 to 108 MHz
    kBandWide = 0x40,     // from 76 MHz, 320 channels of 100 kHz
    kBandJapan = 0x80,    // from 76 MHz, 140 channels of 100 kHz
    kSpacing200 = 0x00,
    kSpacing100 = 0x10,
    kSpacing50 = 0x20,
};
enum : int {
    kStatusRegister = 10,
    kChannelRegister = 11,
    kRdsBlockA = 12,
};

// Retry limits of one exchange: one counter over failed calls and "ERR" replies.
constexpr int kMaxAttempts = 26;
constexpr int kMaxErrorReplies = 6;
constexpr int kTuneIdleReads = 102;
// Polls without RDS data before the texts are taken as lost (about two seconds).
constexpr int kRdsMissingPolls = 67;
constexpr int kProbeReplyCapacity = 10;
constexpr int kExchangeReplyCapacity = 5;

extern const wchar_t kNoRdsText[];          // "FM RDS Tuner"
extern const wchar_t kServiceNotRunning[];  // " TRAVO System Access Service not running"
extern const wchar_t kServiceError[];       // " Communication error with TRAVO System Access Controller"

class TunerLinkObserver {
public:
    virtual ~TunerLinkObserver() = default;
    virtual void StationTextChanged(const std::wstring& text) = 0;
    virtual void RadioTextChanged(const std::wstring& text) = 0;
    virtual void AnnouncementIconChanged(int shown) = 0;
    // begins 1: an announcement begins; 0: it ended.
    virtual void TrafficAnnouncement(int begins) = 0;
    virtual void BandChanged(int highestChannel) = 0;
};

enum ConnectResult : int {
    kConnected = 1,
    kNoService = 0,
    kServiceFault = -1,
};

class TunerLink {
public:
    // Neither pointer is owned; both must outlive the link. observer may be null.
    TunerLink(TunerTransport* transport, TunerLinkObserver* observer);
    virtual ~TunerLink() = default;
    TunerLink(const TunerLink&) = delete;
    TunerLink& operator=(const TunerLink&) = delete;

    // Probe and power-up sequence. kNoService or kServiceFault leave StatusText() set.
    int Connect();
    // One poll of channel, status and RDS; call every 30 ms while connected.
    void Poll();

    uint16_t ReadRegister(int index);
    uint16_t WriteRegister(int index, uint16_t mask, uint16_t bits);
    // 1 when the complete bit cleared within kTuneIdleReads reads.
    int WaitTuneIdle();

    void SetBand(int band, int spacing);
    void Tune(int channel);
    void Step(int up);
    void Seek(int up);
    void SetMono(int on);
    void SetSeekSensitivity(int on);
    // Remembered as the program's choice: every power-up mutes the tuner, so Connect writes it
    // again, and a call the service never took is carried out by the next Connect.
    void SetTunerAudio(int on);
    int TunerAudioWanted() const { return audioWanted_; }
    void PowerDown();
    double Frequency() const;

    int Connected() const { return connected_; }
    int Channel() const { return channel_; }
    // The channel the screen means to be on (restored setting, slider).
    void SetChannel(int channel) { channel_ = channel; }
    int Signal() const { return signal_; }
    int Band() const { return band_; }
    const wchar_t* StereoText() const { return stereo_ ? L"STEREO" : L"MONO"; }
    const std::wstring& StationText() const { return stationText_; }
    const std::wstring& RadioTextLine() const { return radioTextLine_; }
    const std::wstring& StatusText() const { return statusText_; }
    uint16_t CachedRegister(int index) const { return cache_[index & 0x0F]; }
    int Dirty() const { return dirty_; }
    void ClearDirty() { dirty_ = 0; }

private:
    // One request with the retry rules; 1 with *value on success, 0 when it gave up.
    int Exchange(const uint8_t* request, int length, uint16_t* value);
    int Prelude();
    void ClearRdsTexts();
    void SetStationText(const std::wstring& text);
    void SetRadioTextLine(const std::wstring& text);
    void ShowStatus(const std::wstring& status);
    void SetAnnouncementIcon(int shown);
    void GiveUp();
    friend class LinkOperation;

    TunerTransport* transport_;
    TunerLinkObserver* observer_;
    uint16_t cache_[kRegisterCount] = {};
    int connected_ = 0;
    // Set when an exchange gave up: the rest of that operation makes no more pipe calls, so a
    // missing service costs one exchange's retries, not one per remaining register.
    int gaveUp_ = 0;
    int operationDepth_ = 0;
    int band_ = kBandEurope;
    int spacing_ = kSpacing100;
    int highestChannel_ = 205;
    int channel_ = 0;
    int signal_ = 0;
    int stereo_ = 0;
    int missingPolls_ = 0;
    int announcementIcon_ = 0;
    int audioWanted_ = 0;  // a fresh tuner is muted until the program asks for its audio
    int dirty_ = 1;
    RdsDecoder rds_;
    std::wstring stationText_;
    std::wstring radioTextLine_;
    std::wstring statusText_;
};

// Pure helpers behind SetBand and Frequency.
int HighestChannelFor(int band, int spacing);
double FrequencyFor(int channel, int band, int spacing);
