/*
 * Tests the scanner's per-file work: which extensions are audio or video, the sampled file hash,
 * clean-up of tag texts, ID3v1 parsing, titles from file names, and PrepareScannedFile, which
 * combines them into a ScannedFile or a reason not to store it. Each test writes its files byte
 * for byte into a WideTemp folder with the builders of TestFiles.h and TagBytes.h, so it controls
 * exactly which tags and bytes the scanner sees. The PrepareScannedFile cases check the final
 * values after the tag readers merge, the file-name fallback and the text normalization have all
 * run.
 */
#include "scanner/MediaFiles.h"
#include "scanner/tags/Id3v1.h"
#include "scanner/tests/TagBytes.h"
#include "scanner/tests/TestFiles.h"
#include <gtest/gtest.h>
#include <string>

namespace {

struct ExtensionCase {
    const wchar_t* name;
    bool audio;
    bool video;
};

// Only the text after the last dot counts, and it must match a listed extension exactly. So a
// trailing ".txt" or extra letters fail, a name without a dot or with an empty extension fails,
// and a name that is only ".mp3" passes.
TEST(MediaExtension, AudioAndVideoListsInAnyCase) {
    const ExtensionCase cases[] = {
        {L"song.mp3", true, false},     {L"song.MP3", true, false},   {L"SONG.mP3", true, false},
        {L"a.b.wav", true, false},      {L"x.aiff", true, false},     {L"x.AIFC", true, false},
        {L"x.au", true, false},         {L"x.wma", true, false},      {L"x.snd", true, false},
        {L"clip.avi", false, true},     {L"clip.MPEG", false, true},  {L"clip.qt", false, true},
        {L"clip.m1v", false, true},     {L"clip.WMV", false, true},   {L"song.mp4", false, false},
        {L"song.txt", false, false},    {L"mp3", false, false},       {L"song.", false, false},
        {L"song.mp3.txt", false, false}, {L"song.mp3x", false, false}, {L".mp3", true, false},
        {L"x.MP3AAAAAAAAAAAAAAAAAAAAA", false, false},
    };
    for (const ExtensionCase& c : cases) {
        SCOPED_TRACE(NarrowUtf8(c.name));
        EXPECT_EQ(c.audio, IsMediaExtension(c.name, false));
        EXPECT_EQ(c.video, IsMediaExtension(c.name, true));
    }
    // A null name is reported as no media file.
    EXPECT_FALSE(IsMediaExtension(nullptr, false));
}

// Each call overwrites the same file and then hashes it through an open handle, so the result is
// the value HashFile gives for exactly these bytes.
unsigned long HashOf(const WideTemp& dir, const Bytes& bytes) {
    std::wstring path = dir.File(L"h.bin");
    EXPECT_TRUE(WriteBytes(path, bytes));
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(INVALID_HANDLE_VALUE, h);
    unsigned long value = HashFile(h);
    CloseHandle(h);
    return value;
}

TEST(HashFile, SampledBlocksGiveKnownValues) {
    WideTemp dir;
    Bytes vector2500(2500);
    for (size_t k = 0; k < vector2500.size(); ++k) vector2500[k] = static_cast<unsigned char>(k % 251 + 1);
    Bytes zerosThenTail(1000, 0);
    for (int i = 1; i <= 200; ++i) zerosThenTail.push_back(static_cast<unsigned char>(i));
    Bytes hundred;
    for (int i = 1; i <= 100; ++i) hundred.push_back(static_cast<unsigned char>(i));
    // Expected values from a separate reference computation of the same sampling rule, in
    // which the bytes past a short last block read as zeros.
    struct {
        const char* what;
        Bytes bytes;
        // Expected hash. The empty file gives 0, which the stored-file test below relies on by
        // checking that every stored case has a non-zero hash.
        unsigned long hash;
    } cases[] = {
        {"2,500-byte vector: two full blocks", vector2500, 1264296392ul},
        {"empty file cannot be identified", Bytes(), 0ul},
        {"one byte", Bytes{7}, 48ul},
        {"100 bytes: one short block", hundred, 135272448ul},
        {"zeros, then a short tail", zerosThenTail, 2097085270ul},
        {"one run of equal bytes samples nothing", Bytes(600, 5), 307200ul},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.hash, HashOf(dir, c.bytes));
    }
}

