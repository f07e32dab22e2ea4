// The tuner screen inside a real main window, on a scripted service: what its two text lines,
// its controls and the tuner's audio show while the service goes away and comes back.
#include "base/MessageBoxCapture.h"
#include "base/Messages.h"
#include "controls/ControlIds.h"
#include "shell/MainWindow.h"
#include "tests/support/Pump.h"
#include "tests/support/TempFolder.h"
#include "tuner/TunerScreen.h"
#include <gtest/gtest.h>
#include <map>
#include <string>

using namespace tuner;

namespace {

// A service whose registers hold what was written; it can be gone or answer "ERR" to everything.
class ScriptedService : public TunerTransport {
public:
    enum Mode { kUp, kGone, kErr };
    int Exchange(const uint8_t* request, int length, uint8_t* reply, int, DWORD* replyLength, DWORD* error) override {
        *error = 0;
        if (mode == kGone) {
            *error = ERROR_FILE_NOT_FOUND;
            return 0;
        }
        TunerRequest parsed;
        if (mode == kErr || !DecodeRequest(request, length, &parsed)) {
            *replyLength = static_cast<DWORD>(EncodeErrorReply(reply));
            return 1;
        }
        // Registers 10 to 15 are the tuner's to set, as on the real one.
        if (parsed.write && parsed.index < 10) regs[parsed.index] = parsed.value;
        *replyLength = static_cast<DWORD>(EncodeReply(regs[parsed.index], reply));
        return 1;
    }
    Mode mode = kUp;
    uint16_t regs[16] = {};
};

ScriptedService* gService = nullptr;
TunerScreen* gTuner = nullptr;
Screen* MakeTuner(SharedContext* context) { return gTuner = new TunerScreen(context, gService); }
const ScreenFactories kTunerOnly = {{nullptr, MakeTuner, nullptr, nullptr, nullptr, nullptr, nullptr}};

// The ticker lines keep their texts to themselves; a subclass records what reaches them.
std::map<HWND, std::wstring> gLineText;
WNDPROC gTickerProc = nullptr;
LRESULT CALLBACK TickerSpy(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_SETTEXT) gLineText[hwnd] = lp ? reinterpret_cast<const wchar_t*>(lp) : L"";
    return CallWindowProcW(gTickerProc, hwnd, msg, wp, lp);
}

class TunerScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        gService = &service;
        gLineText.clear();
        app = new MainWindow(GetModuleHandleW(nullptr), nullptr, &kTunerOnly, folder.Path().c_str());
        // The screens not shown first are built once the window has been painted, as the
        // program's own loop gets to it.
        PumpPending();
        ASSERT_NE(gTuner, nullptr);
        tuner = gTuner->Window();
        for (int id : {kIdStationLine, kIdRadioTextLine}) {
            HWND line = GetDlgItem(tuner, id);
            gTickerProc = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrW(line, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TickerSpy)));
        }
    }
    void TearDown() override {
        delete app;
        gTuner = nullptr;
        EXPECT_EQ(boxes.Count(), 0u);
    }
    // One tick of the screen's timer: a poll while connected, a connection attempt otherwise.
    void Tick() { SendMessageW(tuner, WM_TIMER, kTunerTimer, 0); }
    std::wstring Line(int id) { return gLineText[GetDlgItem(tuner, id)]; }
    int Latch(int id) { return static_cast<int>(SendDlgItemMessageW(tuner, id, BM_GETCHECK, 0, 0)); }
    // The station sends a radio-text group on the next poll.
    void RadioTextGroup() {
        service.regs[10] = 0x8000 | 50;
        service.regs[11] = 136;
        service.regs[13] = 0x2000;
        service.regs[14] = 0x4869;
        service.regs[15] = 0x2121;
    }

    ScriptedService service;
    TempFolder folder;
    MessageBoxCapture boxes;
    MainWindow* app = nullptr;
    HWND tuner = nullptr;
};

}  // namespace

