// Test probe: looks at and pokes the windows of other programs in the same Wine session,
// the way an end-to-end test needs to (find by class, read dialogs, close, maximize).
//   wintool wait CLASS [TIMEOUT_MS]   wait for a top-level window; print its geometry
//   wintool find CLASS                the same without waiting (exit 1 when absent)
//   wintool dialogs                   print every open dialog as "caption<TAB>text"; exit = count
//   wintool close CLASS               post WM_CLOSE
//   wintool sendclose CLASS           send WM_CLOSE and wait for it to be handled
//   wintool show CLASS CMD            ShowWindow with the number CMD (3 maximize, 9 restore)
//   wintool children CLASS            list child windows: class id visible x y w h text
//   wintool launcher WIDTH HEIGHT     stand in for the launcher's start-button window
//   wintool cover                     another program's window over the whole screen (TD_COVER),
//                                     until it is closed
//   wintool message CLASS MSG WPARAM LPARAM  send a message, print the result
//   wintool childmsg CLASS ID MSG WPARAM LPARAM  the same to the child with that control id
//   wintool resize CLASS WIDTH HEIGHT  set the outer size, print the geometry
//   wintool descmsg CLASS PARENTCLASS ID MSG WPARAM LPARAM  send a message to the window with
//                                     that control id anywhere below CLASS whose parent is of
//                                     class PARENTCLASS; print the result
//   wintool tree CLASS                every descendant: class id parentclass visible screen-x y w h text
//   wintool items CLASS ID            the items of the standard list with that id anywhere below
//                                     CLASS: first line the selected index, then one item per line
//   wintool resources CLASS           the kernel handles (also by kind), GDI and USER object counts
//                                     and memory of the process owning that window, as key=value
//                                     pairs (GetGuiResources and the private bytes read 0 in Wine)
//   wintool respond CLASS MS [STOPFILE]  for MS milliseconds (or until STOPFILE exists), time
//                                     WM_NULL round trips to the window back to back; print one
//                                     line per second and a summary with the worst round trip
#include "base/Window.h"
#include "tools/probe/HandleTypes.h"
#include <windows.h>
#include <psapi.h>
#include <winternl.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void PrintGeometry(HWND hwnd) {
    RECT w, c;
    GetWindowRect(hwnd, &w);
    GetClientRect(hwnd, &c);
    printf("hwnd=%llu x=%ld y=%ld width=%ld height=%ld client_width=%ld client_height=%ld style=0x%08lX visible=%d\n",
           static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(hwnd)), w.left, w.top, w.right - w.left,
           w.bottom - w.top, c.right, c.bottom, static_cast<unsigned long>(GetWindowLongW(hwnd, GWL_STYLE)),
           IsWindowVisible(hwnd) ? 1 : 0);
}

std::wstring Widen(const char* s) {
    int n = MultiByteToWideChar(CP_UTF8, 0, s, -1, nullptr, 0);
    std::wstring w(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s, -1, &w[0], n);
    w.resize(static_cast<size_t>(n - 1));
    return w;
}

std::string Utf8(const wchar_t* s) {
    int n = WideCharToMultiByte(CP_UTF8, 0, s, -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, s, -1, &out[0], n, nullptr, nullptr);
    out.resize(static_cast<size_t>(n - 1));
    return out;
}

std::string OneLine(std::string s) {
    for (char& c : s)
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    return s;
}

BOOL CALLBACK CollectText(HWND child, LPARAM lp) {
    wchar_t cls[64];
    GetClassNameW(child, cls, 64);
    if (lstrcmpiW(cls, L"Static") == 0 && IsWindowVisible(child)) {
        wchar_t text[2048];
        GetWindowTextW(child, text, 2048);
        auto* out = reinterpret_cast<std::string*>(lp);
        if (text[0]) {
            if (!out->empty()) *out += ' ';
            *out += OneLine(Utf8(text));
        }
    }
    return TRUE;
}

