#pragma once
// Titles that cannot be played (their file cannot be opened, or its reads fail part-way): each
// is skipped, but a run of them means the files are not there (a memory stick that is out, a
// drive that is gone), and playing on would only race through the queue in silence. So after a
// few in a row, or when nothing is left to try, playback stops until the files come back.
// Pure rules, no windows.
#include <string>

enum class FailureStep {
    kSkip,  // start the next title
    kStop,  // stop and wait: tell the user once
};

class FailureRun {
public:
    // Failed titles in a row after which playback stops.
    static constexpr int kLimit = 3;

    // A title could not be played; untried is how many titles the queue still holds.
    FailureStep Failed(int untried);
    // A title plays (it ended, or has played long enough): the run is over.
    void Played() { inRow_ = 0; }
    int InRow() const { return inRow_; }

private:
    int inRow_ = 0;
};

// The folder to name when a file cannot be opened: the outermost folder on its path that does
// not exist (the drive itself when it is gone); empty when every folder of the path is there.
// folderExists answers for one folder path (a drive as "E:\", other folders without the
// trailing backslash).
template <typename Exists>
std::wstring MissingFolder(const std::wstring& path, Exists folderExists) {
    // The folders on the path end at each separator; a UNC path's server and share come first.
    size_t from = 0;
    if (path.size() >= 2 && (path[0] == L'\\' || path[0] == L'/') && (path[1] == L'\\' || path[1] == L'/')) {
        const size_t server = path.find_first_of(L"\\/", 2);
        if (server == std::wstring::npos) return std::wstring();
        from = path.find_first_of(L"\\/", server + 1);
        if (from == std::wstring::npos) return std::wstring();
        if (!folderExists(path.substr(0, from))) return path.substr(0, from);
        ++from;
    } else if (path.size() >= 3 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/')) {
        if (!folderExists(path.substr(0, 3))) return path.substr(0, 3);
        from = 3;
    }
    for (size_t end = path.find_first_of(L"\\/", from); end != std::wstring::npos;
         end = path.find_first_of(L"\\/", end + 1)) {
        if (end == 0 || path[end - 1] == L'\\' || path[end - 1] == L'/') continue;  // "\\" inside a path
        const std::wstring folder = path.substr(0, end);
        if (!folderExists(folder)) return folder;
    }
    return std::wstring();
}
