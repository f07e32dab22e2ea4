// The folder walk driven step by step on the test's own thread: every step message the walk
// posts is queued here and handed back in order, as the scanner thread's loop would.
#include "base/MessageBoxCapture.h"
#include "scanner/MediaFiles.h"
#include "scanner/ReadAhead.h"
#include "scanner/ScanWalk.h"
#include "base/Messages.h"
#include "scanner/tests/ScannerTestSupport.h"
#include "scanner/tests/TestFiles.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <sstream>

namespace {

struct Step {
    UINT message;
    int level;
};

class RecordingHost : public ScanHost {
public:
    void PostStep(UINT message, int level) override { steps.push_back({message, level}); }
    void Report(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == SCN_FOLDER) {
            folders.push_back(reinterpret_cast<const wchar_t*>(wParam));
            if (onFolder) onFolder(folders.back());
        } else if (message == SCN_COUNTS) {
            counts.push_back({static_cast<unsigned long>(wParam), static_cast<unsigned long>(lParam)});
        }
    }
    FileOutcome HandleFile(const wchar_t* folder, const wchar_t* name, bool video) override {
        std::wstring path = std::wstring(folder) + L"\\" + name;
        files.push_back(path);
        if (video) videos.insert(path);
        if (folders.empty() || folders.back() != folder) handledOutsideCurrentFolder = true;
        return knownFiles.count(name) != 0 ? FileOutcome::kUpdated : FileOutcome::kAdded;
    }

    std::deque<Step> steps;
    std::vector<std::wstring> folders;
    std::vector<std::pair<unsigned long, unsigned long>> counts;
    std::vector<std::wstring> files;
    std::set<std::wstring> videos;
    std::set<std::wstring> knownFiles;  // names answered as "already in the library"
    std::function<void(const std::wstring&)> onFolder;
    bool handledOutsideCurrentFolder = false;
};

// Hands the walk its next queued step, as the thread's loop does.
void RunStep(ScanWalk& walk, RecordingHost& host) {
    Step s = host.steps.front();
    host.steps.pop_front();
    if (s.message == SCN_DESCEND)
        walk.Descend(s.level);
    else
        walk.NextEntry(s.level);
}

// Runs queued steps until none is left; the walk must never have more than one pending.
void Drain(ScanWalk& walk, RecordingHost& host) {
    for (int guard = 0; !host.steps.empty() && guard < 100000; ++guard) {
        ASSERT_LE(host.steps.size(), 1u) << "more than one step message pending";
        RunStep(walk, host);
    }
    EXPECT_TRUE(host.steps.empty());
    EXPECT_FALSE(walk.Busy());
}

wchar_t* Request(const std::wstring& path) {
    auto* copy = static_cast<wchar_t*>(GlobalAlloc(GPTR, (path.size() + 1) * sizeof(wchar_t)));
    wmemcpy(copy, path.c_str(), path.size());
    return copy;
}

void MakeDir(const std::wstring& path) { ASSERT_TRUE(CreateDirectoryW(path.c_str(), nullptr)) << NarrowUtf8(path); }
void MakeFile(const std::wstring& path, unsigned seed = 1) { ASSERT_TRUE(WriteBytes(path, Body(600, seed))); }

std::wstring Parent(const std::wstring& path) { return path.substr(0, path.rfind(L'\\')); }

// The reported folders must trace a depth-first walk: each report enters a subfolder of the
// previous one or returns to its parent.
void ExpectDepthFirstTrace(const std::vector<std::wstring>& folders) {
    for (size_t i = 1; i < folders.size(); ++i) {
        const std::wstring& prev = folders[i - 1];
        const std::wstring& cur = folders[i];
        bool enters = Parent(cur) == prev;
        bool returns = Parent(prev) == cur;
        EXPECT_TRUE(enters || returns) << NarrowUtf8(prev) << " -> " << NarrowUtf8(cur);
    }
}

