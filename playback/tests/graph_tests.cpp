#include "base/MessageBoxCapture.h"
#include "base/Text.h"
#include "tests/support/TempFolder.h"
#include "playback/DirectShow.h"
#include "playback/FitVideo.h"
#include "playback/PlaybackGraph.h"
#include "playback/tests/TestSupport.h"
#include <gtest/gtest.h>
#include <evcode.h>
#include <thread>

namespace {
// Records what the end of a stream asks for, and the position while the graph still exists.
class RecordingSink : public GraphEventSink {
public:
    explicit RecordingSink(PlaybackGraph* graph) : graph_(graph) {}
    void OnTitleEnding() override {
        ++ending;
        positionAtEnd = graph_->Position();
        builtAtEnding = graph_->Built();
    }
    void OnTitleFailing(long code, LONG_PTR param1, LONG_PTR) override {
        ++failing;
        failedCode = code;
        failedResult = static_cast<HRESULT>(param1);
        builtAtEnding = graph_->Built();
    }
    void OnTitleEnded() override {
        ++ended;
        builtAtEnded = graph_->Built();
    }
    int ending = 0, failing = 0, ended = 0;
    long failedCode = 0;
    HRESULT failedResult = S_OK;
    bool builtAtEnding = false, builtAtEnded = true;
    LONGLONG positionAtEnd = -1;

private:
    PlaybackGraph* graph_;
};

class GraphTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        RegisterGraphEventClass(GetModuleHandleW(nullptr));
        host_ = CreateHostWindow();
        graph_.SetClippingWindow(host_);
        ASSERT_NE(graph_.CreateEventWindow(GetModuleHandleW(nullptr), host_, &sink_), nullptr);
    }
    void TearDown() override {
        graph_.ReleaseGraph();
        DestroyWindow(host_);
        CoUninitialize();
    }
    // Builds and opens a title the way the player does for every title.
    void Open(const wchar_t* name) {
        ASSERT_TRUE(SUCCEEDED(graph_.BuildGraph())) << ShownTexts();
        path_ = FixturePath(name);
        graph_.OpenTitle(path_.c_str());
    }

    std::string ShownTexts() {
        std::string all;
        for (const auto& box : boxes_.Boxes()) all += "[" + box.Caption8() + "] " + box.Text8() + "\n";
        return all;
    }

    MessageBoxCapture boxes_;
    HWND host_ = nullptr;
    PlaybackGraph graph_;
    RecordingSink sink_{&graph_};
    std::wstring path_;
};
}  // namespace

TEST_F(GraphTest, TitlePlaysToItsEndAndTheGraphIsReleased) {
    Open(L"tone1s.mp3");
    EXPECT_TRUE(graph_.HasControl());
    EXPECT_TRUE(graph_.HasSeeking());
    EXPECT_TRUE(graph_.HasAudio());
    // An audio title plays without the windowless renderer, whose set-up would delay its sound.
    EXPECT_FALSE(graph_.HasWindowless());
    // The MP3 encoder pads a little; one second is what was generated.
    EXPECT_NEAR(static_cast<double>(graph_.Duration()), 1.0 * kUnitsPerSecond, 0.1 * kUnitsPerSecond);
    EXPECT_EQ(graph_.Position(), 0);
    EXPECT_EQ(graph_.DetectVideo(), 0);
    EXPECT_EQ(graph_.VideoPresent(), 0);

    ASSERT_TRUE(SUCCEEDED(graph_.Run()));
    EXPECT_EQ(graph_.State(), kGraphRunning);
    ASSERT_TRUE(PumpUntil([&] { return sink_.ended > 0; }, 8000));
    EXPECT_EQ(sink_.ending, 1);
    EXPECT_TRUE(sink_.builtAtEnding);
    EXPECT_FALSE(sink_.builtAtEnded);
    // The measured length is what the library keeps: about the whole title.
    EXPECT_NEAR(static_cast<double>(sink_.positionAtEnd), static_cast<double>(graph_.Duration()),
                0.2 * kUnitsPerSecond);
    // Without a graph every query answers "nothing".
    EXPECT_EQ(graph_.State(), kGraphStopped);
    EXPECT_EQ(graph_.Position(), 0);
    EXPECT_FALSE(SUCCEEDED(graph_.Run()));
    EXPECT_EQ(boxes_.Count(), 0u) << ShownTexts();
}

