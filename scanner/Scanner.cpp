#include "scanner/Scanner.h"
#include "base/MessageBox.h"
#include "base/Messages.h"
#include "base/Window.h"
#include "library/LibraryStore.h"
#include "scanner/CountReport.h"
#include "scanner/MediaFiles.h"
#include "scanner/ReadAhead.h"
#include "scanner/ScanBatch.h"
#include "scanner/ScanWalk.h"
#include "scanner/SeenFolders.h"
#include <atomic>
#include <cwchar>
#include <deque>

namespace {
constexpr DWORD kStartWaitMs = 1000;
constexpr DWORD kQuitWaitMs = 2500;
constexpr size_t kMaxRequestChars = 260;
constexpr ULONGLONG kPostedLookMs = 10;
constexpr DWORD kReleasePollMs = 10;
const wchar_t kRelayClass[] = L"TdScannerRelay";
}  // namespace

// The start block: shared by the Scanner object and its thread, freed by whichever of the
// two lets go last (the thread may outlive a Scanner that stopped waiting for it).
struct ScannerShared {
    HWND relay = nullptr;         // the thread sends its reports here
    HWND reportWindow = nullptr;  // ... and the relay passes them on to this window
    LibraryStore* store = nullptr;
    std::atomic<long> references{2};
    std::atomic<bool> quitting{false};
    std::atomic<long> pendingRequests{0};
    std::atomic<bool> walking{false};
    // The handshake event is set and cleared under this lock only, so the thread never sets
    // an event the other side has already closed.
    CRITICAL_SECTION handshakeLock;
    HANDLE handshake = nullptr;
    // Held by the thread during every library operation; once storeReleased is set the
    // thread never touches the LibraryStore again.
    CRITICAL_SECTION storeGate;
    bool storeReleased = false;

    ScannerShared() {
        InitializeCriticalSection(&handshakeLock);
        InitializeCriticalSection(&storeGate);
    }
    virtual ~ScannerShared() {
        DeleteCriticalSection(&handshakeLock);
        DeleteCriticalSection(&storeGate);
    }
    void SetHandshake(HANDLE event) {
        EnterCriticalSection(&handshakeLock);
        handshake = event;
        LeaveCriticalSection(&handshakeLock);
    }
    void SignalHandshake() {
        EnterCriticalSection(&handshakeLock);
        if (handshake) SetEvent(handshake);
        LeaveCriticalSection(&handshakeLock);
    }
    void Release() {
        if (--references == 0) delete this;
    }
};

