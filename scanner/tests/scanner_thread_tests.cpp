// The Scanner on its own thread, reporting to a hidden window of the test's thread and
// storing into a real library file, read back with a connection of the test's own.
#include "base/Handles.h"
#include "base/MessageBoxCapture.h"
#include "library/LibraryStore.h"
#include "library/tests/DbQuery.h"
#include "library/tests/PowerCutVfs.h"
#include "scanner/MediaFiles.h"
#include "scanner/ScanBatch.h"
#include "scanner/Scanner.h"
#include "scanner/tests/ScannerTestSupport.h"
#include "scanner/tests/TagBytes.h"
#include "scanner/tests/TestFiles.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

namespace {

constexpr DWORD kWalkTimeoutMs = 120000;

struct Library {
    TempFolder data;
    LibraryStore store{data.Path().c_str()};
    Library() { store.OpenAll(); }
    sqlite3* Db() { return store.UserDb(); }
    void AddRoot(const std::wstring& folder) {
        SqlText sql(sqlite3_mprintf("INSERT INTO Troot(val) VALUES('%q');", NarrowUtf8(folder).c_str()));
        ASSERT_EQ(SQLITE_OK, sqlite3_exec(Db(), sql.Get(), nullptr, nullptr, nullptr));
    }
    int Titles() { return atoi(Scalar(Db(), "SELECT count(*) FROM Tmedia WHERE id > 0").c_str()); }
};

bool WaitIdle(Scanner& scanner, DWORD timeoutMs = kWalkTimeoutMs) {
    return PumpUntil([&] { return !scanner.IsBusy(); }, timeoutMs);
}

// Every stored title with its texts, by stored path.
struct Row {
    std::string id, hash, title, artist, album, year, track, genre, root, rating;
};
std::map<std::string, Row> Rows(sqlite3* db) {
    std::map<std::string, Row> rows;
    for (auto& r : Query(db,
                         "SELECT f.val, m.id, m.hash, t.val, a.val, al.val, y.val, m.track, m.genre, m.root, m.rating "
                         "FROM Tmedia m JOIN Tfile f ON f.id = m.file LEFT JOIN Ttitle t ON t.id = m.title "
                         "LEFT JOIN Tartist a ON a.id = m.artist LEFT JOIN Talbum al ON al.id = m.album "
                         "LEFT JOIN Tyear y ON y.id = m.year WHERE m.id > 0"))
        rows[r[0]] = {r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8], r[9], r[10]};
    return rows;
}

// A file handed to the library as the Scanner thread hands it: prepared, then stored.
bool StoreFile(LibraryStore* store, const std::wstring& folder, const wchar_t* name, bool video) {
    ScannedFile file;
    return PrepareScannedFile(folder.c_str(), name, video, file) == PrepareResult::kReady &&
           StoreScannedMedia(store, file, video) == 1;
}

TEST(IdentifyFile, StoresTagsAndAnswersWhetherTheTitleWasKnown) {
    WideTemp music;
    const std::wstring folder = music.Path();
    ASSERT_TRUE(WriteBytes(folder + L"\\hello.mp3",
                           Concat(Body(3000, 1), Id3v1({"HELLO WORLD", "THE BAND", "LIVE", "1999", "", 5, 17}))));
    ASSERT_TRUE(WriteBytes(folder + L"\\clip.avi", Body(5000, 2)));
    ASSERT_TRUE(WriteBytes(folder + L"\\empty.mp3", Bytes()));
    Library lib;
    lib.AddRoot(folder);

    EXPECT_FALSE(StoreFile(&lib.store, folder, L"hello.mp3", false));
    EXPECT_FALSE(StoreFile(&lib.store, folder, L"clip.avi", true));
    EXPECT_FALSE(StoreFile(&lib.store, folder, L"empty.mp3", false));
    ScannedFile noFolder;
    EXPECT_NE(PrepareResult::kReady, PrepareScannedFile(nullptr, L"hello.mp3", false, noFolder));
    EXPECT_FALSE(StoreFile(&lib.store, folder, nullptr, false));
    EXPECT_TRUE(StoreFile(&lib.store, folder, L"hello.mp3", false));  // known now

    std::map<std::string, Row> rows = Rows(lib.Db());
    ASSERT_EQ(2u, rows.size());
    const Row& song = rows[NarrowUtf8(folder + L"\\hello.mp3")];
    EXPECT_EQ("Hello World", song.title);
    EXPECT_EQ("The Band", song.artist);
    EXPECT_EQ("Live", song.album);
    EXPECT_EQ("1999", song.year);
    EXPECT_EQ("5", song.track);
    EXPECT_EQ("17", song.genre);
    const Row& clip = rows[NarrowUtf8(folder + L"\\clip.avi")];
    EXPECT_EQ("Clip", clip.title);
    EXPECT_EQ("Video", clip.artist);
    EXPECT_EQ("Video", clip.album);
    EXPECT_EQ("-1", clip.track);
    EXPECT_EQ(Scalar(lib.Db(), "SELECT id FROM Troot"), clip.root);
}

// Genres by name: a seeded name takes the seeded row, a name of the file's own gets one row
// (static 0) that every file naming it shares, and the clean-up drops it with its last title.
TEST(IdentifyFile, GenresOfTheirOwnGetOneRowEach) {
    WideTemp music;
    const std::wstring folder = music.Path();
    auto tagged = [&](const wchar_t* name, const char* genre, unsigned seed) {
        const Bytes tag = Id3v2Tag(4, Join({Frame(4, "TIT2", TextBody(3, Text(NarrowUtf8(name)))),
                                            Frame(4, "TCON", TextBody(3, Text(genre)))}));
        ASSERT_TRUE(WriteBytes(folder + L"\\" + name + L".mp3", Concat(tag, Body(3000, seed))));
    };
    tagged(L"one", "Synthwave", 61);
    tagged(L"two", "Synthwave", 62);
    tagged(L"three", "ROCK", 63);
    tagged(L"four", "Se\xC3\xB1or Wave", 64);
    Library lib;
    lib.AddRoot(folder);
    for (const wchar_t* name : {L"one.mp3", L"two.mp3", L"three.mp3", L"four.mp3"})
        EXPECT_FALSE(StoreFile(&lib.store, folder, name, false));
    std::map<std::string, Row> rows = Rows(lib.Db());
    const Row& one = rows[NarrowUtf8(folder + L"\\one.mp3")];
    EXPECT_EQ(one.genre, rows[NarrowUtf8(folder + L"\\two.mp3")].genre);
    EXPECT_EQ("17", rows[NarrowUtf8(folder + L"\\three.mp3")].genre);
    EXPECT_EQ("Synthwave", Scalar(lib.Db(), ("SELECT val FROM Tgenre WHERE id=" + one.genre).c_str()));
    EXPECT_EQ("0", Scalar(lib.Db(), ("SELECT static FROM Tgenre WHERE id=" + one.genre).c_str()));
    EXPECT_GE(atoi(one.genre.c_str()), 148);
    const std::string four = rows[NarrowUtf8(folder + L"\\four.mp3")].genre;
    EXPECT_EQ("Se\xC3\xB1or Wave", Scalar(lib.Db(), ("SELECT val FROM Tgenre WHERE id=" + four).c_str()));
    EXPECT_EQ("2", Scalar(lib.Db(), "SELECT count(*) FROM Tgenre WHERE static=0"));

    // Both titles of the genre gone: the clean-up drops its row, and the seeded rows stay.
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(lib.Db(), ("DELETE FROM Tmedia WHERE genre=" + one.genre).c_str(), nullptr,
                                      nullptr, nullptr));
    lib.store.RemoveOrphans();
    EXPECT_EQ("1", Scalar(lib.Db(), "SELECT count(*) FROM Tgenre WHERE static=0"));
    EXPECT_EQ("148", Scalar(lib.Db(), "SELECT count(*) FROM Tgenre WHERE static=1"));
}

