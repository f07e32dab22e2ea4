/*
 * Runs the settings screen: an option list built from the settings table, ON/OFF buttons that
 * write its yes/no keys or run its actions, a list of library root folders with add, remove and
 * rescan buttons, and a status line fed by the Scanner. The Scanner reports to this window through
 * SCN_FOLDER, SCN_COUNTS and SCN_SKIPPED; each report updates the cached values and goes through
 * StatusChanged, which paces the drawing with statusPace_, a timer and a posted
 * SETTINGS_DRAWSTATUS. All drawing goes straight through graphics_, recreated for the current
 * window by OnCreate, the constructor and OnSize. ComputeLayout is the one source of geometry for
 * creating, moving and drawing.
 */
#include "screens/SettingsScreen.h"
#include <cwchar>
#include <vector>
#include "base/MessageBox.h"
#include "base/Messages.h"
#include "controls/Button.h"
#include "controls/ControlIds.h"
#include "controls/ControlWindow.h"
#include "controls/Draw.h"
#include "controls/InfoWindows.h"
#include "library/LibraryStore.h"
#include "resources/ResourceIds.h"
#include "scanner/CountReport.h"
#include "scanner/Scanner.h"
#include "screens/FolderScreen.h"
#include "screens/ResultRows.h"
#include "screens/ScreenFactories.h"
#include "screens/ScreenIds.h"
#include "screens/ScreenWindow.h"

namespace settings {

// Builds two lines, the counts ended by LF CR and then the folder. The skipped count appears only
// when nonzero and its reason only when non-empty: 3 added, 1 updated, 2 skipped with no reason
// gives "3 files added, 1 updated, 2 skipped" followed by the break and the folder.
std::wstring StatusText(unsigned long added, unsigned long updated, const wchar_t* folder, unsigned long skipped,
                        const wchar_t* reason) {
    wchar_t counts[128];
    if (skipped == 0)
        swprintf(counts, 128, L"%lu files added, %lu updated\n\r", added, updated);
    else if (reason && *reason)
        swprintf(counts, 128, L"%lu files added, %lu updated, %lu skipped (%ls)\n\r", added, updated, skipped, reason);
    else
        swprintf(counts, 128, L"%lu files added, %lu updated, %lu skipped\n\r", added, updated, skipped);
    return std::wstring(counts) + (folder ? folder : L"");
}

// D is a whole number of item rows plus 2 and sets the y of the description box, ON and OFF; E is
// a third of those rows' height, so add, remove and rescan stack in the lower half's left column.
// For H = 480 and B = 48: rows = (240 - 48 - 2) / 24 = 7, D = 170, E = (168 + 3) / 3 = 57.
Layout ComputeLayout(int W, int H, int B) {
    Layout l;
    const int rows = (H / 2 - B - 2) / kScreenItemHeight;
    l.D = rows * kScreenItemHeight + 2;
    l.E = (rows * kScreenItemHeight + 3) / 3;
    l.options = {0, 0, W - 3 * B, H / 2 - B};
    l.on = {W - 6 * B, l.D, 3 * B / 2, B};
    l.off = {W - 9 * B / 2, l.D, 3 * B / 2, B};
    l.quit = {W - 5 * B / 2, B / 2, 2 * B, B};
    l.logo = {W - 5 * B / 2 - 7, 2 * B, 122, 24};
    l.folders = {B, H / 2, W - B, H / 2 - B};
    l.add = {0, H / 2, B, l.E};
    l.remove = {0, H / 2 + l.E, B, l.E};
    l.rescan = {0, H / 2 + 2 * l.E, B, l.E};
    l.idle = {W - B, H - B, B, B};
    l.description = {0, l.D - 1, W - 6 * B - 1, B};
    l.status = {0, H - B, W - B, B};
    l.statusText = {1, H - B + 1, W - 2, B - 2};
    return l;
}

}  // namespace settings

using namespace settings;

