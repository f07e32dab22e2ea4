// The scroll bar and the list box as windows, driven with the mouse messages a finger makes.
#include <vector>
#include "controls/ControlIds.h"
#include "controls/tests/ControlsTest.h"

namespace {

constexpr COLORREF kIdleInside = RGB(65, 102, 150);
constexpr COLORREF kDisabledInside = RGB(152, 157, 162);
constexpr COLORREF kDarkRow = RGB(201, 211, 227);

HWND MakeScroll(HWND parent, int x, int y, int w, int h) {
    HWND s = CreateWindowExW(0, KV_DESTSCROLL_CLASS, L"", WS_CHILD | WS_VISIBLE, x, y, w, h, parent,
                             reinterpret_cast<HMENU>(77), GetModuleHandleW(nullptr), nullptr);
    PumpFor(10);
    return s;
}

std::vector<std::pair<int, int>> Scrolls(const ControlHost& host, UINT msg = WM_VSCROLL) {
    std::vector<std::pair<int, int>> out;
    for (const Notice& n : host.Of(msg)) out.push_back({LOWORD(n.wParam), HIWORD(n.wParam)});
    return out;
}

RECT ChildRect(HWND parent, HWND child) {
    RECT r;
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

TEST(ScrollBar, TrackTapsPageAndReportTheEnd) {
    ControlHost host;
    HWND sb = MakeScroll(host.Window(), 10, 0, 48, 400);
    SendMessageW(sb, KVSB_SETRANGE, 0, MAKELPARAM(0, 20));
    SendMessageW(sb, KVSB_SETPAGE, 0, 9);
    EXPECT_EQ(SendMessageW(sb, KVSB_GETPAGE, 0, 0), 9);
    for (int i = 0; i < 3; ++i) {
        Mouse(sb, WM_LBUTTONDOWN, 20, 345, MK_LBUTTON);
        Mouse(sb, WM_LBUTTONUP, 20, 345);
    }
    EXPECT_EQ(Scrolls(host), (std::vector<std::pair<int, int>>{{SB_ENDSCROLL, 9}, {SB_ENDSCROLL, 18}, {SB_ENDSCROLL, 20}}));
    EXPECT_EQ(reinterpret_cast<HWND>(host.Of(WM_VSCROLL)[0].lParam), sb);
    HWND thumb = GetDlgItem(sb, 3);
    EXPECT_EQ(ChildRect(sb, thumb).top, 400 - 48 - 48) << "thumb at the bottom at the maximum";

    host.notices.clear();
    SendMessageW(sb, KVSB_SETRANGE, 0, MAKELPARAM(0, 50));
    SendMessageW(sb, KVSB_SETPAGE, 0, 0);
    SendMessageW(sb, KVSB_SETPOS, 0, 30);
    EXPECT_TRUE(host.notices.empty()) << "setting the position tells nobody";
    Mouse(sb, WM_LBUTTONDOWN, 20, 60, MK_LBUTTON);
    Mouse(sb, WM_LBUTTONUP, 20, 60);
    EXPECT_EQ(SendMessageW(sb, KVSB_GETPOS, 0, 0), 25);

    SendMessageW(sb, KVSB_SETPOS, 0, 70000);
    EXPECT_EQ(SendMessageW(sb, KVSB_GETPOS, 0, 0), 50);
    SendMessageW(sb, KVSB_SETPOS, 0, -3);
    EXPECT_EQ(SendMessageW(sb, KVSB_GETPOS, 0, 0), 0);
}

TEST(ScrollBar, NothingToScrollDisablesEverything) {
    ControlHost host;
    HWND sb = MakeScroll(host.Window(), 10, 0, 48, 400);
    SendMessageW(sb, KVSB_SETRANGE, 0, 0);
    HWND up = GetDlgItem(sb, 1), down = GetDlgItem(sb, 2), thumb = GetDlgItem(sb, 3);
    for (HWND b : {up, down, thumb}) EXPECT_EQ(SendMessageW(b, BM_GETCHECK, 0, 0), kLatchDisabled);
    EXPECT_EQ(WindowPixel(up, 24, 24), kDisabledInside);
    Mouse(sb, WM_LBUTTONDOWN, 20, 300, MK_LBUTTON);
    Mouse(sb, WM_LBUTTONUP, 20, 300);
    Mouse(down, WM_LBUTTONDOWN, 20, 20, MK_LBUTTON);
    Mouse(down, WM_LBUTTONUP, 20, 20);
    EXPECT_TRUE(host.Of(WM_VSCROLL).empty());
    EXPECT_EQ(SendMessageW(thumb, BM_GETCHECK, 0, 0), kLatchDisabled) << "a release does not wake the thumb";
    SendMessageW(sb, KVSB_SETRANGE, 0, MAKELPARAM(0, 4));
    for (HWND b : {up, down, thumb}) EXPECT_EQ(SendMessageW(b, BM_GETCHECK, 0, 0), kLatchNormal);
    EXPECT_EQ(WindowPixel(up, 24, 24), kIdleInside);
}

TEST(ScrollBar, HeldArrowStepsEveryTenthOfASecondUpToTheMaximum) {
    ControlHost host;
    HWND sb = MakeScroll(host.Window(), 10, 0, 48, 400);
    SendMessageW(sb, KVSB_SETRANGE, 0, MAKELPARAM(0, 2));
    HWND down = GetDlgItem(sb, 2);
    Mouse(down, WM_LBUTTONDOWN, 20, 20, MK_LBUTTON);
    PumpFor(450);
    Mouse(down, WM_LBUTTONUP, 20, 20);
    auto got = Scrolls(host);
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(got[0], std::make_pair(static_cast<int>(SB_ENDSCROLL), 1));
    EXPECT_EQ(got[1], std::make_pair(static_cast<int>(SB_ENDSCROLL), 2));
    EXPECT_EQ(got.back(), std::make_pair(static_cast<int>(SB_ENDSCROLL), 2)) << "stops at the maximum";
    host.notices.clear();
    HWND up = GetDlgItem(sb, 1);
    Mouse(up, WM_LBUTTONDOWN, 20, 20, MK_LBUTTON);
    Mouse(up, WM_LBUTTONUP, 20, 20);
    EXPECT_EQ(Scrolls(host), (std::vector<std::pair<int, int>>{{SB_ENDSCROLL, 1}})) << "a tap steps once";
}

TEST(ScrollBar, ThumbDragReportsContinuouslyAndOnceAtTheEnd) {
    ControlHost host;
    HWND sb = MakeScroll(host.Window(), 10, 0, 48, 400);
    SendMessageW(sb, KVSB_SETRANGE, 0, MAKELPARAM(0, 20));
    HWND thumb = GetDlgItem(sb, 3);
    // Track 48..352, travel 256: position p puts the thumb at 48 + 256 p / 20.
    Mouse(sb, WM_LBUTTONDOWN, 24, 60, MK_LBUTTON);
    EXPECT_EQ(SendMessageW(thumb, BM_GETCHECK, 0, 0), kLatchOn);
    Mouse(sb, WM_MOUSEMOVE, 24, 60 + 128, MK_LBUTTON);
    Mouse(sb, WM_MOUSEMOVE, 300, 60 + 1000 % 290, MK_LBUTTON);  // sideways out: still dragging
    Mouse(sb, WM_MOUSEMOVE, 24, 500, MK_LBUTTON);               // below the control: frozen
    EXPECT_EQ(SendMessageW(thumb, BM_GETCHECK, 0, 0), kLatchNormal);
    const int frozen = static_cast<int>(SendMessageW(sb, KVSB_GETPOS, 0, 0));
    Mouse(sb, WM_MOUSEMOVE, 24, 380, MK_LBUTTON);  // past the bottom end, inside the control
    Mouse(sb, WM_LBUTTONUP, 24, 380);
    auto got = Scrolls(host);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0], std::make_pair(static_cast<int>(SB_THUMBTRACK), 10));
    EXPECT_EQ(got[1].first, SB_THUMBTRACK);
    EXPECT_EQ(frozen, got[1].second);
    EXPECT_EQ(got[2], std::make_pair(static_cast<int>(SB_THUMBTRACK), 20));
    EXPECT_EQ(got[3], std::make_pair(static_cast<int>(SB_ENDSCROLL), 20));
    EXPECT_EQ(SendMessageW(thumb, BM_GETCHECK, 0, 0), kLatchNormal);
    EXPECT_EQ(GetCapture(), nullptr);
}