TEST(FolderWalk, WalksDepthFirstAndHandlesOnlyMediaFiles) {
    WideTemp dir;
    const std::wstring root = dir.Path();
    MakeDir(root + L"\\Sub1");
    MakeDir(root + L"\\Sub1\\Sub2");
    MakeDir(root + L"\\Empty");
    MakeFile(root + L"\\a.mp3");
    MakeFile(root + L"\\B.MP3");
    MakeFile(root + L"\\clip.avi");
    MakeFile(root + L"\\song.mp4");
    MakeFile(root + L"\\notes.txt");
    MakeFile(root + L"\\Sub1\\c.wav");
    MakeFile(root + L"\\Sub1\\Sub2\\d.wma");
    MakeFile(root + L"\\Sub1\\Sub2\\e.mpeg");

    RecordingHost host;
    host.knownFiles = {L"B.MP3"};
    ScanWalk walk(host);
    // The request may end in a backslash: the folder is reported as the system names it.
    walk.AddFolder(1, Request(root + L"\\"));
    Drain(walk, host);

    std::set<std::wstring> handled(host.files.begin(), host.files.end());
    std::set<std::wstring> expected = {root + L"\\a.mp3", root + L"\\B.MP3", root + L"\\clip.avi",
                                       root + L"\\Sub1\\c.wav", root + L"\\Sub1\\Sub2\\d.wma",
                                       root + L"\\Sub1\\Sub2\\e.mpeg"};
    EXPECT_EQ(expected, handled);
    EXPECT_EQ(expected.size(), host.files.size()) << "a file handled twice";
    EXPECT_EQ((std::set<std::wstring>{root + L"\\clip.avi", root + L"\\Sub1\\Sub2\\e.mpeg"}), host.videos);
    EXPECT_FALSE(host.handledOutsideCurrentFolder);

    ASSERT_FALSE(host.folders.empty());
    EXPECT_EQ(root, host.folders.front());
    EXPECT_EQ(root, host.folders.back());
    ExpectDepthFirstTrace(host.folders);
    EXPECT_EQ(1, std::count(host.folders.begin(), host.folders.end(), root + L"\\Sub1\\Sub2"));

    // Reset once, then one report per media file; B.MP3 counts as updated.
    ASSERT_EQ(1 + expected.size(), host.counts.size());
    EXPECT_EQ((std::pair<unsigned long, unsigned long>(0, 0)), host.counts.front());
    EXPECT_EQ((std::pair<unsigned long, unsigned long>(5, 1)), host.counts.back());
    EXPECT_EQ(5ul, walk.Added());
    EXPECT_EQ(1ul, walk.Updated());
}

TEST(FolderWalk, LastRequestedFirstAndCountersRunOverOneBusyPeriod) {
    WideTemp dir;
    const std::wstring a = dir.Path() + L"\\A", b = dir.Path() + L"\\B", c = dir.Path() + L"\\C";
    MakeDir(a);
    MakeDir(b);
    MakeDir(c);
    MakeFile(a + L"\\1.mp3");
    MakeFile(b + L"\\2.mp3");
    MakeFile(b + L"\\3.mp3");
    MakeFile(c + L"\\4.mp3");

    RecordingHost host;
    ScanWalk walk(host);
    walk.AddFolder(0, Request(a));
    walk.AddFolder(0, Request(b));
    walk.AddFolder(0, nullptr);  // ignored
    EXPECT_EQ(1u, host.steps.size());
    Drain(walk, host);
    ASSERT_GE(host.folders.size(), 2u);
    EXPECT_EQ(b, host.folders.front());
    EXPECT_EQ(a, host.folders.back());
    EXPECT_EQ(1, std::count(host.folders.begin(), host.folders.end(), a));
    EXPECT_EQ(1, std::count(host.folders.begin(), host.folders.end(), b));
    // One reset only; the counts run on from B into A.
    EXPECT_EQ(1, std::count(host.counts.begin(), host.counts.end(), std::make_pair(0ul, 0ul)));
    EXPECT_EQ(std::make_pair(3ul, 0ul), host.counts.back());

    // A request after the scanner went idle starts counting afresh.
    walk.AddFolder(0, Request(c));
    EXPECT_EQ(std::make_pair(0ul, 0ul), host.counts.back());
    Drain(walk, host);
    EXPECT_EQ(std::make_pair(1ul, 0ul), host.counts.back());

    // A request while walking is only stacked.
    host.counts.clear();
    walk.AddFolder(0, Request(a));
    walk.AddFolder(0, Request(c));
    EXPECT_EQ(1u, host.steps.size());
    EXPECT_EQ(1u, host.counts.size());
    Drain(walk, host);
}

