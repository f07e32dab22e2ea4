// The tag readers over tags built in memory: frames, encodings and damaged tags, and the rule
// that merges several tags and the file name.
#include "scanner/tags/Aiff.h"
#include "scanner/tags/Ape.h"
#include "scanner/tags/Asf.h"
#include "scanner/tags/Id3v1.h"
#include "scanner/tags/Id3v2.h"
#include "scanner/tags/RiffInfo.h"
#include "scanner/tags/TagReaders.h"
#include "scanner/tests/TagBytes.h"
#include <gtest/gtest.h>

namespace {

// A memory source that counts the bytes asked for.
class CountingSource : public MemorySource {
public:
    // Wraps the whole byte buffer so a test can measure how much of it a reader requests.
    explicit CountingSource(const TagBytes& bytes) : MemorySource(bytes.data(), bytes.size()) {}
    // Adds the requested length n before delegating, so `asked` grows by what was asked for even
    // when fewer bytes come back near the end of the buffer.
    size_t ReadAt(uint64_t offset, void* to, size_t n) override {
        asked += n;
        return MemorySource::ReadAt(offset, to, n);
    }
    // Running total of requested bytes; tests compare it against a bound far below the size of a
    // large embedded item to show that item was skipped rather than read.
    size_t asked = 0;
};

// Wanted values for one reader's output; the cases use -1 for track when no track is present and
// empty strings for absent texts.
struct Expected {
    const char* title;
    const char* artist;
    const char* album;
    const char* year;
    const char* genre;
    int track;
};

// Uses non-fatal EXPECT_EQ for every field, so one run reports all mismatching fields at once
// instead of stopping at the first.
void ExpectFields(const Expected& e, const TagFields& f) {
    EXPECT_EQ(e.title, f.title);
    EXPECT_EQ(e.artist, f.artist);
    EXPECT_EQ(e.album, f.album);
    EXPECT_EQ(e.year, f.year);
    EXPECT_EQ(e.genre, f.genre);
    EXPECT_EQ(e.track, f.track);
}

// Runs one reader over a memory source built on the given bytes, checks its result code against
// `expected` (found by default), and returns the fields whatever the result was, so callers can
// also check what a damaged or absent tag leaves behind.
TagFields Read(TagReaderFn reader, const TagBytes& bytes, TagReadResult expected = kTagFound) {
    MemorySource source(bytes.data(), bytes.size());
    TagFields f;
    EXPECT_EQ(expected, reader(source, f));
    return f;
}

// 3000 bytes of one repeated value, joined before or after tags so each reader has to find its tag
// inside a larger file rather than in a buffer holding only the tag.
const TagBytes kAudio(3000, 0x55);

// Builds title, artist and album text frames with encoding byte 0; version 2 takes the
// three-letter frame ids and every other version the four-letter ones.
TagBytes Frames(int v, const char* t, const char* a, const char* al) {
    const bool v2 = v == 2;
    return Join({Frame(v, v2 ? "TT2" : "TIT2", TextBody(0, Text(t))),
                 Frame(v, v2 ? "TP1" : "TPE1", TextBody(0, Text(a))),
                 Frame(v, v2 ? "TAL" : "TALB", TextBody(0, Text(al)))});
}

// Each case wraps one tag in a version header and expects the fields listed; track is taken from
// the number before the slash, e.g. "6/15" gives 6, and a frame absent from the tag leaves its
// field empty or -1.
TEST(Id3v2, VersionsFramesAndEncodings) {
    // A single ISO-8859-1 byte for the accented letter, which the reader must widen to the
    // two-byte UTF-8 form expected in the cases.
    const TagBytes latin1Senor = Text("Se\xF1or");
    struct Case {
        const char* what;
        TagBytes tag;
        Expected want;
    } cases[] = {
        {"v2.2 three-letter frames",
         Id3v2Tag(2, Join({Frames(2, "T", "A", "B"), Frame(2, "TYE", TextBody(0, Text("1999"))),
                           Frame(2, "TRK", TextBody(0, Text("3/12"))), Frame(2, "TCO", TextBody(0, Text("(17)")))})),
         {"T", "A", "B", "1999", "(17)", 3}},
        {"v2.3 with padding",
         Id3v2Tag(3,
                  Join({Frames(3, "Title", "Artist", "Album"), Frame(3, "TYER", TextBody(0, Text("2006"))),
                        Frame(3, "TRCK", TextBody(0, Text("6/15"))), Frame(3, "TCON", TextBody(0, Text("Rock")))}),
                  0, 500),
         {"Title", "Artist", "Album", "2006", "Rock", 6}},
        {"v2.4 recording time, several texts in one frame",
         Id3v2Tag(4, Join({Frame(4, "TIT2", TextBody(3, Text("First\0Second"))),
                           Frame(4, "TDRC", TextBody(3, Text("2006-05-01T10:00"))),
                           Frame(4, "TCON", TextBody(3, Text(std::string("17\0Rock", 7))))})),
         {"First", "", "", "2006-05-01T10:00", "17", -1}},
        {"ISO-8859-1 becomes UTF-8",
         Id3v2Tag(3, Frame(3, "TIT2", TextBody(0, latin1Senor))),
         {"Se\xC3\xB1or", "", "", "", "", -1}},
        {"UTF-16 little-endian with its mark",
         Id3v2Tag(3, Frame(3, "TIT2", TextBody(1, Join({{0xFF, 0xFE}, Utf16("Se\xF1or"), {0, 0}})))),
         {"Se\xC3\xB1or", "", "", "", "", -1}},
        {"UTF-16 big-endian with its mark",
         Id3v2Tag(3, Frame(3, "TPE1", TextBody(1, Join({{0xFE, 0xFF}, Utf16("Band", true)})))),
         {"", "Band", "", "", "", -1}},
        {"UTF-16 big-endian without a mark (v2.4)",
         Id3v2Tag(4, Frame(4, "TALB", TextBody(2, Utf16("Live", true)))),
         {"", "", "Live", "", "", -1}},
        {"UTF-8",
         Id3v2Tag(4, Frame(4, "TIT2", TextBody(3, Text("\xE6\xBC\xA2\xE5\xAD\x97")))),
         {"\xE6\xBC\xA2\xE5\xAD\x97", "", "", "", "", -1}},
        {"an encoding the standard lacks leaves the field out",
         Id3v2Tag(3, Join({Frame(3, "TIT2", TextBody(7, Text("Bad"))), Frame(3, "TPE1", TextBody(0, Text("Good")))})),
         {"", "Good", "", "", "", -1}},
        {"blanks trimmed, empty frames ignored",
         Id3v2Tag(3, Join({Frame(3, "TIT2", TagBytes()), Frame(3, "TPE1", TextBody(0, Text("  Band  ")))})),
         {"", "Band", "", "", "", -1}},
        {"the first of two title frames counts",
         Id3v2Tag(3, Join({Frame(3, "TIT2", TextBody(0, Text("One"))), Frame(3, "TIT2", TextBody(0, Text("Two")))})),
         {"One", "", "", "", "", -1}},
    };
    // kAudio follows the tag because an ID3v2 tag sits at the start of the file; SCOPED_TRACE
    // names the failing case in any mismatch.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectFields(c.want, Read(&ReadId3v2, Join({c.tag, kAudio})));
    }
}