// ---- list box -----------------------------------------------------------------------------------

HWND MakeList(HWND parent, DWORD styles, int w, int h, int scrollWidth = 40) {
    HWND l = CreateWindowExW(0, KV_LISTBOX_CLASS, L"", WS_CHILD | WS_VISIBLE | styles, 5, 5, w, h, parent,
                             reinterpret_cast<HMENU>(500), GetModuleHandleW(nullptr),
                             reinterpret_cast<void*>(static_cast<INT_PTR>(scrollWidth)));
    PumpFor(10);
    return l;
}

void Fill(HWND list, int n) {
    for (int i = 0; i < n; ++i) {
        wchar_t text[32];
        wsprintfW(text, L"Title %d", i);
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }
}

SIZE SizeOf(HWND w) {
    RECT r;
    GetWindowRect(w, &r);
    return {r.right - r.left, r.bottom - r.top};
}

HWND ListWith30PixelRows(HWND parent, DWORD styles) {
    HWND l = MakeList(parent, styles, 300, 200);
    SendMessageW(l, LB_SETITEMHEIGHT, 0, 30);
    SetWindowPos(l, nullptr, 0, 0, 300, 305, SWP_NOMOVE | SWP_NOZORDER);
    PumpFor(20);
    return l;
}

TEST(ListBox, WholeRowsAndAScrollRangeOfTheItemsThatDoNotFit) {
    ControlHost host;
    HWND l = ListWith30PixelRows(host.Window(), LBS_HASSTRINGS | LBS_NOTIFY);
    HWND inner = GetDlgItem(l, 500);
    HWND sb = GetDlgItem(l, 501);
    ASSERT_NE(inner, nullptr);
    ASSERT_NE(sb, nullptr);
    EXPECT_EQ(SizeOf(l).cy, 302);
    EXPECT_EQ(SizeOf(inner).cy, 300);
    EXPECT_EQ(SizeOf(inner).cx, 300 - 40 - 2);
    EXPECT_EQ(SizeOf(sb).cx, 40);
    EXPECT_EQ(SizeOf(sb).cy, 302);
    EXPECT_EQ(SendMessageW(sb, KVSB_GETPAGE, 0, 0), 9);

    Fill(l, 10);
    EXPECT_EQ(SendMessageW(GetDlgItem(sb, 2), BM_GETCHECK, 0, 0), kLatchDisabled) << "10 items fit";
    Fill(l, 2);
    EXPECT_EQ(SendMessageW(l, LB_GETCOUNT, 0, 0), 12);
    EXPECT_EQ(SendMessageW(GetDlgItem(sb, 2), BM_GETCHECK, 0, 0), kLatchNormal);
    SendMessageW(sb, KVSB_SETPOS, 0, 100);
    EXPECT_EQ(SendMessageW(sb, KVSB_GETPOS, 0, 0), 2) << "the maximum is the 2 rows that do not fit";

    // An insert the inner list refuses leaves the range alone.
    EXPECT_EQ(SendMessageW(l, LB_INSERTSTRING, 500, reinterpret_cast<LPARAM>(L"x")), LB_ERR);
    SendMessageW(sb, KVSB_SETPOS, 0, 100);
    EXPECT_EQ(SendMessageW(sb, KVSB_GETPOS, 0, 0), 2);

    SendMessageW(l, LB_DELETESTRING, 0, 0);
    SendMessageW(l, LB_DELETESTRING, 0, 0);
    EXPECT_EQ(SendMessageW(GetDlgItem(sb, 2), BM_GETCHECK, 0, 0), kLatchDisabled);
}

