// What the player screen draws itself: the now-playing texts, the time panel in the top-left
// corner and the rows of the play queue.
#include "base/Messages.h"
#include "controls/ControlIds.h"
#include "controls/Draw.h"
#include "library/LibraryStore.h"
#include "playback/PlayerLayout.h"
#include "playback/PlayerScreen.h"
#include "playback/TimeTexts.h"
#include <cstdio>

using namespace player;

namespace {
// A cut must not keep the first half of a character outside the 16-bit plane.
void DropHalfCharacter(wchar_t* text) {
    const size_t length = wcslen(text);
    if (length > 0 && text[length - 1] >= 0xD800 && text[length - 1] <= 0xDBFF) text[length - 1] = L'\0';
}

// Copies as much of text as fits, always terminated.
template <size_t N>
void CopyCut(wchar_t (&buffer)[N], const wchar_t* text) {
    // lstrcpynW copies at most N-1 characters and always terminates, and a null text gives an
    // empty buffer; the cut can split a surrogate pair, hence the next call.
    lstrcpynW(buffer, text ? text : L"", static_cast<int>(N));
    DropHalfCharacter(buffer);
}

template <size_t N>
void AppendCut(wchar_t (&buffer)[N], const wchar_t* text) {
    // The append only happens when at least one character fits besides the terminator: with N = 8
    // and used = 5, up to 2 characters are copied; with used = 7 the buffer is left as it is.
    const size_t used = wcslen(buffer);
    if (used + 1 < N) lstrcpynW(buffer + used, text, static_cast<int>(N - used));
    DropHalfCharacter(buffer);
}
}  // namespace

// The store hands back strings that are freed here with GlobalFree. An album gives " Album", and a
// year then adds " - 1999"; a year alone gives " 1999".
void PlayerScreen::ComposeTexts(const MediaRecord* record) {
    titleText_[0] = L'\0';
    albumText_[0] = L'\0';
    wchar_t* title = store_->FormatTitleText(record, kCopyRowFlags);
    CopyCut(titleText_, title);
    if (title) GlobalFree(title);

    wchar_t* album = store_->FormatLevelText(record, LE_ALBUM);
    if (album) {
        AppendCut(albumText_, L" ");
        AppendCut(albumText_, album);
        GlobalFree(album);
    }
    // A year written with a leading 0 (no year in the tag) is not shown.
    wchar_t* year = store_->FormatLevelText(record, LE_YEAR);
    if (year && year[0] != L'\0' && year[0] != L'0') {
        AppendCut(albumText_, albumText_[0] ? L" - " : L" ");
        AppendCut(albumText_, year);
    }
    if (year) GlobalFree(year);

    // Only a positive score gets an explicit sign: 3 gives "Score: +3", -2 gives "Score: -2" and 0
    // gives "Score: 0". _snwprintf leaves no terminator when the text fills the count, so the last
    // of the 30 places is set next.
    _snwprintf(scoreText_, 30, record->rating > 0 ? L"Score: +%d" : L"Score: %d", record->rating);
    scoreText_[29] = L'\0';
}

// Shows what ComposeTexts last built, so it is called after it.
void PlayerScreen::PlaceTexts() {
    SetWindowTextW(Control(kIdTitleLine), titleText_);
    SetWindowTextW(Control(kIdAlbumLine), albumText_);
    SetWindowTextW(Control(kIdScoreLine), scoreText_);
}

