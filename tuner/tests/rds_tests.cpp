/*
 * Drives RdsDecoder with hand-built RDS groups, each four 16-bit blocks passed to Decode, and
 * checks the event flags returned for the last group, the assembled radio text and station name,
 * and the debounced traffic bits. Every group carries the same programme identification in block
 * A. Each table case starts from a fresh decoder, so no text, name or count leaks between cases.
 */
#include "tuner/RdsDecoder.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {
// Sent as block A of every group and as block C of the 2B groups.
constexpr uint16_t kPi = 0xD1F0;

struct Group {
    uint16_t a, b, c, d;
};

// Packs two characters into one block with the first in the high byte: "Hi" gives 0x4869. Casting
// through uint8_t keeps characters above 0x7F from sign-extending into the high byte.
uint16_t Pair(const char* two) {
    return static_cast<uint16_t>(static_cast<uint8_t>(two[0]) << 8 | static_cast<uint8_t>(two[1]));
}
// Group 0A: name segment, with traffic bits.
Group Name(int segment, const char* two, uint16_t traffic = 0) {
    // The segment and traffic bits are OR'd in unmasked, so callers keep segment within 0 to 3.
    return {kPi, static_cast<uint16_t>(0x0000 | traffic | 0x0008 | segment), 0xE0CD, Pair(two)};
}
// Group 2A: four radio-text characters; ab is the text A/B flag.
Group Text(int segment, const char* four, int ab = 0) {
    // Reads four characters: the first pair goes to block C and the next pair to block D. The A/B
    // flag is bit 0x10 of block B.
    return {kPi, static_cast<uint16_t>(0x2000 | (ab ? 0x10 : 0) | segment), Pair(four), Pair(four + 2)};
}
// Group 2B: two characters in block D; block C repeats the programme identification.
Group Text2B(int segment, const char* two, int ab = 0) {
    return {kPi, static_cast<uint16_t>(0x2800 | (ab ? 0x10 : 0) | segment), kPi, Pair(two)};
}
// Splits text into 2A segments of four characters, numbered i / 4, so a 64-character string gives
// segments 0 to 15. Every text passed here has a length that is a multiple of four, so each
// substring holds four characters.
std::vector<Group> Texts(const std::string& text, int ab = 0) {
    std::vector<Group> groups;
    for (size_t i = 0; i < text.size(); i += 4) groups.push_back(Text(static_cast<int>(i / 4), text.substr(i, 4).c_str(), ab));
    return groups;
}
std::vector<Group> Join(std::vector<Group> a, const std::vector<Group>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
}  // namespace