namespace {

constexpr UINT_PTR kStatusTimer = 1;  // the status line's drawing held back to the next refresh

// A missing control is skipped, so OnSize can run during creation before the controls exist.
void Place(HWND control, const Box& b) {
    if (control) MoveWindow(control, b.x, b.y, b.w, b.h, TRUE);
}
}  // namespace

Screen* CreateSettingsScreen(SharedContext* context) { return new SettingsScreen(context); }

// Drawing resources come first, then the window; the Scanner and controls are made only when the
// window exists, so after a failure scanner_ stays null and show returns at once.
SettingsScreen::SettingsScreen(SharedContext* context) : context_(context), B_(context->unitB) {
    black_.reset(new Gdiplus::SolidBrush(draw::palette::kBlack.Plus()));
    white_.reset(new Gdiplus::SolidBrush(draw::palette::kWhite.Plus()));
    pen_.reset(new Gdiplus::Pen(draw::palette::kBlack.Plus(), 1.0f));
    font_ = draw::UiFont(static_cast<Gdiplus::REAL>(B_ / 4), Gdiplus::UnitPoint);
    format_.reset(new Gdiplus::StringFormat());
    format_->SetAlignment(Gdiplus::StringAlignmentNear);
    format_->SetTrimming(Gdiplus::StringTrimmingNone);
    // Only lines that fit whole are drawn: no half line at the bottom of a box.
    format_->SetFormatFlags(Gdiplus::StringFormatFlagsLineLimit);

    const ScreenClass screenClass = {RVIX_STTNGS_CLASS, 0, draw::palette::kPanel.Ref()};
    HWND window = CreateScreenWindow(*context_, screenClass, L"TRAVO settings", this);
    if (!window) return;
    scanner_.reset(new Scanner(window, context_->store));
    CreateControls();
    // ListLevel fills the folders list from a zeroed record whose root is 1.
    MediaRecord roots = {};
    roots.root = 1;
    context_->store->ListLevel(&roots, Control(kSettingsFolders));
    // Made again after the controls exist, replacing the one OnCreate made.
    graphics_.reset(new Gdiplus::Graphics(window));
}

SettingsScreen::~SettingsScreen() {
    // The Scanner reports to this window and the graphics draw on it: both go before it.
    scanner_.reset();
    graphics_.reset();
    if (Hwnd()) DestroyWindow(Hwnd());
}

// Runs inside CreateWindowExW, before the constructor makes the Scanner or controls: it computes
// the first layout, registers this window for the settings slot and registers the folder screen's
// class that AddFolder opens.
void SettingsScreen::OnCreate(HWND hwnd) {
    graphics_.reset(new Gdiplus::Graphics(hwnd));
    RECT rc;
    GetClientRect(hwnd, &rc);
    layout_ = ComputeLayout(rc.right, rc.bottom, B_);
    SendMessageW(context_->mainWindow, AM_REGISTERSCREEN, kSlotSettings, reinterpret_cast<LPARAM>(hwnd));
    RegisterFolderScreenClass(context_->instance);
    // AddFolder passes an empty start path until a folder has been added.
    lastAdded_.clear();
}

