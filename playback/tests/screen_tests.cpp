// The player screen in a stand-in main window: commands, latches, state across restarts.
#include "base/Messages.h"
#include "controls/ControlIds.h"
#include "controls/Registration.h"
#include "library/tests/StoreFixture.h"
#include "playback/DirectShow.h"
#include "playback/PlayerLayout.h"
#include "playback/PlayerScreen.h"
#include "playback/PopupLayout.h"
#include "playback/RemoveDialog.h"
#include "playback/tests/TestSupport.h"
#include "tests/support/Picture.h"
#include <gtest/gtest.h>
#include <dbt.h>
#include <evcode.h>
#include <atomic>
#include <thread>

using namespace player;

namespace {
// The main window's part: relays the broadcast pause back to the player, counts the rest.
struct MainStandIn {
    HWND player = nullptr;
    int userPlay = 0;
    int registered = 0;
    int videoScreenAsked = 0;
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
        case AM_NEEDVIDEOSCREEN:
            ++gMain->videoScreenAsked;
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
        RegisterTestClass(L"TD_MAIN_STANDIN", MainProc);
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
        tone_ = NarrowUtf8(FixturePath(L"tone20s.mp3"));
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

// No library screen exists here, as after a start straight into the player: the dialog still
// opens over the playing title, and its answer comes back to the player.
TEST_F(ScreenTest, TheRemoveDialogOpensWithoutTheLibraryScreens) {
    Create();
    Restore(toneId_, 0);
    Command(kIdRemoveDialog);
    HWND dialog = FindWindowW(kRemoveDialogClass, nullptr);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(Latch(kIdRemoveDialog), 1);
    EXPECT_EQ(Latch(kIdNotePad), 2);
    HWND cancel = GetDlgItem(dialog, kRemoveCancel);
    ASSERT_TRUE(cancel);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kRemoveCancel, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(dialog); }, 3000));
    EXPECT_EQ(Latch(kIdRemoveDialog), 0);
    EXPECT_EQ(Latch(kIdNotePad), 0);
    EXPECT_EQ(LibScalar("SELECT invalid FROM Tmedia WHERE id=" + std::to_string(toneId_) + ";"), "0");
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

// A title that breaks off part-way (the decoder gives up, the file goes away under it): the
// graph stops and sends an abort event instead of EC_COMPLETE. The next title plays, the
// user is told which title failed once it does, and what played is not stored as the length.
TEST_F(ScreenTest, ATitleThatBreaksOffEndsReportedAndTheNextPlays) {
    Scan("Artist", "Album", "Short", NarrowUtf8(FixturePath(L"tone3s.mp3")).c_str(), 79);
    Sql("DELETE FROM Tmedia WHERE hash NOT IN (77, 79);");
    Sql("UPDATE Tmedia SET playtime=0;");
    Create();
    Restore(toneId_, 0);
    ASSERT_EQ(player_->Graph().State(), kGraphRunning);
    ASSERT_GT(player_->Queue().Count(), 0);
    const int head = player_->Queue().RecordAt(0)->id;
    PumpFor(300);

    ComPtr<IMediaEventSink> events;
    ASSERT_TRUE(SUCCEEDED(player_->Graph().Builder()->QueryInterface(IID_IMediaEventSink, events.PutVoid())));
    ASSERT_TRUE(SUCCEEDED(events->Notify(EC_ERRORABORT, static_cast<LONG_PTR>(HRESULT_FROM_WIN32(ERROR_READ_FAULT)), 0)));
    events.Reset();
    ASSERT_TRUE(PumpUntil([&] { return boxes.Count() > 0; }, 2000)) << "the title never ended";

    EXPECT_EQ(player_->Queue().Current().id, head);
    EXPECT_EQ(player_->Graph().State(), kGraphRunning);
    auto shown = boxes.Boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, L"Error");
    EXPECT_EQ(shown[0].type, static_cast<UINT>(MB_OK));
    EXPECT_NE(shown[0].text.find(L"Artist - Tone"), std::wstring::npos) << shown[0].Text8();
    EXPECT_NE(shown[0].text.find(L"0x8007001E"), std::wstring::npos) << shown[0].Text8();
    EXPECT_EQ(LibScalar("SELECT playtime FROM Tmedia WHERE id=" + std::to_string(toneId_)), "0");
}

namespace {
// Pumps for ms milliseconds, one message at a time between looks at the clock: a player that
// races from title to title keeps its queue full, and would hold a pump that empties it.
void PumpEachFor(DWORD ms) {
    const ULONGLONG end = GetTickCount64() + ms;
    while (GetTickCount64() < end) {
        MSG msg;
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        } else {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        }
    }
}
}  // namespace