namespace {

// The thread's side of the walk: steps are posted to itself, reports go through the relay,
// files go to the library through the store gate, in batches of several files.
class ThreadHost : public ScanHost, public UnchangedFiles {
public:
    ThreadHost(ScannerShared& shared, std::deque<MSG>& queue, FileReadAhead& files)
        : shared_(shared),
          queue_(queue),
          files_(files),
          batch_(shared.store),
          seen_([this](const std::string& folder, std::vector<SeenFile>& notes) { return ReadNotes(folder, notes); }) {}
    // The walk's own steps stay on this thread: queued here in order with the requests the
    // loop takes from the message queue, instead of a post and a get (both round trips to
    // the server under Wine) for every directory entry.
    void PostStep(UINT message, int level) override {
        MSG step = {};
        step.message = message;
        step.wParam = static_cast<WPARAM>(level);
        queue_.push_back(step);
    }
    // Folders and counts go out as CountReport lets them.
    void Report(UINT message, WPARAM wParam, LPARAM lParam) override {
        // The skipped files' report comes once, after the walk's exact counts: never held.
        if (message != SCN_COUNTS && message != SCN_FOLDER) {
            Send(message, wParam, lParam);
            return;
        }
        const bool due = message == SCN_COUNTS
                             ? counts_.Counted(static_cast<unsigned long>(wParam), static_cast<unsigned long>(lParam))
                             : message == SCN_FOLDER && counts_.Entered(reinterpret_cast<const wchar_t*>(wParam));
        if (due) SendDue();
    }
    // Between two steps: what is held back goes out once the interval has passed.
    void ReportDueCounts() {
        if (counts_.Due()) SendDue();
    }
    // The walk ended or stops for a while: what the screen shows becomes exact.
    void ReportHeldCounts() {
        if (counts_.FolderPending()) SendFolder();
        if (counts_.Pending()) SendCounts();
    }
    // The walk whose counts files lost in a failed commit are taken back from.
    void Follow(ScanWalk* walk) { walk_ = walk; }
    // The counts shown at the end of a walk are those of files the library really holds.
    void WalkEnded() override {
        SettleAndReport();
        seen_.Forget();
    }
    bool Unchanged(const std::wstring& folder, const WIN32_FIND_DATAW& entry) override {
        return seen_.Unchanged(folder, entry);
    }
    // A file listed as it was last seen is looked up first, in the walk's order: a file
    // handled before it may have changed its record (two files of one content share one).
    // It writes nothing, so a commit that fails later takes nothing of it back.
    FileOutcome HandleListedFile(const wchar_t* folder, const WIN32_FIND_DATAW& entry, bool video) override {
        if (seen_.Unchanged(folder, entry)) {
            bool stored = false, committed = false;
            Gated([&] {
                if (shared_.quitting) return;
                batch_.Enter();
                stored = StoredAsListed(shared_.store, folder, entry, video);
                committed = batch_.Checkpoint();
            });
            TakeBackLost();
            if (committed) GiveWay();
            if (stored) return FileOutcome::kUpdated;
        }
        const FileStamp stamp = StampOf(entry);
        return Handle(folder, entry.cFileName, video, &stamp);
    }
    FileOutcome HandleFile(const wchar_t* folder, const wchar_t* name, bool video) override {
        return Handle(folder, name, video, nullptr);
    }
    FileOutcome Handle(const wchar_t* folder, const wchar_t* name, bool video, const FileStamp* stamp) {
        // A batch that is old enough is committed before the file is read, so a slow read
        // does not hold the user side up as well.
        bool committed = false;
        Gated([&] { committed = batch_.Checkpoint(); });
        TakeBackLost();
        if (committed) GiveWay();
        // The file is read outside the gate: only the library operation is held up by it.
        switch (files_.Take(folder, name, video, file_)) {
        case PrepareResult::kReady:
            break;
        case PrepareResult::kEmpty:
            return FileOutcome::kEmpty;
        case PrepareResult::kPathTooLong:
            return FileOutcome::kPathTooLong;
        case PrepareResult::kUnreadable:
            return FileOutcome::kUnreadable;
        }
        FileOutcome outcome = FileOutcome::kNotStored;
        committed = false;
        Gated([&] {
            if (shared_.quitting) return;
            batch_.Enter();
            const int stored = StoreScannedMedia(shared_.store, file_, video, stamp);
            if (stored < 0) outcome = StoreFailure(shared_.store);
            // A full disk rolls the whole transaction back, with the files before this one,
            // also when the file's own last statements then succeed on their own.
            if (batch_.Open() && !shared_.store->ScannerWriteOpen()) batch_.Finish();
            if (stored >= 0) {
                outcome = stored ? FileOutcome::kUpdated : FileOutcome::kAdded;
                batch_.Stored(outcome);
            }
            committed = batch_.Checkpoint();
        });
        TakeBackLost();
        if (committed) GiveWay();
        return outcome;
    }
    void BeforeWaiting() override { SettleAndReport(); }
    // Every box this thread shows, also one from inside the store: the batch is committed
    // first, so the user side can write while the box waits for its answer. A thread being
    // stopped shows none: the operation in hand is being given up, and the program (or at
    // least its library) is going away.
    static bool BeforeBox(void* self) {
        auto* host = static_cast<ThreadHost*>(self);
        if (host->shared_.quitting) return false;
        host->SettleAndReport();
        return true;
    }
    void Collect() {
        ReportHeldCounts();  // a walk in progress pauses here, perhaps for a long time
        seen_.Forget();
        Gated([&] {
            batch_.Finish();
            if (!shared_.quitting && shared_.store) shared_.store->RemoveOrphans();
        });
    }
    // Commits what the batch holds: at the end of a walk and when the thread ends. A store
    // already given back is not touched again; its connection is gone with what it held.
    void Settle() {
        EnterCriticalSection(&shared_.storeGate);
        if (shared_.storeReleased)
            batch_.Abandon();
        else
            batch_.Finish();
        LeaveCriticalSection(&shared_.storeGate);
        TakeBackLost();
    }

private:
    // What the batch holds is committed (or found lost) and the counts shown become exact.
    void SettleAndReport() {
        Settle();
        ReportHeldCounts();
    }
    void TakeBackLost() {
        unsigned long added = 0, updated = 0;
        FileOutcome reason = FileOutcome::kNotStored;
        if (batch_.TakeLost(added, updated, reason) && walk_) walk_->FilesLost(added, updated, reason);
    }
    void Send(UINT message, WPARAM wParam, LPARAM lParam) {
        if (shared_.quitting) return;
        SendMessageW(shared_.relay, message, wParam, lParam);
    }
    void SendCounts() {
        Send(SCN_COUNTS, counts_.Added(), counts_.Updated());
        counts_.Sent();
    }
    void SendFolder() {
        Send(SCN_FOLDER, reinterpret_cast<WPARAM>(counts_.Folder()), 0);
        counts_.FolderSent();
    }
    void SendDue() {
        if (counts_.FolderNext())
            SendFolder();
        else
            SendCounts();
    }

