// First scan and rescan of a folder tree by the program's own Scanner thread into a fresh
// library, as the settings screen asks for them. Prints files/s, the statements and SQLite
// virtual-machine steps per file (work that does not depend on the machine's load), and the
// process's peak memory.
//
//   wine scan_bench.exe <tree> <data folder> [--no-indexes] [--synchronous OFF|NORMAL|FULL]
//                       [--rate-every N] [--stages N] [--bare-window]
//
// The scans go as when a person adds the tree on the settings screen and then taps Rescan:
// the screen's own Scanner reports to the screen, which draws its status line as it does in
// the program (the bench counts the reports, the status line's drawings and the time the
// screen spends on each). --bare-window has the Scanner report to a window that draws
// nothing instead, to tell what the screen costs.
//
// The data folder's library and configuration files are deleted first. --no-indexes drops
// the indexes right after the library is opened: the statements as they run on a file without them.
// --synchronous replaces the library connections' sync setting, to compare what syncing costs.
// --rate-every prints the first scan's files/s over each N files, to tell a rate that falls
// as the library grows from a fixed cost. --stages times the stages of a file on this
// thread, one after the other, over the tree's first N files (no Scanner thread, no read
// ahead): the walk, the open and close, the reads and hash, the rest of the preparation (tag
// and path), the store.
#include "base/Gdiplus.h"
#include "base/MessageBoxCapture.h"
#include "base/Messages.h"
#include "base/Screen.h"
#include "base/Window.h"
#include "controls/Registration.h"
#include "library/LibraryStore.h"
#include "scanner/MediaFiles.h"
#include "scanner/ScanBatch.h"
#include "scanner/Scanner.h"
#include "screens/ScreenFactories.h"
#include "screens/ScreenIds.h"
#include "screens/SettingsScreen.h"
#include <windows.h>
#include <sqlite3.h>
#include <psapi.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// A pause before each walk, announced by a line, in which run_scan_bench.sh reads the Wine
// server's processor time: the server's share of the walk is what it used between two
// such readings.
constexpr DWORD kBeforeWalkMs = 500;

std::atomic<long long> gStatements{0};
std::atomic<long long> gSteps{0};
long gAdded = 0;
long gUpdated = 0;
long gReports = 0;  // SCN_COUNTS received: each one a round trip between the two threads
long gRateEvery = 0;
long gRateNext = 0;
long gRateFrom = 0;
long long gRateSteps = 0;
std::chrono::steady_clock::time_point gRateStart;
sqlite3* gScannerDb = nullptr;

int CountStatement(unsigned type, void*, void* statement, void*) {
    if (type == SQLITE_TRACE_PROFILE) {
        ++gStatements;
        gSteps += sqlite3_stmt_status(static_cast<sqlite3_stmt*>(statement), SQLITE_STMTSTATUS_VM_STEP, 1);
    }
    return 0;
}

void CountReport(WPARAM wParam, LPARAM lParam) {
    ++gReports;
    gAdded = static_cast<long>(wParam);
    gUpdated = static_cast<long>(lParam);
    if (gRateEvery > 0 && gAdded + gUpdated >= gRateNext) {
        // The store's page traffic over the same files (reset with each line): pages it
        // had to read from the file, and pages it wrote (journal and library).
        int misses = 0, writes = 0, high = 0;
        sqlite3_db_status(gScannerDb, SQLITE_DBSTATUS_CACHE_MISS, &misses, &high, 1);
        sqlite3_db_status(gScannerDb, SQLITE_DBSTATUS_CACHE_WRITE, &writes, &high, 1);
        const auto now = std::chrono::steady_clock::now();
        const double seconds = std::chrono::duration<double>(now - gRateStart).count();
        const double files = static_cast<double>(gAdded + gUpdated - gRateFrom);
        const long long steps = gSteps;
        printf("  files %7ld: %6.0f files/s, %.0f VM steps/file, %.2f pages read/file, %.2f pages written/file\n",
               gAdded + gUpdated, files / seconds, double(steps - gRateSteps) / files, misses / files,
               writes / files);
        fflush(stdout);
        gRateStart = now;
        gRateFrom = gAdded + gUpdated;
        gRateSteps = steps;
        gRateNext = (gAdded + gUpdated) / gRateEvery * gRateEvery + gRateEvery;
    }
}