TEST_F(GraphTest, PauseSeekAndStop) {
    Open(L"tone3s.mp3");
    ASSERT_TRUE(SUCCEEDED(graph_.Run()));
    PumpFor(300);
    ASSERT_TRUE(SUCCEEDED(graph_.Pause()));
    PumpUntil([&] { return graph_.State() == kGraphPaused; }, 2000);
    EXPECT_EQ(graph_.State(), kGraphPaused);
    LONGLONG paused = graph_.Position();
    PumpFor(400);
    // A paused graph does not move on.
    EXPECT_NEAR(static_cast<double>(graph_.Position()), static_cast<double>(paused), 0.05 * kUnitsPerSecond);

    ASSERT_TRUE(SUCCEEDED(graph_.SeekTo(2 * kUnitsPerSecond)));
    EXPECT_NEAR(static_cast<double>(graph_.Position()), 2.0 * kUnitsPerSecond, 0.1 * kUnitsPerSecond);
    ASSERT_TRUE(SUCCEEDED(graph_.Run()));
    ASSERT_TRUE(PumpUntil([&] { return sink_.ended > 0; }, 5000));
    EXPECT_EQ(boxes_.Count(), 0u) << ShownTexts();
}

TEST_F(GraphTest, ASeekPastTheEndEndsTheTitleAtOnce) {
    Open(L"tone3s.mp3");
    ASSERT_TRUE(SUCCEEDED(graph_.SeekTo(500 * kUnitsPerSecond)));
    EXPECT_EQ(graph_.Position(), graph_.Duration());
    ASSERT_TRUE(SUCCEEDED(graph_.Run()));
    EXPECT_TRUE(PumpUntil([&] { return sink_.ended > 0; }, 1500));
    EXPECT_EQ(sink_.positionAtEnd, graph_.Duration());
}

TEST_F(GraphTest, BuildingAgainReleasesTheOldGraph) {
    Open(L"tone3s.mp3");
    ASSERT_TRUE(SUCCEEDED(graph_.Run()));
    PumpFor(200);
    // The next title gets a fresh graph; the first one's end never arrives.
    Open(L"tone1s.mp3");
    EXPECT_NEAR(static_cast<double>(graph_.Duration()), 1.0 * kUnitsPerSecond, 0.1 * kUnitsPerSecond);
    ASSERT_TRUE(SUCCEEDED(graph_.Run()));
    ASSERT_TRUE(PumpUntil([&] { return sink_.ended > 0; }, 8000));
    PumpFor(1500);
    EXPECT_EQ(sink_.ended, 1);
}

