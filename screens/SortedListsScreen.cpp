/*
 * Lets the user browse the library by artist, album or title in two lists: the left list holds
 * every entry of the chosen level, and the right list holds what belongs to the left selection.
 * The mode buttons call ChooseMode, which fills the left list and then OnLeftSelected, which
 * refills the right list. The right selection then sets which of Open, Now, Next and Queue are
 * enabled. Both lists keep MediaRecord pointers as item data, which WM_DELETEITEM frees. Play
 * sends a copy to the main window, and nextInsert_ numbers the "next" insertions until the screen
 * is shown again.
 */
#include "screens/SortedListsScreen.h"
#include "base/Messages.h"
#include "controls/Button.h"
#include "controls/ControlIds.h"
#include "controls/ControlWindow.h"
#include "controls/Draw.h"
#include "library/LibraryStore.h"
#include "screens/ScreenFactories.h"
#include "screens/ScreenIds.h"
#include "screens/ScreenWindow.h"

namespace sorted {

// Only the level bits count, so extra flags such as LE_LEVELTEXT do not change the icon; any other
// level gives 0.
int LevelIcon(int entryFlags) {
    switch (entryFlags & LE_LEVELMASK) {
    case LE_TITLE:
        return kIconTitle;
    case LE_ARTIST:
        return kIconArtist;
    case LE_ALBUM:
        return kIconAlbum;
    case LE_FILE:
        return kIconFile;
    default:
        return 0;
    }
}

// Only file entries are cut. For example, "C:\Music\a.mp3" becomes "a.mp3", and a text with no
// backslash is returned whole.
std::wstring ShownText(const std::wstring& text, int entryFlags) {
    if ((entryFlags & LE_LEVELMASK) != LE_FILE) return text;
    size_t slash = text.rfind(L'\\');
    return slash == std::wstring::npos ? text : text.substr(slash + 1);
}

}  // namespace sorted

namespace {
// Same order as icons_, so icons_[i] is the loaded image of kIconNumbers[i].
const int kIconNumbers[4] = {kIconTitle, kIconArtist, kIconAlbum, kIconFile};

// Item data of 0, or the LB_ERR that LB_GETITEMDATA returns on failure, means the row has no
// record; every cast of item data in this file is guarded by this test.
bool IsRecord(LRESULT data) { return data != 0 && data != LB_ERR; }
}  // namespace

Screen* CreateSortedListsScreen(SharedContext* context) {
    return new SortedListsScreen(context);
}

