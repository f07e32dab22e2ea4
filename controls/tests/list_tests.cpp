// The scroll bar and the list box as windows, driven with the mouse messages a finger makes.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>
#include "controls/ControlIds.h"
#include "controls/ListBox.h"
#include "controls/tests/ControlsTest.h"

namespace {

// Interior colours of an enabled and a disabled scroll button, and the fill of the darker
// alternating list row.
constexpr COLORREF kIdleInside = RGB(65, 102, 150);
constexpr COLORREF kDisabledInside = RGB(152, 157, 162);
constexpr COLORREF kDarkRow = RGB(201, 211, 227);

// Creates the scroll bar with control id 77 and pumps briefly so that messages posted during
// creation are handled before the test starts.
HWND MakeScroll(HWND parent, int x, int y, int w, int h) {
    HWND s = CreateWindowExW(0, KV_DESTSCROLL_CLASS, L"", WS_CHILD | WS_VISIBLE, x, y, w, h, parent,
                             reinterpret_cast<HMENU>(77), GetModuleHandleW(nullptr), nullptr);
    PumpFor(10);
    return s;
}

// One (code, position) pair per recorded message of the given kind, taken from the low and high
// words of wParam.
std::vector<std::pair<int, int>> Scrolls(const ControlHost& host, UINT msg = WM_VSCROLL) {
    std::vector<std::pair<int, int>> out;
    for (const Notice& n : host.Of(msg)) out.push_back({LOWORD(n.wParam), HIWORD(n.wParam)});
    return out;
}

// Converts the child's screen rectangle to the parent's client coordinates; passing two points
// maps both corners.
RECT ChildRect(HWND parent, HWND child) {
    RECT r;
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

TEST(ScrollBar, TrackTapsPageAndReportTheEnd) {
    ControlHost host;
    // The bar is 400 high with 48-pixel arrow buttons at each end, and its track runs from 48 to
    // 352.
    HWND sb = MakeScroll(host.Window(), 10, 0, 48, 400);
    SendMessageW(sb, KVSB_SETRANGE, 0, MAKELPARAM(0, 20));
    SendMessageW(sb, KVSB_SETPAGE, 0, 9);
    EXPECT_EQ(SendMessageW(sb, KVSB_GETPAGE, 0, 0), 9);
    // Each tap at y 345 falls in the track below the thumb and pages by 9. Position goes 0 to 9 to
    // 18, then is clamped at the maximum of 20. Each page is reported once as SB_ENDSCROLL with
    // the new position.
    for (int i = 0; i < 3; ++i) {
        Mouse(sb, WM_LBUTTONDOWN, 20, 345, MK_LBUTTON);
        Mouse(sb, WM_LBUTTONUP, 20, 345);
    }
    EXPECT_EQ(Scrolls(host), (std::vector<std::pair<int, int>>{{SB_ENDSCROLL, 9}, {SB_ENDSCROLL, 18}, {SB_ENDSCROLL, 20}}));
    EXPECT_EQ(reinterpret_cast<HWND>(host.Of(WM_VSCROLL)[0].lParam), sb);
    HWND thumb = GetDlgItem(sb, 3);
    // At the maximum the 48-pixel thumb sits directly on the down button: 400 - 48 - 48 = 304.
    EXPECT_EQ(ChildRect(sb, thumb).top, 400 - 48 - 48) << "thumb at the bottom at the maximum";

    host.notices.clear();
    SendMessageW(sb, KVSB_SETRANGE, 0, MAKELPARAM(0, 50));
    SendMessageW(sb, KVSB_SETPAGE, 0, 0);
    SendMessageW(sb, KVSB_SETPOS, 0, 30);
    EXPECT_TRUE(host.notices.empty()) << "setting the position tells nobody";
    // With a page of 0, a tap at y 60 above the thumb moves the position from 30 to 25.
    Mouse(sb, WM_LBUTTONDOWN, 20, 60, MK_LBUTTON);
    Mouse(sb, WM_LBUTTONUP, 20, 60);
    EXPECT_EQ(SendMessageW(sb, KVSB_GETPOS, 0, 0), 25);

    // KVSB_SETPOS clamps to the range: 70000 reads back as 50 and -3 as 0.
    SendMessageW(sb, KVSB_SETPOS, 0, 70000);
    EXPECT_EQ(SendMessageW(sb, KVSB_GETPOS, 0, 0), 50);
    SendMessageW(sb, KVSB_SETPOS, 0, -3);
    EXPECT_EQ(SendMessageW(sb, KVSB_GETPOS, 0, 0), 0);
}

TEST(ScrollBar, NothingToScrollDisablesEverything) {
    ControlHost host;
    HWND sb = MakeScroll(host.Window(), 10, 0, 48, 400);
    // A range of 0..0 leaves nothing to scroll: up, down and thumb all go to kLatchDisabled and
    // are drawn with the disabled interior.
    SendMessageW(sb, KVSB_SETRANGE, 0, 0);
    HWND up = GetDlgItem(sb, 1), down = GetDlgItem(sb, 2), thumb = GetDlgItem(sb, 3);
    for (HWND b : {up, down, thumb}) EXPECT_EQ(SendMessageW(b, BM_GETCHECK, 0, 0), kLatchDisabled);
    EXPECT_EQ(WindowPixel(up, 24, 24), kDisabledInside);
    // Neither a track tap nor a down-arrow tap produces a WM_VSCROLL while disabled.
    Mouse(sb, WM_LBUTTONDOWN, 20, 300, MK_LBUTTON);
    Mouse(sb, WM_LBUTTONUP, 20, 300);
    Mouse(down, WM_LBUTTONDOWN, 20, 20, MK_LBUTTON);
    Mouse(down, WM_LBUTTONUP, 20, 20);
    EXPECT_TRUE(host.Of(WM_VSCROLL).empty());
    EXPECT_EQ(SendMessageW(thumb, BM_GETCHECK, 0, 0), kLatchDisabled) << "a release does not wake the thumb";
    // Any real range (here 0..4) brings all three parts back to kLatchNormal and the idle colour.
    SendMessageW(sb, KVSB_SETRANGE, 0, MAKELPARAM(0, 4));
    for (HWND b : {up, down, thumb}) EXPECT_EQ(SendMessageW(b, BM_GETCHECK, 0, 0), kLatchNormal);
    EXPECT_EQ(WindowPixel(up, 24, 24), kIdleInside);
}

TEST(ScrollBar, HeldArrowStepsEveryTenthOfASecondUpToTheMaximum) {
    ControlHost host;
    HWND sb = MakeScroll(host.Window(), 10, 0, 48, 400);
    SendMessageW(sb, KVSB_SETRANGE, 0, MAKELPARAM(0, 2));
    HWND down = GetDlgItem(sb, 2);
    // Over the 450-unit pump the held down arrow steps 0 to 1, repeats to 2, and any later repeats
    // keep reporting 2. So at least three notices arrive and none passes the maximum of 2.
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
    // A quick tap on the up arrow steps once, from 2 to 1.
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
    // 1000 % 290 is 130, so this move goes to y 190 with x far right of the bar. It still reports
    // SB_THUMBTRACK at whatever position that gives.
    Mouse(sb, WM_MOUSEMOVE, 300, 60 + 1000 % 290, MK_LBUTTON);  // sideways out: still dragging
    // Leaving below the control releases the thumb's look to kLatchNormal and reports nothing, so
    // the position stays at the previous value.
    Mouse(sb, WM_MOUSEMOVE, 24, 500, MK_LBUTTON);               // below the control: frozen
    EXPECT_EQ(SendMessageW(thumb, BM_GETCHECK, 0, 0), kLatchNormal);
    const int frozen = static_cast<int>(SendMessageW(sb, KVSB_GETPOS, 0, 0));
    // Back inside, but beyond the end of travel, the position is clamped to 20 and reported once
    // more. The release then adds the single SB_ENDSCROLL.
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
    // The drag must have released mouse capture.
    EXPECT_EQ(GetCapture(), nullptr);
}

// ---- list box -----------------------------------------------------------------------------------

HWND MakeList(HWND parent, DWORD styles, int w, int h, int scrollWidth = 40) {
    // The scroll bar width is passed through the creation parameter. The inner list later found by
    // GetDlgItem reuses id 500, and the scroll bar gets 501.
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
        // In a sorted list these land in string order, not numeric order ("Title 10" before "Title
        // 2").
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }
}

SIZE SizeOf(HWND w) {
    RECT r;
    GetWindowRect(w, &r);
    return {r.right - r.left, r.bottom - r.top};
}

// Sets 30-pixel rows, then asks for a height of 305. The list keeps only whole rows: 10 rows of 30
// plus 2 frame pixels gives 302.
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
    // The inner list takes what is left beside the 40-pixel scroll bar and the 2 frame pixels: 300
    // - 40 - 2 = 258.
    EXPECT_EQ(SizeOf(inner).cx, 300 - 40 - 2);
    EXPECT_EQ(SizeOf(sb).cx, 40);
    EXPECT_EQ(SizeOf(sb).cy, 302);
    // With ten 30-pixel rows visible, the scroll bar's page reads 9.
    EXPECT_EQ(SendMessageW(sb, KVSB_GETPAGE, 0, 0), 9);

