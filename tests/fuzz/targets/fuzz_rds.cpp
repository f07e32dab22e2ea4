// The RDS group decoder fed any sequence of groups, channel changes and lost signals: its
// texts stay terminated inside their buffers, the announcement state only takes its three
// values and changes only with its event, after enough matching groups.
#include "tests/fuzz/targets/FuzzCheck.h"
#include "tuner/RdsDecoder.h"
#include <fuzzer/FuzzedDataProvider.h>
#include <cstring>

namespace {

// Every event bit Decode may report; any bit outside this mask fails the run.
constexpr unsigned kAllEvents = kRdsNameShown | kRdsTextShown | kRdsAnnouncementBegins | kRdsAnnouncementEnds;

// A text must end inside `room` bytes; a missing terminator fails the run before anything reads
// past the buffer.
size_t BoundedLength(const char* text, size_t room) {
    const void* end = memchr(text, 0, room);
    FUZZ_CHECK(end != nullptr);
    return static_cast<size_t>(static_cast<const char*>(end) - text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    RdsDecoder rds;
    int matchingSinceChange = 0;  // 0A groups since the last commit or debounce reset
    while (in.remaining_bytes() > 0) {
        // Each step's state is kept beforehand, so the checks see only what that one operation
        // changed; the copies include the terminator byte.
        const unsigned before = rds.CommittedTraffic();
        char nameBefore[kStationNameLength + 1], textBefore[kRadioTextLength + 1];
        memcpy(nameBefore, rds.StationName(), sizeof nameBefore);
        memcpy(textBefore, rds.RadioText(), sizeof textBefore);

        // 0 and 1 are a lost signal and a channel change; any other value is a group, and its high
        // bits may steer block b.
        const uint8_t op = in.ConsumeIntegral<uint8_t>();
        if (op == 0) {  // RDS lost
            rds.ClearTexts();
            FUZZ_CHECK(rds.StationName()[0] == 0 && rds.RadioText()[0] == 0);
            // Losing the signal clears both texts but must leave the committed traffic state as it
            // was.
            FUZZ_CHECK(rds.CommittedTraffic() == before);
            continue;
        }
        if (op == 1) {  // a new channel
            rds.ClearTexts();
            rds.ResetDebounce();
            // The decoder's debounce restarts on a new channel, so the test's own count restarts
            // with it.
            matchingSinceChange = 0;
            continue;
        }
        // Once the input runs out the provider gives 0 for these, so a short tail still decodes as
        // a group.
        const uint16_t a = in.ConsumeIntegral<uint16_t>();
        uint16_t b = in.ConsumeIntegral<uint16_t>();
        const uint16_t c = in.ConsumeIntegral<uint16_t>();
        const uint16_t d = in.ConsumeIntegral<uint16_t>();
        // Steer most groups to the types that carry something.
        if (op & 0x80) b = static_cast<uint16_t>((b & 0x07FF) | ((op & 0x40) ? 0x2000 | ((op & 0x20) << 6) : 0));
        // The top five bits of b are the group type and version: 0x0000 is 0A, 0x2000 is 2A,
        // 0x2800 is 2B. With op 0xE0 steering sets 0x2000 | (0x20 << 6) = 0x2800; with op 0xC0 it
        // sets 0x2000; with op 0x80 the top bits are cleared, giving 0A.
        const unsigned type = b & 0xF800;
        const unsigned events = rds.Decode(a, b, c, d);

        FUZZ_CHECK((events & ~kAllEvents) == 0);
        FUZZ_CHECK(BoundedLength(rds.StationName(), kStationNameLength + 1) <= kStationNameLength);
        const size_t textLength = BoundedLength(rds.RadioText(), kRadioTextLength + 1);
        // Radio text keeps no carriage return before its end mark.
        FUZZ_CHECK(memchr(rds.RadioText(), 0x0D, textLength) == nullptr);

        const unsigned now = rds.CommittedTraffic();
        FUZZ_CHECK(now == 0 || now == kTrafficProgramme || now == kTrafficBoth);
        FUZZ_CHECK(rds.AnnouncementActive() == (now == kTrafficBoth));
        const bool begins = events & kRdsAnnouncementBegins, ends = events & kRdsAnnouncementEnds;
        // Begins and ends are reported exactly on crossing into and out of kTrafficBoth; with
        // neither, the state must not move.
        FUZZ_CHECK(begins == (before != kTrafficBoth && now == kTrafficBoth));
        FUZZ_CHECK(ends == (before == kTrafficBoth && now != kTrafficBoth));
        FUZZ_CHECK(begins || ends || now == before);

        if (type == 0x0000) {
            // A 0A group counts when its traffic bits point away from the committed state: both
            // bits while no announcement is committed, only the programme bit while one is.
            const bool counts = (before != kTrafficBoth && (b & kTrafficBoth) == kTrafficBoth) ||
                                (before == kTrafficBoth && (b & kTrafficBoth) == kTrafficProgramme);
            if (counts) ++matchingSinceChange;
            if (begins || ends) {
                // A change commits only after at least kTrafficDebounce counted groups since the
                // last commit or reset.
                FUZZ_CHECK(matchingSinceChange >= kTrafficDebounce);
                matchingSinceChange = 0;
            }
            // The low two bits of b pick the pair of name characters d carries; segment 2 writes
            // characters 4 and 5 from d's high and low bytes.
            const int segment = b & 3;
            FUZZ_CHECK(rds.StationName()[2 * segment] == static_cast<char>(d >> 8));
            FUZZ_CHECK(rds.StationName()[2 * segment + 1] == static_cast<char>(d & 0xFF));
            // The name is reported shown only with its last segment.
            FUZZ_CHECK(((events & kRdsNameShown) != 0) == (segment == 3));
            FUZZ_CHECK((events & kRdsTextShown) == 0);
            FUZZ_CHECK(memcmp(textBefore, rds.RadioText(), sizeof textBefore) == 0);
        } else if (type == 0x2000 || type == 0x2800) {
            // 2A and 2B groups report text shown alone and leave the name.
            FUZZ_CHECK(events == kRdsTextShown);
            FUZZ_CHECK(memcmp(nameBefore, rds.StationName(), sizeof nameBefore) == 0);
        } else {
            // Any other type reports nothing and changes neither text.
            FUZZ_CHECK(events == 0);
            FUZZ_CHECK(memcmp(nameBefore, rds.StationName(), sizeof nameBefore) == 0);
            FUZZ_CHECK(memcmp(textBefore, rds.RadioText(), sizeof textBefore) == 0);
        }
    }
    return 0;
}