// The file is read in pieces of its own choosing; the value is the one of the bytes in memory,
// whatever the size, and however many blocks the sample takes.
TEST(HashFile, ReadFromTheFileItIsTheValueOfItsBytes) {
    WideTemp dir;
    // Sizes just below, at and just above multiples of 256, plus two larger ones; each is hashed
    // with three byte patterns.
    std::vector<size_t> sizes = {1, 255, 256, 257, 300, 511, 512, 513, 767, 768, 769, 1024, 2500, 70000};
    for (size_t size : sizes) {
        for (int kind = 0; kind < 3; ++kind) {
            // Varied bytes; a run of zeros that takes three blocks before the data; one value.
            Bytes bytes = kind == 0 ? Body(size, static_cast<unsigned>(size % 97)) : Bytes(size, kind == 1 ? 0 : 9);
            // Kind 1 is zeros up to two thirds of the size and non-zero values after that; kind 2
            // is one repeated value.
            if (kind == 1)
                for (size_t k = size * 2 / 3; k < size; ++k) bytes[k] = static_cast<unsigned char>(k % 200 + 1);
            SCOPED_TRACE(std::to_string(size) + " bytes, kind " + std::to_string(kind));
            // Hashing through the file must give the same value as hashing the same bytes in
            // memory.
            EXPECT_EQ(HashOf(dir, bytes), HashBytes(bytes.data(), bytes.size()));
        }
    }
}

TEST(HashFile, ShortLastBlockDependsOnlyOnTheFilesBytes) {
    WideTemp dir;
    // The same 300 bytes hashed after a file that leaves other bytes behind in memory.
    Bytes tail = Body(300, 1);
    unsigned long first = HashOf(dir, tail);
    // The result is ignored; this call only leaves different data behind before tail is hashed
    // again.
    HashOf(dir, Body(5000, 2));
    EXPECT_EQ(first, HashOf(dir, tail));
    // Past the data the sampled value stays as it is, so only a change that reaches an
    // exclusive-or point shows; byte 280 does (the short block holds bytes 268 to 299).
    Bytes changed = tail;
    changed[280] ^= 0x55;
    EXPECT_NE(first, HashOf(dir, changed));
}

TEST(TagText, TrimSpacesOnlyBlanks) {
    struct {
        const char* in;
        const char* out;
    } cases[] = {{"  a b  ", "a b"}, {"", ""}, {"    ", ""}, {"\tx\t", "\tx\t"}, {"x", "x"}, {" x", "x"}};
    for (auto& c : cases) {
        // Every input fits the 32-byte buffer, and TrimSpaces changes it in place.
        char buf[32];
        strcpy(buf, c.in);
        TrimSpaces(buf);
        EXPECT_STREQ(c.out, buf) << "from [" << c.in << "]";
    }
}

// The decision covers all three fields together. All-capital fields become title case, and so do
// all-lower-case ones ("x  y", "z"), while one lower-case field next to a capital one leaves every
// field unchanged ("hello world" with "ABBA", "SONG" with "the band"). A letter is raised only at
// the start or after a space, so in "my_song" only the first letter changes.
TEST(TagText, NormalizeDecidesOnceForAllThreeFields) {
    struct {
        const char* in[3];
        const char* out[3];
    } cases[] = {
        {{"HELLO WORLD", "THE BAND", "LIVE"}, {"Hello World", "The Band", "Live"}},
        {{"Track_01_Intro", "", ""}, {"Track 01 Intro", "", ""}},
        {{"my_song", "", ""}, {"My_song", "", ""}},
        {{"a_b", "c_d", ""}, {"A B", "C D", ""}},
        {{"hello world", "ABBA", ""}, {"hello world", "ABBA", ""}},  // mixed: left as it is
        {{"SONG", "the band", ""}, {"SONG", "the band", ""}},
        {{"1984", "", ""}, {"1984", "", ""}},
        {{"\xC9T\xC9", "", ""}, {"\xC9t\xC9", "", ""}},  // accented letters neither counted nor changed
        {{"x  y", "", "z"}, {"X  Y", "", "Z"}},
    };
    for (auto& c : cases) {
        // Every field buffer has kTagTextSize bytes, and that size is the limit passed for each
        // field.
        char f[3][kTagTextSize];
        for (int i = 0; i < 3; ++i) strcpy(f[i], c.in[i]);
        NormalizeTagText(f[0], f[1], f[2], kTagTextSize);
        for (int i = 0; i < 3; ++i) EXPECT_STREQ(c.out[i], f[i]) << "field " << i << " of " << c.in[0];
    }
}