// Every case carries the same two frames in a different container, so all of them share one
// expected result.
TEST(Id3v2, UnsynchronisationExtendedHeadersAndFooters) {
    // 0xFF in the text (ÿ in ISO-8859-1) is what the scheme escapes.
    const TagBytes title = TextBody(0, Text("Caf\xFF\xFF"));
    // The artist is a single 0xFF byte and the title ends in two of them, so each frame contains
    // bytes the unsynchronisation scheme must escape and the reader must restore.
    const TagBytes frames = Join({Frame(3, "TIT2", title), Frame(3, "TPE1", TextBody(0, Text("\xFF")))});
    // Each 0xFF is an ISO-8859-1 letter that becomes two UTF-8 bytes, so "Caf" plus two such
    // letters gives nine bytes.
    const Expected want = {"Caf\xC3\xBF\xC3\xBF", "\xC3\xBF", "", "", "", -1};
    // The escaped title body alone, used where a v2.4 frame, not the whole tag, carries the
    // unsynchronisation.
    const TagBytes unsyncBody = Unsynchronised(title);
    struct Case {
        const char* what;
        TagBytes tag;
        Expected want;
    } cases[] = {
        {"v2.3 unsynchronised as a whole", Id3v2Tag(3, Unsynchronised(frames), 0x80), want},
        {"v2.2 unsynchronised as a whole",
         Id3v2Tag(2, Unsynchronised(Join({Frame(2, "TT2", title), Frame(2, "TP1", TextBody(0, Text("\xFF")))})), 0x80),
         want},
        {"v2.4 frame unsynchronised, with its data length",
         Id3v2Tag(4, Join({Frame(4, "TIT2", Join({Synchsafe(static_cast<uint32_t>(title.size())), unsyncBody}), 0x0003),
                           Frame(4, "TPE1", Unsynchronised(TextBody(0, Text("\xFF"))), 0x0002)})),
         want},
        {"v2.4 tag unsynchronised: every frame is",
         Id3v2Tag(4, Join({Frame(4, "TIT2", unsyncBody), Frame(4, "TPE1", Unsynchronised(TextBody(0, Text("\xFF"))))}),
                  0x80),
         want},
        {"v2.3 extended header (size without itself)", Id3v2Tag(3, Join({Be(6, 4), TagBytes(6, 0), frames}), 0x40),
         want},
        {"v2.3 extended header with a CRC, unsynchronised",
         Id3v2Tag(3, Unsynchronised(Join({Be(10, 4), {0x80, 0}, Be(0, 4), {0xFF, 0xFF, 0xFF, 0xFF}, frames})), 0xC0),
         want},
        {"v2.4 extended header (synchsafe size with itself)",
         Id3v2Tag(4, Join({Synchsafe(6), {1, 0}, Frame(4, "TIT2", title), Frame(4, "TPE1", TextBody(0, Text("\xFF")))}),
                  0x40),
         want},
        {"v2.4 footer", Id3v2Tag(4, Join({Frame(4, "TIT2", title), Frame(4, "TPE1", TextBody(0, Text("\xFF")))}), 0x10),
         want},
        {"v2.4 frame sizes written plain by some writers",
         Id3v2Tag(4, Join({Frame(4, "TIT2", Join({title, TagBytes(200, 0)}), 0, true),
                           Frame(4, "TPE1", TextBody(0, Text("\xFF")))})),
         want},
        {"v2.3 group id and compressed frames",
         Id3v2Tag(
             3, Join({Frame(3, "TIT2", Join({{7}, title}), 0x0020), Frame(3, "TALB", Join({Be(99, 4), {1, 2}}), 0x0080),
                      Frame(3, "TPE1", TextBody(0, Text("\xFF")))})),
         want},
    };
    // Same loop as the previous test: tag first, then the filler bytes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectFields(c.want, Read(&ReadId3v2, Join({c.tag, kAudio})));
    }
}