// The memory stick with the library is not in: every title's folder is missing. Each title is
// skipped without a trace in the history, and after three in a row playback stops with one box
// that names the folder, the queue whole. Once the folder is back, a drive's arrival (or Play)
// plays on from the first title that failed.
TEST_F(ScreenTest, AMissingFolderStopsPlaybackOnceAndItPlaysOnWhenTheFolderIsBack) {
    const std::string stick = folder.File("stick");
    Sql("DELETE FROM Tmedia WHERE id<>0;");
    std::vector<int> ids;
    for (int i = 0; i < 6; ++i) {
        const std::string path = stick + "\\" + std::to_string(i) + ".mp3";
        Scan("Stick", "Album", ("Song " + std::to_string(i)).c_str(), path.c_str(), 300 + i);
        ids.push_back(IdOfHash(300 + i));
    }
    SaveQueueOnFile({ids[1], ids[2], ids[3], ids[4], ids[5]});
    const auto history = [&] { return Scalar(store.ConfigDb(), "SELECT count(*) FROM Thistory;"); };
    Create();
    Restore(ids[0], 0);
    PumpEachFor(2500);

    auto shown = boxes.Boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, L"Tunedeck");
    EXPECT_NE(shown[0].text.find(WidenUtf8(stick)), std::wstring::npos) << shown[0].Text8();
    EXPECT_EQ(player_->WaitingForFiles(), 1);
    EXPECT_FALSE(player_->Graph().Built());
    EXPECT_EQ(history(), "0");
    EXPECT_EQ(player_->Queue().Current().id, ids[0]);
    ASSERT_GE(player_->Queue().Count(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(player_->Queue().RecordAt(i)->id, ids[i + 1]) << i;

    // Another drive arrives: nothing changes, and nobody is told again.
    SendMessageW(player_->Window(), WM_DEVICECHANGE, DBT_DEVICEARRIVAL, 0);
    PumpEachFor(300);
    EXPECT_EQ(player_->WaitingForFiles(), 1);
    EXPECT_EQ(boxes.Count(), 1u);

    ASSERT_TRUE(CreateDirectoryA(stick.c_str(), nullptr));
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(CopyFileW(FixturePath(L"tone3s.mp3").c_str(),
                              WidenUtf8(stick + "\\" + std::to_string(i) + ".mp3").c_str(), FALSE));
    SendMessageW(player_->Window(), WM_DEVICECHANGE, DBT_DEVICEARRIVAL, 0);
    EXPECT_EQ(player_->WaitingForFiles(), 0);
    EXPECT_EQ(player_->Queue().Current().id, ids[0]);
    EXPECT_EQ(player_->Graph().State(), kGraphRunning);
    EXPECT_EQ(player_->Queue().RecordAt(0)->id, ids[1]);
    PumpEachFor(300);
    EXPECT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(history(), "0");
}

// Reads fail part-way (the stick is pulled while a title plays): the graph reports an abort, and
// the titles after it cannot be opened either. One box names the missing folder, not one per
// title; Play later goes on from where the title broke off.
TEST_F(ScreenTest, ReadsThatFailPartWayStopOnceAndPlayGoesOnWhereTheyBrokeOff) {
    std::vector<int> nowhere;
    for (int i = 0; i < 3; ++i) nowhere.push_back(IdOfHash(100 + i));
    SaveQueueOnFile(nowhere);
    Sql("UPDATE Tmedia SET playtime=0;");
    Sql("DELETE FROM Tmedia WHERE hash NOT IN (77, 100, 101, 102);");
    Create();
    Restore(toneId_, 4);
    ASSERT_EQ(player_->Graph().State(), kGraphRunning);
    PumpFor(500);

    ComPtr<IMediaEventSink> events;
    ASSERT_TRUE(SUCCEEDED(player_->Graph().Builder()->QueryInterface(IID_IMediaEventSink, events.PutVoid())));
    ASSERT_TRUE(SUCCEEDED(events->Notify(EC_ERRORABORT, static_cast<LONG_PTR>(HRESULT_FROM_WIN32(ERROR_READ_FAULT)), 0)));
    events.Reset();
    PumpEachFor(2500);

    auto shown = boxes.Boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, L"Tunedeck");
    EXPECT_NE(shown[0].text.find(L"C:\\nowhere"), std::wstring::npos) << shown[0].Text8();
    EXPECT_EQ(player_->WaitingForFiles(), 1);
    EXPECT_FALSE(player_->Graph().Built());
    EXPECT_EQ(player_->Queue().Current().id, toneId_);
    ASSERT_GE(player_->Queue().Count(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(player_->Queue().RecordAt(i)->id, nowhere[i]) << i;
    EXPECT_EQ(Scalar(store.ConfigDb(), "SELECT count(*) FROM Thistory;"), "0");
    EXPECT_EQ(LibScalar("SELECT playtime FROM Tmedia WHERE id=" + std::to_string(toneId_)), "0");

    Command(kIdPlay);
    EXPECT_EQ(player_->WaitingForFiles(), 0);
    EXPECT_EQ(player_->Queue().Current().id, toneId_);
    EXPECT_EQ(player_->Graph().State(), kGraphRunning);
    EXPECT_GE(player_->Graph().Position(), 4 * kUnitsPerSecond);
    EXPECT_EQ(boxes.Count(), 1u);
}

// Wine's graph reports reads that fail part-way as the end of the stream (EC_COMPLETE, with the
// position at the title's end). A title whose file cannot be read when it "ends" broke off: its
// play time stays, it is not in the history, and with the stick gone playback stops where the
// title was last heard and goes on from there once the folder is back.
TEST_F(ScreenTest, AnEndWhoseFileCannotBeReadIsABreakOff) {
    const std::string stick = folder.File("stick");
    ASSERT_TRUE(CreateDirectoryA(stick.c_str(), nullptr));
    const std::string tone = stick + "\\tone.mp3";
    ASSERT_TRUE(CopyFileW(FixturePath(L"tone20s.mp3").c_str(), WidenUtf8(tone).c_str(), FALSE));
    Sql("DELETE FROM Tmedia WHERE id<>0;");
    Scan("Stick", "Album", "Tone", tone.c_str(), 400);
    std::vector<int> rest;
    for (int i = 0; i < 3; ++i) {
        const std::string path = stick + "\\" + std::to_string(i) + ".mp3";
        Scan("Stick", "Album", ("Gone " + std::to_string(i)).c_str(), path.c_str(), 401 + i);
        rest.push_back(IdOfHash(401 + i));
    }
    const int id = IdOfHash(400);
    Sql("UPDATE Tmedia SET playtime=0;");
    SaveQueueOnFile(rest);
    Create();
    Restore(id, 0);
    ASSERT_EQ(player_->Graph().State(), kGraphRunning);
    PumpEachFor(2200);  // the time panel sees the title running past 1 s

    ASSERT_TRUE(MoveFileA(stick.c_str(), (stick + "-out").c_str())) << GetLastError();
    ComPtr<IMediaEventSink> events;
    ASSERT_TRUE(SUCCEEDED(player_->Graph().Builder()->QueryInterface(IID_IMediaEventSink, events.PutVoid())));
    ASSERT_TRUE(SUCCEEDED(events->Notify(EC_COMPLETE, S_OK, 0)));
    events.Reset();
    PumpEachFor(2500);

    auto shown = boxes.Boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].text.find(WidenUtf8(stick)), std::wstring::npos) << shown[0].Text8();
    EXPECT_EQ(player_->WaitingForFiles(), 1);
    EXPECT_EQ(player_->Queue().Current().id, id);
    EXPECT_EQ(player_->Queue().RecordAt(0)->id, rest[0]);
    EXPECT_EQ(Scalar(store.ConfigDb(), "SELECT count(*) FROM Thistory;"), "0");
    EXPECT_EQ(LibScalar("SELECT playtime FROM Tmedia WHERE id=" + std::to_string(id)), "0");

    ASSERT_TRUE(MoveFileA((stick + "-out").c_str(), stick.c_str()));
    Command(kIdPlay);
    EXPECT_EQ(player_->Graph().State(), kGraphRunning);
    EXPECT_GE(player_->Graph().Position(), kUnitsPerSecond);
    EXPECT_EQ(boxes.Count(), 1u);
}

