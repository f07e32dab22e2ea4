// A rescan that skips the files listed as they were last seen leaves the library exactly as
// a rescan that reads every file: both run on copies of one library over one tree, after
// each kind of change a library meets between two scans, and their files are compared.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "base/MessageBoxCapture.h"
#include "base/Text.h"
#include "library/LibraryStore.h"
#include "library/tests/DbQuery.h"
#include "scanner/MediaFiles.h"
#include "scanner/Scanner.h"
#include "scanner/tests/ScannerTestSupport.h"
#include "scanner/tests/TestFiles.h"

namespace {

constexpr DWORD kWalkTimeoutMs = 60000;

// The tree: root R with A (four songs), A\Sub (two, a library root of its own), B (three
// songs, a copy of A\01.mp3 that shares its record, and a video).
constexpr int kFilesInTree = 11;
constexpr int kCopies = 2;  // A\01.mp3 and B\dup.mp3: one record, whose path each scan rewrites

Bytes Song(const char* title, unsigned seed) {
    return Concat(Body(3000, seed), Id3v1({title, "Band", "Album", "2001", "", 1, 12}));
}

bool WriteSong(const std::wstring& path, const char* title, unsigned seed) {
    return WriteBytes(path, Song(title, seed));
}

bool GetWriteTime(const std::wstring& path, FILETIME& time) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return false;
    time = data.ftLastWriteTime;
    return true;
}

bool SetWriteTime(const std::wstring& path, const FILETIME& time) {
    HANDLE h = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const bool ok = SetFileTime(h, nullptr, nullptr, &time) != FALSE;
    CloseHandle(h);
    return ok;
}

FILETIME Later(FILETIME time, unsigned seconds) {
    ULARGE_INTEGER t;
    t.LowPart = time.dwLowDateTime;
    t.HighPart = time.dwHighDateTime;
    t.QuadPart += 10000000ull * seconds;
    return {t.LowPart, t.HighPart};
}

struct Tree {
    WideTemp temp;
    std::wstring R() const { return temp.Path(); }
    std::wstring A() const { return R() + L"\\A"; }
    std::wstring Sub() const { return A() + L"\\Sub"; }
    std::wstring B() const { return R() + L"\\B"; }

    bool Make() {
        bool ok = CreateDirectoryW(A().c_str(), nullptr) && CreateDirectoryW(Sub().c_str(), nullptr) &&
                  CreateDirectoryW(B().c_str(), nullptr);
        for (unsigned i = 1; i <= 4; ++i)
            ok = ok && WriteSong(A() + L"\\0" + std::to_wstring(i) + L".mp3", Title('A', i).c_str(), i);
        for (unsigned i = 1; i <= 2; ++i)
            ok = ok && WriteSong(Sub() + L"\\0" + std::to_wstring(i) + L".mp3", Title('S', i).c_str(), 10 + i);
        for (unsigned i = 1; i <= 3; ++i)
            ok = ok && WriteSong(B() + L"\\0" + std::to_wstring(i) + L".mp3", Title('B', i).c_str(), 20 + i);
        ok = ok && CopyFileW((A() + L"\\01.mp3").c_str(), (B() + L"\\dup.mp3").c_str(), FALSE);
        ok = ok && WriteBytes(B() + L"\\clip.avi", Body(5000, 40));
        return ok;
    }
    static std::string Title(char folder, unsigned i) {
        char text[16];
        snprintf(text, sizeof text, "%c0%u Song", folder, i);
        return text;
    }
};

// A library file in a data folder of its own, with a Scanner for it while it is open.
class Library {
public:
    explicit Library(const std::string& folder) : store_(folder.c_str()) { store_.OpenAll(); }
    LibraryStore& Store() { return store_; }
    // Walks the folder as a rescan does (or as a new folder, flag 1) and waits for the end;
    // the last counts the screen was shown and the media files opened meanwhile.
    void Walk(int flag, const std::wstring& folder) {
        ReportWindow report;
        const unsigned long opened = MediaFilesOpened();
        {
            Scanner scanner(report.Get(), &store_);
            scanner.RequestFolder(flag, folder.c_str());
            ASSERT_TRUE(PumpUntil([&] { return !scanner.IsBusy(); }, kWalkTimeoutMs));
        }
        ASSERT_FALSE(report.counts.empty());
        counts = report.counts.back();
        filesOpened = MediaFilesOpened() - opened;
    }
    void Collect() {
        ReportWindow report;
        Scanner scanner(report.Get(), &store_);
        scanner.RequestCollect();
        ASSERT_TRUE(PumpUntil([&] { return !scanner.IsBusy(); }, kWalkTimeoutMs));
    }
    int RowOf(const std::wstring& path) {
        return atoi(Scalar(store_.UserDb(), "SELECT m.id FROM Tmedia m JOIN Tfile f ON f.id = m.file WHERE f.val = '" +
                                                NarrowUtf8(path) + "'")
                        .c_str());
    }

