#pragma once
// Media files read ahead of the walk. While the Scanner thread waits for the report window
// to take a count, or writes to the library, a second thread opens, hashes and reads the
// tags of the next files of the folder being walked. Under Wine a file's open and a
// cross-thread report are each a few round trips to the server and a thread switch; side
// by side they cost little more than the longer of the two. What is stored, and when, stays
// the walk's business: the reader only prepares, and a file it has not reached in time is
// read by the walk itself.
#include "scanner/MediaFiles.h"
#include "scanner/ScanWalk.h"
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// How many entries of a listing are read ahead of the walk.
constexpr size_t kReadAheadEntries = 16;

class FileReadAhead {
public:
    struct File {
        std::wstring folder;
        std::wstring name;
        bool video;
    };

    // Starts the reader thread.
    FileReadAhead();
    // Stops it after the file it is reading.
    virtual ~FileReadAhead();
    FileReadAhead(const FileReadAhead&) = delete;
    FileReadAhead& operator=(const FileReadAhead&) = delete;

    // The files the walk will handle next, in order. Replaces what was expected before;
    // files still expected keep what was read of them.
    void Expect(const std::vector<File>& files);
    // What PrepareScannedFile gives for the file: read ahead when it was expected, now
    // otherwise.
    bool Take(const wchar_t* folder, const wchar_t* name, bool video, ScannedFile& file);
    // Files the walk took from the reader (for the tests).
    unsigned long ReadAheadCount() const { return readAhead_; }

private:
    enum State { kWaiting, kReading, kDone };
    struct Job {
        File file;
        State state = kWaiting;
        bool ok = false;
        ScannedFile prepared;
    };
    void Run();

    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<std::shared_ptr<Job>> jobs_;
    bool stopping_ = false;
    unsigned long readAhead_ = 0;
    std::thread reader_;
};

// The directory listing of the walk, read a few entries ahead; the media files among them
// are handed to the reader. Only the listing the walk is in (the newest still open) is read
// ahead: the walk handles it before anything of its parents.
class ReadAheadLister : public FolderLister {
public:
    explicit ReadAheadLister(FileReadAhead& files) : files_(files) {}
    HANDLE First(const wchar_t* pattern, WIN32_FIND_DATAW* data) override;
    bool Next(HANDLE listing, WIN32_FIND_DATAW* data) override;
    void Close(HANDLE listing) override;

private:
    struct Listing {
        HANDLE handle;
        std::wstring folder;
        std::deque<WIN32_FIND_DATAW> ahead;
        bool ended = false;
        WIN32_FIND_DATAW current;  // the entry the walk is handling
    };
    void Fill(Listing& listing);
    void Publish();
    Listing* Find(HANDLE handle);

    FileReadAhead& files_;
    std::vector<std::unique_ptr<Listing>> open_;
};