TEST(FolderWalk, MissingRootsAreSkippedAndTheNextRootWalked) {
    WideTemp dir;
    const std::wstring good = dir.Path() + L"\\Good";
    MakeDir(good);
    MakeFile(good + L"\\x.mp3");
    MakeFile(dir.Path() + L"\\plain.mp3");

    RecordingHost host;
    ScanWalk walk(host);
    walk.AddFolder(0, Request(good));
    walk.AddFolder(0, Request(dir.Path() + L"\\NoSuchFolder"));
    walk.AddFolder(0, Request(dir.Path() + L"\\plain.mp3"));  // a file, not a folder
    Drain(walk, host);
    EXPECT_EQ(std::vector<std::wstring>{good}, host.folders);
    EXPECT_EQ(std::vector<std::wstring>{good + L"\\x.mp3"}, host.files);
}

// Lists a folder completely when it is opened, folders first and without "." and "..": the
// order of a file system whose listings do not start with the dot entries.
class FoldersFirstLister : public FolderLister {
public:
    std::function<void(const std::wstring& pattern)> afterFirst;
    HANDLE First(const wchar_t* pattern, WIN32_FIND_DATAW* data) override {
        std::vector<WIN32_FIND_DATAW> entries;
        WIN32_FIND_DATAW e;
        HANDLE h = FindFirstFileW(pattern, &e);
        if (h == INVALID_HANDLE_VALUE) return h;
        do {
            if (wcscmp(e.cFileName, L".") && wcscmp(e.cFileName, L"..")) entries.push_back(e);
        } while (FindNextFileW(h, &e));
        FindClose(h);
        std::stable_sort(entries.begin(), entries.end(), [](const WIN32_FIND_DATAW& x, const WIN32_FIND_DATAW& y) {
            bool dx = x.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, dy = y.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
            if (dx != dy) return dx;
            return wcscmp(x.cFileName, y.cFileName) < 0;
        });
        if (entries.empty()) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return INVALID_HANDLE_VALUE;
        }
        listings_.push_back({entries, 1});
        *data = entries[0];
        if (afterFirst) afterFirst(pattern);
        return reinterpret_cast<HANDLE>(listings_.size());
    }
    bool Next(HANDLE listing, WIN32_FIND_DATAW* data) override {
        Listing& l = listings_[reinterpret_cast<size_t>(listing) - 1];
        if (l.next >= l.entries.size()) return false;
        *data = l.entries[l.next++];
        return true;
    }
    void Close(HANDLE listing) override { listings_[reinterpret_cast<size_t>(listing) - 1].entries.clear(); }

private:
    struct Listing {
        std::vector<WIN32_FIND_DATAW> entries;
        size_t next;
    };
    std::vector<Listing> listings_;
};

// Root (level 0) / L01 / ... / L26, each folder with a file and a second subfolder "Side".
std::wstring MakeDeepTree(const std::wstring& root, int depth) {
    std::wstring folder = root;
    for (int level = 1; level <= depth; ++level) {
        wchar_t name[8];
        swprintf(name, 8, L"\\L%02d", level);
        folder += name;
        MakeDir(folder);
        MakeFile(folder + L"\\f.mp3", static_cast<unsigned>(level));
    }
    return folder;
}

int DeepestHandledLevel(const RecordingHost& host, const std::wstring& root) {
    int deepest = -1;
    for (const std::wstring& f : host.files) {
        int level = static_cast<int>(std::count(f.begin() + static_cast<long>(root.size()), f.end(), L'\\')) - 1;
        deepest = std::max(deepest, level);
    }
    return deepest;
}