struct Parsed {
    TagReadResult result;
    TagFields f;
};

// p.f starts with default fields, so anything the parser does not set reads as empty text or track
// -1.
Parsed Parse(const Bytes& trailer) {
    Parsed p;
    p.result = ParseId3v1(trailer.data(), trailer.size(), p.f);
    return p;
}

TEST(Id3v1, VersionsTrackAndGenre) {
    // With track -1 the comment takes all 30 bytes and no track is read. The genre byte comes back
    // as its decimal text.
    Parsed v1 = Parse(Id3v1({"HELLO WORLD", "THE BAND", "LIVE", "1999", "012345678901234567890123456789", -1, 17}));
    EXPECT_EQ(kTagFound, v1.result);
    EXPECT_EQ("HELLO WORLD", v1.f.title);
    EXPECT_EQ("THE BAND", v1.f.artist);
    EXPECT_EQ("LIVE", v1.f.album);
    EXPECT_EQ("1999", v1.f.year);
    EXPECT_EQ(-1, v1.f.track);
    EXPECT_EQ("17", v1.f.genre);

    Parsed v11 = Parse(Id3v1({"Song", "Band", "Album", "2001", "short comment", 5, 8}));
    EXPECT_EQ(kTagFound, v11.result);
    EXPECT_EQ(5, v11.f.track);
    EXPECT_EQ("8", v11.f.genre);

    // Fields fill all 30 bytes: no end mark inside the tag.
    Parsed full = Parse(Id3v1({"T23456789012345678901234567890", "A23456789012345678901234567890",
                               "B23456789012345678901234567890", "2020", "", 255, 0}));
    EXPECT_EQ("T23456789012345678901234567890", full.f.title);
    EXPECT_EQ("A23456789012345678901234567890", full.f.artist);
    // The track byte is read unsigned, so 255 stays 255.
    EXPECT_EQ(255, full.f.track);

    // Padding blanks go; a blank title leaves the title to the next source.
    Parsed blank = Parse(Id3v1({"      ", "  Artist  ", " Album", "1980", "", 3, 2}));
    EXPECT_EQ(kTagFound, blank.result);
    EXPECT_EQ("", blank.f.title);
    EXPECT_EQ("Artist", blank.f.artist);
    EXPECT_EQ("Album", blank.f.album);
    EXPECT_EQ("1980", blank.f.year);
    EXPECT_EQ("2", blank.f.genre);
    EXPECT_EQ(3, blank.f.track);
}

TEST(Id3v1, MalformedTrailersReadNothingOrStayInTheirFields) {
    Bytes noTag = Id3v1({"Title", "Artist", "", "", "", -1, 1});
    // Changing the mark makes the trailer absent, and none of its fields reach p.f.
    noTag[0] = 'T', noTag[1] = 'A', noTag[2] = 'X';
    Parsed p = Parse(noTag);
    EXPECT_EQ(kTagAbsent, p.result);
    EXPECT_EQ("", p.f.artist);
    EXPECT_EQ(-1, p.f.track);

    EXPECT_EQ(kTagAbsent, Parse(Bytes(128, 0xFF)).result);

    // "TAG" followed by 0xFF everywhere: 30 letters, each two bytes in UTF-8; no track; a
    // genre number past the seeded list, which is no genre.
    Bytes tagFF(128, 0xFF);
    memcpy(tagFF.data(), "TAG", 3);
    Parsed t = Parse(tagFF);
    EXPECT_EQ(kTagFound, t.result);
    EXPECT_EQ(60u, t.f.title.size());
    EXPECT_EQ("\xC3\xBF", t.f.title.substr(0, 2));
    // The 4-byte year also doubles to 8 bytes in UTF-8. YearNumber reads 0 from it because it
    // starts with no digit.
    EXPECT_EQ(8u, t.f.year.size());
    EXPECT_EQ(-1, t.f.track);
    EXPECT_EQ(0, YearNumber(t.f.year.c_str()));
    TagValues v;
    // The file title is empty here; the check is only that the genre becomes id 0 with no name to
    // keep.
    ToTagValues(t.f, "", v);
    EXPECT_EQ(0, v.genre);
    EXPECT_STREQ("", v.genreName);

    // A buffer shorter than a whole trailer is absent even when it starts with the mark.
    EXPECT_EQ(kTagAbsent, Parse(Bytes{'T', 'A', 'G', 'x'}).result);
}

