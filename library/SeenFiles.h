#pragma once
// What the Scanner last saw of a file in a library folder: its size and last-write time as
// the folder's listing gives them, with no open. A file listed as it was last seen, whose
// record still holds what its scan wrote, need not be read again.
#include <cstdint>
#include <string>

struct FileStamp {
    uint64_t size = 0;
    uint64_t time = 0;  // last-write time, the listing's FILETIME as one number
};

inline bool operator==(const FileStamp& a, const FileStamp& b) { return a.size == b.size && a.time == b.time; }

// One file of a folder as last seen: its name as the library keeps it (UTF-8).
struct SeenFile {
    std::string name;
    FileStamp stamp;
};
