#include "scanner/ReadAhead.h"
#include <algorithm>
#include <cwchar>

namespace {

// The slim lock held for a scope.
class Hold {
public:
    explicit Hold(SRWLOCK& lock) : lock_(lock) { AcquireSRWLockExclusive(&lock_); }
    ~Hold() { ReleaseSRWLockExclusive(&lock_); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    SRWLOCK& lock_;
};

bool SameFile(const FileReadAhead::File& a, const FileReadAhead::File& b) {
    return a.video == b.video && a.name == b.name && a.folder == b.folder;
}

}  // namespace

FileReadAhead::FileReadAhead(Prepare prepare) : prepare_(prepare) {
    for (int i = 0; i < kReadAheadReaders; ++i) readers_.emplace_back([this] { Run(); });
}

FileReadAhead::~FileReadAhead() {
    {
        Hold hold(lock_);
        stopping_ = true;
        for (const std::shared_ptr<Job>& job : jobs_) job->dropped = true;
        jobs_.clear();
    }
    WakeAllConditionVariable(&work_);
    WakeAllConditionVariable(&handed_);
    for (std::thread& reader : readers_) reader.join();
}

unsigned long FileReadAhead::ReadAheadCount() const {
    Hold hold(lock_);
    return readAhead_;
}

unsigned long FileReadAhead::ReaderWakes() const {
    Hold hold(lock_);
    return readerWakes_;
}

unsigned long FileReadAhead::WalkWaits() const {
    Hold hold(lock_);
    return walkWaits_;
}

void FileReadAhead::Expect(const std::vector<File>& files) {
    std::deque<std::shared_ptr<Job>> jobs;
    size_t waiting = 0;
    size_t wakes = 0;
    {
        Hold hold(lock_);
        // Both lists are in the walk's order: an expected file is looked for after the one
        // found before it.
        size_t from = 0;
        for (const File& file : files) {
            std::shared_ptr<Job> job;
            for (size_t at = from; at < jobs_.size(); ++at) {
                if (jobs_[at] && SameFile(jobs_[at]->file, file)) {
                    job = std::move(jobs_[at]);
                    from = at + 1;
                    break;
                }
            }
            if (!job) {
                job = std::make_shared<Job>();
                job->file = file;
            }
            if (job->state == kWaiting) ++waiting;
            jobs.push_back(std::move(job));
        }
        for (const std::shared_ptr<Job>& old : jobs_)
            if (old) old->dropped = true;
        jobs_.swap(jobs);
        // A reader asleep for each group waiting to be read, no more: a reader woken for
        // nothing is a thread switch for nothing.
        wakes = std::min((waiting + kReadAheadGroup - 1) / kReadAheadGroup, static_cast<size_t>(idleReaders_));
    }
    for (size_t i = 0; i < wakes; ++i) WakeConditionVariable(&work_);
    // Jobs no longer expected go here, outside the lock (one being read is kept alive by
    // the reader until it is done).
}

PrepareResult FileReadAhead::Take(const wchar_t* folder, const wchar_t* name, bool video, ScannedFile& file) {
    if (folder && name) {
        std::shared_ptr<Job> taken;
        {
            Hold hold(lock_);
            for (auto it = jobs_.begin(); it != jobs_.end(); ++it) {
                Job& job = **it;
                if (job.file.video != video || job.file.name != name || job.file.folder != folder) continue;
                if (job.state == kWaiting) {
                    // Not reached yet: read here, and the reader must not start it.
                    jobs_.erase(it);
                    break;
                }
                taken = *it;
                while (taken->state != kDone && !stopping_) {
                    ++walkWaits_;
                    walkWaiting_ = true;
                    SleepConditionVariableSRW(&handed_, &lock_, INFINITE, 0);
                    walkWaiting_ = false;
                }
                if (taken->state != kDone) {
                    taken.reset();
                    break;
                }
                for (auto at = jobs_.begin(); at != jobs_.end(); ++at) {
                    if (*at == taken) {
                        jobs_.erase(at);
                        break;
                    }
                }
                ++readAhead_;
                break;
            }
        }
        // Done and out of the list: the reader no longer touches it.
        if (taken) {
            if (taken->result == PrepareResult::kReady) file = taken->prepared;
            return taken->result;
        }
    }
    return prepare_(folder, name, video, file);
}

void FileReadAhead::Run() {
    std::vector<std::shared_ptr<Job>> group;
    group.reserve(kReadAheadGroup);
    for (;;) {
        {
            Hold hold(lock_);
            for (const std::shared_ptr<Job>& job : group) job->state = kDone;
            if (!group.empty() && walkWaiting_) WakeConditionVariable(&handed_);
            group.clear();
            for (;;) {
                if (stopping_) return;
                for (const std::shared_ptr<Job>& job : jobs_) {
                    if (job->state != kWaiting) continue;
                    job->state = kReading;
                    group.push_back(job);
                    if (group.size() == kReadAheadGroup) break;
                }
                if (!group.empty()) break;
                ++idleReaders_;
                SleepConditionVariableSRW(&work_, &lock_, INFINITE, 0);
                --idleReaders_;
                ++readerWakes_;
            }
        }
        for (const std::shared_ptr<Job>& job : group) {
            // A stopped walk or one that went elsewhere no longer wants the rest of the group.
            if (stopping_ || job->dropped) continue;
            job->result = prepare_(job->file.folder.c_str(), job->file.name.c_str(), job->file.video, job->prepared);
            ++filesRead_;
        }
    }
}

namespace {

// The folder a listing pattern names, as the walk spells it: "D:\" for a drive's root,
// otherwise without the backslash before the "*".
std::wstring FolderOfPattern(const wchar_t* pattern) {
    std::wstring folder = pattern;
    if (!folder.empty() && folder.back() == L'*') folder.pop_back();
    const bool driveRoot = folder.size() == 3 && folder[1] == L':';
    if (!driveRoot && !folder.empty() && folder.back() == L'\\') folder.pop_back();
    return folder;
}

bool IsSubfolder(const WIN32_FIND_DATAW& entry) {
    return (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && wcscmp(entry.cFileName, L".") != 0 &&
           wcscmp(entry.cFileName, L"..") != 0;
}

}  // namespace

ReadAheadLister::~ReadAheadLister() { DropNext(); }

HANDLE ReadAheadLister::First(const wchar_t* pattern, WIN32_FIND_DATAW* data) {
    if (!open_.empty()) open_.back()->entering = false;
    std::unique_ptr<Listing> listing;
    if (next_ && nextPattern_ == pattern) {
        listing = std::move(next_);
        nextPattern_.clear();
        *data = listing->current;
    } else {
        DropNext();
        HANDLE handle = FolderLister::First(pattern, data);
        if (handle == INVALID_HANDLE_VALUE) return handle;
        listing = std::make_unique<Listing>();
        listing->handle = handle;
        listing->folder = FolderOfPattern(pattern);
        listing->current = *data;
        Fill(*listing);
    }
    HANDLE handle = listing->handle;
    open_.push_back(std::move(listing));
    Publish();
    return handle;
}

bool ReadAheadLister::Next(HANDLE handle, WIN32_FIND_DATAW* data) {
    Listing* listing = Find(handle);
    if (!listing) return FolderLister::Next(handle, data);
    // Fill reads on before the buffer runs out, until the listing has ended: empty means no
    // entry is left.
    if (listing->ahead.empty()) return false;
    *data = listing->ahead.front();
    listing->ahead.pop_front();
    listing->current = *data;
    // A subfolder taken is the folder listed next; one left behind (skipped) no longer is.
    const bool wasEntering = listing->entering;
    listing->entering = IsSubfolder(*data);
    // The files already handed over stay expected; new ones go over a group at a time.
    const bool refill = listing->ahead.size() + kReadAheadGroup <= kReadAheadEntries && !listing->ended;
    if (refill) Fill(*listing);
    if (refill || wasEntering || listing->entering) Publish();
    return true;
}

void ReadAheadLister::Close(HANDLE handle) {
    FolderLister::Close(handle);
    for (auto it = open_.begin(); it != open_.end(); ++it) {
        if ((*it)->handle == handle) {
            open_.erase(it);
            break;
        }
    }
    Publish();
}

void ReadAheadLister::Fill(Listing& listing) {
    while (!listing.ended && listing.ahead.size() < kReadAheadEntries) {
        WIN32_FIND_DATAW entry;
        if (!FolderLister::Next(listing.handle, &entry)) {
            listing.ended = true;
            break;
        }
        listing.ahead.push_back(entry);
    }
}

std::wstring ReadAheadLister::NextPattern(std::vector<const WIN32_FIND_DATAW*>& between) const {
    if (open_.empty()) return std::wstring();
    // As the walk forms a subfolder's pattern; a path it would not enter is not listed.
    auto patternOf = [](const Listing& in, const WIN32_FIND_DATAW& entry) {
        std::wstring sub = in.folder;
        if (sub.empty() || sub.back() != L'\\') sub += L'\\';
        sub += entry.cFileName;
        return sub.size() > kMaxFolderChars ? std::wstring() : sub + L"\\*";
    };
    const Listing& listing = *open_.back();
    if (listing.entering) return patternOf(listing, listing.current);
    for (const WIN32_FIND_DATAW& entry : listing.ahead)
        if (IsSubfolder(entry)) return patternOf(listing, entry);
    if (!listing.ended || open_.size() < 2) return std::wstring();
    const Listing& parent = *open_[open_.size() - 2];
    for (const WIN32_FIND_DATAW& entry : parent.ahead) {
        if (IsSubfolder(entry)) return patternOf(parent, entry);
        between.push_back(&entry);
    }
    return std::wstring();
}

void ReadAheadLister::DropNext() {
    if (next_) FolderLister::Close(next_->handle);
    next_.reset();
    nextPattern_.clear();
}

void ReadAheadLister::Publish() {
    std::vector<const WIN32_FIND_DATAW*> between;
    const std::wstring pattern = NextPattern(between);
    if (pattern != nextPattern_) {
        DropNext();
        // Remembered also when it cannot be listed, so that it is tried once.
        nextPattern_ = pattern;
        WIN32_FIND_DATAW first;
        HANDLE handle = pattern.empty() ? INVALID_HANDLE_VALUE : FolderLister::First(pattern.c_str(), &first);
        if (handle != INVALID_HANDLE_VALUE) {
            next_ = std::make_unique<Listing>();
            next_->handle = handle;
            next_->folder = FolderOfPattern(pattern.c_str());
            next_->current = first;
            Fill(*next_);
        }
    }

    std::vector<FileReadAhead::File> files;
    auto add = [&](const std::wstring& folder, const WIN32_FIND_DATAW& entry) {
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return;
        const bool audio = IsMediaExtension(entry.cFileName, false);
        const bool video = !audio && IsMediaExtension(entry.cFileName, true);
        if ((audio || video) && !(unchanged_ && unchanged_->Unchanged(folder, entry)))
            files.push_back({folder, entry.cFileName, video});
    };
    if (!open_.empty()) {
        const Listing& listing = *open_.back();
        add(listing.folder, listing.current);
        for (const WIN32_FIND_DATAW& entry : listing.ahead) add(listing.folder, entry);
    }
    // Files of the parent the walk handles once this folder is done (before the next folder,
    // if one is known): still expected, so that those read before the walk came down here
    // are not dropped and read again.
    for (const WIN32_FIND_DATAW* entry : between) add(open_[open_.size() - 2]->folder, *entry);
    if (next_) {
        add(next_->folder, next_->current);
        for (const WIN32_FIND_DATAW& entry : next_->ahead) add(next_->folder, entry);
    }
    files_.Expect(files);
}

ReadAheadLister::Listing* ReadAheadLister::Find(HANDLE handle) {
    for (const std::unique_ptr<Listing>& listing : open_)
        if (listing->handle == handle) return listing.get();
    return nullptr;
}
