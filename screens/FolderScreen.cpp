/*
 * Runs the folder selection popup: a list of the current folder's subfolders, an edit field
 * holding the path to go to or choose, and Go, OK and Cancel buttons. Listing is spread over
 * posted messages. SELDIR_LIST starts a find on FolderState::path and adds the first entry, and
 * each SELDIR_NEXT adds one more entry and posts the next, so the window keeps handling input
 * while a large folder fills in. Selecting an item writes its full path into the field. Go or a
 * double-click copies the field into path and restarts the listing, and OK posts the field's text
 * to the owner and closes. The folderpick functions hold the path and item rules without windows.
 */
#include "screens/FolderScreen.h"
#include <shlobj.h>
#include <cwchar>
#include <new>
#include <vector>
#include "base/Gdiplus.h"
#include "base/Handles.h"
#include "base/Window.h"
#include "controls/Button.h"
#include "controls/ControlIds.h"
#include "controls/ControlWindow.h"
#include "controls/Draw.h"
#include "screens/ScreenIds.h"

namespace folderpick {

// The one list item not built from a folder name; PathForItem tells it apart by its leading
// letter, since folder items start with two blanks.
const wchar_t kParentItem[] = L"Parent folder";

// Maps a find entry to its list text: ".." becomes the parent item, and other listed folders get
// two leading blanks, e.g. "Rock" becomes "  Rock".
bool ItemForEntry(const WIN32_FIND_DATAW& entry, std::wstring* item) {
    if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    // The ".." check comes before the attribute filter, so the parent item is listed even when
    // ".." carries one of the unlisted attributes.
    if (wcscmp(entry.cFileName, L"..") == 0) {
        *item = kParentItem;
        return true;
    }
    if (wcscmp(entry.cFileName, L".") == 0) return false;
    const DWORD unlisted =
        FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_OFFLINE;
    if (entry.dwFileAttributes & unlisted) return false;
    *item = std::wstring(L"  ") + entry.cFileName;
    return true;
}

// Example: with current "C:\Music\Rock", the parent item gives "C:\Music" and "  Jazz" gives
// "C:\Music\Rock\Jazz". A current path without a backslash, such as "C:", is its own parent.
std::wstring PathForItem(const std::wstring& current, const std::wstring& item) {
    // Folder items begin with two blanks, so a leading "P" can only be the parent item.
    if (!item.empty() && item[0] == L'P') {
        size_t cut = current.rfind(L'\\');
        return cut == std::wstring::npos ? current : current.substr(0, cut);
    }
    // An item shorter than two characters adds only a trailing backslash.
    return current + L"\\" + (item.size() >= 2 ? item.substr(2) : std::wstring());
}

// Example: "C:\Music\Rock" gives "C:\Music"; an empty string comes back empty.
std::wstring StartFolder(const std::wstring& lastAdded) {
    size_t cut = lastAdded.rfind(L'\\');
    return cut == std::wstring::npos ? lastAdded : lastAdded.substr(0, cut);
}

}  // namespace folderpick

