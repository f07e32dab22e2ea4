/*
 * Walks a folder tree one step at a time. Descend and NextEntry each handle one entry and post the
 * next step through the host, so control returns to the thread between entries. listings_ holds
 * the open listing of each level and folders_ its path. Entering a subfolder goes one level down,
 * and a listing that ends closes its level and resumes its parent. AddFolder queues folders in
 * stack_, which are walked newest first; media files go to the host, and their outcomes are
 * tallied and reported.
 */
#include "scanner/ScanWalk.h"
#include "base/MessageBox.h"
#include "scanner/MediaFiles.h"
#include "base/Messages.h"
#include <cwchar>

HANDLE FolderLister::First(const wchar_t* pattern, WIN32_FIND_DATAW* data) {
    return FindFirstFileExW(pattern, FindExInfoBasic, data, FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
}

bool FolderLister::Next(HANDLE listing, WIN32_FIND_DATAW* data) { return FindNextFileW(listing, data) != FALSE; }

void FolderLister::Close(HANDLE listing) { FindClose(listing); }

namespace {

bool EndsWithBackslash(const std::wstring& path) { return !path.empty() && path.back() == L'\\'; }

// A drive's root keeps its backslash ("D:\"), as the system reports it; every other folder
// is reported without one.
std::wstring WithoutTrailingBackslash(std::wstring path) {
    while (path.size() > 1 && path.back() == L'\\' && !(path.size() == 3 && path[1] == L':')) path.pop_back();
    return path;
}

// Volume serial plus file index names a folder whatever path or link reaches it; false when it
// cannot be opened or queried.
bool FolderIdentity(const std::wstring& folder, std::pair<DWORD, uint64_t>& id) {
    // Backup semantics opens a folder; a link is followed to the folder it names.
    UniqueHandle handle(CreateFileW(folder.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!handle) return false;
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(handle.Get(), &info)) return false;
    id = {info.dwVolumeSerialNumber, (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
    return true;
}

}  // namespace

ScanWalk::ScanWalk(ScanHost& host, FolderLister* lister) : host_(host), lister_(lister ? lister : &defaultLister_) {
    for (HANDLE& h : listings_) h = INVALID_HANDLE_VALUE;
}

ScanWalk::~ScanWalk() { Stop(); }

void ScanWalk::AddFolder(WPARAM flag, wchar_t* path, bool joinsLastWalk) {
    if (!path) return;
    // The walk now owns the global memory the path was sent in.
    UniqueGlobal owned(static_cast<HGLOBAL>(path));
    const bool idle = !Busy();
    // Counts start over only for a new walk that does not join the last one; a walk already busy
    // only gets the folder queued.
    if (idle && !joinsLastWalk) {
        tally_.Reset();
        host_.Report(SCN_COUNTS, 0, 0);
    }
    stack_.push_back({flag, std::move(owned)});
    if (idle) {
        startPending_ = true;
        host_.PostStep(SCN_DESCEND, 0);
    }
}

void ScanWalk::Descend(int level) {
    if (level < 0 || level >= kWalkLevels) return;
    // A fresh start ignores the level asked for: it takes the newest queued folder and begins at
    // level 0.
    if (!walking_) {
        startPending_ = false;
        if (stack_.empty()) return;
        root_ = std::move(stack_.back().path);
        stack_.pop_back();
        walking_ = true;
        level = 0;
    }
    if (level == 0) {
        if (listings_[0] != INVALID_HANDLE_VALUE) return;  // a stray start while the root is listed
        if (!EnterRoot()) {
            FinishRoot();
            return;
        }
    }
    for (;;) {
        // Example: "D:\" gives "D:\*", and "D:\Music" gives "D:\Music\*".
        std::wstring pattern = folders_[level] + (EndsWithBackslash(folders_[level]) ? L"*" : L"\\*");
        WIN32_FIND_DATAW entry;
        HANDLE listing = lister_->First(pattern.c_str(), &entry);
        if (listing == INVALID_HANDLE_VALUE) {
            // Cannot be listed (gone, no access): skipped like a folder without entries.
            ListingEnded(level);
            return;
        }
        listings_[level] = listing;
        // Only an entered subfolder continues here, listed at once; anything else has already
        // posted its next step.
        if (HandleEntry(level, entry, true) != kEntered) return;
        ++level;  // the first entry was a subfolder: list it at once
    }
}

void ScanWalk::NextEntry(int level) {
    if (level < 0 || level >= kWalkLevels || listings_[level] == INVALID_HANDLE_VALUE) return;
    WIN32_FIND_DATAW entry;
    if (!lister_->Next(listings_[level], &entry)) {
        ListingEnded(level);
        return;
    }
    // Unlike Descend's loop, a subfolder met later is listed in a posted step of its own.
    if (HandleEntry(level, entry, false) == kEntered) host_.PostStep(SCN_DESCEND, level + 1);
}

void ScanWalk::FilesLost(unsigned long added, unsigned long updated, FileOutcome reason) {
    if (added == 0 && updated == 0) return;
    tally_.Lost(added, updated, reason);
    ReportCounts();
}

void ScanWalk::ReportCounts() { host_.Report(SCN_COUNTS, tally_.Added(), tally_.Updated()); }

void ScanWalk::Stop() {
    for (int level = 0; level < kWalkLevels; ++level) CloseLevel(level);
    visited_.clear();
    root_.Reset();
    stack_.clear();
    walking_ = startPending_ = false;
}

bool ScanWalk::EnterRoot() {
    const wchar_t* root = static_cast<const wchar_t*>(root_.Get());
    wchar_t full[MAX_PATH];
    DWORD n = GetFullPathNameW(root, MAX_PATH, full, nullptr);
    // A return of MAX_PATH or more is the buffer size the full path would need, so it did not fit.
    if (n == 0 || n >= MAX_PATH) return false;
    std::wstring folder = WithoutTrailingBackslash(full);
    if (folder.size() > kMaxFolderChars) return false;
    DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    folders_[0] = folder;
    visited_.clear();
    std::pair<DWORD, uint64_t> id;
    // The root is marked visited, so a link back to it is not walked again.
    if (FolderIdentity(folder, id)) visited_.insert(id);
    host_.Report(SCN_FOLDER, reinterpret_cast<WPARAM>(folders_[0].c_str()), 0);
    return true;
}

// kEntered means folders_[level + 1] is set and the caller must list it. Every other case posts
// the next entry of this same level.
ScanWalk::Outcome ScanWalk::HandleEntry(int level, const WIN32_FIND_DATAW& entry, bool first) {
    const wchar_t* name = entry.cFileName;
    if (wcscmp(name, L".") == 0 || wcscmp(name, L"..") == 0) {
        host_.PostStep(SCN_NEXTENTRY, level);
        return kPosted;
    }
    if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        const bool audio = IsMediaExtension(name, false);
        const bool video = !audio && IsMediaExtension(name, true);
        if (audio || video) {
            const FileOutcome outcome = host_.HandleListedFile(folders_[level].c_str(), entry, video);
            tally_.Count(outcome);
            // A skipped file changes neither count: nothing new to show until the walk ends.
            if (!IsSkipped(outcome)) ReportCounts();
        }
        host_.PostStep(SCN_NEXTENTRY, level);
        return kPosted;
    }
    std::wstring sub = folders_[level] + (EndsWithBackslash(folders_[level]) ? L"" : L"\\") + name;
    // A folder met again through a link would be walked round and round: once is enough.
    std::pair<DWORD, uint64_t> id;
    const bool identified = FolderIdentity(sub, id);
    if (identified && visited_.count(id) != 0) {
        host_.PostStep(SCN_NEXTENTRY, level);
        return kPosted;
    }
    // Both arrays stop at kWalkLevels, so a folder one level deeper cannot be held. BeforeWaiting
    // runs ahead of the message box, which blocks the thread.
    if (level + 1 >= kWalkLevels) {
        host_.BeforeWaiting();
        ShowMessageBoxW(nullptr, first ? L"Recurse depth over 25" : L"Recurse depth maximum, skipping directory",
                        L"Error", MB_ICONWARNING);
        host_.PostStep(SCN_NEXTENTRY, level);
        return kPosted;
    }
    if (sub.size() > kMaxFolderChars) {  // cannot be entered: skipped
        host_.PostStep(SCN_NEXTENTRY, level);
        return kPosted;
    }
    // Marked only once entering is decided, so a folder skipped for depth or length can still be
    // entered through another path.
    if (identified) visited_.insert(id);
    folders_[level + 1] = std::move(sub);
    host_.Report(SCN_FOLDER, reinterpret_cast<WPARAM>(folders_[level + 1].c_str()), 0);
    return kEntered;
}

void ScanWalk::ListingEnded(int level) {
    CloseLevel(level);
    if (level == 0) {
        FinishRoot();
        return;
    }
    // The parent becomes the folder shown again, and its listing goes on with its next entry.
    host_.Report(SCN_FOLDER, reinterpret_cast<WPARAM>(folders_[level - 1].c_str()), 0);
    host_.PostStep(SCN_NEXTENTRY, level - 1);
}

void ScanWalk::FinishRoot() {
    root_.Reset();
    visited_.clear();
    walking_ = false;
    host_.WalkEnded();
    // Skipped files are reported once, at the end of the root, with the reason most of them share.
    if (tally_.Skipped() > 0)
        host_.Report(SCN_SKIPPED, tally_.Skipped(), static_cast<LPARAM>(tally_.MainReason()));
    // The next queued folder starts as a fresh walk.
    if (!stack_.empty()) {
        startPending_ = true;
        host_.PostStep(SCN_DESCEND, 0);
    }
}

void ScanWalk::CloseLevel(int level) {
    if (listings_[level] == INVALID_HANDLE_VALUE) return;
    lister_->Close(listings_[level]);
    listings_[level] = INVALID_HANDLE_VALUE;
}
