/*
 * Builds and runs the search screen: a keyboard toggle, an edit box, four action buttons, a sorted
 * owner-drawn result list and an on-screen keyboard typing into the edit. Each edit change
 * disables the item buttons and refills the list through LibraryStore::SearchTitles, and a second
 * after a fill a timer asks the store to PrepareSearch. Selecting a result enables Now, Next and
 * Queue, which send a copy of the selected record to the main window; All sends a copy of every
 * row. The list's records are freed on WM_DELETEITEM, so each record sent out is a copy. show
 * rereads the keyboard setting and starts a short timer that fills an empty list.
 */
#include "screens/SearchScreen.h"
#include <vector>
#include "base/Messages.h"
#include "controls/Button.h"
#include "controls/ControlIds.h"
#include "controls/ControlWindow.h"
#include "controls/Draw.h"
#include "library/LibraryStore.h"
#include "screens/ScreenFactories.h"
#include "screens/ScreenIds.h"
#include "screens/ScreenWindow.h"

namespace {
// show starts this timer at 100 ms; WM_TIMER runs the fill when it fires on an empty list.
constexpr UINT_PTR kFirstFillTimer = 1;
// Once the user pauses, the library's texts are read into memory for the next keystrokes.
constexpr UINT_PTR kPrepareTimer = 2;
// Each Fill restarts the same timer id, so while the user keeps typing PrepareSearch keeps being
// pushed back.
constexpr UINT kPrepareAfterMs = 1000;

// Item data 0 (the hint row carries none) and LB_ERR both mean no record; only other values are
// MediaRecord pointers.
bool IsRecord(LRESULT data) { return data != 0 && data != LB_ERR; }
}  // namespace

Screen* CreateSearchScreen(SharedContext* context) {
    return new SearchScreen(context);
}

// When the window cannot be made the constructor returns without controls and show then returns at
// once. With W the client width, X = W/2 and Q = X/4, the keyboard button takes the first B
// pixels, the edit the rest of the left half inset by one pixel, and All, Now, Next and Queue
// split the right half; e.g. W = 801 gives X = 400, Q = 100, and Queue takes 801 - 400 - 300 =
// 101, absorbing the rounding remainder.
SearchScreen::SearchScreen(SharedContext* context) : context_(context), B_(context->unitB) {
    green_.reset(new Gdiplus::SolidBrush(draw::palette::kPanel.Plus()));
    pen_.reset(new Gdiplus::Pen(draw::palette::kBlack.Plus(), 1.0f));
    const ScreenClass screenClass = {RVIX_MDDB_CLASS, CS_HREDRAW | CS_VREDRAW, win::kNoBackground};
    RECT client = {};
    HWND window = CreateScreenWindow(*context_, screenClass, L"", this, &client);
    if (!window) return;
    const int W = client.right, Hs = client.bottom;
    // Read once here; show rereads it so a change made on the settings screen takes effect.
    keyboardFlag_ = context_->store->GetConfigBool("OnScreenKeyboard");
    const int B = B_, X = W / 2, Q = X / 4;
    HINSTANCE instance = context_->instance;
    // The toggle's latch mirrors the flag: 1 while the keyboard is shown.
    ctl::SetLatch(ctl::CreateButton(window, L"", kSearchKeyboardButton, 0, 0, B, B), keyboardFlag_ ? 1 : 0);
    SetButtonIcon(instance, window, kSearchKeyboardButton, kIconKeyboard);
    HWND edit = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE, B + 1, 1, X - B - 2, B - 2, window,
                                reinterpret_cast<HMENU>(kSearchEdit), instance, nullptr);
    editFont_ = draw::MakeGdiFont(24, FW_MEDIUM);
    SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(editFont_.Get()), FALSE);
    // Typing is limited to search::kMaxText characters, the size of the buffer Fill reads the text
    // into.
    SendMessageW(edit, EM_SETLIMITTEXT, search::kMaxText, 0);
    const struct {
        int id, x, w, icon;
    } buttons[] = {
        {kSearchAll, X, Q, kIconAll},
        {kSearchNow, X + Q, Q, kIconNow},
        {kSearchNext, X + 2 * Q, Q, kIconNext},
        {kSearchQueue, X + 3 * Q, W - X - 3 * Q, kIconQueue},
    };
    for (const auto& b : buttons) {
        // All four start disabled: nothing is selected and the list is empty until the first fill.
        ctl::SetLatch(ctl::CreateButton(window, L"", b.id, b.x, 0, b.w, B), kLatchDisabled);
        SetButtonIcon(instance, window, b.id, b.icon);
    }
    // The KV listbox gets 2*B/3 as its creation parameter. With the keyboard shown the list ends
    // 3*B above the bottom, where the keyboard sits, hence Hs - 4*B from its top at B.
    HWND list = CreateWindowExW(
        0, KV_LISTBOX_CLASS, L"", WS_CHILD | WS_VISIBLE | LBS_NOTIFY | LBS_SORT | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, 0,
        B, W, keyboardFlag_ ? Hs - 4 * B : Hs - B, window, reinterpret_cast<HMENU>(kSearchList), instance,
        reinterpret_cast<LPVOID>(static_cast<INT_PTR>(2 * B / 3)));
    SendMessageW(list, LB_SETITEMHEIGHT, 0, kScreenItemHeight);
    keyboard_ = CreateWindowExW(0, KV_KEYBOARD_CLASS, L"", WS_CHILD, 0, Hs - 3 * B, W, 3 * B, window, nullptr,
                                instance, nullptr);
    // The keyboard is bound to the edit box here and is created hidden; it is shown only when the
    // flag is set.
    SendMessageW(keyboard_, KVKB_SETTARGET, 0, reinterpret_cast<LPARAM>(edit));
    if (keyboardFlag_) ShowWindow(keyboard_, SW_SHOW);
}

