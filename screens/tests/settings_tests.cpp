// The settings screen with its own Scanner walking real folders of the test's temporary
// folder: options, folders added, removed and rescanned, and the destructive actions.
#include <atomic>
#include <memory>
#include <thread>
#include <vector>
#include "base/Messages.h"
#include "base/Pace.h"
#include "controls/ControlIds.h"
#include "library/tests/DbQuery.h"
#include "scanner/Scanner.h"
#include "screens/ScreenFactories.h"
#include "screens/ScreenIds.h"
#include "screens/SettingsScreen.h"
#include "screens/tests/ScreensTest.h"
#include "tests/support/Picture.h"

namespace {

std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

class SettingsTest : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        screen.reset(static_cast<SettingsScreen*>(CreateSettingsScreen(&context)));
        window = screen->Window();
        screen->show(1);
    }
    void TearDown() override {
        screen.reset();
        ScreenFixture::TearDown();
    }
    // A folder of `count` small MP3 files with content of their own (each its own hash).
    std::string MakeLibrary(const char* name, int count) {
        std::string dir = folder.Path() + "\\" + name;
        CreateDirectoryA(dir.c_str(), nullptr);
        for (int i = 0; i < count; ++i) {
            std::string path = dir + "\\track" + std::to_string(i) + ".mp3";
            HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
            std::string content;
            for (int k = 0; k < 200; ++k) content += std::string(name) + " frame " + std::to_string(i * 7919 + k * 31) + ";";
            DWORD written = 0;
            WriteFile(f, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
            CloseHandle(f);
        }
        return dir;
    }
    void Choose(const std::string& path) {
        std::wstring wide = Wide(path);
        auto* chosen = static_cast<wchar_t*>(GlobalAlloc(GPTR, (wide.size() + 1) * sizeof(wchar_t)));
        wcscpy(chosen, wide.c_str());
        SendMessageW(window, SELDIR_CHOSEN, wide.size() + 1, reinterpret_cast<LPARAM>(chosen));
    }
    int Titles() { return atoi(LibScalar("SELECT COUNT(*) FROM Tmedia WHERE id<>0;").c_str()); }
    int RowIndex(const wchar_t* textOn) {
        int i = 0;
        for (const settings::OptionRow* row = settings::Options(); row->flags; ++row, ++i)
            if (std::wstring(row->textOn) == textOn) return i;
        return -1;
    }
    bool WaitIdle(int ms) {
        return PumpUntil([&] { return !screen->GetScanner()->IsBusy(); }, ms);
    }
    std::unique_ptr<SettingsScreen> screen;
    HWND window = nullptr;
};

TEST_F(SettingsTest, YesNoRowsWriteTheirKeyAndShowTheirText) {
    EXPECT_EQ(main->registered[kSlotSettings], window);
    HWND options = Child(window, kSettingsOptions);
    auto items = Items(options);
    ASSERT_EQ(items.size(), 10u);
    EXPECT_EQ(items[0], L"No popup window for next song");  // an empty configuration reads 0
    EXPECT_EQ(Latch(window, kSettingsOn), kLatchDisabled);

    Select(window, kSettingsOptions, 4);
    EXPECT_EQ(Latch(window, kSettingsOn), kLatchNormal);
    EXPECT_EQ(Latch(window, kSettingsOff), kLatchDisabled);
    Click(window, kSettingsOn);
    EXPECT_EQ(store->GetConfigBool("SearchLimit"), 1);
    EXPECT_EQ(Items(options)[4], L"Searching starts at 3 characters");
    EXPECT_EQ(SendMessageW(options, LB_GETCURSEL, 0, 0), 4);
    EXPECT_EQ(Latch(window, kSettingsOn), kLatchDisabled);
    EXPECT_EQ(Latch(window, kSettingsOff), kLatchNormal);
    Click(window, kSettingsOff);
    EXPECT_EQ(Text(Child(window, kSettingsOff)), L"OFF");
    EXPECT_EQ(store->GetConfigBool("SearchLimit"), 0);
    EXPECT_EQ(Items(options)[4], L"Searching is not restricted");

    // Changed elsewhere: the next show lists the new value, with the selection kept.
    store->SetConfigBool("OnScreenKeyboard", 1);
    screen->show(1);
    EXPECT_EQ(Items(options)[3], L"On screen keyboard is enabled");
    EXPECT_EQ(SendMessageW(options, LB_GETCURSEL, 0, 0), 4);

    // The spectrum row is shown only.
    store->SetConfigBool("Spectrum", 1);
    Select(window, kSettingsOptions, 5);
    EXPECT_EQ(Latch(window, kSettingsOn), kLatchDisabled);
    EXPECT_EQ(Latch(window, kSettingsOff), kLatchDisabled);
    Click(window, kSettingsOff);
    EXPECT_EQ(store->GetConfigBool("Spectrum"), 1);
    EXPECT_EQ(boxes.Count(), 0u);
}

