#include "base/Handles.h"
#include "base/MessageBoxCapture.h"
#include "base/Pace.h"
#include "base/Text.h"
#include "base/Window.h"
#include <gtest/gtest.h>
#include <thread>
#include <vector>

// Texts of every script survive the trip between the databases' UTF-8 and the user
// interface's UTF-16, including characters outside the 16-bit plane.
TEST(Text, EveryScriptRoundTripsThroughWideText) {
    const struct {
        const char* utf8;
        const wchar_t* wide;
    } cases[] = {
        {"Bj\xc3\xb6rk", L"Bj\u00f6rk"},
        {"\xd0\x9f\xd0\xb5\xd1\x81\xd0\xbd\xd0\xb8", L"\u041f\u0435\u0441\u043d\u0438"},
        {"\xe6\x9d\xb1\xe4\xba\xac", L"\u6771\u4eac"},
        {"\xe2\x80\x99", L"\u2019"},
        {"\xf0\x9f\x8e\xb5", L"\U0001F3B5"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WidenUtf8(c.utf8), c.wide) << c.utf8;
        EXPECT_EQ(NarrowUtf8(c.wide), c.utf8) << c.utf8;
    }
}

TEST(Text, EmptyAndNull) {
    EXPECT_EQ(WidenUtf8(static_cast<const char*>(nullptr)), L"");
    EXPECT_EQ(NarrowUtf8(static_cast<const wchar_t*>(nullptr)), "");
    EXPECT_EQ(NarrowUtf8(L"Caf\u00e9 'quoted'"), "Caf\xc3\xa9 'quoted'");
}

ULONGLONG gPaceNowUs = 0;
ULONGLONG PaceTestClock() { return gPaceNowUs; }

// What is left of the interval at each moment, from before the first time on; the clock
// starts far from zero so that a wrong subtraction would show as a huge wait.
TEST(Pace, WaitIsWhatIsLeftOfTheIntervalSinceTheLastTime) {
    gPaceNowUs = 1000000;
    Pace pace(15000, &PaceTestClock);
    EXPECT_EQ(pace.Wait(), 0u);  // nothing has happened yet
    const struct {
        ULONGLONG now;
        bool happens;
        ULONGLONG wait;
    } steps[] = {
        {1000000, true, 15000}, {1000001, false, 14999}, {1010000, false, 5000}, {1014999, false, 1},
        {1015000, false, 0},    {1400000, false, 0},     {1400000, true, 15000}, {1415001, false, 0},
    };
    for (const auto& step : steps) {
        gPaceNowUs = step.now;
        if (step.happens) pace.Happened();
        EXPECT_EQ(pace.Wait(), step.wait) << "at " << step.now;
    }
}

TEST(MessageBoxSeam, CaptureRecordsTextAndAnswers) {
    MessageBoxCapture capture(IDYES);
    EXPECT_EQ(ShowMessageBoxA(nullptr, "no such table: Tmedia", "SQLite error", MB_ICONERROR), IDYES);
    EXPECT_EQ(ShowMessageBoxW(nullptr, L"second", L"Tunedeck", MB_OK), IDYES);
    auto boxes = capture.Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].Text8(), "no such table: Tmedia");
    EXPECT_EQ(boxes[0].Caption8(), "SQLite error");
    EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_ICONERROR));
    EXPECT_EQ(boxes[1].text, L"second");
}

// A thread's guard runs before each of its boxes: it may show a box of its own (not guarded
// again) and may drop the box. Other threads' boxes do not run it.
struct GuardLog {
    int calls = 0;
    bool show = true;
    bool nested = false;
};

bool LoggingGuard(void* ctx) {
    auto* log = static_cast<GuardLog*>(ctx);
    ++log->calls;
    if (log->nested) ShowMessageBoxW(nullptr, L"from the guard", L"Tunedeck", MB_OK);
    return log->show;
}

