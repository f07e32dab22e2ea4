#pragma once
// The owner-drawn rows of the search and sorted-list results: a cell at the left of every row
// (the search's position number, the sorted list's level icon), alternating white and
// blue-grey rows, the selected row black.
#include <windows.h>
#include "base/Gdiplus.h"
#include "controls/Draw.h"

namespace resultrows {

// How one row is filled: the cell and the rest of the row.
struct RowFill {
    bool cellBlueGrey;
    bool restBlueGrey;
    bool restBlack;
    bool whiteText;
};
// An item row; selectedBlackCell: a selected row is black also in its cell (sorted lists).
RowFill ItemFill(int index, bool selected, bool selectedBlackCell);
// A free row below the last item.
RowFill FreeFill(int row);

}  // namespace resultrows

class ResultRows {
public:
    ResultRows();
    virtual ~ResultRows() = default;
    ResultRows(const ResultRows&) = delete;
    ResultRows& operator=(const ResultRows&) = delete;

    // Paints one item from WM_DRAWITEM of a KV_LISTBOX (rcItem moved by (1, 1) into the
    // control). cellText is drawn in the cell when given, icon 16 x 16 at (4, 4) when given.
    void DrawItem(const DRAWITEMSTRUCT& d, int cellWidth, bool selectedBlackCell, const wchar_t* cellText,
                  HICON icon, const wchar_t* text);
    // Paints the rows below the last item of the inner list (KVLBN_DRAWEMPTY).
    void DrawFreeRows(HWND inner, int cellWidth);

private:
    void FillRow(Gdiplus::Graphics& g, const resultrows::RowFill& fill, int cellWidth, int width, int height);

    GdipPtr<Gdiplus::SolidBrush> black_;
    GdipPtr<Gdiplus::SolidBrush> white_;
    GdipPtr<Gdiplus::SolidBrush> blueGrey_;
    GdipPtr<Gdiplus::Font> font_;
    GdipPtr<Gdiplus::StringFormat> format_;
    draw::BackBuffer row_;
    draw::BackBuffer free_;  // the rows below the last item
};

// The text of list item `index` ("" when it cannot be read).
std::wstring ListItemText(HWND list, int index);