ULONGLONG gBatchNow = 0;
ULONGLONG BatchClock() { return gBatchNow; }

// Files of several batches: what the batch stored becomes visible to another connection
// once the batch is a quarter of a second old, or when it is finished or dropped.
TEST(ScanBatch, CommitsWhenAQuarterSecondOldAndWhenFinished) {
    WideTemp music;
    const std::wstring folder = music.Path();
    const int kFiles = 6;
    for (int i = 0; i < kFiles; ++i) {
        std::string title = "Song " + std::to_string(i);
        ASSERT_TRUE(WriteBytes(folder + L"\\song" + std::to_wstring(i) + L".mp3",
                               Concat(Body(2000 + i, 40 + i), Id3v1({title.c_str(), "Band", "Album", "2001", "", i, 3}))));
    }
    Library lib;
    lib.AddRoot(folder);
    OtherConnection reader(lib.store.LibraryPath());
    auto visible = [&] { return atoi(Scalar(reader.Get(), "SELECT count(*) FROM Tmedia WHERE id > 0").c_str()); };

    struct Step {
        ULONGLONG at;  // clock when the file is stored
        int visibleAfter;
    };
    // The first batch opens at 1000 and is due at 1250; the second opens at 1300.
    const Step steps[] = {{1000, 0}, {1100, 0}, {1249, 0}, {1250, 4}, {1300, 4}, {1400, 0}};
    {
        ScanBatch batch(&lib.store, &BatchClock);
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            gBatchNow = steps[i].at;
            batch.Enter();
            EXPECT_FALSE(StoreFile(&lib.store, folder, (L"song" + std::to_wstring(i) + L".mp3").c_str(), false));
            batch.Checkpoint();
            EXPECT_EQ(steps[i].visibleAfter, visible());
        }
        batch.Finish();
        EXPECT_EQ(5, visible());
        gBatchNow = steps[5].at;
        batch.Enter();
        EXPECT_FALSE(StoreFile(&lib.store, folder, L"song5.mp3", false));
        EXPECT_EQ(5, visible());
    }
    EXPECT_EQ(kFiles, visible());
    EXPECT_EQ(kFiles, lib.Titles());
}

// While the Scanner holds its batch it sends its count report to a window of this thread.
// Library writes of this thread meanwhile wait for the batch's commit, answering the
// reports as they wait; none of them may wait for its busy timeout.
TEST(ScannerThread, UserWritesDuringAWalkWaitOnlyForTheNextCommit) {
    WideTemp music;
    const std::wstring folder = music.Path();
    const int kFiles = 150;
    for (int i = 0; i < kFiles; ++i)
        ASSERT_TRUE(WriteBytes(folder + L"\\t" + std::to_wstring(i) + L".mp3", Body(3000, 100 + i)));
    Library lib;
    lib.AddRoot(folder);
    ReportWindow report;
    Scanner scanner(report.Get(), &lib.store);

    std::vector<ULONGLONG> waits;
    ULONGLONG lastWrite = 0;
    scanner.RequestFolder(1, folder.c_str());
    ASSERT_TRUE(PumpUntil(
        [&] {
            const ULONGLONG now = GetTickCount64();
            if (now - lastWrite >= 20) {
                std::wstring other = L"Z:\\elsewhere\\" + std::to_wstring(waits.size());
                EXPECT_EQ(1, lib.store.AddRoot(other.c_str()));
                lastWrite = GetTickCount64();
                waits.push_back(lastWrite - now);
            }
            return !scanner.IsBusy();
        },
        kWalkTimeoutMs));

    ASSERT_FALSE(waits.empty());
    ULONGLONG longest = 0;
    for (ULONGLONG w : waits) longest = w > longest ? w : longest;
    printf("[ scanner  ] %zu writes during the walk, the longest waited %llu ms\n", waits.size(), longest);
    // A transaction held across the walk, or a scanner that never gives way, keeps the writer
    // out for the whole walk or its 102 busy runs; a loaded machine's scheduling stays well
    // inside a few busy timeouts.
    EXPECT_LT(longest, static_cast<ULONGLONG>(4 * kUserBusyTimeoutMs));
    EXPECT_EQ(std::make_pair(static_cast<unsigned long>(kFiles), 0ul), report.counts.back());
    EXPECT_EQ(std::make_pair(0ul, 0ul), report.counts.front());
    EXPECT_EQ(kFiles, lib.Titles());
    EXPECT_EQ(std::to_string(waits.size() + 1), Scalar(lib.Db(), "SELECT count(*) FROM Troot"));
}

