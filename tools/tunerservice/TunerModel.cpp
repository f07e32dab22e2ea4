/*
 * Emulates the tuner's sixteen 16-bit registers over the station table, with the time passed in on
 * every call. Write starts a tune or seek by recording target_ and doneAtMs_. Advance runs first
 * in each Read and Write and finishes the operation once its time has come. A status read then
 * reports signal, stereo, complete and band edge, and builds RDS groups into registers 12 to 15,
 * counted from when the channel was reached.
 */
#include "tools/tunerservice/TunerModel.h"
#include <cstdlib>

namespace {
constexpr uint16_t kDeviceId = 0x1242;
constexpr uint16_t kChipId = 0x1253;
}  // namespace

TunerModel::TunerModel(std::vector<Station> stations, ModelTiming timing)
    : stations_(std::move(stations)), timing_(timing) {
    Reset();
}

void TunerModel::Reset() {
    for (auto& r : regs_) r = 0;
    regs_[0] = kDeviceId;
    regs_[1] = kChipId;
    powered_ = 0;
    channel_ = 0;
    busy_ = 0;
    complete_ = 0;
    bandEdge_ = 0;
    groupsDelivered_ = 0;
}

int TunerModel::SpacingKhz() const {
    // Bits 0x30 of register 5 select the spacing: 0x00 gives 200 kHz, 0x10 gives 100 kHz, and 0x20
    // or 0x30 give 50 kHz.
    switch (regs_[5] & 0x30) {
    case 0x00: return 200;
    case 0x10: return 100;
    default: return 50;
    }
}

int TunerModel::BaseKhz() const { return (regs_[5] & 0xC0) == 0 ? 87500 : 76000; }

int TunerModel::TopChannel() const {
    int topKhz = (regs_[5] & 0xC0) == 0x80 ? 90000 : 108000;
    // The base band with 100 kHz spacing gives (108000 - 87500) / 100 = 205, so channels 0 to 205.
    // Band 0x80 with 200 kHz gives (90000 - 76000) / 200 = 70.
    return (topKhz - BaseKhz()) / SpacingKhz();
}

int TunerModel::ChannelKhz(int channel) const { return BaseKhz() + channel * SpacingKhz(); }

double TunerModel::FrequencyMhz() const { return ChannelKhz(channel_) / 1000.0; }

const Station* TunerModel::StationAt(int channel) const {
    int khz = ChannelKhz(channel);
    for (const Station& s : stations_) {
        // A station belongs to a channel when it lies less than half a spacing away; the first
        // match wins. With 100 kHz spacing, a station at 101150 kHz is 50 from both 101100 and
        // 101200, so neither channel finds it.
        if (std::abs(s.frequencyKhz - khz) * 2 < SpacingKhz()) return &s;
    }
    return nullptr;
}

const Station* TunerModel::StationHere() const { return powered_ && !busy_ ? StationAt(channel_) : nullptr; }

int TunerModel::SeekTarget(int up, int wrap, int* scanned, int* hitEdge) const {
    int threshold = regs_[5] >> 8;
    if ((regs_[6] & 0x0F) == 0x0F && threshold < kLocalSeekMinimum) threshold = kLocalSeekMinimum;
    int top = TopChannel();
    int channel = channel_;
    *scanned = 0;
    *hitEdge = 0;
    // Takes at most top + 1 steps, so with wrap the last step lands back on the starting channel,
    // checked after all others. Without wrap the seek stops at the band end it reaches. scanned
    // becomes the seek time in Write.
    for (int n = 0; n <= top; ++n) {
        if (up ? channel == top : channel == 0) {
            if (!wrap) {
                *hitEdge = 1;
                return channel;
            }
            channel = up ? 0 : top;
        } else {
            channel += up ? 1 : -1;
        }
        ++*scanned;
        const Station* s = StationAt(channel);
        if (s && s->signal >= threshold) return channel;
    }
    *hitEdge = 1;
    return channel_;
}