// The slider's 0..10000 is a share of the duration: position = duration / 10000 x value.
// A drag reports the value with the scroll code; a report without one reads the slider.
TEST_F(ScreenTest, TheSliderSeeksToItsShareOfTheDuration) {
    Create();
    Restore(toneId_, 0);
    Command(kIdPause);
    ASSERT_TRUE(PumpUntil([&] { return player_->Graph().State() == kGraphPaused; }, 2000));
    const LONGLONG duration = player_->Graph().Duration();
    ASSERT_GT(duration, 19 * kUnitsPerSecond);
    struct Case {
        const char* name;
        int code;
        int value;       // in the scroll message
        int slider;      // where the slider's own position is
        int expected;    // the share sought to; -1: no seek
    } cases[] = {
        {"dragging", SB_THUMBTRACK, 5000, 100, 5000},
        {"released", SB_ENDSCROLL, 2500, 100, 2500},
        {"the end", SB_THUMBTRACK, 10000, 100, 10000},
        {"no value: the slider's", SB_THUMBTRACK, 0, 7500, 7500},
        {"no value on release", SB_ENDSCROLL, 0, 1000, 1000},
        {"other codes do nothing", SB_THUMBPOSITION, 9000, 9000, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(SUCCEEDED(player_->Graph().SeekTo(3 * kUnitsPerSecond)));
        SendMessageW(Control(kIdSlider), KVSL_SETPOS, 0, c.slider);
        SendMessageW(player_->Window(), WM_HSCROLL, MAKEWPARAM(c.code, c.value),
                     reinterpret_cast<LPARAM>(Control(kIdSlider)));
        const LONGLONG expected = c.expected < 0 ? 3 * kUnitsPerSecond : duration / 10000 * c.expected;
        EXPECT_NEAR(static_cast<double>(player_->Graph().Position()), static_cast<double>(expected),
                    0.1 * kUnitsPerSecond);
    }
    // The duration is the one the time panel shows: the library's length once it is known.
    Command(kIdStop);
    Sql("UPDATE Tmedia SET playtime=40 WHERE id=" + std::to_string(toneId_) + ";");
    SendMessageW(player_->Window(), PM_PLAYNOW, 0, reinterpret_cast<LPARAM>(store.ReadRecord(toneId_)));
    Command(kIdPause);
    ASSERT_TRUE(PumpUntil([&] { return player_->Graph().State() == kGraphPaused; }, 2000));
    ASSERT_EQ(player_->Graph().Duration(), 40 * kUnitsPerSecond);
    SendMessageW(player_->Window(), WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 2500), 0);
    EXPECT_NEAR(static_cast<double>(player_->Graph().Position()), 10.0 * kUnitsPerSecond, 0.1 * kUnitsPerSecond);
    EXPECT_EQ(boxes.Count(), 0u);
}