// Each case damages the tag differently; the reader must stop at the damage, report found or
// absent as listed, and keep the title already read from earlier frames.
TEST(Id3v2, DamagedTagsKeepWhatCameBefore) {
    const TagBytes good = Frame(3, "TIT2", TextBody(0, Text("Kept")));
    // Two copies of the good frame; trimming three bytes cuts inside the second one, and nothing
    // is appended, so the file ends mid-frame.
    TagBytes cutInFrame = Id3v2Tag(3, Join({good, good}));
    cutInFrame.resize(cutInFrame.size() - 3);
    // In a v2.3 frame header, bytes 4 to 7 hold the big-endian size, so byte 7 is its lowest byte;
    // setting it to 200 claims far more than the short body holds.
    TagBytes pastTag = Frame(3, "TPE1", TextBody(0, Text("Lost")));
    pastTag[7] = 200;  // its size runs past the tag
    struct Case {
        const char* what;
        TagBytes file;
        TagReadResult result;
        const char* title;
        const char* artist;
    } cases[] = {
        {"no tag", kAudio, kTagAbsent, "", ""},
        {"a header cut short", Text("ID3\x03"), kTagAbsent, "", ""},
        {"a version that does not exist", Join({Id3v2Tag(5, good), kAudio}), kTagAbsent, "", ""},
        {"a size that is not synchsafe", Join({Text("ID3"), {3, 0, 0, 0, 0, 0x80, 0}, good}), kTagAbsent, "", ""},
        {"frame size past the tag's end", Join({Id3v2Tag(3, Join({good, pastTag})), kAudio}), kTagFound, "Kept", ""},
        {"tag size past the file's end", Id3v2Tag(3, Join({good, pastTag}), 0, 0, 100000), kTagFound, "Kept", ""},
        {"zero tag size", Join({Id3v2Tag(3, TagBytes(), 0, 0), good}), kTagFound, "", ""},
        {"zero frame size, then a frame", Join({Id3v2Tag(3, Join({Frame(3, "TPE1", TagBytes()), good})), kAudio}),
         kTagFound, "Kept", ""},
        {"garbage where a frame id belongs ends the frames",
         Join({Id3v2Tag(3, Join({good, Text("t!t2"), Be(5, 4), {0, 0}, TextBody(0, Text("Lost"))})), kAudio}),
         kTagFound, "Kept", ""},
        {"a tag cut inside a frame", cutInFrame, kTagFound, "Kept", ""},
        {"a cut extended header", Join({Text("ID3"), {3, 0, 0x40}, Synchsafe(2), {0, 0}}), kTagFound, "", ""},
        {"an extended header larger than the tag", Id3v2Tag(4, Join({Synchsafe(500), good}), 0x40), kTagFound, "", ""},
    };
    // Only title and artist matter here; the damaged frames would otherwise fill the artist with
    // "Lost".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TagFields f = Read(&ReadId3v2, c.file, c.result);
        EXPECT_EQ(c.title, f.title);
        EXPECT_EQ(c.artist, f.artist);
    }
}