void TunerModel::Advance(uint64_t nowMs) {
    // The first call fixes the origin of traffic periods and radio-text changes, unless
    // SetStartTime came before.
    if (!started_) {
        started_ = 1;
        startMs_ = nowMs;
    }
    if (busy_ && nowMs >= doneAtMs_) {
        busy_ = 0;
        channel_ = target_;
        complete_ = 1;
        bandEdge_ = targetEdge_;
        rdsEpochMs_ = nowMs;
        groupsDelivered_ = 0;
    }
}

uint16_t TunerModel::Read(int index, uint64_t nowMs) {
    index &= 0x0F;
    Advance(nowMs);
    if (index == 10) {
        // The low byte holds the level, or kNoiseSignal while tuning or off-station. 0x0100 means
        // stereo unless register 2 has 0x2000, 0x4000 complete, 0x2000 band edge, and 0x8000 a
        // fresh RDS group.
        uint16_t status = 0;
        if (powered_) {
            const Station* s = StationHere();
            int signal = s ? s->signal : kNoiseSignal;
            status = static_cast<uint16_t>(signal & 0xFF);
            if (s && s->stereo && !(regs_[2] & 0x2000)) status |= 0x0100;
            if (complete_ || stuckComplete_) status |= 0x4000;
            if (bandEdge_) status |= 0x2000;
            if (s && (regs_[4] & 0x1000) && (!s->name.empty() || !s->texts.empty())) {
                // With groupMs 88, a read 300 ms after the epoch gives due = 300 / 88 + 1 = 4. If
                // 2 groups were delivered, only group 3 is built, so group 2 is never seen. With
                // groupMs 0, each read builds the next group.
                uint64_t due = timing_.groupMs ? (nowMs - rdsEpochMs_) / timing_.groupMs + 1 : groupsDelivered_ + 1;
                if (due > groupsDelivered_) {
                    groupsDelivered_ = due;
                    BuildGroup(*s, due - 1, nowMs);
                    status |= 0x8000;
                }
            }
        }
        regs_[10] = status;
    } else if (index == 11) {
        regs_[11] = powered_ ? static_cast<uint16_t>(channel_ & 0x3FF) : 0;
    }
    return regs_[index];
}

uint16_t TunerModel::Write(int index, uint16_t value, uint64_t nowMs) {
    index &= 0x0F;
    Advance(nowMs);
    // The identification, status, channel and RDS registers cannot be written.
    if (index <= 1 || index >= 10) return regs_[index];
    uint16_t old = regs_[index];
    regs_[index] = value;
    if (index == 2) {
        // 0x0040 powers down and wins over 0x0001 in the same write. channel_ is kept, so powering
        // up again resumes there.
        if (value & 0x0040) {
            powered_ = 0;
            busy_ = 0;
            complete_ = 0;
        } else if ((value & 0x0001) && !powered_) {
            powered_ = 1;
        }
        // A seek starts only on a rising edge of 0x0100; 0x0200 means up, and 0x0400 set turns
        // wrapping off.
        if (powered_ && (value & 0x0100) && !(old & 0x0100) && !busy_) {
            int scanned = 0, edge = 0;
            target_ = SeekTarget((value & 0x0200) != 0, (value & 0x0400) == 0, &scanned, &edge);
            targetEdge_ = edge;
            busy_ = 1;
            complete_ = 0;
            bandEdge_ = 0;
            doneAtMs_ = nowMs + scanned * timing_.seekStepMs;
        }
    } else if (index == 3) {
        if (powered_ && (value & 0x8000) && !(old & 0x8000) && !busy_) {
            int channel = value & 0x3FF;
            target_ = channel > TopChannel() ? TopChannel() : channel;
            targetEdge_ = 0;
            busy_ = 1;
            complete_ = 0;
            bandEdge_ = 0;
            doneAtMs_ = nowMs + timing_.tuneMs;
        }
    }
    // Clearing both the seek and the tune bit ends the operation and clears its complete bit.
    if ((index == 2 || index == 3) && !(regs_[2] & 0x0100) && !(regs_[3] & 0x8000)) {
        // A running operation jumps to its target at once without setting the complete bit.
        if (busy_) {
            busy_ = 0;
            channel_ = target_;
            rdsEpochMs_ = nowMs;
            groupsDelivered_ = 0;
        }
        complete_ = 0;
        bandEdge_ = 0;
    }
    return regs_[index];
}