TEST(TagText, YearNumber) {
    EXPECT_EQ(1999, YearNumber("1999"));
    // Leading blanks are skipped and reading stops at the first non-digit, so "  87x" gives 87;
    // with no digit the result is 0.
    EXPECT_EQ(87, YearNumber("  87x"));
    EXPECT_EQ(0, YearNumber("abcd"));
    EXPECT_EQ(0, YearNumber(""));
}

TEST(TitleFromFileName, NameWithoutExtensionInUtf8) {
    struct {
        const wchar_t* path;
        const char* title;
    } cases[] = {
        {L"C:\\m\\my_song.mp3", "my_song"}, {L"C:\\m\\a.b.wav", "a.b"},  {L"C:\\m\\noext", "noext"},
        {L"C:\\m.d\\song", "song"},        {L"plain.mp3", "plain"},
        {L"C:\\m\\Se\x00F1or \x6F22.mp3", "Se\xC3\xB1or \xE6\xBC\xA2"},
    };
    // Only the final path part counts, cut at its last dot: a dot in a folder name never cuts the
    // title, and a name without a dot is kept whole.
    for (auto& c : cases) EXPECT_EQ(c.title, TitleFromFileName(c.path));
    // A name longer than the title buffer is cut, never inside a character: 300 two-byte
    // letters leave 127 of them.
    EXPECT_EQ(255u, TitleFromFileName((L"C:\\m\\" + std::wstring(400, L'x') + L".mp3").c_str()).size());
    EXPECT_EQ(254u, TitleFromFileName((L"C:\\m\\" + std::wstring(300, L'\x00E9') + L".mp3").c_str()).size());
}

struct FileCase {
    const wchar_t* name;
    Bytes bytes;
    bool video;
    // False means PrepareScannedFile must refuse the file; the text expectations may then be null.
    bool stored;
    const char* title;
    const char* artist;
    const char* album;
    int year;
    int track;
    int genre;
};

