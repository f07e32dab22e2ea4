#pragma once
// A model of the FM RDS tuner behind the System Access Service: sixteen 16-bit registers,
// power, tuning with the complete bit, seek with threshold and band edge, stereo, signal
// level and RDS groups from the station table. Time comes in as an argument.
#include "tools/tunerservice/StationTable.h"
#include <cstdint>
#include <vector>

struct ModelTiming {
    uint64_t tuneMs = 40;       // a tune completes after this
    uint64_t seekStepMs = 4;    // a seek spends this on every channel it passes
    uint64_t groupMs = 88;      // one RDS group at 1187.5 bit/s; 0: a new group on every status read
};

constexpr int kNoiseSignal = 9;     // dBuV where no station is
constexpr int kLocalSeekMinimum = 35;  // the strict impulse-count setting passes only strong stations

class TunerModel {
public:
    TunerModel(std::vector<Station> stations, ModelTiming timing);
    virtual ~TunerModel() = default;

    uint16_t Read(int index, uint64_t nowMs);
    // Returns the register's value after the write.
    uint16_t Write(int index, uint16_t value, uint64_t nowMs);
    void Reset();
    // Traffic periods of the table count from here.
    void SetStartTime(uint64_t nowMs) {
        startMs_ = nowMs;
        started_ = 1;
    }

    // Faults and overrides for tests.
    void SetStuckComplete(int on) { stuckComplete_ = on; }
    // -1: the table's periods; 0: never; 1: always (on stations with traffic programme).
    void SetForcedAnnouncement(int mode) { forcedAnnouncement_ = mode; }

    // The register as last reported, without the side effects of a read.
    uint16_t Peek(int index) const { return regs_[index & 0x0F]; }
    int Powered() const { return powered_; }
    // What reaches the speakers: the tuner is on and its audio bit (register 2, 0x4000) is set.
    int AudioOn() const { return powered_ && (regs_[2] & 0x4000) ? 1 : 0; }
    int Channel() const { return channel_; }
    double FrequencyMhz() const;
    const Station* StationHere() const;

private:
    void Advance(uint64_t nowMs);
    int ChannelKhz(int channel) const;
    int SpacingKhz() const;
    int BaseKhz() const;
    int TopChannel() const;
    const Station* StationAt(int channel) const;
    int SeekTarget(int up, int wrap, int* scanned, int* hitEdge) const;
    void BuildGroup(const Station& station, uint64_t index, uint64_t nowMs);
    int AnnouncementOn(const Station& station, uint64_t nowMs) const;

    std::vector<Station> stations_;
    ModelTiming timing_;
    uint16_t regs_[16] = {};
    int powered_ = 0;
    int channel_ = 0;
    // A pending tune or seek: where it ends and when.
    int busy_ = 0;
    int target_ = 0;
    int targetEdge_ = 0;
    uint64_t doneAtMs_ = 0;
    int complete_ = 0;
    int bandEdge_ = 0;
    // RDS: groups counted from when the channel was reached.
    uint64_t rdsEpochMs_ = 0;
    uint64_t groupsDelivered_ = 0;
    uint64_t startMs_ = 0;
    int started_ = 0;
    int stuckComplete_ = 0;
    int forcedAnnouncement_ = -1;
};
