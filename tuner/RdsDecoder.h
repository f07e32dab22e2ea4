#pragma once
// Decodes the RDS groups the tuner reports into the station name, the radio text and the
// traffic-announcement state. Pure: groups come in as block values, events go out as bits.
#include <cstdint>

enum RdsEvent : unsigned {
    kRdsNameShown = 0x01,            // the fourth name segment arrived: show StationName()
    kRdsTextShown = 0x02,            // a radio-text segment arrived: show RadioText()
    kRdsAnnouncementBegins = 0x04,
    kRdsAnnouncementEnds = 0x08,
};

constexpr unsigned kTrafficProgramme = 0x0400;
constexpr unsigned kTrafficAnnouncement = 0x0010;
constexpr unsigned kTrafficBoth = kTrafficProgramme | kTrafficAnnouncement;
// 0A groups asking for the other announcement state (programme and announcement bits while
// none runs, the programme bit alone while one runs): the one that brings their count to this
// changes the state. The count is cleared only by that change and by ResetDebounce; other
// groups, and 0A groups that agree with the current state, leave it as it is.
constexpr int kTrafficDebounce = 5;
constexpr int kStationNameLength = 8;
constexpr int kRadioTextLength = 64;

class RdsDecoder {
public:
    RdsDecoder();
    virtual ~RdsDecoder() = default;

    // One group (blocks A to D). Returns RdsEvent bits.
    unsigned Decode(uint16_t a, uint16_t b, uint16_t c, uint16_t d);
    // Empties the name and text buffers (a new channel, or RDS lost).
    void ClearTexts();
    // A new channel: what was counted towards an announcement change belonged to the old one.
    void ResetDebounce() { debounce_ = 0; }

    // Zero-terminated, 8-bit, as received.
    const char* StationName() const { return name_; }
    const char* RadioText() const { return text_; }
    unsigned CommittedTraffic() const { return traffic_; }
    int AnnouncementActive() const { return traffic_ == kTrafficBoth; }

private:
    unsigned DecodeTraffic(uint16_t b);
    unsigned DecodeRadioText(uint16_t b, uint16_t c, uint16_t d);

    char name_[kStationNameLength + 1];
    char text_[kRadioTextLength + 1];
    unsigned textFlag_ = 0;
    unsigned traffic_ = 0;
    int debounce_ = 0;
};