TEST(FolderWalk, TwentyFiveLevelsAtMost) {
    WideTemp dir;
    // Short names keep the deepest paths within the folder path limit.
    const std::wstring root = dir.Path() + L"\\R";
    MakeDir(root);
    MakeDeepTree(root, 26);
    // An entry of level 24 listed after the skipped subfolder is still handled.
    std::wstring level24 = root;
    for (int l = 1; l <= 24; ++l) {
        wchar_t name[8];
        swprintf(name, 8, L"\\L%02d", l);
        level24 += name;
    }
    MakeFile(level24 + L"\\zz_after.mp3", 99);

    {
        MessageBoxCapture boxes;
        RecordingHost host;
        ScanWalk walk(host);
        walk.AddFolder(0, Request(root));
        Drain(walk, host);
        EXPECT_EQ(24, DeepestHandledLevel(host, root));
        EXPECT_EQ(25u, host.files.size());  // f.mp3 at levels 1 to 24, and zz_after.mp3
        ASSERT_EQ(1u, boxes.Count());
        // "." and ".." come first in these listings, so the deep folder is a later entry.
        EXPECT_EQ("Recurse depth maximum, skipping directory", boxes.Boxes()[0].Text8());
        EXPECT_EQ("Error", boxes.Boxes()[0].Caption8());
        EXPECT_EQ(static_cast<UINT>(MB_ICONWARNING), boxes.Boxes()[0].type);
    }
    {
        // Folders listed first: at level 24 the first entry is the subfolder that would be
        // level 25.
        MessageBoxCapture boxes;
        RecordingHost host;
        FoldersFirstLister lister;
        ScanWalk walk(host, &lister);
        walk.AddFolder(0, Request(root));
        Drain(walk, host);
        EXPECT_EQ(25u, host.files.size());
        ASSERT_EQ(1u, boxes.Count());
        EXPECT_EQ("Recurse depth over 25", boxes.Boxes()[0].Text8());
        EXPECT_EQ("Error", boxes.Boxes()[0].Caption8());
        // After the first-entry subfolders the walk went on with level 24's next entries.
        EXPECT_NE(host.files.end(), std::find(host.files.begin(), host.files.end(), level24 + L"\\zz_after.mp3"));
    }
}

// Links made by the fixtures (Unix symbolic links, which Wine lists as folders that are
// reparse points): sub\loop and sub\deeper\back lead up to the tree, alias to sub beside it.
TEST(FolderWalk, EachFolderOnceWhateverLinksLeadBackToIt) {
    const std::wstring root = FixtureFolder(L"links") + L"\\tree";
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((root + L"\\sub\\loop").c_str()))
        << "the linked tree is not set up (CTest does it)";
    MessageBoxCapture boxes;
    RecordingHost host;
    ScanWalk walk(host);
    walk.AddFolder(0, Request(root));
    Drain(walk, host);

    // Each file once, under whichever of sub and alias the listing named first.
    std::multiset<std::wstring> names;
    for (const std::wstring& f : host.files) names.insert(f.substr(f.rfind(L'\\') + 1));
    EXPECT_EQ((std::multiset<std::wstring>{L"top.mp3", L"in dir.mp3", L"d.mp3"}), names);
    for (const std::wstring& f : host.files) {
        EXPECT_EQ(std::wstring::npos, f.find(L"\\loop\\")) << NarrowUtf8(f);
        EXPECT_EQ(std::wstring::npos, f.find(L"\\back\\")) << NarrowUtf8(f);
    }
    EXPECT_EQ(0u, boxes.Count()) << "a loop is no depth to warn about";
    EXPECT_EQ(std::make_pair(3ul, 0ul), host.counts.back());
    // Entered: the root, sub (or alias) and deeper, each once, and back up twice.
    EXPECT_EQ(5u, host.folders.size());
    ExpectDepthFirstTrace(host.folders);

    // Through the read-ahead, which lists a folder before the walk decides to enter it.
    FileReadAhead files;
    ReadAheadLister lister(files);
    RecordingHost ahead;
    ScanWalk aheadWalk(ahead, &lister);
    aheadWalk.AddFolder(0, Request(root));
    Drain(aheadWalk, ahead);
    EXPECT_EQ(host.files, ahead.files);
    EXPECT_EQ(host.folders, ahead.folders);
}