    // After a commit, a user-side statement that has been waiting for the lock goes first:
    // the next batch is not opened while the user side still tries for the lock (it tries
    // every kUserBusyPollMs), for a quarter of a second at most.
    void GiveWay() {
        for (ULONGLONG waited = 0; waited < kScanBatchMs; waited += kUserBusyPollMs) {
            bool waiting = false;
            Gated([&] {
                waiting = !shared_.quitting && shared_.store &&
                          GetTickCount64() - shared_.store->UserBusyAt() <= 4 * kUserBusyPollMs;
            });
            if (!waiting) return;
            Sleep(static_cast<DWORD>(kUserBusyPollMs));
        }
    }

    // Inside the batch: outside a transaction each statement takes and drops the file's lock.
    bool ReadNotes(const std::string& folder, std::vector<SeenFile>& notes) {
        bool read = false;
        Gated([&] {
            if (shared_.quitting || !shared_.store) return;
            batch_.Enter();
            read = shared_.store->ReadSeenFolder(folder.c_str(), notes);
        });
        return read;
    }

    template <typename F>
    void Gated(F work) {
        EnterCriticalSection(&shared_.storeGate);
        if (!shared_.storeReleased) work();
        LeaveCriticalSection(&shared_.storeGate);
    }

    ScannerShared& shared_;
    std::deque<MSG>& queue_;
    FileReadAhead& files_;
    ScanBatch batch_;
    ScannedFile file_;
    CountReport counts_;
    ScanWalk* walk_ = nullptr;
    SeenFolders seen_;
};

// Thread messages that arrive while a message box runs its own loop on this thread would be
// dispatched to no window and lost; the filter keeps them for the thread's own loop.
thread_local std::deque<MSG>* tDeferred = nullptr;

LRESULT CALLBACK KeepThreadMessages(int code, WPARAM wParam, LPARAM lParam) {
    MSG* msg = reinterpret_cast<MSG*>(lParam);
    if (code >= 0 && msg && !msg->hwnd && tDeferred &&
        (msg->message == SCN_ADDFOLDER || msg->message == SCN_COLLECT || msg->message == SCN_DESCEND ||
         msg->message == SCN_NEXTENTRY)) {
        tDeferred->push_back(*msg);
        return TRUE;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

void FreeRequestPath(const MSG& msg) {
    if (msg.message == SCN_ADDFOLDER && msg.lParam) GlobalFree(reinterpret_cast<HGLOBAL>(msg.lParam));
}

DWORD WINAPI ScannerThread(void* param) {
    ScannerShared* shared = static_cast<ScannerShared*>(param);
    MSG msg;
    PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);  // the queue exists from here on
    shared->SignalHandshake();

    std::deque<MSG> deferred;
    tDeferred = &deferred;
    HHOOK filter = SetWindowsHookExW(WH_MSGFILTER, &KeepThreadMessages, nullptr, GetCurrentThreadId());
    {
        FileReadAhead files;
        ThreadHost host(*shared, deferred, files);
        ReadAheadLister lister(files, &host);
        SetThreadMessageBoxGuard(&ThreadHost::BeforeBox, &host);
        ScanWalk walk(host, &lister);
        host.Follow(&walk);
        ULONGLONG lookedAt = GetTickCount64();
        bool quitPosted = false;
        // Requests already made when a walk ended: taken in behind its steps, they belong to
        // it ("Rescan" asks for every folder at once, and a small folder's walk can end
        // before the next request has been looked at).
        long joining = 0;
        // The quit flag is raised before WM_QUIT is posted. Checking it too ends the thread
        // also when a message box's loop took WM_QUIT and posted it again behind the walk's
        // own step messages.
        while (!shared->quitting && !quitPosted) {
            if (!deferred.empty()) {
                // While the walk has steps of its own, what other threads post is taken in
                // every few milliseconds, behind the steps already queued.
                const ULONGLONG now = GetTickCount64();
                if (now - lookedAt >= kPostedLookMs) {
                    lookedAt = now;
                    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                        if (msg.message == WM_QUIT) {
                            quitPosted = true;
                            break;
                        }
                        if (msg.hwnd)
                            DispatchMessageW(&msg);
                        else
                            deferred.push_back(msg);
                    }
                    if (quitPosted) break;
                }
                msg = deferred.front();
                deferred.pop_front();
            } else if (GetMessageW(&msg, nullptr, 0, 0) <= 0) {
                break;
            } else {
                lookedAt = GetTickCount64();
            }
            if (msg.hwnd) {
                DispatchMessageW(&msg);
                continue;
            }
            switch (msg.message) {
            case SCN_DESCEND:
                walk.Descend(static_cast<int>(msg.wParam));
                break;
            case SCN_NEXTENTRY:
                walk.NextEntry(static_cast<int>(msg.wParam));
                break;
            case SCN_ADDFOLDER:
                walk.AddFolder(msg.wParam, reinterpret_cast<wchar_t*>(msg.lParam), joining > 0);
                break;
            case SCN_COLLECT:
                host.Collect();
                break;
            default:
                break;
            }
            // Everything a walk stored is committed before the walk counts as done.
            if (!walk.Busy()) host.Settle();
            host.ReportDueCounts();
            const bool request = msg.message == SCN_ADDFOLDER || msg.message == SCN_COLLECT;
            if (request && joining > 0) --joining;
            if (shared->walking && !walk.Busy()) joining = shared->pendingRequests - (request ? 1 : 0);
            // Busy before the request stops counting as pending, so IsBusy never blinks.
            shared->walking = walk.Busy();
            if (request) --shared->pendingRequests;
        }
        walk.Stop();
        host.Settle();
        shared->walking = false;
        SetThreadMessageBoxGuard(nullptr, nullptr);
    }
    if (filter) UnhookWindowsHookEx(filter);
    tDeferred = nullptr;
    // Requests still queued behind the quit request own their paths.
    for (const MSG& m : deferred) FreeRequestPath(m);
    while (PeekMessageW(&msg, nullptr, SCN_ADDFOLDER, SCN_ADDFOLDER, PM_REMOVE)) FreeRequestPath(msg);
    shared->SignalHandshake();
    shared->Release();
    return 0;
}

// A Scanner without a thread has no one to post to; thread id 0 is never a valid target.
bool PostToThread(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
    return threadId != 0 && PostThreadMessageW(threadId, message, wParam, lParam);
}

HANDLE StartWithCreateThread(LPTHREAD_START_ROUTINE routine, void* param, DWORD* threadId) {
    return CreateThread(nullptr, 0, routine, param, 0, threadId);
}

// Reports arrive here on the user-interface thread and go on to the report window, unless
// the Scanner is being destroyed: then the report window may be half torn down, and the
// report is answered here so the thread can run to its end.
LRESULT CALLBACK RelayProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == SCN_FOLDER || message == SCN_COUNTS || message == SCN_SKIPPED) {
        auto* shared = win::StateOf<ScannerShared>(hwnd);
        if (!shared || shared->quitting || !shared->reportWindow) return 0;
        return SendMessageW(shared->reportWindow, message, wParam, lParam);
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

HWND CreateRelay(ScannerShared* shared) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    win::ClassSpec spec;
    spec.name = kRelayClass;
    spec.proc = &RelayProc;
    win::RegisterWindowClass(instance, spec);
    HWND relay = CreateWindowExW(0, kRelayClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
    if (relay) win::AttachState(relay, shared);
    return relay;
}

}  // namespace

