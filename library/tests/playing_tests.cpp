#include "library/tests/StoreFixture.h"
#include "library/tests/TestList.h"

namespace {

class PlayingTest : public LibraryFixture {
protected:
    std::string Cfg(const std::string& sql) { return Scalar(store.ConfigDb(), sql); }
    Rows CfgRows(const std::string& sql) { return Query(store.ConfigDb(), sql); }
    int Title(const char* title) {
        unsigned long hash = ++hash_;
        EXPECT_EQ(Scan("Band", "Album", title, (std::string("Z:\\m\\") + title + ".mp3").c_str(), hash), 0);
        return IdOfHash(hash);
    }
    unsigned long hash_ = 0;
};

}  // namespace

TEST_F(PlayingTest, QueueSurvivesARestartWithoutHistoryTitlesAndIsRestoredOnce) {
    std::vector<int> ids;
    for (const char* t : {"one", "two", "three", "four", "five"}) ids.push_back(Title(t));
    std::vector<MediaRecordPtr> owned;
    std::vector<MediaRecord*> queue;
    for (int id : ids) {
        owned.emplace_back(store.ReadRecord(id));
        queue.push_back(owned.back().Get());
    }
    queue[1]->historyPosition = 7;  // came from the history
    queue.push_back(nullptr);
    store.SavePlayingList(queue.data());
    EXPECT_EQ(CfgRows("SELECT id FROM Tplaying ORDER BY x;"),
              (Rows{{std::to_string(ids[0])}, {std::to_string(ids[2])}, {std::to_string(ids[3])},
                    {std::to_string(ids[4])}}));
    EXPECT_EQ(boxes.Count(), 0u);

    // The next start, with one title removed from the library in between.
    Sql("DELETE FROM Tmedia WHERE id=" + std::to_string(ids[3]) + ";");
    LibraryStore next(folder.Path().c_str());
    next.OpenAll();
    TestList list;
    next.LoadPlayingList(list.Get());
    EXPECT_EQ(list.Ids(), (std::vector<int>{ids[0], ids[2], ids[4]}));
    EXPECT_EQ(list.Texts(), (std::vector<std::wstring>{L"Band - one", L"Band - three", L"Band - five"}));
    EXPECT_EQ(Scalar(next.ConfigDb(), "SELECT count(*) FROM Tplaying;"), "0");
    TestList again;
    next.LoadPlayingList(again.Get());
    EXPECT_EQ(again.Count(), 0);

    // A second save in the same run replaces the first.
    MediaRecord* shorter[] = {queue[4], queue[0], nullptr};
    next.SavePlayingList(shorter);
    next.SavePlayingList(shorter);
    EXPECT_EQ(Query(next.ConfigDb(), "SELECT id FROM Tplaying ORDER BY x;"),
              (Rows{{std::to_string(ids[4])}, {std::to_string(ids[0])}}));
    EXPECT_EQ(boxes.Count(), 0u);

    // Nothing to save: nothing happens.
    MediaRecord* empty[] = {nullptr};
    next.SavePlayingList(empty);
    next.SavePlayingList(nullptr);
    EXPECT_EQ(Scalar(next.ConfigDb(), "SELECT count(*) FROM Tplaying;"), "2");
}