TEST(PrepareScannedFile, TagsFileNamesAndUnstorableFiles) {
    WideTemp dir;
    const Bytes body = Body(3000, 11);
    FileCase cases[] = {
        {L"Track_01_Intro.mp3", body, false, true, "Track 01 Intro", "", "", 0, -1, 0},
        {L"my_song.mp3", Body(3000, 12), false, true, "My_song", "", "", 0, -1, 0},
        {L"hello.mp3", Concat(Body(3000, 13), Id3v1({"HELLO WORLD", "THE BAND", "LIVE", "1999", "", 5, 17})), false,
         true, "Hello World", "The Band", "Live", 1999, 5, 17},
        {L"upper.MP3",
         Concat(Body(3000, 14), Id3v1({"Mixed Case", "x", "", " 204", "a comment that fills 30 bytes.", -1, 3})),
         false, true, "Mixed Case", "x", "", 204, -1, 3},
        {L"blank_title.mp3", Concat(Body(3000, 15), Id3v1({"   ", "Some Artist", "Some Album", "1977", "", 2, 9})),
         false, true, "blank_title", "Some Artist", "Some Album", 1977, 2, 9},
        // ID3v1 trailers are read from MP3 files only.
        {L"tagged.wav", Concat(Body(3000, 16), Id3v1({"Ignored", "Nobody", "", "1999", "", 1, 1})), false, true,
         "Tagged", "", "", 0, -1, 0},
        {L"clip.avi", Body(5000, 17), true, true, "Clip", "", "", 0, -1, 0},
        // A modern tag's fields win, ID3v1 fills the rest.
        {L"both.mp3",
         Concat(Concat(Id3v2Tag(4, Join({Frame(4, "TIT2", TextBody(3, Text("A title longer than thirty bytes here"))),
                                         Frame(4, "TRCK", TextBody(3, Text("9/10"))),
                                         Frame(4, "TCON", TextBody(3, Text("(24)")))})),
                       Body(3000, 18)),
                Id3v1({"A title longer than thirty byt", "V1 ARTIST", "V1 ALBUM", "1999", "", 5, 17})),
         false, true, "A title longer than thirty bytes here", "V1 ARTIST", "V1 ALBUM", 1999, 9, 24},
        // Text frames behind a picture far past the first kilobytes read, and a title in UTF-16.
        {L"picture.mp3",
         Concat(Id3v2Tag(3, Join({Frame(3, "APIC", Body(60000, 25)),
                                  Frame(3, "TIT2", TextBody(1, Join({{0xFF, 0xFE}, Utf16("After the picture")}))),
                                  Frame(3, "TALB", TextBody(0, Text("Album")))})),
                Body(3000, 26)),
         false, true, "After the picture", "", "Album", 0, -1, 0},
        {L"song.wma",
         Concat(AsfHeader({AsfContent("Se\xF1or Flamingos Adieu", "Kaizers Orchestra"),
                           AsfExtended({AsfAttribute("WM/AlbumTitle", 0, AsfString("Live at Vega")),
                                        AsfAttribute("WM/Year", 0, AsfString("2006")),
                                        AsfAttribute("WM/TrackNumber", 3, Le(6, 4))})}),
                Body(3000, 19)),
         false, true, "Se\xC3\xB1or Flamingos Adieu", "Kaizers Orchestra", "Live at Vega", 2006, 6, 0},
        {L"backup.wav",
         Join({Text("RIFF"), Le(4 + 8 + 3000 + 8 + 30, 4), Text("WAVE"), Chunk("data", Body(3000, 20)),
               Chunk("LIST", Join({Text("INFO"), Chunk("INAM", InfoText("full")), Chunk("IART", InfoText("the artist"))}))}),
         false, true, "Full", "The Artist", "", 0, -1, 0},
        // A video's title may come from its tag.
        {L"tagged.avi",
         Join({Text("RIFF"), Le(4 + 8 + 5000 + 8 + 18, 4), Text("AVI "), Chunk("LIST", Join({Text("INFO"), Chunk("INAM", InfoText("Road Movie"))})),
               Chunk("movi", Body(5000, 21))}),
         true, true, "Road Movie", "", "", 0, -1, 0},
        {L"tiny.mp3", Bytes{1, 2, 3, 4, 5}, false, true, "Tiny", "", "", 0, -1, 0},
        {L"empty.mp3", Bytes(), false, false, nullptr, nullptr, nullptr, 0, 0, 0},
    };
    // In both.mp3 the ID3v2 frames give the title, track 9 from "9/10" and genre 24 from "(24)".
    // The ID3v1 trailer then fills only the artist, album and year, and its own title, track 5 and
    // genre 17 are dropped. In tagged.wav the ID3v1 trailer is never read, so the title comes from
    // the file name.
    for (FileCase& c : cases) {
        SCOPED_TRACE(NarrowUtf8(c.name));
        ASSERT_TRUE(WriteBytes(dir.File(c.name), c.bytes));
        ScannedFile f;
        // Folder and name are passed separately; f.path joins them with a backslash in UTF-8, as
        // checked below.
        const PrepareResult result = PrepareScannedFile(dir.Path().c_str(), c.name, c.video, f);
        const bool ok = result == PrepareResult::kReady;
        ASSERT_EQ(c.stored, ok);
        if (!ok) {
            EXPECT_EQ(PrepareResult::kEmpty, result);  // the only unstorable case here
            continue;
        }
        // The expected texts already include normalization: the RIFF INFO texts "full" and "the
        // artist" come back as "Full" and "The Artist".
        EXPECT_STREQ(c.title, f.tags.title);
        EXPECT_STREQ(c.artist, f.tags.artist);
        EXPECT_STREQ(c.album, f.tags.album);
        EXPECT_EQ(c.year, YearNumber(f.tags.year));
        EXPECT_EQ(c.track, f.tags.track);
        EXPECT_EQ(c.genre, f.tags.genre);
        EXPECT_EQ(dir.Folder().Path() + "\\" + NarrowUtf8(c.name), f.path);
        // Each stored case here must have a non-zero hash.
        EXPECT_NE(0ul, f.hash);
    }
    ScannedFile f;
    // A missing file, a null folder, a null name and an empty folder are all reported as
    // unreadable, not as empty or too long.
    EXPECT_EQ(PrepareResult::kUnreadable, PrepareScannedFile(dir.Path().c_str(), L"missing.mp3", false, f));
    EXPECT_EQ(PrepareResult::kUnreadable, PrepareScannedFile(nullptr, L"x.mp3", false, f));
    EXPECT_EQ(PrepareResult::kUnreadable, PrepareScannedFile(dir.Path().c_str(), nullptr, false, f));
    EXPECT_EQ(PrepareResult::kUnreadable, PrepareScannedFile(L"", L"x.mp3", false, f));
}

