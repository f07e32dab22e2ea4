#pragma once
// KV_LISTBOX: the framed touch list: a standard owner-drawn list that holds the items, large
// rows, and a KV_DESTSCROLL beside it kept in step with the items. Speaks the platform's
// list-box messages; lpParam of CreateWindowExW is the scroll bar's width in pixels.
// With LBS_OWNERDRAWFIXED in its own style the parent draws the rows (WM_DRAWITEM, rcItem
// moved by (1, 1)) and the empty rows below them (KVLBN_DRAWEMPTY after every paint).
// Item data are owned by the parent: it receives the inner list's WM_DELETEITEM.
#include <windows.h>

int RegisterListBoxClass(HINSTANCE instance);

namespace listlayout {
// Whole rows that fit a list `innerHeight` high.
inline int VisibleRows(int innerHeight, int itemHeight) {
    return itemHeight > 0 && innerHeight > 0 ? innerHeight / itemHeight : 0;
}
// The scroll maximum: the items that do not fit.
inline int ScrollMaximum(int count, int visibleRows) { return count > visibleRows ? count - visibleRows : 0; }
}  // namespace listlayout