// Each count report is a round trip to this thread: while files are handled, two never
// come within the interval, and every walk ends with its exact counts.
TEST(ScannerThread, CountReportsKeepTheirIntervalAndEndExact) {
    WideTemp music;
    const std::wstring root = music.Path();
    const int kFolders = 3, kPerFolder = 50;
    const unsigned long kFiles = kFolders * kPerFolder;
    for (int f = 0; f < kFolders; ++f) {
        const std::wstring folder = root + L"\\Album" + std::to_wstring(f);
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
        for (int i = 0; i < kPerFolder; ++i)
            ASSERT_TRUE(WriteBytes(folder + L"\\t" + std::to_wstring(i) + L".mp3", Body(2000, 7 + f * kPerFolder + i)));
    }
    Library lib;
    lib.AddRoot(root);
    ReportWindow report;
    Scanner scanner(report.Get(), &lib.store);

    typedef std::pair<unsigned long, unsigned long> Counts;
    const struct {
        const char* walk;
        int flag;
        Counts last;
    } walks[] = {
        {"first scan", 1, {kFiles, 0}},
        {"rescan", 0, {0, kFiles}},
    };
    for (const auto& w : walks) {
        SCOPED_TRACE(w.walk);
        report.counts.clear();
        report.countTimes.clear();
        scanner.RequestFolder(w.flag, root.c_str());
        ASSERT_TRUE(WaitIdle(scanner));
        ASSERT_EQ(report.counts.size(), report.countTimes.size());
        ASSERT_GE(report.counts.size(), 2u);
        EXPECT_EQ(Counts(0, 0), report.counts.front());
        EXPECT_EQ(w.last, report.counts.back());
        for (size_t i = 1; i < report.counts.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "report " << i << " of " << report.counts.size());
            const Counts& before = report.counts[i - 1];
            const Counts& now = report.counts[i];
            EXPECT_TRUE(now.first >= before.first && now.second >= before.second && now != before)
                << before.first << "," << before.second << " then " << now.first << "," << now.second;
            // The last one is the end of the walk: exact at once, whatever the interval.
            if (i + 1 < report.counts.size()) {
                EXPECT_GE(report.countTimes[i] - report.countTimes[i - 1], kCountReportUs);
            }
        }
    }
    EXPECT_EQ(static_cast<int>(kFiles), lib.Titles());
}

// "Rescan" asks for every library folder at once. A small folder's walk can end before the
// thread has even taken the next request in; the counts shown at the end are still those of
// the whole rescan, not of its last folder alone. A request made once all is done starts
// from nought again.
TEST(ScannerThread, FoldersAskedForTogetherCountTogether) {
    WideTemp music;
    Library lib;
    std::vector<std::wstring> folders;
    unsigned long files = 0;
    for (int f = 0; f < 3; ++f) {
        folders.push_back(music.Path() + L"\\Folder" + std::to_wstring(f));
        ASSERT_TRUE(CreateDirectoryW(folders.back().c_str(), nullptr));
        for (int i = 0; i <= f; ++i, ++files)
            ASSERT_TRUE(WriteBytes(folders.back() + L"\\t" + std::to_wstring(i) + L".mp3", Body(1500, 300 + f * 10 + i)));
        lib.AddRoot(folders.back());
    }
    ReportWindow report;
    Scanner scanner(report.Get(), &lib.store);
    typedef std::pair<unsigned long, unsigned long> Counts;
    const struct {
        const char* walk;
        int flag;
        Counts last;
    } walks[] = {
        {"first scan", 1, {files, 0}},
        {"rescan", 0, {0, files}},
        {"rescan again", 0, {0, files}},
    };
    for (const auto& w : walks) {
        SCOPED_TRACE(w.walk);
        report.counts.clear();
        for (const std::wstring& folder : folders) scanner.RequestFolder(w.flag, folder.c_str());
        ASSERT_TRUE(WaitIdle(scanner));
        ASSERT_FALSE(report.counts.empty());
        EXPECT_EQ(Counts(0, 0), report.counts.front());
        EXPECT_EQ(w.last, report.counts.back());
    }
    // One folder asked for alone, after the rescan is over: its own counts.
    report.counts.clear();
    scanner.RequestFolder(0, folders[2].c_str());
    ASSERT_TRUE(WaitIdle(scanner));
    ASSERT_FALSE(report.counts.empty());
    EXPECT_EQ(Counts(0, 0), report.counts.front());
    EXPECT_EQ(Counts(0, 3), report.counts.back());
    EXPECT_EQ(static_cast<int>(files), lib.Titles());
}

// Every file of a generated tree has its row, with the texts and numbers its manifest gives.
void ExpectStoredAsManifest(Library& lib, const std::vector<FixtureFile>& files) {
    std::map<std::string, Row> rows = Rows(lib.Db());
    ASSERT_EQ(files.size(), rows.size());
    const std::string rootId = Scalar(lib.Db(), "SELECT id FROM Troot");
    for (const FixtureFile& f : files) {
        std::string path = NarrowUtf8(f.path);
        SCOPED_TRACE(path);
        auto it = rows.find(path);
        ASSERT_NE(rows.end(), it);
        const Row& r = it->second;
        EXPECT_EQ(std::to_string(f.hash), r.hash);
        EXPECT_EQ(f.title, r.title);
        EXPECT_EQ(f.artist, r.artist);
        EXPECT_EQ(f.album, r.album);
        EXPECT_EQ(std::to_string(f.track), r.track);
        EXPECT_EQ(std::to_string(f.year), r.year);
        EXPECT_EQ(f.genre ? std::to_string(f.genre) : "NULL", r.genre);
        EXPECT_EQ(rootId, r.root);
    }
}