// The timers belong to the window, so they are killed before it is destroyed; the graphics object
// is released last.
SearchScreen::~SearchScreen() {
    if (Hwnd()) {
        KillTimer(Hwnd(), kFirstFillTimer);
        KillTimer(Hwnd(), kPrepareTimer);
        DestroyWindow(Hwnd());
    }
    graphics_.reset();
}

// Hiding keeps the list and text as they are. Showing rereads the keyboard setting with GetConfig,
// and only a successful read that differs from the cached flag changes the layout.
void SearchScreen::show(int flag) {
    if (!Hwnd()) return;
    if (!flag) {
        ShowWindow(Hwnd(), SW_HIDE);
        return;
    }
    int stored = 0;
    void* p = &stored;
    if (context_->store->GetConfig("OnScreenKeyboard", &p, kConfigBool) && stored != keyboardFlag_) {
        keyboardFlag_ = stored;
        ApplyKeyboardFlag();
        Layout();
    }
    ShowWindow(Hwnd(), SW_SHOW);
    SendMessageW(Control(kSearchList), WM_ACTIVATE, WA_CLICKACTIVE, 0);
    SetFocus(Control(kSearchEdit));
    // The fill waits for the timer so the window shows first; nextInsert_ restarts at 0, so Next
    // counts its insert positions from 0 again after each showing.
    SetTimer(Hwnd(), kFirstFillTimer, 100, nullptr);
    nextInsert_ = 0;
}

void SearchScreen::ApplyKeyboardFlag() {
    ShowWindow(keyboard_, keyboardFlag_ ? SW_SHOW : SW_HIDE);
    ctl::SetLatch(Control(kSearchKeyboardButton), keyboardFlag_ ? 1 : 0);
}

// Repeats the constructor's geometry for the current client size and recreates graphics_ so that
// it draws on the resized window.
void SearchScreen::Layout() {
    RECT rc;
    GetClientRect(Hwnd(), &rc);
    const int W = rc.right, Hs = rc.bottom, B = B_, X = W / 2, Q = X / 4;
    MoveWindow(Control(kSearchKeyboardButton), 0, 0, B, B, TRUE);
    MoveWindow(Control(kSearchEdit), B + 1, 1, X - B - 2, B - 2, TRUE);
    MoveWindow(Control(kSearchAll), X, 0, Q, B, TRUE);
    MoveWindow(Control(kSearchNow), X + Q, 0, Q, B, TRUE);
    MoveWindow(Control(kSearchNext), X + 2 * Q, 0, Q, B, TRUE);
    MoveWindow(Control(kSearchQueue), X + 3 * Q, 0, W - X - 3 * Q, B, TRUE);
    MoveWindow(keyboard_, 0, Hs - 3 * B, W, 3 * B, TRUE);
    MoveWindow(Control(kSearchList), 0, B, W, keyboardFlag_ ? Hs - 4 * B : Hs - B, TRUE);
    graphics_.reset(new Gdiplus::Graphics(Hwnd()));
    InvalidateRect(Hwnd(), nullptr, FALSE);
}

