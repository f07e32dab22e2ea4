/*
 * Wraps the default VFS: each wrapper file is a small header placed directly before the real file
 * in the same block, and every method forwards to the real file. Under one mutex shared with the
 * test-facing setters, Write, Truncate and Sync count writes, charge or refund the simulated free
 * space, and keep each named file's pre-sync bytes of the sectors touched since its last Sync.
 * ApplyCut later rewrites a seeded random choice of those sectors and the length through Win32.
 * Arm drops all logs, so it runs before a trial's connections open.
 */
#include "library/tests/PowerCutVfs.h"
#include "base/Handles.h"
#include <windows.h>
#include <algorithm>
#include <cstring>
#include <new>
#include <random>

// The wrapper's file: its own header, followed by the real VFS's file.
struct PowerCutVfs::File {
    sqlite3_file base;
    PowerCutVfs* owner;
    std::string* path;  // null for files without a name (temporary files): never logged
    // The real file starts right after this header, which is why szOsFile is registered as
    // sizeof(File) plus the real VFS's size.
    sqlite3_file* Real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
    static File* Of(sqlite3_file* file) { return reinterpret_cast<File*>(file); }
};

PowerCutVfs::PowerCutVfs() {
    real_ = sqlite3_vfs_find(nullptr);
    if (!real_) return;
    vfs_ = *real_;
    vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
    vfs_.zName = kName;
    vfs_.pAppData = this;
    vfs_.pNext = nullptr;
    vfs_.xOpen = &Open;
    vfs_.xDelete = &Delete;
    // Version 2 offers the shared-memory methods but not xFetch and xUnfetch, so SQLite does not
    // memory-map files through this wrapper and every page write passes through Write.
    methods_.iVersion = 2;
    methods_.xClose = &Close;
    methods_.xRead = &Read;
    methods_.xWrite = &Write;
    methods_.xTruncate = &Truncate;
    methods_.xSync = &Sync;
    methods_.xFileSize = &FileSize;
    methods_.xLock = &Lock;
    methods_.xUnlock = &Unlock;
    methods_.xCheckReservedLock = &CheckReservedLock;
    methods_.xFileControl = &FileControl;
    methods_.xSectorSize = &SectorSize;
    methods_.xDeviceCharacteristics = &DeviceCharacteristics;
    methods_.xShmMap = &ShmMap;
    methods_.xShmLock = &ShmLock;
    methods_.xShmBarrier = &ShmBarrier;
    methods_.xShmUnmap = &ShmUnmap;
    registered_ = sqlite3_vfs_register(&vfs_, 0) == SQLITE_OK;
}

PowerCutVfs::~PowerCutVfs() {
    if (registered_) sqlite3_vfs_unregister(&vfs_);
}

void PowerCutVfs::Arm(uint64_t cutAt) {
    std::lock_guard<std::mutex> hold(lock_);
    // Files still open from before lose their log here and are then written untracked, since only
    // Open creates a log. With cutAt 3 the third Write from now fails; 0 never matches because
    // writes_ is at least 1 when compared.
    files_.clear();
    cutAt_ = cutAt;
    writes_ = 0;
    syncs_ = 0;
    cut_ = false;
}

bool PowerCutVfs::Cut() const {
    std::lock_guard<std::mutex> hold(lock_);
    return cut_;
}

uint64_t PowerCutVfs::Writes() const {
    std::lock_guard<std::mutex> hold(lock_);
    return writes_;
}

uint64_t PowerCutVfs::Syncs() const {
    std::lock_guard<std::mutex> hold(lock_);
    return syncs_;
}

void PowerCutVfs::LimitSpace(int64_t freeBytes) {
    std::lock_guard<std::mutex> hold(lock_);
    freeBytes_ = freeBytes;
}

void PowerCutVfs::FillAfterSyncOf(const std::string& nameEnd, int64_t bytesLeft) {
    std::lock_guard<std::mutex> hold(lock_);
    fillAfterEnd_ = nameEnd;
    fillLeaves_ = bytesLeft;
}

namespace {
bool EndsWith(const char* name, const std::string& end) {
    const size_t length = name ? strlen(name) : 0;
    // An empty end never matches, so clearing readOnlyEnd_ or fillAfterEnd_ switches that feature
    // off; a null name counts as length 0 and never matches.
    return !end.empty() && length >= end.size() && end.compare(0, end.size(), name + length - end.size()) == 0;
}
}  // namespace