TEST(FolderWalk, FolderThatDisappearsIsSkipped) {
    WideTemp dir;
    const std::wstring root = dir.Path();
    MakeDir(root + L"\\A_gone");
    MakeFile(root + L"\\A_gone\\x.mp3");
    MakeDir(root + L"\\B_keep");
    MakeFile(root + L"\\B_keep\\y.mp3");
    MakeFile(root + L"\\c.mp3");

    RecordingHost host;
    FoldersFirstLister lister;
    // The root's listing names A_gone; it is removed before the walk gets there.
    lister.afterFirst = [&](const std::wstring& pattern) {
        if (pattern == root + L"\\*") TempFolder::RemoveTree(NarrowUtf8(root + L"\\A_gone"));
    };
    ScanWalk walk(host, &lister);
    walk.AddFolder(0, Request(root));
    Drain(walk, host);
    EXPECT_EQ((std::vector<std::wstring>{root + L"\\B_keep\\y.mp3", root + L"\\c.mp3"}), host.files);
    // Entered, found unlistable, and back in the root to go on with its next entry.
    EXPECT_EQ((std::vector<std::wstring>{root, root + L"\\A_gone", root, root + L"\\B_keep", root}), host.folders);
}

TEST(FolderWalk, StopDropsTheWalkAndEveryWaitingFolder) {
    WideTemp dir;
    MakeDir(dir.Path() + L"\\S");
    MakeFile(dir.Path() + L"\\S\\a.mp3");
    RecordingHost host;
    ScanWalk walk(host);
    walk.AddFolder(0, Request(dir.Path()));
    walk.AddFolder(0, Request(dir.Path() + L"\\S"));
    Step s = host.steps.front();
    host.steps.clear();
    walk.Descend(s.level);  // the walk is now inside S
    EXPECT_TRUE(walk.Busy());
    walk.Stop();
    EXPECT_FALSE(walk.Busy());
    // Step messages still queued find nothing to do.
    host.steps.clear();
    walk.NextEntry(0);
    walk.NextEntry(1);
    EXPECT_TRUE(host.steps.empty());
}

// Stores nothing; answers with the path the library would keep.
class PathHost : public RecordingHost {
public:
    FileOutcome HandleFile(const wchar_t* folder, const wchar_t* name, bool video) override {
        RecordingHost::HandleFile(folder, name, video);
        ScannedFile file;
        if (PrepareScannedFile(folder, name, video, file) == PrepareResult::kReady) storedPaths.push_back(file.path);
        return FileOutcome::kAdded;
    }
    std::vector<std::string> storedPaths;
};

// Drive S: of the test prefix is a small folder tree (made with the fixtures): a.mp3 and
// Sub\inner.mp3.
TEST(FolderWalk, DriveRootKeepsItsBackslash) {
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(L"S:\\Sub")) << "drive S: is not set up (CTest does it)";
    PathHost host;
    ScanWalk walk(host);
    walk.AddFolder(0, Request(L"S:\\"));
    Drain(walk, host);
    EXPECT_EQ((std::vector<std::wstring>{L"S:\\", L"S:\\Sub", L"S:\\"}), host.folders);
    // The file path is the folder and the name joined by a backslash, as formed.
    std::sort(host.storedPaths.begin(), host.storedPaths.end());
    EXPECT_EQ((std::vector<std::string>{"S:\\Sub\\inner.mp3", "S:\\\\a.mp3"}), host.storedPaths);
}

// What the library would be handed for each file, and whether it could be stored.
std::string Described(PrepareResult result, const ScannedFile& f) {
    if (result != PrepareResult::kReady) return "not stored: " + std::to_string(static_cast<int>(result));
    std::ostringstream out;
    out << f.path << '|' << f.hash << '|' << f.tags.title << '|' << f.tags.artist << '|' << f.tags.album << '|'
        << f.tags.year << '|' << f.tags.genre << '|' << f.tags.track;
    return out.str();
}

// Prepares each file as the Scanner thread does: through the reader when there is one. The
// pause stands for the count report, during which the reader gets ahead.
class PreparingHost : public RecordingHost {
public:
    explicit PreparingHost(FileReadAhead* files, DWORD pauseMs = 30) : files_(files), pauseMs_(pauseMs) {}
    FileOutcome HandleFile(const wchar_t* folder, const wchar_t* name, bool video) override {
        const FileOutcome known = RecordingHost::HandleFile(folder, name, video);
        Sleep(files_ ? pauseMs_ : 0);
        ScannedFile file;
        const PrepareResult result =
            files_ ? files_->Take(folder, name, video, file) : PrepareScannedFile(folder, name, video, file);
        prepared.push_back(Described(result, file));
        return known;
    }
    std::vector<std::string> prepared;

private:
    FileReadAhead* files_;
    DWORD pauseMs_;
};