namespace {

// FindFirstFileW reports failure as INVALID_HANDLE_VALUE, and a null handle counts as empty too,
// so a test of the listing covers both a failed find and a finished one.
struct FindTraits {
    static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
    static bool IsValid(HANDLE h) { return h != INVALID_HANDLE_VALUE && h != nullptr; }
    static void Close(HANDLE h) { FindClose(h); }
};
using UniqueFind = UniqueResource<HANDLE, FindTraits>;

// Per-window state attached in OnCreate. path is the folder to list, filled by OnCreate,
// SELDIR_SETSTART or Go. listing is the open find, if any, that SELDIR_NEXT advances.
struct FolderState {
    GdipPtr<Gdiplus::Graphics> graphics;
    HWND owner = nullptr;
    // Size unit in pixels; the create parameter replaces it when that is positive.
    int unitB = 48;
    GdipPtr<Gdiplus::Pen> pen;
    UniqueGdiObject pathFont;
    wchar_t path[folderpick::kPathChars] = {};
    UniqueFind listing;
};

HWND Child(HWND hwnd, int id) { return GetDlgItem(hwnd, id); }

// Reads at most maxChars characters; the extra zeroed slot keeps the buffer terminated even when
// the call fails.
std::wstring WindowText(HWND hwnd, int maxChars) {
    std::vector<wchar_t> buffer(static_cast<size_t>(maxChars) + 1, L'\0');
    GetWindowTextW(hwnd, buffer.data(), maxChars + 1);
    return buffer.data();
}

void AddEntry(HWND hwnd, const WIN32_FIND_DATAW& entry) {
    std::wstring item;
    if (!folderpick::ItemForEntry(entry, &item)) return;
    SendMessageW(Child(hwnd, kFolderList), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
}

// Closes any running find first, so entries of a previous find are not added after the list is
// cleared.
void StartListing(HWND hwnd, FolderState* st) {
    st->listing.Reset();
    SendMessageW(Child(hwnd, kFolderList), LB_RESETCONTENT, 0, 0);
    size_t n = wcslen(st->path);
    // Drops one trailing backslash, e.g. "C:\" becomes "C:", so the pattern is "C:\*" and
    // PathForItem can append "\name".
    if (n > 0 && st->path[n - 1] == L'\\') st->path[n - 1] = 0;
    // The hidden STATIC keeps the folder actually listed. OnSelect builds item paths from it,
    // because the user may have edited the field.
    SetWindowTextW(Child(hwnd, kFolderCurrent), st->path);
    HWND field = Child(hwnd, kFolderPath);
    SetWindowTextW(field, st->path);
    // Selects the whole field so typing replaces it.
    SendMessageW(field, EM_SETSEL, 0, -1);
    std::wstring pattern = std::wstring(st->path) + L"\\*";
    WIN32_FIND_DATAW entry;
    st->listing.Reset(FindFirstFileW(pattern.c_str(), &entry));
    // When the folder cannot be opened, the list stays empty and no SELDIR_NEXT is posted.
    if (!st->listing) return;
    AddEntry(hwnd, entry);
    PostMessageW(hwnd, SELDIR_NEXT, 0, 0);
}

void NextEntry(HWND hwnd, FolderState* st) {
    if (!st->listing) return;
    WIN32_FIND_DATAW entry;
    // Any failure, including the end of the folder, closes the find and so ends the chain of
    // SELDIR_NEXT messages.
    if (!FindNextFileW(st->listing.Get(), &entry)) {
        st->listing.Reset();
        return;
    }
    AddEntry(hwnd, entry);
    PostMessageW(hwnd, SELDIR_NEXT, 0, 0);
}

// Enables Go and OK once an item is selected, and puts the item's full path in the edit field,
// where Go and Choose read it.
void OnSelect(HWND hwnd) {
    HWND list = Child(hwnd, kFolderList);
    LRESULT index = SendMessageW(list, LB_GETCURSEL, 0, 0);
    if (index == LB_ERR) return;
    ctl::SetLatch(Child(hwnd, kFolderGo), kLatchNormal);
    ctl::SetLatch(Child(hwnd, kFolderOk), kLatchNormal);
    LRESULT length = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length == LB_ERR) return;
    std::vector<wchar_t> item(static_cast<size_t>(length) + 1, L'\0');
    SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item.data()));
    // Item paths are resolved against the listed folder in the hidden STATIC, not against the
    // field.
    std::wstring current = WindowText(Child(hwnd, kFolderCurrent), folderpick::kPathChars);
    SetWindowTextW(Child(hwnd, kFolderPath), folderpick::PathForItem(current, item.data()).c_str());
}

// Goes to whatever the field holds, whether typed or set by OnSelect. A SELDIR_NEXT already queued
// is handled before the new SELDIR_LIST, finds no listing and returns.
void Go(HWND hwnd, FolderState* st) {
    // Truncates to kPathChars − 1 characters; the edit limit set in OnCreate keeps typed text
    // within that.
    GetWindowTextW(Child(hwnd, kFolderPath), st->path, folderpick::kPathChars);
    // The listing still running belongs to the folder being left.
    st->listing.Reset();
    SendMessageW(Child(hwnd, kFolderList), LB_RESETCONTENT, 0, 0);
    PostMessageW(hwnd, SELDIR_LIST, 0, 0);
    SetFocus(Child(hwnd, kFolderPath));
}

// Hands the field text to the owner as a zero-filled GlobalAlloc block, with the length plus
// terminator in wParam. The owner frees the block once the post succeeds; otherwise it is freed
// here. When allocation fails, nothing is posted and the popup stays open.
void Choose(HWND hwnd, FolderState* st) {
    HWND field = Child(hwnd, kFolderPath);
    int length = GetWindowTextLengthW(field);
    auto* chosen = static_cast<wchar_t*>(GlobalAlloc(GPTR, (static_cast<size_t>(length) + 1) * sizeof(wchar_t)));
    if (!chosen) return;
    GetWindowTextW(field, chosen, length + 1);
    if (!PostMessageW(st->owner, SELDIR_CHOSEN, static_cast<WPARAM>(length + 1), reinterpret_cast<LPARAM>(chosen)))
        GlobalFree(chosen);
    PostMessageW(hwnd, WM_CLOSE, 0, 0);
}

