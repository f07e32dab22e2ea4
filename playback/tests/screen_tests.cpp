// The player screen in a stand-in main window: commands, latches, state across restarts.
#include "base/Messages.h"
#include "controls/Registration.h"
#include "library/tests/StoreFixture.h"
#include "playback/PlayerLayout.h"
#include "playback/PlayerScreen.h"
#include "playback/tests/TestSupport.h"
#include <gtest/gtest.h>

namespace {
// The main window's part: relays the broadcast pause back to the player, counts the rest.
struct MainStandIn {
    HWND player = nullptr;
    int userPlay = 0;
    int registered = 0;
};
MainStandIn* gMain = nullptr;

LRESULT CALLBACK MainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (gMain) {
        switch (msg) {
        case AM_REGISTERSCREEN:
            gMain->player = reinterpret_cast<HWND>(lParam);
            ++gMain->registered;
            return 0;
        case PM_PAUSE:
            return SendMessageW(gMain->player, msg, wParam, lParam);
        case PM_USERPLAY:
            ++gMain->userPlay;
            return 0;
        }
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

class ScreenTest : public LibraryFixture {
protected:
    void SetUp() override {
        LibraryFixture::SetUp();
        HINSTANCE instance = GetModuleHandleW(nullptr);
        WNDCLASSW wc = {};
        wc.lpfnWndProc = MainProc;
        wc.hInstance = instance;
        wc.lpszClassName = L"TD_MAIN_STANDIN";
        RegisterClassW(&wc);
        gMain = &main_;
        mainWindow_ = CreateWindowExW(0, L"TD_MAIN_STANDIN", L"", WS_OVERLAPPEDWINDOW, 0, 0, 660, 460, nullptr,
                                      nullptr, instance, nullptr);
        Gdiplus::GdiplusStartupInput input;
        ASSERT_EQ(Gdiplus::GdiplusStartup(&gdiplus_, &input, nullptr), Gdiplus::Ok);
        RegisterTouchControls(instance);
        context_.store = &store;
        context_.instance = instance;
        context_.mainWindow = mainWindow_;
        context_.unitB = 48;
        tone_ = NarrowAnsi(FixturePath(L"tone20s.mp3"));
        Scan("Artist", "Album", "Tone", tone_.c_str(), 77);
        for (int i = 0; i < 3; ++i) {
            std::string path = "C:\\nowhere\\" + std::to_string(i) + ".mp3";
            Scan("Other", "Album", ("Other " + std::to_string(i)).c_str(), path.c_str(), 100 + i);
        }
        toneId_ = IdOfHash(77);
    }
    void TearDown() override {
        delete player_;
        DestroyWindow(mainWindow_);
        gMain = nullptr;
        UnregisterTouchControls(GetModuleHandleW(nullptr));
        Gdiplus::GdiplusShutdown(gdiplus_);
    }
    void Create() {
        player_ = new PlayerScreen(&context_);
        ShowWindow(mainWindow_, SW_SHOW);
        player_->show(1);
    }
    HWND Control(int id) { return GetDlgItem(player_->Window(), id); }
    int Latch(int id) { return static_cast<int>(SendMessageW(Control(id), BM_GETCHECK, 0, 0)); }
    void Command(int id, int code = 0) {
        SendMessageW(player_->Window(), WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(Control(id)));
    }
    std::string Config(const char* key) {
        return Scalar(store.ConfigDb(), std::string("SELECT value FROM Tconfig WHERE tag='") + key + "';");
    }
    void Restore(int id, int seconds) {
        store.SetConfigInt("CurrentMedia", id);
        store.SetConfig("CurrentPosition", &seconds, kConfigLong);
        SendMessageW(player_->Window(), PM_RESTORESTATE, 0, 0);
    }

    ULONG_PTR gdiplus_ = 0;
    MainStandIn main_;
    HWND mainWindow_ = nullptr;
    SharedContext context_;
    PlayerScreen* player_ = nullptr;
    std::string tone_;
    int toneId_ = 0;
};
}  // namespace

TEST_F(ScreenTest, ControlsAtCreation) {
    Create();
    EXPECT_EQ(main_.registered, 1);
    // Shuffle starts on for a new user; the buttons that need a title or a row are disabled.
    EXPECT_EQ(Config("Shuffle"), "1");
    EXPECT_EQ(Latch(kIdShuffle), 1);
    EXPECT_EQ(Latch(kIdRepeat), 0);
    for (int id : {kIdThumbDown, kIdThumbUp, kIdNotePad, kIdRemoveDialog, kIdCrossFade, kIdNotePadRow, kIdNow,
                   kIdMoveNext, kIdRemoveRow})
        EXPECT_EQ(Latch(id), 2) << id;
    RECT r;
    GetWindowRect(Control(kIdQueue), &r);
    MapWindowPoints(HWND_DESKTOP, player_->Window(), reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.top, 168);  // R + B with B = 48
}

TEST_F(ScreenTest, RestoreSeeksAndRunsThenSaveWritesOnce) {
    Create();
    Restore(toneId_, 10);
    EXPECT_EQ(player_->Graph().State(), kGraphRunning);
    const double at = static_cast<double>(player_->Graph().Position()) / kUnitsPerSecond;
    EXPECT_GE(at, 10.0);
    EXPECT_LT(at, 13.0);
    EXPECT_STREQ(player_->TitleText(), L"Artist - Tone");
    EXPECT_STREQ(player_->ScoreText(), L"Score: 0");
    // The queue was topped up with every title; the autoplay pick does not look at the
    // current one, so it is among them.
    EXPECT_EQ(player_->Queue().Count(), 4);

    SendMessageW(player_->Window(), PM_SAVESTATE, 0, 0);
    EXPECT_EQ(Config("CurrentState"), "2");
    EXPECT_EQ(Config("CurrentMedia"), std::to_string(toneId_));
    const int saved = atoi(Config("CurrentPosition").c_str());
    EXPECT_GE(saved, 10);
    EXPECT_LE(saved, 13);
    EXPECT_EQ(player_->Graph().State(), kGraphStopped);
    EXPECT_EQ(Scalar(store.ConfigDb(), "SELECT COUNT(*) FROM Tplaying;"), "4");
    // Closing twice in a row writes the state only once.
    store.SetConfigInt("CurrentMedia", 12345);
    SendMessageW(player_->Window(), PM_SAVESTATE, 0, 0);
    EXPECT_EQ(Config("CurrentMedia"), "12345");
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(ScreenTest, ExitWhilePausedWithAnEmptyQueue) {
    // Autoplay never picks videos, so a library of one video leaves the queue empty.
    Scan("Video", "Clips", "Tone", tone_.c_str(), 78);
    Sql("DELETE FROM Tmedia WHERE hash<>78;");
    Create();
    Restore(IdOfHash(78), 0);
    ASSERT_EQ(player_->Queue().Count(), 0);
    // Pause goes through the main window's broadcast and comes back latched.
    Command(kIdPause);
    PumpUntil([&] { return player_->Graph().State() == kGraphPaused; }, 2000);
    EXPECT_EQ(Latch(kIdPause), 1);
    EXPECT_EQ(Latch(kIdNext), 2);
    SendMessageW(player_->Window(), PM_SAVESTATE, 0, 0);
    EXPECT_EQ(Config("CurrentState"), "1");
    EXPECT_EQ(player_->Graph().State(), kGraphPaused);
    EXPECT_EQ(Scalar(store.ConfigDb(), "SELECT COUNT(*) FROM Tplaying;"), "0");
    // A restored title always plays, whatever state it was left in.
    SendMessageW(player_->Window(), PM_RESTORESTATE, 0, 0);
    EXPECT_EQ(player_->Graph().State(), kGraphRunning);
}

TEST_F(ScreenTest, PauseWhileStoppedLatchesAndTheNextTapRuns) {
    Create();
    Restore(toneId_, 0);
    Command(kIdStop);
    EXPECT_EQ(player_->Graph().State(), kGraphStopped);
    Command(kIdPause);
    EXPECT_EQ(Latch(kIdPause), 1);
    EXPECT_EQ(player_->Graph().State(), kGraphStopped);
    Command(kIdPause);
    EXPECT_EQ(Latch(kIdPause), 0);
    EXPECT_EQ(player_->Graph().State(), kGraphRunning);
}

TEST_F(ScreenTest, VotesShowTheNewScoreAndDisableThemselves) {
    Create();
    Restore(toneId_, 0);
    EXPECT_EQ(Latch(kIdThumbUp), 0);
    Command(kIdThumbUp);
    EXPECT_EQ(Latch(kIdThumbUp), 2);
    EXPECT_STREQ(player_->ScoreText(), L"New score: +5");
    Command(kIdThumbDown);
    EXPECT_STREQ(player_->ScoreText(), L"New score: 0");
    EXPECT_EQ(LibScalar("SELECT rating FROM Tmedia WHERE id=" + std::to_string(toneId_)), "0");
}

TEST_F(ScreenTest, RowSelectionEnablesTheRowCommands) {
    Create();
    Restore(toneId_, 0);
    SendMessageW(Control(kIdQueue), LB_SETCURSEL, 0, 0);
    Command(kIdQueue, LBN_SELCHANGE);
    EXPECT_EQ(Latch(kIdNow), 0);
    EXPECT_EQ(Latch(kIdRemoveRow), 0);
    EXPECT_EQ(Latch(kIdMoveNext), 2);  // row 0 is already the head
    SendMessageW(Control(kIdQueue), LB_SETCURSEL, 2, 0);
    Command(kIdQueue, LBN_SELCHANGE);
    EXPECT_EQ(Latch(kIdMoveNext), 0);
}

TEST_F(ScreenTest, HelpModeOnlyExplains) {
    Create();
    Restore(toneId_, 0);
    Command(kIdStop);
    Command(kIdHelp);
    EXPECT_EQ(Latch(kIdHelp), 1);
    Command(kIdPlay);  // not carried out in help mode
    EXPECT_EQ(player_->Graph().State(), kGraphStopped);
    Command(kIdHelp);
    EXPECT_EQ(Latch(kIdHelp), 0);
    Command(kIdPlay);
    EXPECT_EQ(player_->Graph().State(), kGraphRunning);
}

TEST_F(ScreenTest, TogglesAreStored) {
    Create();
    Command(kIdShuffle);
    Command(kIdRepeat);
    Command(kIdTrafficAnnouncement);
    EXPECT_EQ(Config("Shuffle"), "0");
    EXPECT_EQ(Config("Repeat"), "1");
    EXPECT_EQ(Config("TrafficAnnouncement"), "1");
    EXPECT_EQ(context_.trafficAnnouncement, 1);
    EXPECT_EQ(Latch(kIdRepeat), 1);
}

TEST_F(ScreenTest, PlayNowWithAStrayWParamWarnsAndStillPlays) {
    Create();
    HGLOBAL stray = GlobalAlloc(GMEM_FIXED, 16);
    SendMessageW(player_->Window(), PM_PLAYNOW, reinterpret_cast<WPARAM>(stray),
                 reinterpret_cast<LPARAM>(store.ReadRecord(toneId_)));
    auto shown = boxes.Boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, L"wParam not necesary");
    EXPECT_EQ(shown[0].caption, L"Dev warning");
    EXPECT_EQ(shown[0].type, static_cast<UINT>(MB_ICONWARNING));
    EXPECT_EQ(player_->Graph().State(), kGraphRunning);
    EXPECT_EQ(main_.userPlay, 1);
    EXPECT_EQ(LibScalar("SELECT rating FROM Tmedia WHERE id=" + std::to_string(toneId_)), "3");
}

TEST_F(ScreenTest, AnEmptyLibraryIsExplainedOnce) {
    Sql("DELETE FROM Tmedia WHERE id<>0;");
    Create();
    PumpFor(2600);
    auto shown = boxes.Boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, L"Tunedeck");
    EXPECT_EQ(shown[0].text,
              L"Please go to the settings window to add\none or more folders containing music or video files.\n");
}