// Only files the library holds count as added; the others count as skipped, and the end of
// the walk says how many and the reason most of them had.
TEST(ScannerThread, CountsTellWhatWasStoredAndWhySomeWereNot) {
    struct Case {
        const char* what;
        int good, empty, tooLong, locked;
        bool fills;  // the library's disk fills up once the walk has committed some files
        FileOutcome reason;
    };
    const Case cases[] = {
        {"empty files", 6, 3, 1, 0, false, FileOutcome::kEmpty},
        {"paths too long", 6, 0, 3, 1, false, FileOutcome::kPathTooLong},
        {"files open elsewhere", 6, 0, 0, 2, false, FileOutcome::kUnreadable},
        {"a disk that fills up", 1000, 1, 0, 0, true, FileOutcome::kNoSpace},
    };
    PowerCutVfs vfs;
    ASSERT_TRUE(vfs.Registered());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WideTemp music;
        // A folder whose files' paths are near the limit the library keeps.
        const std::wstring deep = music.Path() + L"\\" + std::wstring(200 - music.Path().size(), L'd');
        ASSERT_TRUE(CreateDirectoryW(deep.c_str(), nullptr));
        int seed = 1;
        for (int i = 0; i < c.good; ++i)
            ASSERT_TRUE(WriteBytes(music.File(L"good" + std::to_wstring(i) + L".mp3"), Body(1500, seed++)));
        for (int i = 0; i < c.empty; ++i) ASSERT_TRUE(WriteBytes(music.File(L"empty" + std::to_wstring(i) + L".mp3"), {}));
        for (int i = 0; i < c.tooLong; ++i)
            ASSERT_TRUE(WriteBytes(deep + L"\\" + std::wstring(70, L'n') + std::to_wstring(i) + L".mp3", Body(1500, seed++)));
        std::vector<UniqueHandle> holders;
        for (int i = 0; i < c.locked; ++i) {
            const std::wstring path = music.File(L"locked" + std::to_wstring(i) + L".mp3");
            ASSERT_TRUE(WriteBytes(path, Body(1500, seed++)));
            holders.emplace_back(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
            ASSERT_TRUE(holders.back());
        }
        TempFolder data;
        LibraryStore store(data.Path().c_str());
        store.UseVfs(PowerCutVfs::kName);
        store.OpenAll();
        store.AddRoot(music.Path().c_str());
        MessageBoxCapture boxes;
        ReportWindow report;
        // The disk fills up once the walk's first commit has reached the library: room is
        // left for a transaction's journal, not for the pages it adds, so later commits fail
        // whole. A slow receiver of the counts keeps the walk going well past the first.
        if (c.fills) vfs.FillAfterSyncOf("Tunedeck.sql", 16 * 1024);
        report.onCounts = [&] {
            if (c.fills) Sleep(120);
        };
        {
            Scanner scanner(report.Get(), &store);
            scanner.RequestFolder(1, music.Path().c_str());
            ASSERT_TRUE(WaitIdle(scanner));
        }
        vfs.LimitSpace(-1);
        const int stored = atoi(Scalar(store.UserDb(), "SELECT count(*) FROM Tmedia WHERE id > 0").c_str());
        const unsigned long media = static_cast<unsigned long>(c.good + c.empty + c.tooLong + c.locked);
        ASSERT_FALSE(report.counts.empty());
        EXPECT_EQ(static_cast<unsigned long>(stored), report.counts.back().first) << "added must be what was stored";
        EXPECT_EQ(0ul, report.counts.back().second);
        ASSERT_EQ(1u, report.skipped.size());
        EXPECT_EQ(media - static_cast<unsigned long>(stored), report.skipped.back().first);
        EXPECT_EQ(c.reason, report.skipped.back().second);
        if (!c.fills) {
            EXPECT_EQ(c.good, stored);
        } else {
            EXPECT_GT(stored, 0);
            EXPECT_LT(stored, c.good);
        }
        printf("[   counts ] %s: %d of %lu files stored, %zu boxes\n", c.what, stored, media, boxes.Count());
    }
}

TEST(ScannerThread, WalksTwoThousandFilesThenRescansAsUpdates) {
    const std::wstring root = FixtureFolder(L"lib2000");
    ASSERT_FALSE(root.empty()) << "TD_SCANNER_FIXTURES is not set (CTest sets it)";
    std::vector<FixtureFile> files = ReadManifest(root);
    ASSERT_GE(files.size(), 2000u);

    Library lib;
    lib.AddRoot(root);
    ReportWindow report;
    Scanner scanner(report.Get(), &lib.store);
    ULONGLONG start = GetTickCount64();
    scanner.RequestFolder(1, root.c_str());
    ASSERT_TRUE(WaitIdle(scanner));
    double seconds = static_cast<double>(GetTickCount64() - start) / 1000.0;
    printf("[ scanner  ] first walk: %zu files in %.2f s (%.0f files/s)\n", files.size(), seconds,
           static_cast<double>(files.size()) / seconds);

    // Reset, then the counts as they grow, the last exact; all new.
    ASSERT_GE(report.counts.size(), 2u);
    EXPECT_EQ(std::make_pair(0ul, 0ul), report.counts.front());
    EXPECT_EQ(std::make_pair(static_cast<unsigned long>(files.size()), 0ul), report.counts.back());
    EXPECT_EQ(root, report.folders.front());
    EXPECT_EQ(GetCurrentThreadId(), report.reportThread);

    ExpectStoredAsManifest(lib, files);

    // The same tree again: every file is known, nothing is added.
    report.counts.clear();
    start = GetTickCount64();
    scanner.RequestFolder(0, root.c_str());
    ASSERT_TRUE(WaitIdle(scanner));
    seconds = static_cast<double>(GetTickCount64() - start) / 1000.0;
    printf("[ scanner  ] rescan: %zu files in %.2f s (%.0f files/s)\n", files.size(), seconds,
           static_cast<double>(files.size()) / seconds);
    EXPECT_EQ(std::make_pair(0ul, static_cast<unsigned long>(files.size())), report.counts.back());
    EXPECT_EQ(static_cast<int>(files.size()), lib.Titles());
}

// ID3v2.3 and v2.4 tags, some with a picture, in front of ID3v1 trailers: the whole title
// of the ID3v2 tag, its track and genre are stored, the year that only ID3v1 has fills in.
TEST(ScannerThread, Id3v2TagsWinOverId3v1) {
    const std::wstring root = FixtureFolder(L"id3v2");
    ASSERT_FALSE(root.empty()) << "TD_SCANNER_FIXTURES is not set (CTest sets it)";
    std::vector<FixtureFile> files = ReadManifest(root);
    ASSERT_GE(files.size(), 100u);
    Library lib;
    lib.AddRoot(root);
    ReportWindow report;
    Scanner scanner(report.Get(), &lib.store);
    scanner.RequestFolder(1, root.c_str());
    ASSERT_TRUE(WaitIdle(scanner));
    ExpectStoredAsManifest(lib, files);
    size_t whole = 0;
    for (const FixtureFile& f : files) whole += f.title.size() > 30 ? 1 : 0;
    EXPECT_GE(whole, files.size() / 2);
}