    Fill(l, 10);
    // Ten items fill the ten visible rows, so there is nothing to scroll and the down arrow is
    // disabled.
    EXPECT_EQ(SendMessageW(GetDlgItem(sb, 2), BM_GETCHECK, 0, 0), kLatchDisabled) << "10 items fit";
    Fill(l, 2);
    EXPECT_EQ(SendMessageW(l, LB_GETCOUNT, 0, 0), 12);
    EXPECT_EQ(SendMessageW(GetDlgItem(sb, 2), BM_GETCHECK, 0, 0), kLatchNormal);
    SendMessageW(sb, KVSB_SETPOS, 0, 100);
    // Twelve items leave 2 rows hidden, so 100 is clamped to 2.
    EXPECT_EQ(SendMessageW(sb, KVSB_GETPOS, 0, 0), 2) << "the maximum is the 2 rows that do not fit";

    // An insert the inner list refuses leaves the range alone.
    EXPECT_EQ(SendMessageW(l, LB_INSERTSTRING, 500, reinterpret_cast<LPARAM>(L"x")), LB_ERR);
    SendMessageW(sb, KVSB_SETPOS, 0, 100);
    EXPECT_EQ(SendMessageW(sb, KVSB_GETPOS, 0, 0), 2);

    // Two deletions leave 10 items, which fit again and disable the arrow.
    SendMessageW(l, LB_DELETESTRING, 0, 0);
    SendMessageW(l, LB_DELETESTRING, 0, 0);
    EXPECT_EQ(SendMessageW(GetDlgItem(sb, 2), BM_GETCHECK, 0, 0), kLatchDisabled);
}

