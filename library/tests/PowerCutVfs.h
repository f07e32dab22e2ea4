#pragma once
// A SQLite VFS for tests that models the disk under the files through a power cut.
//
// It wraps SQLite's default (win32) VFS and passes every call on, so that reads see every
// write as they would through the operating system's cache. For each named file it keeps
// the contents, as of that file's last xSync, of every 512-byte sector written since, and
// the size the file had then. At the chosen write the power goes: that write and every later
// write, sync, truncate, delete and read fail with an I/O error, and nothing more reaches
// the files. Once every connection is closed, ApplyCut leaves each file as a disk might
// after the cut: everything synced is kept; of the sectors written since the last sync a
// random subset is kept and the others hold what they held before (any order of writes is
// as likely as any other); one sector may be torn, half new and half old; a growth or a
// shrinking since the last sync survives or not.
//
// Creating and deleting a file are taken as durable when they return: NTFS journals its
// metadata, and SQLite's Windows VFS relies on that (it cannot sync a folder). A rollback
// journal deleted at a commit is therefore gone after the cut whatever happened to the
// database's unsynced pages, which is exactly the order a missing sync leaves to chance.
//
// The real xSync is not called: what a sync makes durable is decided here, and skipping the
// disk's flush keeps hundreds of trials fast.
#include "library/Sqlite.h"
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class PowerCutVfs {
public:
    static constexpr const char* kName = "powercut";
    static constexpr int kSector = 512;

    // Registers the VFS under kName (never as the default); unregistered by the destructor.
    PowerCutVfs();
    virtual ~PowerCutVfs();
    PowerCutVfs(const PowerCutVfs&) = delete;
    PowerCutVfs& operator=(const PowerCutVfs&) = delete;
    bool Registered() const { return registered_; }

    // Forgets every file and count; the power goes at write number cutAt (1 = the first
    // write from now; 0 = never).
    void Arm(uint64_t cutAt);
    bool Cut() const;
    uint64_t Writes() const;
    // Syncs completed before the cut, of any file.
    uint64_t Syncs() const;

    // The disk has this many bytes left (negative: no limit, as at the start). A write that
    // makes a file grow by more than is left fails with SQLITE_FULL, as a full disk makes the
    // system's write fail; deleting or shrinking a file gives its bytes back.
    void LimitSpace(int64_t freeBytes);
    // The disk has bytesLeft left once a file whose name ends with nameEnd has been synced:
    // for a database, once a transaction has reached it.
    void FillAfterSyncOf(const std::string& nameEnd, int64_t bytesLeft);
    // Files whose names end with this text (empty: none) open read-only, as files the user
    // may not write do: SQLite's own fallback when write access is refused.
    void OpenReadOnly(const std::string& nameEnd);
    // With every connection of the files closed: applies the cut as described above, the
    // choices drawn from seed. Files never written since their last sync are left alone.
    // 0 when every file could be rewritten, else the Win32 error.
    unsigned long ApplyCut(uint32_t seed);

private:
    struct FileLog {
        // Sector index -> its bytes at the last sync (shorter than a sector, or empty, where
        // the file ended before it).
        std::map<int64_t, std::vector<unsigned char>> before;
        int64_t syncedSize = 0;
        int64_t size = 0;
    };
    struct File;

    static int Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags);
    static int Delete(sqlite3_vfs* vfs, const char* name, int syncDir);
    static int Close(sqlite3_file* file);
    static int Read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset);
    static int Write(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset);
    static int Truncate(sqlite3_file* file, sqlite3_int64 size);
    static int Sync(sqlite3_file* file, int flags);
    static int FileSize(sqlite3_file* file, sqlite3_int64* size);
    static int Lock(sqlite3_file* file, int level);
    static int Unlock(sqlite3_file* file, int level);
    static int CheckReservedLock(sqlite3_file* file, int* out);
    static int FileControl(sqlite3_file* file, int op, void* arg);
    static int SectorSize(sqlite3_file* file);
    static int DeviceCharacteristics(sqlite3_file* file);
    static int ShmMap(sqlite3_file* file, int page, int pageSize, int extend, void volatile** out);
    static int ShmLock(sqlite3_file* file, int offset, int n, int flags);
    static void ShmBarrier(sqlite3_file* file);
    static int ShmUnmap(sqlite3_file* file, int deleteFlag);

    // Keeps the pre-sync contents of the sectors in [from, to) not kept yet.
    void Remember(FileLog& log, sqlite3_file* real, int64_t from, int64_t to);

    sqlite3_vfs vfs_ = {};
    sqlite3_io_methods methods_ = {};
    sqlite3_vfs* real_ = nullptr;
    bool registered_ = false;
    mutable std::mutex lock_;
    std::map<std::string, FileLog> files_;
    uint64_t cutAt_ = 0;
    uint64_t writes_ = 0;
    uint64_t syncs_ = 0;
    bool cut_ = false;
    int64_t freeBytes_ = -1;
    std::string readOnlyEnd_;
    std::string fillAfterEnd_;
    int64_t fillLeaves_ = 0;
};
