// Search and queue refill on a large library, through the program's own code: SearchTitles
// filling a KV_LISTBOX (emptied first and painted after, as on the search screen) for one,
// two and three typed letters, and the player's PlayQueue::Refill topping an empty queue up
// to a screenful. Prints the median and the worst time, and the statements and SQLite
// virtual-machine steps each took (work that does not depend on the machine's load).
//
//   wine query_bench.exe <data folder> [--no-indexes]
//
// The data folder holds a library made by scan_bench. --no-indexes drops the indexes after
// the open (the next open of the file makes them again).
#include "base/Gdiplus.h"
#include "base/MessageBoxCapture.h"
#include "base/Text.h"
#include "base/Messages.h"
#include "base/Window.h"
#include "controls/ControlIds.h"
#include "controls/Registration.h"
#include "library/LibraryStore.h"
#include "playback/PlayQueue.h"
#include "screens/SearchScreen.h"
#include <windows.h>
#include <sqlite3.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace {

long long gStatements = 0;
long long gSteps = 0;

int CountStatement(unsigned type, void*, void* statement, void*) {
    if (type == SQLITE_TRACE_PROFILE) {
        ++gStatements;
        gSteps += sqlite3_stmt_status(static_cast<sqlite3_stmt*>(statement), SQLITE_STMTSTATUS_VM_STEP, 1);
    }
    return 0;
}

LRESULT CALLBACK HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DELETEITEM) {
        const auto* item = reinterpret_cast<const DELETEITEMSTRUCT*>(lParam);
        if (item && item->itemData && item->itemData != static_cast<ULONG_PTR>(LB_ERR))
            GlobalFree(reinterpret_cast<HGLOBAL>(item->itemData));
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

class BenchHost : public QueueHost {
public:
    void StartTitle(MediaRecord* record, int) override { FreeMediaRecord(record); }
    int ShuffleOn() override { return shuffle; }
    int RepeatOn() override { return 0; }
    void SelectionGone() override {}
    void QueueRanDry() override { ++dry; }
    void UserPlayed() override {}
    int shuffle = 1;
    int dry = 0;
};

struct Sample {
    double ms;
    long long statements, steps;
    int rows;
};

void Print(const char* name, std::vector<Sample> samples) {
    if (samples.empty()) return;
    std::sort(samples.begin(), samples.end(), [](const Sample& a, const Sample& b) { return a.ms < b.ms; });
    const Sample& median = samples[samples.size() / 2];
    const Sample& worst = samples.back();
    long long statements = 0, steps = 0, rows = 0;
    for (const Sample& s : samples) {
        statements += s.statements;
        steps += s.steps;
        rows += s.rows;
    }
    double n = static_cast<double>(samples.size());
    printf("%-22s %3zu runs: median %7.1f ms, worst %7.1f ms; per run %6.0f rows, %7.0f statements, %10.0f VM steps\n",
           name, samples.size(), median.ms, worst.ms, rows / n, statements / n, steps / n);
    fflush(stdout);
}

// With gOneByOne set the list refuses rows in one go, and the search adds them one by one as
// it did before: both ways measured in the same run.
bool gOneByOne = false;
WNDPROC gListProc = nullptr;
LRESULT CALLBACK RefusingList(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == KVLB_ADDROWS && gOneByOne) return 0;
    return CallWindowProcW(gListProc, hwnd, message, wParam, lParam);
}

// Messages sent to windows of this thread while `work` runs: the list's own work, counted
// without regard to the machine's load.
long long gSent = 0;
LRESULT CALLBACK CountSent(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION) ++gSent;
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
template <typename F>
long long MessagesSent(F work) {
    HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, &CountSent, nullptr, GetCurrentThreadId());
    gSent = 0;
    work();
    if (hook) UnhookWindowsHookEx(hook);
    return hook ? gSent : -1;
}

template <typename F>
Sample Timed(F work) {
    gStatements = 0;
    gSteps = 0;
    auto start = std::chrono::steady_clock::now();
    int rows = work();
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return {ms, gStatements, gSteps, rows};
}

constexpr int kWorldTitles = 2500;