// ON, OFF, remove and idle start disabled, as no option or folder is selected yet.
void SettingsScreen::CreateControls() {
    HWND window = Hwnd();
    RECT rc;
    GetClientRect(window, &rc);
    layout_ = ComputeLayout(rc.right, rc.bottom, B_);
    const Layout& l = layout_;
    HINSTANCE instance = context_->instance;
    const LPVOID scrollWidth = reinterpret_cast<LPVOID>(static_cast<INT_PTR>(2 * B_ / 3));
    // Unsorted, so the options keep the table's order; the folders list below is sorted.
    HWND options = CreateWindowExW(0, KV_LISTBOX_CLASS, L"", WS_CHILD | WS_VISIBLE | LBS_NOTIFY | LBS_HASSTRINGS,
                                   l.options.x, l.options.y, l.options.w, l.options.h, window,
                                   reinterpret_cast<HMENU>(kSettingsOptions), instance, scrollWidth);
    SendMessageW(options, LB_SETITEMHEIGHT, 0, kScreenItemHeight);
    ctl::SetLatch(ctl::CreateButton(window, L"ON", kSettingsOn, l.on.x, l.on.y, l.on.w, l.on.h), kLatchDisabled);
    ctl::SetLatch(ctl::CreateButton(window, L"OFF", kSettingsOff, l.off.x, l.off.y, l.off.w, l.off.h),
                  kLatchDisabled);
    ctl::CreateButton(window, L"", kSettingsQuit, l.quit.x, l.quit.y, l.quit.w, l.quit.h);
    SetButtonIcon(instance, window, kSettingsQuit, kIconPower);
    HWND logo = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_BITMAP | SS_NOTIFY, l.logo.x, l.logo.y,
                                l.logo.w, l.logo.h, window, reinterpret_cast<HMENU>(kSettingsLogo), instance, nullptr);
    // logo_ holds the bitmap the static control is given to show.
    logo_.Reset(LoadBitmapW(instance, MAKEINTRESOURCEW(IDB_LOGO)));
    SendMessageW(logo, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(logo_.Get()));
    HWND folders = CreateWindowExW(0, KV_LISTBOX_CLASS, L"",
                                   WS_CHILD | WS_VISIBLE | LBS_NOTIFY | LBS_SORT | LBS_HASSTRINGS, l.folders.x,
                                   l.folders.y, l.folders.w, l.folders.h, window,
                                   reinterpret_cast<HMENU>(kSettingsFolders), instance, scrollWidth);
    SendMessageW(folders, LB_SETITEMHEIGHT, 0, kScreenItemHeight);
    ctl::CreateButton(window, L"", kSettingsAddFolder, l.add.x, l.add.y, l.add.w, l.add.h);
    SetButtonIcon(instance, window, kSettingsAddFolder, kIconAddFolder);
    ctl::SetLatch(ctl::CreateButton(window, L"", kSettingsRemoveFolder, l.remove.x, l.remove.y, l.remove.w,
                                    l.remove.h),
                  kLatchDisabled);
    SetButtonIcon(instance, window, kSettingsRemoveFolder, kIconRecycle);
    ctl::CreateButton(window, L"", kSettingsRescan, l.rescan.x, l.rescan.y, l.rescan.w, l.rescan.h);
    SetButtonIcon(instance, window, kSettingsRescan, kIconRescan);
    ctl::SetLatch(ctl::CreateButton(window, L"", kSettingsIdle, l.idle.x, l.idle.y, l.idle.w, l.idle.h),
                  kLatchDisabled);
    SetButtonIcon(instance, window, kSettingsIdle, kIconCancel);
}

// Rebuilds the option list on every showing so values changed elsewhere, such as by the search
// screen's keyboard toggle, appear; the selected index is saved first and restored, which holds
// because the table's order is fixed.
void SettingsScreen::show(int flag) {
    if (!Hwnd()) return;
    if (!flag) {
        ShowWindow(Hwnd(), SW_HIDE);
        return;
    }
    HWND options = Control(kSettingsOptions);
    LRESULT selected = SendMessageW(options, LB_GETCURSEL, 0, 0);
    SendMessageW(options, LB_RESETCONTENT, 0, 0);
    for (const OptionRow* row = Options(); row->flags; ++row) {
        // A conflicting row raises its warning on every showing and is still listed.
        if (const wchar_t* conflict = FlagConflict(row->flags))
            ShowMessageBoxW(Hwnd(), conflict, L"Config error", MB_ICONWARNING);
        // Rows without a key are listed with value 0.
        const int value = (row->flags & OPT_CONFIG) ? context_->store->GetConfigBool(row->key) : 0;
        LRESULT index = SendMessageW(options, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(RowText(*row, value)));
        // The item data is the row's address in the static table, which SelectedRow reads back.
        if (index >= 0) SendMessageW(options, LB_SETITEMDATA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(row));
    }
    if (selected != LB_ERR) SendMessageW(options, LB_SETCURSEL, static_cast<WPARAM>(selected), 0);
    ShowWindow(Hwnd(), SW_SHOW);
}