TEST(ListBox, TopIndexThumbAndReset) {
    ControlHost host;
    HWND l = ListWith30PixelRows(host.Window(), LBS_HASSTRINGS | LBS_NOTIFY);
    HWND sb = GetDlgItem(l, 501);
    Fill(l, 20);
    // LB_SETTOPINDEX also moves the scroll bar, so its position follows the top row (5).
    SendMessageW(l, LB_SETTOPINDEX, 5, 0);
    EXPECT_EQ(SendMessageW(l, LB_GETTOPINDEX, 0, 0), 5);
    EXPECT_EQ(SendMessageW(sb, KVSB_GETPOS, 0, 0), 5);

    // Drag the thumb to position 7 of 10: track 40..262, travel 182.
    RECT thumb = ChildRect(sb, GetDlgItem(sb, 3));
    const int grabY = thumb.top + 5;
    // 182 * 7 / 10 is 127, so the thumb top for position 7 is near 167. Adding the 5-pixel grab
    // offset and one pixel gives y 173.
    const int targetY = 40 + 182 * 7 / 10 + 5 + 1;
    Mouse(sb, WM_LBUTTONDOWN, 20, grabY, MK_LBUTTON);
    Mouse(sb, WM_MOUSEMOVE, 20, targetY, MK_LBUTTON);
    EXPECT_EQ(SendMessageW(sb, KVSB_GETPOS, 0, 0), 7);
    EXPECT_EQ(SendMessageW(l, LB_GETTOPINDEX, 0, 0), 7) << "while dragging";
    Mouse(sb, WM_LBUTTONUP, 20, targetY);
    EXPECT_EQ(SendMessageW(l, LB_GETTOPINDEX, 0, 0), 7) << "after the release";

    // Emptying the list resets the position to 0, puts the thumb right under the up button and
    // disables the up arrow and thumb.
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
    // Rows alternate white and kDarkRow by y / 30. The pattern continues below the three items
    // through row 9 (y 285).
    EXPECT_EQ(WindowPixel(inner, 200, 15), RGB(255, 255, 255)) << "row 0";
    EXPECT_EQ(WindowPixel(inner, 200, 45), kDarkRow) << "row 1";
    EXPECT_EQ(WindowPixel(inner, 200, 135), RGB(255, 255, 255)) << "empty row 4";
    EXPECT_EQ(WindowPixel(inner, 200, 165), kDarkRow) << "empty row 5";
    EXPECT_EQ(WindowPixel(inner, 200, 285), kDarkRow) << "empty row 9";
    // The 1-pixel black frame sits at 0,0 and at column 259, just right of the 258-wide inner
    // list, on the bottom row 301.
    EXPECT_EQ(WindowPixel(l, 0, 0), RGB(0, 0, 0)) << "frame";
    EXPECT_EQ(WindowPixel(l, 259, 301), RGB(0, 0, 0)) << "frame";

    // A tap on row 1 selects it: black with white text; the parent hears LBN_SELCHANGE.
    Mouse(inner, WM_LBUTTONDOWN, 100, 45, MK_LBUTTON);
    Mouse(inner, WM_LBUTTONUP, 100, 45);
    PumpFor(20);
    EXPECT_EQ(SendMessageW(l, LB_GETCURSEL, 0, 0), 1);
    // The selected row is filled black across its width (x 230).
    EXPECT_EQ(WindowPixel(inner, 230, 45), RGB(0, 0, 0));
    bool white = false;
    // Searches the left part of row 1 (y 33..57) for any white pixel drawn by the text.
    for (int x = 0; x < 80 && !white; ++x)
        for (int y = 33; y < 58 && !white; ++y) white = WindowPixel(inner, x, y) == RGB(255, 255, 255);
    EXPECT_TRUE(white) << "the selected row's text is white";
    auto cmds = host.Commands(500);
    EXPECT_NE(std::find(cmds.begin(), cmds.end(), LBN_SELCHANGE), cmds.end());
    // The notification's lParam is the inner list's handle, not the outer control's, though it
    // arrives under id 500.
    EXPECT_EQ(reinterpret_cast<HWND>(host.Of(WM_COMMAND).back().lParam), inner);
}