// The bare report window: counts the reports and draws nothing.
LRESULT CALLBACK ReportProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == SCN_COUNTS) CountReport(wParam, lParam);
    if (message == SCN_COUNTS || message == SCN_FOLDER) return 0;
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The settings screen's own procedure, behind one that counts its reports and its drawings and
// the time the screen spends on them.
WNDPROC gScreenProc = nullptr;
long gFolderReports = 0;
SettingsScreen* gScreen = nullptr;
double gReportSeconds = 0;  // in the screen's handling of reports: the Scanner waits meanwhile
double gDrawSeconds = 0;  // in the paints, timers and posted drawings of the status line
LRESULT CALLBACK CountingScreenProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == SCN_COUNTS) CountReport(wParam, lParam);
    if (message == SCN_FOLDER) ++gFolderReports;
    const auto start = std::chrono::steady_clock::now();
    const LRESULT result = CallWindowProcW(gScreenProc, hwnd, message, wParam, lParam);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (message == SCN_COUNTS || message == SCN_FOLDER) gReportSeconds += seconds;
    if (message == WM_PAINT || message == WM_TIMER || message == SETTINGS_DRAWSTATUS) gDrawSeconds += seconds;
    return result;
}

double PeakMegabytes() {
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return -1;
    return static_cast<double>(counters.PeakWorkingSetSize) / (1024.0 * 1024.0);
}