// Null with no selection or with item data 0 or LB_ERR; `index` is written only when a row is
// returned.
const OptionRow* SettingsScreen::SelectedRow(int* index) const {
    HWND options = Control(kSettingsOptions);
    LRESULT i = SendMessageW(options, LB_GETCURSEL, 0, 0);
    if (i == LB_ERR) return nullptr;
    LRESULT data = SendMessageW(options, LB_GETITEMDATA, static_cast<WPARAM>(i), 0);
    if (data == 0 || data == LB_ERR) return nullptr;
    if (index) *index = static_cast<int>(i);
    return reinterpret_cast<const OptionRow*>(data);
}

void SettingsScreen::OnOptionSelected() {
    const OptionRow* row = SelectedRow(nullptr);
    if (!row) return;
    // description_ points into the table, so Draw tells a new description by its address.
    description_ = row->description;
    Draw();
    const bool yesNoKey = (row->flags & (OPT_CONFIG | OPT_YESNO)) == (OPT_CONFIG | OPT_YESNO);
    // Action rows pass 0, which ButtonsFor does not read for them.
    const int value = yesNoKey ? context_->store->GetConfigBool(row->key) : 0;
    const OptionButtons b = ButtonsFor(*row, value);
    SetWindowTextW(Control(kSettingsOn), b.onText);
    ctl::SetLatch(Control(kSettingsOn), b.onLatch);
    SetWindowTextW(Control(kSettingsOff), b.offText);
    ctl::SetLatch(Control(kSettingsOff), b.offLatch);
}