void PowerCutVfs::OpenReadOnly(const std::string& nameEnd) {
    std::lock_guard<std::mutex> hold(lock_);
    readOnlyEnd_ = nameEnd;
}

int PowerCutVfs::Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    auto* self = static_cast<PowerCutVfs*>(vfs->pAppData);
    {
        std::lock_guard<std::mutex> hold(self->lock_);
        if (EndsWith(name, self->readOnlyEnd_) && (flags & SQLITE_OPEN_READWRITE))
            flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
    }
    File* f = File::Of(file);
    // pMethods stays null until the real open succeeds, so SQLite does not call Close on a wrapper
    // whose real file never opened.
    f->base.pMethods = nullptr;
    f->owner = self;
    f->path = nullptr;
    int rc = self->real_->xOpen(self->real_, name, f->Real(), flags, outFlags);
    if (rc != SQLITE_OK) return rc;
    if (name) {
        // The name is copied to the heap because SQLite supplies the File's memory without
        // constructing it; Close frees the copy.
        f->path = new (std::nothrow) std::string(name);
        if (!f->path) {
            if (f->Real()->pMethods) f->Real()->pMethods->xClose(f->Real());
            return SQLITE_NOMEM;
        }
        std::lock_guard<std::mutex> hold(self->lock_);
        // Only the first open of a name starts a log, taking the current size as synced. A second
        // connection to the same file shares that log, and a file reopened after Delete starts
        // afresh.
        if (!self->files_.count(name)) {
            sqlite3_int64 size = 0;
            f->Real()->pMethods->xFileSize(f->Real(), &size);
            FileLog& log = self->files_[name];
            log.syncedSize = log.size = size;
        }
    }
    f->base.pMethods = &self->methods_;
    return SQLITE_OK;
}

int PowerCutVfs::Delete(sqlite3_vfs* vfs, const char* name, int syncDir) {
    auto* self = static_cast<PowerCutVfs*>(vfs->pAppData);
    std::lock_guard<std::mutex> hold(self->lock_);
    // After the cut a delete fails, so a journal stays on disk for ApplyCut to leave in place; a
    // successful delete refunds the tracked size only while a limit is set.
    if (self->cut_) return SQLITE_IOERR_DELETE;
    auto found = self->files_.find(name);
    const int64_t size = found != self->files_.end() ? found->second.size : 0;
    int rc = self->real_->xDelete(self->real_, name, syncDir);
    if (rc == SQLITE_OK) {
        self->files_.erase(name);
        if (self->freeBytes_ >= 0) self->freeBytes_ += size;
    }
    return rc;
}

int PowerCutVfs::Close(sqlite3_file* file) {
    File* f = File::Of(file);
    int rc = f->Real()->pMethods ? f->Real()->pMethods->xClose(f->Real()) : SQLITE_OK;
    delete f->path;
    f->path = nullptr;
    return rc;
}

int PowerCutVfs::Read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    File* f = File::Of(file);
    {
        std::lock_guard<std::mutex> hold(f->owner->lock_);
        if (f->owner->cut_) return SQLITE_IOERR_READ;
    }
    return f->Real()->pMethods->xRead(f->Real(), buffer, amount, offset);
}

void PowerCutVfs::Remember(FileLog& log, sqlite3_file* real, int64_t from, int64_t to) {
    // Walks every sector overlapping [from, to): for from 1000 and to 1600, sectors 1, 2 and 3. A
    // sector already kept since the last sync keeps its earlier bytes, and reads are clipped to
    // log.size.
    for (int64_t sector = from / kSector; sector * kSector < to; ++sector) {
        if (log.before.count(sector)) continue;
        const int64_t start = sector * kSector;
        const int64_t end = std::min<int64_t>(start + kSector, log.size);
        std::vector<unsigned char> bytes(static_cast<size_t>(end > start ? end - start : 0));
        if (!bytes.empty()) real->pMethods->xRead(real, bytes.data(), static_cast<int>(bytes.size()), start);
        log.before[sector] = std::move(bytes);
    }
}

