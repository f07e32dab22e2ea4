#pragma once
// Media files read ahead of the walk. While the Scanner thread waits for the report window
// to take a count, or writes to the library, two reader threads open, hash and read the
// tags of the next files of the folder being walked. Under Wine a file's open is a few round
// trips to the server and the conversion of its path, most of it waiting: two readers side by
// side took the first scan of 10,000 files from 3.2 to 2.5 s on two cores, a third added
// nothing. What is stored, and when, stays the walk's business: the readers only prepare,
// and a file no reader has reached in time is read by the walk itself.
//
// Files go between the threads in groups: the walk hands the readers the listing's next
// files a group at a time, and a reader takes a group and hands back its read files at once.
// Each hand-over that finds the other side asleep wakes it, and a wake per file cost more
// than the file's own open and read. The lock and the waits are the system's slim lock and
// condition variables, which Wine runs without a round trip to its server.
#include "scanner/MediaFiles.h"
#include "scanner/ScanWalk.h"
#include <windows.h>
#include <atomic>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// How many entries of a listing are read ahead of the walk.
constexpr size_t kReadAheadEntries = 16;
// How many files go between the walk and the reader at one hand-over: the listing is read
// on when this many of its read-ahead entries are used, and the reader takes up to this
// many files at a time and hands them back together.
constexpr size_t kReadAheadGroup = 8;
// How many threads read ahead.
constexpr int kReadAheadReaders = 2;

class FileReadAhead {
public:
    struct File {
        std::wstring folder;
        std::wstring name;
        bool video;
    };

    // How a file is read: PrepareScannedFile, or a stand-in in the tests.
    typedef PrepareResult (*Prepare)(const wchar_t* folder, const wchar_t* name, bool video, ScannedFile& file);

    // Starts the reader threads.
    explicit FileReadAhead(Prepare prepare = &PrepareScannedFile);
    // Stops it after the file it is reading.
    virtual ~FileReadAhead();
    FileReadAhead(const FileReadAhead&) = delete;
    FileReadAhead& operator=(const FileReadAhead&) = delete;

    // The files the walk will handle next, in order. Replaces what was expected before;
    // files still expected keep what was read of them.
    void Expect(const std::vector<File>& files);
    // What PrepareScannedFile gives for the file: read ahead when it was expected, now
    // otherwise.
    PrepareResult Take(const wchar_t* folder, const wchar_t* name, bool video, ScannedFile& file);
    // For the tests and the bench: files the walk took from the reader, times the reader
    // was woken for new files, times the walk waited for the reader, and files the reader
    // read (also those no longer expected when it was done).
    unsigned long ReadAheadCount() const;
    unsigned long ReaderWakes() const;
    unsigned long WalkWaits() const;
    unsigned long FilesRead() const { return filesRead_.load(); }

private:
    enum State { kWaiting, kReading, kDone };
    struct Job {
        File file;
        State state = kWaiting;        // under lock_
        std::atomic<bool> dropped{false};  // no longer expected: the reader skips it
        PrepareResult result = PrepareResult::kUnreadable;
        ScannedFile prepared;  // the reader's until the state is kDone
    };
    void Run();

    Prepare prepare_;
    mutable SRWLOCK lock_ = SRWLOCK_INIT;
    CONDITION_VARIABLE work_ = CONDITION_VARIABLE_INIT;    // the readers wait for files
    CONDITION_VARIABLE handed_ = CONDITION_VARIABLE_INIT;  // the walk waits for a group
    std::deque<std::shared_ptr<Job>> jobs_;
    std::atomic<bool> stopping_{false};
    int idleReaders_ = 0;  // readers asleep, waiting for files
    bool walkWaiting_ = false;
    unsigned long readAhead_ = 0;
    unsigned long readerWakes_ = 0;
    unsigned long walkWaits_ = 0;
    std::atomic<unsigned long> filesRead_{0};
    std::vector<std::thread> readers_;
};

// The directory listing of the walk, read a few entries ahead; the media files among them
// are handed to the reader. The listing the walk is in (the newest still open) is read
// ahead: the walk handles it before anything of its parents. It is read on a group of
// entries at a time, and only then are its files handed to the reader again.
//
// Album folders hold a dozen files, and between two of them the walk lists the next folder
// and reports both folders to the window, with the readers idle: about 1.3 ms a folder, a
// third more time for a library of albums than for one of 50-file folders. So the folder the
// walk will enter next (the first subfolder still ahead in the listing it is in or, once
// that listing holds only files, in its parent's) is listed early, and its files handed to
// the reader behind those of the folder being walked. The walk then takes that listing as
// its own; a folder it does not enter (too deep, its path too long, a stop) is closed again.
// Files the walk will not read, because the library holds them as they are listed: the
// reader must not read them either, or skipping them gains nothing.
class UnchangedFiles {
public:
    virtual ~UnchangedFiles() = default;
    virtual bool Unchanged(const std::wstring& folder, const WIN32_FIND_DATAW& entry) = 0;
};

class ReadAheadLister : public FolderLister {
public:
    explicit ReadAheadLister(FileReadAhead& files, UnchangedFiles* unchanged = nullptr)
        : files_(files), unchanged_(unchanged) {}
    ~ReadAheadLister() override;
    ReadAheadLister(const ReadAheadLister&) = delete;
    ReadAheadLister& operator=(const ReadAheadLister&) = delete;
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
        // current is a subfolder the walk has not entered yet (it may still skip it).
        bool entering = false;
    };
    void Fill(Listing& listing);
    void Publish();
    Listing* Find(HANDLE handle);
    // The pattern of the folder the walk will list next, and the files it handles before
    // it (besides those of the listing it is in); empty when that is not known yet.
    std::wstring NextPattern(std::vector<const WIN32_FIND_DATAW*>& between) const;
    void DropNext();

    FileReadAhead& files_;
    UnchangedFiles* unchanged_;
    std::vector<std::unique_ptr<Listing>> open_;
    std::unique_ptr<Listing> next_;  // listed early, not yet taken by the walk
    std::wstring nextPattern_;
};