// The 60000-byte picture frame comes before the text frames, so the reader has to step over it by
// its size to reach them.
TEST(Id3v2, PictureFramesAreSkippedUnread) {
    const TagBytes picture = Frame(3, "APIC", TagBytes(60000, 0x11));
    const TagBytes file = Join({Id3v2Tag(3, Join({picture, Frames(3, "T", "A", "B")})), kAudio});
    CountingSource source(file);
    TagFields f;
    ASSERT_EQ(kTagFound, ReadId3v2(source, f));
    EXPECT_EQ("T", f.title);
    EXPECT_EQ("B", f.album);
    // Fewer than 200 bytes requested in all shows the picture body was never read.
    EXPECT_LT(source.asked, 200u);
}

// Builds a 128-byte ID3v1 block: "TAG", title at 3, artist at 33, year at 93, a zero at 125 then
// track at 126, and the genre byte at 127; the title's trailing blanks must be trimmed.
TEST(Id3v1, IsoLatin1TextsTrackAndGenre) {
    TagBytes t(128, 0);
    memcpy(t.data(), "TAG", 3);
    memcpy(&t[3], "Se\xF1or  ", 8);
    memcpy(&t[33], "Band", 4);
    memcpy(&t[93], "1999", 4);
    t[126] = 5;
    t[127] = 17;
    // The genre byte 17 comes back as the text "17", and the byte at 126 gives track 5.
    ExpectFields({"Se\xC3\xB1or", "Band", "", "1999", "17", 5}, Read(&ReadId3v1, Join({kAudio, t})));
    // Version 1: the comment reaches byte 126, there is no track.
    t[125] = 'x';
    // A non-zero byte at 125 makes the comment run on to byte 126, so that byte is no longer a
    // track and track falls back to -1.
    EXPECT_EQ(-1, Read(&ReadId3v1, Join({kAudio, t})).track);
    t[0] = 'X';
    // Without the "TAG" marker, the last 128 bytes are not a tag.
    Read(&ReadId3v1, Join({kAudio, t}), kTagAbsent);
    // A file shorter than 128 bytes cannot hold the block at all.
    Read(&ReadId3v1, TagBytes(100, 'T'), kTagAbsent);
}