// Draws a 1-pixel frame around the edit field with the stored Graphics rather than ps.hdc. The
// frame starts at (0, H − B) and spans the field's size plus one, so it runs just outside the
// field at (1, H − B + 1).
void Paint(HWND hwnd, FolderState* st) {
    PAINTSTRUCT ps;
    BeginPaint(hwnd, &ps);
    RECT client, field;
    GetClientRect(hwnd, &client);
    GetWindowRect(Child(hwnd, kFolderPath), &field);
    if (st->graphics)
        st->graphics->DrawRectangle(st->pen.get(), 0, static_cast<int>(client.bottom) - st->unitB,
                                    static_cast<int>(field.right - field.left) + 1,
                                    static_cast<int>(field.bottom - field.top) + 1);
    EndPaint(hwnd, &ps);
}

// Uses the same geometry as OnCreate. With B = 48 and a 704 × 504 client, M = 17, the list is 670
// × 422 at (17, 17), the field is 558 × 46 at (1, 457), and Go, OK and Cancel are 48-pixel squares
// at x = 560, 608 and 656.
void Layout(HWND hwnd, int B) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    const int W = rc.right, H = rc.bottom, M = B / 3 + 1;
    MoveWindow(Child(hwnd, kFolderList), M, M, W - 2 * M, H - B - 2 * M, TRUE);
    MoveWindow(Child(hwnd, kFolderPath), 1, H - B + 1, W - 3 * B - 2, B - 2, TRUE);
    MoveWindow(Child(hwnd, kFolderGo), W - 3 * B, H - B, B, B, TRUE);
    MoveWindow(Child(hwnd, kFolderOk), W - 2 * B, H - B, B, B, TRUE);
    MoveWindow(Child(hwnd, kFolderCancel), W - B, H - B, B, B, TRUE);
}

// Returning −1 fails window creation when the state cannot be allocated.
int OnCreate(HWND hwnd, const CREATESTRUCTW* cs) {
    auto* st = new (std::nothrow) FolderState;
    if (!st) return -1;
    win::AttachState(hwnd, st);
    st->owner = cs->hwndParent;
    // The create parameter is OpenFolderScreen's unitB; zero or a negative value falls back to 48.
    st->unitB = static_cast<int>(reinterpret_cast<INT_PTR>(cs->lpCreateParams));
    if (st->unitB <= 0) st->unitB = 48;
    const int B = st->unitB;
    st->pen.reset(new Gdiplus::Pen(draw::palette::kBlack.Plus(), 1.0f));
    st->graphics.reset(new Gdiplus::Graphics(hwnd));

    RECT rc;
    GetClientRect(hwnd, &rc);
    const int W = rc.right, H = rc.bottom, M = B / 3 + 1;
    HINSTANCE instance = cs->hInstance;
    HWND list = CreateWindowExW(0, KV_LISTBOX_CLASS, L"", WS_CHILD | WS_VISIBLE | LBS_NOTIFY | LBS_HASSTRINGS, M, M,
                                W - 2 * M, H - B - 2 * M, hwnd, reinterpret_cast<HMENU>(kFolderList), instance,
                                reinterpret_cast<LPVOID>(static_cast<INT_PTR>(2 * B / 3)));
    SendMessageW(list, LB_SETITEMHEIGHT, 0, kScreenItemHeight);
    // Zero-sized and without WS_VISIBLE: it only stores the listed folder for StartListing and
    // OnSelect.
    CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 1, 1, 0, 0, hwnd, reinterpret_cast<HMENU>(kFolderCurrent), instance,
                    nullptr);
    HWND field = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 1, H - B + 1, W - 3 * B - 2,
                                 B - 2, hwnd, reinterpret_cast<HMENU>(kFolderPath), instance, nullptr);
    // The height is −(5B/12), e.g. −20 for B = 48. The font is kept in state because WM_SETFONT
    // does not give the field ownership of it.
    st->pathFont = draw::MakeGdiFont(-(B * 5 / 12), FW_MEDIUM);
    SendMessageW(field, WM_SETFONT, reinterpret_cast<WPARAM>(st->pathFont.Get()), FALSE);
    // Keeps typed paths within what Go can copy into path together with its terminator.
    SendMessageW(field, EM_SETLIMITTEXT, folderpick::kPathChars - 1, 0);
    // Go and OK stay disabled until OnSelect enables them.
    ctl::SetLatch(ctl::CreateButton(hwnd, L"GO", kFolderGo, W - 3 * B, H - B, B, B), kLatchDisabled);
    ctl::SetLatch(ctl::CreateButton(hwnd, L"", kFolderOk, W - 2 * B, H - B, B, B), kLatchDisabled);
    ctl::CreateButton(hwnd, L"", kFolderCancel, W - B, H - B, B, B);
    SetButtonIcon(instance, hwnd, kFolderOk, kIconFile);
    SetButtonIcon(instance, hwnd, kFolderCancel, kIconCancel);

    // The start folder is the user's music folder, else Documents, else "C:"; SELDIR_SETSTART may
    // still replace it.
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_MYMUSIC, nullptr, SHGFP_TYPE_CURRENT, st->path)) &&
        FAILED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, st->path)))
        wcscpy(st->path, L"C:");
    SetFocus(field);
    // Posted, so a SELDIR_SETSTART sent right after creation changes path before the first listing
    // runs.
    PostMessageW(hwnd, SELDIR_LIST, 0, 0);
    return 0;
}

