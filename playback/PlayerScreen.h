#pragma once
// The player screen (slot 0, class RVIX_PLYR): transport and queue buttons, the time panel,
// the now-playing texts, the position slider and the play queue. It owns the playback graph
// and the queue logic. Other windows reach it only through the PM_ messages; the main window
// also calls show and SetPaused. User-interface thread only; one per process.
#include "base/Gdiplus.h"
#include "base/Handles.h"
#include "base/Screen.h"
#include "base/Window.h"
#include "playback/FailureRun.h"
#include "playback/PlayQueue.h"
#include "playback/PlaybackGraph.h"
#include "playback/PopupWindow.h"
#include "playback/SaveSchedule.h"
#include <memory>
#include <string>
#include <windows.h>

// Creates the player screen; the main window keeps and deletes it.
Screen* CreatePlayerScreen(SharedContext* context);

class PlayerScreen : public PlayerScreenApi, public GraphEventSink, public QueueHost, public win::WindowHost {
public:
    explicit PlayerScreen(SharedContext* context);
    ~PlayerScreen() override;
    PlayerScreen(const PlayerScreen&) = delete;
    PlayerScreen& operator=(const PlayerScreen&) = delete;

    void show(int flag) override;
    // Pauses a running title (true) or runs it (false); the transport latches follow.
    void SetPaused(int pause) override;
    int Playing() override;

    HWND Window() const { return window_; }
    PlayQueue& Queue() { return queue_; }
    PlaybackGraph& Graph() { return graph_; }
    const wchar_t* TitleText() const { return titleText_; }
    const wchar_t* AlbumText() const { return albumText_; }
    const wchar_t* ScoreText() const { return scoreText_; }
    // Null until the main window's first picture (PM_FIRSTPICTURE) or a title started by the
    // user, whichever comes first.
    PopupWindow* Popup() const { return popup_.get(); }

    // QueueHost
    void StartTitle(MediaRecord* record, int userStart) override;
    int ShuffleOn() override;
    int RepeatOn() override;
    void SelectionGone() override;
    void QueueRanDry() override;
    void UserPlayed() override;

    // GraphEventSink
    void OnTitleEnding() override;
    void OnTitleFailing(long code, LONG_PTR param1, LONG_PTR param2) override;
    void OnTitleEnded() override;

    // Playback stopped after titles that could not be played and waits for their files.
    int WaitingForFiles() const { return waitingForFiles_; }
    // A drive arrived (WM_DEVICECHANGE, passed on by the main window): if the files playback
    // waits for are back, it goes on where it stopped.
    void DeviceArrived();

    // PM_SAVESTATE / PM_RESTORESTATE
    void SaveState();
    void RestoreState();
    // Writes the resume point when the save schedule says so (see SaveSchedule).
    void SaveWhileRunning();

protected:
    LRESULT OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void CreateDrawingObjects();
    void CreateControls();
    void OnCreate(HWND hwnd);
    void OnSize();
    void OnCommand(WPARAM wParam, LPARAM lParam);
    void OnClick(int id, LPARAM lParam);
    void OnTimer(UINT_PTR id);
    void OnSeek(int value);
    // The remove dialog's answer (PlayerRemove.cpp).
    void OnRemoveResult(int answer, MediaRecord* record);
    // Answer 2: the title's file and row go, and no queue row of it is left.
    void DeleteRemovedTitle(const MediaRecord* record);
    // No title plays any more: votes, remove and video end.
    void ShowTitleGone();
    // The current title could not be played (opened, or read to its end): skip it, or stop
    // after too many in a row. position is where it broke off (0: it never started).
    void TitleUnplayable(LONGLONG position);
    // Starts the next title after one that could not be played (a posted message, so that
    // whatever started the failed one finishes first).
    void SkipFailedTitle();
    // A title plays (it ended, or played long enough): the run of failures is over.
    void TitlePlayed();
    // The run of failures is over: no graph, the first failed title current again, one box.
    void StopForMissingFiles();
    // The box of a stop, once the operation that stopped is done (at most one open).
    void TellStop();
    // Plays on from where the failures stopped playback; quiet: failing again shows no box.
    void ResumeAfterFailures(int quiet);
    // Shows the text of a title that broke off, once a title plays again.
    void TellPendingFailure();
    // A title's file path ("" when it has none).
    std::wstring PathOf(const MediaRecord* record);
    // What the box of a stop says of the failed titles: the current one and the first rows.
    std::wstring StopText(int failed);
    void OnPlayerMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    void DevWarning(WPARAM wParam);
    void ToggleHelp();
    void EndHelp();
    void ToggleRemoveDialog();
    void ShowVote(int delta, int button);
    // The resume point as the player stands now, with the graph state and position given.
    PlayerResumePoint ResumePoint(int state, LONGLONG position);
    // A title started or was restored: the resume point is written as soon as the messages
    // in hand are done (a repeat row or the top-up may still follow the start).
    void RequestSave();