// The description box at the car screens' sizes, every option selected after the one before it:
// no part of a line that does not fit at the box's bottom, and nothing of a longer description
// left below the box.
TEST_F(SettingsTest, DescriptionsStayInsideTheirBox) {
    const struct {
        int B, width, height;
    } cases[] = {{48, 512, 384}, {60, 800, 480}, {75, 1024, 600}};
    const COLORREF white = RGB(255, 255, 255), panel = RGB(200, 255, 200);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << ", B = " << c.B);
        screen.reset();
        context.unitB = c.B;
        SetWindowPos(main->Window(), nullptr, 0, 0, c.width, c.height, SWP_NOZORDER | SWP_NOACTIVATE);
        screen.reset(static_cast<SettingsScreen*>(CreateSettingsScreen(&context)));
        window = screen->Window();
        screen->show(1);
        PumpPending();
        RECT client = {};
        GetClientRect(window, &client);
        const settings::Box box = settings::ComputeLayout(client.right, client.bottom, c.B).description;
        int row = 0;
        for (const settings::OptionRow* option = settings::Options(); option->flags; ++option, ++row) {
            SCOPED_TRACE(testing::Message() << "option " << row);
            Select(window, kSettingsOptions, row);
            PumpPending();
            const WindowPicture shown(window);
            EXPECT_GT(shown.CountOther(RECT{box.x + 1, box.y + 1, box.x + box.w, box.y + box.h}, white), 20)
                << "no description drawn";
            // The text's own rectangle ends two rows above the box's bottom line. A line cut there
            // leaves ink on that last row; the descenders of the last whole line end above it.
            EXPECT_EQ(shown.CountOther(RECT{box.x + 1, box.y + box.h - 2, box.x + box.w, box.y + box.h}, white), 0)
                << "part of a line at the box's bottom";
            EXPECT_EQ(shown.CountOther(RECT{box.x, box.y + box.h + 1, box.x + box.w, client.bottom / 2}, panel), 0)
                << "text below the box";
        }
    }
}

TEST_F(SettingsTest, AddedFolderIsScannedWithCountsAndNotAddedTwice) {
    std::string lib = MakeLibrary("Lib", 12);
    Choose(lib);
    EXPECT_EQ(Items(Child(window, kSettingsFolders)), std::vector<std::wstring>{Wide(lib)});
    EXPECT_EQ(LibScalar("SELECT val FROM Troot;"), lib);
    ASSERT_TRUE(WaitIdle(20000));
    EXPECT_EQ(Titles(), 12);
    EXPECT_EQ(screen->StatusLine().substr(0, 27), L"12 files added, 0 updated\n\r");

    Choose(lib);
    PumpFor(100);
    EXPECT_EQ(Items(Child(window, kSettingsFolders)).size(), 1u);
    EXPECT_FALSE(screen->GetScanner()->IsBusy());

    // A rescan finds every file again; a folder that vanished meanwhile is skipped.
    std::string gone = MakeLibrary("Gone", 2);
    Choose(gone);
    ASSERT_TRUE(WaitIdle(20000));
    for (int i = 0; i < 2; ++i) DeleteFileA((gone + "\\track" + std::to_string(i) + ".mp3").c_str());
    RemoveDirectoryA(gone.c_str());
    Click(window, kSettingsRescan);
    ASSERT_TRUE(WaitIdle(20000));
    // The walk went on past it: every file of the folder still there was seen again.
    EXPECT_EQ(screen->StatusLine().substr(0, 27), L"0 files added, 12 updated\n\r");
    EXPECT_EQ(Titles(), 14);
    EXPECT_EQ(boxes.Count(), 0u);
}