TEST(RdsDecoder, TextsAndNames) {
    // "News at six" is 11 characters, so 53 blanks fill out 64. The expected text keeps one blank,
    // as the two-blank rule does in the first case.
    const std::string padded = std::string("News at six") + std::string(53, ' ');
    const std::string full = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ!?";
    struct Case {
        const char* what;
        std::vector<Group> groups;
        unsigned lastEvents;
        std::string text;
        std::string name;
    } cases[] = {
        {"two blanks end the text", {Text(0, "Hell"), Text(1, "o  W"), Text(2, "orld")}, kRdsTextShown, "Hello ", ""},
        {"two blanks across a segment boundary", {Text(0, "ABC "), Text(1, " DEF")}, kRdsTextShown, "ABC ", ""},
        {"a carriage return ends the text", {Text(0, "Hi\rX"), Text(1, "tail")}, kRdsTextShown, "Hi", ""},
        {"padded to 64 characters", Texts(padded), kRdsTextShown, "News at six ", ""},
        {"64 characters fill the text", Texts(full), kRdsTextShown, full, ""},
        {"a missing segment cuts the text short", {Text(0, "Radi"), Text(2, "text")}, kRdsTextShown, "Radi", ""},
        {"A/B change mid-message empties the text first",
         {Text(0, "Old "), Text(1, "mess"), Text(2, "age!"), Text(1, "new ", 1)}, kRdsTextShown, "", ""},
        {"the new message then builds from its first segment",
         Join(Texts("Old message!"), {Text(1, "text", 1), Text(0, "New ", 1)}), kRdsTextShown, "New text", ""},
        {"2B carries two characters in block D",
         {Text2B(0, "Ci"), Text2B(1, "ty"), Text2B(2, " 1"), Text2B(3, "04"), Text2B(4, "\r ")}, kRdsTextShown,
         "City 104", ""},
        {"name segments before the last show nothing", {Name(0, "KE"), Name(1, "LV"), Name(2, "AR")}, 0, "", "KELVAR"},
        {"the fourth segment shows the name", {Name(0, "KE"), Name(1, "LV"), Name(2, "AR"), Name(3, "  ")}, kRdsNameShown,
         "", "KELVAR  "},
        {"segments in any order", {Name(3, "04"), Name(1, "TY"), Name(2, " 1"), Name(0, "CI"), Name(3, "04")},
         kRdsNameShown, "", "CITY 104"},
        {"other groups are ignored", {Text(0, "Keep"), {kPi, 0x4000, 0x1234, 0x5678}, {kPi, 0x0800 | 3, 0, Pair("XY")}}, 0,
         "Keep", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RdsDecoder rds;
        unsigned events = 0;
        // Only the last Decode's return is kept, so lastEvents describes the final group alone.
        for (const Group& g : c.groups) events = rds.Decode(g.a, g.b, g.c, g.d);
        EXPECT_EQ(events, c.lastEvents);
        EXPECT_EQ(std::string(rds.RadioText()), c.text);
        EXPECT_EQ(std::string(rds.StationName()), c.name);
    }
}

TEST(RdsDecoder, TrafficAnnouncementNeedsFiveGroups) {
    struct Case {
        const char* what;
        std::vector<uint16_t> traffic;  // traffic bits of consecutive 0A groups
        std::vector<unsigned> events;   // expected events per group
        unsigned committed;
    } cases[] = {
        {"one group does nothing", {0x410}, {0}, 0},
        {"the fifth group begins it", {0x410, 0x410, 0x410, 0x410, 0x410}, {0, 0, 0, 0, kRdsAnnouncementBegins}, 0x410},
        {"TA without TP never counts", {0x010, 0x010, 0x010, 0x010, 0x010}, {0, 0, 0, 0, 0}, 0},
        {"ends after five groups of TP alone",
         {0x410, 0x410, 0x410, 0x410, 0x410, 0x400, 0x400, 0x400, 0x400, 0x400},
         {0, 0, 0, 0, kRdsAnnouncementBegins, 0, 0, 0, 0, kRdsAnnouncementEnds}, 0x400},
        {"the count survives interruptions", {0x410, 0x410, 0x400, 0x410, 0x410, 0x000, 0x410},
         {0, 0, 0, 0, 0, 0, kRdsAnnouncementBegins}, 0x410},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RdsDecoder rds;
        for (size_t i = 0; i < c.traffic.size(); ++i) {
            // Segments cycle through 0 to 2 only, so the fourth name segment never arrives and no
            // name-shown flag mixes into the expected announcement events.
            Group g = Name(static_cast<int>(i % 3), "AB", c.traffic[i]);
            EXPECT_EQ(rds.Decode(g.a, g.b, g.c, g.d), c.events[i]) << "group " << i;
        }
        EXPECT_EQ(rds.CommittedTraffic(), c.committed);
    }
}

// Four matching groups leave the count one short of five; after ResetDebounce the fifth identical
// group starts no announcement.
TEST(RdsDecoder, ResetDebounceForgetsTheCount) {
    RdsDecoder rds;
    Group g = Name(0, "AB", 0x410);
    for (int i = 0; i < 4; ++i) rds.Decode(g.a, g.b, g.c, g.d);
    rds.ResetDebounce();
    EXPECT_EQ(rds.Decode(g.a, g.b, g.c, g.d), 0u);
    EXPECT_FALSE(rds.AnnouncementActive());
}
