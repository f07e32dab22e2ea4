#pragma once
// KV_LISTBOX: the framed touch list: a standard owner-drawn list that holds the items, large
// rows, and a KV_DESTSCROLL beside it kept in step with the items. Speaks the platform's
// list-box messages; lpParam of CreateWindowExW is the scroll bar's width in pixels.
// With LBS_OWNERDRAWFIXED in its own style the parent draws the rows (WM_DRAWITEM, rcItem
// moved by (1, 1)) and the empty rows below them (KVLBN_DRAWEMPTY after every paint).
// Item data are owned by the parent: it receives the inner list's WM_DELETEITEM.
// KVLB_ADDROWS adds many rows in one go (a string list only), each where LB_ADDSTRING would
// have put it, had they been added one at a time in the order given; all or none.
#include <windows.h>
#include <vector>
#include "base/Messages.h"

int RegisterListBoxClass(HINSTANCE instance);

namespace listorder {
// Where a sorted list of strings puts each of `texts` when they are added one by one, in
// order, after `existing` (already in the list's order): the text's index in the list once
// all are in, one per text. The list compares without regard to case in `locale` and puts a
// text equal to an item before the item its binary search met first, so equal texts keep no
// fixed order of their own: only repeating the list's steps gives its exact order.
std::vector<int> SortedPositions(const std::vector<const wchar_t*>& existing, const std::vector<const wchar_t*>& texts,
                                 LCID locale);
}  // namespace listorder

namespace listlayout {
// Whole rows that fit a list `innerHeight` high.
inline int VisibleRows(int innerHeight, int itemHeight) {
    return itemHeight > 0 && innerHeight > 0 ? innerHeight / itemHeight : 0;
}
// The scroll maximum: the items that do not fit.
inline int ScrollMaximum(int count, int visibleRows) { return count > visibleRows ? count - visibleRows : 0; }
}  // namespace listlayout