// While the Scanner walks, its reports come from its own thread faster than the screen
// refreshes (a folder every millisecond or two), and it waits for each to be handled. The
// status line is drawn at most once per refresh, and it ends showing the last report, as a
// full repaint draws it.
TEST_F(SettingsTest, ReportsFasterThanTheScreenRefreshesShareDrawingsAndEndWithTheLast) {
    PumpPending();
    auto statusPixels = [&] {
        RECT client = {};
        GetClientRect(window, &client);
        const settings::Box box = settings::ComputeLayout(client.right, client.bottom, context.unitB).status;
        const WindowPicture shown(window);
        std::vector<COLORREF> pixels;
        for (int y = box.y; y < box.y + box.h; ++y)
            for (int x = box.x; x < box.x + box.w; ++x) pixels.push_back(shown.At(x, y));
        return pixels;
    };
    const std::vector<COLORREF> before = statusPixels();
    const int drawsBefore = screen->StatusDraws();
    const std::wstring folder = L"C:\\Music\\Rock";
    std::atomic<bool> sent{false};
    const ULONGLONG start = MicrosecondClock();
    std::thread scanner([&] {
        for (unsigned long i = 1; i <= 300; ++i) {
            if (i % 10 == 0) SendMessageW(window, SCN_FOLDER, reinterpret_cast<WPARAM>(folder.c_str()), 0);
            SendMessageW(window, SCN_COUNTS, i, 0);
        }
        sent = true;
    });
    const bool done = PumpUntil([&] { return sent.load(); }, 60000);
    scanner.join();
    ASSERT_TRUE(done);
    const ULONGLONG elapsedUs = MicrosecondClock() - start;
    PumpFor(100);  // the last report's drawing, held back to the end of its interval
    const int draws = screen->StatusDraws() - drawsBefore;
    EXPECT_GE(draws, 1);
    EXPECT_LE(draws, static_cast<int>(elapsedUs / kFrameUs) + 2) << "330 reports in " << elapsedUs / 1000 << " ms";
    EXPECT_EQ(screen->StatusLine(), L"300 files added, 0 updated\n\rC:\\Music\\Rock");
    // The end of the walk: what it skipped, until the next request starts the counts again.
    SendMessageW(window, SCN_SKIPPED, 2, static_cast<LPARAM>(FileOutcome::kUnreadable));
    EXPECT_EQ(screen->StatusLine(), L"300 files added, 0 updated, 2 skipped (unreadable)\n\rC:\\Music\\Rock");
    SendMessageW(window, SCN_COUNTS, 0, 0);
    EXPECT_EQ(screen->StatusLine(), L"0 files added, 0 updated\n\rC:\\Music\\Rock");
    SendMessageW(window, SCN_COUNTS, 300, 0);
    PumpFor(100);
    const std::vector<COLORREF> shown = statusPixels();
    EXPECT_NE(shown, before) << "the reports were not drawn";
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(statusPixels(), shown) << "the status line shown is not the last report's";
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(SettingsTest, RemovingAFolderDropsItsRootAndDisablesTheButton) {
    std::string a = MakeLibrary("A", 1), b = MakeLibrary("B", 1);
    Choose(b);
    Choose(a);
    ASSERT_TRUE(WaitIdle(20000));
    EXPECT_EQ(Latch(window, kSettingsRemoveFolder), kLatchDisabled);
    Select(window, kSettingsFolders, 0);  // sorted: A first
    EXPECT_EQ(Latch(window, kSettingsRemoveFolder), kLatchNormal);
    Click(window, kSettingsRemoveFolder);
    EXPECT_EQ(Items(Child(window, kSettingsFolders)), std::vector<std::wstring>{Wide(b)});
    EXPECT_EQ(LibScalar("SELECT COUNT(*) FROM Troot;"), "1");
    EXPECT_EQ(Latch(window, kSettingsRemoveFolder), kLatchDisabled);
    // Its titles stay until the clean-up, which drops them.
    EXPECT_EQ(Titles(), 2);
    Select(window, kSettingsOptions, RowIndex(L"Clean database"));
    EXPECT_EQ(Text(Child(window, kSettingsOn)), L"OK");
    Click(window, kSettingsOn);
    ASSERT_TRUE(WaitIdle(20000));
    EXPECT_EQ(Titles(), 1);
}

TEST_F(SettingsTest, FolderTheLibraryCouldNotRemoveStaysListed) {
    std::string a = MakeLibrary("A", 1);
    Choose(a);
    ASSERT_TRUE(WaitIdle(20000));
    OtherConnection db(store->LibraryPath());
    ASSERT_EQ(sqlite3_exec(db.Get(), "CREATE TRIGGER Tkeep BEFORE DELETE ON Troot BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    Select(window, kSettingsFolders, 0);
    Click(window, kSettingsRemoveFolder);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].Text8(), "disk I/O error");
    // The list says what the library holds.
    EXPECT_EQ(Items(Child(window, kSettingsFolders)), std::vector<std::wstring>{Wide(a)});
    EXPECT_EQ(LibScalar("SELECT val FROM Troot;"), a);
}

TEST_F(SettingsTest, DeleteDatabaseAsksAndStopsARunningScanFirst) {
    // Asked at once: on a fast machine the walk of a small folder is over before the first of
    // its titles is committed.
    std::string lib = MakeLibrary("Big", 1000);
    Choose(lib);
    Select(window, kSettingsOptions, RowIndex(L"Delete database"));

    boxes.SetAnswer(IDNO);
    Click(window, kSettingsOn);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, L"Are you really sure?");
    EXPECT_EQ(boxes.Boxes()[0].text, L"Delete database");
    EXPECT_EQ(Latch(window, kSettingsOn), kLatchNormal);
    EXPECT_TRUE(screen->GetScanner()->IsBusy());

    boxes.SetAnswer(IDYES);
    Click(window, kSettingsOn);
    EXPECT_EQ(Latch(window, kSettingsOn), kLatchDisabled);
    PumpFor(500);
    // An empty library: no title of the interrupted walk came in after the deletion.
    EXPECT_EQ(Titles(), 0);
    EXPECT_EQ(LibScalar("SELECT COUNT(*) FROM Troot;"), "0");
    EXPECT_GT(atoi(LibScalar("SELECT COUNT(*) FROM Tgenre;").c_str()), 100);
    // The folder is still listed; a rescan walks it into the new library.
    EXPECT_EQ(Items(Child(window, kSettingsFolders)).size(), 1u);
    Click(window, kSettingsRescan);
    ASSERT_TRUE(WaitIdle(60000));
    EXPECT_EQ(Titles(), 1000);
    EXPECT_EQ(boxes.Count(), 2u);
}

TEST_F(SettingsTest, DeleteConfigurationBringsBackDefaults) {
    store->SetConfigBool("Popup", 1);
    Select(window, kSettingsOptions, RowIndex(L"Delete player configuration"));
    boxes.SetAnswer(IDYES);
    Click(window, kSettingsOn);
    EXPECT_EQ(store->GetConfigBool("Popup"), 0);
    screen->show(1);
    EXPECT_EQ(Items(Child(window, kSettingsOptions))[0], L"No popup window for next song");
}

TEST_F(SettingsTest, CloseButtonClosesTheMainWindow) {
    Click(window, kSettingsQuit);
    PumpFor(50);
    EXPECT_EQ(main->closes, 1);
}

}  // namespace