int gDialogs = 0;
BOOL CALLBACK ListDialog(HWND hwnd, LPARAM) {
    wchar_t cls[64];
    GetClassNameW(hwnd, cls, 64);
    if (lstrcmpW(cls, L"#32770") != 0 || !IsWindowVisible(hwnd)) return TRUE;
    wchar_t caption[512];
    GetWindowTextW(hwnd, caption, 512);
    std::string text;
    EnumChildWindows(hwnd, CollectText, reinterpret_cast<LPARAM>(&text));
    printf("%s\t%s\n", OneLine(Utf8(caption)).c_str(), text.c_str());
    ++gDialogs;
    return TRUE;
}

BOOL CALLBACK ListChild(HWND child, LPARAM parent) {
    if (GetParent(child) != reinterpret_cast<HWND>(parent)) return TRUE;
    wchar_t cls[128], text[512];
    GetClassNameW(child, cls, 128);
    GetWindowTextW(child, text, 512);
    RECT r;
    GetWindowRect(child, &r);
    POINT p = {r.left, r.top};
    ScreenToClient(reinterpret_cast<HWND>(parent), &p);
    printf("%s\t%d\t%d\t%ld\t%ld\t%ld\t%ld\t%ld\t%ld\t%s\n", Utf8(cls).c_str(), GetDlgCtrlID(child),
           IsWindowVisible(child) ? 1 : 0, p.x, p.y, r.right - r.left, r.bottom - r.top, r.left, r.top,
           OneLine(Utf8(text)).c_str());
    return TRUE;
}

LRESULT CALLBACK LauncherProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

// A plain top-level class of this probe in one colour.
void RegisterPlainClass(const wchar_t* name, COLORREF background) {
    win::ClassSpec spec;
    spec.name = name;
    spec.proc = LauncherProc;
    spec.background = background;
    win::RegisterWindowClass(GetModuleHandleW(nullptr), spec);
}

int Launcher(int width, int height) {
    RegisterPlainClass(L"RVIX_STRTBTTN", RGB(64, 64, 64));  // the stock dark grey
    int screenH = GetSystemMetrics(SM_CYSCREEN);
    HWND hwnd = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, L"RVIX_STRTBTTN", L"Start", WS_POPUP | WS_VISIBLE, 0,
                                screenH - height, width, height, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    PrintGeometry(hwnd);
    fflush(stdout);
    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0) > 0) DispatchMessageW(&m);
    return 0;
}

int Cover() {
    RegisterPlainClass(L"TD_COVER", RGB(128, 128, 128));  // the stock grey
    HWND hwnd = CreateWindowExW(WS_EX_TOPMOST, L"TD_COVER", L"Another program", WS_POPUP | WS_VISIBLE, 0, 0,
                                GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    SetForegroundWindow(hwnd);
    PrintGeometry(hwnd);
    fflush(stdout);
    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0) > 0) DispatchMessageW(&m);
    return 0;
}

BOOL CALLBACK ListDescendant(HWND child, LPARAM) {
    wchar_t cls[128], parentCls[128] = L"", text[512];
    GetClassNameW(child, cls, 128);
    if (HWND parent = GetParent(child)) GetClassNameW(parent, parentCls, 128);
    GetWindowTextW(child, text, 512);
    RECT r;
    GetWindowRect(child, &r);
    printf("%s\t%d\t%s\t%d\t%ld\t%ld\t%ld\t%ld\t%s\n", Utf8(cls).c_str(), GetDlgCtrlID(child), Utf8(parentCls).c_str(),
           IsWindowVisible(child) ? 1 : 0, r.left, r.top, r.right - r.left, r.bottom - r.top, OneLine(Utf8(text)).c_str());
    return TRUE;
}

struct ListSearch {
    int id;
    HWND found;
};
BOOL CALLBACK FindList(HWND child, LPARAM p) {
    auto* search = reinterpret_cast<ListSearch*>(p);
    wchar_t cls[64];
    GetClassNameW(child, cls, 64);
    if (GetDlgCtrlID(child) == search->id && lstrcmpiW(cls, L"LISTBOX") == 0) {
        search->found = child;
        return FALSE;
    }
    return TRUE;
}