// This process's processor time so far, all its threads, in seconds: user and system.
void ProcessorSeconds(double& user, double& system) {
    FILETIME created, exited, kernel, userTime;
    user = system = 0;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &userTime)) return;
    auto seconds = [](const FILETIME& t) {
        return static_cast<double>((static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e7;
    };
    user = seconds(userTime);
    system = seconds(kernel);
}

// Asks for a walk and answers the Scanner's reports until it is idle again.
void Walk(Scanner& scanner, const std::function<void()>& request, const char* name) {
    printf("%s starts\n", name);
    fflush(stdout);
    Sleep(kBeforeWalkMs);
    gStatements = 0;
    gSteps = 0;
    gReports = 0;
    gFolderReports = 0;
    const long drawsBefore = gScreen ? gScreen->StatusDraws() : 0;
    gReportSeconds = 0;
    gDrawSeconds = 0;
    auto start = std::chrono::steady_clock::now();
    gRateStart = start;
    gRateNext = gRateEvery;
    gRateFrom = 0;
    gRateSteps = 0;
    int unused = 0, high = 0;
    sqlite3_db_status(gScannerDb, SQLITE_DBSTATUS_CACHE_MISS, &unused, &high, 1);
    sqlite3_db_status(gScannerDb, SQLITE_DBSTATUS_CACHE_WRITE, &unused, &high, 1);
    double user0 = 0, system0 = 0;
    ProcessorSeconds(user0, system0);
    const unsigned long opened0 = MediaFilesOpened();
    request();
    while (scanner.IsBusy()) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    double user1 = 0, system1 = 0;
    ProcessorSeconds(user1, system1);
    long files = gAdded + gUpdated;
    printf("%-10s %6ld files (%ld added, %ld updated) in %7.2f s: %7.0f files/s, %.1f statements/file, "
           "%.0f VM steps/file, %ld count reports, peak working set %.1f MB\n",
           name, files, gAdded, gUpdated, seconds, files / seconds, files ? double(gStatements) / files : 0.0,
           files ? double(gSteps) / files : 0.0, gReports, PeakMegabytes());
    // The program's own threads; the Wine server's share is the script's to count.
    printf("  processor time of this process: %.2f s (user %.2f, system %.2f), %.0f us per file\n",
           user1 - user0 + system1 - system0, user1 - user0, system1 - system0,
           files ? 1e6 * (user1 - user0 + system1 - system0) / files : 0.0);
    if (gScreen)
        printf("  on the settings screen: %ld folder reports, %.0f ms handling reports, %ld drawings of the status "
               "line, %.0f ms drawing\n",
               gFolderReports, 1e3 * gReportSeconds, gScreen->StatusDraws() - drawsBefore, 1e3 * gDrawSeconds);
    printf("  media files opened: %lu\n", MediaFilesOpened() - opened0);
    fflush(stdout);
}

double Since(std::chrono::steady_clock::time_point& at) {
    const auto now = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(now - at).count();
    at = now;
    return seconds;
}

void ListTree(const std::wstring& folder, std::vector<std::pair<std::wstring, std::wstring>>& files, size_t limit) {
    WIN32_FIND_DATAW entry;
    HANDLE listing = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (listing == INVALID_HANDLE_VALUE) return;
    do {
        if (files.size() >= limit) break;
        if (wcscmp(entry.cFileName, L".") == 0 || wcscmp(entry.cFileName, L"..") == 0) continue;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            ListTree(folder + L"\\" + entry.cFileName, files, limit);
        else if (IsMediaExtension(entry.cFileName, false))
            files.emplace_back(folder, entry.cFileName);
    } while (FindNextFileW(listing, &entry));
    FindClose(listing);
}

// Each stage over all files before the next, so the file system's cache is warm for all but
// the walk, as in a scan of a tree listed a moment before.
void TimeStages(LibraryStore& store, const std::wstring& tree, size_t limit) {
    auto at = std::chrono::steady_clock::now();
    std::vector<std::pair<std::wstring, std::wstring>> files;
    ListTree(tree, files, limit);
    const double walk = Since(at);
    const double n = files.empty() ? 1.0 : static_cast<double>(files.size());
    auto openFile = [](const std::pair<std::wstring, std::wstring>& file) {
        return CreateFileW((file.first + L"\\" + file.second).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    };
    for (const auto& file : files) {
        HANDLE h = openFile(file);
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
    const double opened = Since(at);
    for (const auto& file : files) {
        HANDLE h = openFile(file);
        if (h != INVALID_HANDLE_VALUE) {
            HashFile(h);
            CloseHandle(h);
        }
    }
    const double hash = Since(at) - opened;
    std::vector<ScannedFile> prepared(files.size());
    for (size_t i = 0; i < files.size(); ++i)
        PrepareScannedFile(files[i].first.c_str(), files[i].second.c_str(), false, prepared[i]);
    const double prepare = Since(at);
    gStatements = 0;
    gSteps = 0;
    {
        ScanBatch batch(&store);
        for (const ScannedFile& file : prepared) {
            batch.Enter();
            StoreScannedMedia(&store, file, false);
            batch.Checkpoint();
        }
    }
    const double stored = Since(at);
    printf("stages over %zu files, microseconds per file: walk %.0f, open and close %.0f, reads and hash %.0f, "
           "tag and path %.0f, store %.0f (%.1f statements, %.0f VM steps per file)\n",
           files.size(), 1e6 * walk / n, 1e6 * opened / n, 1e6 * hash / n, 1e6 * (prepare - opened - hash) / n,
           1e6 * stored / n, double(gStatements) / n, double(gSteps) / n);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: scan_bench <tree> <data folder> [--no-indexes] [--synchronous OFF|NORMAL|FULL] "
                        "[--rate-every N] [--stages N] [--bare-window]\n");
        return 2;
    }
    bool dropIndexes = false;
    size_t stages = 0;
    bool bareWindow = false;
    const char* synchronous = nullptr;
    for (int i = 3; i < argc; ++i) {
        if (strcmp(argv[i], "--no-indexes") == 0) dropIndexes = true;
        if (strcmp(argv[i], "--bare-window") == 0) bareWindow = true;
        if (strcmp(argv[i], "--synchronous") == 0 && i + 1 < argc) synchronous = argv[++i];
        if (strcmp(argv[i], "--rate-every") == 0 && i + 1 < argc) gRateEvery = atol(argv[++i]);
        if (strcmp(argv[i], "--stages") == 0 && i + 1 < argc) stages = static_cast<size_t>(atol(argv[++i]));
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
    gScannerDb = store.ScannerDb();

    std::wstring tree(argv[1], argv[1] + strlen(argv[1]));
    printf("scan_bench %s%s, synchronous %s, reports to %s\n", argv[1], dropIndexes ? " (indexes dropped)" : "",
           synchronous ? synchronous : "as the store sets it",
           bareWindow ? "a window that draws nothing" : "the settings screen");
    if (stages) {
        TimeStages(store, tree, stages);
        return 0;
    }
    HINSTANCE instance = GetModuleHandleW(nullptr);
    if (bareWindow) {
        store.AddRoot(tree.c_str());
        win::ClassSpec spec;
        spec.name = L"TdScanBenchReport";
        spec.proc = &ReportProc;
        win::RegisterWindowClass(instance, spec);
        HWND report = CreateWindowExW(0, spec.name, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, instance, nullptr);
        {
            Scanner scanner(report, &store);
            Walk(scanner, [&] { scanner.RequestFolder(1, tree.c_str()); }, "first scan");
            Walk(scanner, [&] { scanner.RequestFolder(0, tree.c_str()); }, "rescan");
        }
        DestroyWindow(report);
    } else {
        // The program's main window at the car screen's size, the settings screen in it.
        GdiplusScope gdiplus;
        RegisterTouchControls(instance);
        win::ClassSpec spec;
        spec.name = L"TdScanBenchMain";
        spec.proc = &DefWindowProcW;
        win::RegisterWindowClass(instance, spec);
        HWND mainWindow = CreateWindowExW(0, spec.name, L"scan bench", WS_POPUP | WS_VISIBLE, 0, 0, 800, 480, nullptr,
                                          nullptr, instance, nullptr);
        SharedContext context;
        context.store = &store;
        context.instance = instance;
        context.mainWindow = mainWindow;
        {
            std::unique_ptr<SettingsScreen> screen(static_cast<SettingsScreen*>(CreateSettingsScreen(&context)));
            HWND window = screen->Window();
            screen->show(1);
            gScreen = screen.get();
            gScreenProc = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountingScreenProc)));
            // The path as the folder selection hands it over.
            auto chosen = [&] {
                auto* path = static_cast<wchar_t*>(GlobalAlloc(GPTR, (tree.size() + 1) * sizeof(wchar_t)));
                wcscpy(path, tree.c_str());
                SendMessageW(window, SELDIR_CHOSEN, tree.size() + 1, reinterpret_cast<LPARAM>(path));
            };
            auto rescan = [&] {
                SendMessageW(window, WM_COMMAND, MAKEWPARAM(kSettingsRescan, BN_CLICKED),
                             reinterpret_cast<LPARAM>(GetDlgItem(window, kSettingsRescan)));
            };
            Walk(*screen->GetScanner(), chosen, "first scan");
            Walk(*screen->GetScanner(), rescan, "rescan");
            std::wstring status = screen->StatusLine();
            for (size_t lf; (lf = status.find(L"\n\r")) != std::wstring::npos;) status.replace(lf, 2, L" / ");
            printf("status line at the end: %ls\n", status.c_str());
            SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(gScreenProc));
            gScreen = nullptr;
        }
        DestroyWindow(mainWindow);
        UnregisterTouchControls(instance);
    }
    sqlite3_stmt* count = nullptr;
    sqlite3_prepare_v2(store.UserDb(), "SELECT count(*) - 1 FROM Tmedia;", -1, &count, nullptr);
    int titles = sqlite3_step(count) == SQLITE_ROW ? sqlite3_column_int(count, 0) : -1;
    sqlite3_finalize(count);
    printf("titles in the library: %d; message boxes: %u\n", titles, static_cast<unsigned>(boxes.Count()));
    return 0;
}
