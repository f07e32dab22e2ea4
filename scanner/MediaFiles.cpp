#include "scanner/MediaFiles.h"
#include "base/Handles.h"
#include "base/Text.h"
#include "base/Utf8.h"
#include "scanner/tags/TagReaders.h"
#include <atomic>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

namespace {

std::atomic<unsigned long> gFilesOpened{0};

UniqueHandle OpenForReading(const wchar_t* path) {
    return UniqueHandle(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
}

// Under Wine each size asked for is a stat and an attribute read: a file's is asked once.
bool SizeOf(HANDLE file, uint64_t& size) {
    LARGE_INTEGER got;
    if (!GetFileSizeEx(file, &got)) return false;
    size = static_cast<uint64_t>(got.QuadPart);
    return true;
}

// The tag readers' bytes, read through the handle the hash used (under Wine every open is a
// round trip to the server). Reads go through a window of a few kilobytes: a tag's small
// pieces (frame headers, texts, the trailers at the end) come from one read, and what the
// window does not hold is read at its own offset, so a picture a reader skips is never read.
class FileSource : public ByteSource {
public:
    FileSource(HANDLE file, uint64_t size) : file_(file), size_(size) {}
    uint64_t Size() const override { return size_; }
    size_t ReadAt(uint64_t offset, void* to, size_t n) override;

private:
    static constexpr size_t kWindow = 4096;
    size_t ReadFromFile(uint64_t offset, void* to, size_t n);

    HANDLE file_;
    uint64_t size_;
    unsigned char window_[kWindow];
    uint64_t windowAt_ = 0;
    size_t windowLength_ = 0;
};

size_t FileSource::ReadFromFile(uint64_t offset, void* to, size_t n) {
    // A seek and a plain read: under Wine a read given its offset in an OVERLAPPED reports
    // its completion to the server, a round trip for every read.
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(offset);
    DWORD got = 0;
    if (!SetFilePointerEx(file_, at, nullptr, FILE_BEGIN) || !ReadFile(file_, to, static_cast<DWORD>(n), &got, nullptr))
        return 0;
    return got;
}

size_t FileSource::ReadAt(uint64_t offset, void* to, size_t n) {
    if (offset >= size_) return 0;
    if (n > size_ - offset) n = static_cast<size_t>(size_ - offset);
    if (n == 0) return 0;
    if (n > kWindow) return ReadFromFile(offset, to, n);
    if (offset < windowAt_ || offset + n > windowAt_ + windowLength_) {
        // Near the end the window ends at the file's end, so that the trailers of the last
        // bytes (ID3v1, APE, the end of an INFO list) share one read.
        uint64_t start = offset;
        if (size_ - start < kWindow) start = size_ > kWindow ? size_ - kWindow : 0;
        const size_t want = size_ - start < kWindow ? static_cast<size_t>(size_ - start) : kWindow;
        windowAt_ = start;
        windowLength_ = ReadFromFile(start, window_, want);
        if (offset + n > windowAt_ + windowLength_) {
            windowLength_ = 0;
            return 0;
        }
    }
    memcpy(to, window_ + (offset - windowAt_), n);
    return n;
}

}  // namespace

namespace {

unsigned long HashFileOfSize(HANDLE file, uint64_t size) {
    ContentHash hash(size);
    LARGE_INTEGER start;
    start.QuadPart = static_cast<LONGLONG>(ContentHash::StartOffset(size));
    if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) return 0;
    // A block yields fewer samples than the hash takes, so every file with the data is read
    // for two blocks at least: the first read takes both (each read is a system call), the
    // next ones a block each, as far as the hash goes on wanting them.
    unsigned char blocks[2 * kHashBlock];
    DWORD want = sizeof blocks;
    for (;;) {
        DWORD got = 0;
        // A read error (a range locked by another process) must not pass for the end of the
        // file: the sample would be missing and unrelated files would share a hash.
        if (!ReadFile(file, blocks, want, &got, nullptr)) return 0;
        if (got == 0) break;
        for (DWORD at = 0; at < got; at += kHashBlock)
            if (hash.AddBlock(blocks + at, got - at < kHashBlock ? got - at : kHashBlock)) return hash.Value();
        want = kHashBlock;
    }
    return hash.Value();
}

}  // namespace

unsigned long HashFile(HANDLE file) {
    uint64_t size = 0;
    return SizeOf(file, size) ? HashFileOfSize(file, size) : 0;
}

std::string TitleFromFileName(const wchar_t* path) {
    if (!path) return std::string();
    const wchar_t* slash = wcsrchr(path, L'\\');
    std::string name = NarrowUtf8(slash ? slash + 1 : path);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.resize(dot);
    name.resize(utf8::FitLength(name.data(), name.size(), kTagTextSize - 1));
    return name;
}

bool FormStoredPath(const wchar_t* folder, const wchar_t* fileName, char* path, int size) {
    if (!folder || !fileName || size <= 0) return false;
    const std::string joined = NarrowUtf8(folder) + "\\" + NarrowUtf8(fileName);
    if (joined.size() >= static_cast<size_t>(size)) return false;
    memcpy(path, joined.c_str(), joined.size() + 1);
    return true;
}

PrepareResult PrepareScannedFile(const wchar_t* folder, const wchar_t* fileName, bool video, ScannedFile& file) {
    if (!folder || !*folder || !fileName || !*fileName) return PrepareResult::kUnreadable;
    memset(&file, 0, sizeof file);
    ResetTagValues(file.tags);
    const int wideSize = video ? kVideoWidePath : kAudioWidePath;
    const int narrowSize = video ? kVideoPathBytes : kAudioPathBytes;
    wchar_t widePath[kVideoWidePath];
    int n = _snwprintf(widePath, static_cast<size_t>(wideSize), L"%ls\\%ls", folder, fileName);
    if (n < 0 || n >= wideSize) return PrepareResult::kPathTooLong;
    widePath[n] = L'\0';
    if (!FormStoredPath(folder, fileName, file.path, narrowSize)) return PrepareResult::kPathTooLong;
    UniqueHandle handle = OpenForReading(widePath);
    ++gFilesOpened;
    uint64_t fileSize = 0;
    if (!handle || !SizeOf(handle.Get(), fileSize)) return PrepareResult::kUnreadable;
    file.hash = HashFileOfSize(handle.Get(), fileSize);
    if (file.hash == 0) return fileSize == 0 ? PrepareResult::kEmpty : PrepareResult::kUnreadable;

    wchar_t extension[kExtensionChars + 1];
    UpperExtension(widePath, extension, kExtensionChars + 1);
    FileSource source(handle.Get(), fileSize);
    const TagFields fields = ReadFileTags(source, extension);
    TagValues& t = file.tags;
    ToTagValues(fields, fields.title.empty() ? TitleFromFileName(widePath) : std::string(), t);
    NormalizeTagText(t.title, t.artist, t.album, kTagTextSize);
    return PrepareResult::kReady;
}

unsigned long MediaFilesOpened() { return gFilesOpened.load(); }

FileStamp StampOf(const WIN32_FIND_DATAW& entry) {
    FileStamp stamp;
    stamp.size = (static_cast<uint64_t>(entry.nFileSizeHigh) << 32) | entry.nFileSizeLow;
    stamp.time = (static_cast<uint64_t>(entry.ftLastWriteTime.dwHighDateTime) << 32) | entry.ftLastWriteTime.dwLowDateTime;
    return stamp;
}