int TunerModel::AnnouncementOn(const Station& station, uint64_t nowMs) const {
    if (!station.trafficProgramme) return 0;
    if (forcedAnnouncement_ >= 0) return forcedAnnouncement_;
    // ta = 40-55 with tacycle = 60 gives t = 40000 at 100 s, which is inside. Periods are
    // half-open, so t = 55000 is outside.
    uint64_t t = nowMs - startMs_;
    if (station.announcementCycleMs) t %= station.announcementCycleMs;
    for (const TrafficPeriod& p : station.announcements) {
        if (t >= p.beginMs && t < p.endMs) return 1;
    }
    return 0;
}

void TunerModel::BuildGroup(const Station& station, uint64_t index, uint64_t nowMs) {
    // A radio text shorter than the segments end with a carriage return.
    std::string text;
    unsigned textFlag = 0;
    if (!station.texts.empty()) {
        uint64_t change = (nowMs - startMs_) / station.textMs;
        text = station.texts[change % station.texts.size()];
        textFlag = station.texts.size() > 1 && (change & 1) ? 0x0010 : 0;
    }
    int perSegment = station.radioTextGroup2B ? 2 : 4;
    int capacity = perSegment * 16;
    if (static_cast<int>(text.size()) > capacity) text.resize(capacity);
    if (!text.empty() && static_cast<int>(text.size()) < capacity) text.push_back('\r');
    // With 2A, "HELLO" plus the carriage return is 6 characters, giving (6 + 3) / 4 = 2 segments
    // padded to 8. A 64-character text gets no carriage return.
    int textSegments = static_cast<int>((text.size() + perSegment - 1) / perSegment);
    while (static_cast<int>(text.size()) < textSegments * perSegment) text.push_back(' ');

    std::string name = station.name;
    name.resize(8, ' ');
    // The cycle is four 0A name groups followed by the text segments; with no text, only the name
    // groups repeat.
    uint64_t cycle = 4 + textSegments;
    int position = static_cast<int>(index % cycle);
    uint16_t traffic = station.trafficProgramme ? 0x0400 : 0;
    regs_[12] = station.pi;
    if (position < 4) {
        if (AnnouncementOn(station, nowMs)) traffic |= 0x0010;
        regs_[13] = static_cast<uint16_t>(0x0000 | traffic | 0x0008 | position);
        regs_[14] = 0xE0CD;
        regs_[15] = static_cast<uint16_t>(static_cast<uint8_t>(name[2 * position]) << 8 |
                                          static_cast<uint8_t>(name[2 * position + 1]));
        return;
    }
    int segment = position - 4;
    auto ch = [&](int i) { return static_cast<uint8_t>(text[segment * perSegment + i]); };
    if (station.radioTextGroup2B) {
        regs_[13] = static_cast<uint16_t>(0x2800 | traffic | textFlag | segment);
        regs_[14] = station.pi;
        regs_[15] = static_cast<uint16_t>(ch(0) << 8 | ch(1));
    } else {
        regs_[13] = static_cast<uint16_t>(0x2000 | traffic | textFlag | segment);
        regs_[14] = static_cast<uint16_t>(ch(0) << 8 | ch(1));
        regs_[15] = static_cast<uint16_t>(ch(2) << 8 | ch(3));
    }
}
