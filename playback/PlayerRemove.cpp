// The player's part in removing a title: the remove dialog it opens over itself and what it
// does with the dialog's answer.
#include "library/LibraryStore.h"
#include "playback/DeleteTitleFile.h"
#include "playback/PlayerLayout.h"
#include "playback/PlayerScreen.h"
#include "playback/RemoveDialog.h"

using namespace player;

void PlayerScreen::ToggleRemoveDialog() {
    if (removeDialog_) {
        PostMessageW(removeDialog_, WM_CLOSE, 0, 0);
        removeDialog_ = nullptr;
        SetLatch(kIdRemoveDialog, 0);
        SetLatch(kIdNotePad, 0);
        return;
    }
    // The dialog asks about the title playing now; with none there is nothing to ask.
    if (queue_.Current().id == 0) return;
    RegisterRemoveDialogClass(context_->instance);
    RECT screen = {};
    GetWindowRect(window_, &screen);
    const int W = client_.right, H = client_.bottom;
    RemoveDialogArgs args = {B_, store_, &queue_.Current()};
    removeDialog_ = CreateWindowExW(0, kRemoveDialogClass, L"", WS_POPUP | WS_VISIBLE | WS_DLGFRAME,
                                    screen.left + W / 5, screen.top + H / 5, 3 * W / 5, 3 * H / 5, window_, nullptr,
                                    context_->instance, &args);
    if (!removeDialog_) return;
    SetLatch(kIdRemoveDialog, 1);
    SetLatch(kIdNotePad, 2);
}

void PlayerScreen::DeleteRemovedTitle(const MediaRecord* record) {
    wchar_t* path = nullptr;
    if (store_->GetFieldText(record, kFieldFile, &path) <= 1 && path) {
        GlobalFree(path);
        path = nullptr;
    }
    // Its rows leave the queue first, or the advance could start the title again from the very
    // file that is to go.
    queue_.DropTitle(record->id);
    bool keepRow = false;
    if (path) {
        // The graph playing the file holds it open with delete sharing: deleting it then only
        // marks it, and it stays on the disk for as long as the title plays.
        if (graph_.Built() && lstrcmpiW(path_, path) == 0) {
            ShowTitleGone();
            graph_.ReleaseGraph();
        }
        keepRow = !DeleteTitleFile(window_, path);
        GlobalFree(path);
    }
    // A file that could not be deleted keeps its row, so the library still knows it.
    if (!keepRow) store_->DeleteRecord(record);
}

void PlayerScreen::OnRemoveResult(int answer, MediaRecord* record) {
    removeDialog_ = nullptr;
    if (!record) return;
    if (answer == 0) {
        SetLatch(kIdRemoveDialog, 0);
        SetLatch(kIdNotePad, 0);
        return;
    }
    if (answer != 1 && answer != 2) return;
    // The file and its row go before the head row starts, so the top-up cannot pick the title
    // again.
    if (answer == 2 && store_) DeleteRemovedTitle(record);
    queue_.StartHead();
    if (answer == 1 && store_) {
        // The title stays in the library, marked invalid, so it is not picked again.
        record->invalid = 1;
        store_->StoreRecordState(record);
    }
}