struct DescendantSearch {
    std::wstring parentClass;
    int id;
    HWND found;
};
BOOL CALLBACK FindDescendant(HWND child, LPARAM p) {
    auto* search = reinterpret_cast<DescendantSearch*>(p);
    wchar_t parentCls[128] = L"";
    if (HWND parent = GetParent(child)) GetClassNameW(parent, parentCls, 128);
    if (GetDlgCtrlID(child) == search->id && search->parentClass == parentCls) {
        search->found = child;
        return FALSE;
    }
    return TRUE;
}

HWND Find(const char* cls) { return FindWindowW(Widen(cls).c_str(), nullptr); }

// Windows of one process, top-level and child: the USER objects an outside program can see.
struct WindowCount {
    DWORD pid;
    int count;
};
BOOL CALLBACK CountChild(HWND, LPARAM p) {
    ++reinterpret_cast<WindowCount*>(p)->count;
    return TRUE;
}
BOOL CALLBACK CountTopLevel(HWND hwnd, LPARAM p) {
    auto* c = reinterpret_cast<WindowCount*>(p);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid != c->pid) return TRUE;
    ++c->count;
    EnumChildWindows(hwnd, CountChild, p);
    return TRUE;
}

// Live entries of the process's GDI handle table, read from its memory. Windows answers
// GetGuiResources itself; Wine does not, but keeps the same table, pointed to by the process
// block, with one 24-byte entry per handle whose type byte is 0 while the entry is free.
long GdiTableCount(HANDLE process) {
    PROCESS_BASIC_INFORMATION basic = {};
    ULONG got = 0;
    if (NtQueryInformationProcess(process, ProcessBasicInformation, &basic, sizeof(basic), &got) != 0) return -1;
    constexpr SIZE_T kTableOffset = 0xF8;  // of GdiSharedHandleTable in the 64-bit process block
    UINT64 table = 0;
    SIZE_T read = 0;
    auto* at = reinterpret_cast<const BYTE*>(basic.PebBaseAddress) + kTableOffset;
    if (!ReadProcessMemory(process, at, &table, sizeof(table), &read) || !table) return -1;
    constexpr size_t kEntry = 24, kEntries = 0x10000, kTypeByte = 14;
    std::vector<BYTE> entries(kEntry * kEntries);
    if (!ReadProcessMemory(process, reinterpret_cast<const void*>(static_cast<UINT_PTR>(table)), entries.data(),
                           entries.size(), &read))
        return -1;
    long live = 0;
    for (size_t i = 0; i < kEntries; ++i)
        if (entries[i * kEntry + kTypeByte] != 0) ++live;
    return live;
}

int Resources(HWND h) {
    DWORD pid = 0;
    GetWindowThreadProcessId(h, &pid);
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ | PROCESS_DUP_HANDLE, FALSE, pid);
    if (!process) return 1;
    long handles = 0;
    std::string kinds = HandleKinds(OpenHandlesByType(process), &handles);
    DWORD gdi = GetGuiResources(process, GR_GDIOBJECTS);
    DWORD user = GetGuiResources(process, GR_USEROBJECTS);
    PROCESS_MEMORY_COUNTERS_EX memory = {};
    memory.cb = sizeof(memory);
    GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof(memory));
    WindowCount windows = {pid, 0};
    EnumWindows(CountTopLevel, reinterpret_cast<LPARAM>(&windows));
    printf("pid=%lu handles=%ld handle_kinds=%s gdi=%lu user=%lu gdi_table=%ld windows=%d working_set=%llu "
           "private=%llu peak_working_set=%llu\n",
           static_cast<unsigned long>(pid), handles, kinds.c_str(), static_cast<unsigned long>(gdi),
           static_cast<unsigned long>(user), GdiTableCount(process), windows.count,
           static_cast<unsigned long long>(memory.WorkingSetSize), static_cast<unsigned long long>(memory.PrivateUsage),
           static_cast<unsigned long long>(memory.PeakWorkingSetSize));
    CloseHandle(process);
    return 0;
}