TEST(Ape, ItemsAtTheEndOrBeforeId3v1) {
    // Keys in mixed case still match, the 5000-byte cover item has flag 2 and is passed over, and
    // track "4/9" gives 4.
    const TagBytes items =
        ApeTag({ApeItem("Title", Text("Ti\xC3\xA9")), ApeItem("ARTIST", Text("Ar")),
                ApeItem("Cover Art (Front)", TagBytes(5000, 1), 2), ApeItem("album", Text("Al")),
                ApeItem("Track", Text("4/9")), ApeItem("Year", Text("2001")), ApeItem("Genre", Text("Jazz"))});
    const Expected want = {"Ti\xC3\xA9", "Ar", "Al", "2001", "Jazz", 4};
    TagBytes v1(128, 0);
    memcpy(v1.data(), "TAG", 3);
    ExpectFields(want, Read(&ReadApe, Join({kAudio, items})));
    // The v1 block is only the marker and zeros, but its presence means the APE footer must be
    // looked for 128 bytes before the end.
    ExpectFields(want, Read(&ReadApe, Join({kAudio, items, v1})));
    // A binary item under a text key is no text; a size past the start of the file reads nothing.
    ExpectFields({"", "", "", "", "", -1}, Read(&ReadApe, Join({kAudio, ApeTag({ApeItem("Title", Text("x"), 2)})})));
    // No audio precedes the tag and the extra argument makes its size reach before the file start;
    // the result is still found, with no fields.
    ExpectFields({"", "", "", "", "", -1}, Read(&ReadApe, ApeTag({ApeItem("Title", Text("x"))}, 100)));
    // An item whose value runs past the footer ends the items.
    TagBytes cut = ApeTag({ApeItem("Title", Text("ok")), ApeItem("Artist", Text("long value"))});
    // Stepping back over the 32-byte footer, the 10 bytes of "long value", the 7 bytes of "Artist"
    // and its terminator, and 8 more lands on the Artist item's first byte; 200 there makes that
    // value claim more bytes than remain.
    cut[cut.size() - 32 - 10 - 7 - 8] = 200;
    ExpectFields({"ok", "", "", "", "", -1}, Read(&ReadApe, Join({kAudio, cut})));
    // Filler alone has no footer, so the result is absent.
    Read(&ReadApe, kAudio, kTagAbsent);
}