// Clears the list, then shows the hint row or searches. With SearchLimit on, a text of at most 2
// characters gets only the hint: "ab" shows the hint, "abc" searches; with SearchLimit off even an
// empty text searches.
void SearchScreen::Fill() {
    HWND list = Control(kSearchList);
    const int limit = context_->store->GetConfigBool("SearchLimit");
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    wchar_t text[search::kMaxText + 1] = {};
    GetWindowTextW(Control(kSearchEdit), text, search::kMaxText + 1);
    if (search::ShowsHint(lstrlenW(text), limit)) {
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(search::kHint));
        SetTimer(Hwnd(), kPrepareTimer, kPrepareAfterMs, nullptr);
        return;
    }
    // SetCursor returns the cursor it replaced; when there was none, the arrow is put back
    // instead.
    HCURSOR previous = SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_WAIT)));
    context_->store->SearchTitles(text, list);
    SetCursor(previous ? previous : LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)));
    // Both outcomes restart the prepare timer, so PrepareSearch runs only after a full second
    // without another fill.
    SetTimer(Hwnd(), kPrepareTimer, kPrepareAfterMs, nullptr);
}

// An edit voids the selection, so the three item buttons are disabled before the refill; All is
// enabled afterwards even when the list shows only the hint.
void SearchScreen::OnTextChange() {
    ctl::SetLatch(Control(kSearchNow), kLatchDisabled);
    ctl::SetLatch(Control(kSearchNext), kLatchDisabled);
    ctl::SetLatch(Control(kSearchQueue), kLatchDisabled);
    Fill();
    InvalidateRect(Control(kSearchList), nullptr, TRUE);
    ctl::SetLatch(Control(kSearchAll), kLatchNormal);
}

// Does nothing without a selection. A hint row sends a null record. The message is sent rather
// than posted, so the main window has handled it before the button that was used is disabled.
void SearchScreen::SendSelected(UINT message, WPARAM wParam, int button) {
    HWND list = Control(kSearchList);
    LRESULT index = SendMessageW(list, LB_GETCURSEL, 0, 0);
    if (index == LB_ERR) return;
    LRESULT data = SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(index), 0);
    MediaRecord* copy = IsRecord(data) ? LibraryStore::CopyRecord(reinterpret_cast<MediaRecord*>(data)) : nullptr;
    SendMessageW(context_->mainWindow, message, wParam, reinterpret_cast<LPARAM>(copy));
    ctl::SetLatch(Control(button), kLatchDisabled);
}

void SearchScreen::QueueAll() {
    HWND list = Control(kSearchList);
    // Walks from the last row to the first, inserting each at position 0, so the queue's head ends
    // up in list order: rows A, B, C insert C, then B, then A, giving A, B, C.
    for (LRESULT i = SendMessageW(list, LB_GETCOUNT, 0, 0) - 1; i >= 0; --i) {
        LRESULT data = SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0);
        MediaRecord* copy = IsRecord(data) ? LibraryStore::CopyRecord(reinterpret_cast<MediaRecord*>(data)) : nullptr;
        SendMessageW(context_->mainWindow, PM_QUEUEINSERT, 0, reinterpret_cast<LPARAM>(copy));
    }
    // After queuing everything all four buttons stay disabled until the next selection or edit.
    for (int id : {kSearchAll, kSearchNow, kSearchNext, kSearchQueue}) ctl::SetLatch(Control(id), kLatchDisabled);
}

// The latch is read before ApplyKeyboardFlag changes it: a latched button means the keyboard was
// on, so the flag turns off, and the reverse. The new flag is stored so show and the settings
// screen see it. Only the list is resized; the keyboard keeps its place and is just shown or
// hidden.
void SearchScreen::ToggleKeyboard() {
    const bool latched = SendMessageW(Control(kSearchKeyboardButton), BM_GETCHECK, 0, 0) == 1;
    keyboardFlag_ = latched ? 0 : 1;
    context_->store->SetConfigBool("OnScreenKeyboard", keyboardFlag_);
    ApplyKeyboardFlag();
    RECT rc;
    GetClientRect(Hwnd(), &rc);
    const int Hs = rc.bottom;
    MoveWindow(Control(kSearchList), 0, B_, rc.right, keyboardFlag_ ? Hs - 4 * B_ : Hs - B_, TRUE);
    if (keyboardFlag_) SetFocus(keyboard_);
}

