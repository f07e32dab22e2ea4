// First scan and rescan of a folder tree by the program's own Scanner thread into a fresh
// library, as the settings screen asks for them. Prints files/s, the statements and SQLite
// virtual-machine steps per file (work that does not depend on the machine's load), and the
// process's peak memory.
//
//   wine scan_bench.exe <tree> <data folder> [--no-indexes] [--synchronous OFF|NORMAL|FULL]
//
// The data folder's library and configuration files are deleted first. --no-indexes drops
// the indexes right after the library is opened: the statements as they run on a file without them.
// --synchronous replaces the library connections' sync setting, to compare what syncing costs.
#include "base/MessageBoxCapture.h"
#include "base/Messages.h"
#include "base/Window.h"
#include "library/LibraryStore.h"
#include "scanner/Scanner.h"
#include <windows.h>
#include <sqlite3.h>
#include <psapi.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::atomic<long long> gStatements{0};
std::atomic<long long> gSteps{0};
long gAdded = 0;
long gUpdated = 0;
long gReports = 0;  // SCN_COUNTS received: each one a round trip between the two threads

int CountStatement(unsigned type, void*, void* statement, void*) {
    if (type == SQLITE_TRACE_PROFILE) {
        ++gStatements;
        gSteps += sqlite3_stmt_status(static_cast<sqlite3_stmt*>(statement), SQLITE_STMTSTATUS_VM_STEP, 1);
    }
    return 0;
}

LRESULT CALLBACK ReportProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == SCN_COUNTS) {
        ++gReports;
        gAdded = static_cast<long>(wParam);
        gUpdated = static_cast<long>(lParam);
        return 0;
    }
    if (message == SCN_FOLDER) return 0;
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

double PeakMegabytes() {
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return -1;
    return static_cast<double>(counters.PeakWorkingSetSize) / (1024.0 * 1024.0);
}

// Asks for a walk and answers the Scanner's reports until it is idle again.
void Walk(Scanner& scanner, int flag, const wchar_t* tree, const char* name) {
    gStatements = 0;
    gSteps = 0;
    gReports = 0;
    auto start = std::chrono::steady_clock::now();
    scanner.RequestFolder(flag, tree);
    while (scanner.IsBusy()) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    long files = gAdded + gUpdated;
    printf("%-10s %6ld files (%ld added, %ld updated) in %7.2f s: %7.0f files/s, %.1f statements/file, "
           "%.0f VM steps/file, %ld count reports, peak working set %.1f MB\n",
           name, files, gAdded, gUpdated, seconds, files / seconds, files ? double(gStatements) / files : 0.0,
           files ? double(gSteps) / files : 0.0, gReports, PeakMegabytes());
    fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: scan_bench <tree> <data folder> [--no-indexes] [--synchronous OFF|NORMAL|FULL]\n");
        return 2;
    }
    bool dropIndexes = false;
    const char* synchronous = nullptr;
    for (int i = 3; i < argc; ++i) {
        if (strcmp(argv[i], "--no-indexes") == 0) dropIndexes = true;
        if (strcmp(argv[i], "--synchronous") == 0 && i + 1 < argc) synchronous = argv[++i];
    }
    std::string folder = argv[2];
    CreateDirectoryA(folder.c_str(), nullptr);
    DeleteFileA((folder + "\\Tunedeck.sql").c_str());
    DeleteFileA((folder + "\\Tunedeck.cfg").c_str());

    MessageBoxCapture boxes;
    LibraryStore store(folder.c_str());
    store.OpenAll();
    if (!store.ScannerDb()) {
        fprintf(stderr, "library not opened in %s\n", folder.c_str());
        return 1;
    }
    if (dropIndexes)
        sqlite3_exec(store.UserDb(),
                     "DROP INDEX IF EXISTS Imedia_hash; DROP INDEX IF EXISTS Imedia_entry;"
                     "DROP INDEX IF EXISTS Ititle_val; DROP INDEX IF EXISTS Iartist_val;"
                     "DROP INDEX IF EXISTS Ialbum_val; DROP INDEX IF EXISTS Iyear_val;"
                     "DROP INDEX IF EXISTS Ifile_val;",
                     nullptr, nullptr, nullptr);
    if (synchronous) {
        const std::string pragma = std::string("PRAGMA synchronous = ") + synchronous + ";";
        sqlite3_exec(store.UserDb(), pragma.c_str(), nullptr, nullptr, nullptr);
        sqlite3_exec(store.ScannerDb(), pragma.c_str(), nullptr, nullptr, nullptr);
    }
    sqlite3_trace_v2(store.ScannerDb(), SQLITE_TRACE_PROFILE, &CountStatement, nullptr);

    std::wstring tree(argv[1], argv[1] + strlen(argv[1]));
    store.AddRoot(tree.c_str());

    HINSTANCE instance = GetModuleHandleW(nullptr);
    win::ClassSpec spec;
    spec.name = L"TdScanBenchReport";
    spec.proc = &ReportProc;
    win::RegisterWindowClass(instance, spec);
    HWND report = CreateWindowExW(0, spec.name, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, instance, nullptr);
    printf("scan_bench %s%s, synchronous %s\n", argv[1], dropIndexes ? " (indexes dropped)" : "",
           synchronous ? synchronous : "as the store sets it");
    {
        Scanner scanner(report, &store);
        Walk(scanner, 1, tree.c_str(), "first scan");
        Walk(scanner, 0, tree.c_str(), "rescan");
    }
    sqlite3_stmt* count = nullptr;
    sqlite3_prepare_v2(store.UserDb(), "SELECT count(*) - 1 FROM Tmedia;", -1, &count, nullptr);
    int titles = sqlite3_step(count) == SQLITE_ROW ? sqlite3_column_int(count, 0) : -1;
    sqlite3_finalize(count);
    printf("titles in the library: %d; message boxes: %u\n", titles, static_cast<unsigned>(boxes.Count()));
    DestroyWindow(report);
    return 0;
}