int PowerCutVfs::Write(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
    File* f = File::Of(file);
    PowerCutVfs* self = f->owner;
    std::lock_guard<std::mutex> hold(self->lock_);
    if (self->cut_) return SQLITE_IOERR_WRITE;
    ++self->writes_;
    // The write that trips the cut is counted but never reaches the file.
    if (self->writes_ == self->cutAt_) {
        self->cut_ = true;
        return SQLITE_IOERR_WRITE;
    }
    FileLog* log = nullptr;
    if (f->path) {
        auto found = self->files_.find(*f->path);
        if (found != self->files_.end()) log = &found->second;
    }
    if (self->freeBytes_ >= 0) {
        sqlite3_int64 size = 0;
        f->Real()->pMethods->xFileSize(f->Real(), &size);
        // Only bytes past the real file's end cost space: 1024 bytes written at 4000 into a
        // 4096-byte file grow it by 928. A refused write logs nothing but still counts in writes_.
        const int64_t growth = offset + amount > size ? offset + amount - size : 0;
        if (growth > self->freeBytes_) return SQLITE_FULL;
        self->freeBytes_ -= growth;
    }
    if (log) self->Remember(*log, f->Real(), offset, offset + amount);
    int rc = f->Real()->pMethods->xWrite(f->Real(), buffer, amount, offset);
    if (log && rc == SQLITE_OK) log->size = std::max<int64_t>(log->size, offset + amount);
    return rc;
}

int PowerCutVfs::Truncate(sqlite3_file* file, sqlite3_int64 size) {
    File* f = File::Of(file);
    PowerCutVfs* self = f->owner;
    std::lock_guard<std::mutex> hold(self->lock_);
    if (self->cut_) return SQLITE_IOERR_TRUNCATE;
    FileLog* log = nullptr;
    if (f->path) {
        auto found = self->files_.find(*f->path);
        if (found != self->files_.end()) log = &found->second;
    }
    // Shrinking logs the sectors being cut off, so ApplyCut can bring them back when the shrink is
    // taken as lost.
    if (log && size < log->size) self->Remember(*log, f->Real(), size, log->size);
    int rc = f->Real()->pMethods->xTruncate(f->Real(), size);
    if (log && rc == SQLITE_OK) {
        if (self->freeBytes_ >= 0 && size < log->size) self->freeBytes_ += log->size - size;
        log->size = size;
    }
    return rc;
}

int PowerCutVfs::Sync(sqlite3_file* file, int /*flags*/) {
    File* f = File::Of(file);
    PowerCutVfs* self = f->owner;
    std::lock_guard<std::mutex> hold(self->lock_);
    if (self->cut_) return SQLITE_IOERR_FSYNC;
    if (f->path) {
        auto found = self->files_.find(*f->path);
        if (found != self->files_.end()) {
            // Everything written so far counts as durable: the sector log empties and the current
            // size becomes the synced size.
            found->second.before.clear();
            found->second.syncedSize = found->second.size;
        }
    }
    ++self->syncs_;
    // The fill fires once: the matching sync sets the free space and clears fillAfterEnd_, so
    // later syncs leave the limit alone.
    if (f->path && EndsWith(f->path->c_str(), self->fillAfterEnd_)) {
        self->freeBytes_ = self->fillLeaves_;
        self->fillAfterEnd_.clear();
    }
    return SQLITE_OK;
}

// This and the methods below ignore cut_, so after the cut connections can still query sizes,
// release locks and unmap shared memory while closing.
int PowerCutVfs::FileSize(sqlite3_file* file, sqlite3_int64* size) {
    File* f = File::Of(file);
    return f->Real()->pMethods->xFileSize(f->Real(), size);
}

int PowerCutVfs::Lock(sqlite3_file* file, int level) {
    File* f = File::Of(file);
    return f->Real()->pMethods->xLock(f->Real(), level);
}

int PowerCutVfs::Unlock(sqlite3_file* file, int level) {
    File* f = File::Of(file);
    return f->Real()->pMethods->xUnlock(f->Real(), level);
}

int PowerCutVfs::CheckReservedLock(sqlite3_file* file, int* out) {
    File* f = File::Of(file);
    return f->Real()->pMethods->xCheckReservedLock(f->Real(), out);
}

int PowerCutVfs::FileControl(sqlite3_file* file, int op, void* arg) {
    File* f = File::Of(file);
    return f->Real()->pMethods->xFileControl(f->Real(), op, arg);
}