// Takes its unit from context->unitB; the buttons are one unit high and the lists start one unit
// down.
SortedListsScreen::SortedListsScreen(SharedContext* context) : context_(context), B_(context->unitB) {
    green_.reset(new Gdiplus::SolidBrush(draw::palette::kPanel.Plus()));
    // Loads each of the four level icons at 16x16 for the right list's rows.
    for (int i = 0; i < 4; ++i)
        icons_[i].Reset(static_cast<HICON>(
            LoadImageW(context_->instance, MAKEINTRESOURCEW(kIconNumbers[i]), IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR)));
    // Without a class background brush, WM_PAINT alone colours the window.
    const ScreenClass screenClass = {RVIX_SRTD_CLASS, CS_HREDRAW | CS_VREDRAW, win::kNoBackground};
    RECT client = {};
    HWND window = CreateScreenWindow(*context_, screenClass, L"TRAVO Player sorted lists", this, &client);
    // If the window can't be made, no controls are created, and every method that starts with
    // Hwnd() then does nothing.
    if (!window) return;
    const int W = client.right, Hs = client.bottom;
    // The left half (X) holds three mode buttons of width T, and the right half holds four buttons
    // of width Q. With W=800 and B=48: X=400, T=133, Q=100. The last button of each row takes the
    // remainder (400-266=134 for Titles, 800-400-300=100 for Queue), so rounding leaves no gap.
    const int B = B_, X = W / 2, T = X / 3, Q = X / 4;
    HINSTANCE instance = context_->instance;
    // Passed as the creation parameter of both lists; with B=48 it is 32.
    const LPVOID scrollWidth = reinterpret_cast<LPVOID>(static_cast<INT_PTR>(2 * B / 3));
    ctl::CreateButton(window, L"", kSortedArtists, 0, 0, T, B);
    SetButtonIcon(instance, window, kSortedArtists, kIconArtist);
    ctl::CreateButton(window, L"", kSortedAlbums, T, 0, T, B);
    SetButtonIcon(instance, window, kSortedAlbums, kIconAlbum);
    ctl::CreateButton(window, L"", kSortedTitles, 2 * T, 0, X - 2 * T, B);
    SetButtonIcon(instance, window, kSortedTitles, kIconTitle);
    // LBS_SORT makes the left list order its entries by text, whatever order the store adds them
    // in.
    HWND left = CreateWindowExW(0, KV_LISTBOX_CLASS, L"", WS_CHILD | WS_VISIBLE | LBS_NOTIFY | LBS_SORT | LBS_HASSTRINGS,
                                0, B, X, Hs - B, window, reinterpret_cast<HMENU>(kSortedLeft), instance, scrollWidth);
    SendMessageW(left, LB_SETITEMHEIGHT, 0, kScreenItemHeight);
    ctl::CreateButton(window, L"", kSortedOpen, X, 0, Q, B);
    ctl::CreateButton(window, L"", kSortedNow, X + Q, 0, Q, B);
    SetButtonIcon(instance, window, kSortedNow, kIconNow);
    ctl::CreateButton(window, L"", kSortedNext, X + 2 * Q, 0, Q, B);
    SetButtonIcon(instance, window, kSortedNext, kIconNext);
    ctl::CreateButton(window, L"", kSortedQueue, X + 3 * Q, 0, W - X - 3 * Q, B);
    SetButtonIcon(instance, window, kSortedQueue, kIconQueue);
    // The right list is unsorted and owner-drawn, so the store's order of artists, albums, then
    // titles stays, and WM_DRAWITEM paints each row.
    HWND right = CreateWindowExW(0, KV_LISTBOX_CLASS, L"",
                                 WS_CHILD | WS_VISIBLE | LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, X, B, X,
                                 Hs - B, window, reinterpret_cast<HMENU>(kSortedRight), instance, scrollWidth);
    SendMessageW(right, LB_SETITEMHEIGHT, 0, kScreenItemHeight);
}

// The window is destroyed while the object is still whole, and only then is graphics_, which draws
// on it, released.
SortedListsScreen::~SortedListsScreen() {
    if (Hwnd()) DestroyWindow(Hwnd());
    graphics_.reset();
}

// Maps an icon resource number to its loaded handle. Any number not in kIconNumbers, including
// LevelIcon's 0, gives nullptr, so no icon is drawn.
HICON SortedListsScreen::Icon(int number) {
    for (int i = 0; i < 4; ++i)
        if (kIconNumbers[i] == number) return icons_[i].Get();
    return nullptr;
}

void SortedListsScreen::show(int flag) {
    if (!Hwnd()) return;
    if (!flag) {
        ShowWindow(Hwnd(), SW_HIDE);
        return;
    }
    ShowWindow(Hwnd(), SW_SHOW);
    // No mode button checked means the screen has never been filled, so the first show starts in
    // artist mode with playback disabled. Later shows keep the mode and selections.
    bool anyMode = false;
    for (int id : {kSortedArtists, kSortedAlbums, kSortedTitles})
        anyMode = anyMode || SendMessageW(Control(id), BM_GETCHECK, 0, 0) == 1;
    if (!anyMode) {
        ChooseMode(kSortedArtists);
        for (int id : {kSortedNow, kSortedNext, kSortedQueue}) ctl::SetLatch(Control(id), kLatchDisabled);
    }
    // Each show starts a new run of "next" insertions at position 0.
    nextInsert_ = 0;
}

