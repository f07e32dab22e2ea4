// The control gallery: every touch-control class in its states, laid out from the window's
// size the way the screens lay out theirs (unit B = a tenth of the height). A status line
// counts what the controls report, so a test driving the gallery with a real pointer can read
// the results back:   wintool children TD_GALLERY   (the Static with id 2500).
// Message WM_APP + 1 (wParam width, lParam height) resizes the gallery.
#include <windows.h>
#include <map>
#include <string>
#include "base/Gdiplus.h"
#include "base/Window.h"
#include "controls/Button.h"
#include "controls/ControlIds.h"
#include "controls/Draw.h"
#include "controls/Registration.h"
#include "controls/Spectrum.h"
#include "controls/Ticker.h"

namespace {

// Builds one top-level window holding every touch control, with the shared Gallery state reaching
// the window procedure through the create parameter. Create computes all rectangles once into
// gRects and makes each child at its rectangle; later size changes recompute them and move the
// children. Button, list, slider and scroll notifications increment counters in Gallery, and
// UpdateStatus turns those counters plus the list's live selection, top row and thumb into the
// status text. A 100 ms timer and pointer releases on children also refresh it, because some
// controls report to others rather than to this window.
const wchar_t kClass[] = L"TD_GALLERY";
constexpr UINT kResizeMessage = WM_APP + 1;

enum : int {
    kIdle = 2001,
    kLatched = 2002,
    kDisabled = 2003,
    kRepeat = 2004,
    kIcon = 2005,
    kLeft = 2006,
    kList = 2100,  // and its scroll bar 2101
    kParentList = 2110,
    kScroll = 2150,
    kScrollOff = 2151,
    kSliderOn = kSliderId,
    kSliderOff = 2161,
    kTickerLong = 2200,
    kTickerShort = 2201,
    kSpectrumBig = kSpectrumId,
    kSpectrumSmall = 2211,
    kEdit = 2300,
    kBigEdit = 2301,
    kKeyboard = 2400,
    kStatus = 2500,
    kEditMirror = 2501,
};

struct Gallery {
    HINSTANCE instance = nullptr;
    HWND hwnd = nullptr;
    // Keyed by control id; operator[] makes an id that never reported count as 0.
    std::map<int, int> pushed, clicked;
    int sliderTrack = 0, sliderEnd = 0, sliderPos = 0;
    int scrollTrack = 0, scrollEnd = 0, scrollPos = 0;
    int listChanges = 0;
    std::wstring lastStatus;
};
HWND Item(const Gallery& g, int id) { return GetDlgItem(g.hwnd, id); }

// The whole text is rebuilt on every call, and the Static is rewritten only when it differs from
// the last text, so the 100 ms timer does not repaint an unchanged status.
void UpdateStatus(Gallery& g) {
    std::wstring s;
    for (int id : {kIdle, kLatched, kDisabled, kRepeat, kIcon, kLeft})
        s += L"p" + std::to_wstring(id) + L"=" + std::to_wstring(g.pushed[id]) + L" c" + std::to_wstring(id) + L"=" +
             std::to_wstring(g.clicked[id]) + L" ";
    s += L"slt=" + std::to_wstring(g.sliderTrack) + L" sle=" + std::to_wstring(g.sliderEnd) +
         L" slpos=" + std::to_wstring(g.sliderPos);
    s += L" sbt=" + std::to_wstring(g.scrollTrack) + L" sbe=" + std::to_wstring(g.scrollEnd) +
         L" sbpos=" + std::to_wstring(g.scrollPos);
    s += L" lbsel=" + std::to_wstring(static_cast<int>(SendMessageW(Item(g, kList), LB_GETCURSEL, 0, 0)));
    s += L" lbtop=" + std::to_wstring(static_cast<int>(SendMessageW(Item(g, kList), LB_GETTOPINDEX, 0, 0)));
    // The list's scroll bar is a child of the list window with id kList + 1, so it is looked up
    // inside the list rather than in the gallery.
    s += L" lbthumb=" +
         std::to_wstring(static_cast<int>(SendMessageW(GetDlgItem(Item(g, kList), kList + 1), KVSB_GETPOS, 0, 0)));
    s += L" lbchg=" + std::to_wstring(g.listChanges);
    if (s != g.lastStatus) {
        g.lastStatus = s;
        SetWindowTextW(Item(g, kStatus), s.c_str());
    }
}

// Where each control goes for a client area of W x H. Controls are created at these sizes:
// a touch button fixes its caption font and icon size, a scroll bar its button size, when it
// is made.
std::map<int, RECT> Rects(int W, int H) {
    std::map<int, RECT> r;
    auto put = [&](int id, int x, int y, int w, int h) { r[id] = {x, y, x + w, y + h}; };
    // B is a tenth of the client height but never below 24: 480 gives 48, and any height under 250
    // gives 24.
    const int B = H / 10 > 24 ? H / 10 : 24;
    const int gap = 4;
    const int statusH = 18;
    const int bw = 2 * B;
    int x = gap;
    for (int id : {kIdle, kLatched, kDisabled, kRepeat}) {
        put(id, x, gap, bw, B);
        x += bw + gap;
    }
    put(kIcon, x, gap, B, B);
    x += B + gap;
    put(kLeft, x, gap, 3 * B, B);
    x += 3 * B + gap;
    put(kSpectrumBig, x, gap, 97 * B / 48, 54 * B / 48);
    x += 97 * B / 48 + gap;
    put(kSpectrumSmall, x, gap, 97 * B / 48, 18);

    // Second band, for an 800 x 480 client (B = 48): top = 56 and height 192. The list spans
    // 4..284, the parent-drawn list 288..448, and the two scroll bars 452..488 and 492..528. The
    // right column, 264 wide, starts at 532.
    const int top = B + 2 * gap;
    const int areaH = 4 * B;
    const int sbw = B * 3 / 4;
    x = gap;
    const int listW = W * 35 / 100;
    put(kList, x, top, listW, areaH);
    x += listW + gap;
    const int plistW = W * 20 / 100;
    put(kParentList, x, top, plistW, areaH);
    x += plistW + gap;
    put(kScroll, x, top, sbw, areaH);
    x += sbw + gap;
    put(kScrollOff, x, top, sbw, areaH);
    x += sbw + gap;
    const int rightW = W - x - gap;
    // Six rows and five gaps fill areaH: (192 - 20) / 6 = 28 per row for B = 48.
    const int rowH = (areaH - 5 * gap) / 6;
    int y = top;
    for (int id : {kSliderOn, kSliderOff, kTickerLong, kTickerShort, kEdit, kBigEdit}) {
        put(id, x, y, rightW, rowH);
        y += rowH + gap;
    }
    // For 800 x 480 the keyboard starts at y = 252 and is 480 - 252 - 18 - 8 = 202 high. The
    // status line sits at y = 458, 600 wide, with the edit mirror in the last quarter.
    const int kbTop = top + areaH + gap;
    put(kKeyboard, gap, kbTop, W - 2 * gap, H - kbTop - statusH - 2 * gap);
    put(kStatus, gap, H - statusH - gap, W * 3 / 4, statusH);
    put(kEditMirror, gap + W * 3 / 4, H - statusH - gap, W / 4 - 2 * gap, statusH);
    return r;
}

// Filled only in Create and read only by Make; Layout works from a fresh Rects result and leaves
// this map at the creation size.
std::map<int, RECT> gRects;

// operator[] on gRects gives an all-zero rectangle for an id that Rects did not place.
HWND Make(const Gallery& g, const wchar_t* cls, const wchar_t* text, DWORD style, int id, void* param = nullptr) {
    const RECT& r = gRects[id];
    return CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
                           r.bottom - r.top, g.hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           g.instance, param);
}