TEST_F(GraphTest, VideoIsDetectedAndFittedIntoItsWindow) {
    // The video window exists before the title, as it does in the program.
    HWND target = CreateHostWindow(L"video target");
    graph_.SetVideoTarget(target);
    Open(L"pattern.avi");
    graph_.ApplyVolume();
    ASSERT_TRUE(SUCCEEDED(graph_.Run()));
    EXPECT_EQ(graph_.DetectVideo(), 1);
    EXPECT_EQ(graph_.VideoPresent(), 1);
    // A hidden target only gets the clipping window; a shown one gets the picture placed.
    RECT before[2] = {}, after[2] = {};
    graph_.VideoPosition(&before[0], &before[1]);
    EXPECT_TRUE(SUCCEEDED(graph_.FitVideo(target, 0, 0)));
    graph_.VideoPosition(&after[0], &after[1]);
    EXPECT_TRUE(EqualRect(&before[1], &after[1])) << "nothing placed in a hidden window";
    ShowWindow(target, SW_SHOW);
    // The renderer reports the rectangles the fitting chose for the window's client area, with
    // bars (Widescreen off) and cropped to fill it (Widescreen and Lilliput on).
    RECT client = {};
    GetClientRect(target, &client);
    for (int wide = 0; wide <= 1; ++wide) {
        SCOPED_TRACE(wide);
        RECT source, dest, reportedSource = {}, reportedDest = {};
        FitVideoRects(320, 240, client.right, client.bottom, wide, wide, &source, &dest);
        EXPECT_TRUE(SUCCEEDED(graph_.FitVideo(target, wide, wide)));
        ASSERT_TRUE(SUCCEEDED(graph_.VideoPosition(&reportedSource, &reportedDest)));
        EXPECT_TRUE(EqualRect(&reportedSource, &source));
        EXPECT_TRUE(EqualRect(&reportedDest, &dest));
    }
    graph_.RepaintVideo();
    EXPECT_TRUE(PumpUntil([&] { return sink_.ended > 0; }, 8000));
    graph_.SetVideoTarget(nullptr);
    DestroyWindow(target);
    EXPECT_EQ(boxes_.Count(), 0u) << ShownTexts();
}

// A file whose name says audio but that holds a picture is built again with the windowless
// renderer, so its picture goes to the video window and not to a window of its own.
TEST_F(GraphTest, AnAudioNameOverAPictureStillGetsTheVideoRenderer) {
    TempFolder folder;
    const std::wstring named = WidenUtf8(folder.File("pattern.mp3"));
    ASSERT_TRUE(CopyFileW(FixturePath(L"pattern.avi").c_str(), named.c_str(), FALSE));
    ASSERT_TRUE(SUCCEEDED(graph_.BuildGraph()));
    graph_.OpenTitle(named.c_str());
    EXPECT_TRUE(graph_.HasWindowless());
    EXPECT_EQ(graph_.DetectVideo(), 1);
    graph_.ReleaseGraph();
    EXPECT_EQ(boxes_.Count(), 0u) << ShownTexts();
}

// Files that cannot be played: rendering fails without a message, and the title still
// ends by itself once it is run, so whatever comes next is started.
TEST_F(GraphTest, UnplayableFilesEndWithoutHanging) {
    const wchar_t* names[] = {L"notaudio.mp3", L"empty.mp3", L"no-such-file.mp3"};
    for (const wchar_t* name : names) {
        SCOPED_TRACE(testing::Message() << NarrowUtf8(name));
        sink_ = RecordingSink(&graph_);
        Open(name);
        graph_.ApplyVolume();
        graph_.Run();
        EXPECT_TRUE(PumpUntil([&] { return sink_.ended > 0; }, 5000));
        EXPECT_FALSE(graph_.Built());
    }
    EXPECT_EQ(boxes_.Count(), 0u) << ShownTexts();
}

