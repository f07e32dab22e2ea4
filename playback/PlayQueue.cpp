#include "playback/PlayQueue.h"
#include "library/LibraryStore.h"
#include <vector>

namespace {
MediaRecord* AsRecord(LRESULT data) {
    if (data == 0 || data == LB_ERR) return nullptr;
    return reinterpret_cast<MediaRecord*>(data);
}

bool IsGroup(const MediaRecord* record) {
    return (record->entryFlags & kEntryGroup) != 0;
}
}  // namespace

int PlayQueue::Count() const {
    if (!list_) return 0;
    LRESULT n = SendMessageW(list_, LB_GETCOUNT, 0, 0);
    return n == LB_ERR ? 0 : static_cast<int>(n);
}

int PlayQueue::Selected() const {
    if (!list_) return -1;
    LRESULT s = SendMessageW(list_, LB_GETCURSEL, 0, 0);
    return s == LB_ERR ? -1 : static_cast<int>(s);
}

MediaRecord* PlayQueue::RecordAt(int index) const {
    if (!list_) return nullptr;
    return AsRecord(SendMessageW(list_, LB_GETITEMDATA, index, 0));
}

int PlayQueue::Rows() const {
    if (!list_) return 0;
    LRESULT itemHeight = SendMessageW(list_, LB_GETITEMHEIGHT, 0, 0);
    if (itemHeight <= 0 || itemHeight == LB_ERR) return 0;
    RECT r = {};
    GetWindowRect(list_, &r);
    return (r.bottom - r.top) / static_cast<int>(itemHeight);
}

void PlayQueue::Score(MediaRecord* record, int delta) {
    if (store_ && record && record != kNoRecord) store_->AddScore(record, delta);
}

void PlayQueue::DeleteRow(int index) {
    SendMessageW(list_, LB_DELETESTRING, index, 0);
}

int PlayQueue::InsertRow(int index, const wchar_t* text, MediaRecord* record) {
    LRESULT at = LB_ERR;
    if (text) {
        at = SendMessageW(list_, LB_INSERTSTRING, index, reinterpret_cast<LPARAM>(text));
        GlobalFree(const_cast<wchar_t*>(text));
    }
    if (at == LB_ERR || at == LB_ERRSPACE) {
        FreeMediaRecord(record);
        return -1;
    }
    SendMessageW(list_, LB_SETITEMDATA, at, reinterpret_cast<LPARAM>(record));
    return static_cast<int>(at);
}

void PlayQueue::InsertCopy(int index, const MediaRecord& copy) {
    // Before the first title there is nothing to repeat.
    if (copy.id == 0 || !store_) return;
    MediaRecord* record = NewMediaRecord();
    if (!record) return;
    *record = copy;
    InsertRow(index, store_->FormatTitleText(record, kCopyRowFlags), record);
}

void PlayQueue::BecomeCurrent(const MediaRecord* record) {
    // A title that never played is no part of what was heard.
    if (current_.id != 0 && !currentFailed_ && store_) store_->AddHistory(&current_);
    current_ = *record;
    currentFailed_ = 0;
}

void PlayQueue::CurrentFailed() {
    if (current_.id == 0 || currentFailed_) return;
    currentFailed_ = 1;
    failed_.push_back(current_);
}

int PlayQueue::GiveBackFailures() {
    const int count = static_cast<int>(failed_.size());
    if (count == 0) return 0;
    current_ = failed_.front();
    currentFailed_ = 1;
    for (int i = 1; i < count; ++i) InsertCopy(i - 1, failed_[i]);
    failed_.clear();
    return count;
}

void PlayQueue::Refill() {
    if (!store_ || !list_) return;
    const int rows = Rows();
    // Picks can fail (empty library, every candidate rejected): five tries per row at most.
    // A pick that adds nothing has already rejected 101 candidates, so the library has no
    // more to offer now; trying on would only hold the screen for seconds (a library smaller
    // than a screenful costs thousands of statements). The next start tries again.
    for (int tries = 0; tries < 5 * rows && Count() < rows; ++tries) {
        const int before = Count();
        store_->PickAutoplayTitle(host_->ShuffleOn() ? 1 : 0, &cursor_, list_);
        if (Count() == before) break;
    }
    const int count = Count();
    const int top = static_cast<int>(SendMessageW(list_, LB_GETTOPINDEX, 0, 0));
    if (count - top < rows) SendMessageW(list_, LB_SETTOPINDEX, count > rows ? count - rows : 0, 0);
    if (count == 0) host_->QueueRanDry();
}

void PlayQueue::StartHeadRow() {
    if (Count() == 0) return;
    // The record leaves the list before the title starts, so nothing that runs meanwhile
    // (a message box's loop included) can free it or see it twice.
    MediaRecord* record = RecordAt(0);
    SendMessageW(list_, LB_SETITEMDATA, 0, 0);
    DeleteRow(0);
    if (record) host_->StartTitle(record, 1);
}

void PlayQueue::Advance(int repeat) {
    MediaRecord copy = current_;
    StartHeadRow();
    if (repeat) InsertCopy(-1, copy);
    Refill();
}

void PlayQueue::EndOfTitle() {
    Advance(host_->RepeatOn());
}

void PlayQueue::EndOfFailedTitle() {
    Advance(0);
}

void PlayQueue::Next() {
    Score(&current_, kScoreNext);
    Advance(host_->RepeatOn());
}

void PlayQueue::StartHead() {
    StartHeadRow();
    Refill();
}

int PlayQueue::DropTitle(int id) {
    int dropped = 0;
    for (int i = Count() - 1; i >= 0; --i) {
        const MediaRecord* record = RecordAt(i);
        if (record && record->id == id) {
            DeleteRow(i);
            ++dropped;
        }
    }
    return dropped;
}