TEST(ScannerThread, AwkwardFilesNeitherCrashNorCorrupt) {
    const std::wstring root = FixtureFolder(L"awkward");
    ASSERT_FALSE(root.empty());
    std::vector<FixtureFile> files = ReadManifest(root);
    Library lib;
    lib.AddRoot(root);
    ReportWindow report;
    MessageBoxCapture boxes;
    // Another process has this one open for writing, sharing nothing.
    const std::wstring locked = root + L"\\Awkward\\locked.mp3";
    HANDLE holder = CreateFileW(locked.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, holder);
    {
        Scanner scanner(report.Get(), &lib.store);
        scanner.RequestFolder(1, root.c_str());
        ASSERT_TRUE(WaitIdle(scanner));
    }
    CloseHandle(holder);
    std::map<std::string, Row> rows = Rows(lib.Db());
    size_t media = 0;
    for (const FixtureFile& f : files) {
        if (f.kind == "other") continue;
        ++media;
        SCOPED_TRACE(NarrowUtf8(f.path));
        // A deep folder past level 24 is never entered, nor is a folder whose path is too long.
        bool tooDeep = (f.kind.rfind("deep", 0) == 0 && atoi(f.kind.c_str() + 4) > 24) || f.kind == "unreached";
        bool found = false;
        for (auto& r : rows)
            if (r.second.hash == std::to_string(f.hash)) found = true;
        if (tooDeep) --media;
        if (tooDeep) {
            EXPECT_FALSE(found);
            continue;
        }
        EXPECT_EQ(f.stored && f.path != locked, found);
    }
    // Every media file met is counted once: stored (added), or skipped.
    ASSERT_FALSE(report.skipped.empty());
    EXPECT_EQ(media, static_cast<size_t>(report.counts.back().first + report.counts.back().second +
                                         report.skipped.back().first));
    EXPECT_EQ(rows.size(), static_cast<size_t>(report.counts.back().first));
    // Every stored path opens its file, also where the name has letters the code page lacks.
    // The player opens it widened, as here: a video path may be longer than MAX_PATH.
    for (auto& r : rows) {
        HANDLE h = CreateFileW(WidenUtf8(r.first.c_str()).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                               OPEN_EXISTING, 0, nullptr);
        EXPECT_NE(INVALID_HANDLE_VALUE, h) << r.first;
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
    // Only the depth warnings were shown; no database error.
    for (const CapturedBox& b : boxes.Boxes()) EXPECT_EQ("Error", b.Caption8()) << b.Text8();
    EXPECT_EQ("ok", Scalar(lib.Db(), "PRAGMA integrity_check"));
    // No title refers to a genre the library does not have.
    EXPECT_EQ("0", Scalar(lib.Db(), "SELECT count(*) FROM Tmedia WHERE genre IS NOT NULL AND genre NOT IN "
                                   "(SELECT id FROM Tgenre)"));
    // The 0xFF tag's title is 30 letters y with diaeresis (0xFF in ISO-8859-1) in UTF-8; its
    // year is no number.
    std::string yyy;
    for (int i = 0; i < 30; ++i) yyy += "\xC3\xBF";
    bool sawFF = false;
    for (auto& r : rows)
        if (r.second.title == yyy) {
            sawFF = true;
            EXPECT_EQ("0", r.second.year);
            EXPECT_EQ("NULL", r.second.genre);
        }
    EXPECT_TRUE(sawFF);
}

// A tagged MP3 of its own: body bytes of the seed, then an ID3v1.1 trailer.
void WriteTagged(const std::wstring& path, unsigned seed, const char* title, const char* artist) {
    ASSERT_TRUE(WriteBytes(path, Concat(Body(3000, seed), Id3v1({title, artist, "Album", "2001", "", 1, 12}))));
}

TEST(ScannerThread, MovedFilesKeepTheirRowScoreAndRating) {
    WideTemp music;
    const std::wstring root = music.Path();
    CreateDirectoryW((root + L"\\Old").c_str(), nullptr);
    CreateDirectoryW((root + L"\\New").c_str(), nullptr);
    WriteTagged(root + L"\\Old\\one.mp3", 1, "First Song", "Band");
    WriteTagged(root + L"\\Old\\two.mp3", 2, "Second Song", "Band");
    Library lib;
    lib.AddRoot(root);
    ReportWindow report;
    Scanner scanner(report.Get(), &lib.store);
    scanner.RequestFolder(1, root.c_str());
    ASSERT_TRUE(WaitIdle(scanner));
    std::map<std::string, Row> before = Rows(lib.Db());
    ASSERT_EQ(2u, before.size());
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(lib.Db(), "UPDATE Tmedia SET rating = 7, playtime = 183 WHERE id > 0", nullptr,
                                      nullptr, nullptr));

    ASSERT_TRUE(MoveFileW((root + L"\\Old\\one.mp3").c_str(), (root + L"\\New\\renamed.mp3").c_str()));
    scanner.RequestFolder(0, root.c_str());
    ASSERT_TRUE(WaitIdle(scanner));
    EXPECT_EQ(std::make_pair(0ul, 2ul), report.counts.back());
    std::map<std::string, Row> after = Rows(lib.Db());
    ASSERT_EQ(2u, after.size());
    const Row& moved = after[NarrowUtf8(root + L"\\New\\renamed.mp3")];
    EXPECT_EQ(before[NarrowUtf8(root + L"\\Old\\one.mp3")].id, moved.id);
    EXPECT_EQ("First Song", moved.title);
    EXPECT_EQ("7", moved.rating);
    EXPECT_EQ("183", Scalar(lib.Db(), "SELECT playtime FROM Tmedia WHERE id = " + moved.id));
}

TEST(ScannerThread, CollectRemovesTitlesOfRemovedRootsAndUnusedTexts) {
    WideTemp music;
    const std::wstring keep = music.Path() + L"\\Keep", drop = music.Path() + L"\\Drop";
    CreateDirectoryW(keep.c_str(), nullptr);
    CreateDirectoryW(drop.c_str(), nullptr);
    WriteTagged(keep + L"\\k.mp3", 1, "Kept Song", "Kept Band");
    WriteTagged(drop + L"\\d.mp3", 2, "Dropped Song", "Dropped Band");
    Library lib;
    lib.AddRoot(keep);
    lib.AddRoot(drop);
    ReportWindow report;
    Scanner scanner(report.Get(), &lib.store);
    scanner.RequestFolder(1, keep.c_str());
    scanner.RequestFolder(1, drop.c_str());
    ASSERT_TRUE(WaitIdle(scanner));
    ASSERT_EQ(2, lib.Titles());

    SqlText sql(sqlite3_mprintf("DELETE FROM Troot WHERE val = '%q';", NarrowUtf8(drop).c_str()));
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(lib.Db(), sql.Get(), nullptr, nullptr, nullptr));
    scanner.RequestCollect();
    ASSERT_TRUE(WaitIdle(scanner));
    EXPECT_EQ(1, lib.Titles());
    EXPECT_EQ("Kept Song", Scalar(lib.Db(), "SELECT t.val FROM Tmedia m JOIN Ttitle t ON t.id = m.title WHERE m.id > 0"));
    EXPECT_EQ("0", Scalar(lib.Db(), "SELECT count(*) FROM Tartist WHERE val = 'Dropped Band'"));
    EXPECT_EQ("0", Scalar(lib.Db(), "SELECT count(*) FROM Ttitle WHERE val = 'Dropped Song'"));
    EXPECT_EQ("1", Scalar(lib.Db(), "SELECT count(*) FROM Tartist WHERE val = 'Kept Band'"));
}

