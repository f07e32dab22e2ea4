/*
 * Routes every box of the program through one function. A per-thread guard may drop the box first;
 * then a process-wide hook, read under a lock, answers in place of MessageBoxW. A per-thread
 * counter tracks how many boxes are open.
 */
#include "base/MessageBox.h"
#include "base/Text.h"
#include <mutex>

namespace {
std::mutex gHookLock;
MessageBoxHook gHook = nullptr;
void* gHookCtx = nullptr;
thread_local MessageBoxGuard tGuard = nullptr;
thread_local void* tGuardCtx = nullptr;
thread_local bool tGuarding = false;
thread_local int tOpenBoxes = 0;
}

int MessageBoxesOpen() { return tOpenBoxes; }

void SetThreadMessageBoxGuard(MessageBoxGuard guard, void* ctx) {
    tGuard = guard;
    tGuardCtx = ctx;
}

void SetMessageBoxHook(MessageBoxHook hook, void* ctx) {
    std::lock_guard<std::mutex> lock(gHookLock);
    gHook = hook;
    gHookCtx = ctx;
}

int ShowMessageBoxW(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type) {
    // tGuarding stops a box that the guard itself shows from running the guard again.
    if (tGuard && !tGuarding) {
        tGuarding = true;
        const bool show = tGuard(tGuardCtx);
        tGuarding = false;
        if (!show) return 0;
    }
    MessageBoxHook hook;
    void* ctx;
    {
        std::lock_guard<std::mutex> lock(gHookLock);
        hook = gHook;
        ctx = gHookCtx;
    }
    // The count spans the modal loop, so code run from inside it sees MessageBoxesOpen above zero.
    ++tOpenBoxes;
    const int answer = hook ? hook(ctx, owner, text ? text : L"", caption ? caption : L"", type)
                            : MessageBoxW(owner, text, caption, type);
    --tOpenBoxes;
    return answer;
}

int ShowMessageBoxA(HWND owner, const char* text, const char* caption, UINT type) {
    // Texts are widened as UTF-8, and null becomes empty.
    std::wstring wtext = WidenUtf8(text ? text : "");
    std::wstring wcaption = WidenUtf8(caption ? caption : "");
    return ShowMessageBoxW(owner, wtext.c_str(), wcaption.c_str(), type);
}
