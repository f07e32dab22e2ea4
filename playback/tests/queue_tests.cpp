#include "library/tests/StoreFixture.h"
#include "playback/PlayQueue.h"
#include "playback/tests/TestSupport.h"
#include <gtest/gtest.h>
#include <vector>

namespace {
constexpr int kItemHeight = 24;

// The player's side of the queue, reduced to what the queue asks: a started title becomes
// current (and is freed, as the player frees it) and is remembered.
class FakeHost : public QueueHost {
public:
    PlayQueue* queue = nullptr;
    std::vector<int> started;
    int shuffle = 0, repeat = 0, selectionGone = 0, ranDry = 0, userPlayed = 0;
    void StartTitle(MediaRecord* record, int) override {
        if (!record) return;
        queue->BecomeCurrent(record);
        started.push_back(record->id);
        FreeMediaRecord(record);
    }
    int ShuffleOn() override { return shuffle; }
    int RepeatOn() override { return repeat; }
    void SelectionGone() override { ++selectionGone; }
    void QueueRanDry() override { ++ranDry; }
    void UserPlayed() override { ++userPlayed; }
};

// The list's owner frees a row's record when the row goes, as the player does.
LRESULT CALLBACK OwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_DELETEITEM) {
        const auto* item = reinterpret_cast<const DELETEITEMSTRUCT*>(lParam);
        if (item->itemData != 0 && item->itemData != static_cast<ULONG_PTR>(-1))
            GlobalFree(reinterpret_cast<HGLOBAL>(item->itemData));
        return TRUE;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// Busy blocks of a record's size on the process heap, where GlobalAlloc takes them from.
int LiveRecordSizedBlocks() {
    int n = 0;
    HANDLE heap = GetProcessHeap();
    HeapLock(heap);
    PROCESS_HEAP_ENTRY entry = {};
    while (HeapWalk(heap, &entry))
        if ((entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) && entry.cbData == sizeof(MediaRecord)) ++n;
    HeapUnlock(heap);
    return n;
}

class QueueTest : public LibraryFixture {
protected:
    void SetUp() override {
        LibraryFixture::SetUp();
        RegisterTestClass(L"TD_QUEUE_OWNER", OwnerProc);
        owner_ = CreateWindowExW(0, L"TD_QUEUE_OWNER", L"", WS_OVERLAPPEDWINDOW, 0, 0, 400, 400, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
        list_ = CreateWindowExW(0, L"LISTBOX", L"", WS_CHILD | LBS_HASSTRINGS | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 0,
                                0, 300, 0, owner_, reinterpret_cast<HMENU>(1115), GetModuleHandleW(nullptr), nullptr);
        SendMessageW(list_, LB_SETITEMHEIGHT, 0, kItemHeight);
        queue_.SetList(list_);
        host_.queue = &queue_;
        // Titles 1-12 are the album "Twelve", 13-30 singles.
        for (int i = 1; i <= 30; ++i) {
            std::string title = "Song " + std::to_string(i);
            std::string path = "C:\\music\\" + std::to_string(i) + ".mp3";
            Scan("Artist", i <= 12 ? "Twelve" : "Singles", title.c_str(), path.c_str(), 1000 + i);
            ASSERT_EQ(IdOfHash(1000 + i), i);
        }
    }
    void TearDown() override {
        DestroyWindow(owner_);
    }
    // A list this many rows high; 0 rows turns the autoplay top-up off.
    void SetRows(int rows) { MoveWindow(list_, 0, 0, 300, rows * kItemHeight, FALSE); }
    // Puts these titles in the queue without scoring them.
    void Fill(std::initializer_list<int> ids) {
        for (int id : ids) queue_.Add(store.ReadRecord(id));
        Sql("UPDATE Tmedia SET rating=0;");
    }
    void Play(int id) { host_.StartTitle(store.ReadRecord(id), 1); }
    std::vector<int> QueueIds() {
        std::vector<int> ids;
        for (int i = 0; i < queue_.Count(); ++i) {
            MediaRecord* r = queue_.RecordAt(i);
            ids.push_back(r ? r->id : -1);
        }
        return ids;
    }
    std::string Text(int row) {
        wchar_t buffer[256] = {};
        SendMessageW(list_, LB_GETTEXT, row, reinterpret_cast<LPARAM>(buffer));
        return NarrowUtf8(buffer);
    }
    int Score(int id) { return atoi(LibScalar("SELECT rating FROM Tmedia WHERE id=" + std::to_string(id)).c_str()); }
    // Every non-zero score, as id -> score.
    std::vector<std::pair<int, int>> Scores() {
        std::vector<std::pair<int, int>> scores;
        for (auto& row : Lib("SELECT id, rating FROM Tmedia WHERE rating<>0 ORDER BY id;"))
            scores.push_back({atoi(row[0].c_str()), atoi(row[1].c_str())});
        return scores;
    }
    void Select(int row) { SendMessageW(list_, LB_SETCURSEL, row, 0); }
    MediaRecord* Group(int albumOf) {
        MediaRecord* group = store.ReadRecord(albumOf);
        MediaRecord filter = {};
        filter.album = group->album;
        filter.entryFlags = kEntryGroup;
        *group = filter;
        return group;
    }

    HWND owner_ = nullptr, list_ = nullptr;
    FakeHost host_;
    PlayQueue queue_{&store, &host_};
};

using Pairs = std::vector<std::pair<int, int>>;
using Ids = std::vector<int>;
}  // namespace

// The row commands on a queue of titles 1-5 while title 10 plays, without autoplay.
TEST_F(QueueTest, RowCommands) {
    struct Case {
        const char* name;
        int selected;  // -1 none
        int repeat;
        void (PlayQueue::*command)();
        Ids queue;
        Ids started;
        Pairs scores;
        int current;
    } const cases[] = {
        {"NOW plays the selected row", 2, 0, &PlayQueue::PlaySelectedNow, {1, 2, 4, 5}, {3}, {{3, 3}}, 3},
        {"NOW without a selection", -1, 0, &PlayQueue::PlaySelectedNow, {1, 2, 3, 4, 5}, {}, {}, 10},
        {"NOW with repeat queues the interrupted title", 2, 1, &PlayQueue::PlaySelectedNow, {1, 2, 4, 5, 10}, {3},
         {{3, 3}}, 3},
        {"NEXT moves the row to the head", 3, 0, &PlayQueue::MoveSelectedToHead, {4, 1, 2, 3, 5}, {}, {{4, 2}}, 10},
        {"NEXT without a selection", -1, 0, &PlayQueue::MoveSelectedToHead, {1, 2, 3, 4, 5}, {}, {}, 10},
        {"remove a row", 1, 0, &PlayQueue::RemoveSelected, {1, 3, 4, 5}, {}, {{2, -3}}, 10},
        {"remove the last row", 4, 0, &PlayQueue::RemoveSelected, {1, 2, 3, 4}, {}, {{5, -3}}, 10},
        {"clear keeps the selected row", 2, 0, &PlayQueue::ClearExceptSelected, {3}, {},
         {{1, -2}, {2, -2}, {3, 2}, {4, -2}, {5, -2}}, 10},
        {"clear without a selection", -1, 0, &PlayQueue::ClearExceptSelected, {}, {},
         {{1, -2}, {2, -2}, {3, -2}, {4, -2}, {5, -2}}, 10},
        {"Next skips and costs the current title 1", -1, 0, &PlayQueue::Next, {2, 3, 4, 5}, {1}, {{10, -1}}, 1},
        {"Next with repeat queues the skipped title", -1, 1, &PlayQueue::Next, {2, 3, 4, 5, 10}, {1}, {{10, -1}},
         1},
        {"the end of a title starts the head", -1, 0, &PlayQueue::EndOfTitle, {2, 3, 4, 5}, {1}, {}, 1},
        {"the end of a title with repeat", -1, 1, &PlayQueue::EndOfTitle, {2, 3, 4, 5, 10}, {1}, {}, 1},
        {"a title that broke off starts the head", -1, 0, &PlayQueue::EndOfFailedTitle, {2, 3, 4, 5}, {1}, {}, 1},
        {"a title that broke off is not repeated", -1, 1, &PlayQueue::EndOfFailedTitle, {2, 3, 4, 5}, {1}, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SendMessageW(list_, LB_RESETCONTENT, 0, 0);
        SetRows(0);
        Fill({1, 2, 3, 4, 5});
        Play(10);
        host_.started.clear();
        host_.repeat = c.repeat;
        Select(c.selected);
        (queue_.*c.command)();
        EXPECT_EQ(QueueIds(), c.queue);
        EXPECT_EQ(host_.started, c.started);
        EXPECT_EQ(Scores(), c.scores);
        EXPECT_EQ(queue_.Current().id, c.current);
        Sql("UPDATE Tmedia SET rating=0;");
    }
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(QueueTest, RemovingSelectsTheRowThatMovesUp) {
    SetRows(0);
    Fill({1, 2, 3, 4});
    Select(1);
    queue_.RemoveSelected();
    EXPECT_EQ(queue_.Selected(), 1);
    queue_.RemoveSelected();
    EXPECT_EQ(QueueIds(), (Ids{1, 4}));
    EXPECT_EQ(queue_.Selected(), 1);
    queue_.RemoveSelected();
    EXPECT_EQ(queue_.Selected(), -1);
    EXPECT_EQ(host_.selectionGone, 1);
    EXPECT_EQ(Scores(), (Pairs{{2, -3}, {3, -3}, {4, -3}}));
}

TEST_F(QueueTest, NextWithAnEmptyQueueKeepsTheTitle) {
    SetRows(0);
    Play(10);
    host_.started.clear();
    queue_.Next();
    EXPECT_EQ(queue_.Current().id, 10);
    EXPECT_TRUE(host_.started.empty());
    EXPECT_EQ(Score(10), -1);
    EXPECT_EQ(host_.ranDry, 1);
    // With repeat the copy becomes the head row, shown as artist - title.
    host_.repeat = 1;
    queue_.Next();
    EXPECT_EQ(QueueIds(), (Ids{10}));
    EXPECT_EQ(Text(0), "Artist - Song 10");
    EXPECT_EQ(Score(10), -2);
}

TEST_F(QueueTest, VotesChangeTheCurrentTitlesScore) {
    SetRows(0);
    Play(7);
    EXPECT_EQ(queue_.Vote(kScoreThumbUp), 5);
    EXPECT_EQ(queue_.Vote(kScoreThumbDown), 0);
    EXPECT_EQ(queue_.Vote(kScoreThumbDown), -5);
    EXPECT_EQ(Score(7), -5);
    EXPECT_EQ(queue_.Current().rating, -5);
}

TEST_F(QueueTest, SingleTitlesFromTheLibraryScreens) {
    SetRows(0);
    Fill({1, 2, 3});
    queue_.Insert(1, store.ReadRecord(20));
    queue_.Insert(99, store.ReadRecord(21));  // past the end: appended, not lost
    queue_.Add(store.ReadRecord(22));
    EXPECT_EQ(QueueIds(), (Ids{1, 20, 2, 3, 21, 22}));
    EXPECT_EQ(Text(1), "Artist - Song 20");
    queue_.PlayNow(store.ReadRecord(25));
    EXPECT_EQ(host_.started, (Ids{25}));
    EXPECT_EQ(host_.userPlayed, 1);
    EXPECT_EQ(Scores(), (Pairs{{20, 2}, {21, 2}, {22, 2}, {25, 3}}));
    // A null record changes nothing.
    queue_.PlayNow(nullptr);
    queue_.Insert(0, nullptr);
    queue_.Add(nullptr);
    EXPECT_EQ(QueueIds().size(), 6u);
}

// An album of 12 titles into a queue of 10 rows.
TEST_F(QueueTest, Groups) {
    struct Case {
        const char* name;
        int message;  // 0 play now, 1 insert, 2 add
        Ids head;     // the first rows afterwards
        size_t rows;
        Ids started;
        int score;  // of each of the album's titles
    } const cases[] = {
        {"play now: the album at the head in reverse order, its first row playing", 0,
         {11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 13}, 21, {12}, 3},
        {"insert: at the head, nothing starts", 1, {12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 13}, 22, {}, 2},
        {"add: appended in query order", 2, {13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 1, 2, 3}, 22, {}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SendMessageW(list_, LB_RESETCONTENT, 0, 0);
        SetRows(0);
        Fill({13, 14, 15, 16, 17, 18, 19, 20, 21, 22});
        host_.started.clear();
        if (c.message == 0) queue_.PlayNow(Group(1));
        if (c.message == 1) queue_.Insert(5, Group(1));
        if (c.message == 2) queue_.Add(Group(1));
        Ids ids = QueueIds();
        EXPECT_EQ(ids.size(), c.rows);
        EXPECT_EQ(Ids(ids.begin(), ids.begin() + c.head.size()), c.head);
        EXPECT_EQ(host_.started, c.started);
        for (int id = 1; id <= 12; ++id) EXPECT_EQ(Score(id), c.score) << "title " << id;
        EXPECT_EQ(Score(13), 0);
        Sql("UPDATE Tmedia SET rating=0;");
    }
    // A group that matches nothing leaves the queue and the current title alone.
    host_.started.clear();
    MediaRecord* nothing = Group(1);
    nothing->album = 9999;
    queue_.PlayNow(nothing);
    EXPECT_TRUE(host_.started.empty());
}

TEST_F(QueueTest, PreviousWalksBackThroughTheHistory) {
    SetRows(0);
    Fill({20, 21});
    Play(1);
    Play(2);
    Play(3);
    host_.started.clear();
    queue_.Previous();
    EXPECT_EQ(queue_.Current().id, 2);
    queue_.Previous();
    EXPECT_EQ(queue_.Current().id, 1);
    EXPECT_EQ(host_.started, (Ids{2, 1}));
    // The interrupted titles wait at the head, newest first, marked as history rows.
    EXPECT_EQ(QueueIds(), (Ids{2, 3, 20, 21}));
    EXPECT_NE(queue_.RecordAt(0)->historyPosition, 0);
    EXPECT_NE(queue_.RecordAt(1)->historyPosition, 0);
    EXPECT_EQ(queue_.RecordAt(2)->historyPosition, 0);
    // Past the oldest title nothing changes and nothing breaks.
    queue_.Previous();
    EXPECT_EQ(queue_.Current().id, 1);
    EXPECT_EQ(QueueIds(), (Ids{2, 3, 20, 21}));
    // Playing on from the queue walks forward again.
    queue_.EndOfTitle();
    EXPECT_EQ(queue_.Current().id, 2);
    EXPECT_EQ(boxes.Count(), 0u);
}

// Titles whose files were not there: none of them is heard, so none goes to the history, and a
// stop gives them back: the first is current again, the others wait at the head in order.
TEST_F(QueueTest, FailedTitlesStayOutOfTheHistoryAndComeBackOnAStop) {
    SetRows(0);
    Fill({2, 3, 4, 5});
    Play(1);
    const auto history = [&] {
        return Scalar(store.ConfigDb(), "SELECT ifnull(group_concat(id), '') FROM (SELECT id FROM Thistory ORDER BY x);");
    };
    queue_.EndOfTitle();  // 1 was heard; 2 fails to open
    queue_.CurrentFailed();
    queue_.EndOfFailedTitle();  // 3 fails as well
    queue_.CurrentFailed();
    queue_.CurrentFailed();  // told twice, kept once
    queue_.EndOfFailedTitle();  // and 4
    queue_.CurrentFailed();
    EXPECT_EQ(history(), "1");
    EXPECT_EQ(QueueIds(), (Ids{5}));
    queue_.GiveBackFailures();
    EXPECT_EQ(queue_.Current().id, 2);
    EXPECT_EQ(QueueIds(), (Ids{3, 4, 5}));
    EXPECT_EQ(Text(0), "Artist - Song 3");
    // Playing on from the stop: the given-back title is still no part of the history.
    host_.StartTitle(store.ReadRecord(2), 1);
    EXPECT_EQ(history(), "1");
    queue_.EndOfTitle();
    EXPECT_EQ(history(), "1,2");
    // A title that played ends a run: what failed before it is not given back later.
    queue_.CurrentFailed();
    queue_.ForgetFailures();
    queue_.GiveBackFailures();
    EXPECT_EQ(queue_.Current().id, 3);
    EXPECT_EQ(QueueIds(), (Ids{4, 5}));
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(QueueTest, AutoplayTopsUpToAScreenful) {
    SetRows(10);
    queue_.Refill();
    EXPECT_EQ(QueueIds(), (Ids{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    queue_.EndOfTitle();
    EXPECT_EQ(host_.started, (Ids{1}));
    EXPECT_EQ(QueueIds(), (Ids{2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    // A queued title is not picked twice; the sequence goes on after the last pick.
    Select(3);
    queue_.RemoveSelected();
    EXPECT_EQ(QueueIds(), (Ids{2, 3, 4, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(host_.ranDry, 0);
}

TEST_F(QueueTest, AnEmptyLibraryLeavesTheQueueEmpty) {
    Sql("DELETE FROM Tmedia WHERE id<>0;");
    SetRows(10);
    queue_.Refill();
    EXPECT_EQ(queue_.Count(), 0);
    EXPECT_EQ(host_.ranDry, 1);
    queue_.EndOfTitle();
    EXPECT_TRUE(host_.started.empty());
}

TEST_F(QueueTest, RecordsAreFreedExactlyOnce) {
    const int before = LiveRecordSizedBlocks();
    {
        SetRows(10);
        queue_.Refill();
        queue_.EndOfTitle();
        host_.repeat = 1;
        queue_.Next();
        Select(2);
        queue_.PlaySelectedNow();
        Select(4);
        queue_.MoveSelectedToHead();
        queue_.PlayNow(Group(1));
        queue_.Add(Group(1));
        queue_.Previous();
        Select(1);
        queue_.ClearExceptSelected();
        queue_.Insert(3, store.ReadRecord(29));
        SendMessageW(list_, LB_RESETCONTENT, 0, 0);
    }
    EXPECT_EQ(LiveRecordSizedBlocks(), before);
}