// The item is deleted and a new one inserted at the same index with the new text; its item data
// and the selection are set again on the new item.
void SettingsScreen::ReplaceOptionItem(int index, const OptionRow* row, int value) {
    HWND options = Control(kSettingsOptions);
    SendMessageW(options, LB_DELETESTRING, static_cast<WPARAM>(index), 0);
    LRESULT at = SendMessageW(options, LB_INSERTSTRING, static_cast<WPARAM>(index),
                              reinterpret_cast<LPARAM>(RowText(*row, value)));
    if (at >= 0) SendMessageW(options, LB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(row));
    SendMessageW(options, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

// One button serves both kinds of row: for a yes/no key it stores 1 and swaps the two latches, for
// an action row it calls the member through its pointer, after a Yes when OPT_CONFIRM is set.
void SettingsScreen::OnOnOrOk() {
    int index = 0;
    const OptionRow* row = SelectedRow(&index);
    if (!row) return;
    if ((row->flags & (OPT_CONFIG | OPT_YESNO)) == (OPT_CONFIG | OPT_YESNO)) {
        // A read-only row's buttons stay disabled; a click that reaches here anyway changes nothing.
        if (row->flags & OPT_READONLY) return;
        context_->store->SetConfigBool(row->key, 1);
        ReplaceOptionItem(index, row, 1);
        ctl::SetLatch(Control(kSettingsOn), kLatchDisabled);
        ctl::SetLatch(Control(kSettingsOff), kLatchNormal);
        return;
    }
    if ((row->flags & (OPT_FUNCTION | OPT_EXEC)) == (OPT_FUNCTION | OPT_EXEC) && row->action) {
        if ((row->flags & OPT_CONFIRM) &&
            ShowMessageBoxW(Hwnd(), row->textOn, L"Are you really sure?", MB_ICONWARNING | MB_YESNO) != IDYES)
            return;
        (this->*(row->action))();
        // After an action OK stays disabled until a row is selected again.
        ctl::SetLatch(Control(kSettingsOn), kLatchDisabled);
    }
}

// Only writable yes/no key rows can be turned off; the rest mirrors the ON path with value 0.
void SettingsScreen::OnOff() {
    int index = 0;
    const OptionRow* row = SelectedRow(&index);
    if (!row || (row->flags & (OPT_CONFIG | OPT_YESNO)) != (OPT_CONFIG | OPT_YESNO) || (row->flags & OPT_READONLY))
        return;
    context_->store->SetConfigBool(row->key, 0);
    ReplaceOptionItem(index, row, 0);
    ctl::SetLatch(Control(kSettingsOn), kLatchNormal);
    ctl::SetLatch(Control(kSettingsOff), kLatchDisabled);
}

void SettingsScreen::CleanDatabase() {
    // Without a Scanner nothing happens.
    if (scanner_) scanner_->RequestCollect();
}

void SettingsScreen::DeleteDatabase() {
    // Deleting closes the scanner connection. The Scanner is stopped first (its walk ends
    // after the entry in hand) and a fresh one takes requests afterwards, so no statement
    // of the scanner thread can run on a connection that is being closed.
    scanner_.reset();
    context_->store->DeleteLibrary();
    scanner_.reset(new Scanner(Hwnd(), context_->store));
}

void SettingsScreen::DeleteConfiguration() { context_->store->DeleteConfiguration(); }

void SettingsScreen::AddFolder() {
    // The chosen folder comes back as SELDIR_CHOSEN and reaches OnFolderChosen.
    OpenFolderScreen(context_->instance, Hwnd(), B_, lastAdded_.c_str());
}

// The path is a global-memory block handed over with the message and freed whether AddRoot took it
// or not. Only an AddRoot result of 1 lists the folder, remembers it (at most
// folderpick::kPathChars - 1 characters) and asks the Scanner to walk it with 1 as the first
// argument; Rescan passes 0.
void SettingsScreen::OnFolderChosen(wchar_t* path) {
    if (!path) return;
    if (context_->store->AddRoot(path) == 1) {
        lastAdded_.assign(path, wcsnlen(path, folderpick::kPathChars - 1));
        SendMessageW(Control(kSettingsFolders), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(path));
        if (scanner_) scanner_->RequestFolder(1, path);
    }
    GlobalFree(path);
}

void SettingsScreen::RemoveFolder() {
    HWND folders = Control(kSettingsFolders);
    LRESULT index = SendMessageW(folders, LB_GETCURSEL, 0, 0);
    if (index == LB_ERR) return;
    // The folder is identified by its list text.
    std::wstring text = ListItemText(folders, static_cast<int>(index));
    // A folder the library still holds stays listed (the failure has been shown).
    if (context_->store->RemoveRoot(text.c_str()) != 1) return;
    SendMessageW(folders, LB_DELETESTRING, static_cast<WPARAM>(index), 0);
    ctl::SetLatch(Control(kSettingsRemoveFolder), kLatchDisabled);
}

void SettingsScreen::Rescan() {
    if (!scanner_) return;
    HWND folders = Control(kSettingsFolders);
    // Queues a walk of every listed folder, from the last row up, with 0 as the first argument;
    // empty texts are skipped.
    for (LRESULT i = SendMessageW(folders, LB_GETCOUNT, 0, 0) - 1; i >= 0; --i) {
        std::wstring text = ListItemText(folders, static_cast<int>(i));
        if (!text.empty()) scanner_->RequestFolder(0, text.c_str());
    }
}

void SettingsScreen::OnCommand(int id, int code) {
    switch (id) {
    case kSettingsOptions:
        if (code == LBN_SELCHANGE) OnOptionSelected();
        break;
    case kSettingsOn:
        if (code == BN_CLICKED) OnOnOrOk();
        break;
    case kSettingsOff:
        if (code == BN_CLICKED) OnOff();
        break;
    case kSettingsFolders:
        if (code == LBN_SELCHANGE) ctl::SetLatch(Control(kSettingsRemoveFolder), kLatchNormal);
        break;
    case kSettingsAddFolder:
        if (code == BN_CLICKED) AddFolder();
        break;
    case kSettingsRemoveFolder:
        if (code == BN_CLICKED) RemoveFolder();
        break;
    case kSettingsRescan:
        if (code == BN_CLICKED) Rescan();
        break;
    case kSettingsQuit:
        // Posted, so this handler returns before the main window starts closing.
        if (code == BN_CLICKED) PostMessageW(context_->mainWindow, WM_CLOSE, 0, 0);
        break;
    case kSettingsLogo:
        // STN_CLICKED arrives only because the logo was created with SS_NOTIFY.
        if (code == STN_CLICKED) OpenAboutWindow(context_->instance, Hwnd(), B_);
        break;
    default:
        break;
    }
}

// Moves each control to the new layout and makes a new graphics_ for the resized window; the
// invalidation redraws the description and status.
void SettingsScreen::OnSize() {
    RECT rc;
    GetClientRect(Hwnd(), &rc);
    layout_ = ComputeLayout(rc.right, rc.bottom, B_);
    fittedFor_ = nullptr;  // the description box's width changed with the layout
    const Layout& l = layout_;
    Place(Control(kSettingsOptions), l.options);
    Place(Control(kSettingsOn), l.on);
    Place(Control(kSettingsOff), l.off);
    Place(Control(kSettingsQuit), l.quit);
    Place(Control(kSettingsLogo), l.logo);
    Place(Control(kSettingsFolders), l.folders);
    Place(Control(kSettingsAddFolder), l.add);
    Place(Control(kSettingsRemoveFolder), l.remove);
    Place(Control(kSettingsRescan), l.rescan);
    Place(Control(kSettingsIdle), l.idle);
    graphics_.reset(new Gdiplus::Graphics(Hwnd()));
    InvalidateRect(Hwnd(), nullptr, TRUE);
}

void SettingsScreen::DrawStatus() {
    if (!graphics_) return;
    // Each drawing is counted and reported to statusPace_, so StatusChanged measures the interval
    // from it.
    ++statusDraws_;
    statusPace_.Happened();
    // This drawing shows the state a held-back one was for.
    if (statusTimer_) {
        KillTimer(Hwnd(), kStatusTimer);
        statusTimer_ = false;
    }
    const Layout& l = layout_;
    Gdiplus::Graphics& g = *graphics_;
    // The status box is filled and framed one pixel inside its size; the text is drawn one pixel
    // inset.
    g.FillRectangle(white_.get(), l.status.x, l.status.y, l.status.w, l.status.h);
    g.DrawRectangle(pen_.get(), l.status.x, l.status.y, l.status.w - 1, l.status.h - 1);
    std::wstring text = StatusLine();
    // GDI+ breaks the line at the LF and would show the CR after it as a box.
    for (size_t cr; (cr = text.find(L'\r')) != std::wstring::npos;) text.erase(cr, 1);
    if (font_)
        g.DrawString(text.c_str(), -1, font_.get(),
                     Gdiplus::RectF(static_cast<float>(l.statusText.x), static_cast<float>(l.statusText.y),
                                    static_cast<float>(l.statusText.w), static_cast<float>(l.statusText.h)),
                     format_.get(), black_.get());
    // Waits until GDI+ has finished the drawing before returning.
    g.Flush(Gdiplus::FlushIntentionSync);
}

// The Scanner waits until its report is handled, and while it walks it reports a folder
// every millisecond or two, which is less than it takes to draw the line. So the report only
// asks for the line to be drawn once the Scanner is on its way again (a posted message: a
// paint costs about twice the drawing under Wine); and the line is drawn at most once per
// screen refresh, the last state held back until the interval is over.
void SettingsScreen::StatusChanged() {
    // Wait gives the microseconds left in the interval; 4200 rounds up to a 5 ms timer.
    const ULONGLONG waitUs = statusPace_.Wait();
    if (waitUs == 0) {
        PostDrawStatus();
    } else if (!statusTimer_) {
        statusTimer_ = SetTimer(Hwnd(), kStatusTimer, static_cast<UINT>((waitUs + 999) / 1000), nullptr) != 0;
        if (!statusTimer_) PostDrawStatus();  // late rather than never
    }
}

// drawPosted_ keeps at most one SETTINGS_DRAWSTATUS queued; its handler clears the flag.
void SettingsScreen::PostDrawStatus() {
    if (drawPosted_) return;
    drawPosted_ = PostMessageW(Hwnd(), SETTINGS_DRAWSTATUS, 0, 0) != FALSE;
    if (!drawPosted_) InvalidateRect(Hwnd(), nullptr, FALSE);  // the next paint, then
}

// Draws the description box and then the status line; runs on each paint and each option
// selection.
void SettingsScreen::Draw() {
    if (!graphics_) return;
    const Layout& l = layout_;
    Gdiplus::Graphics& g = *graphics_;
    g.FillRectangle(white_.get(), l.description.x, l.description.y, l.description.w, l.description.h);
    g.DrawRectangle(pen_.get(), l.description.x, l.description.y, l.description.w, l.description.h);
    const Gdiplus::RectF text(static_cast<float>(l.description.x + 1), static_cast<float>(l.description.y + 1),
                              static_cast<float>(l.description.w - 2), static_cast<float>(l.description.h - 2));
    if (description_ && font_) {
        // A long description at a small unit needs more lines than the box holds: it is shown
        // whole in a smaller size, and nothing of it may fall on the box's lines or below.
        if (fittedFor_ != description_) {
            // Fitted once per description address; OnSize clears fittedFor_ to force a new fit.
            fitted_ = draw::FitFont(g, description_, font_->GetSize(), font_->GetUnit(), text, *format_, 6.0f);
            fittedFor_ = description_;
        }
        g.SetClip(text);
        g.DrawString(description_, -1, fitted_ ? fitted_.get() : font_.get(), text, format_.get(), black_.get());
        g.ResetClip();
    }
    DrawStatus();
}

LRESULT SettingsScreen::OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE:
        OnCreate(hwnd);
        return 0;
    case WM_SIZE:
        // Hwnd() is checked, as WM_SIZE can come before this window is known.
        if (Hwnd()) OnSize();
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        Draw();
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_COMMAND:
        OnCommand(LOWORD(wParam), HIWORD(wParam));
        return 0;
    case WM_DELETEITEM: {
        auto* d = reinterpret_cast<DELETEITEMSTRUCT*>(lParam);
        // Only the folders list's data is freed, skipping 0 and -1 (LB_ERR).
        if (d && d->CtlID == kSettingsFolders && d->itemData != 0 && d->itemData != static_cast<ULONG_PTR>(-1))
            FreeMediaRecord(reinterpret_cast<MediaRecord*>(d->itemData));
        return TRUE;
    }
    case SCN_FOLDER: {
        const wchar_t* path = reinterpret_cast<const wchar_t*>(wParam);
        // The path is copied into folder_ at once; a null path clears it.
        folder_ = path ? path : L"";
        StatusChanged();
        return 0;
    }
    case SCN_COUNTS:
        added_ = static_cast<unsigned long>(wParam);
        updated_ = static_cast<unsigned long>(lParam);
        // 0 and 0 start a new count: what the last walk skipped is no longer news.
        if (added_ == 0 && updated_ == 0) skipped_ = 0;
        StatusChanged();
        return 0;
    case SCN_SKIPPED:
        skipped_ = static_cast<unsigned long>(wParam);
        // The reason arrives in lParam as a FileOutcome.
        skipReason_ = static_cast<FileOutcome>(lParam);
        StatusChanged();
        return 0;
    case SETTINGS_DRAWSTATUS:
        // Cleared before drawing, so the next report can post a new request.
        drawPosted_ = false;
        DrawStatus();
        return 0;
    case WM_TIMER:
        if (wParam == kStatusTimer) {
            KillTimer(hwnd, kStatusTimer);
            statusTimer_ = false;
            if (statusPace_.Wait() == 0)
                DrawStatus();
            else
                StatusChanged();  // a timer a little early waits for the rest of the interval
        }
        return 0;
    case SELDIR_CHOSEN:
        OnFolderChosen(reinterpret_cast<wchar_t*>(lParam));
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