TEST(ListBox, ParentDrawsRowsMovedByOnePixelAndTheEmptyRows) {
    ControlHost host;
    // With LBS_OWNERDRAWFIXED the host draws the rows itself and records each WM_DRAWITEM
    // rectangle.
    HWND l = ListWith30PixelRows(host.Window(), LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY);
    HWND inner = GetDlgItem(l, 500);
    Fill(l, 2);
    host.notices.clear();
    host.drawItemRects.clear();
    RedrawWindow(inner, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    PumpFor(20);
    ASSERT_GE(host.drawItemRects.size(), 2u);
    // Rows are offset by the 1-pixel frame: row 0 starts at 1,1 and row 1 at y 31.
    EXPECT_EQ(host.drawItemRects[0].left, 1);
    EXPECT_EQ(host.drawItemRects[0].top, 1);
    EXPECT_EQ(host.drawItemRects[1].top, 31);
    auto empties = host.Of(KVLBN_DRAWEMPTY);
    ASSERT_FALSE(empties.empty());
    // The empty area below the items is handed to the host as KVLBN_DRAWEMPTY, with the inner list
    // in wParam, and it comes last.
    EXPECT_EQ(reinterpret_cast<HWND>(empties.back().wParam), inner);
    EXPECT_EQ(host.notices.back().msg, static_cast<UINT>(KVLBN_DRAWEMPTY)) << "after the rows";
}

TEST(ListBox, ItemRecordsGoToTheParentWhenRowsGo) {
    ControlHost host;
    HWND l = ListWith30PixelRows(host.Window(), LBS_HASSTRINGS | LBS_NOTIFY);
    std::vector<HGLOBAL> records;
    for (int i = 0; i < 4; ++i) {
        // The records only serve as distinct item-data values; the test frees them itself at the
        // end.
        HGLOBAL rec = GlobalAlloc(GMEM_ZEROINIT, 64);
        records.push_back(rec);
        LRESULT row = SendMessageW(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"row"));
        SendMessageW(l, LB_SETITEMDATA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(rec));
    }
    EXPECT_EQ(SendMessageW(l, LB_GETITEMDATA, 2, 0), reinterpret_cast<LRESULT>(records[2]));
    // Deleting row 1 hands its data, records[1], to the host once.
    SendMessageW(l, LB_DELETESTRING, 1, 0);
    ASSERT_EQ(host.deletedData.size(), 1u);
    EXPECT_EQ(host.deletedData[0], reinterpret_cast<ULONG_PTR>(records[1]));
    // Resetting hands back the three remaining records, making 4 in all.
    SendMessageW(l, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(host.deletedData.size(), 4u);
    SendMessageW(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"last"));
    SendMessageW(l, LB_SETITEMDATA, 0, 1234);
    // Destroying the list hands back the data of the one row left, 1234, as the fifth entry.
    DestroyWindow(l);
    ASSERT_EQ(host.deletedData.size(), 5u) << "destroying the list hands back the last record";
    EXPECT_EQ(host.deletedData[4], 1234u);
    for (HGLOBAL rec : records) GlobalFree(rec);
}

