// Power cuts while the Scanner and the user write the library: the real store and Scanner,
// in this process, over a VFS that models what the disk holds after the power goes (see
// PowerCutVfs.h). Each trial cuts at a write drawn from its seed, applies the cut once the
// files are closed, and reads them back with SQLite's own VFS as the next start would.
//
// TD_POWERCUT_TRIALS sets the trials with the store's setting (default 200), TD_POWERCUT_COMPARE
// those with each other setting (default an eighth as many); TD_POWERCUT_SEED=n runs the one
// trial of seed n for each setting and prints what it found, to replay a failure.
#include "base/MessageBoxCapture.h"
#include "base/Text.h"
#include "library/LibraryStore.h"
#include "library/tests/DbQuery.h"
#include "library/tests/PowerCutVfs.h"
#include "scanner/Scanner.h"
#include "scanner/tests/ScannerTestSupport.h"
#include "scanner/tests/TestFiles.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr DWORD kWalkTimeoutMs = 30000;
constexpr int kFilesPerFolder = 12;
constexpr int kRetagged = 4;  // files of folder A whose tags change before the rescan

// What the library runs with; pragma null: the store's own setting, untouched.
struct Setting {
    const char* name;
    const char* pragma;
    uint32_t seedBase;
};

// A write the program reported as done: a query on the file that held it and the value it
// must read back, and how many syncs had completed when the call returned.
struct DoneWrite {
    bool config;
    std::string query;
    std::string expected;
    uint64_t syncsAtReturn;
};

struct TrialResult {
    bool cut = false;
    bool corrupt = false;
    int lost = 0;            // done, and a sync completed after it, but gone
    int lostUnsynced = 0;    // done before the cut, gone; no sync came after it
    int staleNotes = 0;      // notes that would let a rescan skip a file whose record is not its own
    int notesChecked = 0;    // notes of files as they are now, with their record
    uint64_t writes = 0;
    std::string detail;
};

std::wstring FolderOf(const std::wstring& root, const wchar_t* name) { return root + L"\\" + name; }

// "A03 Song" and so on; version 2 is what a retagged file says after the rescan.
std::string SongTitle(char folder, int index, int version) {
    char text[32];
    snprintf(text, sizeof text, "%c%02d Song%s", folder, index, version == 2 ? " New" : "");
    return text;
}

void WriteSong(const std::wstring& folder, char letter, int index, int version) {
    wchar_t name[32];
    swprintf(name, 32, L"\\%02d.mp3", index);
    const std::string title = SongTitle(letter, index, version);
    WriteBytes(folder + name, Concat(Body(2000, static_cast<unsigned>(letter * 100 + index)),
                                     Id3v1({title.c_str(), "Band", "Album", "2001", "", index + 1, 12})));
}

bool WaitIdle(Scanner& scanner) { return PumpUntil([&] { return !scanner.IsBusy(); }, kWalkTimeoutMs); }

class PowerCutTrials {
public:
    PowerCutTrials() {
        CreateDirectoryW(FolderOf(music_.Path(), L"A").c_str(), nullptr);
        CreateDirectoryW(FolderOf(music_.Path(), L"B").c_str(), nullptr);
        for (int i = 0; i < kFilesPerFolder; ++i) {
            WriteSong(FolderOf(music_.Path(), L"A"), 'A', i, 1);
            WriteSong(FolderOf(music_.Path(), L"B"), 'B', i, 1);
        }
    }

    bool VfsReady() const { return vfs_.Registered(); }