// The first of `count` hashes from `first` on that no title of the library has: the titles
// the bench adds are told from the library's own by their hashes, and removed by them again.
unsigned long FreeHashes(sqlite3* db, unsigned long first, unsigned long count) {
    for (;; first += count) {
        sqlite3_stmt* statement = nullptr;
        const std::string sql = "SELECT COUNT(*) FROM Tmedia WHERE hash >= " + std::to_string(first) +
                                " AND hash < " + std::to_string(first + count) + ";";
        int held = -1;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            held = sqlite3_column_int(statement, 0);
        sqlite3_finalize(statement);
        if (held <= 0) return first;
    }
}

// Titles with accented letters and in other scripts, stored through the Scanner's connection
// as a scan stores them; answers how many were stored.
int AddWorldTitles(LibraryStore& store, unsigned long firstHash) {
    static const char* const kArtists[] = {
        u8"Björk", u8"Beyoncé", u8"Motörhead", u8"Sigur Rós", u8"Mötley Crüe", u8"Ólafur Arnalds",
        u8"Zoë Keating", u8"Röyksopp", u8"Кино", u8"Ария", u8"Χάρις Αλεξίου", u8"宇多田ヒカル",
        u8"방탄소년단", u8"Łódź Kaliska", u8"Øystein Sevåg", u8"Die Ärzte"};
    static const char* const kTitles[] = {u8"Jóga",     u8"Straße",   u8"Hoppípolla",   u8"Песни",
                                          u8"Группа крови", u8"Σοφία", u8"ありがとう", u8"Café del Mar",
                                          u8"Ærø",      u8"Señorita", u8"Déjà vu",      u8"Ace of Spades"};
    const int artists = sizeof kArtists / sizeof kArtists[0];
    const int titles = sizeof kTitles / sizeof kTitles[0];
    int stored = 0;
    for (int i = 0; i < kWorldTitles; ++i) {
        if (i % 500 == 0) {
            if (i) store.CommitScannerWrite();
            store.BeginScannerWrite();
        }
        const std::string n = std::to_string(i);
        const std::string title = std::string(kTitles[(i / artists) % titles]) + " " + n;
        const std::string path = std::string(u8"Z:\\världen\\") + kArtists[i % artists] + "\\" + n + ".mp3";
        if (store.StoreScannedFile(kArtists[i % artists], u8"Världen", title.c_str(), 17, 2001, path.c_str(), 1,
                                   firstHash + static_cast<unsigned long>(i)) >= 0)
            ++stored;
    }
    store.CommitScannerWrite();
    return stored;
}

