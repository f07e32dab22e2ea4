/*
 * Paints owner-drawn result rows through off-screen buffers. ItemFill and FreeFill choose a row's
 * colours, and FillRow paints the cell and the rest of the row with them. DrawItem paints one
 * WM_DRAWITEM item into row_, and DrawFreeRows paints the empty area below the last visible item
 * into free_; each then copies its buffer onto the list. The brushes, font and string format are
 * made once in the constructor and reused for every row.
 */
#include "screens/ResultRows.h"
#include <string>
#include <vector>
#include "screens/ScreenIds.h"

namespace resultrows {

// A selected row gets a black rest with white text, and its cell is blue-grey unless
// selectedBlackCell is set. Other rows get a blue-grey cell and a rest that is white on even
// indexes and blue-grey on odd ones, e.g. items 0, 1, 2 give white, blue-grey, white.
RowFill ItemFill(int index, bool selected, bool selectedBlackCell) {
    if (selected) return {!selectedBlackCell, false, true, true};
    if (index % 2) return {true, true, false, false};
    return {true, false, false, false};
}

// Uses the same alternation as unselected items, by the row number passed in.
RowFill FreeFill(int row) { return {true, row % 2 != 0, false, false}; }

}  // namespace resultrows

// The buffer has room for the text, its terminator and one spare zero; any read failure gives an
// empty string.
std::wstring ListItemText(HWND list, int index) {
    LRESULT length = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length == LB_ERR || length < 0) return std::wstring();
    std::vector<wchar_t> text(static_cast<size_t>(length) + 2, L'\0');
    if (SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data())) == LB_ERR)
        return std::wstring();
    return text.data();
}

ResultRows::ResultRows() {
    black_.reset(new Gdiplus::SolidBrush(draw::palette::kBlack.Plus()));
    white_.reset(new Gdiplus::SolidBrush(draw::palette::kWhite.Plus()));
    blueGrey_.reset(new Gdiplus::SolidBrush(draw::palette::kLightRow.Plus()));
    font_ = draw::UiFont(16.0f);
    format_.reset(new Gdiplus::StringFormat());
    format_->SetAlignment(Gdiplus::StringAlignmentNear);
    format_->SetLineAlignment(Gdiplus::StringAlignmentCenter);
    format_->SetTrimming(Gdiplus::StringTrimmingNone);
    format_->SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap);
}

void ResultRows::FillRow(Gdiplus::Graphics& g, const resultrows::RowFill& fill, int cellWidth, int width,
                         int height) {
    // The cell is black only when cellBlueGrey is false; restBlack takes precedence over
    // restBlueGrey.
    g.FillRectangle(fill.cellBlueGrey ? blueGrey_.get() : black_.get(), 0, 0, cellWidth, height);
    Gdiplus::SolidBrush* rest = fill.restBlack ? black_.get() : fill.restBlueGrey ? blueGrey_.get() : white_.get();
    g.FillRectangle(rest, cellWidth, 0, width - cellWidth, height);
}

void ResultRows::DrawItem(const DRAWITEMSTRUCT& d, int cellWidth, bool selectedBlackCell, const wchar_t* cellText,
                          HICON icon, const wchar_t* text) {
    // An itemID of −1 means there is no item; nothing is drawn.
    if (d.itemID == static_cast<UINT>(-1)) return;
    const int w = d.rcItem.right - d.rcItem.left, h = d.rcItem.bottom - d.rcItem.top;
    if (w <= 0 || h <= 0) return;
    // row_ is resized to the item, and the item is skipped when the buffer cannot be made valid.
    row_.Fit(w, h);
    if (!row_.Valid()) return;
    Gdiplus::Graphics& g = *row_.Graphics();
    const bool selected = (d.itemState & ODS_SELECTED) != 0;
    const resultrows::RowFill fill = resultrows::ItemFill(static_cast<int>(d.itemID), selected, selectedBlackCell);
    FillRow(g, fill, cellWidth, w, h);
    // Both text rectangles start 3 pixels down, and format_ centres the text vertically within
    // them.
    Gdiplus::RectF cell(0.0f, 3.0f, static_cast<float>(cellWidth), static_cast<float>(h - 3));
    Gdiplus::RectF rest(static_cast<float>(cellWidth), 3.0f, static_cast<float>(w - cellWidth),
                        static_cast<float>(h - 3));
    if (font_) {
        if (cellText) g.DrawString(cellText, -1, font_.get(), cell, format_.get(), black_.get());
        if (text) g.DrawString(text, -1, font_.get(), rest, format_.get(), fill.whiteText ? white_.get() : black_.get());
    }
    // GDI+ drawing is flushed before the icon is drawn with GDI on the same buffer context, so the
    // icon lands on top of the fill.
    g.Flush(Gdiplus::FlushIntentionSync);
    if (icon) DrawIconEx(row_.Dc(), 4, 4, icon, 16, 16, 0, nullptr, DI_NORMAL);
    // The item's rectangle came moved into the control; the context is the inner list's.
    BitBlt(d.hDC, d.rcItem.left - 1, d.rcItem.top - 1, w, h, row_.Dc(), 0, 0, SRCCOPY);
}

void ResultRows::DrawFreeRows(HWND inner, int cellWidth) {
    RECT client;
    if (!inner || !GetClientRect(inner, &client) || client.right <= 0) return;
    LRESULT itemHeight = SendMessageW(inner, LB_GETITEMHEIGHT, 0, 0);
    // A failed or zero height query falls back to kScreenItemHeight.
    if (itemHeight <= 0 || itemHeight == LB_ERR) itemHeight = kScreenItemHeight;
    const int h = static_cast<int>(itemHeight);
    const int count = static_cast<int>(SendMessageW(inner, LB_GETCOUNT, 0, 0));
    const int top = static_cast<int>(SendMessageW(inner, LB_GETTOPINDEX, 0, 0));
    // Items left from the top index, clamped at 0, give the first screen row without an item.
    // Example: 10 items, top index 4, a 200-pixel height and 20-pixel rows give firstFree 6 and
    // rows 10.
    const int firstFree = count - (top > 0 ? top : 0) > 0 ? count - (top > 0 ? top : 0) : 0;
    const int rows = client.bottom / h;
    // Nothing is painted when items reach the last whole row.
    if (firstFree >= rows) return;
    // Kept at the list's size: a new bitmap for every paint of a short list cost more than
    // drawing its rows.
    if (!free_.Fit(client.right, client.bottom)) return;
    Gdiplus::Graphics& g = *free_.Graphics();
    // The bound is inclusive, so a partial row left below the last whole one is filled when the
    // height is not a multiple of h.
    for (int i = firstFree; i <= rows; ++i) {
        // Each row is drawn at y = i·h inside a container, so the translations do not add up
        // across rows.
        Gdiplus::GraphicsContainer c = g.BeginContainer();
        g.TranslateTransform(0.0f, static_cast<float>(i * h));
        FillRow(g, resultrows::FreeFill(i), cellWidth, client.right, h);
        g.EndContainer(c);
    }
    HDC dc = GetDC(inner);
    if (!dc) return;
    // Only the part from the first free row downwards is copied onto the list.
    free_.CopyRowsTo(dc, firstFree * h);
    ReleaseDC(inner, dc);
}
