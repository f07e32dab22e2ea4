// Test driver: prints what the scanner would store for every media file below a folder, one
// tab-separated line each, in UTF-8: the path below the folder (with "/"), "audio" or
// "video", then title, artist, album, year, track, genre id and genre name as
// PrepareScannedFile gives them, or "unstored". Used to compare the tag readers with another
// program's reading of the same files.
//   tagdump <folder>
#include "base/Text.h"
#include "scanner/MediaFiles.h"
#include <cstdio>
#include <string>

namespace {

// Tabs and line ends inside a text would break the line apart.
std::string Cell(const char* text) {
    std::string out = text;
    for (char& c : out)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return out;
}

void Walk(const std::wstring& folder, const std::string& below) {
    WIN32_FIND_DATAW fd;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &fd);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = fd.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::string path = below + NarrowUtf8(name);
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            Walk(folder + L"\\" + name, path + "/");
            continue;
        }
        const bool audio = IsMediaExtension(name.c_str(), false);
        const bool video = !audio && IsMediaExtension(name.c_str(), true);
        if (!audio && !video) continue;
        ScannedFile file;
        std::string line = path + (video ? "\tvideo" : "\taudio");
        if (PrepareScannedFile(folder.c_str(), name.c_str(), video, file) == PrepareResult::kReady) {
            const TagValues& t = file.tags;
            line += "\t" + Cell(t.title) + "\t" + Cell(t.artist) + "\t" + Cell(t.album) + "\t" + Cell(t.year) + "\t" +
                    std::to_string(t.track) + "\t" + std::to_string(t.genre) + "\t" + Cell(t.genreName);
        } else {
            line += "\tunstored";
        }
        line += "\n";
        fwrite(line.data(), 1, line.size(), stdout);
    } while (FindNextFileW(find, &fd));
    FindClose(find);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: tagdump <folder>\n");
        return 2;
    }
    Walk(argv[1], "");
    return 0;
}