// The library as it was before AddWorldTitles.
void RemoveWorldTitles(sqlite3* db, unsigned long firstHash) {
    const std::string range = "hash >= " + std::to_string(firstHash) + " AND hash < " +
                              std::to_string(firstHash + kWorldTitles);
    std::string sql;
    for (const char* column : {"title", "artist", "album", "file"}) {
        const std::string table = std::string("T") + column;
        sql += "DELETE FROM " + table + " WHERE id IN (SELECT " + column + " FROM Tmedia WHERE " + range +
               ") AND id NOT IN (SELECT " + column + " FROM Tmedia WHERE " + column + " IS NOT NULL AND NOT (" +
               range + "));";
    }
    sql += "DELETE FROM Tmedia WHERE " + range + ";";
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK)
        printf("removing the added titles failed: %s\n", error ? error : "?");
    sqlite3_free(error);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: query_bench <data folder> [--no-indexes]\n");
        return 2;
    }
    bool dropIndexes = argc > 2 && strcmp(argv[2], "--no-indexes") == 0;
    MessageBoxCapture boxes;
    GdiplusScope gdiplus;
    HINSTANCE instance = GetModuleHandleW(nullptr);
    RegisterTouchControls(instance);
    {
        LibraryStore store(argv[1]);
        store.OpenAll();
        sqlite3* db = store.UserDb();
        if (!db) return 1;
        if (dropIndexes)
            sqlite3_exec(db,
                         "DROP INDEX IF EXISTS Imedia_hash; DROP INDEX IF EXISTS Imedia_entry;"
                         "DROP INDEX IF EXISTS Ititle_val; DROP INDEX IF EXISTS Iartist_val;"
                         "DROP INDEX IF EXISTS Ialbum_val; DROP INDEX IF EXISTS Iyear_val;"
                         "DROP INDEX IF EXISTS Ifile_val;",
                         nullptr, nullptr, nullptr);
        sqlite3_stmt* count = nullptr;
        sqlite3_prepare_v2(db, "SELECT count(*) - 1 FROM Tmedia;", -1, &count, nullptr);
        printf("query_bench %s: %d titles%s\n", argv[1], sqlite3_step(count) == SQLITE_ROW ? sqlite3_column_int(count, 0) : -1,
               dropIndexes ? " (indexes dropped)" : "");
        sqlite3_finalize(count);
        sqlite3_trace_v2(db, SQLITE_TRACE_PROFILE, &CountStatement, nullptr);
        sqlite3_trace_v2(store.ConfigDb(), SQLITE_TRACE_PROFILE, &CountStatement, nullptr);

        win::ClassSpec spec;
        spec.name = L"TdQueryBenchHost";
        spec.proc = &HostProc;
        spec.background = RGB(0, 0, 0);
        win::RegisterWindowClass(instance, spec);
        HWND host = CreateWindowExW(0, spec.name, L"query_bench", WS_POPUP | WS_VISIBLE, 0, 0, 800, 480, nullptr,
                                    nullptr, instance, nullptr);
        // Sorted and with the search screen's row height, as the search screen makes it; the
        // list draws its rows itself here (the screen draws them alike, with its own texts).
        HWND list = CreateWindowExW(0, KV_LISTBOX_CLASS, L"", WS_CHILD | WS_VISIBLE | LBS_NOTIFY | LBS_SORT | LBS_HASSTRINGS,
                                    0, 0, 760, 400, host, reinterpret_cast<HMENU>(1), instance,
                                    reinterpret_cast<void*>(static_cast<INT_PTR>(32)));
        SendMessageW(list, LB_SETITEMHEIGHT, 0, 24);
        // One keystroke as the search screen handles it: the list emptied, filled and painted.
        auto keystroke = [&](const wchar_t* typed) {
            return Timed([&] {
                SendMessageW(list, LB_RESETCONTENT, 0, 0);
                store.SearchTitles(typed, list);
                UpdateWindow(list);
                return static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
            });
        };

        // Titles with accented letters and in other scripts, one in twenty of the library, added
        // as the Scanner adds them and removed again at the end.
        const unsigned long firstWorldHash = FreeHashes(db, 0xA0000000ul, kWorldTitles);
        const int worldTitles = AddWorldTitles(store, firstWorldHash);
        printf("titles with accents or in other scripts added: %d\n", worldTitles);
        // What a person types on the on-screen keyboard: words of the library, a letter at a
        // time, and a word found nowhere (every text is read to the end for it); then the
        // accented titles typed without their accents, and the others in their own script.
        // The search screen reads the library's texts into memory once the user pauses.
        store.PrepareSearch();
        printf("titles in memory for the search: %zu\n", store.SearchIndexSize());
        // The screen opens on its hint row before the first letter is typed: the list's first
        // text is drawn then (about 20 ms of first-use set-up under Wine), not at a keystroke.
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(search::kHint));
        UpdateWindow(list);
        const char* const words[] = {"song", "artist", "blue", "coast", "echo", "tide", "track", "river", "qxz", "jvw"};
        std::vector<Sample> byLength[3];
        for (int round = 0; round < 2; ++round)
            for (const char* word : words)
                for (int length = 1; length <= 3; ++length) {
                    std::wstring typed(word, word + length);
                    byLength[length - 1].push_back(keystroke(typed.c_str()));
                }
        Print("search, 1 letter", byLength[0]);
        Print("search, 2 letters", byLength[1]);
        Print("search, 3 letters", byLength[2]);
        const wchar_t* const worldWords[] = {L"bjork", L"beyonce", L"motorhead", L"ros", L"strasse",
                                             L"\u043f\u0435\u0441\u043d\u0438", L"\u03c3\u03bf\u03c6",
                                             L"\u3042\u308a\u304c"};
        std::vector<Sample> worldTyped;
        for (int round = 0; round < 2; ++round)
            for (const wchar_t* word : worldWords)
                for (size_t length = 1; length <= wcslen(word); ++length)
                    worldTyped.push_back(keystroke(std::wstring(word, length).c_str()));
        Print("search, accents and other scripts", worldTyped);
        for (const wchar_t* word : worldWords) {
            SendMessageW(list, LB_RESETCONTENT, 0, 0);
            store.SearchTitles(word, list);
            printf("  %s: %d rows\n", NarrowUtf8(word).c_str(), static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0)));
        }
        // The keystroke's parts: the list emptied and filled, then painted; filled in one go
        // and, for comparison, a row at a time.
        gListProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RefusingList)));
        for (bool oneByOne : {false, true}) {
            gOneByOne = oneByOne;
            std::vector<Sample> fills, fillPaints;
            for (const char* word : words)
                for (int length = 1; length <= 3; ++length) {
                    std::wstring typed(word, word + length);
                    fills.push_back(Timed([&] {
                        SendMessageW(list, LB_RESETCONTENT, 0, 0);
                        store.SearchTitles(typed.c_str(), list);
                        return static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
                    }));
                    fillPaints.push_back(Timed([&] {
                        UpdateWindow(list);
                        return static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
                    }));
                }
            Print(oneByOne ? "filled a row at a time" : "filled in one go", fills);
            Print("its paint", fillPaints);
            long long filling = MessagesSent([&] {
                SendMessageW(list, LB_RESETCONTENT, 0, 0);
                store.SearchTitles(L"s", list);
            });
            long long painting = MessagesSent([&] { UpdateWindow(list); });
            printf("  window messages listing %d rows: %lld to empty and fill the list, %lld to paint it\n",
                   static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0)), filling, painting);
        }
        gOneByOne = false;
        // A keystroke right after the library changed. A vote, as the player casts it, is
        // followed in memory; a write by another program is not, and the keystroke runs the
        // statement.
        MediaRecord* voted = store.ReadRecord(1);
        std::vector<Sample> afterVote;
        for (int run = 0; run < 10; ++run) {
            store.AddScore(voted, 1);
            afterVote.push_back(keystroke(L"riv"));
        }
        Print("search after a vote", afterVote);
        FreeMediaRecord(voted);
        sqlite3* other = nullptr;
        sqlite3_open(store.LibraryPath(), &other);
        std::vector<Sample> afterOther;
        for (int run = 0; run < 10; ++run) {
            char* error = nullptr;
            if (sqlite3_exec(other, "UPDATE Tmedia SET rating = coalesce(rating, 0) + 1 WHERE id = 1;", nullptr, nullptr,
                             &error) != SQLITE_OK)
                printf("the change failed: %s\n", error ? error : "?");
            sqlite3_free(error);
            afterOther.push_back(keystroke(L"riv"));
        }
        Print("search after another program's write (statement)", afterOther);
        // A keystroke while a scan runs: the Scanner has just committed a batch of new titles
        // (a quarter second of a first scan, 450 files) through its connection, and a rescan
        // that found other tags for 50 titles.
        store.PrepareSearch();
        std::vector<Sample> duringScan;
        const unsigned long firstHash = FreeHashes(db, 0xB0000000ul, 10 * 450);
        unsigned long hash = firstHash;
        for (int run = 0; run < 10; ++run) {
            store.BeginScannerWrite();
            for (int i = 0; i < 450; ++i, ++hash) {
                const std::string n = std::to_string(hash);
                store.StoreScannedFile("Bench Artist", "Bench Album", ("Bench river " + n).c_str(), 17, 2001,
                                       ("Z:\\bench\\" + n + ".mp3").c_str(), 1, hash);
            }
            store.CommitScannerWrite();
            duringScan.push_back(keystroke(L"riv"));
        }
        Print("search right after the Scanner committed 450 new titles", duringScan);
        std::vector<Sample> afterRetag;
        for (int run = 0; run < 10; ++run) {
            store.BeginScannerWrite();
            for (unsigned long h = firstHash + run * 50; h < firstHash + run * 50 + 50; ++h) {
                const std::string n = std::to_string(h);
                store.StoreScannedFile("Bench Artist", "Bench Album", ("Bench river retagged " + n).c_str(), 17, 2001,
                                       ("Z:\\bench\\" + n + ".mp3").c_str(), 1, h);
            }
            store.CommitScannerWrite();
            afterRetag.push_back(keystroke(L"riv"));
        }
        Print("search right after a rescan retagged 50 titles", afterRetag);
        printf("titles in memory for the search: %zu\n", store.SearchIndexSize());
        // The library as it was for the next run.
        sqlite3_exec(store.ScannerDb(),
                     ("DELETE FROM Tmedia WHERE hash >= " + std::to_string(firstHash) + " AND hash < " +
                      std::to_string(hash) + ";"
                      "DELETE FROM Ttitle WHERE val LIKE 'Bench river %';"
                      "DELETE FROM Tfile WHERE val LIKE 'Z:\\bench\\%';"
                      "DELETE FROM Tartist WHERE val = 'Bench Artist';"
                      "DELETE FROM Talbum WHERE val = 'Bench Album';")
                         .c_str(),
                     nullptr, nullptr, nullptr);
        RemoveWorldTitles(store.ScannerDb(), firstWorldHash);
        sqlite3_prepare_v2(db, "SELECT count(*) - 1 FROM Tmedia;", -1, &count, nullptr);
        printf("titles in the library again: %d\n", sqlite3_step(count) == SQLITE_ROW ? sqlite3_column_int(count, 0) : -1);
        sqlite3_finalize(count);
        std::vector<Sample> prepares;
        for (int run = 0; run < 5; ++run) {
            sqlite3_exec(other, "UPDATE Tmedia SET rating = coalesce(rating, 0) + 1 WHERE id = 1;", nullptr, nullptr,
                         nullptr);
            prepares.push_back(Timed([&] {
                store.PrepareSearch();
                return 0;
            }));
        }
        Print("texts read again", prepares);
        sqlite3_close(other);
        // The store's share: the same keystrokes with no list to fill (every row is read and
        // its text made, then dropped).
        std::vector<Sample> storeOnly;
        for (const char* word : words)
            for (int length = 1; length <= 3; ++length) {
                std::wstring typed(word, word + length);
                storeOnly.push_back(Timed([&] {
                    store.SearchTitles(typed.c_str(), nullptr);
                    return 0;
                }));
            }
        Print("search, store only", storeOnly);
        // The list's share that does not depend on the library: painting a full screenful.
        std::vector<Sample> paints;
        for (int run = 0; run < 20; ++run)
            paints.push_back(Timed([&] {
                RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
                return static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
            }));
        Print("paint of a full list", paints);
        SendMessageW(list, LB_RESETCONTENT, 0, 0);

        // The queue as the player screen makes it: its item height, a screenful of rows, and a
        // history of 100 titles for the autoplay pick to check.
        SetWindowPos(list, nullptr, 0, 0, 760, 8 * 48, SWP_NOZORDER);
        SendMessageW(list, LB_SETITEMHEIGHT, 0, 48);
        for (int i = 1; i <= kHistoryKept; ++i) {
            MediaRecord played = {};
            played.id = i * 37;
            store.AddHistory(&played);
        }
        BenchHost player;
        PlayQueue queue(&store, &player);
        queue.SetList(list);
        printf("queue: a screenful is %d rows\n", queue.Rows());
        for (int shuffle : {1, 0}) {
            player.shuffle = shuffle;
            std::vector<Sample> refills;
            for (int run = 0; run < 20; ++run) {
                SendMessageW(list, LB_RESETCONTENT, 0, 0);
                refills.push_back(Timed([&] {
                    queue.Refill();
                    UpdateWindow(list);
                    return queue.Count();
                }));
            }
            Print(shuffle ? "refill, shuffle" : "refill, in order", refills);
        }
        SendMessageW(list, LB_RESETCONTENT, 0, 0);
        DestroyWindow(host);
        printf("message boxes: %u\n", static_cast<unsigned>(boxes.Count()));
    }
    UnregisterTouchControls(instance);
    return 0;
}
