#pragma once
// What plays next: the play queue held in the player's list box (one MediaRecord per row as
// item data, owned by the list), the current title, the autoplay top-up, the queue commands
// and the score each user action gives. User-interface thread only.
//
// Ownership: a row's record belongs to the list, whose owner frees it on WM_DELETEITEM unless
// the item data is 0 or -1. To take a record out of the list, its item data is set to 0 first.
#include "library/MediaRecord.h"
#include <windows.h>
#include <vector>

class LibraryStore;

// Score changes of the user's actions.
enum ScoreDelta {
    kScoreNext = -1,
    kScoreThumbDown = -5,
    kScoreThumbUp = +5,
    kScorePlayNow = +3,
    kScoreQueued = +2,
    kScoreMovedToHead = +2,
    kScoreRemoved = -3,
    kScoreCleared = -2,
    kScoreKept = +2,
};

// The title texts of rows made from the current title (Repeat, Previous): artist - title.
constexpr int kCopyRowFlags = LE_ARTIST | LE_TITLE;
// Entry flag of a record from a library screen that stands for a group of titles (an album,
// an artist, a genre ...) rather than one title.
constexpr int kEntryGroup = 0x0004;
// The list-box error value, which also stands for "no record" in item data.
const MediaRecord* const kNoRecord = reinterpret_cast<const MediaRecord*>(static_cast<LONG_PTR>(-1));

// What the queue asks of the player.
class QueueHost {
public:
    virtual ~QueueHost() = default;
    // Makes record the current title (BecomeCurrent) and plays it; takes ownership.
    virtual void StartTitle(MediaRecord* record, int userStart) = 0;
    virtual int ShuffleOn() = 0;
    virtual int RepeatOn() = 0;
    // No row is selected any more: the row commands are disabled.
    virtual void SelectionGone() = 0;
    // The queue is empty after a top-up: the library may be empty.
    virtual void QueueRanDry() = 0;
    // The user started a single title: the player becomes the sound source.
    virtual void UserPlayed() = 0;
};

class PlayQueue {
public:
    PlayQueue(LibraryStore* store, QueueHost* host) : store_(store), host_(host) {}
    virtual ~PlayQueue() = default;
    PlayQueue(const PlayQueue&) = delete;
    PlayQueue& operator=(const PlayQueue&) = delete;

    void SetList(HWND list) { list_ = list; }
    HWND List() const { return list_; }

    // The copy of the title being played; id 0 before the first title.
    MediaRecord& Current() { return current_; }
    // StartTitle's bookkeeping: the replaced title goes to the history (unless it could not be
    // played), record becomes current.
    void BecomeCurrent(const MediaRecord* record);
    // The current title could not be played: it stays out of the history, and it is kept with
    // the other titles of the run of failures, so that a stop can give them back.
    void CurrentFailed();
    int CurrentHasFailed() const { return currentFailed_; }
    // A title plays again: the titles that failed before it are gone for good.
    void ForgetFailures() { failed_.clear(); }
    // Playback stops after a run of failures: the first title of the run becomes current again
    // and the others go back to the head of the queue, in their order, so that nothing of the
    // queue is lost and playing on starts where the failures began.
    // Returns how many titles it gave back (the current one and the rows before the rest).
    int GiveBackFailures();

    // Tops the queue up to a screenful with autoplay picks (at most five tries per row).
    void Refill();
    // A screenful: the list window's height over its item height.
    int Rows() const;

    // The current title has ended (its graph is gone): the head row starts.
    void EndOfTitle();
    // The current title broke off: the head row starts, and Repeat does not queue the title
    // again, since it would only break again (alone in the queue, for ever).
    void EndOfFailedTitle();
    void Next();                // 1102: -1 for the current title, then as at its end
    void Previous();            // 1103: back through the history
    void PlaySelectedNow();     // 1109 NOW
    void MoveSelectedToHead();  // 1110 NEXT
    void RemoveSelected();      // 1111
    void ClearExceptSelected(); // 1119
    // 1120/1121: the score of the current title; returns its new score.
    int Vote(int delta);

    // Messages from the library screens; each takes ownership of record (null: nothing).
    void PlayNow(MediaRecord* record);
    void Insert(int index, MediaRecord* record);
    void Add(MediaRecord* record);
    // The remove dialog's answer 1 or 2: the head row starts, as at the end of a title.
    void StartHead();
    // Deletes every row of the title with this id, without a score change; returns how many.
    int DropTitle(int id);

    // List access. A row's record is null for item data 0 or -1.
    int Count() const;
    int Selected() const;
    MediaRecord* RecordAt(int index) const;

private:
    void Advance(int repeat);
    // Starts the head row's record, if it has one, and deletes the head row.
    void StartHeadRow();
    // Inserts a row (index -1 appends); the list takes record, or it is freed on failure.
    int InsertRow(int index, const wchar_t* text, MediaRecord* record);
    // A row for a copy of a title (index -1 appends), made as the player makes its own rows.
    void InsertCopy(int index, const MediaRecord& copy);
    void DeleteRow(int index);
    // Expands a group entry into title rows; returns how many rows it added.
    int ExpandGroup(MediaRecord* group, int flags);
    void Score(MediaRecord* record, int delta);

    LibraryStore* store_ = nullptr;
    QueueHost* host_ = nullptr;
    HWND list_ = nullptr;
    int cursor_ = 0;
    MediaRecord current_ = {};
    int currentFailed_ = 0;
    std::vector<MediaRecord> failed_;
};