TEST(PrepareScannedFile, FileOpenElsewhereForWritingIsNotStored) {
    WideTemp dir;
    std::wstring path = dir.File(L"busy.mp3");
    ASSERT_TRUE(WriteBytes(path, Body(2000, 21)));
    // This handle is opened with no sharing, so the scanner's own open for reading fails until it
    // is closed.
    HANDLE writer = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, writer);
    ScannedFile f;
    EXPECT_EQ(PrepareResult::kUnreadable, PrepareScannedFile(dir.Path().c_str(), L"busy.mp3", false, f));
    CloseHandle(writer);
    EXPECT_EQ(PrepareResult::kReady, PrepareScannedFile(dir.Path().c_str(), L"busy.mp3", false, f));
}

TEST(PrepareScannedFile, PathsThatDoNotFitAreNotStored) {
    WideTemp dir;
    // A folder near the limit: the audio path (259 bytes) no longer fits, the video one does.
    std::wstring folder = dir.Path() + L"\\" + std::wstring(199 - dir.Path().size(), L'd');
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    std::wstring name = std::wstring(260 - folder.size() - 1 - 4, L'n') + L".mp3";
    ASSERT_TRUE(WriteBytes(folder + L"\\" + name, Body(1000, 22)));
    ScannedFile f;
    EXPECT_EQ(PrepareResult::kPathTooLong, PrepareScannedFile(folder.c_str(), name.c_str(), false, f));
    std::wstring shorter = name.substr(1);
    ASSERT_TRUE(WriteBytes(folder + L"\\" + shorter, Body(1000, 23)));
    EXPECT_EQ(PrepareResult::kReady, PrepareScannedFile(folder.c_str(), shorter.c_str(), false, f));
    // The test counts on every character here being a single UTF-8 byte.
    EXPECT_EQ(folder.size() + 1 + shorter.size(), strlen(f.path));
    // The limit is in bytes of UTF-8: 30 two-byte letters no longer fit, 20 do.
    for (int letters : {30, 20}) {
        // With the 201 characters of folder and backslash, 30 two-byte letters plus ".mp3" make
        // 265 bytes and fail. 20 letters make 245 bytes and pass. The 30-letter path is only 235
        // characters long, so the limit is on bytes.
        std::wstring accented = std::wstring(static_cast<size_t>(letters), L'\x00E9') + L".mp3";
        ASSERT_TRUE(WriteBytes(folder + L"\\" + accented, Body(1000, 24u + static_cast<unsigned>(letters))));
        EXPECT_EQ(letters == 20 ? PrepareResult::kReady : PrepareResult::kPathTooLong,
                  PrepareScannedFile(folder.c_str(), accented.c_str(), false, f));
    }
}

TEST(PrepareScannedFile, NamesAreStoredInUtf8AsTheyAre) {
    WideTemp dir;
    const wchar_t* name = L"\x6F22\x5B57 \x0436 song.mp3";  // letters no Western code page has
    ASSERT_TRUE(WriteBytes(dir.File(name), Body(2000, 31)));
    ScannedFile f;
    ASSERT_EQ(PrepareResult::kReady, PrepareScannedFile(dir.Path().c_str(), name, false, f));
    EXPECT_EQ(NarrowUtf8(dir.Path() + L"\\" + name), f.path);
    // Widening the stored path back must open the same file, and that file's hash must equal the
    // one stored.
    HANDLE h = CreateFileW(WidenUtf8(f.path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, h) << f.path;
    EXPECT_EQ(f.hash, HashFile(h));
    CloseHandle(h);
    // Only the all-lower-case plain word is raised, to "Song"; the other letters stay as they are.
    EXPECT_EQ(NarrowUtf8(L"\x6F22\x5B57 \x0436 Song"), f.tags.title);

    // Quotes and percent signs are kept as they are.
    ASSERT_TRUE(WriteBytes(dir.File(L"it's 100% 'live'.mp3"), Body(2000, 32)));
    ASSERT_EQ(PrepareResult::kReady, PrepareScannedFile(dir.Path().c_str(), L"it's 100% 'live'.mp3", false, f));
    // Title case raises only the first letter and letters after a space, so the letters after the
    // apostrophe and the quote stay lower case.
    EXPECT_STREQ("It's 100% 'live'", f.tags.title);
}

}  // namespace