void PlayerScreen::RefreshTimePanel() {
    using namespace Gdiplus;
    // With any drawing object missing nothing is drawn, and the panel timer below is not set again
    // either.
    if (!surface_ || !panel_ || !panelGraphics_ || !blueBrush_ || !whiteBrush_ || !blackPen_) return;
    // The library's play time of the title first; the graph's own length while there is none.
    const MediaRecord& current = queue_.Current();
    // Play time in seconds becomes 100-ns units: 215 s gives 2,150,000,000. It is stored in the
    // graph so that Duration() gives the same length.
    LONGLONG duration = static_cast<LONGLONG>(current.playtime) * kUnitsPerSecond;
    if (duration == 0 && graph_.HasSeeking()) duration = graph_.ReadDuration();
    graph_.SetDuration(duration);

    Graphics& g = *panelGraphics_;
    // The white box covers the previous times before the new ones are drawn.
    g.FillRectangle(whiteBrush_.get(), 2, T_ + 2, 3 * B_ - 3, R_ - T_ - 5);
    g.DrawRectangle(blackPen_.get(), 2, T_ + 2, 3 * B_ - 3, R_ - T_ - 5);

    TimeTexts texts;
    MakeTimeTexts(duration, graph_.Position(), &texts);
    // The times end inside the panel's right line, the large one where the smaller ones do.
    const REAL right = static_cast<REAL>(3 * B_ - 4), room = static_cast<REAL>(3 * B_ - 7);
    draw::DrawLineEndingAt(g, texts.total, *smallFont_, *blueBrush_, right, static_cast<REAL>(3 * T_ - 2), room);
    draw::DrawLineEndingAt(g, texts.remaining, *smallFont_, *blueBrush_, right, static_cast<REAL>(2 * T_ + 9), room);
    draw::DrawLineEndingAt(g, texts.elapsed, *largeFont_, *blueBrush_, right, static_cast<REAL>(T_ + 2), room);

    SendMessageW(Control(kIdSlider), KVSL_SETPOS, 0, texts.slider);
    // The main window gets whole seconds: 2,150,000,000 / 10,000,000 = 215 as wParam, with the
    // position divided the same way as lParam.
    SendMessageW(context_->mainWindow, PM_POSITION, static_cast<WPARAM>(duration / kUnitsPerSecond),
                 static_cast<LPARAM>(graph_.Position() / kUnitsPerSecond));

    if (graph_.HasControl()) {
        const int state = graph_.State();
        // Image 0 stands for stopped, 1 for running and 2 for paused, which is not the order of
        // the graph's state values (paused 1, running 2).
        Bitmap* image = stateImages_[state == kGraphPaused ? 2 : state == kGraphRunning ? 1 : 0].get();
        if (image) g.DrawImage(image, 5, R_ - B_ + 5);
    }
    // The panel is composed off-screen and copied onto the surface in one step.
    surface_->DrawImage(panel_.get(), 0, 0);
    // SetTimer with the same id replaces the pending timer, so each refresh restarts the period.
    SetTimer(window_, kTimerPanel, kPanelPeriodMs, nullptr);
}

void PlayerScreen::RebuildListDrawing() {
    using namespace Gdiplus;
    // The brushes and font are made once, and rowLight_ stands for all of them: DrawQueueRow and
    // PaintEmptyRows do nothing until it exists.
    if (!rowLight_) {
        namespace palette = draw::palette;
        rowBlack_.reset(new SolidBrush(palette::kBlack.Plus()));
        rowWhite_.reset(new SolidBrush(palette::kWhite.Plus()));
        rowLight_.reset(new SolidBrush(palette::kLightRow.Plus()));
        rowDark_.reset(new SolidBrush(palette::kDarkRow.Plus()));
        rowFont_ = draw::UiFont(16.0f);
    }
}

