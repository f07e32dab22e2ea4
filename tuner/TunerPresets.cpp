// The preset list of the tuner screen: the commands that add, move and delete stations, the
// buttons that follow the selection, and how the rows and the empty space below them are drawn.
#include "tuner/TunerScreen.h"
#include "controls/Button.h"
#include "controls/ControlIds.h"
#include "controls/Draw.h"
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tuner;

namespace {
// Reads a row's text back from the list; LB_ERR from the length query, as for an index past the
// end, gives an empty string. The buffer is zero-filled with two spare characters, so the copied
// text is always terminated and data() converts up to the first zero.
std::wstring ListText(HWND list, int index) {
    LRESULT length = SendMessageW(list, LB_GETTEXTLEN, index, 0);
    if (length == LB_ERR) return L"";
    std::vector<wchar_t> text(static_cast<size_t>(length) + 2, 0);
    SendMessageW(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(text.data()));
    return text.data();
}
}  // namespace

// Insert adds a row at the top only while nothing is selected, and append always adds one at the
// end; both return before UpdatePresetButtons, so the buttons keep their states until the next
// selection change. Moves and deletes fall through to the button update.
void TunerScreen::OnPresetCommand(int id) {
    HWND list = Control(kIdPresetList);
    int selected = static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0));
    switch (id) {
    case kIdInsertPreset:
        if (selected == LB_ERR) AddPreset(1);
        return;
    case kIdAppendPreset:
        AddPreset(0);
        return;
    case kIdPresetUp:
        if (selected > 0) MovePreset(-1);
        break;
    case kIdPresetDown:
        // Down needs a row below: with three rows and row 2 selected, 2 + 1 is not below 3, so
        // nothing moves.
        if (selected != LB_ERR && selected + 1 < SendMessageW(list, LB_GETCOUNT, 0, 0)) MovePreset(1);
        break;
    case kIdDeletePreset:
        if (selected == LB_ERR) return;
        SendMessageW(list, LB_DELETESTRING, selected, 0);
        // Selecting the deleted index picks the row that moved up into its place.
        SendMessageW(list, LB_SETCURSEL, selected, 0);
        break;
    }
    UpdatePresetButtons();
}

// The row's text comes from the current station text and frequency, and its item data holds the
// link's channel, which kIdTunePreset later passes to Tune. A failed insert leaves no row, so no
// item data is set.
void TunerScreen::AddPreset(int atTop) {
    HWND list = Control(kIdPresetList);
    std::wstring text = PresetText(link_.StationText(), link_.Frequency());
    LRESULT index = SendMessageW(list, LB_INSERTSTRING, atTop ? 0 : static_cast<WPARAM>(-1),
                                 reinterpret_cast<LPARAM>(text.c_str()));
    if (index == LB_ERR || index == LB_ERRSPACE) return;
    SendMessageW(list, LB_SETITEMDATA, index, link_.Channel());
}

// Moves by deleting the selected row and inserting its text and channel at selected + by, then
// selecting it again. The callers check that the target is in range: with row 2 selected and by
// -1, the row ends up at 1.
void TunerScreen::MovePreset(int by) {
    HWND list = Control(kIdPresetList);
    int selected = static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0));
    std::wstring text = ListText(list, selected);
    LRESULT channel = SendMessageW(list, LB_GETITEMDATA, selected, 0);
    SendMessageW(list, LB_DELETESTRING, selected, 0);
    int target = selected + by;
    SendMessageW(list, LB_INSERTSTRING, target, reinterpret_cast<LPARAM>(text.c_str()));
    SendMessageW(list, LB_SETITEMDATA, target, channel);
    SendMessageW(list, LB_SETCURSEL, target, 0);
}