// The start-up reads the saved queue before the window shows and empties it on file only
// afterwards. A save of the queue in between is the queue on file from then on: the late
// emptying must not take it away, or the next start resumes without a queue.
TEST_F(PlayingTest, AQueueReadAtStartIsEmptiedLaterUnlessASaveReplacedIt) {
    const int one = Title("one"), two = Title("two"), three = Title("three");
    const std::string saved = std::to_string(one) + "," + std::to_string(two);
    const struct {
        const char* what;
        int saveBetween;  // 0 none; 1 the resume point with the queue; 2 without it; 3 the list
        bool closeInstead;  // the store closes before the emptying was asked for
        bool savedKept;  // the queue on file afterwards is the one saved in between, else none
    } cases[] = {
        {"nothing saved in between", 0, false, false},
        {"the resume point wrote the queue", 1, false, true},
        {"the resume point left the queue alone", 2, false, false},
        {"the queue list was saved", 3, false, true},
        {"closed before the emptying", 0, true, false},
        {"closed after a save of the queue", 1, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SaveQueueOnFile({one, two});
        {
            LibraryStore next(folder.Path().c_str());
            next.OpenAll();
            TestList list;
            next.ReadPlayingList(list.Get());
            EXPECT_EQ(list.Ids(), (std::vector<int>{one, two}));
            // Still on file until asked: a power cut now restores it again.
            EXPECT_EQ(QueueOnFile(), saved);
            if (c.saveBetween == 1 || c.saveBetween == 2) {
                PlayerResumePoint point;
                point.media = three;
                point.writeQueue = c.saveBetween == 1;
                if (point.writeQueue) point.queue = {three};
                ASSERT_EQ(next.SavePlayerState(point, true), 1);
            } else if (c.saveBetween == 3) {
                MediaRecordPtr record(next.ReadRecord(three));
                MediaRecord* records[] = {record.Get(), nullptr};
                next.SavePlayingList(records);
            }
            if (!c.closeInstead) next.EmptyReadPlayingList();
        }
        EXPECT_EQ(QueueOnFile(), c.savedKept ? std::to_string(three) : std::string());
    }
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(PlayingTest, HistoryKeepsTheNewestHundred) {
    for (int i = 1; i <= 150; ++i) {
        MediaRecord played = {};
        played.id = 1000 + i;
        store.AddHistory(&played);
    }
    EXPECT_EQ(CfgRows("SELECT COUNT(x), MIN(x), MAX(x), MIN(id), MAX(id), MAX(prev) FROM Thistory;"),
              (Rows{{"100", "51", "150", "1051", "1150", "0"}}));
    // Titles taken from the history are not added again.
    MediaRecord fromHistory = {};
    fromHistory.id = 5;
    fromHistory.historyPosition = 120;
    store.AddHistory(&fromHistory);
    store.AddHistory(nullptr);
    EXPECT_EQ(Cfg("SELECT COUNT(x) || '/' || MAX(x) FROM Thistory;"), "100/150");
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(PlayingTest, SteppingBackWalksTheHistoryToItsOldestKeptRow) {
    std::vector<int> ids;
    for (int i = 0; i < 102; ++i) ids.push_back(Title(("t" + std::to_string(i)).c_str()));
    for (int id : ids) {
        MediaRecord played = {};
        played.id = id;
        store.AddHistory(&played);
    }
    // Rows x = 3 .. 102 remain, holding ids[2] .. ids[101].
    MediaRecordPtr current(store.ReadRecord(ids[0]));
    int steps = 0;
    for (;;) {
        MediaRecordPtr previous(store.PreviousFromHistory(current.Get()));
        if (!previous) break;
        ++steps;
        ASSERT_EQ(previous->id, ids[102 - steps]) << steps;
        ASSERT_EQ(previous->historyPosition, 103 - steps);
        EXPECT_EQ(previous->title, [&] {
            MediaRecordPtr r(store.ReadRecord(ids[102 - steps]));
            return r->title;
        }());
        current = std::move(previous);
    }
    EXPECT_EQ(steps, kHistoryKept);
    // A title that was deleted from the library ends the walk.
    Sql("DELETE FROM Tmedia WHERE id=" + std::to_string(ids[100]) + ";");
    MediaRecordPtr newest(store.PreviousFromHistory(nullptr));
    ASSERT_TRUE(newest);
    EXPECT_EQ(newest->id, ids[101]);
    EXPECT_EQ(store.PreviousFromHistory(newest.Get()), nullptr);
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(PlayingTest, StationsRoundTripInOrderWithAwkwardNames) {
    const wchar_t* names[] = {L"A", L"B", L"C", L"Rock'n'Roll FM", L"\"Quoted\" 100%", L"Caf\u00e9 \u00bd"};
    TestList list(false);
    for (int i = 0; i < 6; ++i) list.Add(names[i], 875 + i);
    store.SaveStations(list.Get());
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(Cfg("SELECT count(*) FROM Tstations;"), "6");

    TestList loaded(false);
    store.LoadStations(loaded.Get());
    ASSERT_EQ(loaded.Count(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(loaded.Text(i), names[i]);
        EXPECT_EQ(loaded.Data(i), 875 + i);
    }
    // Saved again in the same run: the table holds the new list only.
    store.SaveStations(loaded.Get());
    TestList reloaded(false);
    store.LoadStations(reloaded.Get());
    EXPECT_EQ(reloaded.Texts(), (std::vector<std::wstring>(names, names + 6)));
    // An empty list empties the table.
    TestList none(false);
    store.SaveStations(none.Get());
    EXPECT_EQ(Cfg("SELECT count(*) FROM Tstations;"), "0");
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(PlayingTest, WithoutConfigurationNothingHappens) {
    LibraryStore closed((folder.Path() + "\\never-opened").c_str());
    MediaRecord record = {};
    record.id = 1;
    MediaRecord* queue[] = {&record, nullptr};
    TestList list;
    closed.SavePlayingList(queue);
    closed.LoadPlayingList(list.Get());
    closed.AddHistory(&record);
    EXPECT_EQ(closed.PreviousFromHistory(&record), nullptr);
    closed.SaveStations(list.Get());
    closed.LoadStations(list.Get());
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(boxes.Count(), 0u);
    // And with an empty history there is nothing to step back to.
    EXPECT_EQ(store.PreviousFromHistory(nullptr), nullptr);
    EXPECT_EQ(store.PreviousFromHistory(&record), nullptr);
}

// What a broken start leaves behind for the repair.
HANDLE gHolder = INVALID_HANDLE_VALUE;
std::vector<char> gPage;
long gPageAt = 0;

// The saved queue is dropped only once every title of it was read back. A start that cannot
// read the library (not open, or a statement failing) keeps it for the next start. (A library
// found damaged at start is set aside and a new one started: its titles are gone for good.)
TEST_F(PlayingTest, SavedQueueSurvivesAStartThatCouldNotReadIt) {
    struct Case {
        const char* name;
        void (*breakLibrary)(const std::string& folder);
        void (*repairLibrary)(const std::string& folder);
    } cases[] = {
        {"library file held by another program",
         [](const std::string& f) {
             gHolder = CreateFileA((f + "\\Tunedeck.sql").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                   OPEN_EXISTING, 0, nullptr);
             ASSERT_NE(gHolder, INVALID_HANDLE_VALUE);
         },
         [](const std::string&) {
             CloseHandle(gHolder);
             gHolder = INVALID_HANDLE_VALUE;
         }},
        {"titles cannot be read",
         [](const std::string& f) {
             // Tmedia's first page overwritten: the file looks whole until the titles are read.
             const std::string path = f + "\\Tunedeck.sql";
             long page = 0, size = 0;
             {
                 OtherConnection db(path);
                 page = atol(Scalar(db.Get(), "SELECT rootpage FROM sqlite_master WHERE name = 'Tmedia';").c_str());
                 size = atol(Scalar(db.Get(), "PRAGMA page_size;").c_str());
             }
             ASSERT_GT(page, 1);
             gPageAt = (page - 1) * size;
             gPage.assign(static_cast<size_t>(size), 0);
             FILE* file = fopen(path.c_str(), "r+b");
             ASSERT_NE(file, nullptr);
             fseek(file, gPageAt, SEEK_SET);
             ASSERT_EQ(fread(gPage.data(), 1, gPage.size(), file), gPage.size());
             const std::vector<char> garbage(gPage.size(), '\x55');
             fseek(file, gPageAt, SEEK_SET);
             fwrite(garbage.data(), 1, garbage.size(), file);
             fclose(file);
         },
         [](const std::string& f) {
             FILE* file = fopen((f + "\\Tunedeck.sql").c_str(), "r+b");
             ASSERT_NE(file, nullptr);
             fseek(file, gPageAt, SEEK_SET);
             fwrite(gPage.data(), 1, gPage.size(), file);
             fclose(file);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder data;
        std::vector<int> ids;
        {
            LibraryStore first(data.Path().c_str());
            first.OpenAll();
            for (const char* t : {"one", "two", "three"}) {
                ASSERT_EQ(first.StoreScannedFile("Band", "Album", t, 17, 1999, (std::string("Z:\\m\\") + t).c_str(), 1,
                                                 static_cast<unsigned long>(ids.size() + 1)),
                          0);
                ids.push_back(atoi(Scalar(first.UserDb(), "SELECT MAX(id) FROM Tmedia;").c_str()));
            }
            std::vector<MediaRecordPtr> owned;
            std::vector<MediaRecord*> queue;
            for (int id : ids) {
                owned.emplace_back(first.ReadRecord(id));
                queue.push_back(owned.back().Get());
            }
            queue.push_back(nullptr);
            first.SavePlayingList(queue.data());
        }
        ASSERT_EQ(boxes.Count(), 0u);

        c.breakLibrary(data.Path());
        {
            LibraryStore broken(data.Path().c_str());
            broken.OpenAll();
            ASSERT_TRUE(broken.ConfigDb());
            TestList list;
            broken.LoadPlayingList(list.Get());
            EXPECT_EQ(Scalar(broken.ConfigDb(), "SELECT count(*) FROM Tplaying;"), "3");
        }
        EXPECT_GT(boxes.Count(), 0u);  // what went wrong was shown
        boxes.Clear();

        c.repairLibrary(data.Path());
        LibraryStore repaired(data.Path().c_str());
        repaired.OpenAll();
        TestList list;
        repaired.LoadPlayingList(list.Get());
        EXPECT_EQ(list.Ids(), ids);
        EXPECT_EQ(Scalar(repaired.ConfigDb(), "SELECT count(*) FROM Tplaying;"), "0");
        EXPECT_EQ(boxes.Count(), 0u);
    }
}

// A failure while the stations are written leaves the presets saved before, and the next
// save works again.
TEST_F(PlayingTest, FailedStationSaveKeepsTheOldPresets) {
    TestList list(false);
    list.Add(L"Old One", 901);
    list.Add(L"Old Two", 902);
    store.SaveStations(list.Get());
    ASSERT_EQ(Cfg("SELECT count(*) FROM Tstations;"), "2");

    // The file refuses new rows, as a full disk would.
    ASSERT_EQ(sqlite3_exec(store.ConfigDb(),
                           "CREATE TRIGGER Trefuse BEFORE INSERT ON Tstations BEGIN SELECT RAISE(ABORT, 'disk full'); END;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    TestList changed(false);
    changed.Add(L"New", 950);
    store.SaveStations(changed.Get());
    EXPECT_EQ(changed.Count(), 0);
    auto shown = boxes.Boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Text8(), "disk full");
    EXPECT_EQ(CfgRows("SELECT name, channel FROM Tstations ORDER BY x;"), (Rows{{"Old Two", "902"}, {"Old One", "901"}}));
    TestList loaded(false);
    store.LoadStations(loaded.Get());
    EXPECT_EQ(loaded.Texts(), (std::vector<std::wstring>{L"Old One", L"Old Two"}));
    EXPECT_TRUE(sqlite3_get_autocommit(store.ConfigDb()));

    boxes.Clear();
    ASSERT_EQ(sqlite3_exec(store.ConfigDb(), "DROP TRIGGER Trefuse;", nullptr, nullptr, nullptr), SQLITE_OK);
    store.SaveStations(loaded.Get());
    TestList reloaded(false);
    store.LoadStations(reloaded.Get());
    EXPECT_EQ(reloaded.Texts(), (std::vector<std::wstring>{L"Old One", L"Old Two"}));
    EXPECT_EQ(boxes.Count(), 0u);
}