void PlayQueue::Previous() {
    if (!store_) return;
    MediaRecord* previous = store_->PreviousFromHistory(&current_);
    // With nothing earlier in the history the queue and the current title stay as they are.
    if (!previous) return;
    if (current_.id != 0) {
        // The interrupted title goes back to the head of the queue, marked as coming from
        // the history, so it is neither saved with the queue nor added to the history again.
        MediaRecord* copy = NewMediaRecord();
        if (copy) {
            *copy = current_;
            copy->historyPosition = previous->historyPosition + 1;
            InsertRow(0, store_->FormatTitleText(copy, kCopyRowFlags), copy);
        }
    }
    host_->StartTitle(previous, 1);
}

void PlayQueue::PlaySelectedNow() {
    const int selected = Selected();
    if (selected < 0) return;
    const int repeat = host_->RepeatOn();
    MediaRecord copy = current_;
    MediaRecord* record = RecordAt(selected);
    SendMessageW(list_, LB_SETITEMDATA, selected, 0);
    DeleteRow(selected);
    SendMessageW(list_, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    host_->SelectionGone();
    if (record) {
        Score(record, kScorePlayNow);
        host_->StartTitle(record, 1);
        if (repeat) InsertCopy(-1, copy);
    }
    Refill();
}

void PlayQueue::MoveSelectedToHead() {
    const int selected = Selected();
    if (selected < 0) return;
    LRESULT length = SendMessageW(list_, LB_GETTEXTLEN, selected, 0);
    std::vector<wchar_t> text(length == LB_ERR ? 1 : length + 1, L'\0');
    if (length != LB_ERR) SendMessageW(list_, LB_GETTEXT, selected, reinterpret_cast<LPARAM>(text.data()));
    LRESULT data = SendMessageW(list_, LB_GETITEMDATA, selected, 0);
    SendMessageW(list_, LB_SETITEMDATA, selected, 0);
    DeleteRow(selected);
    LRESULT at = SendMessageW(list_, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(text.data()));
    MediaRecord* record = AsRecord(data);
    if (at == LB_ERR || at == LB_ERRSPACE) {
        FreeMediaRecord(record);
    } else {
        SendMessageW(list_, LB_SETITEMDATA, at, data);
        Score(record, kScoreMovedToHead);
    }
    host_->SelectionGone();
    Refill();
}

void PlayQueue::RemoveSelected() {
    const int selected = Selected();
    if (selected >= 0) {
        Score(RecordAt(selected), kScoreRemoved);
        DeleteRow(selected);
        // The row that moved up takes the place, so several rows can be removed in a row.
        if (SendMessageW(list_, LB_SETCURSEL, selected, 0) == LB_ERR) host_->SelectionGone();
    }
    Refill();
}

void PlayQueue::ClearExceptSelected() {
    const int kept = Selected();
    if (kept >= 0) {
        for (int i = 0; i < kept; ++i) {
            Score(RecordAt(0), kScoreCleared);
            DeleteRow(0);
        }
        while (Count() > 1) {
            Score(RecordAt(Count() - 1), kScoreCleared);
            DeleteRow(Count() - 1);
        }
        Score(RecordAt(0), kScoreKept);
    } else {
        while (Count() > 0) {
            Score(RecordAt(Count() - 1), kScoreCleared);
            DeleteRow(Count() - 1);
        }
    }
    SendMessageW(list_, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    host_->SelectionGone();
    Refill();
}

int PlayQueue::Vote(int delta) {
    Score(&current_, delta);
    return current_.rating;
}

int PlayQueue::ExpandGroup(MediaRecord* group, int flags) {
    const int before = Count();
    group->entryFlags = flags;
    if (store_ && list_) store_->ListTitlesMatching(group, list_);
    FreeMediaRecord(group);
    return Count() - before;
}

void PlayQueue::PlayNow(MediaRecord* record) {
    if (!record) return;
    if (IsGroup(record)) {
        // The group's titles go to the head of the queue (in reverse query order) and the
        // first of them starts.
        const int added = ExpandGroup(record, (record->entryFlags & LE_LEVELMASK) | LE_ATTOP);
        for (int i = 0; i < added; ++i) Score(RecordAt(i), kScorePlayNow);
        // A group that matched nothing leaves the queue and the current title alone.
        if (added > 0) StartHead();
        return;
    }
    Score(record, kScorePlayNow);
    host_->StartTitle(record, 1);
    host_->UserPlayed();
}

void PlayQueue::Insert(int index, MediaRecord* record) {
    if (!record) return;
    if (IsGroup(record)) {
        const int added = ExpandGroup(record, (record->entryFlags & LE_LEVELMASK) | LE_ATTOP);
        for (int i = 0; i < added; ++i) Score(RecordAt(i), kScoreQueued);
        return;
    }
    // An index past the end appends instead of failing and losing the title.
    if (index < 0 || index > Count()) index = -1;
    Score(record, kScoreQueued);
    if (!store_) {
        FreeMediaRecord(record);
        return;
    }
    InsertRow(index, store_->FormatEntryText(record), record);
}

void PlayQueue::Add(MediaRecord* record) {
    if (!record) return;
    if (IsGroup(record)) {
        const int before = Count();
        const int added = ExpandGroup(record, record->entryFlags & LE_LEVELMASK);
        for (int i = before; i < before + added; ++i) Score(RecordAt(i), kScoreQueued);
        return;
    }
    Score(record, kScoreQueued);
    if (!store_) {
        FreeMediaRecord(record);
        return;
    }
    InsertRow(-1, store_->FormatEntryText(record), record);
}