void SearchScreen::OnCommand(int id, int code) {
    switch (id) {
    case kSearchEdit:
        if (code == EN_CHANGE) OnTextChange();
        break;
    case kSearchList:
        if (code == LBN_SELCHANGE)
            for (int b : {kSearchNow, kSearchNext, kSearchQueue}) ctl::SetLatch(Control(b), kLatchNormal);
        break;
    case kSearchNow:
        if (code == BN_CLICKED) SendSelected(PM_PLAYNOW, 0, kSearchNow);
        break;
    case kSearchNext:
        // Only a click with a selection counts: the first Next sends position 0, the following
        // ones 1, 2 and so on, so picks line up in the order chosen.
        if (code == BN_CLICKED && SendMessageW(Control(kSearchList), LB_GETCURSEL, 0, 0) != LB_ERR) {
            SendSelected(PM_QUEUEINSERT, static_cast<WPARAM>(nextInsert_), kSearchNext);
            ++nextInsert_;
        }
        break;
    case kSearchQueue:
        if (code == BN_CLICKED) SendSelected(PM_QUEUEADD, 0, kSearchQueue);
        break;
    case kSearchAll:
        if (code == BN_CLICKED) QueueAll();
        break;
    case kSearchKeyboardButton:
        if (code == BN_CLICKED) ToggleKeyboard();
        break;
    default:
        break;
    }
}

// Paints through graphics_ rather than the paint DC: the whole area in the panel colour, then a
// frame starting at x = B, W - 5*B - 1 wide and B - 1 high.
void SearchScreen::Paint() {
    PAINTSTRUCT ps;
    BeginPaint(Hwnd(), &ps);
    RECT rc;
    GetClientRect(Hwnd(), &rc);
    if (graphics_) {
        graphics_->FillRectangle(green_.get(), 0, 0, static_cast<int>(rc.right), static_cast<int>(rc.bottom));
        graphics_->DrawRectangle(pen_.get(), B_, 0, static_cast<int>(rc.right) - 5 * B_ - 1, B_ - 1);
    }
    EndPaint(Hwnd(), &ps);
    // Every paint hands focus back to the edit box, so typed keys go to the search text.
    SetFocus(Control(kSearchEdit));
}

// WM_CREATE arrives inside CreateWindowExW, before the constructor makes any control, and
// registers this window with the main window for the search slot.
LRESULT SearchScreen::OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE:
        graphics_.reset(new Gdiplus::Graphics(hwnd));
        SendMessageW(context_->mainWindow, AM_REGISTERSCREEN, kSlotSearch, reinterpret_cast<LPARAM>(hwnd));
        return 0;
    case WM_SIZE:
        // WM_SIZE also comes during creation; keyboard_ is created last, so a non-null keyboard_
        // means every control Layout moves exists.
        if (keyboard_) Layout();
        return 0;
    case WM_PAINT:
        Paint();
        return 0;
    case WM_ERASEBKGND:
        // Returning 1 skips erasing, since Paint covers the whole area.
        return 1;
    case WM_TIMER:
        if (wParam == kPrepareTimer) {
            // The prepare timer fires once: it is killed on its first tick.
            KillTimer(hwnd, kPrepareTimer);
            context_->store->PrepareSearch();
        } else if (wParam == kFirstFillTimer && SendMessageW(Control(kSearchList), LB_GETCOUNT, 0, 0) <= 0) {
            KillTimer(hwnd, kFirstFillTimer);
            Fill();
        }
        return 0;
    case WM_COMMAND:
        OnCommand(LOWORD(wParam), HIWORD(wParam));
        return 0;
    case WM_DRAWITEM: {
        auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        // A request with itemID -1 has no row to draw.
        if (!d || d->CtlID != kSearchList || d->itemID == static_cast<UINT>(-1)) return TRUE;
        HWND list = Control(kSearchList);
        wchar_t number[16];
        // Rows are numbered from 1 in their sorted order.
        swprintf(number, 16, L"%u", d->itemID + 1);
        std::wstring text = ListItemText(list, static_cast<int>(d->itemID));
        rows_.DrawItem(*d, B_, false, number, nullptr, text.c_str());
        return TRUE;
    }
    case KVLBN_DRAWEMPTY:
        rows_.DrawFreeRows(reinterpret_cast<HWND>(wParam), B_);
        return 0;
    case WM_DELETEITEM: {
        auto* d = reinterpret_cast<DELETEITEMSTRUCT*>(lParam);
        // Only real record pointers are freed; the hint row's 0 is skipped.
        if (d && IsRecord(static_cast<LRESULT>(d->itemData))) FreeMediaRecord(reinterpret_cast<MediaRecord*>(d->itemData));
        return TRUE;
    }
    case WM_LBUTTONDOWN:
        // Capture keeps the button-up on this window even when the pointer leaves it.
        SetCapture(hwnd);
        return 0;
    case WM_LBUTTONUP:
        ReleaseCapture();
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}