int PowerCutVfs::SectorSize(sqlite3_file* file) {
    File* f = File::Of(file);
    return f->Real()->pMethods->xSectorSize(f->Real());
}

int PowerCutVfs::DeviceCharacteristics(sqlite3_file* file) {
    File* f = File::Of(file);
    return f->Real()->pMethods->xDeviceCharacteristics(f->Real());
}

int PowerCutVfs::ShmMap(sqlite3_file* file, int page, int pageSize, int extend, void volatile** out) {
    File* f = File::Of(file);
    return f->Real()->pMethods->xShmMap(f->Real(), page, pageSize, extend, out);
}

int PowerCutVfs::ShmLock(sqlite3_file* file, int offset, int n, int flags) {
    File* f = File::Of(file);
    return f->Real()->pMethods->xShmLock(f->Real(), offset, n, flags);
}

void PowerCutVfs::ShmBarrier(sqlite3_file* file) {
    File* f = File::Of(file);
    f->Real()->pMethods->xShmBarrier(f->Real());
}

int PowerCutVfs::ShmUnmap(sqlite3_file* file, int deleteFlag) {
    File* f = File::Of(file);
    return f->Real()->pMethods->xShmUnmap(f->Real(), deleteFlag);
}

namespace {

bool WriteAt(HANDLE h, int64_t offset, const unsigned char* bytes, size_t count) {
    LARGE_INTEGER at;
    at.QuadPart = offset;
    DWORD done = 0;
    return SetFilePointerEx(h, at, nullptr, FILE_BEGIN) &&
           WriteFile(h, bytes, static_cast<DWORD>(count), &done, nullptr) && done == count;
}

}  // namespace

unsigned long PowerCutVfs::ApplyCut(uint32_t seed) {
    std::lock_guard<std::mutex> hold(lock_);
    // The same seed over the same logs gives the same result, since mt19937 is deterministic and
    // files_ is visited in path order.
    std::mt19937 rng(seed);
    auto coin = [&rng] { return (rng() & 1u) != 0; };
    unsigned long failure = 0;
    for (auto& [path, log] : files_) {
        if (log.before.empty() && log.size == log.syncedSize) continue;
        // A growth or a shrinking since the last sync: the file's length is metadata the
        // disk may or may not have written.
        const int64_t size = coin() ? log.size : log.syncedSize;
        // Of the unsynced sectors, each is kept or lost on its own; at most one is torn.
        const bool tear = coin();
        std::vector<int64_t> sectors;
        for (auto& entry : log.before) sectors.push_back(entry.first);
        // The torn sector is drawn among all logged sectors; if it lies at or past the chosen
        // size, it is skipped below and no sector is torn.
        const int64_t torn = tear && !sectors.empty() ? sectors[rng() % sectors.size()] : -1;
        // Share mode 0 makes the open fail while any other handle holds the file, which is why
        // every connection must be closed first; such a file is skipped and its error recorded.
        UniqueHandle file(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
        HANDLE h = file.Get();
        if (!file) {
            failure = GetLastError();
            continue;
        }
        LARGE_INTEGER end;
        end.QuadPart = size;
        bool ok = SetFilePointerEx(h, end, nullptr, FILE_BEGIN) && SetEndOfFile(h);
        for (int64_t sector : sectors) {
            const int64_t start = sector * kSector;
            if (start >= size) continue;
            const bool keep = coin();
            if (keep && sector != torn) continue;
            // What the sector held at the last sync; zeros past the file's end then.
            std::vector<unsigned char> old = log.before[sector];
            // For a file 700 bytes long when sector 1 was first written after a sync, 188 old
            // bytes were saved; if a length of 1024 survives, the other 324 are written back as
            // zeros.
            old.resize(static_cast<size_t>(std::min<int64_t>(kSector, size - start)), 0);
            // A torn sector: its first half was written, the rest not.
            const size_t from = sector == torn ? std::min<size_t>(old.size(), kSector / 2) : 0;
            if (from < old.size()) ok = WriteAt(h, start + static_cast<int64_t>(from), old.data() + from,
                                                old.size() - from) && ok;
        }
        if (!ok) failure = GetLastError();
    }
    files_.clear();
    return failure;
}
