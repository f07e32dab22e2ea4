/*
 * Records the scanner's window messages for tests and reads the generated fixture lists.
 * ReportWindow registers a class and creates a hidden window. It stores its own address in the
 * window's user data, so the static procedure can append each SCN_FOLDER, SCN_SKIPPED and
 * SCN_COUNTS message to public vectors that a test reads after pumping messages. FixtureFolder
 * builds a Windows path from an environment variable. ReadManifest parses the tab-separated
 * manifest beside that folder into FixtureFile rows, widening names with FromUtf8.
 */
#pragma once
// A hidden report window on the test's thread, message pumping, and the generated
// fixture libraries (made by tools/fixtures before the tests run).
#include "base/Text.h"
#include "base/Messages.h"
#include "scanner/CountReport.h"
#include "tests/support/HostWindow.h"
#include "tests/support/Pump.h"
#include <windows.h>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

class ReportWindow {
public:
    // The user data is set only after CreateWindowExW returns, so messages sent during creation
    // find a null pointer and fall through to DefWindowProcW; each branch of Proc checks self for
    // that reason.
    ReportWindow() {
        RegisterTestClass(L"TdScannerTestReport", &Proc);
        hwnd_ = CreateWindowExW(0, L"TdScannerTestReport", L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    virtual ~ReportWindow() { DestroyWindow(hwnd_); }
    // Copying is deleted because the window's user data holds this object's address, which a copy
    // would not own.
    ReportWindow(const ReportWindow&) = delete;
    ReportWindow& operator=(const ReportWindow&) = delete;
    HWND Get() const { return hwnd_; }

    std::vector<std::wstring> folders;
    // One added and updated pair per SCN_COUNTS message, in arrival order; countTimes grows in
    // step with it.
    std::vector<std::pair<unsigned long, unsigned long>> counts;
    std::vector<ULONGLONG> countTimes;  // MicrosecondClock when each count report arrived
    std::vector<std::pair<unsigned long, FileOutcome>> skipped;  // files skipped and the main reason
    // Thread that handled the latest SCN_FOLDER message; 0 until one arrives.
    DWORD reportThread = 0;
    // Runs inside the window procedure after a count report is recorded, so on the thread that
    // pumps messages.
    std::function<void()> onCounts;

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<ReportWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (self && msg == SCN_FOLDER) {
            // wParam is read as a null-terminated wide string and copied into a std::wstring here,
            // so the pointer is only needed during this call.
            self->folders.push_back(reinterpret_cast<const wchar_t*>(wParam));
            self->reportThread = GetCurrentThreadId();
            return 0;
        }
        if (self && msg == SCN_SKIPPED) {
            self->skipped.push_back({static_cast<unsigned long>(wParam), static_cast<FileOutcome>(lParam)});
            return 0;
        }
        if (self && msg == SCN_COUNTS) {
            self->counts.push_back({static_cast<unsigned long>(wParam), static_cast<unsigned long>(lParam)});
            self->countTimes.push_back(MicrosecondClock());
            if (self->onCounts) self->onCounts();
            return 0;
        }
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
    HWND hwnd_ = nullptr;
};

// One line of a fixture manifest.
struct FixtureFile {
    std::wstring path;  // full Windows path
    std::string kind;
    bool stored;
    std::string title, artist, album;
    int year, track, genre;
    unsigned long hash;
};

inline std::wstring FromUtf8(const std::string& s) {
    int n = MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, nullptr, 0);
    // With -1 as the length the count includes the terminating zero, so the buffer has room for it
    // and the resize drops it; when conversion fails n is 0, a one-character buffer keeps &w[0]
    // valid, and the result is empty.
    std::wstring w(static_cast<size_t>(n > 0 ? n : 1), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, &w[0], n);
    w.resize(static_cast<size_t>(n > 0 ? n - 1 : 0));
    return w;
}

// The folder of the generated fixtures, as Wine sees the build folder (drive Z: is "/").
inline std::wstring FixtureFolder(const wchar_t* name) {
    wchar_t base[1024];
    DWORD n = GetEnvironmentVariableW(L"TD_SCANNER_FIXTURES", base, 1024);
    // 0 means the variable is unset and 1024 or more means it did not fit the buffer; both give an
    // empty path.
    if (n == 0 || n >= 1024) return std::wstring();
    std::wstring path = std::wstring(L"Z:") + base + L"/" + name;
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    return path;
}

inline std::vector<FixtureFile> ReadManifest(const std::wstring& folder) {
    std::vector<FixtureFile> files;
    // The manifest's name is the folder path plus a suffix; a missing file reads as no lines and
    // gives an empty list.
    std::ifstream in(NarrowUtf8(folder + L".manifest.tsv"));
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::stringstream ss(line);
        std::string cell;
        while (std::getline(ss, cell, '\t')) f.push_back(cell);
        // Rows with fewer than ten cells are skipped. The cells are, in order: relative path,
        // kind, stored flag, title, artist, album, year, track, genre and hash.
        if (f.size() < 10) continue;
        std::wstring rel = FromUtf8(f[0]);
        for (wchar_t& c : rel)
            if (c == L'/') c = L'\\';
        // Stored is true only for the exact text "1"; atoi and strtoul give 0 for a cell that is
        // not a number.
        files.push_back({folder + L"\\" + rel, f[1], f[2] == "1", f[3], f[4], f[5], atoi(f[6].c_str()),
                         atoi(f[7].c_str()), atoi(f[8].c_str()), strtoul(f[9].c_str(), nullptr, 10)});
    }
    return files;
}