TEST(ScannerThread, QuitDuringALongWalkEndsAfterTheCurrentEntry) {
    const std::wstring root = FixtureFolder(L"lib2000");
    ASSERT_FALSE(root.empty());
    Library lib;
    lib.AddRoot(root);
    ReportWindow report;
    auto scanner = std::make_unique<Scanner>(report.Get(), &lib.store);
    HANDLE thread = OpenThread(SYNCHRONIZE, FALSE, scanner->ThreadId());
    ASSERT_NE(nullptr, thread);
    scanner->RequestFolder(1, root.c_str());
    ASSERT_TRUE(
        PumpUntil([&] { return !report.counts.empty() && report.counts.back().first > 100; }, kWalkTimeoutMs));

    // Quit while the thread is sending its next report: the report must not hold it up,
    // nor reach the window, which may be half torn down by then.
    Sleep(200);  // not handling messages: the thread is now waiting in its next report
    size_t reports = report.counts.size();
    ULONGLONG start = GetTickCount64();
    scanner.reset();
    ULONGLONG waited = GetTickCount64() - start;
    EXPECT_LE(waited, 2500u + 100u);
    // The thread answers just before it returns.
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 500)) << "thread still running after " << waited << " ms";
    printf("[ scanner  ] quit took %llu ms\n", static_cast<unsigned long long>(waited));
    CloseHandle(thread);

    int titles = lib.Titles();
    PumpFor(300);
    EXPECT_EQ(titles, lib.Titles()) << "titles stored after the scanner was gone";
    EXPECT_EQ(reports, report.counts.size());
    EXPECT_LT(titles, 2000);
}

// The thread never starts: every request and the quit fail to post.
HANDLE NoThread(LPTHREAD_START_ROUTINE, void*, DWORD* id) {
    *id = 0;
    return nullptr;
}

TEST(ScannerThread, WithoutAThreadEveryRequestFailsWithItsMessage) {
    MessageBoxCapture boxes;
    Library lib;
    ReportWindow report;
    auto scanner = std::make_unique<Scanner>(report.Get(), &lib.store, &NoThread);
    scanner->RequestFolder(1, L"C:\\Music");
    scanner->RequestCollect();
    EXPECT_FALSE(scanner->IsBusy());
    ULONGLONG start = GetTickCount64();
    scanner.reset();
    ULONGLONG waited = GetTickCount64() - start;
    // The wait for an answer follows even when the quit request could not be posted.
    EXPECT_GE(waited, 2400u);
    EXPECT_LE(waited, 2700u);

    struct {
        const char* text;
        const char* caption;
    } expected[] = {
        {"Failed to start search engine", "Tunedeck"},
        {"PostThreadMessage failed", "list entry add"},
        {"PostThreadMessage failed", "GarbageCollection"},
        {"PostThreadMessage failed", "Quit searchthread"},
    };
    std::vector<CapturedBox> shown = boxes.Boxes();
    ASSERT_EQ(4u, shown.size());
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(expected[i].text, shown[i].Text8());
        EXPECT_EQ(expected[i].caption, shown[i].Caption8());
        EXPECT_EQ(static_cast<UINT>(MB_ICONERROR), shown[i].type);
    }
}

// The thread starts too late for the start-up wait.
HANDLE gLateThread = nullptr;
HANDLE SuspendedThread(LPTHREAD_START_ROUTINE routine, void* param, DWORD* id) {
    gLateThread = CreateThread(nullptr, 0, routine, param, CREATE_SUSPENDED, id);
    HANDLE mine = nullptr;
    DuplicateHandle(GetCurrentProcess(), gLateThread, GetCurrentProcess(), &mine, 0, FALSE, DUPLICATE_SAME_ACCESS);
    return mine;
}

TEST(ScannerThread, LateThreadIsReportedAndStillServes) {
    MessageBoxCapture boxes;
    Library lib;
    ReportWindow report;
    WideTemp music;
    WriteTagged(music.File(L"a.mp3"), 5, "Late Song", "Band");
    ULONGLONG start = GetTickCount64();
    auto scanner = std::make_unique<Scanner>(report.Get(), &lib.store, &SuspendedThread);
    ULONGLONG waited = GetTickCount64() - start;
    EXPECT_GE(waited, 950u);
    ASSERT_EQ(1u, boxes.Count());
    EXPECT_EQ("Failed to sync search engine", boxes.Boxes()[0].Text8());
    EXPECT_EQ("Tunedeck", boxes.Boxes()[0].Caption8());

    // Once it runs, the thread takes requests as usual and quits on time.
    ResumeThread(gLateThread);
    Sleep(300);  // until its message queue exists
    scanner->RequestFolder(1, music.Path().c_str());
    ASSERT_TRUE(WaitIdle(*scanner, 10000));
    EXPECT_EQ(1u, boxes.Count());
    ASSERT_FALSE(report.counts.empty());
    EXPECT_EQ(std::make_pair(1ul, 0ul), report.counts.back());
    start = GetTickCount64();
    scanner.reset();
    EXPECT_LT(GetTickCount64() - start, 2500u);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(gLateThread, 1000));
    CloseHandle(gLateThread);
}

TEST(ScannerThread, RequestsWithBadPathsAreIgnored) {
    Library lib;
    ReportWindow report;
    Scanner scanner(report.Get(), &lib.store);
    scanner.RequestFolder(1, nullptr);
    scanner.RequestFolder(1, L"");
    scanner.RequestFolder(1, std::wstring(260, L'x').c_str());
    EXPECT_FALSE(scanner.IsBusy());
    PumpFor(200);
    EXPECT_TRUE(report.counts.empty());
    // 259 characters is a request (of a folder that does not exist: reset, nothing walked).
    scanner.RequestFolder(1, (L"C:\\" + std::wstring(256, L'x')).c_str());
    ASSERT_TRUE(WaitIdle(scanner, 10000));
    EXPECT_EQ(1u, report.counts.size());
    EXPECT_TRUE(report.folders.empty());
}

BOOL CALLBACK FindDialog(HWND hwnd, LPARAM found) {
    wchar_t cls[32] = {};
    GetClassNameW(hwnd, cls, 32);
    if (wcscmp(cls, L"#32770") == 0) {
        *reinterpret_cast<HWND*>(found) = hwnd;
        return FALSE;
    }
    return TRUE;
}

// Folders 25 levels deep below root: walking it shows the depth warning.
void MakeTooDeep(const std::wstring& root) {
    CreateDirectoryW(root.c_str(), nullptr);
    std::wstring deep = root;
    for (int level = 1; level <= 25; ++level) {
        deep += L"\\D";
        CreateDirectoryW(deep.c_str(), nullptr);
    }
}

