#include "base/Utf8.h"
#include <gtest/gtest.h>
#include <cstring>

// Malformed bytes decode one at a time as U+FFFD, so a scan over any bytes always moves on.
TEST(Utf8, DecodeTakesWellFormedSequencesAndRejectsTheRestByteByByte) {
    const struct {
        const char* bytes;
        char32_t cp;
        size_t taken;
    } cases[] = {
        {"A", U'A', 1},
        {"\xc3\xa9", 0xE9, 2},
        {"\xe2\x82\xac", 0x20AC, 3},
        {"\xf0\x9f\x8e\xb5", 0x1F3B5, 4},
        {"\xe9", utf8::kReplacement, 1},          // a Latin-1 byte
        {"\x80", utf8::kReplacement, 1},          // a continuation byte alone
        {"\xc0\xaf", utf8::kReplacement, 1},      // overlong
        {"\xed\xa0\x80", utf8::kReplacement, 1},  // a surrogate
        {"\xf4\x90\x80\x80", utf8::kReplacement, 1},  // past U+10FFFF
        {"\xe2\x82", utf8::kReplacement, 1},      // cut short
    };
    for (const auto& c : cases) {
        size_t taken = 0;
        EXPECT_EQ(utf8::Decode(c.bytes, strlen(c.bytes), 0, &taken), c.cp) << c.bytes;
        EXPECT_EQ(taken, c.taken) << c.bytes;
    }
    EXPECT_TRUE(utf8::IsValid("Bj\xc3\xb6rk \xef\xbf\xbd", 11));
    EXPECT_FALSE(utf8::IsValid("Bj\xf6rk", 5));
}

// A 255-byte field must never end in half a character: the next reader of the text would
// show a replacement mark or, worse, swallow the end mark's neighbour.
TEST(Utf8, CutsKeepWholeCharacters) {
    char buf[6];
    EXPECT_EQ(utf8::CopyCut(buf, sizeof buf, "abcd\xc3\xa9"), 4u);  // é would need bytes 5 and 6
    EXPECT_STREQ(buf, "abcd");
    EXPECT_EQ(utf8::CopyCut(buf, sizeof buf, "ab\xe2\x80\x99"), 5u);  // ’ fits exactly
    EXPECT_STREQ(buf, "ab\xe2\x80\x99");
    EXPECT_EQ(utf8::CopyCut(buf, sizeof buf, "abcdefgh"), 5u);
    EXPECT_STREQ(buf, "abcde");
    EXPECT_EQ(utf8::FitLength("\xd0\x9f\xd0\xb5", 4, 3), 2u);
    EXPECT_EQ(utf8::FitLength("a\xffz", 3, 2), 2u);  // a malformed byte is a character of its own
}

TEST(Utf8, TagEncodingsBecomeUtf8) {
    const unsigned char latin1[] = {'B', 'j', 0xF6, 'r', 'k'};
    EXPECT_EQ(utf8::FromLatin1(latin1, sizeof latin1), "Bj\xc3\xb6rk");
    const unsigned char le[] = {0x1F, 0x04, 0x35, 0x04, 0x3C, 0xD8, 0xB5, 0xDF};  // П е U+1F3B5
    EXPECT_EQ(utf8::FromUtf16(le, sizeof le, false), "\xd0\x9f\xd0\xb5\xf0\x9f\x8e\xb5");
    const unsigned char be[] = {0x04, 0x1F, 0xD8, 0x3C, 0x00, 0x41, 0x00};  // lone surrogate, odd byte
    EXPECT_EQ(utf8::FromUtf16(be, sizeof be, true), "\xd0\x9f\xef\xbf\xbd" "A");
    const unsigned char valid[] = {0xC3, 0xA9};
    EXPECT_EQ(utf8::FromUnknown(valid, 2), "\xc3\xa9");
    const unsigned char legacy[] = {0xE9, 't', 0xE9};
    EXPECT_EQ(utf8::FromUnknown(legacy, 3), "\xc3\xa9t\xc3\xa9");
}