// Checks INFO texts in a WAVE and an AVI container, the id3 chunk taking priority over INFO, and
// bounds on chunk sizes.
TEST(RiffInfo, InfoListAndId3Chunk) {
    const TagBytes fmt = Chunk("fmt ", TagBytes(16, 1));
    // The walk must skip the pad byte after this odd-sized chunk, or the following LIST chunk
    // would be read one byte off.
    const TagBytes data = Chunk("data", TagBytes(1001, 0x40));  // odd: padded
    const TagBytes info =
        Chunk("LIST", Join({Text("INFO"), Chunk("INAM", InfoText("full")), Chunk("IART", InfoText("the artist")),
                            Chunk("IPRD", InfoText("the album")), Chunk("ICRD", InfoText("2004")),
                            Chunk("IGNR", InfoText("Pop")), Chunk("ITRK", InfoText("2"))}));
    // The RIFF size field counts the four-byte form type plus all chunks.
    auto riff = [](const char* type, const TagBytes& chunks) {
        return Join({Text("RIFF"), Le(4 + chunks.size(), 4), Text(type), chunks});
    };
    // Here INFO comes last, after the padded data chunk.
    ExpectFields({"full", "the artist", "the album", "2004", "Pop", 2},
                 Read(&ReadRiffInfo, riff("WAVE", Join({fmt, data, info}))));
    // Here INFO comes first, so the same fields must be found without walking past data.
    ExpectFields({"full", "the artist", "the album", "2004", "Pop", 2},
                 Read(&ReadRiffInfo, riff("AVI ", Join({info, data}))));
    // The ID3 chunk's fields win; INFO fills the rest. ISO-8859-1 in INFO becomes UTF-8.
    const TagBytes id3 = Chunk("id3 ", Id3v2Tag(4, Frame(4, "TIT2", TextBody(3, Text("From ID3")))));
    const TagBytes latin =
        Chunk("LIST", Join({Text("INFO"), Chunk("INAM", InfoText("x")), Chunk("IART", InfoText("Se\xF1or"))}));
    // INAM "x" loses to the id3 title; IART has no id3 counterpart and fills the artist.
    ExpectFields({"From ID3", "Se\xC3\xB1or", "", "", "", -1},
                 Read(&ReadRiffInfo, riff("WAVE", Join({fmt, id3, data, latin}))));
    // A data chunk whose size runs past the end, and no tags at all.
    ExpectFields(
        {"", "", "", "", "", -1},
        Read(&ReadRiffInfo, riff("WAVE", Join({fmt, Text("data"), Le(0xFFFFFFF0u, 4), TagBytes(50, 1)})), kTagAbsent));
    // Only the "RIFF" marker is accepted, so this header yields absent.
    Read(&ReadRiffInfo, Join({Text("RIFX"), Le(4, 4), Text("WAVE")}), kTagAbsent);
}

// The ID3 tag sits in the last chunk, after chunks of even and odd size.
TEST(Aiff, Id3Chunk) {
    const TagBytes chunks = Join({Chunk("COMM", TagBytes(18, 1), true), Chunk("SSND", TagBytes(777, 2), true),
                                  Chunk("ID3 ", Id3v2Tag(4, Frames(4, "T", "A", "B")), true)});
    // Both FORM types carry the tag in the same chunk, so both give the same fields.
    for (const char* type : {"AIFF", "AIFC"}) {
        SCOPED_TRACE(type);
        ExpectFields(
            {"T", "A", "B", "", "", -1},
            Read(&ReadAiff, Join({Text("FORM"), Be(static_cast<uint32_t>(4 + chunks.size()), 4), Text(type), chunks})));
    }
    // Any other FORM type is rejected as absent.
    Read(&ReadAiff, Join({Text("FORM"), Be(4, 4), Text("8SVX")}), kTagAbsent);
}