// Walks the folder without a reader and then through the given one: the walk must meet the
// same files and folders, and each file prepared alike.
void WalkAsWithoutReadAhead(const std::wstring& folder, FileReadAhead& files, PreparingHost& ahead) {
    PreparingHost direct(nullptr);
    ScanWalk plainWalk(direct);
    plainWalk.AddFolder(0, Request(folder));
    Drain(plainWalk, direct);

    ReadAheadLister lister(files);
    ScanWalk walk(ahead, &lister);
    walk.AddFolder(0, Request(folder));
    Drain(walk, ahead);

    EXPECT_EQ(direct.files, ahead.files);
    EXPECT_EQ(direct.folders, ahead.folders);
    EXPECT_EQ(direct.prepared, ahead.prepared);
}

TEST(ReadAhead, WalkMeetsTheSameFilesInTheSameOrderWithTheSameContent) {
    WideTemp dir;
    const std::wstring root = dir.Path();
    MakeDir(root + L"\\Album");
    MakeDir(root + L"\\Album\\Disc 2");
    ASSERT_TRUE(WriteBytes(root + L"\\tagged.mp3",
                           Concat(Body(900, 7), Id3v1({"HELLO WORLD", "THE BAND", "LIVE", "1999", "", 5, 17}))));
    ASSERT_TRUE(WriteBytes(root + L"\\empty.mp3", {}));
    MakeFile(root + L"\\clip.avi", 2);
    MakeFile(root + L"\\notes.txt", 3);
    for (unsigned i = 0; i < 2 * kReadAheadEntries; ++i)
        MakeFile(root + L"\\Album\\track_" + std::to_wstring(i) + L".mp3", 10 + i);
    MakeFile(root + L"\\Album\\Disc 2\\last.wav", 99);
    MakeFile(root + L"\\zz.mp3", 4);

    // Drive S: of the test prefix checks the folder of a drive's root, which keeps its
    // backslash.
    const bool driveS = GetFileAttributesW(L"S:\\Sub") != INVALID_FILE_ATTRIBUTES;
    ASSERT_TRUE(driveS) << "drive S: is not set up (CTest does it)";
    for (const std::wstring& folder : {root, std::wstring(L"S:\\")}) {
        SCOPED_TRACE(NarrowUtf8(folder));
        FileReadAhead files;
        PreparingHost ahead(&files);
        WalkAsWithoutReadAhead(folder, files, ahead);
        // The reader gets ahead of the walk (how far depends on the machine's load).
        EXPECT_GE(2 * files.ReadAheadCount(), ahead.files.size());
        printf("[ readahead] %lu of %zu files read ahead\n", files.ReadAheadCount(), ahead.files.size());
    }
}

// The files the readers have read, by folder (a reader's Prepare stand-in records them).
SRWLOCK gReadLock = SRWLOCK_INIT;
std::multiset<std::wstring> gReadFolders;
PrepareResult RecordingPrepare(const wchar_t* folder, const wchar_t* name, bool video, ScannedFile& file) {
    AcquireSRWLockExclusive(&gReadLock);
    gReadFolders.insert(folder);
    ReleaseSRWLockExclusive(&gReadLock);
    return PrepareScannedFile(folder, name, video, file);
}