HWND WaitForScannerBox(const Scanner& scanner) {
    HWND box = nullptr;
    PumpUntil(
        [&] {
            EnumThreadWindows(scanner.ThreadId(), &FindDialog, reinterpret_cast<LPARAM>(&box));
            return box != nullptr;
        },
        10000);
    return box;
}

TEST(ScannerThread, RequestsArrivingWhileAWarningIsShownAreKept) {
    // A real box this time: its own message loop runs on the scanner thread.
    WideTemp music;
    const std::wstring root = music.Path() + L"\\R", other = music.Path() + L"\\Other";
    MakeTooDeep(root);
    CreateDirectoryW(other.c_str(), nullptr);
    WriteTagged(other + L"\\x.mp3", 9, "Waiting Song", "Band");
    Library lib;
    lib.AddRoot(other);
    ReportWindow report;
    Scanner scanner(report.Get(), &lib.store);
    scanner.RequestFolder(1, root.c_str());
    HWND box = WaitForScannerBox(scanner);
    ASSERT_NE(nullptr, box);
    scanner.RequestFolder(1, other.c_str());
    scanner.RequestCollect();
    PumpFor(300);  // the box's own loop has seen both requests by now
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitIdle(scanner, 10000)) << "a request was lost";
    EXPECT_EQ("Waiting Song", Scalar(lib.Db(), "SELECT t.val FROM Tmedia m JOIN Ttitle t ON t.id = m.title WHERE m.id > 0"));
}

TEST(ScannerThread, QuitWhileAWarningIsShownEndsTheThread) {
    WideTemp music;
    MakeTooDeep(music.Path() + L"\\R");
    Library lib;
    ReportWindow report;
    auto scanner = std::make_unique<Scanner>(report.Get(), &lib.store);
    scanner->RequestFolder(1, (music.Path() + L"\\R").c_str());
    ASSERT_NE(nullptr, WaitForScannerBox(*scanner));
    HANDLE thread = OpenThread(SYNCHRONIZE, FALSE, scanner->ThreadId());
    ULONGLONG start = GetTickCount64();
    scanner.reset();
    EXPECT_LE(GetTickCount64() - start, 2600u);
    // Either the box ended with the quit request, or the thread goes when it is answered.
    HWND box = nullptr;
    EnumThreadWindows(GetThreadId(thread), &FindDialog, reinterpret_cast<LPARAM>(&box));
    if (box) PostMessageW(box, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 2000));
    CloseHandle(thread);
}