    int Latch(int id) const;
    void SetLatch(int id, int state);
    // The pause latch of the player and of the popup, which always agree.
    void SetPauseLatch(int state);
    // The popup's title text, kept for a popup made later.
    void SetPopupText(const wchar_t* text);
    PopupWindow* BuildPopup();
    void BuildEventWindow();
    void AskForVideoScreen();
    HWND Control(int id) const { return GetDlgItem(window_, id); }

    // Now-playing display: texts, the time panel and the queue rows.
    void ComposeTexts(const MediaRecord* record);
    void PlaceTexts();
    void RefreshTimePanel();
    void RebuildListDrawing();
    void DrawQueueRow(const DRAWITEMSTRUCT* item);
    void PaintEmptyRows(HWND innerList);

    SharedContext* context_;
    LibraryStore* store_;
    int B_, T_, R_;
    HWND window_ = nullptr;
    RECT client_ = {};
    // Before the graph: COM is left only after the graph's objects are released.
    ComScope com_;
    PlaybackGraph graph_;
    PlayQueue queue_;

    GdipPtr<Gdiplus::Graphics> surface_;
    GdipPtr<Gdiplus::SolidBrush> whiteBrush_, lightBrush_, blueBrush_;
    GdipPtr<Gdiplus::Pen> blackPen_;
    GdipPtr<Gdiplus::Font> largeFont_, smallFont_;
    GdipPtr<Gdiplus::Bitmap> stateImages_[3];
    GdipPtr<Gdiplus::Bitmap> panel_;
    GdipPtr<Gdiplus::Graphics> panelGraphics_;

    // Queue rows are drawn on the device context each WM_DRAWITEM brings.
    HWND listWindow_ = nullptr;
    GdipPtr<Gdiplus::SolidBrush> rowBlack_, rowWhite_, rowLight_, rowDark_;
    GdipPtr<Gdiplus::Font> rowFont_;

    wchar_t titleText_[66] = {};
    wchar_t albumText_[66] = {};
    wchar_t scoreText_[30] = {};
    wchar_t path_[2048] = {};
    // Set while a title that broke off is being ended; the text is shown once the next
    // title plays (empty: nothing to tell).
    int titleFailed_ = 0;
    wchar_t failureText_[400] = {};
    FailureRun failures_;
    // Where the first title of a run of failures broke off, to go on from there.
    LONGLONG resumeAt_ = 0;
    LONGLONG brokeOffAt_ = 0;
    // The position the time panel last saw running: where a title was when its reads failed.
    LONGLONG heardUpTo_ = 0;
    int waitingForFiles_ = 0;
    // The user was told of the stop; a retry that a drive's arrival started tells nobody
    // again, a tap on Play does.
    int stopTold_ = 0;
    std::wstring stopText_;

    int helpMode_ = 0;
    HCURSOR savedCursor_ = nullptr;
    HWND helpWindow_ = nullptr;
    HWND removeDialog_ = nullptr;
    std::unique_ptr<PopupWindow> popup_;
    HWND popupWindow_ = nullptr;
    wchar_t popupText_[66] = {};
    int popupPause_ = 0;
    int stateSaved_ = 0;
    SaveSchedule saves_;
    int emptyMessageShown_ = 0;
};