void Layout(const Gallery& g, int W, int H) {
    for (const auto& [id, r] : Rects(W, H))
        MoveWindow(Item(g, id), r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    // Controls overlap for a moment while they move; everything is drawn again once all are
    // in place, so no copied pixels of a neighbour stay behind.
    RedrawWindow(g.hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void Create(Gallery& g, HWND hwnd) {
    g.hwnd = hwnd;
    RECT client;
    GetClientRect(hwnd, &client);
    gRects = Rects(client.right, client.bottom);
    // Same B as in Rects, so the lists get B * 3 / 4 as their create parameter, the same value
    // Rects uses as the stand-alone scroll bars' width.
    const int B = client.bottom / 10 > 24 ? static_cast<int>(client.bottom) / 10 : 24;
    Make(g, KV_DESTBUTTON_CLASS, L"Idle", 0, kIdle);
    Make(g, KV_DESTBUTTON_CLASS, L"Latched", 0, kLatched);
    Make(g, KV_DESTBUTTON_CLASS, L"Off", 0, kDisabled);
    Make(g, KV_DESTBUTTON_CLASS, L"Repeat", 0, kRepeat);
    Make(g, KV_DESTBUTTON_CLASS, L"", 0, kIcon);
    Make(g, KV_DESTBUTTON_CLASS, L"Left caption", 0, kLeft);
    SendMessageW(Item(g, kLatched), BM_SETCHECK, kLatchOn, 0);
    SendMessageW(Item(g, kDisabled), BM_SETCHECK, kLatchDisabled, 0);
    SendMessageW(Item(g, kRepeat), KVBM_SETREPEAT, 0, 100);
    SendMessageW(Item(g, kLeft), KVBM_SETALIGN, kAlignLeft, 0);
    SetButtonIcon(g.instance, hwnd, kIcon, IDI_PLAYER);

    Make(g, KV_LISTBOX_CLASS, L"", LBS_HASSTRINGS | LBS_NOTIFY, kList,
         reinterpret_cast<void*>(static_cast<INT_PTR>(B * 3 / 4)));
    // Row height is set before the rows are added, and DrawParentEmpty later reads it back to find
    // where the rows end.
    SendMessageW(Item(g, kList), LB_SETITEMHEIGHT, 0, 30);
    for (int i = 0; i < 30; ++i) {
        std::wstring t = L"Track " + std::to_wstring(i + 1) + L" - Artist " + std::to_wstring(i % 7 + 1);
        SendMessageW(Item(g, kList), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.c_str()));
    }
    Make(g, KV_LISTBOX_CLASS, L"", LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY, kParentList,
         reinterpret_cast<void*>(static_cast<INT_PTR>(B * 3 / 4)));
    SendMessageW(Item(g, kParentList), LB_SETITEMHEIGHT, 0, 30);
    for (const wchar_t* t : {L"Parent draws", L"these rows", L"and the empty", L"ones below"})
        SendMessageW(Item(g, kParentList), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));

    Make(g, KV_DESTSCROLL_CLASS, L"", 0, kScroll);
    SendMessageW(Item(g, kScroll), KVSB_SETRANGE, 0, MAKELPARAM(0, 20));
    SendMessageW(Item(g, kScroll), KVSB_SETPAGE, 0, 5);
    Make(g, KV_DESTSCROLL_CLASS, L"", 0, kScrollOff);
    // A range of 0 to 0 leaves this bar nothing to scroll, unlike kScroll with 0..20 and a page of
    // 5.
    SendMessageW(Item(g, kScrollOff), KVSB_SETRANGE, 0, 0);

    Make(g, KV_DESTSLIDER_CLASS, L"", 0, kSliderOn);
    SendMessageW(Item(g, kSliderOn), KVSL_SETRANGE, 0, MAKELPARAM(0, 10000));
    SendMessageW(Item(g, kSliderOn), KVSL_SETPOS, 0, 2500);
    Make(g, KV_DESTSLIDER_CLASS, L"", 0, kSliderOff);
    SendMessageW(Item(g, kSliderOff), KVSL_SETRANGE, 0, MAKELPARAM(0, 10000));
    SendMessageW(Item(g, kSliderOff), KVSL_SETPOS, 0, 6000);
    // The slider takes the same BM_SETCHECK latch state the disabled button uses.
    SendMessageW(Item(g, kSliderOff), BM_SETCHECK, kLatchDisabled, 0);

    Make(g, KV_TICKERBOX_CLASS, L"", 0, kTickerLong);
    Make(g, KV_TICKERBOX_CLASS, L"", 0, kTickerShort);
    Make(g, KV_SPECTRUM_CLASS, L"", 0, kSpectrumBig);
    Make(g, KV_SPECTRUM_CLASS, L"", 0, kSpectrumSmall);
    Make(g, L"EDIT", L"", WS_BORDER | ES_AUTOHSCROLL, kEdit);
    Make(g, KV_EDIT_CLASS, L"", 0, kBigEdit);
    Make(g, KV_KEYBOARD_CLASS, L"", 0, kKeyboard);
    Make(g, L"STATIC", L"", 0, kStatus);
    Make(g, L"STATIC", L"", 0, kEditMirror);

    // Texts are measured at the size they are shown, so they are set after the layout.
    SetWindowTextW(Item(g, kTickerLong), L"Radio text: the traffic news follows after this song, stay tuned to 104.6");
    SetWindowTextW(Item(g, kTickerShort), L"Tunedeck FM");
    // Keys typed on the keyboard go to the plain EDIT; its EN_CHANGE in GalleryProc then copies
    // the text to the mirror and to the big edit.
    SendMessageW(Item(g, kKeyboard), KVKB_SETTARGET, 0, reinterpret_cast<LPARAM>(Item(g, kEdit)));
    UpdateStatus(g);
    // The list's scroll bar reports to the list, not here: the status is also refreshed by time.
    SetTimer(hwnd, 1, 100, nullptr);
}

void DrawParentRow(const DRAWITEMSTRUCT& d) {
    // The control moved the rectangle by its frame; this draws in the inner list's context.
    RECT rc = d.rcItem;
    OffsetRect(&rc, -1, -1);
    const bool selected = (d.itemState & ODS_SELECTED) != 0;
    UniqueGdiObject bg(CreateSolidBrush(selected ? RGB(255, 190, 40) : RGB(20, 30, 70)));
    FillRect(d.hDC, &rc, static_cast<HBRUSH>(bg.Get()));
    wchar_t text[128] = L"";
    // With itemID -1 no row exists, so only the background is filled and the empty text is drawn.
    if (d.itemID != static_cast<UINT>(-1))
        SendMessageW(d.hwndItem, LB_GETTEXT, d.itemID, reinterpret_cast<LPARAM>(text));
    SetBkMode(d.hDC, TRANSPARENT);
    SetTextColor(d.hDC, selected ? draw::palette::kBlack.Ref() : RGB(215, 230, 255));
    rc.left += 6;
    DrawTextW(d.hDC, text, -1, &rc, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
}

// Fills the part of the inner list below its last row: with 4 rows of 30 it fills from y = 120 to
// the client bottom, and it draws nothing when the rows reach the bottom. It draws outside a paint
// cycle, so it takes its own DC.
void DrawParentEmpty(HWND inner) {
    RECT client;
    GetClientRect(inner, &client);
    const int h = static_cast<int>(SendMessageW(inner, LB_GETITEMHEIGHT, 0, 0));
    const int count = static_cast<int>(SendMessageW(inner, LB_GETCOUNT, 0, 0));
    RECT rest = {0, count * h, client.right, client.bottom};
    if (rest.top >= rest.bottom) return;
    HDC dc = GetDC(inner);
    UniqueGdiObject bg(CreateSolidBrush(draw::palette::kBezel.Ref()));
    FillRect(dc, &rest, static_cast<HBRUSH>(bg.Get()));
    ReleaseDC(inner, dc);
}

LRESULT CALLBACK GalleryProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Until a Gallery is attached, the null-state check below sends every message straight to
    // DefWindowProcW.
    if (msg == WM_NCCREATE)
        win::AttachState(hwnd, static_cast<Gallery*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
    Gallery* state = win::StateOf<Gallery>(hwnd);
    if (!state) return DefWindowProcW(hwnd, msg, wParam, lParam);
    Gallery& g = *state;
    switch (msg) {
    case WM_CREATE:
        Create(g, hwnd);
        return 0;
    case WM_SIZE:
        // g.hwnd is set only by Create, so no layout runs before the children exist.
        if (g.hwnd) Layout(g, LOWORD(lParam), HIWORD(lParam));
        return 0;
    case kResizeMessage:
        // Only the size changes; the resulting WM_SIZE moves all children through Layout.
        SetWindowPos(hwnd, nullptr, 0, 0, static_cast<int>(wParam), static_cast<int>(lParam), SWP_NOZORDER | SWP_NOMOVE);
        return 1;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        // Counts are kept for any sender id, but the status shows only the six buttons.
        if (HIWORD(wParam) == BN_PUSHED) ++g.pushed[id];
        if (HIWORD(wParam) == BN_CLICKED) ++g.clicked[id];
        if (id == kList && HIWORD(wParam) == LBN_SELCHANGE) ++g.listChanges;
        if (id == kEdit && HIWORD(wParam) == EN_CHANGE) {
            wchar_t text[256];
            GetWindowTextW(Item(g, kEdit), text, 256);
            SetWindowTextW(Item(g, kEditMirror), (std::wstring(L"edit=") + text).c_str());
            SetWindowTextW(Item(g, kBigEdit), text);
        }
        UpdateStatus(g);
        return 0;
    }
    // Both sliders report here and share one set of counters. The position is taken from
    // HIWORD(wParam) for every code, not only the thumb codes.
    case WM_HSCROLL:
        if (LOWORD(wParam) == SB_THUMBTRACK) ++g.sliderTrack;
        if (LOWORD(wParam) == SB_ENDSCROLL) ++g.sliderEnd;
        g.sliderPos = HIWORD(wParam);
        UpdateStatus(g);
        return 0;
    // Only the two stand-alone scroll bars arrive here.
    case WM_VSCROLL:
        if (LOWORD(wParam) == SB_THUMBTRACK) ++g.scrollTrack;
        if (LOWORD(wParam) == SB_ENDSCROLL) ++g.scrollEnd;
        g.scrollPos = HIWORD(wParam);
        UpdateStatus(g);
        return 0;
    case WM_TIMER:
        UpdateStatus(g);
        return 0;
    case WM_PARENTNOTIFY:
        // A pointer release on any child refreshes the status; break lets DefWindowProcW see the
        // message too.
        if (LOWORD(wParam) == WM_LBUTTONUP) UpdateStatus(g);
        break;
    case WM_DRAWITEM:
        // The only control created with LBS_OWNERDRAWFIXED is kParentList, and each item message
        // is drawn as one of its rows.
        DrawParentRow(*reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    case KVLBN_DRAWEMPTY:
        // wParam carries the inner list window whose empty area is to be painted.
        DrawParentEmpty(reinterpret_cast<HWND>(wParam));
        return 0;
    case WM_ERASEBKGND: {
        RECT r;
        GetClientRect(hwnd, &r);
        UniqueGdiObject bg(CreateSolidBrush(draw::palette::kInk.Ref()));
        FillRect(reinterpret_cast<HDC>(wParam), &r, static_cast<HBRUSH>(bg.Get()));
        // Returning 1 reports the background as erased after filling it with the ink colour.
        return 1;
    }
    case WM_DESTROY:
        // Ends the message loop in wWinMain.
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    GdiplusScope gdiplus;
    // Without GDI+ the window is never created and the program exits with 1.
    if (!gdiplus.Ready()) return 1;
    // All custom classes must be registered before CreateWindowExW, because WM_CREATE makes the
    // children.
    RegisterTouchControls(instance);
    RegisterTickerClass(instance);
    RegisterSpectrumClass(instance);
    // Lives on this stack frame for the whole message loop; its address reaches WM_NCCREATE as the
    // create parameter.
    Gallery gallery;
    gallery.instance = instance;

    win::ClassSpec spec;
    spec.name = kClass;
    spec.proc = GalleryProc;
    win::RegisterWindowClass(instance, spec);
    // WS_CLIPCHILDREN keeps the background fill in WM_ERASEBKGND off the children.
    HWND hwnd = CreateWindowExW(0, kClass, L"Tunedeck control gallery", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                                800, 480, nullptr, nullptr, instance, &gallery);
    MSG m;
    // If creation failed, hwnd is null and the loop is skipped.
    while (hwnd && GetMessageW(&m, nullptr, 0, 0) > 0) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    // Unregistering comes after the loop, once the window and its children are gone.
    UnregisterTouchControls(instance);
    return 0;
}