// The header holds an unrelated object, the content description, and the extended attributes,
// including a 20000-byte picture.
TEST(Asf, ContentDescriptionAndExtendedAttributes) {
    const TagBytes header = AsfHeader(
        {AsfObject(kAsfOtherGuid, TagBytes(80, 3)), AsfContent("Se\xF1or Flamingos Adieu", "Kaizers Orchestra"),
         AsfExtended({AsfAttribute("WM/Picture", 1, TagBytes(20000, 9)),
                      AsfAttribute("WM/AlbumTitle", 0, AsfString("Live at Vega")),
                      AsfAttribute("WM/Year", 0, AsfString("2006")), AsfAttribute("WM/TrackNumber", 3, Le(6, 4)),
                      AsfAttribute("WM/Genre", 0, AsfString("Rock"))})});
    const TagBytes file = Join({header, kAudio});
    CountingSource source(file);
    TagFields f;
    ASSERT_EQ(kTagFound, ReadAsf(source, f));
    // Track comes from the attribute of type 3 holding a four-byte little-endian 6.
    ExpectFields({"Se\xC3\xB1or Flamingos Adieu", "Kaizers Orchestra", "Live at Vega", "2006", "Rock", 6}, f);
    // Fewer than 1000 bytes asked for, against a 20000-byte picture, shows its value was stepped
    // over.
    EXPECT_LT(source.asked, 1000u);  // the picture is skipped
    // The track as text; an object whose size runs past the header ends the walk.
    ExpectFields({"", "", "", "", "", 12},
                 Read(&ReadAsf, AsfHeader({AsfExtended({AsfAttribute("WM/TrackNumber", 0, AsfString("12/20"))})})));
    TagBytes cut = AsfHeader({AsfContent("A", "B"), AsfExtended({AsfAttribute("WM/AlbumTitle", 0, AsfString("C"))})});
    // Dropping the last four bytes makes the extended object's size run past the header; the
    // content description before it is still kept.
    cut.resize(cut.size() - 4);
    ExpectFields({"A", "B", "", "", "", -1}, Read(&ReadAsf, cut));
    // An attribute whose value runs past its object ends the attributes.
    TagBytes bad = AsfHeader({AsfExtended(
        {AsfAttribute("WM/Year", 0, AsfString("1999")), AsfAttribute("WM/AlbumTitle", 0, AsfString("Lost"))})});
    // Writes 0xFF two bytes before the last value's start, inside the Lost attribute's header, so
    // its value runs past the object and that attribute is dropped while the year read before it
    // stays.
    bad[bad.size() - AsfString("Lost").size() - 2] = 0xFF;
    ExpectFields({"", "", "", "1999", "", -1}, Read(&ReadAsf, bad));
    // Filler alone has no ASF header, so the result is absent.
    Read(&ReadAsf, kAudio, kTagAbsent);
}

