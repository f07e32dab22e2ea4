#pragma once
// The folder walk of the scanner thread: one directory entry per step message, depth first,
// with full paths of its own (never the process's current directory, which other windows
// may use at the same time).
#include "base/Handles.h"
#include "scanner/CountReport.h"
#include <windows.h>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

constexpr int kWalkLevels = 25;  // level 0 is the root folder
// A folder path must leave room for "\*" and the end mark within MAX_PATH.
constexpr size_t kMaxFolderChars = MAX_PATH - 2;

// What the walk needs from the thread that runs it.
class ScanHost {
public:
    virtual ~ScanHost() = default;
    // Posts a step message (SCN_DESCEND, SCN_NEXTENTRY) with a level to the walking thread.
    virtual void PostStep(UINT message, int level) = 0;
    // SCN_FOLDER, SCN_COUNTS and SCN_SKIPPED; a path passed in wParam is valid only during
    // the call.
    virtual void Report(UINT message, WPARAM wParam, LPARAM lParam) = 0;
    // Hands one media file to the library: added, updated (the library already had it), or
    // skipped and why.
    virtual FileOutcome HandleFile(const wchar_t* folder, const wchar_t* name, bool video) = 0;
    // The same with what the listing says of the file (its size and last-write time).
    virtual FileOutcome HandleListedFile(const wchar_t* folder, const WIN32_FIND_DATAW& entry, bool video) {
        return HandleFile(folder, entry.cFileName, video);
    }
    // The walk is about to wait for the user (a warning): nothing may stay locked meanwhile.
    virtual void BeforeWaiting() {}
    // A root's walk has ended (walked, or dropped as unreadable): what it reported must be
    // complete now.
    virtual void WalkEnded() {}
};

// Directory listing, FindFirstFileW style. Tests substitute listings the local file
// system never produces.
class FolderLister {
public:
    virtual ~FolderLister() = default;
    virtual HANDLE First(const wchar_t* pattern, WIN32_FIND_DATAW* data);
    virtual bool Next(HANDLE listing, WIN32_FIND_DATAW* data);
    virtual void Close(HANDLE listing);
};

class ScanWalk {
public:
    explicit ScanWalk(ScanHost& host, FolderLister* lister = nullptr);
    virtual ~ScanWalk();
    ScanWalk(const ScanWalk&) = delete;
    ScanWalk& operator=(const ScanWalk&) = delete;

    // SCN_ADDFOLDER: takes ownership of the GlobalAlloc'ed path; null is ignored. The counts
    // start from nought unless a walk is going on or `joinsLastWalk`: the request was made
    // while the walk that just ended was still going, and its folder counts with it.
    void AddFolder(WPARAM flag, wchar_t* path, bool joinsLastWalk = false);
    void Descend(int level);
    void NextEntry(int level);
    // Drops the walk and every waiting folder (the thread is quitting).
    void Stop();

    // Files counted as stored that the library lost after all (their transaction could not
    // be committed): they count as skipped for the reason given, and the counts go out again.
    void FilesLost(unsigned long added, unsigned long updated, FileOutcome reason);

    bool Busy() const { return walking_ || startPending_ || !stack_.empty(); }
    unsigned long Added() const { return tally_.Added(); }
    unsigned long Updated() const { return tally_.Updated(); }
    const ScanTally& Tally() const { return tally_; }

private:
    struct Request {
        WPARAM flag;
        UniqueGlobal path;
    };
    enum Outcome { kPosted, kEntered };

    bool EnterRoot();
    Outcome HandleEntry(int level, const WIN32_FIND_DATAW& entry, bool first);
    void ListingEnded(int level);
    void FinishRoot();
    void CloseLevel(int level);
    void ReportCounts();

    ScanHost& host_;
    FolderLister defaultLister_;
    FolderLister* lister_;
    std::vector<Request> stack_;  // the folder requested last is walked first
    UniqueGlobal root_;
    bool walking_ = false;       // a root is being walked (level 0 is listed or about to be)
    bool startPending_ = false;  // an SCN_DESCEND(0) is queued to start the next root
    HANDLE listings_[kWalkLevels];
    std::wstring folders_[kWalkLevels];  // full path of the folder listed at each level
    ScanTally tally_;
    // The folders this root's walk has entered, by volume serial number and file index: a
    // link (junction, symbolic link) reaches a folder under another path. A folder whose
    // identity cannot be read is entered as a new one.
    std::set<std::pair<DWORD, uint64_t>> visited_;
};
