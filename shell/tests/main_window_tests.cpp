#include "base/MessageBoxCapture.h"
#include "base/Messages.h"
#include "library/LibraryStore.h"
#include "shell/MainWindow.h"
#include "tests/support/HostWindow.h"
#include "tests/support/Pump.h"
#include "tests/support/TempFolder.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>

// Screens that stand in for the real ones: each owns a child window registered in its slot and
// records what the main window does to it and what reaches its window.
namespace {

std::vector<std::string> gLog;
// What is heard: the stand-in player runs a title until paused, the stand-in tuner's audio bit.
int gPlayerPlaying = 1;
int gTunerAudio = 0;
const char* const kNames[kSlotCount] = {"player", "tuner", "playlists", "sorted", "search", "video", "settings"};

std::string Describe(UINT msg) {
    switch (msg) {
    case PM_PLAYNOW: return "PLAYNOW";
    case PM_QUEUEINSERT: return "QUEUEINSERT";
    case PM_QUEUEADD: return "QUEUEADD";
    case PM_PAUSE: return "PAUSE";
    case PM_POSITION: return "POSITION";
    case PM_SEEK: return "SEEK";
    case PM_RESTORESTATE: return "RESTORESTATE";
    case PM_SAVESTATE: return "SAVESTATE";
    case PM_VIDEOSTATE: return "VIDEOSTATE";
    case PM_SETVIDEOWINDOW: return "SETVIDEOWINDOW";
    case PM_REPAINTVIDEO: return "REPAINTVIDEO";
    case PM_ATTENUATE: return "ATTENUATE";
    case PM_FIRSTPICTURE: return "FIRSTPICTURE";
    case WM_COMMAND: return "COMMAND";
    default: return std::string();
    }
}

LRESULT CALLBACK ScreenProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    std::string name = Describe(msg);
    if (!name.empty()) {
        int slot = static_cast<int>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        gLog.push_back(std::string(kNames[slot]) + "<" + name + ":" + std::to_string(wp) + ":" + std::to_string(lp));
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

class TestScreen : public PlayerScreenApi {
public:
    TestScreen(SharedContext* ctx, int slot) : slot_(slot) {
        window_ = CreateWindowExW(0, L"TD_TESTSCREEN", L"", WS_CHILD, 0, 0, 10, 10, ctx->mainWindow, nullptr,
                                  ctx->instance, nullptr);
        SetWindowLongPtrW(window_, GWLP_USERDATA, slot);
        SendMessageW(ctx->mainWindow, AM_REGISTERSCREEN, static_cast<WPARAM>(slot), reinterpret_cast<LPARAM>(window_));
    }
    ~TestScreen() override { DestroyWindow(window_); }
    void show(int flag) override {
        gLog.push_back(std::string(kNames[slot_]) + ".show" + std::to_string(flag));
        ShowWindow(window_, flag ? SW_SHOW : SW_HIDE);
    }
    void SetPaused(int pause) override {
        gLog.push_back(pause ? "player.pause" : "player.resume");
        gPlayerPlaying = pause ? 0 : 1;
    }
    int Playing() override { return gPlayerPlaying; }
    HWND Window() const { return window_; }

protected:
    int slot_;
    HWND window_;
};

class TestTuner : public TunerScreenApi {
public:
    explicit TestTuner(SharedContext* ctx) : inner_(ctx, kSlotTuner) {}
    void show(int flag) override { inner_.show(flag); }
    void SetTunerAudio(int on) override {
        gLog.push_back(on ? "tuner.audio1" : "tuner.audio0");
        gTunerAudio = on;
    }

private:
    TestScreen inner_;
};

template <int Slot>
Screen* Make(SharedContext* ctx) {
    return new TestScreen(ctx, Slot);
}
Screen* MakeTuner(SharedContext* ctx) { return new TestTuner(ctx); }

const ScreenFactories kAllScreens = {{Make<0>, MakeTuner, Make<2>, Make<3>, Make<4>, Make<5>, Make<6>}};

// Where the window stood when a screen was built: not yet shown, shown with parts still to
// paint, or shown and painted (itself and every visible child).
const char* WindowStage(HWND main) {
    if (!IsWindowVisible(main)) return "hidden";
    if (GetUpdateRect(main, nullptr, FALSE)) return "unpainted";
    for (HWND child = GetWindow(main, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (IsWindowVisible(child) && GetUpdateRect(child, nullptr, FALSE)) return "unpainted";
    return "painted";
}

// The same screens, each logging its build ("build <name> <stage>") before it is made. The
// player reports its position while it is built, as the real one does.
template <int Slot>
Screen* MakeLogged(SharedContext* ctx) {
    gLog.push_back(std::string("build ") + kNames[Slot] + " " + WindowStage(ctx->mainWindow));
    Screen* screen = kAllScreens.create[Slot](ctx);
    if (Slot == kSlotPlayer) SendMessageW(ctx->mainWindow, PM_POSITION, 0, 0);
    return screen;
}
const ScreenFactories kLoggedScreens = {{MakeLogged<0>, MakeLogged<1>, MakeLogged<2>, MakeLogged<3>, MakeLogged<4>,
                                         MakeLogged<5>, MakeLogged<6>}};

bool IsBuild(const std::string& line) { return line.rfind("build ", 0) == 0; }

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTestClass(L"TD_TESTSCREEN", ScreenProc);
        gLog.clear();
        gPlayerPlaying = 1;
        gTunerAudio = 0;
    }
    void TearDown() override {
        delete app;
        EXPECT_EQ(boxes.Count(), 0u);
    }
    // The constructor alone: the start-up as far as the window's creation takes it.
    void Launch(const ScreenFactories* screens) {
        app = new MainWindow(GetModuleHandleW(nullptr), nullptr, screens, folder.Path().c_str());
        ASSERT_NE(app->Window(), nullptr);
    }
    // The whole start-up: it ends in the message loop, which the program enters next.
    void Start(const ScreenFactories* screens = &kAllScreens) {
        Launch(screens);
        PumpPending();
    }
    void Configure(const char* key, int value) {
        LibraryStore store(folder.Path().c_str());
        store.OpenAll();
        store.SetConfigInt(key, value);
    }
    void Click(int id) {
        SendMessageW(app->Window(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(app->Window(), id)));
    }
    std::vector<std::string> TakeLog() {
        std::vector<std::string> out;
        out.swap(gLog);
        return out;
    }
    TempFolder folder;
    MessageBoxCapture boxes;
    MainWindow* app = nullptr;
};

using Log = std::vector<std::string>;

}  // namespace

TEST_F(MainWindowTest, SettingsRegistrationRestoresThePlayerOnceAfterEveryScreenExists) {
    Start();
    Log log = TakeLog();
    int restores = 0;
    for (const auto& line : log) restores += line == "player<RESTORESTATE:0:0";
    EXPECT_EQ(restores, 1);
    EXPECT_EQ(app->CurrentScreen(), kSlotPlayer);
}

// Before the window shows, only the player (its queue is on the first picture), the video
// window (a restored video title plays into it) and the screen shown first are built, and the
// player restores then, once, so a resumed title is heard as early as ever. Every other screen
// is built once the first picture is painted, in the order of creation.
TEST_F(MainWindowTest, HiddenScreensAreBuiltAfterTheFirstPaintAndThePlayerRestoresBeforeTheShow) {
    const struct {
        int runMode;
        Log beforeShow;  // built by the time the window exists
        Log afterPaint;  // built by the message loop
    } cases[] = {
        {0,
         {"build player hidden"},
         {"build video painted", "build tuner painted", "build playlists painted", "build sorted painted",
          "build search painted", "build settings painted"}},
        {1,
         {"build player hidden", "build tuner hidden"},
         {"build video painted", "build playlists painted", "build sorted painted", "build search painted",
          "build settings painted"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("RunMode " + std::to_string(c.runMode));
        Configure("RunMode", c.runMode);
        Launch(&kLoggedScreens);
        Log log = TakeLog();
        Log built;
        size_t lastBuild = 0, restores = 0, restoreAt = 0;
        for (size_t i = 0; i < log.size(); ++i) {
            if (IsBuild(log[i])) {
                built.push_back(log[i]);
                lastBuild = i;
            }
            if (log[i] == "player<RESTORESTATE:0:0") {
                ++restores;
                restoreAt = i;
            }
        }
        EXPECT_EQ(built, c.beforeShow);
        EXPECT_EQ(std::count(log.begin(), log.end(), "player<FIRSTPICTURE:0:0"), 0) << "told before the show";
        EXPECT_EQ(restores, 1u);
        EXPECT_GT(restoreAt, lastBuild) << "the player restored before the video window existed";
        EXPECT_EQ(app->CurrentScreen(), c.runMode == 1 ? kSlotTuner : kSlotPlayer);

        PumpPending();
        log = TakeLog();
        built.clear();
        for (const std::string& line : log)
            if (IsBuild(line)) built.push_back(line);
        EXPECT_EQ(built, c.afterPaint);
        EXPECT_EQ(std::count(log.begin(), log.end(), "player<RESTORESTATE:0:0"), 0) << "restored twice";
        // The player is told once, after the first paint, to make what it left for later.
        EXPECT_EQ(std::count(log.begin(), log.end(), "player<FIRSTPICTURE:0:0"), 1);
        delete app;
        app = nullptr;
    }
}

// A title started before the first paint (the restored one) has the video screen built there
// and then, alone and once: the others still wait for the paint.
TEST_F(MainWindowTest, ATitleBeforeTheFirstPaintHasTheVideoScreenBuiltAlone) {
    Launch(&kLoggedScreens);
    TakeLog();
    // The screens built, without the window's stage.
    auto builds = [](const Log& log) {
        Log built;
        for (const std::string& line : log)
            if (IsBuild(line)) built.push_back(line.substr(0, line.rfind(' ')));
        return built;
    };
    for (int asked = 0; asked < 2; ++asked) {
        SCOPED_TRACE(asked == 0 ? "first asked" : "asked again");
        SendMessageW(app->Window(), AM_NEEDVIDEOSCREEN, 0, 0);
        EXPECT_EQ(builds(TakeLog()), asked == 0 ? Log{"build video"} : Log{});
    }
    HWND video = nullptr;
    PumpPending();
    EXPECT_EQ(builds(TakeLog()),
              (Log{"build tuner", "build playlists", "build sorted", "build search", "build settings"}));
    SendMessageW(app->Window(), AM_GETSCREENWINDOW, kSlotVideo, reinterpret_cast<LPARAM>(&video));
    EXPECT_NE(video, nullptr);
}

// Whatever needs a hidden screen before the first paint has been handled builds the remaining
// ones there and then, in order: no switch, save or look-up ever finds a screen missing, and
// no screen is built twice.
TEST_F(MainWindowTest, AHiddenScreenNeededBeforeTheFirstPaintIsBuiltThen) {
    const struct {
        const char* what;
        void (*act)(HWND main);
        int screen;  // the slot shown afterwards
        const char* heard;  // what the log must hold afterwards
    } cases[] = {
        {"the search button",
         [](HWND main) {
             SendMessageW(main, WM_COMMAND, MAKEWPARAM(1005, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(main, 1005)));
         },
         kSlotSearch, "search.show1"},
        {"the end of the session", [](HWND main) { SendMessageW(main, WM_ENDSESSION, TRUE, 0); }, kSlotPlayer,
         "settings<SAVESTATE:0:0"},
        {"a look-up of the video screen",
         [](HWND main) {
             HWND video = nullptr;
             SendMessageW(main, AM_GETSCREENWINDOW, kSlotVideo, reinterpret_cast<LPARAM>(&video));
             if (video) gLog.push_back("video window found");
         },
         kSlotPlayer, "video window found"},
        {"a traffic announcement", [](HWND main) { SendMessageW(main, AM_TRAFFICANNOUNCEMENT, 0, 1); }, kSlotTuner,
         "tuner.audio1"},
    };
    Configure("TrafficAnnouncement", 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Launch(&kLoggedScreens);
        c.act(app->Window());
        Log log = TakeLog();
        size_t builds = 0;
        for (const std::string& line : log) builds += IsBuild(line);
        EXPECT_EQ(builds, static_cast<size_t>(kSlotCount));
        EXPECT_NE(std::find(log.begin(), log.end(), c.heard), log.end());
        const auto restore = std::find(log.begin(), log.end(), "player<RESTORESTATE:0:0");
        EXPECT_EQ(std::count(log.begin(), log.end(), "player<RESTORESTATE:0:0"), 1);
        EXPECT_LT(restore, std::find(log.begin(), log.end(), "player<SAVESTATE:0:0"));
        EXPECT_EQ(app->CurrentScreen(), c.screen);
        PumpPending();
        log = TakeLog();
        EXPECT_EQ(std::count_if(log.begin(), log.end(), IsBuild), 0) << "a screen built twice";
        delete app;
        app = nullptr;
    }
}

TEST_F(MainWindowTest, SwitchingScreensMovesTheAudioSourceOnlyForPlayerAndTuner) {
    Start();
    TakeLog();
    // Every click is also passed on to the player, with the button as sender.
    auto command = [&](int id) {
        return "player<COMMAND:" + std::to_string(id) + ":" +
               std::to_string(reinterpret_cast<LPARAM>(GetDlgItem(app->Window(), id)));
    };
    ASSERT_NE(GetDlgItem(app->Window(), 1002), nullptr);
    Click(1002);  // tuner while the player plays
    EXPECT_EQ(TakeLog(), (Log{"tuner.show1", "player.pause", "tuner.audio1", "player.show0", command(1002)}));
    EXPECT_EQ(app->RunMode(), 1);
    Click(1005);  // search: the tuner keeps playing
    EXPECT_EQ(TakeLog(), (Log{"search.show1", "tuner.show0", command(1005)}));
    EXPECT_EQ(app->RunMode(), 1);
    Click(1001);  // back to the player
    EXPECT_EQ(TakeLog(), (Log{"player.show1", "tuner.audio0", "player.resume", "search.show0", command(1001)}));
    EXPECT_EQ(app->RunMode(), 0);
    EXPECT_EQ(app->CurrentScreen(), kSlotPlayer);
}

TEST_F(MainWindowTest, MessagesAreRelayedToThePlayerOrBroadcastInSlotOrder) {
    Start();
    TakeLog();
    HWND main = app->Window();
    SendMessageW(main, PM_PLAYNOW, 1, 11);
    SendMessageW(main, PM_QUEUEINSERT, 2, 22);
    SendMessageW(main, PM_QUEUEADD, 3, 33);
    SendMessageW(main, PM_SETVIDEOWINDOW, 4, 44);
    SendMessageW(main, PM_REPAINTVIDEO, 5, 55);
    EXPECT_EQ(TakeLog(), (Log{"player<PLAYNOW:1:11", "player<QUEUEINSERT:2:22", "player<QUEUEADD:3:33",
                              "player<SETVIDEOWINDOW:4:44", "player<REPAINTVIDEO:5:55"}));
    SendMessageW(main, PM_SEEK, 7, 70);
    Log expected;
    for (const char* name : kNames) expected.push_back(std::string(name) + "<SEEK:7:70");
    EXPECT_EQ(TakeLog(), expected);
    SendMessageW(main, PM_PAUSE, 0, 1);
    SendMessageW(main, PM_POSITION, 0, 2);
    EXPECT_EQ(TakeLog().size(), 14u);
}

// The attenuation button toggles: its latch and the player's PM_ATTENUATE 1, then 0, posted
// to the player whatever screen is shown.
TEST_F(MainWindowTest, AttenuationButtonTogglesThePlayersAttenuation) {
    Start();
    Click(1005);
    TakeLog();
    HWND button = GetDlgItem(app->Window(), 1009);
    ASSERT_EQ(button, app->AttenuationButton());
    for (int expected : {1, 0, 1}) {
        SCOPED_TRACE(expected);
        Click(1009);
        PumpPending();
        EXPECT_EQ(SendMessageW(button, BM_GETCHECK, 0, 0), expected);
        Log log = TakeLog();
        Log attenuate;
        for (const std::string& line : log)
            if (line.find("ATTENUATE") != std::string::npos) attenuate.push_back(line);
        EXPECT_EQ(attenuate, (Log{"player<ATTENUATE:" + std::to_string(expected) + ":0"}));
    }
}

TEST_F(MainWindowTest, TrafficAnnouncementTakesTunerToTheFrontAndBack) {
    Configure("TrafficAnnouncement", 1);
    Start();
    Click(1005);
    TakeLog();
    SendMessageW(app->Window(), AM_TRAFFICANNOUNCEMENT, 0, 1);
    EXPECT_EQ(app->CurrentScreen(), kSlotTuner);
    EXPECT_EQ(TakeLog(), (Log{"tuner.show1", "player.pause", "tuner.audio1", "search.show0", "tuner.audio1",
                              "player.pause"}));
    SendMessageW(app->Window(), AM_TRAFFICANNOUNCEMENT, 0, 0);
    EXPECT_EQ(app->CurrentScreen(), kSlotSearch);
    EXPECT_EQ(TakeLog(), (Log{"search.show1", "tuner.show0", "tuner.audio0", "player.resume"}));

    // Beginning while the tuner is shown changes nothing.
    Click(1002);
    TakeLog();
    SendMessageW(app->Window(), AM_TRAFFICANNOUNCEMENT, 0, 1);
    EXPECT_EQ(TakeLog(), Log{});
    EXPECT_EQ(app->CurrentScreen(), kSlotTuner);
    // A touch on the tuner screen during an announcement remembers the tuner: the end keeps it.
    SendMessageW(app->Window(), AM_TRAFFICANNOUNCEMENT, 1, 0);
    EXPECT_EQ(TakeLog(), Log{});
    EXPECT_EQ(app->CurrentScreen(), kSlotTuner);
}

TEST_F(MainWindowTest, TrafficAnnouncementOffOnlyRemembersTheScreen) {
    Start();
    Click(1004);
    TakeLog();
    SendMessageW(app->Window(), AM_TRAFFICANNOUNCEMENT, 1, 1);
    SendMessageW(app->Window(), AM_TRAFFICANNOUNCEMENT, 0, 0);
    EXPECT_EQ(TakeLog(), Log{});
    EXPECT_EQ(app->CurrentScreen(), kSlotSorted);
}

TEST_F(MainWindowTest, VideoStateShowsTheVideoScreenAndUserPlayReturnsTheSource) {
    Start();
    Click(1002);
    Click(1004);
    TakeLog();
    SendMessageW(app->Window(), PM_VIDEOSTATE, 0, 1);
    EXPECT_EQ(app->CurrentScreen(), kSlotVideo);
    EXPECT_EQ(TakeLog(), (Log{"video.show1", "sorted.show0", "video<VIDEOSTATE:0:1"}));
    SendMessageW(app->Window(), PM_USERPLAY, 0, 0);
    EXPECT_EQ(TakeLog(), (Log{"tuner.audio0", "player.resume"}));
    EXPECT_EQ(app->RunMode(), 0);
    EXPECT_EQ(app->CurrentScreen(), kSlotVideo);
    SendMessageW(app->Window(), PM_USERPLAY, 0, 0);  // already the player: nothing
    EXPECT_EQ(TakeLog(), Log{});
    SendMessageW(app->Window(), PM_VIDEOENDED, 0, 0);
    EXPECT_EQ(app->CurrentScreen(), kSlotPlayer);
}

TEST_F(MainWindowTest, EmptySlotsOnlyChangeTheCurrentSlot) {
    const ScreenFactories none = {};
    Start(&none);
    Click(1005);
    EXPECT_EQ(app->CurrentScreen(), kSlotSearch);
    SendMessageW(app->Window(), PM_PLAYNOW, 1, 2);
    SendMessageW(app->Window(), AM_TRAFFICANNOUNCEMENT, 0, 1);
    EXPECT_EQ(TakeLog(), Log{});
}

TEST_F(MainWindowTest, RunModeOneStartsOnTheTuner) {
    Configure("RunMode", 1);
    Start();
    EXPECT_EQ(app->CurrentScreen(), kSlotTuner);
    EXPECT_EQ(app->RunMode(), 1);
}

// Each row: a listener in some state, an announcement (or none) and its end. Afterwards the
// screen, the run mode, what is heard, and the run mode the next start takes up must be what
// they were before the announcement, unless the listener chose otherwise meanwhile.
TEST_F(MainWindowTest, EndOfAnAnnouncementGivesBackWhatItInterrupted) {
    enum Step : int { kUserPause = -1, kBegins = -2, kEnds = -3, kTouchTuner = -4 };
    struct Case {
        const char* what;
        std::vector<int> steps;   // button ids clicked, or the steps above
        int screen, runMode, tunerAudio, playerPlaying;
    } cases[] = {
        {"the player playing, the search screen shown", {1005, kBegins, kEnds}, kSlotSearch, 0, 0, 1},
        {"the player playing, its own screen shown", {kBegins, kEnds}, kSlotPlayer, 0, 0, 1},
        {"the player paused", {kUserPause, kBegins, kEnds}, kSlotPlayer, 0, 0, 0},
        {"the player paused, the sorted lists shown", {kUserPause, 1004, kBegins, kEnds}, kSlotSorted, 0, 0, 0},
        {"the radio on another screen", {1002, 1005, kBegins, kEnds}, kSlotSearch, 1, 1, 0},
        {"the tuner screen shown: no announcement to undo, even after an earlier one",
         {1004, kBegins, kEnds, 1002, kBegins, kEnds}, kSlotTuner, 1, 1, 0},
        {"a touch on the tuner screen keeps the radio", {1005, kBegins, kTouchTuner, kEnds}, kSlotTuner, 1, 1, 0},
        {"the player chosen during the announcement stays", {1005, kBegins, 1001, kEnds}, kSlotPlayer, 0, 0, 1},
        {"another screen chosen during the announcement stays, the player comes back",
         {1005, kBegins, 1004, kEnds}, kSlotSorted, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Configure("TrafficAnnouncement", 1);
        Configure("RunMode", 0);
        gPlayerPlaying = 1;
        gTunerAudio = 0;
        Start();
        for (int step : c.steps) {
            switch (step) {
            case kUserPause:
                gPlayerPlaying = 0;
                break;
            case kBegins: {
                int before = app->CurrentScreen();
                SendMessageW(app->Window(), AM_TRAFFICANNOUNCEMENT, 0, 1);
                // The announcement is heard on the tuner screen, and only it.
                EXPECT_EQ(app->CurrentScreen(), kSlotTuner);
                if (before != kSlotTuner) {
                    EXPECT_EQ(app->RunMode(), 1);
                    EXPECT_EQ(gTunerAudio, 1);
                    EXPECT_EQ(gPlayerPlaying, 0);
                }
                break;
            }
            case kEnds:
                SendMessageW(app->Window(), AM_TRAFFICANNOUNCEMENT, 0, 0);
                break;
            case kTouchTuner:
                SendMessageW(app->Window(), AM_TRAFFICANNOUNCEMENT, 1, 0);
                break;
            default:
                Click(step);
                break;
            }
        }
        EXPECT_EQ(app->CurrentScreen(), c.screen);
        EXPECT_EQ(app->RunMode(), c.runMode);
        EXPECT_EQ(gTunerAudio, c.tunerAudio);
        EXPECT_EQ(gPlayerPlaying, c.playerPlaying);
        app->SavePlacement();
        {
            LibraryStore store(folder.Path().c_str());
            store.OpenAll();
            EXPECT_EQ(store.GetConfigInt("RunMode"), c.runMode) << "the run mode the next start takes up";
        }
        // The tuner button afterwards moves the source cleanly: the player silent, the radio on.
        if (c.screen != kSlotTuner) {
            Click(1002);
            EXPECT_EQ(gTunerAudio, 1);
            EXPECT_EQ(gPlayerPlaying, 0);
        }
        delete app;
        app = nullptr;
    }
}