LRESULT CALLBACK FolderProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CREATE) return OnCreate(hwnd, reinterpret_cast<CREATESTRUCTW*>(lParam));
    // Messages before WM_CREATE, and after WM_NCDESTROY detaches the state, go to DefWindowProcW.
    auto* st = win::StateOf<FolderState>(hwnd);
    if (!st) return DefWindowProcW(hwnd, msg, wParam, lParam);
    switch (msg) {
    case SELDIR_SETSTART: {
        const wchar_t* start = reinterpret_cast<const wchar_t*>(lParam);
        // Null or empty start text keeps the default folder from OnCreate.
        if (start && *start) {
            std::wstring folder = folderpick::StartFolder(start);
            // Terminates explicitly, because wcsncpy leaves no terminator when it truncates.
            wcsncpy(st->path, folder.c_str(), folderpick::kPathChars - 1);
            st->path[folderpick::kPathChars - 1] = 0;
        }
        return 0;
    }
    case SELDIR_LIST:
        ShowWindow(hwnd, SW_SHOW);
        StartListing(hwnd, st);
        return 0;
    case SELDIR_NEXT:
        NextEntry(hwnd, st);
        return 0;
    case WM_SIZE:
        Layout(hwnd, st->unitB);
        // The window's Graphics is rebuilt after each size change, and the full repaint redraws
        // the field frame at its new place.
        st->graphics.reset(new Gdiplus::Graphics(hwnd));
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_PAINT:
        Paint(hwnd, st);
        return 0;
    case WM_COMMAND: {
        const int id = LOWORD(wParam), code = HIWORD(wParam);
        if (id == kFolderList && code == LBN_SELCHANGE) OnSelect(hwnd);
        // A double-click follows the selection of its first click, so the field already holds the
        // item's path when Go reads it.
        if ((id == kFolderList && code == LBN_DBLCLK) || (id == kFolderGo && code == BN_CLICKED)) Go(hwnd, st);
        if (id == kFolderOk && code == BN_CLICKED) Choose(hwnd, st);
        if (id == kFolderCancel && code == BN_CLICKED) PostMessageW(hwnd, WM_CLOSE, 0, 0);
        return 0;
    }
    case WM_NCDESTROY:
        win::DetachState<FolderState>(hwnd);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

// Returns what win::RegisterWindowClass reports; the class paints its background in the panel
// colour.
int RegisterFolderScreenClass(HINSTANCE instance) {
    win::ClassSpec spec;
    spec.name = RVIX_SELDIR_CLASS;
    spec.proc = FolderProc;
    spec.background = draw::palette::kPanel.Ref();
    return win::RegisterWindowClass(instance, spec);
}

// Example: B = 48 over an 800 × 600 owner at (0, 0) gives a popup at (72, 72), 704 × 504.
HWND OpenFolderScreen(HINSTANCE instance, HWND owner, int unitB, const wchar_t* lastAdded) {
    RECT r;
    GetWindowRect(owner, &r);
    HWND screen = CreateWindowExW(0, RVIX_SELDIR_CLASS, L"", WS_POPUP | WS_VISIBLE | WS_DLGFRAME,
                                  r.left + 3 * unitB / 2, r.top + 3 * unitB / 2, (r.right - r.left) - 3 * unitB,
                                  (r.bottom - r.top) - 2 * unitB, owner, nullptr, instance,
                                  reinterpret_cast<LPVOID>(static_cast<INT_PTR>(unitB)));
    // Sent rather than posted, so the start folder is in place before the SELDIR_LIST that
    // OnCreate posted.
    if (screen) SendMessageW(screen, SELDIR_SETSTART, 0, reinterpret_cast<LPARAM>(lastAdded));
    return screen;
}