TEST(ListBox, TopIndexThumbAndReset) {
    ControlHost host;
    HWND l = ListWith30PixelRows(host.Window(), LBS_HASSTRINGS | LBS_NOTIFY);
    HWND sb = GetDlgItem(l, 501);
    Fill(l, 20);
    SendMessageW(l, LB_SETTOPINDEX, 5, 0);
    EXPECT_EQ(SendMessageW(l, LB_GETTOPINDEX, 0, 0), 5);
    EXPECT_EQ(SendMessageW(sb, KVSB_GETPOS, 0, 0), 5);

    // Drag the thumb to position 7 of 10: track 40..262, travel 182.
    RECT thumb = ChildRect(sb, GetDlgItem(sb, 3));
    const int grabY = thumb.top + 5;
    const int targetY = 40 + 182 * 7 / 10 + 5 + 1;
    Mouse(sb, WM_LBUTTONDOWN, 20, grabY, MK_LBUTTON);
    Mouse(sb, WM_MOUSEMOVE, 20, targetY, MK_LBUTTON);
    EXPECT_EQ(SendMessageW(sb, KVSB_GETPOS, 0, 0), 7);
    EXPECT_EQ(SendMessageW(l, LB_GETTOPINDEX, 0, 0), 7) << "while dragging";
    Mouse(sb, WM_LBUTTONUP, 20, targetY);
    EXPECT_EQ(SendMessageW(l, LB_GETTOPINDEX, 0, 0), 7) << "after the release";

    SendMessageW(l, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessageW(sb, KVSB_GETPOS, 0, 0), 0);
    EXPECT_EQ(ChildRect(sb, GetDlgItem(sb, 3)).top, 40) << "thumb at the top";
    EXPECT_EQ(SendMessageW(GetDlgItem(sb, 1), BM_GETCHECK, 0, 0), kLatchDisabled);
    EXPECT_EQ(SendMessageW(GetDlgItem(sb, 3), BM_GETCHECK, 0, 0), kLatchDisabled);
    EXPECT_EQ(SendMessageW(l, LB_GETCOUNT, 0, 0), 0);
}