TEST_F(TunerScreenTest, StatusTextsWhileTheServiceIsAwayAndAfterReconnecting) {
    struct Case {
        const char* what;
        ScriptedService::Mode fault;
        const wchar_t* status;
    } cases[] = {
        {"service gone", ScriptedService::kGone, kServiceNotRunning},
        {"service answering ERR", ScriptedService::kErr, kServiceError},
    };
    // The tuner button: the tuner is the source and must be heard.
    SendMessageW(app->Window(), WM_COMMAND, MAKEWPARAM(1002, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(app->Window(), 1002)));
    ASSERT_EQ(gTuner->Link().Connected(), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RadioTextGroup();
        Tick();
        ASSERT_EQ(Line(kIdRadioTextLine), L" Hi!!");
        ASSERT_EQ(service.regs[2] & kR2Audio, kR2Audio);

        service.mode = c.fault;
        Tick();  // the poll gives up
        Tick();  // the connection attempt fails
        EXPECT_EQ(gTuner->Link().Connected(), 0);
        EXPECT_EQ(Line(kIdRadioTextLine), c.status);
        EXPECT_EQ(Latch(kIdSeekUp), kLatchDisabled);
        // A repaint meanwhile keeps the status on the line.
        RedrawWindow(tuner, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        EXPECT_EQ(Line(kIdRadioTextLine), c.status);
        EXPECT_EQ(Line(kIdStationLine), kNoRdsText);

        service.mode = ScriptedService::kUp;
        for (auto& r : service.regs) r = 0;  // the service's tuner starts off again
        Tick();
        EXPECT_EQ(gTuner->Link().Connected(), 1);
        EXPECT_EQ(Line(kIdRadioTextLine), L"") << "the status stayed after reconnecting";
        EXPECT_EQ(Latch(kIdSeekUp), kLatchNormal);
        EXPECT_EQ(service.regs[2] & kR2Audio, kR2Audio) << "the radio stayed muted after reconnecting";
        RedrawWindow(tuner, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        EXPECT_EQ(Line(kIdRadioTextLine), L"") << "a repaint put the status back";
        // The same radio text as before the loss is news to the line.
        RadioTextGroup();
        Tick();
        EXPECT_EQ(Line(kIdRadioTextLine), L" Hi!!");
    }
}

TEST_F(TunerScreenTest, HelpButtonShowsTheHelpWindowUntilTappedAgainOrHidden) {
    SendMessageW(app->Window(), WM_COMMAND, MAKEWPARAM(1002, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(app->Window(), 1002)));
    auto tapHelp = [&] {
        SendMessageW(tuner, WM_COMMAND, MAKEWPARAM(kIdHelp, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(tuner, kIdHelp)));
    };
    tapHelp();
    HWND help = gTuner->HelpWindow();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(IsWindowVisible(help));
    wchar_t cls[32] = {};
    GetClassNameW(help, cls, 32);
    EXPECT_STREQ(cls, L"RVIX_HELP");
    EXPECT_EQ(Latch(kIdHelp), kLatchOn);
    // Over the presets, inside the screen.
    RECT list = {}, shown = {};
    GetWindowRect(GetDlgItem(tuner, kIdPresetList), &list);
    GetWindowRect(help, &shown);
    EXPECT_GE(shown.top, list.top);
    EXPECT_LE(shown.bottom, list.bottom);
    tapHelp();
    EXPECT_FALSE(IsWindow(help));
    EXPECT_EQ(Latch(kIdHelp), kLatchNormal);

    // Leaving the screen takes the help window with it.
    tapHelp();
    help = gTuner->HelpWindow();
    ASSERT_TRUE(IsWindow(help));
    SendMessageW(app->Window(), WM_COMMAND, MAKEWPARAM(1005, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(app->Window(), 1005)));
    EXPECT_FALSE(IsWindow(help));
    EXPECT_EQ(Latch(kIdHelp), kLatchNormal);
}