Scanner::Scanner(HWND reportWindow, LibraryStore* store, ScannerThreadStarter starter) {
    shared_ = new ScannerShared;
    shared_->reportWindow = reportWindow;
    shared_->store = store;
    relay_.Reset(CreateRelay(shared_));
    shared_->relay = relay_.Get();
    UniqueHandle started(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    shared_->SetHandshake(started.Get());

    thread_.Reset((starter ? starter : &StartWithCreateThread)(&ScannerThread, shared_, &threadId_));
    if (!thread_) {
        threadId_ = 0;
        relay_.Reset();
        delete shared_;
        shared_ = nullptr;
        ShowMessageBoxW(nullptr, L"Failed to start search engine", L"Tunedeck", MB_ICONERROR);
        return;
    }
    if (WaitForSingleObject(started.Get(), kStartWaitMs) != WAIT_OBJECT_0) {
        ShowMessageBoxW(nullptr, L"Failed to sync search engine", L"Tunedeck", MB_ICONERROR);
        thread_.Reset();  // the thread keeps running and may still answer requests
    } else {
        SetThreadPriority(thread_.Get(), THREAD_PRIORITY_BELOW_NORMAL);
    }
    shared_->SetHandshake(nullptr);
}

Scanner::~Scanner() {
    UniqueHandle stopped(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (shared_) {
        shared_->SetHandshake(stopped.Get());
        shared_->quitting = true;
    }
    if (!PostToThread(threadId_, WM_QUIT, 0, 0))
        ShowMessageBoxW(nullptr, L"PostThreadMessage failed", L"Quit searchthread", MB_ICONERROR);

    // Reports the thread sends meanwhile are answered by the relay without reaching the
    // report window, so a thread that is sending one still gets to its end in time.
    const ULONGLONG deadline = GetTickCount64() + kQuitWaitMs;
    HANDLE event = stopped.Get();
    for (;;) {
        ULONGLONG now = GetTickCount64();
        if (now >= deadline) break;
        DWORD r = MsgWaitForMultipleObjects(1, &event, FALSE, static_cast<DWORD>(deadline - now), QS_SENDMESSAGE);
        if (r != WAIT_OBJECT_0 + 1) break;
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }

    if (shared_) {
        shared_->SetHandshake(nullptr);
        ReleaseStore();
    }
    if (relay_) SetWindowLongPtrW(relay_.Get(), GWLP_USERDATA, 0);
    relay_.Reset();
    if (shared_) {
        shared_->Release();
        shared_ = nullptr;
    }
}

// The program closes the scanner connection soon after this (at teardown, or to delete the
// library), so the thread must be out of the store for good before it returns. A thread that
// has not ended in time may be inside a long operation: a clean-up of a large library, a
// statement waiting out another program's lock, or an error box. Its statements are
// interrupted and its waits cut short until it comes out; an error box ends with the quit
// request. Once out, the thread stops at the gate before any further library operation.
void Scanner::ReleaseStore() {
    LibraryStore* store = shared_->store;
    while (!TryEnterCriticalSection(&shared_->storeGate)) {
        // Again each round: an interrupt reaches only the statement running at that moment.
        if (store) store->InterruptScannerWork();
        if (MsgWaitForMultipleObjects(0, nullptr, FALSE, kReleasePollMs, QS_SENDMESSAGE) == WAIT_OBJECT_0) {
            MSG msg;
            PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        }
    }
    shared_->storeReleased = true;
    // What the thread left open is committed now, while it is kept out.
    if (store) store->ResumeScannerWork();
    LeaveCriticalSection(&shared_->storeGate);
}

void Scanner::RequestFolder(int flag, const wchar_t* path) {
    if (!path || !*path) return;
    size_t length = wcslen(path);
    if (length >= kMaxRequestChars) return;
    HGLOBAL copy = GlobalAlloc(GPTR, (length + 1) * sizeof(wchar_t));
    if (!copy) return;
    wmemcpy(static_cast<wchar_t*>(copy), path, length);
    if (shared_) ++shared_->pendingRequests;
    if (!PostToThread(threadId_, SCN_ADDFOLDER, static_cast<WPARAM>(flag), reinterpret_cast<LPARAM>(copy))) {
        if (shared_) --shared_->pendingRequests;
        GlobalFree(copy);
        ShowMessageBoxW(nullptr, L"PostThreadMessage failed", L"list entry add", MB_ICONERROR);
    }
}

void Scanner::RequestCollect() {
    if (shared_) ++shared_->pendingRequests;
    if (!PostToThread(threadId_, SCN_COLLECT, 0, 0)) {
        if (shared_) --shared_->pendingRequests;
        ShowMessageBoxW(nullptr, L"PostThreadMessage failed", L"GarbageCollection", MB_ICONERROR);
    }
}

bool Scanner::IsBusy() const { return shared_ && (shared_->pendingRequests > 0 || shared_->walking); }