// The merging rule: the readers of a file's extension in their order, a field found first
// stays, and the file name gives the title when no tag has one.
TEST(TagMerge, ModernTagsWinId3v1FillsTheFileNameLast) {
    TagBytes v1(128, 0);
    memcpy(v1.data(), "TAG", 3);
    // Exactly 30 bytes, filling the ID3v1 title field with no terminator.
    memcpy(&v1[3], "Cut at thirty bytes by ID3v1 x", 30);
    memcpy(&v1[33], "V1 Artist", 9);
    memcpy(&v1[63], "V1 Album", 8);
    memcpy(&v1[93], "1990", 4);
    v1[126] = 7;
    v1[127] = 8;
    // The same title written whole, showing the ID3v2 text wins over the cut ID3v1 copy.
    const TagBytes v2 =
        Id3v2Tag(3, Join({Frame(3, "TIT2", TextBody(0, Text("Cut at thirty bytes by ID3v1 but whole here"))),
                          Frame(3, "TPE1", TextBody(0, Text("V2 Artist")))}));
    // Artist here loses to ID3v2's, while album is new and is kept.
    const TagBytes ape = ApeTag({ApeItem("Album", Text("Ape Album")), ApeItem("Artist", Text("Ape Artist"))});
    struct Case {
        const char* what;
        const wchar_t* extension;
        TagBytes file;
        Expected want;
    } cases[] = {
        {"ID3v2, APE, ID3v1",
         L"MP3",
         Join({v2, kAudio, ape, v1}),
         {"Cut at thirty bytes by ID3v1 but whole here", "V2 Artist", "Ape Album", "1990", "8", 7}},
        {"ID3v1 alone",
         L"MP3",
         Join({kAudio, v1}),
         {"Cut at thirty bytes by ID3v1 x", "V1 Artist", "V1 Album", "1990", "8", 7}},
        {"ID3v1 is read from MP3 files only", L"MP2", Join({kAudio, v1}), {"", "", "", "", "", -1}},
        {"ID3v2 in other MPEG files",
         L"MPA",
         Join({v2, kAudio, v1}),
         {"Cut at thirty bytes by ID3v1 but whole here", "V2 Artist", "", "", "", -1}},
        {"no reader for the extension", L"AU", Join({v2, kAudio, v1}), {"", "", "", "", "", -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // ReadFileTags picks readers by extension and returns the merged fields; in the first case
        // the title and artist come from ID3v2, the album from APE, and the year, genre and track
        // from ID3v1.
        MemorySource source(c.file.data(), c.file.size());
        ExpectFields(c.want, ReadFileTags(source, c.extension));
    }
}

// ToTagValues turns merged text fields plus a file-name title into the working values checked
// below.
TEST(TagMerge, WorkingValuesGenresAndCuts) {
    struct Case {
        const char* what;
        TagFields fields;
        const char* fileTitle;
        const char* title;
        const char* year;
        int genre;
        const char* genreName;
        int track;
    } cases[] = {
        {"the file name when no tag has a title", {"", "A", "", "", "", -1}, "name", "name", "", 0, "", -1},
        {"a tag's title before the file name", {"T", "", "", "", "", 3}, "name", "T", "", 0, "", 3},
        {"recording time gives the year", {"T", "", "", "2006-05-01", "", 0}, "", "T", "2006", 0, "", -1},
        {"genre reference", {"T", "", "", "", "(17)", -1}, "", "T", "", 17, "", -1},
        {"genre reference with its refinement", {"T", "", "", "", "(17)Rock", -1}, "", "T", "", 17, "", -1},
        {"genre number", {"T", "", "", "", "17", -1}, "", "T", "", 17, "", -1},
        {"seeded name in another case", {"T", "", "", "", "hip-hop", -1}, "", "T", "", 7, "", -1},
        {"seeded name kept with a trailing blank", {"T", "", "", "", "acoustic", -1}, "", "T", "", 99, "", -1},
        {"a name of its own", {"T", "", "", "", "Synthwave", -1}, "", "T", "", 0, "Synthwave", -1},
        {"a name after a reference past the list",
         {"T", "", "", "", "(200)Chiptune", -1},
         "",
         "T",
         "",
         0,
         "Chiptune",
         -1},
        {"remix", {"T", "", "", "", "(RX)", -1}, "", "T", "", 0, "Remix", -1},
        {"a name that starts with a parenthesis", {"T", "", "", "", "((Parens)", -1}, "", "T", "", 0, "(Parens)", -1},
        {"ID3v1's none", {"T", "", "", "", "255", -1}, "", "T", "", 0, "", -1},
        {"a reference past the list alone", {"T", "", "", "", "(200)", -1}, "", "T", "", 0, "", -1},
    };
    // The third case shows a track of 0 coming out as -1; genre stays 0 whenever no number is
    // chosen, and genreName holds any free-form name.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TagValues v;
        ToTagValues(c.fields, c.fileTitle, v);
        EXPECT_STREQ(c.title, v.title);
        EXPECT_STREQ(c.year, v.year);
        EXPECT_EQ(c.genre, v.genre);
        EXPECT_STREQ(c.genreName, v.genreName);
        EXPECT_EQ(c.track, v.track);
    }
    // Texts are cut at a character boundary: 200 two-byte letters leave 127 of them.
    TagFields longTitle;
    // 200 copies of a two-byte letter is 400 bytes of UTF-8.
    for (int i = 0; i < 200; ++i) longTitle.title += "\xC3\xA9";
    TagValues v;
    ToTagValues(longTitle, "", v);
    // The result keeps 254 bytes, 127 whole letters, so the cut fell on a character boundary
    // rather than splitting the 128th letter.
    EXPECT_EQ(254u, strlen(v.title));
}

}  // namespace
