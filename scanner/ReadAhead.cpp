#include "scanner/ReadAhead.h"
#include <cwchar>

FileReadAhead::FileReadAhead() : reader_([this] { Run(); }) {}

FileReadAhead::~FileReadAhead() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        stopping_ = true;
        jobs_.clear();
    }
    changed_.notify_all();
    reader_.join();
}

void FileReadAhead::Expect(const std::vector<File>& files) {
    std::deque<std::shared_ptr<Job>> jobs;
    {
        std::lock_guard<std::mutex> hold(lock_);
        for (const File& file : files) {
            std::shared_ptr<Job> job;
            for (std::shared_ptr<Job>& old : jobs_) {
                if (old && old->file.video == file.video && old->file.name == file.name &&
                    old->file.folder == file.folder) {
                    job = std::move(old);
                    break;
                }
            }
            if (!job) {
                job = std::make_shared<Job>();
                job->file = file;
            }
            jobs.push_back(std::move(job));
        }
        jobs_.swap(jobs);
    }
    changed_.notify_all();
    // Jobs no longer expected go here, outside the lock (one being read is kept alive by
    // the reader until it is done).
}

bool FileReadAhead::Take(const wchar_t* folder, const wchar_t* name, bool video, ScannedFile& file) {
    if (folder && name) {
        std::unique_lock<std::mutex> hold(lock_);
        for (auto it = jobs_.begin(); it != jobs_.end(); ++it) {
            Job& job = **it;
            if (job.file.video != video || job.file.name != name || job.file.folder != folder) continue;
            if (job.state == kWaiting) {
                // Not reached yet: read here, and the reader must not start it.
                jobs_.erase(it);
                break;
            }
            std::shared_ptr<Job> taken = *it;
            changed_.wait(hold, [&] { return taken->state == kDone || stopping_; });
            if (taken->state != kDone) break;
            for (auto at = jobs_.begin(); at != jobs_.end(); ++at) {
                if (*at == taken) {
                    jobs_.erase(at);
                    break;
                }
            }
            ++readAhead_;
            if (taken->ok) file = taken->prepared;
            return taken->ok;
        }
    }
    return PrepareScannedFile(folder, name, video, file);
}

void FileReadAhead::Run() {
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
        std::shared_ptr<Job> job;
        changed_.wait(hold, [&] {
            if (stopping_) return true;
            for (const std::shared_ptr<Job>& waiting : jobs_)
                if (waiting->state == kWaiting) {
                    job = waiting;
                    return true;
                }
            return false;
        });
        if (stopping_) return;
        job->state = kReading;
        hold.unlock();
        ScannedFile prepared;
        const bool ok = PrepareScannedFile(job->file.folder.c_str(), job->file.name.c_str(), job->file.video, prepared);
        hold.lock();
        job->ok = ok;
        if (ok) job->prepared = prepared;
        job->state = kDone;
        changed_.notify_all();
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

}  // namespace

HANDLE ReadAheadLister::First(const wchar_t* pattern, WIN32_FIND_DATAW* data) {
    HANDLE handle = FolderLister::First(pattern, data);
    if (handle == INVALID_HANDLE_VALUE) return handle;
    auto listing = std::make_unique<Listing>();
    listing->handle = handle;
    listing->folder = FolderOfPattern(pattern);
    listing->current = *data;
    Fill(*listing);
    open_.push_back(std::move(listing));
    Publish();
    return handle;
}

bool ReadAheadLister::Next(HANDLE handle, WIN32_FIND_DATAW* data) {
    Listing* listing = Find(handle);
    if (!listing) return FolderLister::Next(handle, data);
    // Fill keeps the buffer full until the listing has ended: empty means no entry is left.
    if (listing->ahead.empty()) return false;
    *data = listing->ahead.front();
    listing->ahead.pop_front();
    listing->current = *data;
    Fill(*listing);
    Publish();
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

void ReadAheadLister::Publish() {
    std::vector<FileReadAhead::File> files;
    if (!open_.empty()) {
        const Listing& listing = *open_.back();
        auto add = [&](const WIN32_FIND_DATAW& entry) {
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return;
            const bool audio = IsMediaExtension(entry.cFileName, false);
            const bool video = !audio && IsMediaExtension(entry.cFileName, true);
            if (audio || video) files.push_back({listing.folder, entry.cFileName, video});
        };
        add(listing.current);
        for (const WIN32_FIND_DATAW& entry : listing.ahead) add(entry);
    }
    files_.Expect(files);
}

ReadAheadLister::Listing* ReadAheadLister::Find(HANDLE handle) {
    for (const std::unique_ptr<Listing>& listing : open_)
        if (listing->handle == handle) return listing.get();
    return nullptr;
}