// Seconds since 1970, to line samples up with what a test did meanwhile.
double UnixSeconds() {
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    ULARGE_INTEGER t;
    t.LowPart = ft.dwLowDateTime;
    t.HighPart = ft.dwHighDateTime;
    return static_cast<double>(t.QuadPart) / 1e7 - 11644473600.0;
}

// Round trips of WM_NULL through the window's message queue: as long as one lasts, a touch on
// the screen would go unanswered.
int Respond(HWND h, DWORD durationMs, const char* stopFile) {
    LARGE_INTEGER frequency, begin;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&begin);
    auto ms = [&](const LARGE_INTEGER& a, const LARGE_INTEGER& b) {
        return 1000.0 * static_cast<double>(b.QuadPart - a.QuadPart) / static_cast<double>(frequency.QuadPart);
    };
    std::wstring stop = stopFile ? Widen(stopFile) : std::wstring();
    std::vector<double> all;
    double secondWorst = 0, worst = 0, worstAt = 0, secondStart = UnixSeconds();
    int secondCount = 0, timeouts = 0;
    long second = 0;
    for (;;) {
        LARGE_INTEGER t0, t1;
        QueryPerformanceCounter(&t0);
        double now = ms(begin, t0);
        if (now >= durationMs || !IsWindow(h)) break;
        if (!stop.empty() && GetFileAttributesW(stop.c_str()) != INVALID_FILE_ATTRIBUTES) break;
        if (static_cast<long>(now / 1000) != second) {
            printf("time=%.3f samples=%d worst_ms=%.1f\n", secondStart, secondCount, secondWorst);
            fflush(stdout);
            secondStart = UnixSeconds();
            second = static_cast<long>(now / 1000);
            secondWorst = 0;
            secondCount = 0;
        }
        DWORD_PTR result = 0;
        if (!SendMessageTimeoutW(h, WM_NULL, 0, 0, SMTO_NORMAL, 30000, &result)) ++timeouts;
        QueryPerformanceCounter(&t1);
        double rtt = ms(t0, t1);
        all.push_back(rtt);
        ++secondCount;
        secondWorst = std::max(secondWorst, rtt);
        if (rtt > worst) {
            worst = rtt;
            worstAt = UnixSeconds() - rtt / 1000;
        }
        Sleep(5);
    }
    std::sort(all.begin(), all.end());
    double p99 = all.empty() ? 0 : all[all.size() * 99 / 100];
    double median = all.empty() ? 0 : all[all.size() / 2];
    printf("samples=%zu timeouts=%d median_ms=%.1f p99_ms=%.1f worst_ms=%.1f worst_time=%.3f\n", all.size(), timeouts,
           median, p99, worst, worstAt);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: wintool wait|find|dialogs|close|sendclose|show|children|launcher|message ...\n");
        return 2;
    }
    std::string cmd = argv[1];
    if (cmd == "dialogs") {
        EnumWindows(ListDialog, 0);
        return gDialogs;
    }
    if (cmd == "launcher" && argc >= 4) return Launcher(atoi(argv[2]), atoi(argv[3]));
    if (cmd == "cover") return Cover();
    if (argc < 3) return 2;
    if (cmd == "wait") {
        DWORD timeout = argc > 3 ? static_cast<DWORD>(atoi(argv[3])) : 20000;
        DWORD start = GetTickCount();
        for (;;) {
            HWND h = Find(argv[2]);
            if (h && IsWindowVisible(h)) {
                PrintGeometry(h);
                return 0;
            }
            if (GetTickCount() - start > timeout) return 1;
            Sleep(100);
        }
    }
    HWND h = Find(argv[2]);
    if (!h) return 1;
    if (cmd == "find") {
        PrintGeometry(h);
        return 0;
    }
    if (cmd == "close") return PostMessageW(h, WM_CLOSE, 0, 0) ? 0 : 1;
    if (cmd == "sendclose") {
        DWORD_PTR result = 0;
        return SendMessageTimeoutW(h, WM_CLOSE, 0, 0, SMTO_NORMAL, 30000, &result) ? 0 : 1;
    }
    if (cmd == "show" && argc >= 4) {
        ShowWindow(h, atoi(argv[3]));
        Sleep(200);
        PrintGeometry(h);
        return 0;
    }
    if (cmd == "children") {
        // "children MAINCLASS SCREENCLASS": the controls of a screen inside the main window.
        if (argc >= 4) h = FindWindowExW(h, nullptr, Widen(argv[3]).c_str(), nullptr);
        if (!h) return 1;
        EnumChildWindows(h, ListChild, reinterpret_cast<LPARAM>(h));
        return 0;
    }
    if (cmd == "tree") {
        EnumChildWindows(h, ListDescendant, 0);
        return 0;
    }
    if (cmd == "items" && argc >= 4) {
        ListSearch search = {atoi(argv[3]), nullptr};
        EnumChildWindows(h, FindList, reinterpret_cast<LPARAM>(&search));
        if (!search.found) return 1;
        printf("%d\n", static_cast<int>(SendMessageW(search.found, LB_GETCURSEL, 0, 0)));
        const int n = static_cast<int>(SendMessageW(search.found, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            wchar_t item[1024] = L"";
            if (SendMessageW(search.found, LB_GETTEXTLEN, i, 0) < 1000) SendMessageW(search.found, LB_GETTEXT, i, reinterpret_cast<LPARAM>(item));
            printf("%s\n", OneLine(Utf8(item)).c_str());
        }
        return 0;
    }
    if (cmd == "resources") return Resources(h);
    if (cmd == "respond" && argc >= 4) return Respond(h, static_cast<DWORD>(atoi(argv[3])), argc > 4 ? argv[4] : nullptr);
    if (cmd == "resize" && argc >= 5) {
        SetWindowPos(h, nullptr, 0, 0, atoi(argv[3]), atoi(argv[4]), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        Sleep(200);
        PrintGeometry(h);
        return 0;
    }
    if (cmd == "childmsg" && argc >= 7) {
        HWND child = GetDlgItem(h, atoi(argv[3]));
        if (!child) return 1;
        DWORD_PTR result = 0;
        SendMessageTimeoutW(child, static_cast<UINT>(strtoul(argv[4], nullptr, 0)),
                            static_cast<WPARAM>(strtoull(argv[5], nullptr, 0)),
                            static_cast<LPARAM>(strtoll(argv[6], nullptr, 0)), SMTO_NORMAL, 30000, &result);
        printf("%lld\n", static_cast<long long>(result));
        return 0;
    }
    if (cmd == "descmsg" && argc >= 8) {
        DescendantSearch search = {Widen(argv[3]), atoi(argv[4]), nullptr};
        EnumChildWindows(h, FindDescendant, reinterpret_cast<LPARAM>(&search));
        if (!search.found) return 1;
        DWORD_PTR result = 0;
        SendMessageTimeoutW(search.found, static_cast<UINT>(strtoul(argv[5], nullptr, 0)),
                            static_cast<WPARAM>(strtoull(argv[6], nullptr, 0)),
                            static_cast<LPARAM>(strtoll(argv[7], nullptr, 0)), SMTO_NORMAL, 30000, &result);
        printf("%lld\n", static_cast<long long>(result));
        return 0;
    }
    if (cmd == "message" && argc >= 6) {
        DWORD_PTR result = 0;
        SendMessageTimeoutW(h, static_cast<UINT>(strtoul(argv[3], nullptr, 0)),
                            static_cast<WPARAM>(strtoull(argv[4], nullptr, 0)),
                            static_cast<LPARAM>(strtoll(argv[5], nullptr, 0)), SMTO_NORMAL, 30000, &result);
        printf("%lld\n", static_cast<long long>(result));
        return 0;
    }
    return 2;
}
