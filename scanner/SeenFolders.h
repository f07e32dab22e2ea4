#pragma once
// What the library last saw of the files of the folders the walk is in or about to enter,
// read once per folder: the walk and the read-ahead ask about each file of a folder several
// times, and one statement for the folder costs what one for each file would.
#include "library/SeenFiles.h"
#include <windows.h>
#include <deque>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

class SeenFolders {
public:
    // Reads the notes of a folder (its path as the library keeps it); false when they cannot
    // be read, and then none of its files counts as unchanged.
    typedef std::function<bool(const std::string& folder, std::vector<SeenFile>& files)> Read;

    explicit SeenFolders(Read read) : read_(std::move(read)) {}
    virtual ~SeenFolders() = default;

    // True when the listed file was last seen with the size and time the listing gives now.
    bool Unchanged(const std::wstring& folder, const WIN32_FIND_DATAW& entry);
    // The notes read are out of date: the walk that read them has ended (the files it stored
    // have new notes), or the library was cleaned up.
    void Forget() { folders_.clear(); }

private:
    struct Folder {
        std::wstring path;
        std::unordered_map<std::wstring, FileStamp> files;
    };
    // The folder being walked, its parent, and the next one read ahead.
    static constexpr size_t kFoldersKept = 4;

    const Folder& Notes(const std::wstring& folder);

    Read read_;
    std::deque<Folder> folders_;  // newest first
};