    // One trial: the workload with the power cut at write cutAt (0: never), the cut applied
    // with seed (none without cutAt: the files as the program closed them), the files read back.
    TrialResult Run(const Setting& setting, uint64_t cutAt, uint32_t seed) {
        TrialResult result;
        TempFolder data;
        std::vector<DoneWrite> done;
        {
            MessageBoxCapture boxes;
            for (int i = 0; i < kRetagged; ++i) WriteSong(FolderOf(music_.Path(), L"A"), 'A', i, 1);
            vfs_.Arm(cutAt);
            LibraryStore store(data.Path().c_str());
            store.UseVfs(PowerCutVfs::kName);
            Workload(store, setting, boxes, done);
        }
        result.writes = vfs_.Writes();
        result.cut = vfs_.Cut();
        const uint64_t syncs = vfs_.Syncs();
        if (unsigned long error = cutAt ? vfs_.ApplyCut(seed) : 0) {
            result.corrupt = true;
            result.detail = "the cut could not be applied: error " + std::to_string(error);
            return result;
        }
        Check(data.File("Tunedeck.sql"), false, done, syncs, result);
        if (!result.corrupt) Check(data.File("Tunedeck.cfg"), true, done, syncs, result);
        return result;
    }

private:
    // A scan of A, votes, a setting, a scan of B, play times, a rescan of A with four files
    // retagged, more votes and a setting; it stops where the power went.
    void Workload(LibraryStore& store, const Setting& setting, MessageBoxCapture& boxes,
                  std::vector<DoneWrite>& done) {
        store.OpenAll();
        if (setting.pragma) {
            sqlite3_exec(store.UserDb(), setting.pragma, nullptr, nullptr, nullptr);
            sqlite3_exec(store.ScannerDb(), setting.pragma, nullptr, nullptr, nullptr);
        }
        const std::wstring a = FolderOf(music_.Path(), L"A");
        const std::wstring b = FolderOf(music_.Path(), L"B");
        // Runs one user write and keeps it when the program reported it done: no error shown,
        // and the power still on when it returned.
        auto userWrite = [&](bool config, const std::string& query, const std::string& expected,
                             const std::function<bool()>& write) {
            const size_t shown = boxes.Count();
            if (vfs_.Cut()) return;
            const bool ok = write();
            if (ok && boxes.Count() == shown && !vfs_.Cut()) done.push_back({config, query, expected, vfs_.Syncs()});
        };
        auto root = [&](const std::wstring& folder) {
            const std::string path = NarrowUtf8(folder);
            userWrite(false, "SELECT count(*) FROM Troot WHERE val='" + path + "'", "1",
                      [&] { return store.AddRoot(folder.c_str()) == 1; });
        };
        auto titleId = [&](const std::string& title) {
            return atoi(Scalar(store.UserDb(), "SELECT m.id FROM Tmedia m JOIN Ttitle t ON t.id = m.title "
                                               "WHERE t.val = '" + title + "'").c_str());
        };
        auto vote = [&](const std::string& title, int delta) {
            const int id = titleId(title);
            if (id <= 0) return;
            MediaRecordPtr record(store.ReadRecord(id));
            if (!record) return;
            const int expected = record->rating + delta;
            userWrite(false, "SELECT rating FROM Tmedia WHERE id=" + std::to_string(id), std::to_string(expected),
                      [&] {
                          // The record takes the new score only once the write went through.
                          store.AddScore(record.Get(), delta);
                          return record->rating == expected;
                      });
        };
        auto playTime = [&](const std::string& title, uint32_t seconds) {
            const int id = titleId(title);
            if (id <= 0) return;
            MediaRecordPtr record(store.ReadRecord(id));
            if (!record) return;
            record->playtime = seconds;
            userWrite(false, "SELECT playtime FROM Tmedia WHERE id=" + std::to_string(id), std::to_string(seconds),
                      [&] { return store.StoreRecordState(record.Get()) == 0; });
        };
        auto config = [&](const char* key, int value) {
            userWrite(true, std::string("SELECT value FROM Tconfig WHERE tag='") + key + "'", std::to_string(value),
                      [&] { return store.SetConfigInt(key, value) == 1; });
        };

        root(a);
        root(b);
        ReportWindow report;
        Scanner scanner(report.Get(), &store);
        scanner.RequestFolder(1, a.c_str());
        WaitIdle(scanner);
        for (int i = kRetagged; i < kRetagged + 4; ++i) vote(SongTitle('A', i, 1), i);
        config("pcA", 11);
        scanner.RequestFolder(1, b.c_str());
        WaitIdle(scanner);
        for (int i = 0; i < 4; ++i) playTime(SongTitle('B', i, 1), 100 + static_cast<uint32_t>(i));
        for (int i = 0; i < kRetagged; ++i) WriteSong(a, 'A', i, 2);
        scanner.RequestFolder(0, a.c_str());
        WaitIdle(scanner);
        for (int i = 4; i < 8; ++i) vote(SongTitle('B', i, 1), -i);
        playTime(SongTitle('A', 0, 2), 77);
        config("pcB", 22);
    }