TEST(ListBox, BadSizesAndEmptyListsDoNotBreakIt) {
    ControlHost host;
    // A 0x0 list with a 0-wide scroll bar must still take strings, paint, scroll and accept a row
    // height of 0 while keeping its 5 items.
    HWND zero = MakeList(host.Window(), LBS_HASSTRINGS, 0, 0, 0);
    ASSERT_NE(zero, nullptr);
    Fill(zero, 5);
    SendMessageW(zero, WM_PAINT, 0, 0);
    SendMessageW(zero, LB_SETTOPINDEX, 3, 0);
    SendMessageW(zero, LB_SETITEMHEIGHT, 0, 0);
    EXPECT_EQ(SendMessageW(zero, LB_GETCOUNT, 0, 0), 5);
    // A 5000-pixel scroll bar on a 100-pixel list, then reset and a delete on the empty list,
    // followed by a full repaint.
    HWND wide = MakeList(host.Window(), LBS_HASSTRINGS, 100, 100, 5000);  // scroll bar wider than the list
    SendMessageW(wide, LB_RESETCONTENT, 0, 0);
    SendMessageW(wide, LB_DELETESTRING, 0, 0);
    RedrawWindow(host.Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    PumpFor(20);
    EXPECT_EQ(SendMessageW(wide, LB_GETCOUNT, 0, 0), 0);
}

// ---- many rows in one go ------------------------------------------------------------------------

using Listed = std::vector<std::pair<std::wstring, LRESULT>>;

// Reads every row's text and item data in display order. A negative LB_GETTEXTLEN (LB_ERR) counts
// as 0. One extra character makes room for the terminator, which resize then trims.
Listed ListedRows(HWND list) {
    Listed rows;
    const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const LRESULT length = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
        std::wstring text(static_cast<size_t>(length > 0 ? length : 0) + 1, L'\0');
        SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&text[0]));
        text.resize(static_cast<size_t>(length > 0 ? length : 0));
        rows.push_back({text, SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0)});
    }
    return rows;
}

// Sets data firstData + i on text i at the index LB_ADDSTRING returned, which in a sorted list is
// where the row landed, not i.
void AddOneByOne(HWND list, const std::vector<std::wstring>& texts, LPARAM firstData) {
    for (size_t i = 0; i < texts.size(); ++i) {
        const LRESULT at = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(texts[i].c_str()));
        SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(at), firstData + static_cast<LPARAM>(i));
    }
}

