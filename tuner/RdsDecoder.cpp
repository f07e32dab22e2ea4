#include "tuner/RdsDecoder.h"
#include <cstring>

namespace {
constexpr uint16_t kGroupMask = 0xF800;
constexpr uint16_t kGroup0A = 0x0000;
constexpr uint16_t kGroup2A = 0x2000;
constexpr uint16_t kGroup2B = 0x2800;
constexpr uint16_t kTextFlag = 0x0010;
constexpr char kBlank = ' ';
// RDS ends a radio text shorter than 64 characters with a carriage return.
constexpr char kEndOfText = 0x0D;
}  // namespace

RdsDecoder::RdsDecoder() { ClearTexts(); }

void RdsDecoder::ClearTexts() {
    std::memset(name_, 0, sizeof(name_));
    std::memset(text_, 0, sizeof(text_));
}

unsigned RdsDecoder::Decode(uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
    (void)a;
    switch (b & kGroupMask) {
    case kGroup0A: {
        unsigned events = DecodeTraffic(b);
        int segment = b & 3;
        name_[2 * segment] = static_cast<char>(d >> 8);
        name_[2 * segment + 1] = static_cast<char>(d & 0xFF);
        name_[kStationNameLength] = 0;
        if (segment == 3) events |= kRdsNameShown;
        return events;
    }
    case kGroup2A:
    case kGroup2B:
        return DecodeRadioText(b, c, d);
    default:
        return 0;
    }
}

unsigned RdsDecoder::DecodeTraffic(uint16_t b) {
    unsigned bits = b & kTrafficBoth;
    bool towardsBegin = traffic_ != kTrafficBoth && bits == kTrafficBoth;
    bool towardsEnd = traffic_ == kTrafficBoth && bits == kTrafficProgramme;
    if (!towardsBegin && !towardsEnd) return 0;
    if (++debounce_ < kTrafficDebounce) return 0;
    debounce_ = 0;
    traffic_ = bits;
    return towardsBegin ? kRdsAnnouncementBegins : kRdsAnnouncementEnds;
}

unsigned RdsDecoder::DecodeRadioText(uint16_t b, uint16_t c, uint16_t d) {
    unsigned flag = b & kTextFlag;
    if (flag != textFlag_) {
        // The station started a new message: nothing of the old one may stay on screen.
        std::memset(text_, 0, sizeof(text_));
        textFlag_ = flag;
    }
    int segment = b & 0x000F;
    char chars[4];
    int count, start;
    if ((b & kGroupMask) == kGroup2B) {
        // Block C of a 2B group repeats the programme identification; only D carries text.
        chars[0] = static_cast<char>(d >> 8);
        chars[1] = static_cast<char>(d & 0xFF);
        count = 2;
        start = 2 * segment;
    } else {
        chars[0] = static_cast<char>(c >> 8);
        chars[1] = static_cast<char>(c & 0xFF);
        chars[2] = static_cast<char>(d >> 8);
        chars[3] = static_cast<char>(d & 0xFF);
        count = 4;
        start = 4 * segment;
    }
    // Stations pad short texts with blanks; two in a row end the text.
    char previous = start > 0 ? text_[start - 1] : 0;
    for (int i = 0; i < count; ++i) {
        char ch = chars[i];
        bool ends = ch == kEndOfText || (ch == kBlank && previous == kBlank);
        text_[start + i] = ends ? 0 : ch;
        previous = ch;
    }
    text_[kRadioTextLength] = 0;
    return kRdsTextShown;
}