    // Reads one file back with SQLite's own VFS, as the next start would.
    void Check(const std::string& path, bool configFile, const std::vector<DoneWrite>& done, uint64_t syncs,
               TrialResult& result) {
        SqliteConnection db;
        if (sqlite3_open_v2(path.c_str(), db.Put(), SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            // A file whose creation never completed is what a cut during the first start leaves.
            if (done.empty()) return;
            result.corrupt = true;
            result.detail += path + " does not open; ";
            return;
        }
        const std::string integrity = Scalar(db.Get(), "PRAGMA integrity_check");
        if (integrity != "ok") {
            result.corrupt = true;
            result.detail += (configFile ? "configuration: " : "library: ") + integrity.substr(0, 200) + "; ";
            return;
        }
        if (!configFile) CheckNotes(db.Get(), result);
        for (const DoneWrite& write : done) {
            if (write.config != configFile) continue;
            const std::string found = Scalar(db.Get(), write.query);
            if (found == write.expected) continue;
            if (write.syncsAtReturn < syncs) {
                ++result.lost;
                result.detail += write.query + " gave " + found + ", not " + write.expected + "; ";
            } else {
                ++result.lostUnsynced;
            }
        }
    }

    // A note of a file as the disk holds it now, with the record it names, must come with
    // the file's tags as they are now: a note kept without the record's update (or the other
    // way round) would have the next rescan skip the file and keep the old tags for good.
    // The files of A retagged before the rescan say version 2 by then, the others version 1.
    void CheckNotes(sqlite3* db, TrialResult& result) {
        const Rows notes = Query(db,
                                 "SELECT s.folder || '\\' || s.name, s.size, s.time, t.val FROM Tseen s "
                                 "JOIN Tmedia m ON m.hash = s.hash "
                                 "JOIN Tfile f ON f.id = m.file AND f.val = s.folder || '\\' || s.name "
                                 "JOIN Ttitle t ON t.id = m.title");
        for (const auto& note : notes) {
            WIN32_FILE_ATTRIBUTE_DATA data;
            if (note.size() < 4 || !GetFileAttributesExW(WidenUtf8(note[0]).c_str(), GetFileExInfoStandard, &data))
                continue;
            const uint64_t size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
            const uint64_t time = (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                                  data.ftLastWriteTime.dwLowDateTime;
            if (note[1] != std::to_string(size) || note[2] != std::to_string(time)) continue;  // read again anyway
            ++result.notesChecked;
            const size_t slash = note[0].rfind('\\');
            const char letter = slash > 0 ? note[0][slash - 1] : '?';
            const int index = atoi(note[0].c_str() + slash + 1);
            const std::string now = SongTitle(letter, index, letter == 'A' && index < kRetagged ? 2 : 1);
            if (note[3] == now) continue;
            ++result.staleNotes;
            result.detail += "the note of " + note[0] + " vouches for " + note[3] + ", the file says " + now + "; ";
        }
    }

    WideTemp music_;
    PowerCutVfs vfs_;
};

struct Tally {
    int trials = 0, cut = 0, corrupt = 0, lost = 0, lostUnsynced = 0, staleNotes = 0;
    std::vector<uint32_t> failedSeeds;
};

Tally RunTrials(PowerCutTrials& trials, const Setting& setting, int count, uint64_t workloadWrites) {
    Tally tally;
    const char* only = getenv("TD_POWERCUT_SEED");
    for (int i = 0; i < count; ++i) {
        uint32_t seed = setting.seedBase + static_cast<uint32_t>(i);
        if (only) {
            seed = static_cast<uint32_t>(strtoul(only, nullptr, 10));
            if (i > 0) break;
        }
        std::mt19937 rng(seed);
        const uint64_t cutAt = 1 + rng() % workloadWrites;
        TrialResult r = trials.Run(setting, cutAt, seed);
        ++tally.trials;
        tally.cut += r.cut ? 1 : 0;
        tally.corrupt += r.corrupt ? 1 : 0;
        tally.lost += r.lost > 0 ? 1 : 0;
        tally.lostUnsynced += r.lostUnsynced > 0 ? 1 : 0;
        tally.staleNotes += r.staleNotes > 0 ? 1 : 0;
        const bool failed = r.corrupt || r.lost > 0 || r.staleNotes > 0;
        if (failed) tally.failedSeeds.push_back(seed);
        if (only || (failed && tally.failedSeeds.size() <= 3))
            printf("  %s seed %u: cut at write %llu of %llu%s: %s%s\n", setting.name, seed,
                   static_cast<unsigned long long>(cutAt), static_cast<unsigned long long>(workloadWrites),
                   r.cut ? "" : " (not reached)", r.corrupt ? "CORRUPT " : "", r.detail.c_str());
    }
    printf("%-28s %d trials, %d cut: %d corrupted, %d lost a write done before a later sync, "
           "%d lost a write done with no sync after it, %d kept a note of a file whose record is not its own\n",
           setting.name, tally.trials, tally.cut, tally.corrupt, tally.lost, tally.lostUnsynced, tally.staleNotes);
    fflush(stdout);
    return tally;
}

int EnvCount(const char* name, int otherwise) {
    const char* text = getenv(name);
    const int n = text ? atoi(text) : 0;
    return n > 0 ? n : otherwise;
}

// The workload without a cut: every write it reports done is there, and nothing was shown.
// Returns the writes it made, the range the cuts are drawn from.
uint64_t CleanRun(PowerCutTrials& trials, const Setting& setting) {
    TrialResult r = trials.Run(setting, 0, 1);
    EXPECT_FALSE(r.cut);
    EXPECT_FALSE(r.corrupt) << r.detail;
    EXPECT_EQ(0, r.lost + r.lostUnsynced + r.staleNotes) << r.detail;
    EXPECT_EQ(2 * kFilesPerFolder, r.notesChecked) << "every file is noted as it is";
    return r.writes;
}

TEST(PowerCut, LibraryAndConfigurationSurviveCutsAtAnyWrite) {
    PowerCutTrials trials;
    ASSERT_TRUE(trials.VfsReady());
    const int count = EnvCount("TD_POWERCUT_TRIALS", 200);

    // The program's own setting: nothing may be damaged or lost.
    const Setting own{"the store's setting", nullptr, 1000000};
    const uint64_t writes = CleanRun(trials, own);
    ASSERT_GT(writes, 50u);
    Tally after = RunTrials(trials, own, count, writes);
    EXPECT_GT(after.cut, after.trials * 9 / 10) << "most cuts should fall inside the workload";
    EXPECT_EQ(0, after.corrupt) << "replay with TD_POWERCUT_SEED=" << (after.failedSeeds.empty() ? 0 : after.failedSeeds[0]);
    EXPECT_EQ(0, after.lost) << "replay with TD_POWERCUT_SEED=" << (after.failedSeeds.empty() ? 0 : after.failedSeeds[0]);
    EXPECT_EQ(0, after.staleNotes) << "replay with TD_POWERCUT_SEED="
                                   << (after.failedSeeds.empty() ? 0 : after.failedSeeds[0]);

    // The other settings, measured for comparison: what a cut does to them is printed only.
    const Setting others[] = {
        {"synchronous = OFF", "PRAGMA synchronous = OFF;", 2000000},
        {"synchronous = NORMAL", "PRAGMA synchronous = NORMAL;", 3000000},
    };
    for (const Setting& setting : others) {
        const uint64_t n = CleanRun(trials, setting);
        ASSERT_GT(n, 50u);
        RunTrials(trials, setting, EnvCount("TD_POWERCUT_COMPARE", count / 8), n);
    }
}

}  // namespace