    std::pair<unsigned long, unsigned long> counts;
    unsigned long filesOpened = 0;

private:
    LibraryStore store_;
};

// Every row of every table of the library file but the notes, sorted; and the notes apart.
std::string Dump(const std::string& file, bool notes) {
    SqliteConnection db;
    if (sqlite3_open_v2(file.c_str(), db.Put(), SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return "<no file>";
    std::string out;
    for (const auto& table : Query(db.Get(), "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
        if ((table[0] == "Tseen") != notes) continue;
        std::vector<std::string> lines;
        for (const auto& row : Query(db.Get(), "SELECT * FROM " + table[0])) {
            std::string line;
            for (const std::string& cell : row) line += cell + "|";
            lines.push_back(line);
        }
        std::sort(lines.begin(), lines.end());
        out += "== " + table[0] + "\n";
        for (const std::string& line : lines) out += line + "\n";
    }
    return out;
}

struct Change {
    const char* name;
    // Changes the tree, or the library it is given open, after the first scan.
    std::function<void(Tree&, Library&)> apply;
    unsigned long filesOpened;  // by the rescan that skips: what it could not skip
    bool sameAsFull;            // false only where the skip cannot know
};

const Change kChanges[] = {
    {"nothing changed", [](Tree&, Library&) {}, kCopies, true},
    {"a file retagged in place: same size, new time",
     [](Tree& t, Library&) {
         const std::wstring path = t.A() + L"\\02.mp3";
         FILETIME before;
         ASSERT_TRUE(GetWriteTime(path, before));
         ASSERT_TRUE(WriteSong(path, "A02 Sung", 2));
         ASSERT_TRUE(SetWriteTime(path, Later(before, 60)));
     },
     kCopies + 1, true},
    {"a file moved",
     [](Tree& t, Library&) { ASSERT_TRUE(MoveFileW((t.A() + L"\\04.mp3").c_str(), (t.B() + L"\\04.mp3").c_str())); },
     kCopies + 1, true},
    {"a file renamed",
     [](Tree& t, Library&) { ASSERT_TRUE(MoveFileW((t.A() + L"\\02.mp3").c_str(), (t.A() + L"\\two.mp3").c_str())); },
     kCopies + 1, true},
    {"a file deleted", [](Tree& t, Library&) { ASSERT_TRUE(DeleteFileW((t.A() + L"\\02.mp3").c_str())); }, kCopies,
     true},
    {"a file added", [](Tree& t, Library&) { ASSERT_TRUE(WriteSong(t.A() + L"\\05.mp3", "A05 Song", 5)); }, kCopies + 1,
     true},
    {"a record removed by the user",
     [](Tree& t, Library& l) {
         MediaRecordPtr record(l.Store().ReadRecord(l.RowOf(t.A() + L"\\02.mp3")));
         ASSERT_TRUE(record);
         l.Store().DeleteRecord(record.Get());
     },
     kCopies + 1, true},
    {"a title removed from the library with the remove dialog",
     [](Tree& t, Library& l) {
         MediaRecordPtr record(l.Store().ReadRecord(l.RowOf(t.A() + L"\\02.mp3")));
         ASSERT_TRUE(record);
         record->invalid = 1;
         ASSERT_EQ(0, l.Store().StoreRecordState(record.Get()));
     },
     kCopies, true},
    // Its titles belong to the root around it now.
    {"a folder removed from the library",
     [](Tree& t, Library& l) { ASSERT_EQ(1, l.Store().RemoveRoot(t.Sub().c_str())); }, kCopies + 2, true},
    {"a folder removed, then Clean database",
     [](Tree& t, Library& l) {
         ASSERT_EQ(1, l.Store().RemoveRoot(t.Sub().c_str()));
         l.Collect();
     },
     kCopies + 2, true},
    // B becomes a root of its own and Sub's root a new id: the files of both change root.
    {"a folder removed and added again",
     [](Tree& t, Library& l) {
         ASSERT_EQ(1, l.Store().RemoveRoot(t.Sub().c_str()));
         ASSERT_EQ(1, l.Store().AddRoot(t.B().c_str()));  // takes the free id
         ASSERT_EQ(1, l.Store().AddRoot(t.Sub().c_str()));
     },
     kCopies + 6, true},
    {"Delete database", [](Tree&, Library& l) { ASSERT_EQ(1, l.Store().DeleteLibrary()); }, kFilesInTree, true},
    {"a library written before the notes were kept",
     [](Tree&, Library& l) {
         ASSERT_EQ(SQLITE_OK, sqlite3_exec(l.Store().UserDb(), "DROP TABLE Tseen;", nullptr, nullptr, nullptr));
     },
     kFilesInTree, true},
    // Other bytes under the same size and time: only reading the file could tell. The skip
    // keeps the record of the bytes it last read, until the file's time changes.
    {"a file replaced by one of the same size and time",
     [](Tree& t, Library&) {
         const std::wstring path = t.A() + L"\\03.mp3";
         FILETIME before;
         ASSERT_TRUE(GetWriteTime(path, before));
         ASSERT_TRUE(WriteSong(path, "A03 Other", 33));
         ASSERT_TRUE(SetWriteTime(path, before));
     },
     kCopies, false},
};

TEST(Rescan, SkippingUnchangedFilesLeavesTheLibraryAsReadingThemAll) {
    MessageBoxCapture boxes;
    for (const Change& change : kChanges) {
        SCOPED_TRACE(change.name);
        Tree tree;
        ASSERT_TRUE(tree.Make());
        TempFolder data, skipping, reading;
        {
            Library first(data.Path());
            ASSERT_EQ(1, first.Store().AddRoot(tree.R().c_str()));
            ASSERT_EQ(1, first.Store().AddRoot(tree.Sub().c_str()));
            first.Walk(1, tree.R());
            ASSERT_EQ(kFilesInTree, static_cast<int>(first.filesOpened));
            ASSERT_NO_FATAL_FAILURE(change.apply(tree, first));
        }
        const std::string file = data.File("Tunedeck.sql");
        ASSERT_TRUE(CopyFileA(file.c_str(), skipping.File("Tunedeck.sql").c_str(), FALSE));
        ASSERT_TRUE(CopyFileA(file.c_str(), reading.File("Tunedeck.sql").c_str(), FALSE));

        Library skip(skipping.Path());
        skip.Walk(0, tree.R());
        Library full(reading.Path());
        sqlite3_exec(full.Store().UserDb(), "DELETE FROM Tseen;", nullptr, nullptr, nullptr);
        full.Walk(0, tree.R());
        EXPECT_EQ(change.filesOpened, skip.filesOpened);

        const std::string skipped = Dump(skipping.File("Tunedeck.sql"), false);
        const std::string read = Dump(reading.File("Tunedeck.sql"), false);
        if (change.sameAsFull) {
            EXPECT_EQ(full.counts, skip.counts) << "added, updated";
            EXPECT_EQ(read, skipped);
            // The next rescan knows as much: every note the reading rescan made is there
            // (beside notes of files gone, which no file matches).
            std::istringstream notes(Dump(reading.File("Tunedeck.sql"), true));
            const std::string skippedNotes = Dump(skipping.File("Tunedeck.sql"), true);
            for (std::string line; std::getline(notes, line);)
                EXPECT_NE(std::string::npos, skippedNotes.find(line + "\n")) << line;
        } else {
            // The new file counts as added only where it was read.
            EXPECT_EQ(std::make_pair(full.counts.first - 1, full.counts.second + 1), skip.counts);
            EXPECT_NE(read, skipped);
            const char* other = "SELECT count(*) FROM Ttitle WHERE val = 'A03 Other'";
            EXPECT_EQ("0", Scalar(skip.Store().UserDb(), other));
            EXPECT_EQ("1", Scalar(full.Store().UserDb(), other));
        }
    }
    EXPECT_EQ(0u, boxes.Count());
}

}  // namespace