// A decoder or stream that fails part-way stops the graph and sends one of these instead of
// EC_COMPLETE (Wine's parsers end a broken file with EC_COMPLETE, so the failure is sent the
// way a filter sends it, through the graph's event sink). Each ends the title at once; the
// events a graph plays on after do not.
TEST_F(GraphTest, AnErrorThatStopsTheGraphEndsTheTitle) {
    struct Case {
        long code;
        bool ends;
    } cases[] = {
        {EC_ERRORABORT, true},
        {EC_ERRORABORTEX, true},
        {EC_STREAM_ERROR_STOPPED, true},
        {EC_USERABORT, true},
        {EC_STREAM_ERROR_STILLPLAYING, false},
        {EC_ERROR_STILLPLAYING, false},
    };
    const HRESULT kBroken = HRESULT_FROM_WIN32(ERROR_READ_FAULT);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "event 0x" << std::hex << c.code);
        sink_ = RecordingSink(&graph_);
        Open(L"tone3s.mp3");
        ASSERT_TRUE(SUCCEEDED(graph_.Run()));
        PumpFor(300);
        ComPtr<IMediaEventSink> events;
        ASSERT_NE(graph_.Builder(), nullptr);
        ASSERT_TRUE(SUCCEEDED(graph_.Builder()->QueryInterface(IID_IMediaEventSink, events.PutVoid())));
        BSTR description = c.code == EC_ERRORABORTEX ? SysAllocString(L"decoder gave up") : nullptr;
        ASSERT_TRUE(SUCCEEDED(events->Notify(c.code, static_cast<LONG_PTR>(kBroken),
                                             reinterpret_cast<LONG_PTR>(description))));
        events.Reset();
        // Well before the title's own end at 3 s.
        const bool ended = PumpUntil([&] { return sink_.ended > 0; }, 1200);
        EXPECT_EQ(ended, c.ends);
        if (c.ends) {
            EXPECT_EQ(sink_.failing, 1);
            EXPECT_EQ(sink_.ending, 0);  // what played is not the title's length
            EXPECT_EQ(sink_.failedCode, c.code);
            EXPECT_EQ(sink_.failedResult, kBroken);
            EXPECT_TRUE(sink_.builtAtEnding);
            EXPECT_FALSE(sink_.builtAtEnded);
            EXPECT_FALSE(graph_.Built());
        } else {
            EXPECT_EQ(sink_.failing, 0);
            EXPECT_EQ(graph_.State(), kGraphRunning);
        }
        graph_.ReleaseGraph();
    }
    EXPECT_EQ(boxes_.Count(), 0u) << ShownTexts();  // the owner tells the user, not the graph
}

TEST(GraphWithoutCom, FirstStepFailsAndIsReported) {
    // A thread that never initialised COM cannot create the graph.
    MessageBoxCapture boxes;
    HRESULT hr = S_OK;
    bool built = true;
    std::thread worker([&] {
        PlaybackGraph graph;
        hr = graph.BuildGraph();
        built = graph.Built();
        EXPECT_EQ(graph.State(), kGraphStopped);
        EXPECT_EQ(graph.Position(), 0);
    });
    worker.join();
    EXPECT_TRUE(FAILED(hr));
    EXPECT_FALSE(built);
    auto shown = boxes.Boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, L"IID_IGraphBuilder failed");
    EXPECT_EQ(shown[0].caption, L"Error");
    EXPECT_EQ(shown[0].type, static_cast<UINT>(MB_OK));
}

// Nothing to fit: a title whose picture size cannot be read (it has none) shown in a video
// window, and a video in a window sized to nothing. Neither is an error the user must answer,
// and the picture comes back where it belongs when the window does.
TEST_F(GraphTest, FittingWithoutAPictureSizeOrWithoutRoom) {
    HWND target = CreateHostWindow(L"video target");
    ShowWindow(target, SW_SHOW);
    graph_.SetVideoTarget(target);
    Open(L"tone3s.mp3");
    EXPECT_EQ(graph_.DetectVideo(), 0);
    EXPECT_EQ(graph_.VideoPresent(), 0);
    graph_.FitVideo(target, 0, 0);
    graph_.RepaintVideo();

    Open(L"pattern.avi");
    ASSERT_EQ(graph_.DetectVideo(), 1);
    RECT normal = {};
    GetWindowRect(target, &normal);
    for (const SIZE size : {SIZE{0, 0}, SIZE{normal.right - normal.left, normal.bottom - normal.top}}) {
        SCOPED_TRACE(size.cx);
        SetWindowPos(target, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
        RECT client = {}, source, dest, reportedSource = {}, reportedDest = {};
        GetClientRect(target, &client);
        FitVideoRects(320, 240, client.right, client.bottom, 0, 0, &source, &dest);
        graph_.FitVideo(target, 0, 0);
        graph_.RepaintVideo();
        ASSERT_TRUE(SUCCEEDED(graph_.VideoPosition(&reportedSource, &reportedDest)));
        EXPECT_TRUE(EqualRect(&reportedDest, &dest));
    }
    graph_.SetVideoTarget(nullptr);
    DestroyWindow(target);
    EXPECT_EQ(boxes_.Count(), 0u) << ShownTexts();
}