void TunerScreen::UpdatePresetButtons() {
    HWND list = Control(kIdPresetList);
    int selected = static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0));
    int count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    PresetButtons state = PresetButtonsFor(selected == LB_ERR ? -1 : selected, count);
    SetLatch(kIdPresetUp, state.up);
    SetLatch(kIdPresetDown, state.down);
    SetLatch(kIdDeletePreset, state.remove);
    SetLatch(kIdTunePreset, state.tune);
    SetButtonIcon(context_->instance, window_, kIdInsertPreset, state.insertIcon);
}

// Owner-draw of one row: a number column one unit wide on the light stripe, then the text area,
// black when selected and otherwise white for even rows and light for odd ones. An itemID below
// zero, as sent for an empty list, draws nothing. The Graphics object lives in its own block so it
// is destroyed before the DC is released.
void TunerScreen::DrawPresetRow(const DRAWITEMSTRUCT* item) {
    if (static_cast<int>(item->itemID) < 0) return;
    HWND list = Control(kIdPresetList);
    HDC dc = GetDC(list);
    {
        Gdiplus::Graphics g(dc);
        g.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
        const RECT& r = item->rcItem;
        const int B = context_->unitB;
        const int width = r.right - r.left, height = r.bottom - r.top;
        const int index = static_cast<int>(item->itemID);
        const bool selected = (item->itemState & ODS_SELECTED) != 0;
        Gdiplus::Brush* rest = selected ? black_.get() : (index % 2 ? lightRow_.get() : white_.get());
        g.FillRectangle(lightRow_.get(), static_cast<int>(r.left), static_cast<int>(r.top), B, height);
        g.FillRectangle(rest, static_cast<int>(r.left) + B, static_cast<int>(r.top), width - B, height);
        auto centred = draw::MakeLineFormat(Gdiplus::StringAlignmentCenter, Gdiplus::StringAlignmentCenter);
        auto left = draw::MakeLineFormat(Gdiplus::StringAlignmentNear, Gdiplus::StringAlignmentCenter);
        wchar_t number[16];
        std::swprintf(number, 16, L"%u", static_cast<unsigned>(index + 1));
        const int top = static_cast<int>(r.top) + 3;
        // Without the list font only the backgrounds are drawn.
        if (listFont_) {
            g.DrawString(number, -1, listFont_.get(), RectOf({static_cast<int>(r.left), top, B, height - 3}),
                         centred.get(), black_.get());
            std::wstring text = ListText(list, index);
            g.DrawString(text.c_str(), -1, listFont_.get(),
                         RectOf({static_cast<int>(r.left) + B, top, width - B, height - 3}), left.get(),
                         selected ? white_.get() : black_.get());
        }
    }
    ReleaseDC(list, dc);
}

// Continues the stripes below the last item. Slots count from the top visible row: with 5 items
// and top index 2, slots 0 to 2 hold items and painting starts at slot 3, at y = 1 + 3 *
// kPresetRowHeight. It goes on until a slot would start below the inner list, and the last slot is
// cut to the height left. Parity uses top + row, so the stripes carry on from the items above.
void TunerScreen::DrawEmptyRows(HWND innerList) {
    HWND list = Control(kIdPresetList);
    if (!innerList) return;
    RECT inner;
    GetClientRect(innerList, &inner);
    int count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    int top = static_cast<int>(SendMessageW(list, LB_GETTOPINDEX, 0, 0));
    if (count < 0) count = 0;
    if (top < 0) top = 0;
    const int B = context_->unitB;
    HDC dc = GetDC(list);
    {
        Gdiplus::Graphics g(dc);
        // The inner list sits one pixel inside the control's frame.
        for (int row = count - top; row * kPresetRowHeight < inner.bottom; ++row) {
            if (row < 0) continue;
            int y = 1 + row * kPresetRowHeight;
            int h = std::min(kPresetRowHeight, static_cast<int>(inner.bottom) - row * kPresetRowHeight);
            g.FillRectangle(lightRow_.get(), 1, y, B, h);
            g.FillRectangle((top + row) % 2 ? lightRow_.get() : white_.get(), 1 + B, y, inner.right - B, h);
        }
    }
    ReleaseDC(list, dc);
}