// Repeats the constructor's geometry for the new client size, then remakes graphics_ for the
// resized window.
void SortedListsScreen::Layout() {
    RECT rc;
    GetClientRect(Hwnd(), &rc);
    const int W = rc.right, Hs = rc.bottom, B = B_, X = W / 2, T = X / 3, Q = X / 4;
    MoveWindow(Control(kSortedArtists), 0, 0, T, B, TRUE);
    MoveWindow(Control(kSortedAlbums), T, 0, T, B, TRUE);
    MoveWindow(Control(kSortedTitles), 2 * T, 0, X - 2 * T, B, TRUE);
    MoveWindow(Control(kSortedLeft), 0, B, X, Hs - B, TRUE);
    MoveWindow(Control(kSortedOpen), X, 0, Q, B, TRUE);
    MoveWindow(Control(kSortedNow), X + Q, 0, Q, B, TRUE);
    MoveWindow(Control(kSortedNext), X + 2 * Q, 0, Q, B, TRUE);
    MoveWindow(Control(kSortedQueue), X + 3 * Q, 0, W - X - 3 * Q, B, TRUE);
    MoveWindow(Control(kSortedRight), X, B, X, Hs - B, TRUE);
    graphics_.reset(new Gdiplus::Graphics(Hwnd()));
    InvalidateRect(Hwnd(), nullptr, FALSE);
}

void SortedListsScreen::ChooseMode(int button) {
    // Clicking the mode that is already checked leaves both lists and their selections as they
    // are.
    if (SendMessageW(Control(button), BM_GETCHECK, 0, 0) == 1) return;
    for (int id : {kSortedArtists, kSortedAlbums, kSortedTitles}) ctl::SetLatch(Control(id), id == button ? 1 : 0);
    HWND left = Control(kSortedLeft);
    SendMessageW(left, LB_RESETCONTENT, 0, 0);
    MediaRecord filter = {};
    // Artists and Albums map to their own levels; any other button falls back to titles.
    filter.entryFlags = button == kSortedArtists ? LE_ARTIST : button == kSortedAlbums ? LE_ALBUM : LE_TITLE;
    context_->store->ListLevel(&filter, left);
    // Selects the first entry and fills the right list straight away, because LB_SETCURSEL sends
    // no LBN_SELCHANGE.
    SendMessageW(left, LB_SETCURSEL, 0, 0);
    OnLeftSelected();
}

void SortedListsScreen::OnLeftSelected() {
    // All action buttons start disabled; OnRightSelected enables them again once a row is picked.
    for (int id : {kSortedNow, kSortedNext, kSortedQueue, kSortedOpen}) ctl::SetLatch(Control(id), kLatchDisabled);
    HWND left = Control(kSortedLeft), right = Control(kSortedRight);
    SendMessageW(right, LB_RESETCONTENT, 0, 0);
    LRESULT index = SendMessageW(left, LB_GETCURSEL, 0, 0);
    if (index == LB_ERR) return;
    LRESULT data = SendMessageW(left, LB_GETITEMDATA, static_cast<WPARAM>(index), 0);
    if (!IsRecord(data)) return;
    // Copies the left record as the filter so that changing entryFlags for each query leaves the
    // list's own record untouched.
    MediaRecord filter = *reinterpret_cast<MediaRecord*>(data);
    LibraryStore* store = context_->store;
    // Each level lists the other two levels and then its matching titles into the right list, in
    // that order. The file level and unknown levels leave the right list empty.
    switch (filter.entryFlags & LE_LEVELMASK) {
    case LE_TITLE:
        filter.entryFlags = LE_ARTIST | LE_LEVELTEXT;
        store->ListLevel(&filter, right);
        filter.entryFlags = LE_ALBUM | LE_LEVELTEXT;
        store->ListLevel(&filter, right);
        filter.entryFlags = LE_FILE | LE_LEVELTEXT;
        store->ListTitlesMatching(&filter, right);
        break;
    case LE_ARTIST:
        filter.entryFlags = LE_ALBUM | LE_LEVELTEXT;
        store->ListLevel(&filter, right);
        filter.entryFlags = LE_TITLE | LE_LEVELTEXT;
        filter.invalid = 0;
        store->ListTitlesMatching(&filter, right);
        break;
    case LE_ALBUM:
        filter.entryFlags = LE_ARTIST | LE_LEVELTEXT;
        store->ListLevel(&filter, right);
        filter.entryFlags = LE_TITLE | LE_LEVELTEXT;
        store->ListTitlesMatching(&filter, right);
        break;
    default:
        break;
    }
}