void PlayerScreen::DrawQueueRow(const DRAWITEMSTRUCT* item) {
    using namespace Gdiplus;
    if (!item || !rowLight_) return;
    // The row is drawn on the device context the list hands over for this paint.
    Graphics g(item->hDC);
    HWND inner = item->hwndItem;
    const int count = static_cast<int>(SendMessageW(inner, LB_GETCOUNT, 0, 0));
    const bool selected = (item->itemState & ODS_SELECTED) != 0;
    RECT client = {};
    GetClientRect(inner, &client);
    const int itemHeight = static_cast<int>(SendMessageW(inner, LB_GETITEMHEIGHT, 0, 0));
    // The space below the items is repainted when fewer items exist than whole rows fit, or when a
    // row is selected. With a client bottom of 399 and rows of 20, (399 + 1) / 20 = 20 rows fit,
    // so 12 items trigger it.
    if (itemHeight > 0 && (count < (client.bottom + 1) / itemHeight || selected)) PaintEmptyRows(inner);
    // An itemID of -1 comes with an empty list, so only the empty rows are drawn.
    if (item->itemID == static_cast<UINT>(-1) || count == 0) return;

    const int x = item->rcItem.left, y = item->rcItem.top;
    const int w = item->rcItem.right - item->rcItem.left, h = item->rcItem.bottom - item->rcItem.top;
    const unsigned n = item->itemID + 1;
    const auto* record = reinterpret_cast<const MediaRecord*>(item->itemData);
    // A row belongs to the history when its record has a nonzero historyPosition; a null record or
    // item data of -1 never counts.
    const bool history = record && item->itemData != static_cast<ULONG_PTR>(-1) && record->historyPosition != 0;

    // A row names a title, an artist and an album of up to 255 bytes each: asked for its
    // length rather than trusted to fit a fixed buffer.
    std::wstring text;
    const LRESULT length = SendMessageW(inner, LB_GETTEXTLEN, item->itemID, 0);
    if (length > 0) {
        // One extra place holds the terminator. A failed read leaves an empty text, and the resize
        // trims the string at the first terminator.
        text.assign(static_cast<size_t>(length) + 1, L'\0');
        if (SendMessageW(inner, LB_GETTEXT, item->itemID, reinterpret_cast<LPARAM>(&text[0])) == LB_ERR) text.clear();
        text.resize(wcslen(text.c_str()));
    }
    wchar_t number[16];
    // The number takes a column B_ wide and the text the rest, each inset 3 pixels from the top.
    RectF numberCell(static_cast<REAL>(x), static_cast<REAL>(y + 3), static_cast<REAL>(B_), static_cast<REAL>(h - 3));
    RectF textCell(static_cast<REAL>(x + B_), static_cast<REAL>(y + 3), static_cast<REAL>(w - B_),
                   static_cast<REAL>(h - 3));
    StringFormat format;
    format.SetAlignment(StringAlignmentNear);
    format.SetLineAlignment(StringAlignmentCenter);
    format.SetFormatFlags(StringFormatFlagsNoWrap);

    // A selected row shows a light number cell and a black text area. History rows use dark and
    // light text instead of black and white, and no " *" mark is added.
    if (selected) {
        g.FillRectangle(rowLight_.get(), x, y, B_, h);
        g.FillRectangle(rowBlack_.get(), x + B_, y, w - B_, h);
        _snwprintf(number, 16, L"%u", n);
        g.DrawString(number, -1, rowFont_.get(), numberCell, &format, history ? rowDark_.get() : rowBlack_.get());
        g.DrawString(text.c_str(), -1, rowFont_.get(), textCell, &format, history ? rowLight_.get() : rowWhite_.get());
        return;
    }
    // Odd rows are light across their whole width; even rows have a light number cell and a white
    // text area, giving stripes.
    if (item->itemID % 2) {
        g.FillRectangle(rowLight_.get(), x, y, w, h);
    } else {
        g.FillRectangle(rowLight_.get(), x, y, B_, h);
        g.FillRectangle(rowWhite_.get(), x + B_, y, w - B_, h);
    }
    // A history row is marked by " *" after its number.
    _snwprintf(number, 16, history ? L"%u *" : L"%u", n);
    number[15] = L'\0';
    g.DrawString(number, -1, rowFont_.get(), numberCell, &format, history ? rowDark_.get() : rowBlack_.get());
    g.DrawString(text.c_str(), -1, rowFont_.get(), textCell, &format, history ? rowDark_.get() : rowBlack_.get());
}

void PlayerScreen::PaintEmptyRows(HWND inner) {
    if (!inner || !rowLight_) return;
    RECT client = {};
    GetClientRect(inner, &client);
    client.left += 1;
    client.top += 1;
    const int itemHeight = static_cast<int>(SendMessageW(inner, LB_GETITEMHEIGHT, 0, 0));
    if (itemHeight <= 0) return;
    // Rows that fit are counted from the client height: 400 / 20 = 20, so with 12 items rows 12 to
    // 19 are painted, at y = i * 20 + 1.
    const int rows = client.bottom / itemHeight;
    const int count = static_cast<int>(SendMessageW(inner, LB_GETCOUNT, 0, 0));
    if (count >= rows) return;
    HDC dc = GetDC(inner);
    if (!dc) return;
    {
        Gdiplus::Graphics g(dc);
        for (int i = count; i < rows; ++i) {
            const int y = i * itemHeight + client.top;
            g.FillRectangle(rowLight_.get(), client.left, y, B_, itemHeight);
            // The same odd/even rule as DrawQueueRow keeps the stripes continuous below the last
            // item.
            g.FillRectangle(i % 2 ? rowLight_.get() : rowWhite_.get(), client.left + B_, y, client.right - B_,
                            itemHeight);
        }
    }
    ReleaseDC(inner, dc);
}