// Attenuation lowers the player by 20 dB until it is lifted, also for every title started
// in between: each title gets a graph of its own, built at full volume.
TEST_F(ScreenTest, AttenuationCarriesIntoTheNextTitle) {
    Scan("Artist", "Album", "Short", NarrowUtf8(FixturePath(L"tone3s.mp3")).c_str(), 79);
    Sql("DELETE FROM Tmedia WHERE hash NOT IN (77, 79);");
    Create();
    Restore(toneId_, 0);
    ASSERT_EQ(player_->Graph().Volume(), 0);
    SendMessageW(player_->Window(), PM_ATTENUATE, 1, 0);
    EXPECT_EQ(player_->Graph().Volume(), kAttenuatedVolume);
    EXPECT_EQ(kAttenuatedVolume, -2000);
    // The next title is queued at the head: an autoplay pick is random and may be the title
    // that is playing.
    const int before = player_->Queue().Current().id;
    SendMessageW(player_->Window(), PM_QUEUEINSERT, 0, reinterpret_cast<LPARAM>(store.ReadRecord(IdOfHash(79))));
    Command(kIdNext);
    ASSERT_NE(player_->Queue().Current().id, before) << "no next title";
    ASSERT_EQ(player_->Graph().State(), kGraphRunning);
    EXPECT_EQ(player_->Graph().Volume(), kAttenuatedVolume);
    SendMessageW(player_->Window(), PM_ATTENUATE, 0, 0);
    EXPECT_EQ(player_->Graph().Volume(), 0);
    SendMessageW(player_->Window(), PM_QUEUEINSERT, 0, reinterpret_cast<LPARAM>(store.ReadRecord(toneId_)));
    Command(kIdNext);
    ASSERT_EQ(player_->Queue().Current().id, toneId_);
    EXPECT_EQ(player_->Graph().Volume(), 0);
    EXPECT_EQ(boxes.Count(), 0u);
}

// The album line: the album (with its artist, as the album lists name it) after a leading
// blank, the year after " - ", and a year that starts with 0 (none in the tag) left out.
TEST_F(ScreenTest, AlbumAndYearLine) {
    struct Case {
        const char* album;
        int year;
        const wchar_t* line;
    } cases[] = {
        {"Road Songs", 1999, L" Road Songs (Artist) - 1999"},
        {"Road Songs", 0, L" Road Songs (Artist)"},
        {"Road Songs", 2024, L" Road Songs (Artist) - 2024"},
        {"Road Songs", 99, L" Road Songs (Artist) - 99"},
        {"", 1999, L" 1999"},  // no album: the year alone, with the blank in front
        {"", 0, L""},
    };
    Create();
    unsigned long hash = 500;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.album << " / " << c.year);
        ASSERT_EQ(Scan("Artist", c.album, ("Title " + std::to_string(hash)).c_str(), tone_.c_str(), hash, 17, c.year), 0);
        SendMessageW(player_->Window(), PM_PLAYNOW, 0, reinterpret_cast<LPARAM>(store.ReadRecord(IdOfHash(hash))));
        EXPECT_STREQ(player_->AlbumText(), c.line);
        ++hash;
    }
}

// The time panel at the car screens' units, idle and with the widest time (an hour-long title):
// no digit of the elapsed time may reach the panel's right edge, and the edge line stays whole.
TEST_F(ScreenTest, ElapsedTimeStaysInsideTheTimePanel) {
    ASSERT_EQ(Scan("Artist", "Album", "Hour", tone_.c_str(), 900), 0);
    const int hourId = IdOfHash(900);
    Sql("UPDATE Tmedia SET playtime = 3725 WHERE id = " + std::to_string(hourId) + ";");
    for (int B : {48, 60, 75}) {
        for (bool hour : {false, true}) {
            SCOPED_TRACE(testing::Message() << "B = " << B << (hour ? ", an hour-long title" : ", idle"));
            context_.unitB = B;
            Create();
            if (hour) SendMessageW(player_->Window(), PM_PLAYNOW, 0, reinterpret_cast<LPARAM>(store.ReadRecord(hourId)));
            InvalidateRect(player_->Window(), nullptr, FALSE);
            UpdateWindow(player_->Window());
            PumpFor(100);
            const int T = MakePlayerUnits(B).T, R = MakePlayerUnits(B).R;
            const WindowPicture shown(player_->Window());
            // The panel's box runs from T + 2 to R - 3 with its right line at 3B - 1.
            const RECT inside = {2 * B, T + 3, 3 * B - 1, R - 3};
            EXPECT_GT(shown.CountOther(inside, RGB(255, 255, 255)), 0) << "no elapsed time drawn";
            EXPECT_EQ(shown.CountOther(RECT{3 * B - 3, T + 3, 3 * B - 1, R - 3}, RGB(255, 255, 255)), 0)
                << "text reaches the panel's right edge";
            EXPECT_EQ(shown.Count(RECT{3 * B - 1, T + 3, 3 * B, R - 3}, RGB(0, 0, 0)), R - T - 6)
                << "the panel's right line is drawn over";
            delete player_;
            player_ = nullptr;
        }
    }
}