// Albums side by side: while the walk handles one album's files, the readers already read
// the next album's, before the walk reports that folder and lists it. A folder with a
// subfolder among its files and one with no file are walked as without the read-ahead.
TEST(ReadAhead, TheNextAlbumIsReadWhileTheWalkIsInTheOneBefore) {
    WideTemp dir;
    const std::wstring root = dir.Path();
    for (int a = 1; a <= 4; ++a) {
        const std::wstring album = root + L"\\A" + std::to_wstring(a);
        MakeDir(album);
        for (int t = 0; t < 3; ++t) MakeFile(album + L"\\t" + std::to_wstring(t) + L".mp3", 10 * a + t);
    }
    MakeDir(root + L"\\Mixed");
    MakeFile(root + L"\\Mixed\\a.mp3", 91);
    MakeDir(root + L"\\Mixed\\Disc 2");
    MakeFile(root + L"\\Mixed\\Disc 2\\d.mp3", 92);
    MakeFile(root + L"\\Mixed\\z.mp3", 93);
    MakeDir(root + L"\\Empty");

    gReadFolders.clear();
    FileReadAhead files(&RecordingPrepare);
    PreparingHost ahead(&files);
    std::vector<std::pair<std::wstring, size_t>> entered;  // top-level folder, its files read by then
    ahead.onFolder = [&](const std::wstring& folder) {
        const size_t slash = folder.rfind(L'\\');
        if (folder.compare(0, slash, root) != 0 || slash != root.size()) return;
        for (const auto& seen : entered)
            if (seen.first == folder) return;  // the walk back up reports the parent again
        AcquireSRWLockExclusive(&gReadLock);
        const size_t read = gReadFolders.count(folder);
        ReleaseSRWLockExclusive(&gReadLock);
        entered.push_back({folder, read});
    };
    WalkAsWithoutReadAhead(root, files, ahead);
    ASSERT_EQ(6u, entered.size());
    // Four albums among six folders: at least one album follows another. The walk spends
    // three files' pauses in the one before, time enough for the readers.
    int followers = 0;
    for (size_t i = 1; i < entered.size(); ++i) {
        auto isAlbum = [&](size_t k) { return entered[k].first.compare(root.size() + 1, 1, L"A") == 0; };
        if (!isAlbum(i - 1) || !isAlbum(i)) continue;
        ++followers;
        EXPECT_GT(entered[i].second, 0u) << NarrowUtf8(entered[i].first) << " was not read before the walk entered it";
    }
    EXPECT_GE(followers, 1);
}

TEST(ReadAhead, FilesNoLongerExpectedOrNeverExpectedAreReadWhenTaken) {
    WideTemp dir;
    MakeFile(dir.File(L"a.mp3"), 1);
    MakeFile(dir.File(L"b.mp3"), 2);
    ScannedFile want, got;
    FileReadAhead files;
    files.Expect({{dir.Path(), L"a.mp3", false}});
    files.Expect({});
    const PrepareResult wantOk = PrepareScannedFile(dir.Path().c_str(), L"a.mp3", false, want);
    EXPECT_EQ(Described(wantOk, want), Described(files.Take(dir.Path().c_str(), L"a.mp3", false, got), got));
    // Expected as audio, asked for as video: read when taken, as the video it is.
    files.Expect({{dir.Path(), L"b.mp3", false}});
    Sleep(100);
    const PrepareResult videoOk = PrepareScannedFile(dir.Path().c_str(), L"b.mp3", true, want);
    EXPECT_EQ(Described(videoOk, want), Described(files.Take(dir.Path().c_str(), L"b.mp3", true, got), got));
    EXPECT_EQ(PrepareResult::kUnreadable, files.Take(dir.Path().c_str(), L"gone.mp3", false, got));
    EXPECT_EQ(0ul, files.ReadAheadCount());
}

// A reader slowed down as a card reader or a spun-down disk would be: each file takes
// gReadMs longer.
DWORD gReadMs = 0;
PrepareResult SlowPrepare(const wchar_t* folder, const wchar_t* name, bool video, ScannedFile& file) {
    Sleep(gReadMs);
    return PrepareScannedFile(folder, name, video, file);
}