// A result list as a search fills it: a thousand entries from few words, so that many are
// equal or differ only in case, accents or punctuation.
std::vector<std::wstring> ManyResults() {
    const wchar_t* const artists[] = {L"Band", L"band", L"BAND", L"B\u00e4nd", L"Bond", L"The Band", L"", L"Co-op", L"Coop"};
    const wchar_t* const titles[] = {L"Song", L"song", L"S\u00f6ng", L"Song 2", L"Song 10", L"It's", L"Its", L"-", L"Song"};
    const wchar_t* const tails[] = {L"", L"", L" [3:05]", L" (Live)", L" (live)", L" [10:00]"};
    std::vector<std::wstring> texts;
    unsigned seed = 12345;
    // A fixed-seed linear congruential step, so the thousand texts are the same on every run. The
    // result uses the seed's bits from 16 up.
    auto next = [&](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    for (int i = 0; i < 1000; ++i) {
        std::wstring artist = artists[next(9)], title = titles[next(9)];
        // An empty artist drops the " - " separator, giving texts that start with the title.
        texts.push_back(artist + (artist.empty() ? L"" : L" - ") + title + tails[next(6)]);
    }
    return texts;
}

TEST(ListBox, RowsAddedInOneGoLandWhereAddingThemOneByOnePutsThem) {
    const struct {
        const char* name;
        DWORD sort;
        std::vector<std::wstring> there;  // added one by one before
        std::vector<std::wstring> texts;
    } cases[] = {
        {"equal texts", LBS_SORT, {},
         {L"Band - Song", L"Band - Song", L"Band - Other", L"Band - Song", L"Band - Song", L"Band - Other",
          L"Band - Song", L"Band - Song", L"Band - Song", L"Band - Other", L"Band - Song"}},
        {"case", LBS_SORT, {}, {L"abc", L"ABC", L"Abc", L"abd", L"aBc", L"ABD", L"abC", L"abc"}},
        {"accents", LBS_SORT, {},
         {L"\u00c9lan", L"elan", L"Elan", L"\u00e9t\u00e9", L"ete", L"Ete", L"\u00fcber", L"uber", L"Zo\u00eb", L"zoe",
          L"\u00c5ngstr\u00f6m", L"angstrom", L"\u00df", L"ss", L"\u00e6", L"ae", L"\u00d8", L"o"}},
        {"punctuation, digits and spaces", LBS_SORT, {},
         {L"co-op", L"coop", L"co op", L"co'op", L"-", L"'", L"", L" leading", L"100", L"20", L"2", L"#1", L"_x",
          L"~", L"[a]", L"a", L"\u00a0a", L"A - B", L"A-B", L"AB", L"a.b", L"(a)"}},
        {"a search's thousand rows", LBS_SORT, {}, ManyResults()},
        {"after rows already there", LBS_SORT, {L"Band - Song", L"band - song", L"Zed", L"Alpha"},
         {L"Band - Song", L"BAND - SONG", L"alpha", L"Mid", L"zed", L"Band - Song"}},
        {"a list that does not sort keeps the order given", 0, {L"z", L"a"}, {L"m", L"b", L"B", L"y"}},
    };
    // Each case compares KVLB_ADDROWS on the control against a standard LISTBOX fed the same texts
    // one at a time. Distinct data per row (1000 + i) makes the order among equal texts count too.
    for (const auto& c : cases) {
        ControlHost host;
        const DWORD style = LBS_HASSTRINGS | LBS_NOTIFY | c.sort;
        HWND touch = MakeList(host.Window(), style, 300, 200);
        HWND plain = CreateWindowExW(0, L"LISTBOX", L"", WS_CHILD | style, 310, 5, 200, 200, host.Window(),
                                     reinterpret_cast<HMENU>(600), GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(plain, nullptr);
        // Rows already there get data 1, 2, ... in both lists before the batch.
        for (HWND list : {touch, plain}) AddOneByOne(list, c.there, 1);
        AddOneByOne(plain, c.texts, 1000);
        std::vector<ListRow> rows;
        for (size_t i = 0; i < c.texts.size(); ++i) rows.push_back({c.texts[i].c_str(), static_cast<LPARAM>(1000 + i)});
        // The return value is the number of rows added.
        EXPECT_EQ(SendMessageW(touch, KVLB_ADDROWS, rows.size(), reinterpret_cast<LPARAM>(rows.data())),
                  static_cast<LRESULT>(rows.size()))
            << c.name;
        const Listed expected = ListedRows(plain);
        // Confirms the standard list took every row, so the comparison covers all of them.
        ASSERT_EQ(expected.size(), c.there.size() + c.texts.size()) << c.name;
        EXPECT_EQ(ListedRows(touch), expected) << c.name;
    }
}

TEST(ListBox, RowsAddedInOneGoScrollAndGoBackToTheParentLikeAnyOther) {
    ControlHost host;
    HWND l = ListWith30PixelRows(host.Window(), LBS_HASSTRINGS | LBS_NOTIFY | LBS_SORT);
    HWND sb = GetDlgItem(l, 501);
    std::vector<std::wstring> texts;
    std::vector<ListRow> rows;
    // Texts run from "Title 11" down to "Title 0", so text i carries data 100 + i. "Title 1" is i
    // = 10 and gets 110.
    for (int i = 0; i < 12; ++i) texts.push_back(L"Title " + std::to_wstring(11 - i));
    // texts is complete before rows stores its c_str pointers, so no later growth can move the
    // strings they point to.
    for (int i = 0; i < 12; ++i) rows.push_back({texts[static_cast<size_t>(i)].c_str(), 100 + i});
    ASSERT_EQ(SendMessageW(l, KVLB_ADDROWS, rows.size(), reinterpret_cast<LPARAM>(rows.data())), 12);
    EXPECT_EQ(SendMessageW(l, LB_GETCOUNT, 0, 0), 12);
    // Twelve rows in ten visible leave 2 to scroll, exactly as when adding one by one.
    EXPECT_EQ(SendMessageW(GetDlgItem(sb, 2), BM_GETCHECK, 0, 0), kLatchNormal) << "2 rows do not fit";
    SendMessageW(sb, KVSB_SETPOS, 0, 100);
    EXPECT_EQ(SendMessageW(sb, KVSB_GETPOS, 0, 0), 2);
    // Nothing to add, or a list without strings to sort by: the sender keeps its rows.
    EXPECT_EQ(SendMessageW(l, KVLB_ADDROWS, 0, reinterpret_cast<LPARAM>(rows.data())), 0);
    HWND values = MakeList(host.Window(), LBS_NOTIFY, 300, 200);
    // Without LBS_HASSTRINGS the batch is refused: it returns 0 and the list stays empty.
    EXPECT_EQ(SendMessageW(values, KVLB_ADDROWS, rows.size(), reinterpret_cast<LPARAM>(rows.data())), 0);
    EXPECT_EQ(SendMessageW(values, LB_GETCOUNT, 0, 0), 0);

    // A tap selects the row drawn there; emptying the list hands every row's data back.
    HWND inner = GetDlgItem(l, 500);
    Mouse(inner, WM_LBUTTONDOWN, 100, 45, MK_LBUTTON);
    Mouse(inner, WM_LBUTTONUP, 100, 45);
    // Sorted, the rows read "Title 0", "Title 1", "Title 10", and so on, so the tap at y 45
    // selects "Title 1".
    EXPECT_EQ(SendMessageW(l, LB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(SendMessageW(l, LB_GETITEMDATA, 1, 0), 100 + 10) << "\"Title 1\" sorts second";
    SendMessageW(l, LB_RESETCONTENT, 0, 0);
    // After the reset, each of the twelve data values 100..111 must come back to the host exactly
    // once, in any order.
    std::vector<ULONG_PTR> handed(host.deletedData.begin(), host.deletedData.end());
    std::sort(handed.begin(), handed.end());
    std::vector<ULONG_PTR> given;
    for (int i = 0; i < 12; ++i) given.push_back(static_cast<ULONG_PTR>(100 + i));
    EXPECT_EQ(handed, given);
}

}  // namespace