// ---- the next-song popup ----------------------------------------------------------------------

namespace {
// Another program's window over the whole screen: its own thread, so it is not Tunedeck's.
class CoverWindow {
public:
    CoverWindow() {
        thread_ = std::thread([this] {
            RegisterTestClass(L"TD_COVER", DefWindowProcW, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
            HWND hwnd = CreateWindowExW(WS_EX_TOPMOST, L"TD_COVER", L"", WS_POPUP | WS_VISIBLE, 0, 0,
                                        GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr,
                                        nullptr, GetModuleHandleW(nullptr), nullptr);
            SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
            window_.store(hwnd);
            MSG msg;
            while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
            DestroyWindow(hwnd);
        });
        while (!window_.load()) Sleep(10);
        threadId_ = GetWindowThreadProcessId(window_.load(), nullptr);
        PumpFor(200);
    }
    // Hidden, it leaves Tunedeck's windows in view again.
    void Show(bool on) {
        ShowWindow(window_.load(), on ? SW_SHOWNA : SW_HIDE);
        PumpFor(100);
    }
    ~CoverWindow() {
        PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
        thread_.join();
    }

private:
    std::thread thread_;
    std::atomic<HWND> window_{nullptr};
    DWORD threadId_ = 0;
};

std::wstring TextOf(HWND hwnd) {
    wchar_t text[256] = L"";
    GetWindowTextW(hwnd, text, 256);
    return text;
}
}  // namespace

class PopupTest : public ScreenTest {
protected:
    // The player as the main window leaves it once its first picture is up: the popup made.
    void CreatePainted() {
        Create();
        SendMessageW(player_->Window(), PM_FIRSTPICTURE, 0, 0);
    }
    HWND Popup() { return player_->Popup() ? player_->Popup()->Window() : nullptr; }
    bool Shown() { return IsWindowVisible(Popup()) != 0; }
    HWND PopupChildWindow(int id) { return GetDlgItem(Popup(), id); }
    int PopupLatch(int id) { return static_cast<int>(SendMessageW(PopupChildWindow(id), BM_GETCHECK, 0, 0)); }
    // A tap on a popup button: the command it sends its parent.
    void PopupTap(int id) {
        SendMessageW(Popup(), WM_COMMAND, MAKEWPARAM(id, 0), reinterpret_cast<LPARAM>(PopupChildWindow(id)));
        PumpFor(50);
    }
    void Tick(int times) {
        for (int i = 0; i < times; ++i) SendMessageW(Popup(), WM_TIMER, 1, 0);
    }
    // The history in the configuration: titles started after others.
    std::string HistoryCount() { return Scalar(store.ConfigDb(), "SELECT COUNT(*) FROM Thistory;"); }
};

TEST_F(PopupTest, AppearsForANewTitleOnlyWhenOnAndThePlayerIsCovered) {
    // Titles that play come next (one whose file is gone is skipped, not announced).
    Sql("DELETE FROM Tmedia WHERE hash BETWEEN 100 AND 102;");
    const std::string shortTone = NarrowUtf8(FixturePath(L"tone3s.mp3"));
    for (int i = 0; i < 6; ++i) Scan("Artist", "Album", ("Short " + std::to_string(i)).c_str(), shortTone.c_str(), 200 + i);
    CreatePainted();
    ASSERT_NE(Popup(), nullptr);
    EXPECT_EQ(GetParent(Popup()), nullptr);
    EXPECT_EQ(GetWindowLongW(Popup(), GWL_EXSTYLE) & WS_EX_TOOLWINDOW, WS_EX_TOOLWINDOW);
    EXPECT_EQ(std::wstring(player_->Popup()->Text()), L"TRAVO media player");
    EXPECT_EQ(TextOf(PopupChildWindow(kPopupHideId)), L"HIDE");
    RECT r;
    GetWindowRect(Popup(), &r);
    const PopupBox place = PopupWindowPlace(48, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    EXPECT_EQ(r.left, place.x);
    EXPECT_EQ(r.top, place.y);
    EXPECT_EQ(r.right - r.left, 294);
    EXPECT_EQ(r.bottom - r.top, 126);

    // The restored title starts without a user: no popup, whatever the option says.
    store.SetConfigBool("Popup", 1);
    CoverWindow cover;
    Restore(toneId_, 0);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(std::wstring(player_->Popup()->Text()), L"Artist - Tone");

    const struct {
        const char* what;
        int option;  // -1: the key is missing
        bool covered;
        bool shown;
    } cases[] = {
        {"on and covered", 1, true, true},
        {"on, the player in view", 1, false, false},
        {"off and covered", 0, true, false},
        {"missing and covered", -1, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.option < 0)
            sqlite3_exec(store.ConfigDb(), "DELETE FROM Tconfig WHERE tag='Popup';", nullptr, nullptr, nullptr);
        else
            store.SetConfigBool("Popup", c.option);
        cover.Show(c.covered);
        // The next title, started as a tap on Next starts it.
        Command(kIdNext);
        PumpFor(100);
        EXPECT_EQ(Shown(), c.shown);
        if (c.shown) {
            EXPECT_EQ(GetWindowLongW(Popup(), GWL_EXSTYLE) & WS_EX_TOPMOST, WS_EX_TOPMOST);
            EXPECT_EQ(std::wstring(player_->Popup()->Text()), player_->TitleText());
            EXPECT_LE(player_->Popup()->Progress(), 4);  // the countdown has just begun
        }
        PopupTap(kPopupHideId);
        EXPECT_FALSE(Shown());
    }
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(PopupTest, CountdownPauseNextAndTheWaysToHide) {
    CreatePainted();
    store.SetConfigBool("Popup", 1);
    Restore(toneId_, 0);
    CoverWindow cover;
    Command(kIdStop);
    // Other titles lie ahead in the queue; a tap on the player's Next shows the popup.
    SendMessageW(Control(kIdQueue), LB_RESETCONTENT, 0, 0);
    SendMessageW(player_->Window(), PM_QUEUEADD, 0, reinterpret_cast<LPARAM>(store.ReadRecord(toneId_)));
    SendMessageW(player_->Window(), PM_QUEUEADD, 0, reinterpret_cast<LPARAM>(store.ReadRecord(toneId_)));
    Command(kIdNext);
    ASSERT_TRUE(Shown());
    ASSERT_EQ(player_->Graph().State(), kGraphRunning);

    // The real timer fills the bar by itself.
    EXPECT_TRUE(PumpUntil([&] { return player_->Popup()->Progress() >= 4; }, 2000));

    // Pause from the popup: the player pauses, both pause buttons latch, the bar stands still.
    PopupTap(kPopupPauseId);
    EXPECT_TRUE(PumpUntil([&] { return player_->Graph().State() == kGraphPaused; }, 2000));
    EXPECT_EQ(PopupLatch(kPopupPauseId), 1);
    EXPECT_EQ(Latch(kIdPause), 1);
    const int held = player_->Popup()->Progress();
    Tick(10);
    PumpFor(500);
    EXPECT_EQ(player_->Popup()->Progress(), held);
    EXPECT_TRUE(Shown());
    // Resumed from the player, the countdown goes on.
    Command(kIdPause);
    EXPECT_EQ(PopupLatch(kPopupPauseId), 0);
    EXPECT_EQ(player_->Graph().State(), kGraphRunning);
    Tick(3);
    EXPECT_GE(player_->Popup()->Progress(), held + 6);

    // Next from the popup starts the next title and the countdown over.
    const std::string before = HistoryCount();
    PopupTap(kPopupNextId);
    EXPECT_TRUE(PumpUntil([&] { return HistoryCount() != before; }, 2000));
    EXPECT_TRUE(Shown());
    EXPECT_LE(player_->Popup()->Progress(), 2);

    // Fifty ticks from the start it is gone.
    Tick((100 - player_->Popup()->Progress()) / 2 - 1);
    EXPECT_TRUE(Shown());
    Tick(1);
    EXPECT_FALSE(Shown());

    // A key, a wheel turned outside it, the player button: each hides it.
    const struct {
        const char* what;
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
    } hiders[] = {
        {"key", WM_KEYDOWN, VK_ESCAPE, 0},
        {"wheel outside", WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(2, 2)},
        {"lost activation", WM_NCACTIVATE, 0, 0},
        {"player button", WM_COMMAND, MAKEWPARAM(kPopupPlayerId, 0), 0},
    };
    for (const auto& h : hiders) {
        SCOPED_TRACE(h.what);
        player_->Popup()->show(1);
        ASSERT_TRUE(Shown());
        SendMessageW(Popup(), h.msg, h.wParam, h.lParam);
        EXPECT_FALSE(Shown());
    }
    // The buttons the player has no use for change nothing there.
    const int shuffle = Latch(kIdShuffle), repeat = Latch(kIdRepeat);
    PopupTap(kPopupSpeakerId);
    PopupTap(kPopupHideId);
    EXPECT_EQ(Latch(kIdShuffle), shuffle);
    EXPECT_EQ(Latch(kIdRepeat), repeat);
    EXPECT_EQ(player_->Graph().State(), kGraphRunning);
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(PopupTest, AskedForWhileNoTitlePlays) {
    CreatePainted();
    store.SetConfigBool("Popup", 1);
    // A start without a saved title: the queue is filled, nothing plays.
    Restore(0, 0);
    CoverWindow cover;
    ASSERT_FALSE(player_->Graph().Built());
    player_->Popup()->show(1);
    ASSERT_TRUE(Shown());
    EXPECT_EQ(std::wstring(player_->Popup()->Text()), L"TRAVO media player");
    // Its pause has nothing to pause: the countdown runs on and the popup goes as usual.
    PopupTap(kPopupPauseId);
    EXPECT_EQ(PopupLatch(kPopupPauseId), 0);
    EXPECT_FALSE(player_->Graph().Built());
    Tick(50);
    EXPECT_FALSE(Shown());
    // A title whose file is gone is not announced: it cannot play, and with nothing else in the
    // queue playback stops and says which folder is missing.
    SendMessageW(Control(kIdQueue), LB_RESETCONTENT, 0, 0);
    SendMessageW(player_->Window(), PM_QUEUEADD, 0, reinterpret_cast<LPARAM>(store.ReadRecord(IdOfHash(100))));
    Command(kIdNext);
    EXPECT_FALSE(Shown());
    PumpFor(300);
    auto shown = boxes.Boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].text.find(L"C:\\nowhere"), std::wstring::npos) << shown[0].Text8();
}

// Every popup window reaches its own object: a second popup over the same player leaves the
// player's popup its title and its countdown, and the player's popup still answers after the
// second one is gone.
TEST_F(PopupTest, ASecondPopupLeavesThePlayersOwnAlone) {
    CreatePainted();
    ASSERT_NE(Popup(), nullptr);
    {
        HWND otherWindow = nullptr;
        PopupWindow other(context_.instance, player_->Window(), 48, &otherWindow, &store);
        ASSERT_NE(otherWindow, nullptr);
        ASSERT_NE(otherWindow, Popup());
        SetWindowTextW(Popup(), L"Player's title");
        SetWindowTextW(otherWindow, L"Other title");
        Tick(3);
        EXPECT_STREQ(player_->Popup()->Text(), L"Player's title");
        EXPECT_STREQ(other.Text(), L"Other title");
        EXPECT_EQ(player_->Popup()->Progress(), 3 * kPopupStep);
        EXPECT_EQ(other.Progress(), 0);
    }
    SetWindowTextW(Popup(), L"Next title");
    EXPECT_STREQ(player_->Popup()->Text(), L"Next title");
}

// The popup is made after the main window's first picture, or at once when a title is started
// by the user sooner; made late, it shows what it would have shown had it been there from the
// start: the title, and the pause latch the player's pause gave it.
TEST_F(PopupTest, MadeLateItShowsOnItsFirstUseWithTheTitleAndThePause) {
    store.SetConfigBool("Popup", 1);
    const struct {
        const char* what;
        bool painted;  // the first picture comes before the user starts a title
        bool paused;   // the restored title is paused first (and no title is started)
    } cases[] = {
        {"a title started before the first picture", false, false},
        {"a title started after the first picture", true, false},
        {"the first picture while paused", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Create();
        // The restored title plays without the popup.
        Restore(toneId_, 0);
        EXPECT_EQ(Popup(), nullptr);
        ASSERT_EQ(player_->Graph().State(), kGraphRunning);
        if (c.paused) {
            Command(kIdPause);
            ASSERT_EQ(player_->Graph().State(), kGraphPaused);
        }
        if (c.painted) {
            SendMessageW(player_->Window(), PM_FIRSTPICTURE, 0, 0);
            ASSERT_NE(Popup(), nullptr);
            EXPECT_FALSE(Shown());
            EXPECT_EQ(std::wstring(player_->Popup()->Text()), L"Artist - Tone");
            EXPECT_EQ(PopupLatch(kPopupPauseId), c.paused ? 1 : 0);
            EXPECT_EQ(PopupLatch(kPopupPauseId), Latch(kIdPause));
        }
        if (!c.paused) {
            CoverWindow cover;
            SendMessageW(player_->Window(), PM_PLAYNOW, 0, reinterpret_cast<LPARAM>(store.ReadRecord(toneId_)));
            PumpFor(100);
            ASSERT_NE(Popup(), nullptr);
            EXPECT_TRUE(Shown());
            EXPECT_EQ(std::wstring(player_->Popup()->Text()), player_->TitleText());
            EXPECT_EQ(std::wstring(player_->Popup()->Text()), L"Artist - Tone");
            EXPECT_EQ(TextOf(PopupChildWindow(kPopupHideId)), L"HIDE");
            EXPECT_LE(player_->Popup()->Progress(), 4);
            PopupTap(kPopupHideId);
            EXPECT_FALSE(Shown());
        }
        delete player_;
        player_ = nullptr;
    }
    EXPECT_EQ(boxes.Count(), 0u);
}

// The video screen comes after the main window's first picture; a title started sooner (the
// restored one), audio or video, asks for it before its graph is built, and nothing asks once
// the player has a window to draw video into.
TEST_F(ScreenTest, ATitleAsksForTheVideoScreenUntilThePlayerHasOne) {
    const std::string clip = NarrowUtf8(FixturePath(L"pattern.avi"));
    Scan("Clips", "Album", "Pattern", clip.c_str(), 88);
    const int clipId = IdOfHash(88);
    const struct {
        const char* what;
        bool video;
        bool target;  // the player was told a video window first
        int asked;
    } cases[] = {
        {"an audio title", false, false, 1},
        {"a video title", true, false, 1},
        {"a video title with a video window", true, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        main_.videoScreenAsked = 0;
        Create();
        HWND stage = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 320, 240, mainWindow_, nullptr,
                                     context_.instance, nullptr);
        if (c.target) SendMessageW(player_->Window(), PM_SETVIDEOWINDOW, reinterpret_cast<WPARAM>(stage), 0);
        Restore(c.video ? clipId : toneId_, 0);
        EXPECT_EQ(main_.videoScreenAsked, c.asked);
        SendMessageW(player_->Window(), PM_SETVIDEOWINDOW, 0, 0);
        delete player_;
        player_ = nullptr;
        DestroyWindow(stage);
    }
}

// What only a playing title needs waits for the main window's first picture: the saved queue
// is shown at once but emptied on file after the picture, and the graph's event window is
// made then (or before the first graph: ATitleThatBreaksOffEndsReportedAndTheNextPlays).
TEST_F(ScreenTest, TheSavedQueueIsEmptiedOnFileAndTheEventWindowMadeAfterTheFirstPicture) {
    const int other = IdOfHash(101);
    const std::string saved = std::to_string(toneId_) + "," + std::to_string(other);
    SaveQueueOnFile({toneId_, other});
    Create();
    ASSERT_EQ(player_->Queue().Count(), 2);
    EXPECT_EQ(player_->Queue().RecordAt(0)->id, toneId_);
    EXPECT_EQ(player_->Queue().RecordAt(1)->id, other);
    EXPECT_EQ(QueueOnFile(), saved);
    EXPECT_EQ(player_->Graph().EventWindow(), nullptr);

    SendMessageW(player_->Window(), PM_FIRSTPICTURE, 0, 0);
    EXPECT_EQ(QueueOnFile(), "");
    ASSERT_NE(player_->Graph().EventWindow(), nullptr);
    // Owned by the player window, which hands the ownership to its top-level window.
    EXPECT_EQ(GetWindow(player_->Graph().EventWindow(), GW_OWNER), mainWindow_);
    EXPECT_EQ(player_->Queue().Count(), 2);
    EXPECT_EQ(boxes.Count(), 0u);
}

// The power can go at any moment: the title, its position and the queue are on file soon
// after each title starts, without waiting for the exit.
TEST_F(ScreenTest, ResumePointIsOnFileSoonAfterEachTitleStarts) {
    Create();
    Restore(toneId_, 10);
    ASSERT_EQ(player_->Queue().Count(), 4);
    auto queueOnScreen = [&] {
        Rows rows;
        for (int i = 0; i < player_->Queue().Count(); ++i)
            rows.push_back({std::to_string(player_->Queue().RecordAt(i)->id)});
        return rows;
    };
    auto queueOnFile = [&] { return Query(store.ConfigDb(), "SELECT id FROM Tplaying ORDER BY x;"); };
    // The restore took the queue out of the file; it is back at once.
    EXPECT_TRUE(PumpUntil([&] { return queueOnFile() == queueOnScreen(); }, 1000));
    EXPECT_EQ(Config("CurrentMedia"), std::to_string(toneId_));
    EXPECT_GE(atoi(Config("CurrentPosition").c_str()), 10);

    // A title that plays (the others of the fixture fail and are passed over at once).
    Scan("Artist", "Album", "Again", tone_.c_str(), 80);
    const int head = IdOfHash(80);
    SendMessageW(player_->Window(), PM_QUEUEINSERT, 0, reinterpret_cast<LPARAM>(store.ReadRecord(head)));
    Command(kIdNext);
    ASSERT_EQ(player_->Queue().Current().id, head);
    EXPECT_TRUE(PumpUntil([&] { return Config("CurrentMedia") == std::to_string(head); }, 1000));
    EXPECT_EQ(Config("CurrentPosition"), "0");
    EXPECT_EQ(queueOnFile(), queueOnScreen());
    EXPECT_EQ(boxes.Count(), 0u);
}

// A save that fails part way (the disk fills while the queue is written) leaves the state
// saved before whole: title, position and queue belong together.
TEST_F(ScreenTest, AFailedSaveLeavesThePreviousStateWhole) {
    Create();
    Restore(toneId_, 10);
    PumpFor(200);
    auto cfg = [&](const char* sql) {
        ASSERT_EQ(sqlite3_exec(store.ConfigDb(), sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    };
    cfg("UPDATE Tconfig SET value='4321' WHERE tag='CurrentMedia';");
    cfg("UPDATE Tconfig SET value='77' WHERE tag='CurrentPosition';");
    cfg("DELETE FROM Tplaying; INSERT INTO Tplaying (id) VALUES(11); INSERT INTO Tplaying (id) VALUES(12);");
    cfg("CREATE TRIGGER Trefuse BEFORE INSERT ON Tplaying BEGIN SELECT RAISE(ABORT, 'disk full'); END;");

    SendMessageW(player_->Window(), PM_SAVESTATE, 0, 0);
    auto shown = boxes.Boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Text8(), "disk full");
    EXPECT_EQ(Config("CurrentMedia"), "4321");
    EXPECT_EQ(Config("CurrentPosition"), "77");
    EXPECT_EQ(Query(store.ConfigDb(), "SELECT id FROM Tplaying ORDER BY x;"), (Rows{{"11"}, {"12"}}));
    EXPECT_TRUE(sqlite3_get_autocommit(store.ConfigDb()));

    // With room again, the next save point writes it all.
    cfg("DROP TRIGGER Trefuse;");
    Restore(toneId_, 10);
    EXPECT_TRUE(PumpUntil([&] { return Scalar(store.ConfigDb(), "SELECT COUNT(*) FROM Tplaying;") == "4"; }, 1000));
    EXPECT_EQ(boxes.Count(), 1u);
}
