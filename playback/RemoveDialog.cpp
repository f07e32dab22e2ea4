// RVIX_REMOVE: asks what to do with the title that is playing. The dialog only answers; the
// player carries the answer out. The title is the dialog's own copy, taken at creation, so
// the answer always concerns the title the user saw, also when the player moved on meanwhile.
#include "playback/RemoveDialog.h"
#include <new>
#include "base/Gdiplus.h"
#include "base/Handles.h"
#include "base/Window.h"
#include "controls/Button.h"
#include "controls/ControlWindow.h"
#include "controls/Draw.h"
#include "library/LibraryStore.h"
#include "resources/ResourceIds.h"

namespace {

// The dialog's object, in its window's user data from WM_CREATE until WM_NCDESTROY.
struct RemoveState {
    GdipPtr<Gdiplus::SolidBrush> green;
    GdipPtr<Gdiplus::SolidBrush> blue;
    GdipPtr<Gdiplus::Pen> pen;
    GdipPtr<Gdiplus::Font> font;
    UniqueGdiObject editFont;
    HWND owner = nullptr;
    int unitB = 48;
    LibraryStore* store = nullptr;
    MediaRecordPtr record;
    bool answered = false;
    // Last, so it goes first: it draws with everything above.
    GdipPtr<Gdiplus::Graphics> graphics;
};

const wchar_t kQuestion[] = L"Remove file from database or delete file from harddisk?";

int OnCreate(HWND hwnd, const CREATESTRUCTW* cs) {
    const auto* args = static_cast<const RemoveDialogArgs*>(cs->lpCreateParams);
    auto* st = new (std::nothrow) RemoveState;
    if (!st) return -1;
    win::AttachState(hwnd, st);
    st->owner = cs->hwndParent;
    if (args) {
        st->unitB = args->unitB > 0 ? args->unitB : 48;
        st->store = args->store;
        st->record = MediaRecordPtr(LibraryStore::CopyRecord(args->record));
    }
    const int B = st->unitB;
    st->green.reset(new Gdiplus::SolidBrush(draw::palette::kPanel.Plus()));
    st->blue.reset(new Gdiplus::SolidBrush(draw::palette::kInk.Plus()));
    st->pen.reset(new Gdiplus::Pen(draw::palette::kBlack.Plus(), 1.0f));
    st->font = draw::UiFont(static_cast<Gdiplus::REAL>(B / 3));
    st->graphics.reset(new Gdiplus::Graphics(hwnd));

    RECT rc;
    GetClientRect(hwnd, &rc);
    const int W = rc.right, H = rc.bottom, T = W / 3;
    HWND edit = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_READONLY | ES_MULTILINE, B / 2, H / 2,
                                W - B - 2, B - 2, hwnd, reinterpret_cast<HMENU>(kRemoveTitle), cs->hInstance, nullptr);
    st->editFont = draw::MakeGdiFont(24, 500);
    SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(st->editFont.Get()), FALSE);
    ctl::CreateButton(hwnd, L"REMOVE", kRemoveRemove, 0, H - B, T, B);
    ctl::CreateButton(hwnd, L"DELETE", kRemoveDelete, T, H - B, T, B);
    HWND cancel = ctl::CreateButton(hwnd, L"", kRemoveCancel, 2 * T, H - B, W - 2 * T, B);
    SetButtonIcon(cs->hInstance, hwnd, kRemoveCancel, IDI_CANCEL);
    if (st->store && st->record) {
        wchar_t* text = st->store->FormatTitleText(st->record.Get(), LE_TITLE | LE_ARTIST);
        if (text) {
            SetWindowTextW(edit, text);
            GlobalFree(text);
        }
    }
    SetFocus(cancel);
    return 0;
}

void Answer(HWND hwnd, RemoveState* st, int answer) {
    // One answer per dialog: a second tap while the close is on its way asks nothing new.
    if (st->answered) return;
    st->answered = true;
    SendMessageW(st->owner, PM_REMOVERESULT, static_cast<WPARAM>(answer), reinterpret_cast<LPARAM>(st->record.Get()));
    PostMessageW(hwnd, WM_CLOSE, 0, 0);
}

void Paint(HWND hwnd, RemoveState* st) {
    PAINTSTRUCT ps;
    BeginPaint(hwnd, &ps);
    RECT rc, edit;
    GetClientRect(hwnd, &rc);
    GetClientRect(GetDlgItem(hwnd, kRemoveTitle), &edit);
    const int B = st->unitB;
    if (st->graphics) {
        Gdiplus::Graphics& g = *st->graphics;
        g.FillRectangle(st->green.get(), 0, 0, static_cast<int>(rc.right), static_cast<int>(rc.bottom));
        g.DrawRectangle(st->pen.get(), B / 2 - 1, static_cast<int>(rc.bottom) / 2 - 1, static_cast<int>(edit.right) + 1,
                        static_cast<int>(edit.bottom) + 1);
        Gdiplus::StringFormat format;
        format.SetAlignment(Gdiplus::StringAlignmentNear);
        format.SetTrimming(Gdiplus::StringTrimmingNone);
        const float b = static_cast<float>(B);
        g.DrawString(kQuestion, -1, st->font.get(),
                     Gdiplus::RectF(b / 2 - 3, b / 2 - 3, static_cast<float>(rc.right) - b, 3 * b / 2), &format,
                     st->blue.get());
    }
    EndPaint(hwnd, &ps);
}

LRESULT CALLBACK RemoveProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CREATE) return OnCreate(hwnd, reinterpret_cast<CREATESTRUCTW*>(lParam));
    auto* st = win::StateOf<RemoveState>(hwnd);
    if (!st) return DefWindowProcW(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_PAINT:
        Paint(hwnd, st);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED) {
            switch (LOWORD(wParam)) {
            case kRemoveRemove:
                Answer(hwnd, st, 1);
                break;
            case kRemoveDelete:
                Answer(hwnd, st, 2);
                break;
            case kRemoveCancel:
                Answer(hwnd, st, 0);
                break;
            }
        }
        return 0;
    case WM_NCDESTROY:
        // The edit control is gone by now, so its font can go with the rest.
        win::DetachState<RemoveState>(hwnd);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

int RegisterRemoveDialogClass(HINSTANCE instance) {
    win::ClassSpec spec;
    spec.name = kRemoveDialogClass;
    spec.proc = RemoveProc;
    return win::RegisterWindowClass(instance, spec);
}