// Boxes of other threads stay up until the test answers them, as a real box waits for the
// user; the hook runs on the thread that shows the box and blocks it there. Boxes of the
// test's own thread are only counted.
class HeldBoxes {
public:
    HeldBoxes() : testThread_(GetCurrentThreadId()) { SetMessageBoxHook(&Hook, this); }
    virtual ~HeldBoxes() {
        Answer();
        SetMessageBoxHook(nullptr, nullptr);
    }
    HeldBoxes(const HeldBoxes&) = delete;
    HeldBoxes& operator=(const HeldBoxes&) = delete;
    // Answers the Scanner's reports meanwhile, as the program's window would.
    bool WaitShown(DWORD ms) {
        return PumpUntil([&] { return WaitForSingleObject(shown_.Get(), 0) == WAIT_OBJECT_0; }, ms);
    }
    void Answer() { SetEvent(answer_.Get()); }
    // When the last held box returned to the thread that showed it (0: none did yet).
    ULONGLONG AnsweredAt() const { return answeredAt_; }
    std::vector<std::string> Texts() {
        std::lock_guard<std::mutex> lock(lock_);
        return texts_;
    }

private:
    static int Hook(void* ctx, HWND, const wchar_t* text, const wchar_t*, UINT) {
        auto* self = static_cast<HeldBoxes*>(ctx);
        {
            std::lock_guard<std::mutex> lock(self->lock_);
            self->texts_.push_back(NarrowUtf8(text));
        }
        if (GetCurrentThreadId() == self->testThread_) return IDOK;
        SetEvent(self->shown_.Get());
        WaitForSingleObject(self->answer_.Get(), INFINITE);
        self->answeredAt_ = GetTickCount64();
        return IDOK;
    }
    DWORD testThread_;
    UniqueHandle shown_{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    UniqueHandle answer_{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    std::atomic<ULONGLONG> answeredAt_{0};
    std::mutex lock_;
    std::vector<std::string> texts_;
};

// While the Scanner shows an error (the user may take minutes to answer it), the user side
// goes on writing: the Scanner's batch is ended before the box, not after it.
TEST(ScannerThread, UserWritesGoOnWhileTheScannerShowsAnError) {
    const struct {
        const char* name;
        const char* scannerSql;  // run on the scanner connection before the walk
        const char* librarySql;
        const char* error;
    } cases[] = {
        {"a statement of the store fails", "",
         "CREATE TRIGGER Tbroken BEFORE INSERT ON Ttitle WHEN NEW.val = 'Broken' "
         "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END;",
         "disk I/O error"},
        // A deferred constraint is checked only by the COMMIT, which then fails and leaves the
        // transaction open, as a full disk does.
        {"the commit fails", "PRAGMA foreign_keys = ON;",
         "INSERT INTO Tfolder(id, val, root) VALUES(0, '', 0);"
         "CREATE TABLE Tparent(id INTEGER PRIMARY KEY);"
         "CREATE TABLE Tchild(p INTEGER REFERENCES Tparent(id) DEFERRABLE INITIALLY DEFERRED);"
         "CREATE TRIGGER Tbroken AFTER INSERT ON Ttitle WHEN NEW.val = 'Broken' "
         "BEGIN INSERT INTO Tchild VALUES(7); END;",
         "FOREIGN KEY constraint failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WideTemp music;
        for (int i = 0; i < 4; ++i)
            WriteTagged(music.Path() + L"\\good" + std::to_wstring(i) + L".mp3", 60 + i,
                        ("Good " + std::to_string(i)).c_str(), "Band");
        WriteTagged(music.Path() + L"\\broken.mp3", 70, "Broken", "Band");
        Library lib;
        lib.AddRoot(music.Path());
        ASSERT_EQ(SQLITE_OK, sqlite3_exec(lib.Db(), c.librarySql, nullptr, nullptr, nullptr));
        ASSERT_EQ(SQLITE_OK, sqlite3_exec(lib.store.ScannerDb(), c.scannerSql, nullptr, nullptr, nullptr));
        ReportWindow report;
        Scanner scanner(report.Get(), &lib.store);
        HeldBoxes boxes;
        scanner.RequestFolder(1, music.Path().c_str());
        ASSERT_TRUE(boxes.WaitShown(20000));
        ASSERT_FALSE(boxes.Texts().empty());
        EXPECT_EQ(c.error, boxes.Texts()[0]);

        // The box is up: a user-side write gets through within its own busy timeout.
        ULONGLONG start = GetTickCount64();
        EXPECT_EQ(SQLITE_OK, sqlite3_exec(lib.Db(), "INSERT INTO Troot(val) VALUES('Z:\\while the box is up');",
                                          nullptr, nullptr, nullptr))
            << sqlite3_errmsg(lib.Db()) << " after " << GetTickCount64() - start << " ms";
        boxes.Answer();
        ASSERT_TRUE(WaitIdle(scanner, 20000));
        EXPECT_EQ("1", Scalar(lib.Db(), "SELECT count(*) FROM Troot WHERE val = 'Z:\\while the box is up';"));
        EXPECT_EQ("ok", Scalar(lib.Db(), "PRAGMA integrity_check;"));
    }
}

void ExecOk(sqlite3* db, const char* sql) {
    char* error = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    EXPECT_EQ(SQLITE_OK, rc) << (error ? error : "") << "\n" << sql;
    sqlite3_free(error);
}

// A title of a folder that is no library folder any more: the clean-up drops it.
const char kOrphanTitle[] = "INSERT INTO Tmedia(id, hash, title, artist, file, root) VALUES(50, 1, 1, 1, 0, 99);";

// Quitting while the clean-up waits out another program's lock on the library: the Scanner
// is gone within its usual time, and its thread never reaches the store again, not even when
// the lock is let go. No box, sound files, and the next start cleans up normally.
TEST(ScannerThread, QuitWhileACleanUpWaitsForALockLeavesTheStoreForGood) {
    MessageBoxCapture boxes;
    TempFolder data;
    {
        LibraryStore store(data.Path().c_str());
        store.OpenAll();
        ExecOk(store.UserDb(), kOrphanTitle);
        ReportWindow report;
        auto scanner = std::make_unique<Scanner>(report.Get(), &store);
        HANDLE thread = OpenThread(SYNCHRONIZE, FALSE, scanner->ThreadId());
        OtherConnection holder(store.LibraryPath());
        ExecOk(holder.Get(), "BEGIN EXCLUSIVE;");
        scanner->RequestCollect();
        PumpFor(300);  // the clean-up is inside the store now, waiting for the lock
        ASSERT_TRUE(scanner->IsBusy());

        ULONGLONG start = GetTickCount64();
        scanner.reset();
        ULONGLONG waited = GetTickCount64() - start;
        printf("[ scanner  ] quit took %llu ms\n", static_cast<unsigned long long>(waited));
        EXPECT_LT(waited, 2500u + 1000u);
        ExecOk(holder.Get(), "ROLLBACK;");
        EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 2000));
        CloseHandle(thread);
        PumpFor(500);
        EXPECT_EQ("1", Scalar(holder.Get(), "SELECT count(*) FROM Tmedia WHERE id = 50;"))
            << "the clean-up ran after the Scanner was gone";
    }  // the program's teardown closes the connections
    EXPECT_EQ(0u, boxes.Count());

    {
        OtherConnection check(data.File("Tunedeck.sql"));
        EXPECT_EQ("ok", Scalar(check.Get(), "PRAGMA integrity_check;"));
    }
    LibraryStore next(data.Path().c_str());
    next.OpenAll();
    ReportWindow report;
    Scanner scanner(report.Get(), &next);
    scanner.RequestCollect();
    ASSERT_TRUE(WaitIdle(scanner, 20000));
    EXPECT_EQ("0", Scalar(next.UserDb(), "SELECT count(*) FROM Tmedia WHERE id = 50;"));
    EXPECT_EQ(0u, boxes.Count());
}

// "Delete database" while the Scanner's thread shows an error from inside the clean-up, and
// the user answers it only after the Scanner's usual wait: the library is released (and its
// connection closed) only once the thread has left the store, and the thread does nothing
// more in it. The new library is sound and a new Scanner works with it.
TEST(ScannerThread, DeleteDatabaseWhileTheThreadShowsAnErrorWaitsUntilItLeavesTheStore) {
    TempFolder data;
    LibraryStore store(data.Path().c_str());
    store.OpenAll();
    ExecOk(store.UserDb(), kOrphanTitle);
    ExecOk(store.UserDb(), "CREATE TRIGGER Tstuck BEFORE DELETE ON Tmedia BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END;");
    ReportWindow report;
    auto scanner = std::make_unique<Scanner>(report.Get(), &store);
    HANDLE thread = OpenThread(SYNCHRONIZE, FALSE, scanner->ThreadId());
    HeldBoxes boxes;
    scanner->RequestCollect();
    ASSERT_TRUE(boxes.WaitShown(10000));
    ASSERT_EQ(std::vector<std::string>{"disk I/O error"}, boxes.Texts());

    std::thread user([&] {
        Sleep(3500);
        boxes.Answer();
    });
    scanner.reset();
    const ULONGLONG released = GetTickCount64();
    const ULONGLONG answered = boxes.AnsweredAt();
    EXPECT_NE(0u, answered) << "the store was released while the thread was still inside it";
    EXPECT_LE(answered, released);
    EXPECT_EQ(1, store.DeleteLibrary());
    user.join();
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 2000));
    CloseHandle(thread);
    PumpFor(300);
    // Nothing more from the given-up clean-up, and a fresh, sound library.
    EXPECT_EQ(std::vector<std::string>{"disk I/O error"}, boxes.Texts());
    EXPECT_EQ("ok", Scalar(store.UserDb(), "PRAGMA integrity_check;"));
    EXPECT_EQ("0", Scalar(store.UserDb(), "SELECT count(*) FROM sqlite_master WHERE name = 'Tstuck';"));
    EXPECT_EQ("148", Scalar(store.UserDb(), "SELECT count(*) FROM Tgenre;"));

    ExecOk(store.UserDb(), kOrphanTitle);
    Scanner fresh(report.Get(), &store);
    fresh.RequestCollect();
    ASSERT_TRUE(WaitIdle(fresh, 20000));
    EXPECT_EQ("0", Scalar(store.UserDb(), "SELECT count(*) FROM Tmedia WHERE id = 50;"));
    EXPECT_EQ(std::vector<std::string>{"disk I/O error"}, boxes.Texts());
}

}  // namespace