// Returns the record behind the right selection. The pointer is owned by the list, and it is
// nullptr when nothing is selected or the row carries no record.
MediaRecord* SortedListsScreen::SelectedRight() const {
    HWND right = Control(kSortedRight);
    LRESULT index = SendMessageW(right, LB_GETCURSEL, 0, 0);
    if (index == LB_ERR) return nullptr;
    LRESULT data = SendMessageW(right, LB_GETITEMDATA, static_cast<WPARAM>(index), 0);
    return IsRecord(data) ? reinterpret_cast<MediaRecord*>(data) : nullptr;
}

void SortedListsScreen::OnRightSelected() {
    const bool selected = SendMessageW(Control(kSortedRight), LB_GETCURSEL, 0, 0) != LB_ERR;
    MediaRecord* entry = SelectedRight();
    // A selected row without a record leaves the buttons as they are; only a missing selection
    // disables them.
    if (!entry) {
        if (!selected)
            for (int id : {kSortedNow, kSortedNext, kSortedQueue}) ctl::SetLatch(Control(id), kLatchDisabled);
        return;
    }
    const int icon = sorted::LevelIcon(entry->entryFlags);
    SetButtonIcon(context_->instance, Hwnd(), kSortedOpen, icon);
    // An artist can only be opened, and albums and titles can only be played, so the two groups of
    // buttons are enabled opposite to each other.
    const bool artist = (entry->entryFlags & LE_LEVELMASK) == LE_ARTIST;
    ctl::SetLatch(Control(kSortedOpen), artist ? kLatchNormal : kLatchDisabled);
    for (int id : {kSortedNow, kSortedNext, kSortedQueue})
        ctl::SetLatch(Control(id), artist ? kLatchDisabled : kLatchNormal);
}

void SortedListsScreen::OpenArtist() {
    MediaRecord* entry = SelectedRight();
    if (!entry || (entry->entryFlags & LE_LEVELMASK) != LE_ARTIST) return;
    HWND right = Control(kSortedRight);
    // The text is read before the left list is reset, because the reset also frees this right-list
    // record? No, the right list stays; the text is later searched in the refilled left list.
    std::wstring text = ListItemText(right, static_cast<int>(SendMessageW(right, LB_GETCURSEL, 0, 0)));
    // Switches to artist mode by hand instead of through ChooseMode, which would return early if
    // Artists were already checked and would select row 0.
    for (int id : {kSortedArtists, kSortedAlbums, kSortedTitles}) ctl::SetLatch(Control(id), 0);
    HWND left = Control(kSortedLeft);
    SendMessageW(left, LB_RESETCONTENT, 0, 0);
    ctl::SetLatch(Control(kSortedArtists), 1);
    MediaRecord filter = {};
    filter.entryFlags = LE_ARTIST;
    context_->store->ListLevel(&filter, left);
    // A start index of -1 searches the whole list from the top for the first item whose text
    // begins with the artist's, ignoring case; if none is found, the left list stays at its fresh,
    // unselected state.
    LRESULT found = SendMessageW(left, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()));
    if (found == LB_ERR) return;
    SendMessageW(left, LB_SETCURSEL, static_cast<WPARAM>(found), 0);
    SendMessageW(left, LB_SETTOPINDEX, static_cast<WPARAM>(found), 0);
    // LB_SETCURSEL sends no notification, so a posted LBN_SELCHANGE fills the right list once this
    // handler has returned.
    PostMessageW(Hwnd(), WM_COMMAND, MAKEWPARAM(kSortedLeft, LBN_SELCHANGE), reinterpret_cast<LPARAM>(left));
}

void SortedListsScreen::Play(UINT message, int button) {
    MediaRecord* entry = SelectedRight();
    if (!entry) return;
    // Sends a copy so the right list keeps its own record, which it frees on WM_DELETEITEM.
    MediaRecord* copy = LibraryStore::CopyRecord(entry);
    if (!copy) return;
    WPARAM position = 0;
    // Successive "next" insertions get positions 0, 1, 2..., so they keep the order they were
    // picked in.
    if (message == PM_QUEUEINSERT) position = static_cast<WPARAM>(nextInsert_++);
    SendMessageW(context_->mainWindow, message, position, reinterpret_cast<LPARAM>(copy));
    // The used button is disabled until a new right selection enables it, so one click queues an
    // entry only once.
    ctl::SetLatch(Control(button), kLatchDisabled);
}