TEST(ListBox, ControlDrawsAlternatingRowsAndTheSelection) {
    ControlHost host;
    HWND l = ListWith30PixelRows(host.Window(), LBS_HASSTRINGS | LBS_NOTIFY);
    HWND inner = GetDlgItem(l, 500);
    Fill(l, 3);
    RedrawWindow(l, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    PumpFor(20);
    EXPECT_EQ(WindowPixel(inner, 200, 15), RGB(255, 255, 255)) << "row 0";
    EXPECT_EQ(WindowPixel(inner, 200, 45), kDarkRow) << "row 1";
    EXPECT_EQ(WindowPixel(inner, 200, 135), RGB(255, 255, 255)) << "empty row 4";
    EXPECT_EQ(WindowPixel(inner, 200, 165), kDarkRow) << "empty row 5";
    EXPECT_EQ(WindowPixel(inner, 200, 285), kDarkRow) << "empty row 9";
    EXPECT_EQ(WindowPixel(l, 0, 0), RGB(0, 0, 0)) << "frame";
    EXPECT_EQ(WindowPixel(l, 259, 301), RGB(0, 0, 0)) << "frame";

    // A tap on row 1 selects it: black with white text; the parent hears LBN_SELCHANGE.
    Mouse(inner, WM_LBUTTONDOWN, 100, 45, MK_LBUTTON);
    Mouse(inner, WM_LBUTTONUP, 100, 45);
    PumpFor(20);
    EXPECT_EQ(SendMessageW(l, LB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(WindowPixel(inner, 230, 45), RGB(0, 0, 0));
    bool white = false;
    for (int x = 0; x < 80 && !white; ++x)
        for (int y = 33; y < 58 && !white; ++y) white = WindowPixel(inner, x, y) == RGB(255, 255, 255);
    EXPECT_TRUE(white) << "the selected row's text is white";
    auto cmds = host.Commands(500);
    EXPECT_NE(std::find(cmds.begin(), cmds.end(), LBN_SELCHANGE), cmds.end());
    EXPECT_EQ(reinterpret_cast<HWND>(host.Of(WM_COMMAND).back().lParam), inner);
}

TEST(ListBox, ParentDrawsRowsMovedByOnePixelAndTheEmptyRows) {
    ControlHost host;
    HWND l = ListWith30PixelRows(host.Window(), LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY);
    HWND inner = GetDlgItem(l, 500);
    Fill(l, 2);
    host.notices.clear();
    host.drawItemRects.clear();
    RedrawWindow(inner, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    PumpFor(20);
    ASSERT_GE(host.drawItemRects.size(), 2u);
    EXPECT_EQ(host.drawItemRects[0].left, 1);
    EXPECT_EQ(host.drawItemRects[0].top, 1);
    EXPECT_EQ(host.drawItemRects[1].top, 31);
    auto empties = host.Of(KVLBN_DRAWEMPTY);
    ASSERT_FALSE(empties.empty());
    EXPECT_EQ(reinterpret_cast<HWND>(empties.back().wParam), inner);
    EXPECT_EQ(host.notices.back().msg, static_cast<UINT>(KVLBN_DRAWEMPTY)) << "after the rows";
}

TEST(ListBox, ItemRecordsGoToTheParentWhenRowsGo) {
    ControlHost host;
    HWND l = ListWith30PixelRows(host.Window(), LBS_HASSTRINGS | LBS_NOTIFY);
    std::vector<HGLOBAL> records;
    for (int i = 0; i < 4; ++i) {
        HGLOBAL rec = GlobalAlloc(GMEM_ZEROINIT, 64);
        records.push_back(rec);
        LRESULT row = SendMessageW(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"row"));
        SendMessageW(l, LB_SETITEMDATA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(rec));
    }
    EXPECT_EQ(SendMessageW(l, LB_GETITEMDATA, 2, 0), reinterpret_cast<LRESULT>(records[2]));
    SendMessageW(l, LB_DELETESTRING, 1, 0);
    ASSERT_EQ(host.deletedData.size(), 1u);
    EXPECT_EQ(host.deletedData[0], reinterpret_cast<ULONG_PTR>(records[1]));
    SendMessageW(l, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(host.deletedData.size(), 4u);
    SendMessageW(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"last"));
    SendMessageW(l, LB_SETITEMDATA, 0, 1234);
    DestroyWindow(l);
    ASSERT_EQ(host.deletedData.size(), 5u) << "destroying the list hands back the last record";
    EXPECT_EQ(host.deletedData[4], 1234u);
    for (HGLOBAL rec : records) GlobalFree(rec);
}

TEST(ListBox, BadSizesAndEmptyListsDoNotBreakIt) {
    ControlHost host;
    HWND zero = MakeList(host.Window(), LBS_HASSTRINGS, 0, 0, 0);
    ASSERT_NE(zero, nullptr);
    Fill(zero, 5);
    SendMessageW(zero, WM_PAINT, 0, 0);
    SendMessageW(zero, LB_SETTOPINDEX, 3, 0);
    SendMessageW(zero, LB_SETITEMHEIGHT, 0, 0);
    EXPECT_EQ(SendMessageW(zero, LB_GETCOUNT, 0, 0), 5);
    HWND wide = MakeList(host.Window(), LBS_HASSTRINGS, 100, 100, 5000);  // scroll bar wider than the list
    SendMessageW(wide, LB_RESETCONTENT, 0, 0);
    SendMessageW(wide, LB_DELETESTRING, 0, 0);
    RedrawWindow(host.Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    PumpFor(20);
    EXPECT_EQ(SendMessageW(wide, LB_GETCOUNT, 0, 0), 0);
}

}  // namespace