TEST(MessageBoxSeam, ThreadGuardRunsFirstAndCanDropTheBox) {
    MessageBoxCapture capture(IDOK);
    GuardLog log;
    SetThreadMessageBoxGuard(&LoggingGuard, &log);
    EXPECT_EQ(ShowMessageBoxW(nullptr, L"shown", L"Tunedeck", MB_OK), IDOK);
    log.nested = true;
    EXPECT_EQ(ShowMessageBoxW(nullptr, L"after the guard's own", L"Tunedeck", MB_OK), IDOK);
    log.nested = false;
    log.show = false;
    EXPECT_EQ(ShowMessageBoxW(nullptr, L"dropped", L"Tunedeck", MB_OK), 0);
    std::thread other([] { ShowMessageBoxW(nullptr, L"other thread", L"Tunedeck", MB_OK); });
    other.join();
    SetThreadMessageBoxGuard(nullptr, nullptr);
    EXPECT_EQ(ShowMessageBoxW(nullptr, L"unguarded", L"Tunedeck", MB_OK), IDOK);
    EXPECT_EQ(log.calls, 3);
    std::vector<std::wstring> texts;
    for (const CapturedBox& box : capture.Boxes()) texts.push_back(box.text);
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"shown", L"from the guard", L"after the guard's own", L"other thread",
                                                L"unguarded"}));
}

TEST(Handles, MoveTransfersOwnershipAndClosesOnce) {
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(event, nullptr);
    UniqueHandle a(event);
    UniqueHandle b(std::move(a));
    EXPECT_FALSE(a.Valid());
    EXPECT_EQ(b.Get(), event);
    b.Reset();
    DWORD flags = 0;
    EXPECT_FALSE(GetHandleInformation(event, &flags));
    UniqueHandle invalid(INVALID_HANDLE_VALUE);
    EXPECT_FALSE(invalid.Valid());
}

namespace {
// Counts what reached it, so a test can see which object a message went to.
class CountingHost : public win::WindowHost {
public:
    int timers = 0;
    int gone = 0;
    HWND seenAtCreate = nullptr;

protected:
    LRESULT OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_CREATE) seenAtCreate = Hwnd();
        if (msg == WM_USER + 7) ++timers;
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
    void OnWindowGone() override { ++gone; }
};
}  // namespace

TEST(WindowHelper, EachWindowReachesItsOwnObjectUntilItIsDestroyed) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    win::ClassSpec spec;
    spec.name = L"TD_TEST_HOST";
    spec.proc = &win::WindowHost::Proc;
    spec.background = RGB(1, 2, 3);
    ASSERT_EQ(1, win::RegisterWindowClass(instance, spec));
    // A second registration of a class that exists is not a failure.
    ASSERT_EQ(1, win::RegisterWindowClass(instance, spec));

    CountingHost a, b;
    HWND wa = CreateWindowExW(0, spec.name, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, instance, &a);
    HWND wb = CreateWindowExW(0, spec.name, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, instance, &b);
    ASSERT_TRUE(wa && wb);
    EXPECT_EQ(wa, a.seenAtCreate);
    EXPECT_EQ(wb, b.Hwnd());
    SendMessageW(wa, WM_USER + 7, 0, 0);
    SendMessageW(wa, WM_USER + 7, 0, 0);
    SendMessageW(wb, WM_USER + 7, 0, 0);
    EXPECT_EQ(2, a.timers);
    EXPECT_EQ(1, b.timers);

    DestroyWindow(wa);
    EXPECT_EQ(1, a.gone);
    EXPECT_EQ(nullptr, a.Hwnd());
    EXPECT_EQ(0, b.gone);
    DestroyWindow(wb);
    EXPECT_EQ(1, b.gone);

    // A window made without an object gets the default handling, not somebody else's object.
    HWND bare = CreateWindowExW(0, spec.name, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, instance, nullptr);
    ASSERT_TRUE(bare);
    SendMessageW(bare, WM_USER + 7, 0, 0);
    EXPECT_EQ(2, a.timers);
    DestroyWindow(bare);
    UnregisterClassW(spec.name, instance);
}

TEST(WindowHelper, AClassThatCannotBeRegisteredReportsIt) {
    win::ClassSpec spec;
    spec.name = L"TD_TEST_BROKEN";
    spec.proc = nullptr;  // a class without a procedure is refused
    spec.background = RGB(4, 5, 6);
    spec.windowExtra = -1;
    EXPECT_EQ(0, win::RegisterWindowClass(GetModuleHandleW(nullptr), spec));
}