void SortedListsScreen::OnCommand(int id, int code) {
    switch (id) {
    case kSortedArtists:
    case kSortedAlbums:
    case kSortedTitles:
        if (code == BN_CLICKED) ChooseMode(id);
        break;
    case kSortedLeft:
        if (code == LBN_SELCHANGE) OnLeftSelected();
        break;
    case kSortedRight:
        if (code == LBN_SELCHANGE) OnRightSelected();
        if (code == LBN_DBLCLK) {
            SelectedRight();
            ctl::SetLatch(Control(kSortedNow), kLatchDisabled);
        }
        break;
    case kSortedOpen:
        if (code == BN_CLICKED) OpenArtist();
        break;
    case kSortedNow:
        if (code == BN_CLICKED) Play(PM_PLAYNOW, kSortedNow);
        break;
    case kSortedNext:
        if (code == BN_CLICKED) Play(PM_QUEUEINSERT, kSortedNext);
        break;
    case kSortedQueue:
        if (code == BN_CLICKED) Play(PM_QUEUEADD, kSortedQueue);
        break;
    default:
        break;
    }
}

LRESULT SortedListsScreen::OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE:
        // WM_CREATE arrives during CreateScreenWindow, before any control exists; the screen
        // registers itself with the main window under kSlotSorted.
        graphics_.reset(new Gdiplus::Graphics(hwnd));
        SendMessageW(context_->mainWindow, AM_REGISTERSCREEN, kSlotSorted, reinterpret_cast<LPARAM>(hwnd));
        return 0;
    case WM_SIZE:
        // WM_SIZE can arrive before the right list, the last control made, exists; Layout runs
        // only once the right list is there.
        if (GetDlgItem(hwnd, kSortedRight)) Layout();
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        RECT rc;
        GetClientRect(hwnd, &rc);
        if (graphics_) graphics_->FillRectangle(green_.get(), 0, 0, static_cast<int>(rc.right), static_cast<int>(rc.bottom));
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        // Returns 1 so the background is never erased, because WM_PAINT covers the whole client
        // area.
        return 1;
    case WM_COMMAND:
        OnCommand(LOWORD(wParam), HIWORD(wParam));
        return 0;
    case WM_DRAWITEM: {
        auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        // An itemID of -1 is sent for an empty list with focus; there is no row to paint then.
        if (!d || d->CtlID != kSortedRight || d->itemID == static_cast<UINT>(-1)) return TRUE;
        HWND right = Control(kSortedRight);
        LRESULT data = SendMessageW(right, LB_GETITEMDATA, d->itemID, 0);
        const MediaRecord* entry = IsRecord(data) ? reinterpret_cast<const MediaRecord*>(data) : nullptr;
        const int flags = entry ? entry->entryFlags : 0;
        // Rows with no record are drawn with their plain text and no icon.
        std::wstring text = sorted::ShownText(ListItemText(right, static_cast<int>(d->itemID)), flags);
        rows_.DrawItem(*d, kScreenItemHeight, true, nullptr, entry ? Icon(sorted::LevelIcon(flags)) : nullptr,
                       text.c_str());
        return TRUE;
    }
    case KVLBN_DRAWEMPTY:
        rows_.DrawFreeRows(reinterpret_cast<HWND>(wParam), kScreenItemHeight);
        return 0;
    case WM_DELETEITEM: {
        auto* d = reinterpret_cast<DELETEITEMSTRUCT*>(lParam);
        // Each record leaves with its row, whether through LB_RESETCONTENT or the list's
        // destruction; rows with no record are skipped.
        if (d && IsRecord(static_cast<LRESULT>(d->itemData))) FreeMediaRecord(reinterpret_cast<MediaRecord*>(d->itemData));
        return TRUE;
    }
    case WM_VSCROLL:
        return 0;
    case WM_LBUTTONDOWN:
        SetCapture(hwnd);
        return 0;
    case WM_LBUTTONUP:
        ReleaseCapture();
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}
