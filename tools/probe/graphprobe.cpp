// Test probe: what the platform's own DirectShow costs per filter graph. Renders a file through
// a bare filter graph (no program code) again and again, plays it to its end, releases every
// reference, and prints the process's open handles by kind after each round:
//   graphprobe FILE ROUNDS   ->   "round=<n> handles=<total> handle_kinds=Event:3,Key:108,..."
// A long run of the player builds one graph per title; whatever this bare graph leaves behind
// per round is the platform's, not the player's.
#include "tools/probe/HandleTypes.h"
#include <windows.h>
#include <dshow.h>
#include <cstdio>
#include <cwchar>

namespace {
// 1 when the graph was built, rendered and played to its end.
int OneRound(const wchar_t* path) {
    IGraphBuilder* graph = nullptr;
    if (FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                reinterpret_cast<void**>(&graph))))
        return 0;
    int played = 0;
    IMediaControl* control = nullptr;
    IMediaEvent* events = nullptr;
    if (SUCCEEDED(graph->RenderFile(path, nullptr)) &&
        SUCCEEDED(graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control))) &&
        SUCCEEDED(graph->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(&events)))) {
        long code = 0;
        played = SUCCEEDED(control->Run()) && events->WaitForCompletion(30000, &code) == S_OK;
        control->Stop();
    }
    if (events) events->Release();
    if (control) control->Release();
    graph->Release();
    return played;
}
}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: graphprobe FILE ROUNDS\n");
        return 2;
    }
    if (FAILED(CoInitialize(nullptr))) return 3;
    int rounds = _wtoi(argv[2]);
    int rc = 0;
    for (int round = 1; round <= rounds; ++round) {
        if (!OneRound(argv[1])) rc = 1;
        long total = 0;
        std::string kinds = HandleKinds(OpenHandlesByType(GetCurrentProcess()), &total);
        std::printf("round=%d handles=%ld handle_kinds=%s\n", round, total, kinds.c_str());
        std::fflush(stdout);
    }
    CoUninitialize();
    return rc;
}
