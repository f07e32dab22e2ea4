// Plays one file through the player's graph to its end and prints what it measured:
//   playfile <path>   ->   "duration=<100ns> position=<100ns> boxes=<n>"
// The audio test records the sound card while this runs.
#include "base/MessageBox.h"
#include "playback/DirectShow.h"
#include "playback/PlaybackGraph.h"
#include <cstdio>

namespace {
// Collects the graph's end-of-title events: the position is taken when the title ends or fails,
// and stays -1 if neither arrives. The graph pointer must be set before the event window is
// created.
struct EndSink : GraphEventSink {
    PlaybackGraph* graph = nullptr;
    LONGLONG position = -1;
    bool ended = false;
    void OnTitleEnding() override { position = graph->Position(); }
    // A failing title still records where it stopped, and prints the event code and its first
    // parameter.
    void OnTitleFailing(long code, LONG_PTR param1, LONG_PTR) override {
        position = graph->Position();
        fprintf(stderr, "title failed: event 0x%lx, 0x%08lx\n", code, static_cast<unsigned long>(param1));
    }
    // Posting WM_QUIT makes GetMessageW return 0, which ends the loop in wmain with ended set.
    void OnTitleEnded() override {
        ended = true;
        PostQuitMessage(0);
    }
};
// Counts and prints every message box instead of showing it; answering IDOK means no box waits for
// a user.
int gBoxes = 0;
int CountBox(void*, HWND, const wchar_t* text, const wchar_t* caption, UINT) {
    ++gBoxes;
    fwprintf(stderr, L"[%ls] %ls\n", caption, text);
    return IDOK;
}
}  // namespace

int wmain(int argc, wchar_t** argv) {
    // Exit codes: 2 no path, 3 COM failed, 1 graph not built, 4 stopped by the one-minute timer, 0
    // title ended.
    if (argc < 2) return 2;
    SetMessageBoxHook(&CountBox, nullptr);
    if (FAILED(CoInitialize(nullptr))) return 3;
    HINSTANCE instance = GetModuleHandleW(nullptr);
    RegisterGraphEventClass(instance);
    int rc = 1;
    {
        PlaybackGraph graph;
        EndSink sink;
        sink.graph = &graph;
        HWND owner = CreateWindowExW(0, L"RVIX_DSHW", L"playfile", WS_OVERLAPPED, 0, 0, 64, 64, nullptr, nullptr,
                                     instance, nullptr);
        graph.SetClippingWindow(owner);
        graph.CreateEventWindow(instance, owner, &sink);
        if (SUCCEEDED(graph.BuildGraph())) {
            graph.OpenTitle(argv[1]);
            graph.ApplyVolume();
            graph.Run();
            // Never longer than a minute, whatever the file claims.
            SetTimer(nullptr, 0, 60000, nullptr);
            MSG msg;
            while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
                // The thread timer posts WM_TIMER with a null hwnd, which is how it is told apart
                // from the graph's own messages.
                if (msg.message == WM_TIMER && msg.hwnd == nullptr) break;
                DispatchMessageW(&msg);
            }
            printf("duration=%lld position=%lld boxes=%d\n", static_cast<long long>(graph.Duration()),
                   static_cast<long long>(sink.position), gBoxes);
            rc = sink.ended ? 0 : 4;
        }
        DestroyWindow(owner);
    }
    CoUninitialize();
    return rc;
}
