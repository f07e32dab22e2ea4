/*
 * Answers whether a listed file still has the size and time the library noted for it, keeping the
 * notes of at most kFoldersKept folders, most recently asked first. Unchanged gets a folder's
 * notes through Notes, which reads them once and then serves them from memory until Forget.
 */
#include "scanner/SeenFolders.h"
#include "base/Text.h"
#include "scanner/MediaFiles.h"

const SeenFolders::Folder& SeenFolders::Notes(const std::wstring& folder) {
    for (auto it = folders_.begin(); it != folders_.end(); ++it) {
        if (it->path != folder) continue;
        if (it != folders_.begin()) {
            Folder found = std::move(*it);
            folders_.erase(it);
            folders_.push_front(std::move(found));
        }
        return folders_.front();
    }
    Folder notes;
    notes.path = folder;
    std::vector<SeenFile> files;
    // A failed read still stores the folder with no files, so none of its files counts as
    // unchanged until Forget.
    if (read_ && read_(NarrowUtf8(folder), files))
        for (const SeenFile& file : files) notes.files[WidenUtf8(file.name)] = file.stamp;
    if (folders_.size() >= kFoldersKept) folders_.pop_back();
    folders_.push_front(std::move(notes));
    return folders_.front();
}

bool SeenFolders::Unchanged(const std::wstring& folder, const WIN32_FIND_DATAW& entry) {
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return false;
    const Folder& notes = Notes(folder);
    auto found = notes.files.find(entry.cFileName);
    return found != notes.files.end() && found->second == StampOf(entry);
}