// Files go between the walk and the reader a group at a time, whichever of the two is the
// slower: a wake of the other thread per file is what the grouping removes. Whatever the
// grouping does, the walk meets every file once, in the listing's order, with the content a
// direct read gives, and the counts are exact, also when the walk is stopped in the middle
// of a group.
TEST(ReadAhead, HandsFilesOverInGroupsWithoutLosingOrReordering) {
    struct Case {
        const char* what;
        unsigned files;     // in one folder, besides a subfolder of three
        DWORD walkMs;       // the store's time per file
        DWORD readMs;       // the reader's time per file
        unsigned stopAfter; // files handled before the walk is stopped; 0: walked to the end
    };
    const Case cases[] = {
        {"one file", 1, 2, 0, 0},
        {"exactly one group", kReadAheadGroup, 2, 0, 0},
        {"walk slower, last group partial", 4 * kReadAheadGroup + 3, 4, 0, 0},
        {"reader slower, last group partial", 4 * kReadAheadGroup + 5, 0, 4, 0},
        {"stopped in the middle of a group", 4 * kReadAheadGroup + 1, 0, 20, kReadAheadGroup + 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WideTemp dir;
        const std::wstring root = dir.Path();
        MakeDir(root + L"\\Sub");
        for (unsigned i = 0; i < 3; ++i) MakeFile(root + L"\\Sub\\inner_" + std::to_wstring(i) + L".mp3", 500 + i);
        for (unsigned i = 0; i < c.files; ++i) {
            wchar_t name[32];
            swprintf(name, 32, L"t%03u.mp3", i);
            MakeFile(root + L"\\" + name, 20 + i);
        }

        struct Walked {
            std::vector<std::wstring> files;
            std::vector<std::string> prepared;
            std::vector<std::pair<unsigned long, unsigned long>> counts;
        };
        auto walkTree = [&](FileReadAhead* files, unsigned long* readAtStop, unsigned long* readAfterStop) {
            PreparingHost host(files, c.walkMs);
            host.knownFiles = {L"t001.mp3", L"inner_1.mp3"};
            std::unique_ptr<ReadAheadLister> lister;
            if (files) lister = std::make_unique<ReadAheadLister>(*files);
            ScanWalk walk(host, lister.get());
            walk.AddFolder(0, Request(root));
            for (int guard = 0; !host.steps.empty() && guard < 100000; ++guard) {
                if (c.stopAfter && host.files.size() == c.stopAfter) {
                    walk.Stop();  // as the Scanner's stop does, between two steps
                    if (files) {
                        *readAtStop = files->FilesRead();
                        Sleep(4 * c.readMs * kReadAheadGroup);
                        *readAfterStop = files->FilesRead();
                    }
                    break;
                }
                RunStep(walk, host);
            }
            return Walked{host.files, host.prepared, host.counts};
        };

        gReadMs = 0;
        unsigned long unused = 0;
        const Walked direct = walkTree(nullptr, &unused, &unused);
        gReadMs = c.readMs;
        FileReadAhead files(&SlowPrepare);
        unsigned long readAtStop = 0, readAfterStop = 0;
        const Walked ahead = walkTree(&files, &readAtStop, &readAfterStop);

        EXPECT_EQ(direct.files, ahead.files);
        EXPECT_EQ(direct.prepared, ahead.prepared);
        EXPECT_EQ(direct.counts, ahead.counts);
        const unsigned handled = c.stopAfter ? c.stopAfter : c.files + 3;
        ASSERT_EQ(handled, ahead.files.size());
        ASSERT_FALSE(ahead.counts.empty());
        unsigned known = 0;
        for (const std::wstring& path : ahead.files)
            known += path.size() > 9 && (path.compare(path.size() - 8, 8, L"t001.mp3") == 0 ||
                                         path.compare(path.size() - 11, 11, L"inner_1.mp3") == 0);
        EXPECT_EQ(std::make_pair(static_cast<unsigned long>(handled - known), static_cast<unsigned long>(known)),
                  ahead.counts.back());

        // One hand-over per group and listing, not per file: two listings, and at most one
        // more for each listing's start.
        const unsigned long groups = 2 * (handled / kReadAheadGroup + 2);
        EXPECT_LE(files.ReaderWakes(), groups) << "the reader was woken per file";
        EXPECT_LE(files.WalkWaits(), groups) << "the walk waited per file";
        if (c.stopAfter) {
            // The rest of the group in hand is given up: only the file each reader is reading
            // ends.
            EXPECT_LE(readAfterStop, readAtStop + kReadAheadReaders);
        }
        printf("[ readahead] %s: %lu of %zu files read ahead, reader woken %lu times, walk waited %lu times\n", c.what,
               files.ReadAheadCount(), ahead.files.size(), files.ReaderWakes(), files.WalkWaits());
    }
    gReadMs = 0;
}

}  // namespace
